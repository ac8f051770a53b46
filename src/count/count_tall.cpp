// The tall route: grids of any number of rows, with the end few columns
// right of the start.
//
// Column b + j agrees with a polynomial of degree j in the row, from the
// band's top (where a running sum starts) down to row n - j - 1: the bottom
// edge (row n of even columns passing nothing on, nothing below row n)
// changes counts from row n up, and every odd column carries the change one
// row higher. So the top of the band, swept for d - b + 1 rows in column d,
// gives the polynomial of column d, and the end's row follows by
// interpolation. An end near the bottom edge is swept in a window of the
// bottom rows instead, fed at its top by every column's polynomial.
//
// Checked against the sweep on random grids up to a few thousand rows, and
// against the long route on fixed huge cases.
#include <cassert>
#include <vector>

#include "count_internal.hpp"
#include "modular.hpp"

namespace hexpaths::detail {
namespace {

std::uint32_t reduced(std::int64_t x) {
  const std::int64_t r = x % kModulus;
  return static_cast<std::uint32_t>(r < 0 ? r + kModulus : r);
}

}  // namespace

std::uint32_t count_tall(const Case& k) {
  const Band band{k.n, k.a, k.b, k.c, k.d};
  assert(is_inside(k) && k.b <= k.d && !band.empty());
  const std::int64_t width = k.d - k.b, top = band.lo(k.d);
  assert(k.n - top >= 4 * width + 8);
  if (width == 0) return 1;  // straight down
  // Rows top .. top + width of column d fix its polynomial; the top sweep
  // covers them, and in every column y its first y - b + 1 rows.
  const std::int64_t last_needed = top + width;
  if (k.c <= last_needed) return count_paths_by_columns(k);
  const std::int64_t window = k.n - width - 2;  // first row of the bottom window
  const bool near_bottom = k.c >= window;
  const modular::Interpolator interpolate(static_cast<std::size_t>(width) + 1);

  // Above the bottom window: every column's count in row window - 1.
  std::vector<std::uint32_t> above(static_cast<std::size_t>(width) + 1);
  std::uint32_t answer = 0;
  sweep_band(Band{k.n, k.a, k.b, last_needed, k.d},
             [&](std::int64_t y, const std::uint32_t* column, std::int64_t lo, std::int64_t, std::int64_t shift) {
               const auto points = static_cast<std::size_t>(y - k.b + 1);
               const std::int64_t first_row = lo + shift;
               if (near_bottom) above[points - 1] = interpolate(column + lo, points, reduced(window - 1 - first_row));
               if (y == k.d && !near_bottom) answer = interpolate(column + lo, points, reduced(k.c - first_row));
             });
  if (!near_bottom) return answer;

  // The bottom window, rows window .. n at index 1 .. rows; index 0 holds
  // the row above it, index rows + 1 the sink below row n.
  const auto rows = static_cast<std::size_t>(k.n - window + 1);
  std::vector<std::uint32_t> dp(rows + 2, 1), next(rows + 2, 0);  // column b: 1 from row a down
  dp[rows + 1] = 0;
  const auto add = modular::add;
  for (std::int64_t y = k.b; y < k.d; ++y) {
    dp[0] = above[static_cast<std::size_t>(y - k.b)];
    std::uint32_t run = above[static_cast<std::size_t>(y + 1 - k.b)];
    for (std::size_t i = 1; i <= rows; ++i) {
      // Odd y: row x takes rows x and x + 1; even y: rows x - 1 and x, but
      // row n passes nothing on.
      const std::uint32_t inflow = y % 2 == 1 ? add(dp[i], dp[i + 1]) : add(dp[i - 1], i < rows ? dp[i] : 0);
      next[i] = run = add(run, inflow);
    }
    std::swap(dp, next);
  }
  return dp[static_cast<std::size_t>(k.c - window + 1)];
}

}  // namespace hexpaths::detail
