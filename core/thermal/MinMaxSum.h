#pragma once
// Minimum, maximum and sum of an image's values in one pass, as the
// statistics and the live measurement need them.
#include <cfloat>
#include <cstdint>
#include <limits>

struct VMinMaxSum {
    float Min = 0;               // the lowest value below the start minimum, else that start
    float Max = 0;               // the highest value above the start maximum, else that start
    std::int64_t MinIndex = -1;  // first place of Min; -1 when the start value stands
    std::int64_t MaxIndex = -1;  // first place of Max; -1 when the start value stands
    float Average = 0;           // Sum / Count; 0 without Count
    double Sum = 0;              // of the counted values, taken in double
    std::int64_t Count = 0;      // values other than FLT_MAX (no value)
};

// What this loop gives, only faster:
//   for each v in values[0..n): if v == FLT_MAX skip;
//     ++Count; Sum += double(v);
//     if v < Min: Min = v, MinIndex = i;   if v > Max: Max = v, MaxIndex = i;
// with Min and Max starting at startMin (at most FLT_MAX) and startMax. Min,
// Max, their places and Count are the loop's bit for bit; the sum is taken in
// another order of double additions, never less accurate than the loop's.
// A NaN counts and spoils the sum but never becomes Min or Max.
VMinMaxSum MinMaxSum(const float* values, std::int64_t n, float startMin, float startMax);

// The same pass in pieces, for a caller that has the values in cache piece
// by piece: blocks of MinMaxSumBlock values are scanned on their own, in any
// order and on any thread, and combined in order into what MinMaxSum gives,
// bit for bit.
constexpr std::int64_t MinMaxSumBlock = 1024;
struct VMinMaxSumBlock {
    float Low = FLT_MAX;                                   // a NaN never counts
    float High = -std::numeric_limits<float>::infinity();  // FLT_MAX never counts
    std::int64_t Count = 0;
    double Sum = 0;
};
// Scans values[begin, end) into blocks[begin / MinMaxSumBlock] onwards;
// begin is a multiple of MinMaxSumBlock and so is end unless it ends the image.
void ScanMinMaxSumBlocks(const float* values, std::int64_t begin, std::int64_t end, VMinMaxSumBlock* blocks);
// MinMaxSum of values[0, n) from all its scanned blocks.
VMinMaxSum CombineMinMaxSumBlocks(const float* values, std::int64_t n, const VMinMaxSumBlock* blocks, float startMin,
                                  float startMax);

// One block as a machine without AVX-512 scans it: the same as the scan
// above on any machine, bit for bit.
VMinMaxSumBlock ScanMinMaxSumBlockPortable(const float* values, std::int64_t n);
