#include "hexpaths/count/count_limits.hpp"

#include <fmt/format.h>

#include <cassert>

#include "hexpaths/count/count.hpp"

namespace hexpaths {

std::int64_t sweep_cell_limit(std::int64_t rows) {
  return rows >= kFullSpeedRows ? kMaxSweptCells : kMaxSweptCells / kFullSpeedRows * rows;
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
