// A black-body calibrator (and optionally its protector) on pseudo-terminals,
// to try the calibration window without the instruments:
//   bbsim --type N [--protector] [--com N] [--start C] [--tau S] [--noise C]
//         [--seed N] [--fault silence|overlong|error|rounded|stale] [-v]
// Prints QUIRN_COMn=<path> for the calibrator (and QUIRN_COMn+1 for the
// protector) and runs until interrupted.
#include <map>
#include <memory>
#include <string>

#include "tools/SimulatorMain.h"
#include "tools/bbsim/BlackBodySimulator.h"

// Turns the command line into a simulated calibrator, and a protector if asked for, each on its
// own port, then sleeps until a stop signal. The parser writes through own's callbacks into type,
// protector, options and fault, and the simulators are built from these only after parsing
// succeeded. Leaving main destroys the simulators, whose destructors stop their threads.
int main(int argc, char** argv)
{
    static const std::map<std::string, TBlackBodySimulator::TFault> faults = {
        {"silence", TBlackBodySimulator::TFault::Silence},     {"overlong", TBlackBodySimulator::TFault::OverlongLine},
        {"error", TBlackBodySimulator::TFault::ErrorReply},    {"rounded", TBlackBodySimulator::TFault::RoundedEcho},
        {"stale", TBlackBodySimulator::TFault::StaleSetpoint},
    };
    int type = -1;
    bool protector = false;
    SimulatorMain::TOptions options;
    TBlackBodySimulator::TFault fault = TBlackBodySimulator::TFault::None;
    SimulatorMain::TOwnOptions own;
    own.Switch = [&protector](const std::string& option) {
        if (option != "--protector") return false;
        protector = true;
        return true;
    };
    // FaultOption keeps references to faults and fault, so both must live as long as own is used.
    own.Fault = SimulatorMain::FaultOption(faults, fault);
    own.Number = [&](const std::string& option, double value) {
        // A value that fails its test, such as --type 4 or --type 2.5, matches no later branch
        // either and ends in the usage text.
        if (option == "--type" && value >= 0 && value <= 3 && value == int(value))
            type = int(value);
        else if (option == "--start")
            options.Model.Start = value;
        else if (option == "--tau" && value > 0)
            options.Model.TimeConstant = value;
        else
            return false;
        return true;
    };
    // type is still -1 when --type was not given, which makes it a required option.
    if (!SimulatorMain::ParseArguments(argc, argv, own, options) || type < 0)
        return SimulatorMain::Usage(argv[0],
                                    "--type 0..3 [--protector] [--com N] [--start C] [--tau S] [--noise C] [--seed N]\n"
                                    "          [--fault silence|overlong|error|rounded|stale] [-v]\n"
                                    "types: 0 FLUKE 9132, 1 FLUKE 9133, 2 OMEGA BB-4A, 3 OMEGA BB701\n");

    // Must come before StartOnPort: the simulator threads inherit the signal mask, and a thread
    // with the signals unblocked could be hit by one and end the program before WaitForStop sees
    // it.
    SimulatorMain::BlockStopSignals();
    TBlackBodySimulator calibrator(type, options.Model);
    calibrator.SetFault(fault);
    calibrator.OnLog = SimulatorMain::Logger(options.Verbose, "calibrator");
    if (!SimulatorMain::StartOnPort(calibrator, options.Com)) return 1;
    std::unique_ptr<TProtectorSimulator> cover;
    if (protector) {
        cover = std::make_unique<TProtectorSimulator>();
        cover->OnLog = SimulatorMain::Logger(options.Verbose, "protector");
        // The protector takes the next port number: with --com 5 the calibrator is QUIRN_COM5 and
        // the protector QUIRN_COM6. If it cannot start, the return also stops the calibrator
        // through its destructor.
        if (!SimulatorMain::StartOnPort(*cover, options.Com + 1)) return 1;
    }
    SimulatorMain::WaitForStop();
    return 0;
}
