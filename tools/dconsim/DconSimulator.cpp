/*
 * Plays a two-channel instrument at address 00 that answers text commands with readings from two
 * thermal models. Command sorts each received line into a setting to store, a poll to answer or a
 * line to ignore, and replies through the base class. The models, range codes and command times
 * are shared with the caller's setters and getters under one lock, and all times come from one
 * clock in seconds.
 */
#include "tools/dconsim/DconSimulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Counts from the moment of this call, and a steady clock does not jump when the system time is
// set.
std::function<double()> SteadySeconds()
{
    const auto start = std::chrono::steady_clock::now();
    return [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// An empty clock is replaced by a steady one starting now. The second channel gets the next seed,
// so the two are seeded differently.
TDconSimulator::TDconSimulator(int kind, const TThermalModel::TParams& model, std::function<double()> clock)
    : TInstrumentSimulator({9600, 8, 'N', 1}, '\r'),
      kind_(kind),
      clock_(clock ? std::move(clock) : SteadySeconds()),
      params_(model)
{
    TThermalModel::TParams second = model;
    ++second.Seed;
    models_ = {TThermalModel(model), TThermalModel(second)};
}

// Stops while the members Command uses still exist; in the base destructor they would be gone.
TDconSimulator::~TDconSimulator() { Stop(); }

void TDconSimulator::SetValue(int channel, double value)
{
    std::lock_guard lock(lock_);
    if (channel < 0 || channel > 1) return;
    TThermalModel::TParams p = params_;
    p.Start = value;
    // Gives the channel the same seed as the constructor did.
    p.Seed += unsigned(channel);
    models_[std::size_t(channel)] = TThermalModel(p);
    // The new model's time starts at 0; bring it to now at the value.
    models_[std::size_t(channel)].SetSetpoint(value, clock_());
}

void TDconSimulator::SetSetpoint(int channel, double value)
{
    std::lock_guard lock(lock_);
    if (channel >= 0 && channel <= 1) models_[std::size_t(channel)].SetSetpoint(value, clock_());
}

std::string TDconSimulator::RangeCode(int channel) const
{
    std::lock_guard lock(lock_);
    return channel >= 0 && channel <= 1 ? codes_[channel] : std::string();
}

std::vector<double> TDconSimulator::CommandTimes() const
{
    std::lock_guard lock(lock_);
    return times_;
}

std::string TDconSimulator::Field(double value) const
{
    // Keeps the field at seven characters; 10000.0 with its sign would take eight.
    value = std::clamp(value, -9999.9, 9999.9);
    char text[32];
    // Kind 0 writes 25.5 as +025.50, kind 1 as +0025.5. The limit is 999.995 because two decimals
    // would round it to +1000.00, one character too many.
    const bool fine = kind_ == 0 && value > -999.995 && value < 999.995;
    std::snprintf(text, sizeof text, fine ? "%+07.2f" : "%+07.1f", value);
    return text;
}

std::string TDconSimulator::Reading(int channel)
{
    std::lock_guard lock(lock_);
    return Field(models_[std::size_t(channel)].Measure(clock_()));
}

void TDconSimulator::Command(const std::string& line)
{
    {
        // Released at the end of this block, because Reading takes the lock again.
        std::lock_guard lock(lock_);
        times_.push_back(clock_() * 1000.0);
    }
    const int delay = replyDelayMs_;
    // In "$007C1R08" character 5 is the channel and the last two are the code, so channel 1 gets
    // "08".
    const bool range4015 =
        kind_ == 0 && line.size() == 9 && (StartsWith(line, "$007C0R") || StartsWith(line, "$007C1R"));
    // "%0000080680" stores "08" for both channels.
    const bool config4018 = kind_ == 1 && line.size() == 11 && StartsWith(line, "%0000") && line.substr(7) == "0680";
    if (range4015) {
        std::lock_guard lock(lock_);
        codes_[line[5] - '0'] = line.substr(7);
    } else if (config4018) {
        std::lock_guard lock(lock_);
        codes_[0] = codes_[1] = line.substr(5, 2);
    } else if (line == "$00503") {
        maskSet_ = true;
    } else if (line == "#00") {
        ++polls_;
        // Read once, so a change during the poll cannot mix two faults in one reply.
        const TFault fault = fault_;
        if (fault == TFault::Silence) return;
        std::string reply(">");
        reply += Reading(0);
        // Index 3 lies inside the first field: ">+025.50" becomes ">+0x5.50".
        if (fault == TFault::NonDigit) reply[3] = 'x';
        if (fault != TFault::OneField) reply += Reading(1);
        // The flag limits the overlong run to one poll; the normal reply follows it after a
        // carriage return.
        if (fault == TFault::NoCR && !overlongSent_) {
            overlongSent_ = true;
            reply = std::string(OverlongBytes, '>') + "\r" + reply;
        }
        Send(reply + "\r", delay);
        return;
    } else if (StartsWith(line, "$00") || StartsWith(line, "%00") || StartsWith(line, "#00")) {
        // A command of this address that the module does not know.
        Send("?00\r", delay);
        return;
    } else {
        // Another module's address: not ours to answer.
        return;
    }
    // Reached only by the settings accepted above.
    Send("!00\r", delay);
}
