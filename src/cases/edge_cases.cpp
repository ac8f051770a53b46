// The edge cases. Each is chosen for one rule; the answers follow from the
// count when they are written.
#include "hexpaths/cases/edge_cases.hpp"

#include <array>

namespace hexpaths {
namespace {

constexpr std::array kEdgeCases{
    EdgeCase{"edge-single-cell", {1, 1, 1, 1, 1, 1}, "one cell, start and end: one path"},
    EdgeCase{"edge-single-row-to-even-column", {1, 2, 1, 1, 1, 2}, "a single row reaches its second column"},
    EdgeCase{"edge-single-row-to-odd-column",
             {1, 3, 1, 1, 1, 3},
             "a single row: its even columns' only cell passes nothing on, so no path reaches column 3"},
    EdgeCase{"edge-single-row-long", {1, 100, 1, 99, 1, 100}, "a single row of 100 columns, odd to even column"},
    EdgeCase{"edge-single-column", {2, 1, 1, 1, 2, 1}, "a single column of two rows: one path down"},
    EdgeCase{"edge-single-column-long", {100, 1, 1, 1, 100, 1}, "a single column of 100 rows: one path down"},
    EdgeCase{"edge-single-column-upward", {3, 1, 3, 1, 1, 1}, "a single column, the end above the start: no path"},
    EdgeCase{"edge-even-column-to-its-bottom",
             {5, 2, 1, 2, 5, 2},
             "straight down an even column into its bottom cell: one path"},
    EdgeCase{"edge-equal-ends", {100, 100, 37, 58, 37, 58}, "start and end the same cell: one path"},
    EdgeCase{"edge-equal-ends-on-bottom-of-even-column",
             {100, 100, 100, 50, 100, 50},
             "start and end the same cell, one that passes nothing on: one path"},
    EdgeCase{"edge-end-left-of-start", {5, 5, 5, 5, 1, 1}, "the end left of the start: no path"},
    EdgeCase{"edge-end-above-start", {10, 10, 8, 4, 3, 4}, "the end above the start in its column: no path"},
    EdgeCase{"edge-end-above-band",
             {10, 10, 6, 2, 1, 5},
             "the end right of the start but above every row paths reach in its column: no path"},
    EdgeCase{"edge-start-on-bottom-of-even-column",
             {10, 10, 10, 4, 10, 8},
             "the start in row n of an even column passes nothing on: no path"},
    EdgeCase{"edge-start-on-bottom-of-odd-column",
             {10, 10, 10, 3, 10, 4},
             "the start in row n of an odd column passes its count on"},
    EdgeCase{"edge-end-on-bottom-of-even-column", {7, 6, 2, 1, 7, 6}, "the end in row n of an even column"},
    EdgeCase{"edge-end-on-bottom-of-odd-column", {7, 7, 2, 1, 7, 7}, "the end in row n of an odd column"},
    EdgeCase{"edge-end-on-top-row", {7, 7, 2, 1, 1, 7}, "the end in row 1, which paths reach along the top edge"},
    EdgeCase{"edge-short-wide",
             {2, 100, 1, 1, 1, 100},
             "two rows of 100 columns, left edge to right edge: a table laid out with rows as long as the grid is "
             "tall goes wrong only on grids much wider than tall"},
    EdgeCase{"edge-tall-narrow",
             {100, 2, 1, 1, 100, 2},
             "100 rows of two columns, top to bottom: 2n - 1 paths, and no room for a row below the grid in a table "
             "of exactly 100 rows"},
    EdgeCase{"edge-largest-corner-to-corner", {100, 100, 1, 1, 100, 100}, "the largest grid, corner to corner"},
    EdgeCase{"edge-largest-to-bottom-of-odd-column",
             {100, 100, 1, 1, 100, 99},
             "the largest grid, to the bottom cell of its last odd column"},
    EdgeCase{"edge-largest-to-row-above-bottom",
             {100, 100, 1, 1, 99, 100},
             "the largest grid, to the cell above its bottom-right corner"},
    EdgeCase{"edge-largest-climbing",
             {100, 100, 100, 1, 50, 100},
             "the largest grid, bottom left to the highest cell paths reach in the last column"},
};

}  // namespace

std::span<const EdgeCase> edge_cases() { return kEdgeCases; }

}  // namespace hexpaths
