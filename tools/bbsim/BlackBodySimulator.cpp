/*
 * Answers calibrator commands in one of two dialects, chosen by type, from a thermal model that
 * runs on the given clock. The base class calls Command on its own thread; the handlers there read
 * or set the model and answer through Reply, which adds the line end. Setpoint and Surface may be
 * called from other threads meanwhile, so the model and the stale set-point state are guarded by
 * modelLock_, while the fault is atomic.
 */
#include "tools/bbsim/BlackBodySimulator.h"

#include <charconv>
#include <cmath>

namespace {

constexpr std::size_t kOverlongBytes = 300;

// to_chars ignores the locale, so the decimal sign is always a point. A number too long for the
// buffer, such as 1e300, gives "ERR".
std::string Fixed(double value, int decimals)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return error == std::errc() ? std::string(buffer, end) : std::string("ERR");
}

// A C-locale number filling all of text ("35.0", "-5.5"; not "35,0").
bool ParseWhole(const std::string& text, double* value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [rest, error] = std::from_chars(begin, end, *value);
    // from_chars also accepts "inf" and "nan", hence the test for a finite value.
    return error == std::errc() && rest == end && std::isfinite(*value);
}

// The OMEGA instruments' set-point text: "-" or a blank, digits, ".", then
// exactly the model's decimals.
bool ParseOmegaSetpoint(const std::string& text, int decimals, double* value)
{
    if (text.size() < 3 || (text[0] != ' ' && text[0] != '-')) return false;
    const std::size_t point = text.find('.');
    // point < 2 demands a digit between sign and point. With 1 decimal " 35.0" passes: the point
    // is at 3 and 5 - 3 - 1 = 1; with 0 decimals " 35." passes: 4 - 3 - 1 = 0.
    if (point == std::string::npos || point < 2 || text.size() - point - 1 != std::size_t(decimals)) return false;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (i != point && (text[i] < '0' || text[i] > '9')) return false;
    // The first character goes because from_chars does not skip a leading blank; a minus is
    // applied again below.
    std::string number = text.substr(1);
    if (number.back() == '.') number.pop_back();
    if (!ParseWhole(number, value)) return false;
    if (text[0] == '-') *value = -*value;
    return true;
}

// The counterpart of ParseOmegaSetpoint: 35 with 1 decimal gives " 35.0", and -5 with 0 decimals
// gives "-5.", where the point has to be added by hand.
std::string OmegaSetpointText(double value, int decimals)
{
    std::string text(1, value < 0 ? '-' : ' ');
    text.append(Fixed(std::fabs(value), decimals)).append(decimals == 0 ? "." : "");
    return text;
}

// "+0035.2": sign, four integer digits, one decimal.
std::string OmegaReading(double value)
{
    std::string digits = Fixed(std::fabs(value), 1);
    // Pads to six characters: "35.2" has four and gets two zeros. Longer numbers are not cut.
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return digits.insert(0, 1, value < 0 ? '-' : '+');
}

std::function<double()> SteadySeconds()
{
    const auto start = std::chrono::steady_clock::now();
    return [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

}  // namespace

TBlackBodySimulator::TBlackBodySimulator(int type, const TThermalModel::TParams& model, std::function<double()> clock)
    : TInstrumentSimulator(LineSettingsOf(type)),
      type_(type),
      clock_(clock ? std::move(clock) : SteadySeconds()),
      model_(model)
{
}

// The thread calls this class's Command, so it must have ended before the members here are
// destroyed; the base destructor's Stop would come too late.
TBlackBodySimulator::~TBlackBodySimulator() { Stop(); }

TSerialLineSettings TBlackBodySimulator::LineSettingsOf(int type)
{
    if (type >= 2) return {1200, 7, 'O', 2};
    return {2400, 8, 'N', 1};
}

double TBlackBodySimulator::Setpoint() const
{
    std::lock_guard lock(modelLock_);
    return model_.Setpoint();
}

double TBlackBodySimulator::Surface() const
{
    std::lock_guard lock(modelLock_);
    // Reading moves the model forward in time, so it needs the lock like a write. The clock runs
    // under the lock and must not call Setpoint or Surface.
    return model_.Surface(clock_());
}

void TBlackBodySimulator::Command(const std::string& line)
{
    if (fault_ == TFault::Silence) return;
    if (Omega())
        OmegaCommand(line);
    else
        Fluke(line);
}

void TBlackBodySimulator::Reply(const std::string& text, int delayMs)
{
    if (fault_ == TFault::OverlongLine) {
        // Cleared before sending, so the long line comes once and later replies are normal.
        fault_ = TFault::None;
        Send(std::string(kOverlongBytes, 'x') + "\r\n");
    }
    Send(text + "\r\n", delayMs);
}

void TBlackBodySimulator::SetSetpoint(double value)
{
    if (fault_ == TFault::RoundedEcho) value = std::round(value);
    std::lock_guard lock(modelLock_);
    // The old set-point has to be saved before the model takes the new one, as the stale reply
    // quotes it.
    previousSetpoint_ = model_.Setpoint();
    staleDue_ = fault_ == TFault::StaleSetpoint;
    model_.SetSetpoint(value, clock_());
}

void TBlackBodySimulator::Fluke(const std::string& line)
{
    double value;
    if (line == "t") {
        if (fault_ == TFault::ErrorReply) {
            Reply("t: ERR");
            return;
        }
        std::unique_lock lock(modelLock_);
        const double t = model_.Measure(clock_());
        // Released before Reply, which writes to the port and calls OnLog; a log callback may then
        // read Setpoint without a deadlock.
        lock.unlock();
        Reply("t: " + Fixed(t, 2) + " C");
    } else if (line == "s") {
        std::unique_lock lock(modelLock_);
        const bool stale = staleDue_;
        // One stale reply per set: after going from 23 to 50 the first "s" gives "set: 23.0 C"
        // late, the next "set: 50.0 C" at once.
        staleDue_ = false;
        const double setpoint = stale ? previousSetpoint_ : model_.Setpoint();
        lock.unlock();
        Reply("set: " + Fixed(setpoint, 1) + " C", stale ? kStaleDelayMs : 0);
    } else if (line.starts_with("s:") && ParseWhole(line.substr(2), &value)) {
        // This dialect sends no reply to a set; the program has to ask with "s".
        SetSetpoint(value);
    } else {
        Log("unknown command: " + line);
    }
}

void TBlackBodySimulator::OmegaCommand(const std::string& line)
{
    const int decimals = type_ == 3 ? 1 : 0;
    double value;
    if (line == "#01R00") {
        if (fault_ == TFault::ErrorReply) {
            Reply("#01R00=ERR");
            return;
        }
        std::unique_lock lock(modelLock_);
        const double t = model_.Measure(clock_());
        lock.unlock();
        Reply("#01R00=" + OmegaReading(t));
    } else if (line == "#01R01") {
        std::unique_lock lock(modelLock_);
        const bool stale = staleDue_;
        staleDue_ = false;
        const double setpoint = stale ? previousSetpoint_ : model_.Setpoint();
        lock.unlock();
        Reply("#01R01=" + OmegaReading(setpoint), stale ? kStaleDelayMs : 0);
    } else if (line.starts_with("#01M01") && ParseOmegaSetpoint(line.substr(6), decimals, &value)) {
        SetSetpoint(value);
        // Echoes what the model holds, not what was received, so rounding shows: with RoundedEcho
        // " 35.4" comes back as " 35.0".
        Reply("#01M01" + OmegaSetpointText(Setpoint(), decimals));
    } else {
        Log("unknown command: " + line);
    }
}

TProtectorSimulator::TProtectorSimulator() : TInstrumentSimulator({19200, 8, 'N', 1}) {}

TProtectorSimulator::~TProtectorSimulator() { Stop(); }

// Records the cover's state without a reply; the atomic lets Cover be read from another thread.
void TProtectorSimulator::Command(const std::string& line)
{
    if (line == "o")
        cover_ = TCover::Open;
    else if (line == "c")
        cover_ = TCover::Closed;
    else
        Log("unknown command: " + line);
}
