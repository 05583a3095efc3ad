#pragma once
// An analog input module of the external sensors on a pseudo-terminal: an
// ADAM-4015 (kind 0: "$007C0Rcc", "$007C1Rcc") or ADAM-4018 (kind 1:
// "%0000cc0680") at address 00 and 9600 8N1, lines ended by CR. Settings
// commands and the channel mask "$00503" answer "!00"; the poll "#00"
// answers ">" and a field per channel, "+dddd.d" or, for the ADAM-4015 below
// 1000 degrees, "+ddd.dd". Each channel reads a thermal model. Faults leave
// out a field, put a letter into a field, send a long line without CR before
// the reply, or leave polls unanswered.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tools/bbsim/InstrumentSimulator.h"
#include "tools/bbsim/ThermalModel.h"

class TDconSimulator : public TInstrumentSimulator {
public:
    enum class TFault {
        None,
        OneField,  // replies carry channel A only
        NonDigit,  // channel A's field has a letter in place of a digit
        NoCR,      // once: OverlongBytes bytes without CR, then CR, before the next reply
        Silence,   // polls go unanswered
    };
    static constexpr int OverlongBytes = 1100;

    // kind 0 or 1; clock gives seconds for the thermal models (default: the
    // steady clock from construction).
    TDconSimulator(int kind, const TThermalModel::TParams& model, std::function<double()> clock = {});
    ~TDconSimulator() override;

    void SetFault(TFault fault) { fault_ = fault; }
    // The reading of a channel (0 A, 1 B) jumps to value, or approaches it.
    void SetValue(int channel, double value);
    void SetSetpoint(int channel, double value);
    // Delay of every reply.
    void SetReplyDelay(int ms) { replyDelayMs_ = ms; }

    // The range code last set per channel ("" before any) and whether the
    // channel mask came.
    std::string RangeCode(int channel) const;
    bool MaskSet() const { return maskSet_; }
    // Milliseconds since Start of each command taken, in order.
    std::vector<double> CommandTimes() const;
    int Polls() const { return polls_; }

protected:
    void Command(const std::string& line) override;

private:
    std::string Reading(int channel);
    std::string Field(double value) const;

    int kind_;
    std::function<double()> clock_;
    std::atomic<TFault> fault_{TFault::None};
    std::atomic<int> replyDelayMs_{20};
    std::atomic<bool> maskSet_{false};
    std::atomic<int> polls_{0};
    mutable std::mutex lock_;
    TThermalModel::TParams params_;
    std::vector<TThermalModel> models_;
    std::string codes_[2];
    std::vector<double> times_;
    bool overlongSent_ = false;
};
