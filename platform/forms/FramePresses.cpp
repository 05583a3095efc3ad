/*
 * An event filter on the frame answers each button press by first sending the frame a move without
 * buttons at the same point, then lets the press through.
 */
#include "platform/forms/FramePresses.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>

namespace {

class PressAimer : public QObject {
public:
    explicit PressAimer(QMdiSubWindow* frame) : QObject(frame), frame_(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == frame_ && e->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(e);
            // A move without buttons, as the pointer makes on its way there.
            QMouseEvent move(QEvent::MouseMove, press->position(), press->scenePosition(), press->globalPosition(),
                             Qt::NoButton, Qt::NoButton, press->modifiers(), press->pointingDevice());
            // sendEvent returns only after the frame has handled the move; a posted one would
            // arrive after the press.
            QCoreApplication::sendEvent(frame_, &move);
        }
        return false;
    }

private:
    QMdiSubWindow* frame_;
};

}  // namespace

// The frame owns the filter as its parent, so both go together.
void AimPressesAtTheirPoint(QMdiSubWindow* frame) { frame->installEventFilter(new PressAimer(frame)); }
