// Path counts on the column-offset hexagonal grid.
//
// Moves: from a cell (x, y) a path goes to the cell below, (x + 1, y), or to
// one of the two cells of column y + 1 that touch it: rows x - 1 and x when y
// is odd, rows x and x + 1 when y is even (even columns sit half a cell
// lower). The cell in row n of an even column hangs below the grid's edge: it
// can be reached but is never left. Moves that would leave the grid are lost.
//
// Checked against an explicit enumeration of paths for every start and end on
// every grid up to 6 × 6, against an exact 128-bit count on 25 × 25, and
// every route against a plain full-table sweep and against each other. The
// route a case takes, and the limits of each, are in count_route.hpp.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "hexpaths/case.hpp"
#include "hexpaths/count/count_route.hpp"

namespace hexpaths {

// Called after each finished column with the number of columns swept so far
// and the number the count will sweep in all.
using SweepProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Number of paths from (k.a, k.b) to (k.c, k.d), modulo kModulus, by the
// route count_route(k) names. `progress` hears from sweeps.
// Constraints: is_inside(k); count_route(k) != kRefused.
// Complexity: kSweep O(swept_cells(k)) time, O(band_rows(k)) memory; kLong
// O(n^2) time and memory; kTall O((d - b)^2) time, O(d - b) memory.
std::uint32_t count_paths(const Case& k, const SweepProgress& progress = {});

// Path counts from (a, b) to every cell of the n × m grid, modulo kModulus,
// row-major: the count of (x, y) is at index (x - 1) * m + (y - 1). Cells that
// no path reaches hold 0.
// Constraints: n, m >= 1; 1 <= a <= n; 1 <= b <= m; n × m cells fit in memory.
// Complexity: O(n × m) time and memory.
std::vector<std::uint32_t> count_all(std::int64_t n, std::int64_t m, std::int64_t a, std::int64_t b);

// count_all without the reduction: the true counts in floating point, exact
// up to 2^53 and approximate beyond (sums of positive terms only, so the
// relative error stays below 10^-11 on grids up to 100 × 100). Their
// magnitudes shade the pictures of cases.
// Constraints and complexity: as count_all; counts above 10^308 become inf.
std::vector<double> count_all_approximately(std::int64_t n, std::int64_t m, std::int64_t a, std::int64_t b);

}  // namespace hexpaths
