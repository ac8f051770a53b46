// Internal: the widest step of the path count, which sweeps K × V columns
// at once with K vectors of V lanes (V = 16 with AVX-512, 8 with AVX2):
// column y + 1 + k + iK in lane i of vector k. Chosen at run time, with the
// number of vectors by the band's height; where neither instruction set
// exists it is not used.
//
// Checked against the column sweep on random grids with every band
// position, and on grids of a million rows.
#pragma once

#include <cstdint>

namespace hexpaths::detail {

// The variants: the instruction set and the number of vectors K; kChosen
// stands for choose_wavefront's choice where a caller takes one.
enum class Wavefront { kNone, kAvx2By4, kAvx2By8, kAvx512By2, kAvx512By4, kAvx512By8, kChosen };

// True when this processor can run `w`. Complexity: O(1).
bool wavefront_available(Wavefront w);

// Columns one step of `w` computes: K × 8 with AVX2, K × 16 with AVX-512.
// Complexity: O(1).
std::int64_t wavefront_columns(Wavefront w);

// The variant for a band `rows` rows tall on this processor (the widest
// instruction set; more vectors for taller bands, whose ramps at both ends
// of a step cost less), or kNone where the wavefront does not pay (few
// rows) or cannot run. Complexity: O(1).
Wavefront choose_wavefront(std::int64_t rows);

// The variant of the same instruction set with half the vectors, or kNone.
// Complexity: O(1).
Wavefront narrower(Wavefront w);

// Computes column y + wavefront_columns(w) into `next` from column y in
// `prev`, with the contract of step_block (column_block.hpp): prev holds
// column y's counts on rows [lo - 1, hi + 1] (0 at row n + 1, and at row n
// when y is even; rows above the band 0), readable up to row hi + 2 ×
// columns + 2; next is written on rows [1, hi] at most, with the counts of
// column y + columns on rows [lo, hi'] where hi' is that column's band
// edge, and 0 above lo. lo: the band's top in column y + columns; hi: its
// bottom in column y + 1.
// With `captured`, also records the count of row capture_row in every
// column computed: column y + j at captured[j - 1] (a lane's own count,
// before the last cell of an even column is cleared).
// Constraints: wavefront_available(w); the above; 1 <= lo <= hi <= n;
// with captured, 1 <= capture_row <= hi and room for `columns` counts.
// Complexity: O(hi - lo + 2 × columns) steps of K vector additions.
void step_wavefront(Wavefront w, const std::uint32_t* prev, std::int64_t y, std::int64_t n, std::int64_t lo,
                    std::int64_t hi, std::uint32_t* next, std::int64_t capture_row = 0,
                    std::uint32_t* captured = nullptr);

}  // namespace hexpaths::detail
