#pragma once
// The video encoders the AVI export can use. There is no codec registry to
// ask, so the list holds what the program writes itself: uncompressed frames
// and Motion-JPEG.
#include <cstdint>
#include <string>
#include <vector>

class VDibSection;

constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
           std::uint32_t(std::uint8_t(d)) << 24;
}

inline constexpr std::uint32_t FourCCUncompressed = MakeFourCC('D', 'I', 'B', ' ');
inline constexpr std::uint32_t FourCCMotionJpeg = MakeFourCC('M', 'J', 'P', 'G');
// The encoder takes a quality setting.
inline constexpr std::uint32_t VIDCF_QUALITY = 0x0001;

struct VVideoCompressor {
    std::uint32_t Handler = 0;
    std::string Description;  // at most 128 characters
    std::uint32_t Flags = 0;
    int Quality = 100;  // 0..100
};

// The four characters of a code ("MJPG").
std::string FourCCText(std::uint32_t code);

// True for a frame that goes into the file as its pixel rows.
bool IsUncompressed(const VVideoCompressor* entry);

// Encodes one picture with a compressing entry into out; false when the
// encoder fails or the entry is not one that compresses.
bool CompressFrame(const VVideoCompressor& entry, const VDibSection& picture, std::vector<std::uint8_t>& out);

class VVideoCompressorList {
public:
    void Clear() { items_.clear(); }
    // The encoders that work here, uncompressed first; their number.
    int Build();
    int Count() const { return int(items_.size()); }
    // Null outside 0 .. Count() - 1.
    VVideoCompressor* GetItem(int index);

private:
    std::vector<VVideoCompressor> items_;
};
