// Writes the fixture projects into a folder: quirn_fixture_projects [folder]
#include <cstdio>
#include <string>

#include "tools/FixtureProjects.h"

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: %s [folder]\n", argv[0]);
        // Code 2 marks wrong usage or a request for help, 1 a failed write.
        return 2;
    }
    const std::string folder = argc == 2 ? argv[1] : "fixtures";
    std::string error;
    if (!FixtureProjects::WriteAll(folder, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The names are printed only after WriteAll has succeeded, so a run that fails midway lists no
    // files on stdout.
    for (FixtureProjects::Fixture fixture : FixtureProjects::AllFixtures)
        std::printf("%s\n", FixtureProjects::PathOf(folder, fixture).c_str());
    return 0;
}
