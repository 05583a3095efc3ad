// Telling a word processor that shows windows from a LibreOffice built
// without them, on installations laid out as Debian lays them out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/WordProcessor.h"
#include "tests/support/SearchPath.h"
#include "tests/support/TempDir.h"

namespace {

void WriteProgram(const TempDir& dir, const std::string& name, const std::string& body)
{
    dir.Write(name, "#!/bin/sh\n" + body);
    ::chmod(dir.File(name).c_str(), 0755);
}

// A LibreOffice in <name>/program, with or without a plug-in for a window
// system, and its launchers in <name>/bin: libreoffice a link to soffice,
// lowriter a script that names it.
void Office(const TempDir& dir, const std::string& name, bool windows)
{
    ::mkdir(dir.File(name).c_str(), 0755);
    ::mkdir(dir.File(name + "/program").c_str(), 0755);
    ::mkdir(dir.File(name + "/bin").c_str(), 0755);
    dir.Write(name + "/program/soffice.bin", "");
    WriteProgram(dir, name + "/program/soffice", "exec \"$sd_prog/oosplash\" \"$@\"\n");
    if (windows) dir.Write(name + "/program/libvclplug_gtk3lo.so", "");
    dir.Write(name + "/program/libvclplug_fake.txt", "");
    ASSERT_EQ(::symlink(dir.File(name + "/program/soffice").c_str(), dir.File(name + "/bin/libreoffice").c_str()), 0);
    WriteProgram(dir, name + "/bin/lowriter", dir.File(name + "/program/soffice") + " --writer \"$@\"\n");
}

// Whether dpkg lists the package as installed.
bool Installed(const std::string& package)
{
    std::ifstream status("/var/lib/dpkg/status");
    std::string line, current;
    while (std::getline(status, line)) {
        if (line.rfind("Package: ", 0) == 0) current = line.substr(9);
        if (current == package && line == "Status: install ok installed") return true;
    }
    return false;
}

}  // namespace

TEST(WordProcessor, AnOfficeWithoutAWindowPlugInIsNoWordProcessor)
{
    TempDir dir;
    Office(dir, "nogui", false);
    Office(dir, "gui", true);
    WriteProgram(dir, "abiword", "exit 0\n");
    WriteProgram(dir, "mentions-soffice-bin", "exec /nowhere/soffice.bin \"$@\"\n");
    struct Case {
        std::string program, folder;
        bool windows;
    } cases[] = {
        {dir.File("nogui/bin/libreoffice"), dir.File("nogui/program"), false},
        {dir.File("nogui/bin/lowriter"), dir.File("nogui/program"), false},
        {dir.File("nogui/program/soffice"), dir.File("nogui/program"), false},
        {dir.File("gui/bin/libreoffice"), dir.File("gui/program"), true},
        {dir.File("gui/bin/lowriter"), dir.File("gui/program"), true},
        {dir.File("abiword"), "", true},
        {dir.File("mentions-soffice-bin"), "", true},
        {dir.File("missing"), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(OfficeProgramFolder(c.program), c.folder);
        EXPECT_EQ(ShowsWindows(c.program), c.windows);
    }

    // The first word processor on PATH that shows windows; the office without
    // them is named for the message that none does.
    {
        ScopedSearchPath path(dir.File("gui/bin") + ":" + dir.File("nogui/bin"));
        std::string office;
        EXPECT_EQ(WordProcessorCommand(&office), (std::vector<std::string>{dir.File("gui/bin/lowriter")}));
        EXPECT_EQ(office, "");
    }
    {
        ScopedSearchPath path(dir.File("nogui/bin") + ":" + dir.Path());
        EXPECT_EQ(WordProcessorCommand(), (std::vector<std::string>{dir.File("abiword")}));
    }
    {
        ScopedSearchPath path(dir.File("nogui/bin"));
        std::string office;
        EXPECT_TRUE(WordProcessorCommand(&office).empty());
        EXPECT_EQ(office, dir.File("nogui/bin/lowriter"));
    }
}

// The office that the set-up installs for the tests (Debian's build without
// windows) is told as such through its real launchers.
TEST(WordProcessor, TheInstalledOfficeWithoutWindowsIsToldAsSuch)
{
    if (!Installed("libreoffice-core-nogui")) GTEST_SKIP() << "libreoffice-core-nogui is not installed";
    for (const char* program : {"/usr/bin/soffice", "/usr/bin/libreoffice", "/usr/bin/loffice"}) {
        SCOPED_TRACE(program);
        if (::access(program, X_OK) != 0) continue;
        EXPECT_EQ(OfficeProgramFolder(program), "/usr/lib/libreoffice/program");
        EXPECT_FALSE(ShowsWindows(program));
    }
}
