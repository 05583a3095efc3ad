#pragma once
// The metafile readers themselves: header checks and the conversion to SVG
// by libemf2svg (EMF) or libwmf (WMF). Neither library is hardened against
// hostile files, so DecodeMetafile runs the conversion in a child process;
// calling it directly puts any fault of a reader in the caller's process.
#include <cstddef>
#include <cstdint>
#include <string>

// The header record (type 1) with " EMF" at offset 40, and the file at
// least as long as the header says.
bool IsEnhancedMetafile(const std::uint8_t* data, std::size_t size);
// A Windows metafile's header, after the placeable one or on its own, with
// sizes the reader may safely allocate by.
bool IsWindowsMetafile(const std::uint8_t* data, std::size_t size);

// The SVG of bytes one of the checks above accepted; empty when the reader
// refuses them.
std::string MetafileToSvg(const std::uint8_t* data, std::size_t size);
