/*
 * Collects independent helpers for clamping, order statistics, text copying, colour conversion and
 * hexadecimal parsing. They share no state; array and pointer arguments are checked first, and bad
 * ones give a marker value, null or no action. The medians reorder the caller's array.
 */
#include "core/text/NumericHelpers.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "platform/base/TextCodec.h"

int ClampInt(int v, int low, int high)
{
    if (v <= low) return low;
    return v < high ? v : high;
}

float ClampFloat(float v, float low, float high)
{
    // NaN fails both comparisons, so without its own test it would be returned as it is.
    if (v <= low || std::isnan(v)) return low;
    if (v >= high) return high;
    return v;
}

int IntAbs(int v)
{
    if (v == INT_MIN) return INT_MAX;
    return v < 0 ? -v : v;
}

namespace {

template <typename T>
void NeighbourSort(T* values, int count)
{
    // Each pass moves the largest remaining value to index pass; the work grows with the square of
    // count.
    for (int pass = count - 1; pass > 0; --pass)
        for (int i = 0; i < pass; ++i)
            if (values[i] > values[i + 1]) std::swap(values[i], values[i + 1]);
}

}  // namespace

double MedianOfInts(int* values, int count)
{
    if (!values || count < 1) return 2147483647.0;
    NeighbourSort(values, count);
    // An even count gives the upper middle element, not a mean: 1, 2, 3, 4 gives 3.
    return values[count / 2];
}

float MedianOfFloats(float* values, int count)
{
    if (!values || count < 1) return FLT_MAX;
    NeighbourSort(values, count);
    return values[count / 2];
}

float MinOfFloats(const float* values, int count)
{
    if (!values || count < 1) return FLT_MAX;
    float m = values[0];
    for (int i = 1; i < count; ++i)
        if (values[i] < m) m = values[i];
    return m;
}

float MaxOfFloats(const float* values, int count)
{
    if (!values || count < 1) return FLT_MAX;
    float m = values[0];
    for (int i = 1; i < count; ++i)
        if (values[i] > m) m = values[i];
    return m;
}

char* CopyStringPadded(char* dst, const char* src, unsigned size)
{
    if (!dst || !src || size == 0) return nullptr;
    // strnlen stops at size, so src needs no terminator within that length.
    WriteTextField(dst, size, std::string(src, strnlen(src, size)));
    return dst;
}

int SwapRedBlue(int colour)
{
    auto c = std::uint32_t(colour);
    // 0xAA112233 becomes 0x00332211.
    return int(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

void SwapRedBluePalette(std::uint32_t* dst, const std::uint32_t* src)
{
    if (!dst || !src) return;
    for (int i = 0; i < 256; ++i) dst[i] = std::uint32_t(SwapRedBlue(int(src[i])));
}

bool TryHexTextToInt(const std::string& text, int& value)
{
    std::uint32_t v = 0;
    for (char c : text) {
        int d;
        if (c == ' ' || c == '\t') continue;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        // Unsigned arithmetic drops the high digits without undefined behaviour: "100000001" gives
        // 1.
        v = v * 16 + std::uint32_t(d);
    }
    value = int(v);
    return true;
}
