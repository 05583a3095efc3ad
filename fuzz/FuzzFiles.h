#pragma once
// What the fuzz targets that go through real files share: a private folder
// in memory (/dev/shm when there is one, so the saves' flushes cost
// nothing), removed at exit, a user interface that answers every question
// at once, and a fixed clock so that reading an item twice gives the same
// bytes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/UserInterface.h"

namespace fuzzfiles {

// Ends the run with a crash the fuzzer reports when a property fails.
inline void Check(bool ok)
{
    if (!ok) std::abort();
}

class SilentUi : public UserInterface {
public:
    int MessageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }
    void ProcessMessages() override {}
    void Progress(int, int) override {}
};

inline std::string& Folder()
{
    static std::string folder;
    return folder;
}

// Makes the folder (also QUIRN_HOME), installs the interface and the clock.
inline void Setup()
{
    static SilentUi ui;
    static ManualClock clock;
    clock.now = 45000.5;
    SetClockSource(&clock);
    SetUserInterface(&ui);
    const std::string base = DirectoryExists("/dev/shm") ? "/dev/shm/" : TempFolder();
    std::string pattern = base + "quirn-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    Folder() = pattern + "/";
    ::setenv("QUIRN_HOME", Folder().c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(Folder()); });
}

inline std::string Path(const std::string& name) { return Folder() + name; }

// The bytes as a file of the folder, written without a flush.
inline std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = Path(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!file) std::abort();
    return path;
}

inline std::string ReadBack(const std::string& path)
{
    std::string bytes;
    if (!ReadFileToString(path, bytes)) std::abort();
    return bytes;
}

}  // namespace fuzzfiles
