#pragma once
// The frame synchronisation number a camera stored in one of its data files,
// read for the camera-file choice: files that carry one are offered first.
#include <cstdint>
#include <string>

// "No number": the file is unreadable, no camera file, or holds no FRI_SYNC.
constexpr std::int32_t FileSyncNone = 0x7FFFFFFF;

// Files from 8 bytes up to this size are read; larger ones have no number.
constexpr std::int64_t FileSyncMaxBytes = 0x7FFFFFFF;

// The value of the first FRI_SYNC element, depth first, in the bytes of a
// camera file ("BRAQ" and four bytes, then elements), the whole copy walked
// as one container. The bytes are the caller's copy: the header is
// overwritten with that container's tag and length.
std::int32_t FileSyncFromBytes(std::string& data);

// The same for a file by name; FileSyncNone for a file that cannot be read,
// is shorter than 8 bytes or longer than FileSyncMaxBytes.
std::int32_t ReadFileSync(const std::string& path);
