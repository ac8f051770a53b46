// Column-by-column sweep of the path counts.
//
// Within a column paths only go down, so once the counts flowing in from the
// column to the left are known, a column is one running sum from top to
// bottom. Two column buffers of n + 2 rows hold the sweep: `dp`, the counts
// of the current column by row, and `next`; rows 0 and n + 1 are zero
// guards.
//
// The sweep keeps to a band: leaving an odd column is the only move that
// goes up, by one row, so in column y the rows a path from the start can use
// start at a - (odd columns in [b, y - 1]), and rows that can still reach the
// end stop at c + (odd columns in [y, d - 1]). Both bounds drop by one
// after each odd column, so the band is either empty in every column (no
// path) or in none.
//
// count_paths sweeps blocks of columns at once (column_block.hpp) where the
// processor allows; count_all sweeps column by column, and the tests hold
// the two against each other.
#include "hexpaths/count.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>

#include "column_block.hpp"
#include "count_internal.hpp"

namespace hexpaths {
namespace {

// Number of odd integers in [lo, hi]; 0 when the range is empty.
std::int64_t odd_columns(std::int64_t lo, std::int64_t hi) { return hi < lo ? 0 : (hi + 1) / 2 - lo / 2; }

struct Band {
  std::int64_t n, a, b, c, d;
  std::int64_t lo(std::int64_t y) const { return std::max<std::int64_t>(1, a - odd_columns(b, y - 1)); }
  std::int64_t hi(std::int64_t y) const { return std::min(n, c + odd_columns(y, d - 1)); }
};

// Counts modulo the prime, or plain (approximate) magnitudes.
std::uint32_t add(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t s = x + y;  // < 2 * kModulus < 2^32
  return s >= kModulus ? s - kModulus : s;
}
double add(double x, double y) { return x + y; }

// Fills rows [lo, hi] of `next`, the column right of `prev`, from the rows
// of `prev` it reads: [lo - 1, hi], and hi + 1 when prev_odd (prev's column
// is odd); those must hold counts, 0 where no path reaches.
template <class T>
void step_column(const std::vector<T>& prev, bool prev_odd, std::int64_t n, std::int64_t lo, std::int64_t hi,
                 std::vector<T>& next) {
  const T* p = prev.data();
  T* q = next.data();
  T run = 0;
  if (prev_odd) {
    // (x, y) feeds rows x - 1 and x of column y + 1: row x takes x and x + 1.
    for (std::int64_t x = lo; x <= hi; ++x) run = add(run, add(p[x], p[x + 1])), q[x] = run;
  } else {
    // (x, y) feeds rows x and x + 1 of column y + 1, except row n, which
    // passes nothing on.
    const std::int64_t last = std::min(hi, n - 1);
    for (std::int64_t x = lo; x <= last; ++x) run = add(run, add(p[x - 1], p[x])), q[x] = run;
    if (hi == n) q[n] = add(run, p[n - 1]);
  }
}

// Sweeps the band of `band` from column b to column d one column at a time,
// calling visit(y, column, lo, hi) after each column; rows outside [lo, hi]
// of the column are not counts.
//
// Rows below the band stay 0 (its lower edge only drops and nothing is
// written below it); rows above it hold leftovers of older columns, but the
// step reads above a column's band only row n + 1, which stays 0.
template <class T, class Visit>
void sweep_columns(const Band& band, Visit visit) {
  const auto rows = static_cast<std::size_t>(band.n + 2);
  std::vector<T> dp(rows, 0), next(rows, 0);
  std::int64_t lo = band.a, hi = band.hi(band.b);
  if (lo > hi) return;
  std::fill(dp.begin() + lo, dp.begin() + hi + 1, T{1});
  visit(band.b, dp, lo, hi);
  for (std::int64_t y = band.b; y < band.d; ++y) {
    lo = band.lo(y + 1), hi = band.hi(y + 1);
    step_column(dp, y % 2 == 1, band.n, lo, hi, next);
    std::swap(dp, next);
    visit(y + 1, dp, lo, hi);
  }
}

bool plainly_zero(const Case& k) { return k.d < k.b || (k.d == k.b && k.c < k.a); }

// Counts from (a, b) to every cell of the n × m grid, row-major.
template <class T>
std::vector<T> count_all_as(std::int64_t n, std::int64_t m, std::int64_t a, std::int64_t b) {
  assert(n >= 1 && m >= 1 && 1 <= a && a <= n && 1 <= b && b <= m);
  std::vector<T> counts(static_cast<std::size_t>(n * m), 0);
  sweep_columns<T>(Band{n, a, b, n, m},
                   [&](std::int64_t y, const std::vector<T>& column, std::int64_t lo, std::int64_t hi) {
                     for (std::int64_t x = lo; x <= hi; ++x)
                       counts[static_cast<std::size_t>((x - 1) * m + (y - 1))] = column[static_cast<std::size_t>(x)];
                   });
  return counts;
}

}  // namespace

namespace detail {

std::uint32_t count_paths_by_columns(const Case& k, const SweepProgress& progress) {
  const Band band{k.n, k.a, k.b, k.c, k.d};
  std::uint32_t answer = 0;
  sweep_columns<std::uint32_t>(
      band, [&](std::int64_t y, const std::vector<std::uint32_t>& column, std::int64_t lo, std::int64_t hi) {
        if (y == k.d && lo <= k.c && k.c <= hi) answer = column[static_cast<std::size_t>(k.c)];
        if (progress) progress(y - k.b + 1, k.d - k.b + 1);
      });
  return answer;
}

std::uint32_t count_paths_by_blocks(const Case& k, const SweepProgress& progress) {
  assert(block_step_available() && k.b <= k.d);
  const Band band{k.n, k.a, k.b, k.c, k.d};
  const std::int64_t start_hi = band.hi(k.b);
  if (k.a > start_hi || band.lo(k.d) > k.c) return 0;  // no path's band, or the end above it

  // Column buffers hold rows 0 .. n + 1 and the padding the block step reads
  // past them. Rows below a column's band stay 0: the band's lower edge only
  // drops, and nothing is written below it. Above the band a block leaves
  // rows it computed past the band's upper edge; the next block reads no
  // row above that edge but row n + 1, which stays 0.
  const auto rows = static_cast<std::size_t>(k.n + 2 + kBlockPadding);
  std::vector<std::uint32_t> dp(rows, 0), next(rows, 0);
  std::fill(dp.begin() + k.a, dp.begin() + start_hi + 1, 1u);
  const std::int64_t total = k.d - k.b + 1;
  if (progress) progress(1, total);

  for (std::int64_t y = k.b; y < k.d;) {
    const std::int64_t out = std::min(y + kBlockColumns, k.d);
    if (y % 2 == 0) dp[static_cast<std::size_t>(k.n)] = 0;  // passes nothing on
    step_block(dp.data(), y, out - y, k.n, band.lo(out), band.hi(y + 1), next.data());
    std::swap(dp, next);
    y = out;
    if (progress) progress(y - k.b + 1, total);
  }
  return dp[static_cast<std::size_t>(k.c)];
}

}  // namespace detail

std::uint32_t count_paths(const Case& k, const SweepProgress& progress) {
  assert(is_inside(k));
  if (plainly_zero(k)) return 0;
  return detail::block_step_available() ? detail::count_paths_by_blocks(k, progress)
                                        : detail::count_paths_by_columns(k, progress);
}

std::int64_t swept_cells(const Case& k, std::int64_t limit) {
  assert(is_inside(k) && limit >= 0);
  if (plainly_zero(k)) return 0;
  const Band band{k.n, k.a, k.b, k.c, k.d};
  std::int64_t cells = 0;
  for (std::int64_t y = k.b; y <= k.d && cells <= limit; ++y) {
    const std::int64_t lo = band.lo(y), hi = band.hi(y);
    if (lo > hi) break;
    cells += hi - lo + 1;
  }
  return cells;
}

std::vector<std::uint32_t> count_all(std::int64_t n, std::int64_t m, std::int64_t a, std::int64_t b) {
  return count_all_as<std::uint32_t>(n, m, a, b);
}

std::vector<double> count_all_approximately(std::int64_t n, std::int64_t m, std::int64_t a, std::int64_t b) {
  return count_all_as<double>(n, m, a, b);
}

}  // namespace hexpaths
