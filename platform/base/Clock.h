#pragma once
// The wall clock and the millisecond tick, behind one replaceable source so
// that tests can drive time.
#include <cstdint>

#include "platform/base/DateTime.h"

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual TDateTime Now() = 0;
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual std::uint32_t TickCount() = 0;
};

// Installs a clock (null restores the system clock); the caller keeps ownership.
void SetClockSource(ClockSource* clock);

TDateTime Now();
TDateTime Date();
std::uint32_t GetTickCount();

// A clock for tests: time stands still until it is moved.
class ManualClock : public ClockSource {
public:
    TDateTime Now() override { return now; }
    std::uint32_t TickCount() override { return ticks; }
    void Advance(std::uint32_t ms)
    {
        ticks += ms;
        now = IncMilliSecond(now, ms);
    }
    TDateTime now = 0;
    std::uint32_t ticks = 0;
};
