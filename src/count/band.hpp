// Internal: the band of cells that paths from a start to an end can use,
// in closed form per column. The route's choice (count_route.cpp) sizes a
// count by it and every sweep walks it; it knows nothing of either.
// Checked against a column walk and, through every sweep, against an
// explicit enumeration of paths (tests/count/count_test.cpp).
#pragma once

#include <algorithm>
#include <cstdint>

#include "hexpaths/case.hpp"
#include "hexpaths/count/odd_columns.hpp"

namespace hexpaths::detail {

// The band of a sweep from (a, b) to (c, d): in column y, the rows that a
// path from the start can reach and from which the end can still be
// reached. Leaving an odd column is the only move up, so both edges drop by
// one row after each odd column; the band is empty in every column or in
// none. Every member is O(1).
struct Band {
  std::int64_t n, a, b, c, d;
  std::int64_t lo(std::int64_t y) const { return std::max<std::int64_t>(1, a - odd_columns(b, y - 1)); }
  std::int64_t hi(std::int64_t y) const { return std::min(n, c + odd_columns(y, d - 1)); }
  bool empty() const { return c + odd_columns(b, d - 1) < a; }
};

// Whether no path can exist, plainly: the end left of the start, or out of
// the band's reach (above the start in its column among others).
// Complexity: O(1).
inline bool plainly_zero(const Case& k) { return k.d < k.b || Band{k.n, k.a, k.b, k.c, k.d}.empty(); }

}  // namespace hexpaths::detail
