// The count's front door and its sweeps.
//
// Within a column paths only go down, so once the counts flowing in from the
// column to the left are known, a column is one running sum from top to
// bottom. A sweep keeps two column buffers, the current column and the next,
// covering the band's rows only: index i holds row i + shift, with shift the
// row above the band's top in its last column, so a short band deep in a
// grid of 10^18 rows costs what its cells cost. Rows outside the band are 0.
//
// count_paths runs the route that count_route (count_route.cpp) names: the
// sweep here, the long route (count_long.cpp) for grids of few rows, the
// tall route (count_tall.cpp) for ends few columns right of the start.
#include "hexpaths/count/count.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>

#include "column_block.hpp"
#include "column_buffer.hpp"
#include "column_wavefront.hpp"
#include "count_internal.hpp"
#include "modular.hpp"

namespace hexpaths {
namespace {

using detail::Band;
using detail::ColumnBuffer;

using detail::plainly_zero;

// Counts modulo the prime, or plain (approximate) magnitudes.
using modular::add;
double add(double x, double y) { return x + y; }

template <class T>
void step_column_as(const T* p, bool prev_odd, std::int64_t n, std::int64_t lo, std::int64_t hi, T* q) {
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

// The band of a sweep in buffer rows: row r of the grid at index r - shift.
struct Frame {
  Band band;
  std::int64_t shift;  // the band's top in column d, less one
  std::int64_t n() const { return band.n - shift; }
  std::int64_t lo(std::int64_t y) const { return band.lo(y) - shift; }
  std::int64_t hi(std::int64_t y) const { return band.hi(y) - shift; }
  // Buffer rows: the band's tallest column (b), the sink below it and the
  // padding the block step reads past it.
  std::size_t rows() const { return static_cast<std::size_t>(hi(band.b) + 2 + detail::kBlockPadding); }
};

Frame frame_of(const Band& band) { return {band, band.lo(band.d) - 1}; }

// Sweeps the band from column b to column d one column at a time, calling
// visit(y, column, lo, hi) after each column; buffer rows outside [lo, hi]
// of the column are not counts.
template <class T, class Visit>
void sweep_columns(const Band& band, Visit visit) {
  const Frame frame = frame_of(band);
  ColumnBuffer<T> dp(frame.rows()), next(frame.rows());
  std::int64_t lo = frame.lo(band.b), hi = frame.hi(band.b);
  std::fill(dp.data() + lo, dp.data() + hi + 1, T{1});
  visit(band.b, dp.data(), lo, hi);
  for (std::int64_t y = band.b; y < band.d; ++y) {
    lo = frame.lo(y + 1), hi = frame.hi(y + 1);
    step_column_as(dp.data(), y % 2 == 1, frame.n(), lo, hi, next.data());
    swap(dp, next);
    visit(y + 1, dp.data(), lo, hi);
  }
}

// Counts from (a, b) to every cell of the n × m grid, row-major.
template <class T>
std::vector<T> count_all_as(std::int64_t n, std::int64_t m, std::int64_t a, std::int64_t b) {
  assert(n >= 1 && m >= 1 && 1 <= a && a <= n && 1 <= b && b <= m);
  std::vector<T> counts(static_cast<std::size_t>(n * m), 0);
  const Band band{n, a, b, n, m};
  const std::int64_t shift = frame_of(band).shift;
  sweep_columns<T>(band, [&](std::int64_t y, const T* column, std::int64_t lo, std::int64_t hi) {
    for (std::int64_t i = lo; i <= hi; ++i)
      counts[static_cast<std::size_t>((i + shift - 1) * m + (y - 1))] = column[static_cast<std::size_t>(i)];
  });
  return counts;
}

// Bands of fewer rows than this are swept column by column (measured:
// the vector steps are slower up to about 12 rows).
constexpr std::int64_t kBlockRows = 16;

}  // namespace

namespace detail {

void step_column(const std::uint32_t* prev, bool prev_odd, std::int64_t n, std::int64_t lo, std::int64_t hi,
                 std::uint32_t* next) {
  step_column_as(prev, prev_odd, n, lo, hi, next);
}

void sweep_band(const Band& band, const std::function<void(std::int64_t y, const std::uint32_t* column, std::int64_t lo,
                                                           std::int64_t hi, std::int64_t shift)>& visit) {
  assert(!band.empty());
  const std::int64_t shift = frame_of(band).shift;
  sweep_columns<std::uint32_t>(band, [&](std::int64_t y, const std::uint32_t* column, std::int64_t lo,
                                         std::int64_t hi) { visit(y, column, lo, hi, shift); });
}

std::uint32_t count_paths_by_columns(const Case& k, const SweepProgress& progress) {
  assert(is_inside(k) && k.b <= k.d);
  const Band band{k.n, k.a, k.b, k.c, k.d};
  if (plainly_zero(k)) return 0;
  const std::int64_t end = k.c - frame_of(band).shift;
  std::uint32_t answer = 0;
  sweep_columns<std::uint32_t>(band,
                               [&](std::int64_t y, const std::uint32_t* column, std::int64_t lo, std::int64_t hi) {
                                 if (y == k.d && lo <= end && end <= hi) answer = column[static_cast<std::size_t>(end)];
                                 if (progress) progress(y - k.b + 1, k.d - k.b + 1);
                               });
  return answer;
}

std::uint32_t count_paths_by_blocks(const Case& k, const SweepProgress& progress, Wavefront wide) {
  assert(block_step_available() && is_inside(k) && k.b <= k.d);
  const Band band{k.n, k.a, k.b, k.c, k.d};
  if (plainly_zero(k)) return 0;
  const Frame frame = frame_of(band);

  // Rows below a column's band stay 0: the band's top edge only rises, and
  // nothing is written above it. Below the band a block leaves rows it
  // computed past the band's bottom edge; the next block reads no row below
  // that edge but the sink under row n, which stays 0.
  ColumnBuffer<> dp(frame.rows()), next(frame.rows());
  std::fill(dp.data() + frame.lo(k.b), dp.data() + frame.hi(k.b) + 1, 1u);
  const std::int64_t total = k.d - k.b + 1, n = frame.n();
  const bool bottom_in_buffer = n <= frame.hi(k.b);
  if (progress) progress(1, total);

  // Wavefront steps while they fit, then narrower ones of the same
  // instruction set for the rest, then blocks of kBlockColumns.
  const bool chosen = wide == Wavefront::kChosen;
  if (chosen) wide = choose_wavefront(frame.hi(k.b) - frame.lo(k.d) + 1);
  std::int64_t y = k.b;
  for (Wavefront w = wide; w != Wavefront::kNone; w = chosen ? narrower(w) : Wavefront::kNone) {
    const std::int64_t width = wavefront_columns(w);
    for (; k.d - y >= width; y += width) {
      if (y % 2 == 0 && bottom_in_buffer) dp[static_cast<std::size_t>(n)] = 0;  // passes nothing on
      step_wavefront(w, dp.data(), y, n, frame.lo(y + width), frame.hi(y + 1), next.data());
      swap(dp, next);
      if (progress) progress(y + width - k.b + 1, total);
    }
  }
  while (y < k.d) {
    const std::int64_t out = std::min(y + kBlockColumns, k.d);
    if (y % 2 == 0 && bottom_in_buffer) dp[static_cast<std::size_t>(n)] = 0;  // passes nothing on
    step_block(dp.data(), y, out - y, n, frame.lo(out), frame.hi(y + 1), next.data());
    swap(dp, next);
    y = out;
    if (progress) progress(y - k.b + 1, total);
  }
  return dp[static_cast<std::size_t>(k.c - frame.shift)];
}

}  // namespace detail

std::uint32_t count_paths(const Case& k, const SweepProgress& progress) {
  switch (count_route(k)) {
    case CountRoute::kZero:
      return 0;
    case CountRoute::kSweep:
      // Blocks of columns pay a ramp of rows at each end of a block; on
      // bands of a few rows the plain sweep is faster.
      return detail::block_step_available() && band_rows(k) >= kBlockRows ? detail::count_paths_by_blocks(k, progress)
                                                                          : detail::count_paths_by_columns(k, progress);
    case CountRoute::kLong:
      return detail::count_long(k, progress);
    case CountRoute::kTall:
      return detail::count_tall(k);
    case CountRoute::kRefused:
      break;
  }
  assert(false && "count_paths of a refused case");
  return 0;
}

std::vector<std::uint32_t> count_all(std::int64_t n, std::int64_t m, std::int64_t a, std::int64_t b) {
  return count_all_as<std::uint32_t>(n, m, a, b);
}

std::vector<double> count_all_approximately(std::int64_t n, std::int64_t m, std::int64_t a, std::int64_t b) {
  return count_all_as<double>(n, m, a, b);
}

}  // namespace hexpaths
