#pragma once
// Black-body calibrators on a pseudo-terminal: FLUKE 9132 and 9133 (types 0
// and 1: "t", "s", "s:<value>"), OMEGA BB-4A and BB701 (types 2 and 3,
// address 01: "#01R00", "#01R01", "#01M01<value>" with 0 or 1 decimal),
// over a thermal model; and the protector, a sink that records "o" and "c".
// Replies end in CR LF.
#include <atomic>
#include <functional>
#include <mutex>

#include "tools/bbsim/InstrumentSimulator.h"
#include "tools/bbsim/ThermalModel.h"

class TBlackBodySimulator : public TInstrumentSimulator {
public:
    enum class TFault {
        None,
        Silence,        // answers nothing
        OverlongLine,   // once: 300 bytes without CR, then CR LF, before the next reply
        ErrorReply,     // temperature replies carry "ERR" in place of a number
        RoundedEcho,    // takes set-points rounded to whole degrees and says so
        StaleSetpoint,  // the set-point reply after a set is late and still the old one
    };
    static constexpr int kStaleDelayMs = 300;

    // type 0..3; clock gives seconds for the thermal model (default: the
    // steady clock from construction).
    TBlackBodySimulator(int type, const TThermalModel::TParams& model, std::function<double()> clock = {});
    ~TBlackBodySimulator() override;

    static TSerialLineSettings LineSettingsOf(int type);

    void SetFault(TFault fault) { fault_ = fault; }
    double Setpoint() const;
    double Surface() const;

protected:
    void Command(const std::string& line) override;

private:
    bool Omega() const { return type_ >= 2; }
    void Reply(const std::string& text, int delayMs = 0);
    void Fluke(const std::string& line);
    void OmegaCommand(const std::string& line);
    void SetSetpoint(double value);

    int type_;
    std::function<double()> clock_;
    std::atomic<TFault> fault_{TFault::None};
    mutable std::mutex modelLock_;
    mutable TThermalModel model_;
    bool staleDue_ = false;
    double previousSetpoint_ = 0;
};

class TProtectorSimulator : public TInstrumentSimulator {
public:
    enum class TCover {
        Unknown,
        Open,
        Closed
    };
    TProtectorSimulator();
    ~TProtectorSimulator() override;
    TCover Cover() const { return cover_; }

protected:
    void Command(const std::string& line) override;

private:
    std::atomic<TCover> cover_{TCover::Unknown};
};
