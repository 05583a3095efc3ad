#include "core/records/Frame.h"

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <new>
#include <utility>

#include "core/tags/LoadReport.h"
#include "core/tags/TagDateTime.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"
#include "platform/base/Exception.h"
#include "platform/base/Numeric.h"

using namespace Tag;

namespace {

// A camera's remote-sensor reading below this is a disconnected sensor.
constexpr double kLowestRemoteTemperature = -50.0;

// The readings of FRAMEINFO that are written only when they hold a value,
// in write order, with their stored scale (1 for the integer readings).
struct Reading {
    std::uint32_t tag;
    double VFrame::*real;
    std::int32_t VFrame::*integer;
    double scale;
};

constexpr Reading kReadings[] = {
    {FRI_TFPA2, &VFrame::TFpa, nullptr, 100},
    {FRI_TLEN2, &VFrame::TLen, nullptr, 100},
    {FRI_TOPT2, &VFrame::TOpt, nullptr, 100},
    {FRI_TSHT2, &VFrame::TSht, nullptr, 100},
    {FRI_TPCB2, &VFrame::TPcb, nullptr, 100},
    {FRI_TCAS2, &VFrame::TCas, nullptr, 100},
    {FRI_TRMT2, &VFrame::TRmt, nullptr, 100},
    {FRI_VEXT, &VFrame::VExt, nullptr, 1000},
    {FRI_VOPR, &VFrame::VOpr, nullptr, 1000},
    {FRI_VFID, &VFrame::VFid, nullptr, 1000},
    {FRI_VSKIM, &VFrame::VSkim, nullptr, 1000},
    {FRI_VGSK, &VFrame::VGsk, nullptr, 1000},
    {FRI_VBUS, &VFrame::VBus, nullptr, 1000},
    {FRI_NUCLEVEL, nullptr, &VFrame::NucLevel, 1},
    {FRI_SYNC, nullptr, &VFrame::Sync, 1},
    {FRI_LAMP1STATE, nullptr, &VFrame::Lamp1State, 1},
    {FRI_LAMP2STATE, nullptr, &VFrame::Lamp2State, 1},
    {FRI_TEXTA, &VFrame::TExtA, nullptr, 100},
    {FRI_TEXTB, &VFrame::TExtB, nullptr, 100},
};

// Older files hold the internal temperatures in tenths under these tags.
struct OldTemperature {
    std::uint32_t tag;
    double VFrame::*field;
};

constexpr OldTemperature kTenthTemperatures[] = {
    {FRI_TFPA, &VFrame::TFpa}, {FRI_TLEN, &VFrame::TLen}, {FRI_TOPT, &VFrame::TOpt},
    {FRI_TSHT, &VFrame::TSht}, {FRI_TPCB, &VFrame::TPcb}, {FRI_TCAS, &VFrame::TCas},
};

// 5 x 12-byte elements of the image size and window, with the header and
// the date-time element.
constexpr int kInfoFixedSize = 8 + 16 + 6 * 12;

bool HasValue(const VFrame& frame, const Reading& r)
{
    return r.real ? frame.*r.real != FLT_MAX : frame.*r.integer != FrameNoValue;
}

std::int32_t Stored(const VFrame& frame, const Reading& r)
{
    return r.real ? RoundToInt(double(frame.*r.real) * r.scale) : frame.*r.integer;
}

const byte* Child(const byte* parent, std::uint32_t tag) { return FindSalvagedPart(parent, tag); }

// The leaves every frame's information begins with, in the order written.
constexpr std::size_t kFixedLeaves = 7;
constexpr std::uint32_t kFixedTags[kFixedLeaves] = {FRI_DATETIME, FRI_WIDTH, FRI_HEIGHT,
                                                    FRI_LEFT,     FRI_TOP,   FRI_RIGHT,
                                                    FRI_BOTTOM};

bool IsFixedTag(std::uint32_t tag)
{
    return std::find(std::begin(kFixedTags), std::end(kFixedTags), tag) != std::end(kFixedTags);
}

// Whether the first children of the frame's information element are those
// leaves with a tag hit: each of its length and of one of their tags or of
// none of the vocabulary, walked by their own lengths inside the
// information and the frame, one of their tags missing, and none of them
// after them (an element put in among them moves them all). `placed` takes
// them. Leaves that only exchanged places keep their tags, each once.
bool FixedLeavesInPlace(const byte* frame, const byte* info, const byte* (&placed)[kFixedLeaves])
{
    // A part found past the frame's stated end is no information to walk.
    const std::uint64_t frameLength = TagGetLength(frame), offset = std::uint64_t(info - frame);
    if (info < frame || offset + TagHeaderSize > frameLength) return false;
    const std::uint64_t length = std::min<std::uint64_t>(TagGetLength(info), frameLength - offset);
    std::uint64_t at = TagHeaderSize;
    bool missing = false;
    for (std::size_t k = 0; k < kFixedLeaves; ++k) {
        if (length < at + TagHeaderSize) return false;
        const byte* child = info + at;
        const std::uint32_t size = TagGetLength(child), tag = TagGetId(child);
        if (size != (k == 0 ? 16u : 12u) || length - at < size || (!IsFixedTag(tag) && TagIsKnown(tag))) return false;
        placed[k] = child;
        at += size;
    }
    for (std::uint32_t tag : kFixedTags)
        missing = missing || std::none_of(std::begin(placed), std::end(placed),
                                          [tag](const byte* leaf) { return TagGetId(leaf) == tag; });
    return missing && (length < at + TagHeaderSize || !IsFixedTag(TagGetId(info + at)));
}

std::int32_t Word(const byte* element) { return std::int32_t(TagGetU32(element)); }

std::uint32_t DataTag(std::uint8_t mode)
{
    switch (mode) {
    case fdmN1P: return FRAMEDATA_N1P;
    case fdmRaw: return FRAMEDATA_RAW;
    default: return FRAMEDATA;
    }
}

// The 16-bit big-endian samples of a payload as values, for building a
// plane in one pass.
class BigEndianSamples {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::uint16_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::uint16_t*;
    using reference = std::uint16_t;

    explicit BigEndianSamples(const byte* at) : at_(at) {}
    std::uint16_t operator*() const { return TagLoadU16(at_); }
    BigEndianSamples& operator++()
    {
        at_ += 2;
        return *this;
    }
    BigEndianSamples operator++(int)
    {
        BigEndianSamples before = *this;
        at_ += 2;
        return before;
    }
    bool operator==(const BigEndianSamples& other) const { return at_ == other.at_; }
    bool operator!=(const BigEndianSamples& other) const { return at_ != other.at_; }

private:
    const byte* at_;
};

// The plane of count samples from a data element; false when its payload
// is shorter. A longer payload does not fit the window: the window's samples
// are kept and the rest, which the next save will not write, is reported
// as a dropped part.
bool ReadPlane(const byte* element, int count, VSamplePlane& plane, const VPlaneAllocator& planes)
{
    const std::int64_t payload = TagGetPayloadLength(element);
    if (payload / 2 < count) return false;
    // Built from the stored values in one pass, without zeroing the plane
    // first: a long sequence's planes are most of the memory a load touches.
    const byte* p = TagGetPayload(element);
    plane = VSamplePlane(BigEndianSamples(p), BigEndianSamples(p + 2 * std::size_t(count)), planes);
    if (payload > 2 * std::int64_t(count)) ReportDroppedPart();
    return true;
}

int PutPlane(byte* dest, int room, std::uint32_t tag, const VSamplePlane& plane)
{
    const int size = 8 + 2 * int(plane.size());
    if (!dest || room < size) return 0;
    TagPutHeader(dest, room, tag, std::uint32_t(size));
    byte* p = dest + 8;
    for (std::uint16_t v : plane) {
        TagStoreU16(p, v);
        p += 2;
    }
    return size;
}

// The plane after a transform: new sample (row, col) of a rows x cols
// window comes from old sample source(row, col).
template <class Source>
VSamplePlane Remap(const VSamplePlane& old, int rows, int cols, Source source)
{
    if (old.empty()) return {};
    VSamplePlane plane(old.size());
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            plane[std::size_t(row) * std::size_t(cols) + std::size_t(col)] = old[source(row, col)];
    return plane;
}

}  // namespace

VPlaneAllocator FramePlanes(std::uint64_t bytes)
{
    // Below this, the one large page an arena fills only in part would be
    // too much beside what the frames hold.
    constexpr std::uint64_t kArenaFrom = 16 << 20;
    if (bytes < kArenaFrom || bytes > SIZE_MAX) return VPlaneAllocator();
    TPageArena* arena = TPageArena::Create(std::size_t(bytes));
    VPlaneAllocator planes(arena);
    if (arena) arena->Let();
    return planes;
}

VFrame::VFrame() { Clear(); }

void VFrame::Clear()
{
    Samples = {};
    RefSamples = {};
    DateTime = Now();
    Width = 384;
    Height = 288;
    Left = 0;
    Top = 0;
    Right = 384;
    Bottom = 288;
    TFpa = TLen = TOpt = TSht = TPcb = TCas = TRmt = FLT_MAX;
    VExt = VOpr = VFid = VSkim = VGsk = VBus = FLT_MAX;
    NucLevel = Sync = Lamp1State = Lamp2State = FrameNoValue;
    TExtA = TExtB = FLT_MAX;
    DataMode = fdmNormal;
}

bool VFrame::WindowIsSound() const
{
    // Either side may take the long edge, so that the largest image still
    // loads after a rotation.
    return Width >= 0 && Width <= MaxEdge && Height >= 0 && Height <= MaxEdge &&
           std::int64_t(Width) * Height <= MaxPixels && Left >= 0 && Left <= Right && Right <= Width && Top >= 0 &&
           Top <= Bottom && Bottom <= Height;
}

bool VFrame::ReadTag(const byte* element) { return Read(element, VPlaneAllocator(), Now()); }

bool VFrame::ReadTag(const byte* element, const VPlaneAllocator& planes) { return Read(element, planes, 0); }

bool VFrame::Read(const byte* element, const VPlaneAllocator& planes, TDateTime unstamped)
{
    Clear();
    if (!element || TagGetId(element) != FRAME) return false;
    StartElementRead();
    const byte* info = Child(element, FRAMEINFO);
    const byte* data = Child(element, FRAMEDATA);
    std::uint8_t mode = fdmNormal;
    if (!data && (data = Child(element, FRAMEDATA_N1P))) mode = fdmN1P;
    if (!data && (data = Child(element, FRAMEDATA_RAW))) mode = fdmRaw;
    const byte* ref = Child(element, FRAMEDATA_REF);
    if (!info || !data) return false;
    DataMode = mode;

    // A damaged time stamp is told, and the frame has no date rather than
    // another; a file's frame whose stamp is missing (or went with damaged
    // bytes) has none either, not the moment of reading, which two reads
    // of one file would not agree on.
    // The size and window the pixels are read by are read each at its own
    // place where the leaves the writer begins every frame's information
    // with stand whole there: a tag renamed into a sibling's leaves two of
    // one tag and none of the other, and the value of each is still the
    // one at its place. A date whose tag was hit is none.
    const byte* placed[kFixedLeaves] = {};
    const bool inPlace = FixedLeavesInPlace(element, info, placed);
    const auto leaf = [&](std::size_t k) {
        const byte* e = Child(info, kFixedTags[k]);
        return inPlace && k > 0 ? placed[k] : e;
    };
    DateTime = unstamped;
    if (const byte* e = leaf(0); e && !TagGetDateTime(e, DateTime)) {
        DateTime = 0;
        ReportDamagedPart(FRI_DATETIME, 9924419);
    }
    std::int32_t VFrame::* const geometry[] = {&VFrame::Width, &VFrame::Height, &VFrame::Left,
                                               &VFrame::Top,   &VFrame::Right,  &VFrame::Bottom};
    for (std::size_t k = 1; k < kFixedLeaves; ++k)
        if (const byte* e = leaf(k)) this->*geometry[k - 1] = Word(e);

    for (const Reading& r : kReadings)
        if (const byte* e = Child(info, r.tag)) {
            if (r.real)
                this->*r.real = Word(e) / r.scale;
            else
                this->*r.integer = Word(e);
        }
    // The tenth-degree tags win over the hundredth-degree ones, except for
    // the remote sensor, whose hundredth-degree tag is preferred.
    for (const OldTemperature& t : kTenthTemperatures)
        if (const byte* e = Child(info, t.tag)) this->*t.field = Word(e) / 10.0;
    if (TRmt == FLT_MAX)
        if (const byte* e = Child(info, FRI_TRMT)) TRmt = Word(e) / 10.0;
    if (TRmt != FLT_MAX && !(TRmt >= kLowestRemoteTemperature)) TRmt = FLT_MAX;

    if (!WindowIsSound()) {
        Clear();
        return false;
    }
    try {
        const int count = GetPixelCount();
        if (!ReadPlane(data, count, Samples, planes) || (ref && !ReadPlane(ref, count, RefSamples, planes))) {
            Clear();
            return false;
        }
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    AccountForChildren(info);
    AccountForChildren(element);
    return true;
}

int VFrame::GetSize() const { return int(sizeof(*this)) + 2 * (GetSampleCount() + GetRefCount()); }

int VFrame::InfoTagSize() const
{
    int size = kInfoFixedSize;
    for (const Reading& r : kReadings)
        if (HasValue(*this, r)) size += 12;
    return size;
}

int VFrame::GetTagSize() const
{
    const int reference = RefSamples.empty() ? 0 : 8 + 2 * GetRefCount();
    return 8 + InfoTagSize() + 8 + 2 * GetSampleCount() + reference;
}

int VFrame::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    w.Header(FRAME, std::uint32_t(size))
        .Header(FRAMEINFO, std::uint32_t(InfoTagSize()))
        .DateTime(FRI_DATETIME, DateTime)
        .I32(FRI_WIDTH, Width)
        .I32(FRI_HEIGHT, Height)
        .I32(FRI_LEFT, Left)
        .I32(FRI_TOP, Top)
        .I32(FRI_RIGHT, Right)
        .I32(FRI_BOTTOM, Bottom);
    for (const Reading& r : kReadings)
        if (HasValue(*this, r)) w.I32(r.tag, Stored(*this, r));
    int written = w.Written();
    written += PutPlane(dest + written, room - written, DataTag(DataMode), Samples);
    if (!RefSamples.empty()) written += PutPlane(dest + written, room - written, FRAMEDATA_REF, RefSamples);
    if (written != size) throw Exception("ERROR: VFrame::MakeTag()");
    return size;
}

bool VFrame::SetGeometry(int width, int height, const TRect& window)
{
    VFrame probe;
    probe.Width = width;
    probe.Height = height;
    probe.Left = window.left;
    probe.Top = window.top;
    probe.Right = window.right;
    probe.Bottom = window.bottom;
    if (!probe.WindowIsSound()) return false;
    VSamplePlane plane(std::size_t(probe.GetPixelCount()), 0);
    Width = width;
    Height = height;
    Left = window.left;
    Top = window.top;
    Right = window.right;
    Bottom = window.bottom;
    Samples = std::move(plane);
    RefSamples = {};
    return true;
}

int VFrame::GetPixelCount() const
{
    const std::int64_t w = std::int64_t(Right) - Left;
    const std::int64_t h = std::int64_t(Bottom) - Top;
    if (w <= 0 || h <= 0) return 0;
    const std::int64_t count = w * h;
    return count > INT32_MAX ? INT32_MAX : int(count);
}

bool VFrame::GetPixelIndex(int& index, TPoint point) const
{
    if (point.x < Left || point.x >= Right || point.y < Top || point.y >= Bottom) return false;
    const std::int64_t i = (std::int64_t(point.y) - Top) * (std::int64_t(Right) - Left) + (point.x - Left);
    if (i >= GetPixelCount()) return false;
    index = int(i);
    return true;
}

bool VFrame::GetPixelPoint(TPoint& point, int index) const
{
    if (index < 0 || index >= GetPixelCount()) return false;
    const std::int64_t w = std::int64_t(Right) - Left;
    point = TPoint(int(Left + index % w), int(Top + index / w));
    return true;
}

std::uint16_t VFrame::GetPixel(int x, int y, bool& ok) const
{
    int index = 0;
    ok = GetPixelIndex(index, TPoint(x, y)) && index < GetSampleCount();
    return ok ? Samples[std::size_t(index)] : 0;
}

std::uint16_t VFrame::GetRefPixel(int x, int y, bool& ok) const
{
    int index = 0;
    ok = GetPixelIndex(index, TPoint(x, y)) && index < GetRefCount();
    return ok ? RefSamples[std::size_t(index)] : 0;
}

std::uint16_t VFrame::GetPixelByIndex(int index, bool& ok) const
{
    ok = index >= 0 && index < GetPixelCount() && index < GetSampleCount();
    return ok ? Samples[std::size_t(index)] : 0;
}

bool VFrame::SetPixel(int x, int y, std::uint16_t value)
{
    int index = 0;
    return GetPixelIndex(index, TPoint(x, y)) && SetPixelByIndex(index, value);
}

bool VFrame::SetPixelByIndex(int index, std::uint16_t value)
{
    if (index < 0 || index >= GetPixelCount() || index >= GetSampleCount()) return false;
    Samples[std::size_t(index)] = value;
    return true;
}

bool VFrame::Transform(std::uint8_t kind)
{
    if (kind == ftNone) return true;
    if (kind > ftRotateRight || !WindowIsSound()) return false;
    const std::size_t count = std::size_t(GetPixelCount());
    if ((!Samples.empty() && Samples.size() != count) || (!RefSamples.empty() && RefSamples.size() != count))
        return false;

    const int W = Width, H = Height;
    const int ww = Right - Left, wh = Bottom - Top;
    const std::size_t uww = std::size_t(ww);
    // Index of old sample (row, col).
    auto at = [uww](int row, int col) { return std::size_t(row) * uww + std::size_t(col); };
    VSamplePlane samples, refs;
    TRect window;
    int width = W, height = H;
    switch (kind) {
    case ftFlipHorizontal: {
        auto source = [&](int row, int col) { return at(row, ww - 1 - col); };
        samples = Remap(Samples, wh, ww, source);
        refs = Remap(RefSamples, wh, ww, source);
        window = TRect(W - Right, Top, W - Left, Bottom);
        break;
    }
    case ftFlipVertical: {
        auto source = [&](int row, int col) { return at(wh - 1 - row, col); };
        samples = Remap(Samples, wh, ww, source);
        refs = Remap(RefSamples, wh, ww, source);
        window = TRect(Left, H - Bottom, Right, H - Top);
        break;
    }
    case ftRotateLeft: {
        // The new window is wh wide and ww high.
        auto source = [&](int row, int col) { return at(col, ww - 1 - row); };
        samples = Remap(Samples, ww, wh, source);
        refs = Remap(RefSamples, ww, wh, source);
        window = TRect(Top, W - Right, Bottom, W - Left);
        width = H;
        height = W;
        break;
    }
    default: {  // ftRotateRight
        auto source = [&](int row, int col) { return at(wh - 1 - col, row); };
        samples = Remap(Samples, ww, wh, source);
        refs = Remap(RefSamples, ww, wh, source);
        window = TRect(H - Bottom, Left, H - Top, Right);
        width = H;
        height = W;
        break;
    }
    }
    Width = width;
    Height = height;
    Left = window.left;
    Top = window.top;
    Right = window.right;
    Bottom = window.bottom;
    Samples = std::move(samples);
    RefSamples = std::move(refs);
    return true;
}
