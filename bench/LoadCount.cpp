// One quiet load of a project file, for counting its instructions with
// callgrind (counts stay steady on a busy machine, where times do not):
//   bench_load_count --write whole|to-end|claims|folders <count> <file>
//       writes a project of <count> short text items whose lengths are
//       whole, all run to the end of the file, or claim 1 MiB each; or of
//       <count> folders of 40 bytes, the smallest items (their load's peak
//       memory per byte of the file: /usr/bin/time -v)
//   bench_load_count --write sequence|large-sequence <count> <file>
//       writes a project of one sequence of <count> frames of 160 x 120,
//       or of 640 x 480 (read part by part)
//   bench_load_count --write info-into-next|small-claims|length-zero|info-into-text[-whole] <count> <file>
//       writes one of the damaged many-items projects (tools/ManyItems.h),
//       or with -whole the same items whole
//   bench_load_count <file>
//       loads it once
// Only the load is worth counting:
//   valgrind --tool=callgrind --toggle-collect='VProjectDocument::Load*'
//       bench_load_count <file>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/LoadMeasure.h"
#include "core/project/ProjectDocument.h"
#include "platform/base/Files.h"
#include "tools/SampleProject.h"

int main(int argc, char** argv)
{
    using LoadMeasure::ItemLengths;
    if (argc == 5 && std::strcmp(argv[1], "--write") == 0) {
        const std::string shape = argv[2];
        const int count = std::atoi(argv[3]);
        if (shape == "sequence" || shape == "large-sequence") {
            const bool large = shape == "large-sequence";
            return count > 0 && SampleProject::WriteLongSequence(argv[4], count, large ? 640 : 160, large ? 480 : 120)
                       ? 0
                       : 1;
        }
        const struct {
            const char* name;
            ManyItems::Damage damage;
        } damages[] = {{"info-into-next", ManyItems::Damage::InfoIntoNextItem},
                       {"small-claims", ManyItems::Damage::SmallItemsClaimingAMebibyte},
                       {"length-zero", ManyItems::Damage::LengthZeroBeforeWholeItems},
                       {"info-into-text", ManyItems::Damage::InfoIntoOwnText}};
        for (const auto& d : damages)
            if (count > 0 && (shape == d.name || shape == std::string(d.name) + "-whole"))
                return WriteFileReplacing(argv[4], ManyItems::DamagedBytes(d.damage, count, shape != d.name)) ? 0 : 1;
        if (count <= 0 || (shape != "whole" && shape != "to-end" && shape != "claims" && shape != "folders"))
            return 2;
        if (shape == "folders")
            return WriteFileReplacing(argv[4], LoadMeasure::ProjectOf(LoadMeasure::TinyFolder(), count)) ? 0 : 1;
        const ItemLengths lengths = shape == "whole"    ? ItemLengths::Whole
                                    : shape == "to-end" ? ItemLengths::ToTheEnd
                                                        : ItemLengths::MebibyteClaims;
        return WriteFileReplacing(argv[4], LoadMeasure::ManyItemsBytes(lengths, count)) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s [--write <shape> <count>] <file>\n", argv[0]);
        return 2;
    }
    LoadMeasure::QuietLoads quiet{argv[1]};
    VProjectDocument document;
    const VProjectLoadResult result = document.Load(argv[1], false);
    std::printf("%s: %d items\n", result.Ok ? "loaded" : "not loaded", document.Totals().ItemCount);
    return result.Ok ? 0 : 1;
}
