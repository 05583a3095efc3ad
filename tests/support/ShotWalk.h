#pragma once
// A walk of steps for the programs that drive the whole program under a
// window manager: each step waits, polled from the event loop of whatever
// window is modal by then, until its condition holds or the wait ends, and
// then acts, as a user acts on what the screen shows.
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/EventLoop.h"
#include "tests/support/ShotSetup.h"

namespace Shot {

struct Step {
    std::string Waits;  // what the condition is, for the report
    std::function<bool()> Ready;
    std::function<void()> Act;
    // A condition the user does not see for itself is awaited only: what
    // the keys do afterwards is checked by the steps after it.
    bool Awaited = false;
};

// Runs the steps one after another, each polled by a timer of its own so
// that it runs inside the modal loop a step before it opened. A step that
// never became ready is reported through check; the walk goes on, as the
// user would.
inline void Walk(Checks& check, std::vector<Step> steps, std::size_t at = 0, int waited = 0)
{
    if (at >= steps.size()) return;
    QTimer::singleShot(50, [&check, steps = std::move(steps), at, waited]() mutable {
        const Step& s = steps[at];
        const bool ready = s.Ready();
        if (!ready && waited < kEventWaitMs) {
            Walk(check, std::move(steps), at, waited + 50);
            return;
        }
        if (!s.Awaited)
            check(ready, s.Waits);
        else if (!ready)
            std::printf("not seen in time: %s\n", s.Waits.c_str());
        s.Act();
        Walk(check, std::move(steps), at + 1, 0);
    });
}

}  // namespace Shot
