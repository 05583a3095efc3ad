#pragma once
// Windows metafiles (enhanced .emf and the older .wmf) drawn into a bitmap.
// Debian's readers turn them into SVG (libemf2svg for EMF, libwmf for WMF),
// which Qt SVG draws on white at the picture's own size; all of that
// happens in the reader process (MetafileReaderProcess.h), and the program
// only takes the pixels it hands back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/Bmp.h"
#include "platform/gfx/MetafileHeaders.h"

// Largest metafile read.
constexpr std::int64_t MetafileMaxFileBytes = std::int64_t(32) << 20;
// Largest side of the bitmap drawn; a larger picture is scaled down to fit.
constexpr int MetafileMaxSide = 2560;

// Draws the metafile; false, leaving image empty, for bytes that are not a
// metafile or that its reader refuses or that draw nothing.
bool DecodeMetafile(const std::uint8_t* data, std::size_t size, TBmpImage& image);
// A regular file within the largest size that begins as a metafile; only
// its first bytes are read.
bool IsMetafileFile(const std::string& fileName);
// The file is handed to the reader process, which reads it: the program
// never holds its bytes.
bool LoadMetafileFile(const std::string& fileName, TBmpImage& image);
