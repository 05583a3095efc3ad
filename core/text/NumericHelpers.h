#pragma once
// Small numeric, text-buffer and colour helpers. The float to int roundings
// (TruncToInt, RoundToInt, FloorToInt, CeilToInt) are those of Numeric.h.
#include <cstdint>
#include <string>

#include "platform/base/Numeric.h"

// low when v <= low, else the smaller of v and high.
int ClampInt(int v, int low, int high);
// low when v <= low or v is not a number, high when v >= high, else v.
float ClampFloat(float v, float low, float high);
// |v|; INT_MIN gives INT_MAX.
int IntAbs(int v);

// Sort the values in place (ascending, neighbour exchanges) and return the
// element at count / 2. A null array or count < 1 gives the no-value marker
// (0x7FFFFFFF, FLT_MAX).
double MedianOfInts(int* values, int count);
float MedianOfFloats(float* values, int count);
// Smallest / largest value, the earliest of equals; FLT_MAX for a null array or count < 1.
float MinOfFloats(const float* values, int count);
float MaxOfFloats(const float* values, int count);

// Copies at most size - 1 bytes of src (never half a UTF-8 character) and
// fills the rest of dst with zeros. Null, copying nothing, when dst or src is
// null or size is 0.
char* CopyStringPadded(char* dst, const char* src, unsigned size);

// Exchanges the red and blue bytes and clears the top byte.
int SwapRedBlue(int colour);
// 256 colours converted as by SwapRedBlue; nothing when a pointer is null.
void SwapRedBluePalette(std::uint32_t* dst, const std::uint32_t* src);

// Value of hexadecimal digits, most significant first; tabs and blanks are
// skipped, more than 8 digits wrap as 32-bit arithmetic does. False, with
// value unchanged, at any other character.
bool TryHexTextToInt(const std::string& text, int& value);
