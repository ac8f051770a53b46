// Internal: the fast step of the path count, which sweeps kBlockColumns
// columns at once with 256-bit vectors. Runs only where the processor has
// them (x86-64 with AVX2); elsewhere the count sweeps column by column.
#pragma once

#include <cstdint>

namespace hexpaths::detail {

// Columns one block step computes.
inline constexpr std::int64_t kBlockColumns = 8;
// Rows a column buffer needs past row n + 1 for the block and wavefront
// steps (column_wavefront.hpp: 2 × 128 + 2).
inline constexpr std::int64_t kBlockPadding = 288;

// True when step_block can run on this processor. Complexity: O(1).
bool block_step_available();

// Computes column y + columns into `next` from column y in `prev`, sweeping
// up to kBlockColumns columns at once.
//
// prev: column y, with rows up to n + 1 + kBlockPadding readable. Rows
// [lo - 1, hi], and row hi + 1 when y is odd, must hold column y's counts
// modulo the prime: 0 where no path reaches, 0 at row n + 1 (a sink) and 0
// at row n if y is even (row n of an even column passes nothing on). Rows
// above those only feed rows past hi and may hold anything.
// next: written at rows [lo, hi] only; rows of it above the band of column
// y + columns hold no counts.
// lo: lowest row the band uses in column y + columns (1 <= lo);
// hi: highest row it uses in column y + 1 (hi <= n).
// Constraints: block_step_available(); 1 <= columns <= kBlockColumns; the above.
// Complexity: O(hi - lo + kBlockColumns) vector steps of kBlockColumns cells.
void step_block(const std::uint32_t* prev, std::int64_t y, std::int64_t columns, std::int64_t n, std::int64_t lo,
                std::int64_t hi, std::uint32_t* next);

}  // namespace hexpaths::detail
