#pragma once
// One image of a thermogram as the camera delivered it: time stamp, image
// size, the window whose raw samples are kept, the camera's internal
// readings and the raw 16-bit samples, with an optional reference plane.
#include <cstdint>
#include <vector>

#include "core/tags/TagObject.h"
#include "platform/base/DateTime.h"
#include "platform/base/PageArena.h"
#include "platform/base/Types.h"

// Which data element holds the samples.
enum VFrameDataMode : std::uint8_t {
    fdmNormal = 0,  // FRAMEDATA
    fdmN1P = 1,     // FRAMEDATA_N1P
    fdmRaw = 2,     // FRAMEDATA_RAW
};

// Transform kinds, numbered as the areas number them.
enum VFrameTransform : std::uint8_t {
    ftNone = 0,
    ftFlipHorizontal = 1,
    ftFlipVertical = 2,
    ftRotateLeft = 3,
    ftRotateRight = 4,
};

// A plane of raw samples; those of a long sequence read from a file share
// one arena (FramePlanes), others live on the heap.
using VSamplePlane = std::vector<std::uint16_t, TArenaAllocator<std::uint16_t>>;
using VPlaneAllocator = VSamplePlane::allocator_type;

// Where the planes of the frames read from `bytes` of a file go: an arena
// of that size when they are many (each sample comes from two of the bytes,
// so they fit; a plane that does not goes to the heap), else the heap. The
// bytes must be ones that exist, never a length field not checked against
// them.
VPlaneAllocator FramePlanes(std::uint64_t bytes);

// No-value marker of the integer readings (FLT_MAX marks the others).
constexpr std::int32_t FrameNoValue = 0x7FFFFFFF;

// The FRAME element holds FRAMEINFO (the readings), the data element of the
// data mode with the samples as big-endian 16-bit values (8 + 2 x count
// bytes, no padding) and FRAMEDATA_REF when there are reference samples.
// Temperatures are stored in hundredths, voltages in thousandths.
class VFrame : public VTagObject {
public:
    // The largest image the program handles, 2560 x 1920 in either
    // orientation; larger frames are refused.
    static constexpr int MaxEdge = 2560;
    static constexpr int MaxPixels = 2560 * 1920;

    TDateTime DateTime = 0;
    std::int32_t Width = 0, Height = 0;                     // the whole camera image
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;  // the stored window; right and bottom outside
    // The readings are doubles so that a stored value (hundredths or
    // thousandths in 32 bits) comes back exactly: a float would round large
    // values, and a file would change each time it is read and written.
    // Camera-internal temperatures, degrees Celsius.
    double TFpa, TLen, TOpt, TSht, TPcb, TCas, TRmt;
    // Camera-internal voltages, volts.
    double VExt, VOpr, VFid, VSkim, VGsk, VBus;
    std::int32_t NucLevel, Sync, Lamp1State, Lamp2State;
    double TExtA, TExtB;  // external sensors
    std::uint8_t DataMode = fdmNormal;
    // Window pixels row by row; the reference plane is empty or as long.
    VSamplePlane Samples;
    VSamplePlane RefSamples;

    VFrame();
    VFrame(const VFrame&) = default;
    VFrame(VFrame&&) noexcept = default;
    VFrame& operator=(const VFrame&) = default;
    VFrame& operator=(VFrame&&) noexcept = default;

    void Clear() override;
    // Refuses a frame without FRAMEINFO or data element, an image larger
    // than MaxEdge on a side or MaxPixels in all, a window that is inverted or not inside the
    // image, and a data or reference payload shorter than the window needs.
    // A frame without a time stamp (from a camera that sends none) is
    // stamped at its reading.
    bool ReadTag(const byte* element) override;
    // The same for a frame of a file, with the planes taken from `planes`:
    // it has only the time stamp it holds, none where it holds none.
    bool ReadTag(const byte* element, const VPlaneAllocator& planes);
    int GetSize() const override;
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;

    // Sets the image size and window and gives the frame a zeroed sample
    // plane of the window's size (no reference plane). False, changing
    // nothing, for a size or window that ReadTag would refuse; throws
    // std::bad_alloc when memory is short.
    bool SetGeometry(int width, int height, const TRect& window);

    TRect GetWindow() const { return TRect(Left, Top, Right, Bottom); }
    // (right - left) x (bottom - top); 0 for an inverted window.
    int GetPixelCount() const;
    int GetSampleCount() const { return int(Samples.size()); }
    int GetRefCount() const { return int(RefSamples.size()); }

    // The sample of image pixel (x, y); ok false and 0 outside the window or
    // beyond the samples present.
    std::uint16_t GetPixel(int x, int y, bool& ok) const;
    std::uint16_t GetRefPixel(int x, int y, bool& ok) const;
    std::uint16_t GetPixelByIndex(int index, bool& ok) const;
    bool SetPixel(int x, int y, std::uint16_t value);
    bool SetPixelByIndex(int index, std::uint16_t value);
    // The sample index of a point inside the window, and back.
    bool GetPixelIndex(int& index, TPoint point) const;
    bool GetPixelPoint(TPoint& point, int index) const;

    // Flips or rotates the image, its window and both planes; image pixel
    // (x, y) goes to (W-1-x, y), (x, H-1-y), (y, W-1-x) or (H-1-y, x).
    // Kind 0 does nothing. False, changing nothing, for another kind, a
    // window not inside the image or a plane that does not cover the window
    // (an empty plane is allowed); throws std::bad_alloc when memory is short.
    bool Transform(std::uint8_t kind);

private:
    // `unstamped` is the time stamp of a frame that holds none.
    bool Read(const byte* element, const VPlaneAllocator& planes, TDateTime unstamped);
    bool WindowIsSound() const;
    int InfoTagSize() const;
};
