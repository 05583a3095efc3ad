/*
 * Reads the command line for the simulator programs and lets them wait for a stop signal instead
 * of being killed by it. BlockStopSignals and WaitForStop work on the same signal set and belong
 * together: the first must run before any thread starts, since threads inherit the mask, and the
 * second then collects the blocked signal.
 */
#include "tools/SimulatorMain.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace SimulatorMain {

namespace {

bool Number(const char* text, double* value)
{
    // strtod leaves end at the start when it found no number and before the first character it
    // could not use, so both "" and "12x" are refused.
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

}  // namespace

bool ParseArguments(int argc, char** argv, const TOwnOptions& own, TOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        double value = 0;
        // The program's own switches are asked first, so they take precedence over -v.
        if (own.Switch(option)) continue;
        if (option == "-v") {
            options.Verbose = true;
        } else if (option == "--fault" && i + 1 < argc && own.Fault(argv[i + 1])) {
            ++i;
        } else if (i + 1 < argc && Number(argv[i + 1], &value)) {
            ++i;
            // The range is tested before int(value), because converting a double that int cannot
            // hold is undefined. A value refused here, such as --com 0, falls through to
            // own.Number.
            if (option == "--com" && value >= 1 && value < 1000000 && value == int(value))
                options.Com = int(value);
            else if (option == "--noise" && value >= 0)
                options.Model.Noise = value;
            else if (option == "--seed" && value >= 0 && value <= 4294967295.0)
                options.Model.Seed = unsigned(value);
            else if (!own.Number(option, value))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

int Usage(const char* program, const char* text)
{
    std::fprintf(stderr, "usage: %s %s", program, text);
    return 2;
}

// The returned function keeps the pointer who, not a copy of its text, so the text must outlive
// it; a string literal does.
std::function<void(const std::string&)> Logger(bool verbose, const char* who)
{
    return [verbose, who](const std::string& text) {
        if (verbose) std::fprintf(stderr, "%s %s\n", who, text.c_str());
    };
}

void BlockStopSignals()
{
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

bool StartOnPort(TInstrumentSimulator& simulator, int com)
{
    if (!simulator.Start()) {
        std::fprintf(stderr, "no pseudo-terminal available\n");
        return false;
    }
    std::printf("QUIRN_COM%d=%s\n", com, simulator.Path().c_str());
    // Output to a pipe is buffered, so without the flush a reader would not see the port while the
    // program runs on.
    std::fflush(stdout);
    return true;
}

void WaitForStop()
{
    const sigset_t signals = StopSignals();
    int signal = 0;
    sigwait(&signals, &signal);
}

}  // namespace SimulatorMain
