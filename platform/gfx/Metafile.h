#pragma once
// Windows metafiles (enhanced .emf and the older .wmf) drawn into a bitmap.
// Debian's readers turn them into SVG (libemf2svg for EMF, libwmf for WMF),
// which Qt SVG draws on white at the picture's own size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/Bmp.h"

// Largest metafile read.
constexpr std::int64_t MetafileMaxFileBytes = std::int64_t(32) << 20;
// Largest side of the bitmap drawn; a larger picture is scaled down to fit.
constexpr int MetafileMaxSide = 2560;

// True when the bytes begin as an enhanced metafile or a Windows metafile
// (placeable or not).
bool IsMetafile(const std::uint8_t* data, std::size_t size);

// Draws the metafile; false, leaving image empty, for bytes that are not a
// metafile or that its reader refuses or that draw nothing.
bool DecodeMetafile(const std::uint8_t* data, std::size_t size, TBmpImage& image);
bool LoadMetafileFile(const std::string& fileName, TBmpImage& image);
