// The main of benchmarks that run real windows: offscreen, with the log and
// settings in a temporary folder of their own, the built-in palettes loaded.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/Log.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string home = TempFolder() + "quirn-bench-XXXXXX";
    if (!mkdtemp(home.data())) return 1;
    setenv("QUIRN_HOME", home.c_str(), 1);
    TApplication app(argc, argv);
    Preferences.SetDefaults();
    AddBuiltinPalettes(Preferences);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseLog();
    std::filesystem::remove_all(home);
    return 0;
}
