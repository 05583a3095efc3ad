#pragma once
// The voice memo of a thermogram: 16-bit mono samples and their rate.
#include <cstdint>
#include <vector>

#include "core/tags/TagObject.h"

class VAudio : public VTagObject {
public:
    std::int32_t SampleRate;
    std::vector<std::int16_t> Samples;

    VAudio() { Clear(); }

    void Clear() override;
    bool ReadTag(const byte* elem) override;
    int GetSize() const override;
    int GetTagSize() const override;
    // The element keeps the upper 15 bits of each sample; the lowest is lost.
    int MakeTag(byte* dest, int room) const override;

    bool HasSamples() const { return !Samples.empty(); }
    int GetSampleCount() const { return int(Samples.size()); }
    // 0 for a memo without samples.
    int GetSampleRate() const { return HasSamples() ? SampleRate : 0; }

    // The stored 16-bit form of a sample and back.
    static std::uint16_t EncodeSample(std::int16_t s) { return std::uint16_t((s >> 1) & 0x7FFF); }
    static std::int16_t DecodeSample(std::uint16_t v) { return std::int16_t(std::uint16_t(v * 2)); }
};
