// How the count answers a case, and whether it takes it at all: the routes
// (a sweep of the band, the long route for grids of few rows, the tall
// route for ends few columns right of the start), their limits and the
// choice among them by measured cost. The count (count.hpp) runs the route
// named here; this file knows nothing of how a route counts.
//
// Checked by the count's tests: the band's size against a column walk, the
// choice against a table of cases, the refusals by message.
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

// How count_paths answers a case, cheapest first.
enum class CountRoute {
  kZero,     // no path can exist: the end left of the start, above it, or out of reach: O(1)
  kSweep,    // the band of cells that paths can use, cell by cell (sweep_cell_limit, kMaxSweptRows)
  kLong,     // any number of columns: the answer as a linear recurrence over columns (n <= kMaxLongRows)
  kTall,     // any number of rows: columns as polynomials in the row (d - b <= kMaxTallWidth)
  kRefused,  // none of them
};

// The route count_paths takes for k: kZero when no path can exist, else
// the cheapest of the routes whose limits take k, by their measured costs;
// kRefused when none does. Constraints: is_inside(k). Complexity: O(1).
CountRoute count_route(const Case& k);

// Number of cells a sweep from start to end covers: the cells of the band
// that paths from start to end can use, in every column from b to d; 0 when
// no path can exist. Saturates at the largest int64_t.
// Constraints: is_inside(k). Complexity: O(1).
std::int64_t swept_cells(const Case& k);

// Number of rows of the band's tallest column (column b); 0 when no path
// can exist. Constraints: is_inside(k). Complexity: O(1).
std::int64_t band_rows(const Case& k);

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
