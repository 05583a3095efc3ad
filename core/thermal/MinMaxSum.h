#pragma once
// Minimum, maximum and sum of an image's values in one pass, as the
// statistics and the live measurement need them.
#include <cstdint>

struct VMinMaxSum {
    float Min = 0;                // the lowest value below the start minimum, else that start
    float Max = 0;                // the highest value above the start maximum, else that start
    std::int64_t MinIndex = -1;   // first place of Min; -1 when the start value stands
    std::int64_t MaxIndex = -1;   // first place of Max; -1 when the start value stands
    double Sum = 0;               // of the counted values
    std::int64_t Count = 0;       // values other than FLT_MAX (no value)
};

// Gives what this loop gives, bit for bit, only faster:
//   for each v in values[0..n): if v == FLT_MAX skip;
//     ++Count; Sum += double(v);
//     if v < Min: Min = v, MinIndex = i;   if v > Max: Max = v, MaxIndex = i;
// with Min and Max starting at startMin (at most FLT_MAX) and startMax. A NaN
// counts and spoils the sum but never becomes Min or Max. The sum is taken in
// wide lanes when every partial sum is provably exact in double, so that its
// order cannot matter, and in the plain order otherwise.
VMinMaxSum MinMaxSum(const float* values, std::int64_t n, float startMin, float startMax);
