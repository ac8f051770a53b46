#include "hexpaths/limits.hpp"

#include <cassert>
#include <string>

#include "hexpaths/count.hpp"

namespace hexpaths {

std::optional<ReadError> check_count_limits(const Case& k) {
  assert(is_inside(k));
  if (k.n > kMaxRows)
    return ReadError{1, std::to_string(k.n) + " rows are more than the limit of " + std::to_string(kMaxRows)};
  if (k.m > kMaxColumns)
    return ReadError{1, std::to_string(k.m) + " columns are more than the limit of " + std::to_string(kMaxColumns)};
  if (swept_cells(k, kMaxSweptCells) > kMaxSweptCells)
    return ReadError{0, "the count would sweep more than the limit of " + std::to_string(kMaxSweptCells) + " cells"};
  return std::nullopt;
}

}  // namespace hexpaths
