#pragma once
// Lets long work on the window's thread give way to its events by the time
// it has worked, not by how much it has done: a slow disk or a busy machine
// then still leaves the window answering, and a fast one is not slowed by
// needless event passes. Real time, not the replaceable clock, which tests
// may hold still. A pacer given a measure of work (bytes read, say) is also
// due once that much was done since its last pass, so the work between two
// passes has a bound of its own whatever the clock says.
#include <chrono>
#include <cstdint>

class TEventPacer {
public:
    explicit TEventPacer(std::chrono::milliseconds every = std::chrono::milliseconds(25), std::int64_t work = 0)
        : every_(every), work_(work)
    {
    }
    // True at the first call and then whenever `every` has passed since the
    // last true, or (with a measure of work) when done has grown by that
    // measure since the last true; done counts from the start of the work.
    bool Due(std::int64_t done = 0)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now < next_ && (work_ <= 0 || done - doneAt_ < work_)) return false;
        next_ = now + every_;
        doneAt_ = done;
        return true;
    }

private:
    std::chrono::milliseconds every_;
    std::int64_t work_;
    std::chrono::steady_clock::time_point next_{};
    std::int64_t doneAt_ = 0;
};
