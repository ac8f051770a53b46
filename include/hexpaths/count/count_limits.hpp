// The largest cases the count takes on, and the reach of each of its
// routes (count.hpp). Beyond them a count would run out of memory or run
// for minutes; such cases are refused with a message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hexpaths/case.hpp"

namespace hexpaths {

// Keeps every row and column computation far from 64-bit overflow.
inline constexpr std::int64_t kMaxRows = 1'000'000'000'000'000'000;
inline constexpr std::int64_t kMaxColumns = 1'000'000'000'000'000'000;
// The sweep: at most this many cells (measured on one core with AVX-512:
// about 10 s on a band of 128 rows, the slowest shape it takes, 2 s on a
// band of 10^6 rows) ...
inline constexpr std::int64_t kMaxSweptCells = 40'000'000'000;
// ... for bands of this many rows and more; thinner bands sweep fewer cells
// a second, and their limit shrinks in proportion.
inline constexpr std::int64_t kFullSpeedRows = 128;
// ... and at most this many rows in its tallest column (two 32-bit
// buffers: 80 MB).
inline constexpr std::int64_t kMaxSweptRows = 10'000'000;
// The long route (a recurrence over columns): grids of at most this many
// rows, any number of columns.
inline constexpr std::int64_t kMaxLongRows = 16'000;
// The tall route (polynomials in the row): at most this many columns from
// start to end (d - b), any number of rows.
inline constexpr std::int64_t kMaxTallWidth = 5'000;

// The most cells a sweep of a band `rows` rows tall may cover.
// Complexity: O(1).
std::int64_t sweep_cell_limit(std::int64_t rows);

// Why the count refuses a case.
struct CountRefusal {
  enum Reason {
    kTooManyRows,     // n over kMaxRows
    kTooManyColumns,  // m over kMaxColumns
    kOutOfReach,      // no route takes the case as a whole
  } reason;
  std::string message;
};

// Why count_paths(k) is refused, or nothing when some route takes it.
// Constraints: is_inside(k). Complexity: O(1).
std::optional<CountRefusal> check_count_limits(const Case& k);

}  // namespace hexpaths
