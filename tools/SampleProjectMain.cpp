// Writes the sample project: quirn_sample_project [file.vpr]
#include <cstdio>
#include <string>

#include "tools/SampleProject.h"

// Takes the project's path, or sample.vpr when none is given, and on success prints that path and
// the linked text file's on a line each. Exits with 2 after the usage text and 1 when writing
// fails.
int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: %s [project.vpr]\n", argv[0]);
        return 2;
    }
    const std::string fileName = argc == 2 ? argv[1] : "sample.vpr";
    std::string error;
    if (!SampleProject::Write(fileName, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", fileName.c_str(), SampleProject::LinkedFileName(fileName).c_str());
    return 0;
}
