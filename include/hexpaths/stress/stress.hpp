// Stress cases: the random small and odd-shaped cases that a solution is
// tried on, and the shrinking of a case it fails on to a small one that
// still fails. Pure: running the solution is the caller's.
//
// Checked by the tests: every pick inside its bounds and of the shape it
// claims, every shape picked on every bound from 1 × 1 up, the first cases of
// seed 1 against a golden list (which proves only that they did not
// change), every shrinking step smaller than its case, and the shrinking of
// cases against failure rules whose smallest failing cases are known.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hexpaths/case.hpp"

namespace hexpaths::stress {

// SplitMix64: a 64-bit counter through a fixed mixing function. Written out
// so that a seed gives the same numbers with every compiler and standard
// library (the standard distributions differ between libraries).
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  // The next 64 random bits. Complexity: O(1).
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // A number in [lo, hi], by the remainder of next() (biased by less than
  // 2^-56 for the spans of at most 100 taken here).
  // Constraints: lo <= hi. Complexity: O(1).
  std::int64_t between(std::int64_t lo, std::int64_t hi);

 private:
  std::uint64_t state_;
};

// The largest grid picked: 1 <= max_rows, max_cols.
struct Bounds {
  std::int64_t max_rows = 100;
  std::int64_t max_cols = 100;
};

// What a pick aims at. Grids of the special shapes are small (1 to 8 on a
// side) three times in four, so that tiny grids make most of the picks.
enum class Shape {
  kTiny,            // 1 to 8 rows and columns, both cells anywhere
  kSingleRow,       // n = 1, the end not left of the start
  kSingleColumn,    // m = 1
  kEndLeftOfStart,  // d < b: no path
  kEndAboveStart,   // d = b, c < a: no path
  kEndAboveBand,    // d > b, c above the highest row paths reach in column d: no path
  kEqualEnds,       // (a, b) = (c, d): one path
  kBottomOfEven,    // the start, the end or both in row n of an even column
  kOnEdge,          // the end, and half the time the start, on the grid's edge
  kAnySize,         // any size within the bounds, the end not left of the start
  kLargest,         // the largest grid, near corner to near corner: large answers
};

// "tiny", "single-row", ... as the enumerators read. Complexity: O(1).
const char* shape_name(Shape shape);

struct Picked {
  Case k;
  Shape shape;  // the shape aimed at; a shape the bounds cannot hold falls back to kTiny
};

// Case number `index` (0-based) of the run seeded with `seed`: picked with a
// SplitMix64 of its own, seeded by seed and index, so the cases of a seed
// are the same on every machine and may be picked in any order. The shape
// is picked first (tiny 40 %, bottom of an even column 8 %, on an edge 7 %,
// any size 7 %, single row, single column and each way of an end that no
// path reaches 6 % each, equal ends 5 %, the largest grid 3 %), then the
// grid and the cells. Answers of 0 are kept.
// Constraints: bounds within 1..kMaxDrawnSide. Complexity: O(1).
Picked pick_case(std::uint64_t seed, std::uint64_t index, const Bounds& bounds);

// The case on one line, the lines of its input file joined by " / ":
// "5 5 / 1 1 5 5". Complexity: O(1).
std::string one_line(const Case& k);

// What shrinking decreases: n + m + |a - c| + |b - d|. Complexity: O(1).
std::int64_t shrink_size(const Case& k);

// The cases one step smaller than k, largest steps first: fewer rows below
// or above both cells, fewer columns right or left of both (the ends moved
// along), the end moved toward the start and the start toward the end, by
// all the way, half the way and one. Every one is inside its grid, with a
// smaller shrink_size; none repeats. Constraints: is_inside(k).
// Complexity: O(1); at most a few dozen cases.
std::vector<Case> shrink_steps(const Case& k);

struct Shrunk {
  Case k;
  int steps = 0;  // the steps taken
  int tries = 0;  // the steps tried, in order, up to each one taken and all of the last round
};

// Which of `steps` (in their order) still fails first: its index, or
// steps.size() when none does. It may try several at once, but must answer
// as trying them in order would.
using FirstFailing = std::function<std::size_t(const std::vector<Case>& steps)>;

// The order of smallness of counterexamples: true when x's grid has fewer
// cells than y's, or as many and a smaller n + m. Complexity: O(1).
bool smaller_grid(const Case& x, const Case& y);

// Grids up to this side are tried whole when shrinking.
inline constexpr std::int64_t kSmallGridSide = 3;

// Every case of every grid of at most kSmallGridSide rows and columns
// that is smaller_grid than `than`, smallest first (then by rows and the
// cells): at most 196 cases, all 196 when `than` is larger than 3 × 3.
// Complexity: O(1).
std::vector<Case> small_grid_cases(const Case& than);

// The most pattern_moves returns.
inline constexpr std::size_t kPatternMoves = 200;

// k's pattern in smaller grids: every grid of up to 100 rows and columns
// (the task's bounds) with m of k's parity, smaller_grid than k's and larger than
// kSmallGridSide on some side, holding k's ends each as far from the same
// edge as in k (the nearer one; a column counted from the right keeps its
// parity, as m does). Those with k's n or k's m, and the smallest of the
// others of at least two rows and two columns, kPatternMoves in all (or
// fewer), smallest first.
// Constraints: is_inside(k). Complexity: O(100^2).
std::vector<Case> pattern_moves(const Case& k);

// Shrinks the failing case k to the smallest failing case it finds, by
// smaller_grid: takes the first of shrink_steps that still fails, and
// again from there, until none does; then the first failing, smallest
// first, of small_grid_cases, or when none fails of pattern_moves, and
// when one fails, the steps again from there. The result is a case none
// of whose steps fails. Every step decreases shrink_size and no case tried
// after the steps is larger than theirs, so at most 2 * shrink_size(k) + 1
// rounds of steps are tried, and at most 196 + kPatternMoves other cases.
// Constraints: is_inside(k).
// Complexity: O(shrink_size(k)) calls of first_failing, each on at most a
// few dozen steps, and two calls on at most 196 and kPatternMoves cases.
Shrunk shrink(const Case& k, const FirstFailing& first_failing);

// The FirstFailing that tries the steps one by one with `still_fails`.
// Complexity: O(1); the function it returns, O(steps) calls.
FirstFailing one_by_one(std::function<bool(const Case&)> still_fails);

}  // namespace hexpaths::stress
