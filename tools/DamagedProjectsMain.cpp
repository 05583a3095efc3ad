// Writes the sample project and its damaged copies into a folder, to open
// and see what the load keeps: quirn_damaged_projects [folder]
#include <cstdio>
#include <string>

#include "platform/base/Files.h"
#include "tools/DamagedProjects.h"
#include "tools/SampleProject.h"

namespace {

// Empty bytes count as a failure just like a failed write, so a damage that yields nothing is
// reported under its file name. Written names go to stdout and errors to stderr.
bool Put(const std::string& fileName, const std::string& bytes)
{
    if (bytes.empty() || !WriteFileReplacing(fileName, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", fileName.c_str());
        return false;
    }
    std::printf("%s\n", fileName.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    using DamagedProjects::Damage;
    // Exit code 2 is for wrong usage or a request for help; 1 means that something could not be
    // written or read.
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: %s [folder]\n", argv[0]);
        return 2;
    }
    const std::string folder = IncludeTrailingPathDelimiter(argc == 2 ? argv[1] : "damaged");
    ForceDirectories(folder);
    std::string error, sample, longSequence;
    const std::string sampleName = folder + "sample.vpr", longName = folder + "long.vpr";
    // The sample is read back from disk so that the damage works on the bytes as they stand in the
    // file. The fixed text covers a failure that left error empty, such as a failed read.
    if (!SampleProject::Write(sampleName, &error) || !ReadFileToString(sampleName, sample)) {
        std::fprintf(stderr, "%s\n", error.empty() ? "cannot write the sample project" : error.c_str());
        return 1;
    }
    DamagedProjects::SampleOffsets at;
    // The conditions run left to right: long.vpr must be written before it is read, and read
    // before its size is tested. It must be longer than CutAt, or the cut copy at the end would
    // lose nothing.
    if (!DamagedProjects::FindOffsets(sample, at) ||
        !SampleProject::WriteLongSequence(longName, DamagedProjects::CutFrames, DamagedProjects::CutWidth,
                                          DamagedProjects::CutHeight) ||
        !ReadFileToString(longName, longSequence) || longSequence.size() <= DamagedProjects::CutAt) {
        std::fprintf(stderr, "unexpected sample bytes\n");
        return 1;
    }
    // What amount counts depends on the damage; some names repeat it, as list-length-7.vpr does
    // with 7.
    const struct {
        const char* name;
        Damage damage;
        std::uint32_t amount;
    } copies[] = {
        {"list-length-0.vpr", Damage::ListLength, 0},
        {"list-length-7.vpr", Damage::ListLength, 7},
        {"list-past-record.vpr", Damage::ListPastRecord, 100},
        {"record-1-frame-short.vpr", Damage::RecordShort, 1},
        {"record-and-list-3-frames-short.vpr", Damage::RecordAndListShort, 3},
        {"record-and-list-over-note.vpr", Damage::RecordAndListOverNote, 0},
        {"record-short-in-a-frame.vpr", Damage::RecordShortInFrame, 2},
        {"record-and-list-short-in-a-frame.vpr", Damage::RecordAndListShortInFrame, 1},
        {"record-short-and-cut.vpr", Damage::RecordShortAndCut, 2},
        {"frame-over-next.vpr", Damage::FrameOverNext, 5},
        {"record-short-in-a-broken-frame.vpr", Damage::RecordShortInBrokenFrame, 2},
        {"level-length-bit.vpr", Damage::LevelLengthBit, 0},
        {"note-type-length-bit.vpr", Damage::TypeLengthBit, 3},
    };
    bool ok = true;
    // Put stands on the right of &=, which does not short-circuit, so one failed copy does not
    // stop the others and only turns the exit code to 1.
    for (const auto& c : copies) ok &= Put(folder + c.name, DamagedProjects::Damaged(sample, at, c.damage, c.amount));
    ok &= Put(folder + "long-cut.vpr", longSequence.substr(0, DamagedProjects::CutAt));
    return ok ? 0 : 1;
}
