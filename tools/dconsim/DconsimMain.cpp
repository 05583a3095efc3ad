// An analog input module of the external sensors on a pseudo-terminal, to
// try the camera window's sensor readings without the module:
//   dconsim [--kind 0|1] [--com N] [--a C] [--b C] [--noise C] [--seed N]
//           [--fault onefield|nondigit|nocr|silence] [-v]
// Prints QUIRN_COMn=<path> and runs until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tools/dconsim/DconSimulator.h"

namespace {

int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [--kind 0|1] [--com N] [--a C] [--b C] [--noise C] [--seed N]\n"
                 "          [--fault onefield|nondigit|nocr|silence] [-v]\n"
                 "kinds: 0 ADAM-4015, 1 ADAM-4018\n",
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
    static const std::map<std::string, TDconSimulator::TFault> faults = {
        {"onefield", TDconSimulator::TFault::OneField},
        {"nondigit", TDconSimulator::TFault::NonDigit},
        {"nocr", TDconSimulator::TFault::NoCR},
        {"silence", TDconSimulator::TFault::Silence},
    };
    int kind = 0;
    int com = 1;
    double a = 23.0, b = 24.0;
    bool verbose = false;
    TThermalModel::TParams model;
    TDconSimulator::TFault fault = TDconSimulator::TFault::None;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        double value = 0;
        if (option == "-v") {
            verbose = true;
        } else if (option == "--fault" && i + 1 < argc && faults.count(argv[i + 1])) {
            fault = faults.at(argv[++i]);
        } else if (i + 1 < argc && Number(argv[i + 1], &value)) {
            ++i;
            if (option == "--kind" && (value == 0 || value == 1))
                kind = int(value);
            else if (option == "--com" && value >= 1 && value < 1000000 && value == int(value))
                com = int(value);
            else if (option == "--a")
                a = value;
            else if (option == "--b")
                b = value;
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

    // The signals end the program through sigwait below, not a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    TDconSimulator module(kind, model);
    module.SetValue(0, a);
    module.SetValue(1, b);
    module.SetFault(fault);
    module.OnLog = [verbose](const std::string& text) {
        if (verbose) std::fprintf(stderr, "module %s\n", text.c_str());
    };
    if (!module.Start()) {
        std::fprintf(stderr, "no pseudo-terminal available\n");
        return 1;
    }
    std::printf("QUIRN_COM%d=%s\n", com, module.Path().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}
