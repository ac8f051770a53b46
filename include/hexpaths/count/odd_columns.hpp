// How far a path climbs: leaving an odd column is the only move up, so the
// band of rows that paths reach rises by one row after each odd column.
// The count's band and the stress cases that aim above it both read it
// here. Header only; checked through the count's brute-force tests and the
// stress shapes' tests.
#pragma once

#include <cstdint>

namespace hexpaths {

// Number of odd integers in [lo, hi]; 0 when the range is empty.
// Complexity: O(1).
constexpr std::int64_t odd_columns(std::int64_t lo, std::int64_t hi) { return hi < lo ? 0 : (hi + 1) / 2 - lo / 2; }

}  // namespace hexpaths
