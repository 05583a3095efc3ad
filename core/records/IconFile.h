#pragma once
// Windows icon files (*.ico) as pictures: a directory of images, each a
// bitmap without its file header and twice its height (the colour rows, then
// a 1-bit mask). Of the images, the largest is taken, and of equal sizes the
// deepest; images stored as PNG are not read. Everything in a file is
// treated as hostile: each entry's offset and size and each header field are
// checked against the bytes that exist before anything is allocated, and an
// entry that fails leaves the others to choose from.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/Bmp.h"

// Largest file LoadIcoFile reads.
constexpr std::int64_t IcoMaxFileBytes = std::int64_t(1) << 24;
// Largest width or height of an image taken from an icon.
constexpr int IcoMaxSide = 4096;

// The chosen image as it looks drawn on white: where the mask is set the
// colour bits invert white (so zero bits leave it white); a 32-bit image
// whose alpha bytes are not all zero is blended over white by them instead.
// False, leaving image empty, when no entry is a complete image.
bool DecodeIco(const std::uint8_t* data, std::size_t size, TBmpImage& image);

bool LoadIcoFile(const std::string& fileName, TBmpImage& image);
