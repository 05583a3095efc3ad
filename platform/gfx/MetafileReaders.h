#pragma once
// The metafile readers themselves: the conversion to SVG by libemf2svg
// (EMF) or libwmf (WMF), and Qt SVG's drawing of it. None of them is
// hardened against hostile files, so the program runs them only in the
// reader process (MetafileReaderMain.cpp); calling them directly puts any
// fault of a reader in the caller's process.
#include <cstddef>
#include <cstdint>
#include <string>

#include <QImage>

#include "platform/gfx/MetafileHeaders.h"

// The SVG of bytes IsMetafile accepted; empty when the reader refuses them.
std::string MetafileToSvg(const std::uint8_t* data, std::size_t size);

// The picture at its own size on white, scaled down to fit MetafileMaxSide
// (RGB32); null when the reader refuses the bytes or they draw nothing.
QImage DrawMetafile(const std::uint8_t* data, std::size_t size);
