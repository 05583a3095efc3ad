#pragma once
// The metafile readers in a process of their own, kept between metafiles:
// a fault in a reader (a crash, a hang, a runaway allocation) ends that
// process, never the program.
#include <cstddef>
#include <cstdint>
#include <string>

// How long one conversion may take, and the most SVG it may hand back.
constexpr int MetafileReaderSeconds = 10;
constexpr std::size_t MetafileMaxSvgBytes = std::size_t(64) << 20;

// The SVG MetafileToSvg makes of bytes IsMetafile accepted, made in the
// reader process (started, or started again after a fault, as needed);
// empty when the reader refuses them, fails or runs out of time.
std::string ConvertInReaderProcess(const std::uint8_t* data, std::size_t size);
