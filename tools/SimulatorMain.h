#pragma once
// What the instrument simulator programs share around their simulators: the
// command line (the options every one takes, the program's own asked for by
// name), the announcement of each port as QUIRN_COMn=<path>, the log lines
// of -v, and running until SIGINT, SIGTERM or SIGHUP.
#include <functional>
#include <map>
#include <string>

#include "tools/bbsim/InstrumentSimulator.h"
#include "tools/bbsim/ThermalModel.h"

namespace SimulatorMain {

struct TOptions {
    int Com = 1;
    bool Verbose = false;
    TThermalModel::TParams Model;
};

// The program's own options, each true when it took the option: a switch,
// a fault name after --fault, and an option with a number after it.
struct TOwnOptions {
    std::function<bool(const std::string& option)> Switch = [](const std::string&) { return false; };
    std::function<bool(const std::string& name)> Fault = [](const std::string&) { return false; };
    std::function<bool(const std::string& option, double value)> Number = [](const std::string&, double) {
        return false;
    };
};

// The Fault of TOwnOptions for a table of fault names.
template <class TFault>
std::function<bool(const std::string&)> FaultOption(const std::map<std::string, TFault>& faults, TFault& fault)
{
    return [&faults, &fault](const std::string& name) {
        const auto found = faults.find(name);
        if (found == faults.end()) return false;
        fault = found->second;
        return true;
    };
}

// Takes -v, --com N, --noise C and --seed N itself and asks own for the
// rest; false at the first option that neither takes.
bool ParseArguments(int argc, char** argv, const TOwnOptions& own, TOptions& options);

// Prints "usage: <program> " and the text (its lines ended by LF); 2, the
// exit code of a bad command line.
int Usage(const char* program, const char* text);

// Log lines "<who> <text>" on stderr, only when verbose.
std::function<void(const std::string&)> Logger(bool verbose, const char* who);

// Blocks the stop signals so that they end the program through
// WaitForStop, not a handler; before any simulator starts its thread.
void BlockStopSignals();

// Starts the simulator and prints QUIRN_COM<com>=<its path>; false, with
// the reason on stderr, when no pseudo-terminal is left.
bool StartOnPort(TInstrumentSimulator& simulator, int com);

// Returns when a stop signal arrives.
void WaitForStop();

}  // namespace SimulatorMain
