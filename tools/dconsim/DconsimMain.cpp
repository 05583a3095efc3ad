// An analog input module of the external sensors on a pseudo-terminal, to
// try the camera window's sensor readings without the module:
//   dconsim [--kind 0|1] [--com N] [--a C] [--b C] [--noise C] [--seed N]
//           [--fault onefield|nondigit|nocr|silence] [-v]
// Prints QUIRN_COMn=<path> and runs until interrupted.
#include <map>
#include <string>

#include "tools/SimulatorMain.h"
#include "tools/dconsim/DconSimulator.h"

int main(int argc, char** argv)
{
    static const std::map<std::string, TDconSimulator::TFault> faults = {
        {"onefield", TDconSimulator::TFault::OneField},
        {"nondigit", TDconSimulator::TFault::NonDigit},
        {"nocr", TDconSimulator::TFault::NoCR},
        {"silence", TDconSimulator::TFault::Silence},
    };
    int kind = 0;
    double a = 23.0, b = 24.0;
    TDconSimulator::TFault fault = TDconSimulator::TFault::None;
    SimulatorMain::TOwnOptions own;
    own.Fault = SimulatorMain::FaultOption(faults, fault);
    own.Number = [&](const std::string& option, double value) {
        if (option == "--kind" && (value == 0 || value == 1))
            kind = int(value);
        else if (option == "--a")
            a = value;
        else if (option == "--b")
            b = value;
        else
            return false;
        return true;
    };
    SimulatorMain::TOptions options;
    if (!SimulatorMain::ParseArguments(argc, argv, own, options))
        return SimulatorMain::Usage(argv[0],
                                    "[--kind 0|1] [--com N] [--a C] [--b C] [--noise C] [--seed N]\n"
                                    "          [--fault onefield|nondigit|nocr|silence] [-v]\n"
                                    "kinds: 0 ADAM-4015, 1 ADAM-4018\n");

    SimulatorMain::BlockStopSignals();
    TDconSimulator module(kind, options.Model);
    module.SetValue(0, a);
    module.SetValue(1, b);
    module.SetFault(fault);
    module.OnLog = SimulatorMain::Logger(options.Verbose, "module");
    if (!SimulatorMain::StartOnPort(module, options.Com)) return 1;
    SimulatorMain::WaitForStop();
    return 0;
}
