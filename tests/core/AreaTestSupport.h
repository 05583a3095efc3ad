/*
 * Builds areas from a kind and its values, and turns areas, points and rectangles into standard
 * types that assertions can compare.
 */
#pragma once
// Helpers shared by the area tests.
#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/records/Area.h"

// No bound is checked, so the list must fit in Values.
inline VArea MakeArea(signed char kind, std::initializer_list<int> values)
{
    VArea a;
    a.Kind = kind;
    a.Count = int(values.size());
    int i = 0;
    for (int v : values) a.Values[i++] = v;
    return a;
}

inline std::vector<int> ValuesOf(const VArea& a) { return std::vector<int>(a.Values, a.Values + a.ValueCount()); }

// Printable forms for assertions.
inline std::pair<int, int> Pt(TPoint p) { return {p.x, p.y}; }
inline std::array<int, 4> Rc(TRect r) { return {r.left, r.top, r.right, r.bottom}; }
