#include "platform/base/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace {

class SystemClock : public ClockSource {
public:
    TDateTime Now() override
    {
        auto now = std::chrono::system_clock::now();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        // Every new record asks for the time: a load of many small items
        // asks several times a millisecond, and the local time is worked
        // out once for each.
        thread_local std::int64_t lastMs = -1;
        thread_local TDateTime last = 0;
        if (ms == lastMs) return last;
        std::time_t secs = std::time_t(ms / 1000);
        std::tm local{};
        localtime_r(&secs, &local);
        TDateTime t = 0;
        TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec > 59 ? 59 : local.tm_sec, int(ms % 1000), t);
        lastMs = ms;
        last = t;
        return t;
    }
    std::uint32_t TickCount() override
    {
        auto d = std::chrono::steady_clock::now().time_since_epoch();
        return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    }
};

SystemClock g_systemClock;
ClockSource* g_clock = &g_systemClock;

}  // namespace

void SetClockSource(ClockSource* clock) { g_clock = clock ? clock : &g_systemClock; }

TDateTime Now() { return g_clock->Now(); }

TDateTime Date() { return std::trunc(g_clock->Now()); }

std::uint32_t GetTickCount() { return g_clock->TickCount(); }
