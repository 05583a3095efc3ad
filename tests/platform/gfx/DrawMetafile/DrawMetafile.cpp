// quirn_draw_metafile <file>: draws a metafile as the program does, in the
// reader process beside this program, and prints the picture's size; exit
// status 1 when it is not drawn. A small stand-in for the program that a
// test can copy elsewhere.
#include <cstdio>

#include "platform/base/Bmp.h"
#include "platform/gfx/Metafile.h"

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    TBmpImage image;
    if (!LoadMetafileFile(argv[1], image)) return 1;
    std::printf("%dx%d\n", image.Width, image.Height);
    return 0;
}
