// Metafiles from anywhere: the readers behind DecodeMetafile must refuse
// what they cannot draw, and a drawn picture has its stated size within
// the largest side. The readers and the drawing run in the reader process,
// as in the program, so what this target sees of them is only the bitmaps
// they hand back (a fault in one ends that process and fails the load);
// fuzz_metafile_convert runs the readers in this process.
//
// The corpus keeps a drawing of 340,000 lines (10.9 MB) that once froze
// the program drawing its SVG: its whole bytes must fit the longest input,
// and its run (at most the reader's time) within the timeout.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzOptions.h"
#include "platform/gfx/Metafile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzoptions::Prepend(argc, argv, {"-max_len=12000000", "-timeout=40", "-report_slow_units=40"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TBmpImage image;
    if (!DecodeMetafile(data, size, image)) {
        if (!image.Pixels.empty()) std::abort();
        return 0;
    }
    if (image.Width < 1 || image.Height < 1 || image.Width > MetafileMaxSide || image.Height > MetafileMaxSide ||
        image.Pixels.size() != std::size_t(image.Width) * std::size_t(image.Height))
        std::abort();
    return 0;
}
