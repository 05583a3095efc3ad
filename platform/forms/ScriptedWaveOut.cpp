/*
 * Produces no sound but works out what a device would report. Open refuses or hands out an output,
 * Start copies the buffer into Played and notes the tick, and Position turns the ticks since then
 * into bytes. Suspend and Resume keep the paused time out of that sum. Drained is derived from
 * Position, so an output finishes only as the clock moves on.
 */
#include "platform/forms/ScriptedWaveOut.h"

#include <algorithm>

#include "platform/base/Clock.h"

namespace {

class ScriptedOutput : public WaveOutput {
public:
    ScriptedOutput(ScriptedWaveOut& service, std::shared_ptr<int> live, int rate)
        : service_(service), live_(std::move(live)), rate_(rate)
    {
        // The count is held jointly with the service, so the destructor lowers it without going
        // through service_.
        ++*live_;
    }
    ~ScriptedOutput() override { --*live_; }

    bool Start(const void* data, int size) override
    {
        if (started_ || !data || size < 1) return false;
        const byte* bytes = static_cast<const byte*>(data);
        service_.Played.push_back({int(rate_), std::vector<byte>(bytes, bytes + size)});
        size_ = size;
        start_ = GetTickCount();
        paused_ = 0;
        started_ = true;
        suspended_ = false;
        return true;
    }

    bool Suspend() override
    {
        if (!started_) return false;
        // A second Suspend keeps the first tick; otherwise the time already paused would count as
        // played.
        if (!suspended_) suspendedAt_ = GetTickCount();
        suspended_ = true;
        return true;
    }

    bool Resume() override
    {
        if (!started_) return false;
        if (suspended_) paused_ += GetTickCount() - suspendedAt_;
        suspended_ = false;
        return true;
    }

    std::optional<std::int64_t> Position() override
    {
        if (!started_) return 0;
        const std::uint32_t now = suspended_ ? suspendedAt_ : GetTickCount();
        // Unsigned subtraction stays right when the tick counter wraps past zero.
        const std::uint32_t elapsed = now - start_ - paused_;
        // Dividing before doubling keeps to whole 16-bit samples: 250 ms at 8000 per second are
        // 2000 samples, 4000 bytes.
        return std::min<std::int64_t>(size_, std::int64_t(elapsed) * rate_ / 1000 * 2);
    }

    bool Drained() override { return started_ && *Position() >= size_; }

    bool Stop() override
    {
        if (service_.StopFails) return false;
        started_ = false;
        return true;
    }

private:
    ScriptedWaveOut& service_;
    std::shared_ptr<int> live_;
    std::int64_t rate_;
    std::int64_t size_ = 0;
    std::uint32_t start_ = 0, paused_ = 0, suspendedAt_ = 0;
    bool started_ = false, suspended_ = false;
};

}  // namespace

std::unique_ptr<WaveOutput> ScriptedWaveOut::Open(int rate, std::string& why)
{
    ++Opens;
    if (!DeviceAvailable) {
        why = "no sound output device";
        return nullptr;
    }
    if (rate <= 0) {
        why = "no sound at " + std::to_string(rate) + " samples per second";
        return nullptr;
    }
    return std::make_unique<ScriptedOutput>(*this, live_, rate);
}
