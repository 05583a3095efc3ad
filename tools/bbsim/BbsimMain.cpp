// A black-body calibrator (and optionally its protector) on pseudo-terminals,
// to try the calibration window without the instruments:
//   bbsim --type N [--protector] [--com N] [--start C] [--tau S] [--noise C]
//         [--seed N] [--fault silence|overlong|error|rounded|stale] [-v]
// Prints QUIRN_COMn=<path> for the calibrator (and QUIRN_COMn+1 for the
// protector) and runs until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "tools/bbsim/BlackBodySimulator.h"

namespace {

int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s --type 0..3 [--protector] [--com N] [--start C] [--tau S] [--noise C] [--seed N]\n"
                 "          [--fault silence|overlong|error|rounded|stale] [-v]\n"
                 "types: 0 FLUKE 9132, 1 FLUKE 9133, 2 OMEGA BB-4A, 3 OMEGA BB701\n",
                 program);
    return 2;
}

bool Number(const char* text, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv)
{
    static const std::map<std::string, TBlackBodySimulator::TFault> faults = {
        {"silence", TBlackBodySimulator::TFault::Silence},     {"overlong", TBlackBodySimulator::TFault::OverlongLine},
        {"error", TBlackBodySimulator::TFault::ErrorReply},    {"rounded", TBlackBodySimulator::TFault::RoundedEcho},
        {"stale", TBlackBodySimulator::TFault::StaleSetpoint},
    };
    int type = -1;
    int com = 1;
    bool protector = false;
    bool verbose = false;
    TThermalModel::TParams model;
    TBlackBodySimulator::TFault fault = TBlackBodySimulator::TFault::None;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        double value = 0;
        if (option == "--protector") {
            protector = true;
        } else if (option == "-v") {
            verbose = true;
        } else if (option == "--fault" && i + 1 < argc && faults.count(argv[i + 1])) {
            fault = faults.at(argv[++i]);
        } else if (i + 1 < argc && Number(argv[i + 1], &value)) {
            ++i;
            if (option == "--type" && value >= 0 && value <= 3 && value == int(value))
                type = int(value);
            else if (option == "--com" && value >= 1 && value < 1000000 && value == int(value))
                com = int(value);
            else if (option == "--start")
                model.Start = value;
            else if (option == "--tau" && value > 0)
                model.TimeConstant = value;
            else if (option == "--noise" && value >= 0)
                model.Noise = value;
            else if (option == "--seed" && value >= 0 && value <= 4294967295.0)
                model.Seed = unsigned(value);
            else
                return Usage(argv[0]);
        } else {
            return Usage(argv[0]);
        }
    }
    if (type < 0) return Usage(argv[0]);

    // The signals end the program through sigwait below, not a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const auto log = [verbose](const char* who) {
        return [verbose, who](const std::string& text) {
            if (verbose) std::fprintf(stderr, "%s %s\n", who, text.c_str());
        };
    };
    TBlackBodySimulator calibrator(type, model);
    calibrator.SetFault(fault);
    calibrator.OnLog = log("calibrator");
    if (!calibrator.Start()) {
        std::fprintf(stderr, "no pseudo-terminal available\n");
        return 1;
    }
    std::printf("QUIRN_COM%d=%s\n", com, calibrator.Path().c_str());
    std::unique_ptr<TProtectorSimulator> cover;
    if (protector) {
        cover = std::make_unique<TProtectorSimulator>();
        cover->OnLog = log("protector");
        if (!cover->Start()) {
            std::fprintf(stderr, "no pseudo-terminal available\n");
            return 1;
        }
        std::printf("QUIRN_COM%d=%s\n", com + 1, cover->Path().c_str());
    }
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}
