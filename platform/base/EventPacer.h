#pragma once
// Lets long work on the window's thread give way to its events by the time
// it has worked, not by how much it has done: a slow disk or a busy machine
// then still leaves the window answering, and a fast one is not slowed by
// needless event passes. Real time, not the replaceable clock, which tests
// may hold still.
#include <chrono>

class TEventPacer {
public:
    explicit TEventPacer(std::chrono::milliseconds every = std::chrono::milliseconds(25)) : every_(every) {}
    // True at the first call and then whenever `every` has passed since the
    // last true.
    bool Due()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now < next_) return false;
        next_ = now + every_;
        return true;
    }

private:
    std::chrono::milliseconds every_;
    std::chrono::steady_clock::time_point next_{};
};
