// The largest cases the toolkit takes on. Beyond them a count would run out
// of memory or run for minutes; such cases are refused with a message.
#pragma once

#include <cstdint>
#include <optional>

#include "hexpaths/case.hpp"
#include "hexpaths/case_reader.hpp"

namespace hexpaths {

// Two columns of 32-bit counts: 80 MB at the limit.
inline constexpr std::int64_t kMaxRows = 10'000'000;
// Keeps every row and column computation far from 64-bit overflow.
inline constexpr std::int64_t kMaxColumns = 1'000'000'000'000'000'000;
// About ten seconds of counting on one core.
inline constexpr std::int64_t kMaxSweptCells = 20'000'000'000;
// The picture of a case has one hexagon per cell.
inline constexpr std::int64_t kMaxDrawnSide = 100;

// Why count_paths(k) is refused, or nothing when it is within the limits.
// Line 1 names the grid size; line 0 the case as a whole.
// Constraints: is_inside(k). Complexity: O(min(d - b, kMaxSweptCells) + 1).
std::optional<ReadError> check_count_limits(const Case& k);

}  // namespace hexpaths
