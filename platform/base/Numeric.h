#pragma once
// Float to integer conversions that never rely on floating-point traps:
// values beyond the int range saturate, NaN gives 0.
#include <climits>
#include <cmath>

inline int TruncToInt(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return int(v);
}

// Half away from zero: trunc(v + 0.5) for v >= 0, trunc(v - 0.5) below.
inline int RoundToInt(double v) { return v >= 0 ? TruncToInt(v + 0.5) : TruncToInt(v - 0.5); }

inline int FloorToInt(double v) { return v >= 0 ? TruncToInt(v) : TruncToInt(v - 0.999999); }

inline int CeilToInt(double v) { return v >= 0 ? TruncToInt(v + 0.999999) : TruncToInt(v); }
