#include "hexpaths/limits.hpp"

#include <cassert>
#include <string>

#include <fmt/format.h>

#include "hexpaths/count.hpp"

namespace hexpaths {

std::optional<ReadError> check_count_limits(const Case& k) {
  assert(is_inside(k));
  if (k.n > kMaxRows)
    return ReadError{1, std::to_string(k.n) + " rows are more than the limit of " + std::to_string(kMaxRows)};
  if (k.m > kMaxColumns)
    return ReadError{1, std::to_string(k.m) + " columns are more than the limit of " + std::to_string(kMaxColumns)};
  if (count_route(k) != CountRoute::kRefused) return std::nullopt;
  return ReadError{0, fmt::format("out of reach: {} rows, and the end {} columns right of the start (the count "
                                  "sweeps up to {} cells, and beyond that takes grids of up to {} rows, or ends up "
                                  "to {} columns right of the start)",
                                  k.n, k.d - k.b, sweep_cell_limit(band_rows(k)), kMaxLongRows, kMaxTallWidth)};
}

}  // namespace hexpaths
