// Internal: the pieces behind count_paths, open to the tests so that each
// route and each sweep is checked on its own wherever it can run.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "band.hpp"
#include "column_wavefront.hpp"
#include "hexpaths/count/count.hpp"

namespace hexpaths::detail {

// Fills rows [lo, hi] of `next`, the column right of `prev`, from the rows
// of `prev` it reads: [lo - 1, hi], and hi + 1 when prev_odd (prev's column
// is odd); those must hold counts, 0 where no path reaches. Row n of an
// even column passes nothing on. Rows are indices into the buffers.
// Complexity: O(hi - lo + 1).
void step_column(const std::uint32_t* prev, bool prev_odd, std::int64_t n, std::int64_t lo, std::int64_t hi,
                 std::uint32_t* next);

// Sweeps the band one column at a time, calling visit(y, column, lo, hi,
// shift) after each column from b to d: column[i] holds the count of row
// i + shift for i in [lo, hi]. Constraints: !band.empty().
// Complexity: O(cells of the band).
void sweep_band(const Band& band, const std::function<void(std::int64_t y, const std::uint32_t* column, std::int64_t lo,
                                                           std::int64_t hi, std::int64_t shift)>& visit);

// count_paths by the sweep, one column at a time; runs everywhere.
// Constraints: is_inside(k); b <= d; band_rows(k) rows fit in memory.
// Complexity: O(swept_cells(k)).
std::uint32_t count_paths_by_columns(const Case& k, const SweepProgress& progress = {});

// count_paths by the sweep, wavefront steps of `wide` (column_wavefront.hpp)
// while they fit, then blocks of kBlockColumns columns (column_block.hpp).
// Constraints: as count_paths_by_columns; block_step_available(); wide is
// kChosen, kNone or available.
std::uint32_t count_paths_by_blocks(const Case& k, const SweepProgress& progress = {},
                                    Wavefront wide = Wavefront::kChosen);

// The long route: whole columns swept for 2n + 2 terms of the sequence of
// the end row's counts every other column, which is linearly recurrent
// (its state is one column); Berlekamp–Massey finds the recurrence and
// Bostan–Mori its term at column d. `progress` hears after each term.
// Constraints: is_inside(k); b <= d.
// Complexity: O(n^2) to sweep and to find the recurrence, O(M(n) log m)
// for the term.
std::uint32_t count_long(const Case& k, const SweepProgress& progress = {});

// The tall route: column b + j agrees with a polynomial of degree j in the
// row from the band's top down to within j + 2 rows of the bottom edge. A
// sweep of the top of the band gives d - b + 1 values of column d, and of
// every column the value just above a window at the bottom, which a second
// sweep covers; Lagrange interpolation gives the rest.
// Constraints: is_inside(k); b <= d; !Band(k).empty(); the band's top in
// column d lies at least 4 (d - b) + 8 rows above row n.
// Complexity: O((d - b)^2).
std::uint32_t count_tall(const Case& k);

}  // namespace hexpaths::detail
