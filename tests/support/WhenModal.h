#pragma once
// Answering a modal window from inside its own event loop.
#include <QPointer>
#include <QTimer>

#include <functional>

#include "platform/forms/Form.h"

// Runs act once form shows modally (polled from the event loop, a bounded
// number of times); act ends the window itself.
inline void WhenModal(TForm* form, std::function<void()> act, int tries = 5000)
{
    QPointer<TForm> target(form);
    QTimer::singleShot(1, [target, act = std::move(act), tries] {
        if (!target || tries <= 0) return;
        if (target->Modal())
            act();
        else
            WhenModal(target, act, tries - 1);
    });
}
