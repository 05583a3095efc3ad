// One look-up per pixel runs at about one pixel a cycle. With AVX-512 the
// 256 colours stay in 16 registers and 16 pixels are looked up at once:
// eight two-register permutes take bits 0-4 of the entry, bits 5-7 choose
// among their results, and entries 256 and 257 are put in by compare; about
// three times as fast.
#include "core/thermal/PaletteRow.h"

#include <immintrin.h>

namespace {

void ScalarRow(const std::uint32_t* palette, const std::int32_t* entries, std::uint32_t* out, int n)
{
    // Entries index the palette unchecked, so a value outside 0..257 reads beyond it.
    for (int x = 0; x < n; ++x) out[x] = palette[entries[x]];
}

// The target attribute lets this function alone use AVX-512 instructions, so it may run only after
// Chosen has found the processor supports them.
__attribute__((target("avx512f"))) void Avx512Row(const std::uint32_t* palette, const std::int32_t* entries,
                                                  std::uint32_t* out, int n)
{
    __m512i reg[16];
    for (int k = 0; k < 16; ++k) reg[k] = _mm512_loadu_si512(palette + 16 * k);
    // Both words are read even when no entry uses them, so the palette must hold all 258.
    const __m512i extra0 = _mm512_set1_epi32(int(palette[256])), extra1 = _mm512_set1_epi32(int(palette[257]));
    const __m512i bit5 = _mm512_set1_epi32(32), bit6 = _mm512_set1_epi32(64), bit7 = _mm512_set1_epi32(128);
    const __m512i at256 = _mm512_set1_epi32(256), at257 = _mm512_set1_epi32(257);
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m512i i = _mm512_loadu_si512(entries + x);
        // The permute looks only at bits 0-4 of each entry and ignores the rest, so all eight
        // results are candidates. Entry 77 is 64 + 13: element 13 of the pair reg[4], reg[5] in c2
        // is palette[77], and the masks below pick c2.
        __m512i c0 = _mm512_permutex2var_epi32(reg[0], i, reg[1]);
        __m512i c1 = _mm512_permutex2var_epi32(reg[2], i, reg[3]);
        __m512i c2 = _mm512_permutex2var_epi32(reg[4], i, reg[5]);
        __m512i c3 = _mm512_permutex2var_epi32(reg[6], i, reg[7]);
        __m512i c4 = _mm512_permutex2var_epi32(reg[8], i, reg[9]);
        __m512i c5 = _mm512_permutex2var_epi32(reg[10], i, reg[11]);
        __m512i c6 = _mm512_permutex2var_epi32(reg[12], i, reg[13]);
        __m512i c7 = _mm512_permutex2var_epi32(reg[14], i, reg[15]);
        const __mmask16 b5 = _mm512_test_epi32_mask(i, bit5);
        const __mmask16 b6 = _mm512_test_epi32_mask(i, bit6);
        const __mmask16 b7 = _mm512_test_epi32_mask(i, bit7);
        c0 = _mm512_mask_mov_epi32(c0, b5, c1);
        c2 = _mm512_mask_mov_epi32(c2, b5, c3);
        c4 = _mm512_mask_mov_epi32(c4, b5, c5);
        c6 = _mm512_mask_mov_epi32(c6, b5, c7);
        c0 = _mm512_mask_mov_epi32(c0, b6, c2);
        c4 = _mm512_mask_mov_epi32(c4, b6, c6);
        c0 = _mm512_mask_mov_epi32(c0, b7, c4);
        // Entries 256 and 257 have bits 0-7 of 0 and 1, so until here they hold colours 0 and 1;
        // these moves must come last.
        c0 = _mm512_mask_mov_epi32(c0, _mm512_cmpeq_epi32_mask(i, at256), extra0);
        c0 = _mm512_mask_mov_epi32(c0, _mm512_cmpeq_epi32_mask(i, at257), extra1);
        _mm512_storeu_si512(out + x, c0);
    }
    // The last n % 16 pixels go one by one, so nothing past n is read or written; for n = 20 that
    // is 4.
    ScalarRow(palette, entries + x, out + x, n - x);
}

using RowFn = void (*)(const std::uint32_t*, const std::int32_t*, std::uint32_t*, int);

RowFn Chosen()
{
    // The processor is asked once, on the first call; initialisation of a local static is
    // thread-safe, so rows may start on several threads.
    static const RowFn fn = __builtin_cpu_supports("avx512f") ? Avx512Row : ScalarRow;
    return fn;
}

}  // namespace

void PaletteRow(const std::uint32_t* palette, const std::int32_t* entries, std::uint32_t* out, int n)
{
    Chosen()(palette, entries, out, n);
}
