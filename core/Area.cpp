// VArea: state and comparison.
#include <cfloat>
#include <cstring>

#include "core/Area.h"

VArea::VArea()
{
    Clear();
}

VArea::VArea(byte kind)
{
    // Clear sets Kind to AREA_POINT, so the requested kind must be stored after it.
    Clear();
    Kind = static_cast<signed char>(kind);
}

void VArea::Clear()
{
    Kind = AREA_POINT;
    Visible = false;
    Emissivity = FLT_MAX;
    Value = FLT_MAX;
    Count = 2;
    std::memset(Values, 0, sizeof(Values));
}

// Compares kind, count and the first ValueCount() values; Visible, Emissivity and Value play no
// part.
bool VArea::operator==(const VArea& other) const
{
    if (Kind != other.Kind || Count != other.Count) return false;
    const int n = ValueCount();
    for (int i = 0; i < n; ++i)
        if (Values[i] != other.Values[i]) return false;
    return true;
}
