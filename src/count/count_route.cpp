// The route's choice and its limits (count_route.hpp): the band's size in
// closed form, the routes' measured costs, the refusal's message. Below the
// count itself: count.cpp runs what this file names.
#include "hexpaths/count/count_route.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>

#include "band.hpp"

namespace hexpaths {
namespace {

using detail::Band;
using detail::plainly_zero;

__extension__ typedef __int128 Wide;

Wide saturating(Wide value) { return std::min<Wide>(value, std::numeric_limits<std::int64_t>::max()); }

}  // namespace

std::int64_t swept_cells(const Case& k) {
  assert(is_inside(k));
  if (plainly_zero(k)) return 0;
  // Summed in closed form: before clamping, the band's edges in column
  // b + j are a - (odd columns in [b, b + j - 1]) and c + (odd columns in
  // [b + j, d - 1]). The top edge is clamped to row 1 from column b + J on,
  // the bottom edge to row n up to column b + I - 1; G sums the odd columns
  // passed.
  const auto G = [](Wide t) -> Wide { return t <= 0 ? 0 : (t / 2) * ((t - 1) / 2); };
  const Wide columns = k.d - k.b + 1, e = k.b % 2, f = k.d % 2 == 0 ? 1 : 0;
  const Wide J = std::min<Wide>(columns, 2 * Wide{k.a} - e), I = std::min<Wide>(columns, 2 * Wide{k.n - k.c} + 2 - f);
  const Wide top = J * k.a - (G(J + e) - G(e)) + (columns - J);
  const Wide bottom = I * k.c + (G(I + f) - G(f)) + (columns - I) * k.n;
  return static_cast<std::int64_t>(saturating(bottom - top + columns));
}

std::int64_t band_rows(const Case& k) {
  assert(is_inside(k));
  if (plainly_zero(k)) return 0;
  const Band band{k.n, k.a, k.b, k.c, k.d};
  return band.hi(k.b) - band.lo(k.b) + 1;
}

std::int64_t sweep_cell_limit(std::int64_t rows) {
  return rows >= kFullSpeedRows ? kMaxSweptCells : kMaxSweptCells / kFullSpeedRows * rows;
}

CountRoute count_route(const Case& k) {
  assert(is_inside(k));
  if (plainly_zero(k)) return CountRoute::kZero;
  // Costs in cells of a sweep at full speed (about 10 a nanosecond with
  // AVX-512), measured: the long route about 128 n^2, the tall route about
  // 64 (d - b)^2, each with a millisecond or so to start.
  const std::int64_t cells = swept_cells(k), rows = band_rows(k), width = k.d - k.b;
  const bool long_fits = k.n <= kMaxLongRows, tall_fits = width <= kMaxTallWidth;
  const std::int64_t long_cost = long_fits ? 128 * k.n * k.n + 10'000'000 : INT64_MAX;
  const std::int64_t tall_cost = tall_fits ? 64 * width * width + 10'000'000 : INT64_MAX;
  if (cells <= sweep_cell_limit(rows) && rows <= kMaxSweptRows && cells <= std::min(long_cost, tall_cost))
    return CountRoute::kSweep;
  if (long_fits && long_cost <= tall_cost) return CountRoute::kLong;
  if (tall_fits) return CountRoute::kTall;
  return long_fits ? CountRoute::kLong : CountRoute::kRefused;
}

std::optional<CountRefusal> check_count_limits(const Case& k) {
  assert(is_inside(k));
  if (k.n > kMaxRows)
    return CountRefusal{CountRefusal::kTooManyRows,
                        fmt::format("{} rows are more than the limit of {}", k.n, kMaxRows)};
  if (k.m > kMaxColumns)
    return CountRefusal{CountRefusal::kTooManyColumns,
                        fmt::format("{} columns are more than the limit of {}", k.m, kMaxColumns)};
  if (count_route(k) != CountRoute::kRefused) return std::nullopt;
  return CountRefusal{CountRefusal::kOutOfReach,
                      fmt::format("out of reach: {} rows, and the end {} columns right of the start (the count "
                                  "sweeps up to {} cells, and beyond that takes grids of up to {} rows, or ends up "
                                  "to {} columns right of the start)",
                                  k.n, k.d - k.b, sweep_cell_limit(band_rows(k)), kMaxLongRows, kMaxTallWidth)};
}

}  // namespace hexpaths
