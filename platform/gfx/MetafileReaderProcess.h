#pragma once
// The metafile readers in a program of their own (quirn_metafile_reader),
// started by the program and kept between metafiles: a fault in a reader
// (a crash, a hang, a runaway allocation) ends that process, never the
// program, and what the program takes from it is a bounded bitmap.
//
// One request is one byte that carries the metafile's descriptor (a file
// or a memory file; the reader reads it itself, so the program never holds
// a large file's bytes); its answer the picture's width and height (4 bytes
// each, host order; both 0: refused) and its pixels, rows top first, 4
// bytes each (0x??RRGGBB, host order).
#include <cstddef>
#include <cstdint>

struct TBmpImage;

// How long one request may take, from its first byte sent to the answer's
// last received.
constexpr int MetafileReaderSeconds = 10;
// The descriptor of the reader's end of its socket.
constexpr int MetafileReaderSocket = 3;
// An idle reader leaves after this long, giving back its memory; a reader
// leaves after this many metafiles too, so that what the libraries leak or
// leave damaged does not pile up.
constexpr int MetafileReaderIdleMilliseconds = 10000;
constexpr int MetafileReaderRequests = 256;
// The address space a reader may take beyond what it has when it is ready
// for its first request.
constexpr std::uint64_t MetafileReaderAddressSpace = std::uint64_t(1) << 30;

// Draws the metafile open on the descriptor (read from its start) in the
// reader process (started, or started again after a fault, as needed);
// false, leaving image empty, when the reader refuses it, fails or runs out
// of time.
bool DrawInReaderProcess(int file, TBmpImage& image);
