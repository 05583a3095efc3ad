#pragma once
// Work on the window's thread that a click started (the answer to a
// question) and that lasts: while a TInputHold lives, the keys and clicks the
// user gives are dropped instead of waiting for whatever window comes next,
// and the window manager's close requests wait for nothing either. Pass()
// lets the windows repaint (a closed question leaves the screen at once,
// progress shows) and takes the input that came meanwhile.
#include <QObject>

class TInputHold : public QObject {
public:
    TInputHold();
    // Takes what came until now, then lets input through again.
    ~TInputHold() override;
    TInputHold(const TInputHold&) = delete;
    TInputHold& operator=(const TInputHold&) = delete;

    // Runs the events that wait, input dropped.
    void Pass();
    // Keys and clicks dropped so far.
    int Dropped() const { return dropped_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int dropped_ = 0;
};
