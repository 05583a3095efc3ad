#pragma once
// Waiting in tests on what arrives through the Qt event loop (posted window
// messages, socket events), always bounded.
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <functional>

#include "tests/support/WaitBound.h"


// Runs the event loop until pred holds (true) or ms pass (false). The
// thread sleeps between events rather than spinning, so the peers a test
// waits for (a simulator's thread, LibreOffice) keep the processor; a short
// timer wakes it for what happens off the event loop.
inline bool WaitUntil(const std::function<bool()>& pred, int ms = kEventWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    QTimer wake;
    wake.start(5);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for ms.
inline void Pump(int ms)
{
    WaitUntil([] { return false; }, ms);
}
