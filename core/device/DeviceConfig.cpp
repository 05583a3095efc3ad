/*
 * Reads and writes a camera configuration as nested elements, each level handing its children to
 * their own ReadTag and MakeTag. The device configuration owns its ranges as separate heap copies,
 * and AddRange is the one way into that list, for reading and assignment too, so its count and
 * size limits are checked for each range that enters. Writing first sums the sizes of the children
 * and then emits exactly those children.
 */
#include "core/device/DeviceConfig.h"

#include <climits>
#include <cstdint>

#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"

using namespace Tag;

void VRangeConfig::Clear()
{
    MeasureConfig.Clear();
    Calib.Clear();
    NucData.Clear();
}

bool VRangeConfig::ReadTag(const byte* element)
{
    Clear();
    if (element == nullptr || TagGetId(element) != RANGECONFIG) return false;
    const byte* measure = TagFindChild(element, MEASURECONFIG, false);
    // The presence of MEASURECONFIG decides the result; what the child readers return does not
    // affect it.
    if (measure == nullptr) return false;
    MeasureConfig.ReadTag(measure);
    if (const byte* calib = TagFindChild(element, CALIB, false)) Calib.ReadTag(calib);
    if (const byte* nuc = TagFindChild(element, NUC, false)) NucData.ReadTag(nuc);
    return true;
}

int VRangeConfig::GetSize() const
{
    // The members' heap buffers on top of this object.
    return int(sizeof(VRangeConfig)) + (Calib.GetSize() - int(sizeof(VCalib))) +
           (NucData.GetSize() - int(sizeof(VNucData)));
}

int VRangeConfig::GetTagSize() const
{
    // The 8 is the element's own header. The sum must cover just the objects MakeTag writes, as it
    // is also the length put in the header.
    return 8 + MeasureConfig.GetTagSize() + Calib.GetTagSize() + NucData.GetTagSize();
}

int VRangeConfig::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    w.Header(RANGECONFIG, std::uint32_t(size)).Object(MeasureConfig).Object(Calib).Object(NucData);
    return w.Finish(size, "ERROR: VRangeConfig:MakeTag()");
}

VDeviceConfig& VDeviceConfig::operator=(const VDeviceConfig& other)
{
    // Without this test, self-assignment would clear the ranges before they could be copied.
    if (this == &other) return *this;
    Clear();
    for (const auto& r : other.ranges_) AddRange(r.get());
    DeviceParams = other.DeviceParams;
    return *this;
}

void VDeviceConfig::Clear()
{
    DeviceParams.Clear();
    while (!ranges_.empty()) ranges_.pop_back();
}

bool VDeviceConfig::ReadTag(const byte* element)
{
    Clear();
    if (element == nullptr || TagGetId(element) != DEVICECONFIG) return false;
    // Tested before the loop, so an element without parameters leaves the whole object cleared,
    // with no ranges taken in.
    if (TagFindChild(element, DEVICEPARAMS, false) == nullptr) return false;
    for (const byte* c = TagNextChild(element, nullptr); c; c = TagNextChild(element, c)) {
        const std::uint32_t tag = TagGetId(c);
        if (tag == DEVICEPARAMS) {
            DeviceParams.ReadTag(c);
        } else if (tag == RANGECONFIG) {
            auto range = std::make_unique<VRangeConfig>();
            // AddRange stores a copy, so the temporary can go at the end of this pass. Its result
            // is ignored: a refused range is dropped and reading goes on with the next child.
            if (range->ReadTag(c)) AddRange(range.get());
        }
    }
    return true;
}

int VDeviceConfig::GetTagSize() const
{
    int size = 8 + DeviceParams.GetTagSize();
    for (const auto& r : ranges_) size += r->GetTagSize();
    return size;
}

int VDeviceConfig::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    w.Header(DEVICECONFIG, std::uint32_t(size)).Object(DeviceParams);
    for (const auto& r : ranges_) w.Object(*r);
    return w.Finish(size, "ERROR: VDeviceConfig::MakeTag()");
}

bool VDeviceConfig::AddRange(const VRangeConfig* range)
{
    if (range == nullptr || GetRangeCount() >= MaxRanges) return false;
    // A small RANGECONFIG read from outside becomes a much larger one (the
    // calibration is always written whole), so the total is kept within
    // what an element length and GetTagSize can express. The device
    // parameters are at most 188 + 16 x (284 + 56 + 44) bytes.
    constexpr std::int64_t paramsMax = 188 + VDeviceParams::MaxEntries * (284 + 56 + 44);
    // Starts from 8 + 6332 bytes, the largest parameters, not their present size: in ReadTag and
    // in assignment the final parameters may arrive after the ranges. The 64-bit sum cannot wrap
    // before the comparison with INT_MAX.
    std::int64_t total = 8 + paramsMax + range->GetTagSize();
    for (const auto& r : ranges_) total += r->GetTagSize();
    if (total > INT_MAX) return false;
    // The vector holds pointers, so a range obtained from GetRange stays in place when later
    // additions make the vector grow. Clear, and with it reading or assignment, ends its life.
    ranges_.push_back(std::make_unique<VRangeConfig>(*range));
    return true;
}

VRangeConfig* VDeviceConfig::GetRange(int index)
{
    return index >= 0 && index < GetRangeCount() ? ranges_[std::size_t(index)].get() : nullptr;
}

const VRangeConfig* VDeviceConfig::GetRange(int index) const
{
    return index >= 0 && index < GetRangeCount() ? ranges_[std::size_t(index)].get() : nullptr;
}
