// Metafiles from anywhere: the readers behind DecodeMetafile must refuse
// what they cannot draw, and a drawn picture has its stated size within
// the largest side. The readers run in their own process, as in the
// program, so what this target sees of them is only their answers (a fault
// in one ends that process and fails the load); fuzz_metafile_convert runs
// them in this process. Most of the time per input is the drawing of the
// SVG at up to the largest side.
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

#include <stdlib.h>

#include "platform/gfx/Metafile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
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
