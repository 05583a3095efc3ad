#pragma once
// The image type of the measurement side: temperatures (or raw plane values)
// of one image, FLT_MAX where a pixel has no value, and the image filters
// that turn one buffer into another.
#include <cstdint>
#include <memory>

#include "platform/base/Types.h"

// Filter types of VTempBuffer::Filter, numbered as the settings and the
// filter name table number them.
enum VFilterType : byte {
    fltNone = 0,
    fltAverage3 = 1,
    fltAverage5 = 2,
    fltMedian3 = 3,
    fltMedian5 = 4,
    fltErode = 5,   // minimum of the 5 x 5 window despite its name
    fltDilate = 6,  // maximum of the 5 x 5 window
    fltSharp = 7,
    fltUser1 = 8,
    fltUser2 = 9,
    fltUser3 = 10,
};

class VTempBuffer {
public:
    // The largest image.
    static constexpr int MaxWidth = 2560;
    static constexpr int MaxHeight = 1920;
    static constexpr int Capacity = MaxWidth * MaxHeight;

    // Size of the image held; values are packed by Width.
    int Width = MaxWidth;
    int Height = MaxHeight;

    // Room for Capacity values, not initialised: a buffer is filled before
    // it is read. Throws std::bad_alloc when memory is short.
    VTempBuffer();
    // Copies Width, Height and the Width x Height values in use.
    VTempBuffer(const VTempBuffer& other);
    VTempBuffer& operator=(const VTempBuffer& other);

    float* Values() { return values_.get(); }
    const float* Values() const { return values_.get(); }
    // The value of (x, y); FLT_MAX outside the image held.
    float Get(int x, int y) const;
    // Width x Height as held, or -1 when that is negative or beyond Capacity.
    std::int64_t PixelCount() const;

    // Writes the image of source filtered by filterType into this buffer,
    // Width and Height included. A pixel without a value stays without one
    // and never counts in a neighbour's result; an unknown type leaves every
    // pixel without a value. False, changing nothing, for a null source, a
    // source that is this buffer (with a filter that needs the neighbours),
    // or a source image beyond Capacity. User filters take their kernels
    // from Preferences.
    bool Filter(const VTempBuffer* source, byte filterType);

private:
    std::unique_ptr<float[]> values_;
};
