// Stress cases and their shrinking. The order of the random numbers pick_case takes is
// part of what a seed means: changing it changes every run's cases.
#include "hexpaths/stress/stress.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "hexpaths/cases/svg.hpp"
#include "hexpaths/count/count_route.hpp"
#include "hexpaths/count/odd_columns.hpp"

namespace hexpaths::stress {
namespace {

// Weights of the shapes, in percent, in the order of Shape.
constexpr std::array<std::pair<Shape, int>, 11> kShapeWeights{{{Shape::kTiny, 40},
                                                               {Shape::kSingleRow, 6},
                                                               {Shape::kSingleColumn, 6},
                                                               {Shape::kEndLeftOfStart, 6},
                                                               {Shape::kEndAboveStart, 6},
                                                               {Shape::kEndAboveBand, 6},
                                                               {Shape::kEqualEnds, 5},
                                                               {Shape::kBottomOfEven, 8},
                                                               {Shape::kOnEdge, 7},
                                                               {Shape::kAnySize, 7},
                                                               {Shape::kLargest, 3}}};

constexpr std::int64_t kTinySide = 8;

// The random source of one case: the seed's first output, mixed with the
// case's index through a SplitMix64 of its own.
SplitMix64 case_source(std::uint64_t seed, std::uint64_t index) {
  const std::uint64_t base = SplitMix64(seed).next();
  return SplitMix64(base ^ SplitMix64(index).next());
}

class Picker {
 public:
  Picker(std::uint64_t seed, std::uint64_t index, const Bounds& bounds)
      : random_(case_source(seed, index)), bounds_(bounds) {}

  Picked pick() {
    int pick = static_cast<int>(random_.between(0, 99));
    Shape shape = Shape::kTiny;
    for (const auto& [s, weight] : kShapeWeights) {
      if (pick < weight) {
        shape = s;
        break;
      }
      pick -= weight;
    }
    if (!fits(shape)) shape = Shape::kTiny;
    return {shaped(shape), shape};
  }

 private:
  std::int64_t between(std::int64_t lo, std::int64_t hi) { return random_.between(lo, hi); }

  // A side of at least `least`: small three times in four.
  std::int64_t side(std::int64_t max, std::int64_t least = 1) {
    const std::int64_t small = std::max(least, std::min(max, kTinySide));
    return random_.between(0, 3) != 0 ? between(least, small) : between(least, max);
  }

  bool fits(Shape shape) const {
    const std::int64_t r = bounds_.max_rows, c = bounds_.max_cols;
    switch (shape) {
      case Shape::kEndLeftOfStart:
      case Shape::kBottomOfEven:
        return c >= 2;
      case Shape::kEndAboveStart:
        return r >= 2;
      case Shape::kEndAboveBand:
        return r >= 3 && c >= 2;
      default:
        return true;
    }
  }

  Case shaped(Shape shape) {
    const std::int64_t max_r = bounds_.max_rows, max_c = bounds_.max_cols;
    Case k;
    switch (shape) {
      case Shape::kTiny:
        k.n = between(1, std::min(max_r, kTinySide));
        k.m = between(1, std::min(max_c, kTinySide));
        k.a = between(1, k.n), k.b = between(1, k.m), k.c = between(1, k.n), k.d = between(1, k.m);
        break;
      case Shape::kSingleRow:
        k.n = 1, k.m = side(max_c);
        k.a = k.c = 1;
        k.b = between(1, k.m), k.d = between(k.b, k.m);
        break;
      case Shape::kSingleColumn:
        k.n = side(max_r), k.m = 1;
        k.b = k.d = 1;
        k.a = between(1, k.n), k.c = between(1, k.n);
        break;
      case Shape::kEndLeftOfStart:
        k.n = side(max_r), k.m = side(max_c, 2);
        k.a = between(1, k.n), k.b = between(2, k.m), k.c = between(1, k.n), k.d = between(1, k.b - 1);
        break;
      case Shape::kEndAboveStart:
        k.n = side(max_r, 2), k.m = side(max_c);
        k.a = between(2, k.n), k.b = k.d = between(1, k.m), k.c = between(1, k.a - 1);
        break;
      case Shape::kEndAboveBand: {
        k.n = side(max_r, 3), k.m = side(max_c, 2);
        k.b = between(1, k.m - 1), k.d = between(k.b + 1, k.m);
        // The start low enough that some row of column d lies above the band.
        // The band's top climbs one row for each odd column among b .. d - 1.
        while (odd_columns(k.b, k.d - 1) + 2 > k.n) --k.d;
        const std::int64_t climb = odd_columns(k.b, k.d - 1);
        k.a = between(climb + 2, k.n), k.c = between(1, k.a - climb - 1);
        break;
      }
      case Shape::kEqualEnds:
        k.n = side(max_r), k.m = side(max_c);
        k.a = k.c = between(1, k.n), k.b = k.d = between(1, k.m);
        break;
      case Shape::kBottomOfEven: {
        k.n = side(max_r), k.m = side(max_c, 2);
        const auto even_column = [&](std::int64_t from) { return 2 * between((from + 1) / 2, k.m / 2); };
        const std::int64_t which = between(0, 2);  // start, end, both
        if (which != 1) {
          k.a = k.n, k.b = even_column(1);
          k.d = which == 2 ? even_column(k.b) : between(k.b, k.m);
          k.c = which == 2 ? k.n : between(1, k.n);
        } else {
          k.c = k.n, k.d = even_column(1);
          k.a = between(1, k.n), k.b = between(1, k.d);
        }
        break;
      }
      case Shape::kOnEdge: {
        k.n = side(max_r), k.m = side(max_c);
        k.a = between(1, k.n), k.b = between(1, k.m), k.c = between(1, k.n), k.d = between(k.b, k.m);
        const auto to_edge = [&](std::int64_t& row, std::int64_t& col) {
          switch (between(0, 3)) {
            case 0:
              row = 1;
              break;
            case 1:
              row = k.n;
              break;
            case 2:
              col = k.m;
              break;
            default:
              col = 1;
              break;
          }
        };
        to_edge(k.c, k.d);
        if (between(0, 1) == 0) to_edge(k.a, k.b);
        break;
      }
      case Shape::kAnySize:
        k.n = between(1, max_r), k.m = between(1, max_c);
        k.a = between(1, k.n), k.b = between(1, k.m), k.c = between(1, k.n), k.d = between(k.b, k.m);
        break;
      case Shape::kLargest:
        k.n = max_r, k.m = max_c;
        k.a = between(1, std::min<std::int64_t>(3, k.n)), k.b = between(1, std::min<std::int64_t>(3, k.m));
        k.c = between(std::max<std::int64_t>(1, k.n - 2), k.n), k.d = between(std::max<std::int64_t>(1, k.m - 2), k.m);
        break;
    }
    assert(is_inside(k) && k.n <= max_r && k.m <= max_c);
    return k;
  }

  SplitMix64 random_;
  Bounds bounds_;
};

// -1, 0 or 1.
std::int64_t sign(std::int64_t x) { return (x > 0) - (x < 0); }

}  // namespace

std::int64_t SplitMix64::between(std::int64_t lo, std::int64_t hi) {
  assert(lo <= hi);
  const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
  return lo + static_cast<std::int64_t>(next() % span);
}

const char* shape_name(Shape shape) {
  switch (shape) {
    case Shape::kTiny:
      return "tiny";
    case Shape::kSingleRow:
      return "single-row";
    case Shape::kSingleColumn:
      return "single-column";
    case Shape::kEndLeftOfStart:
      return "end-left-of-start";
    case Shape::kEndAboveStart:
      return "end-above-start";
    case Shape::kEndAboveBand:
      return "end-above-band";
    case Shape::kEqualEnds:
      return "equal-ends";
    case Shape::kBottomOfEven:
      return "bottom-of-even-column";
    case Shape::kOnEdge:
      return "on-edge";
    case Shape::kAnySize:
      return "any-size";
    case Shape::kLargest:
      return "largest";
  }
  return "?";
}

Picked pick_case(std::uint64_t seed, std::uint64_t index, const Bounds& bounds) {
  assert(1 <= bounds.max_rows && bounds.max_rows <= kMaxDrawnSide);
  assert(1 <= bounds.max_cols && bounds.max_cols <= kMaxDrawnSide);
  return Picker(seed, index, bounds).pick();
}

std::string one_line(const Case& k) {
  return std::to_string(k.n) + ' ' + std::to_string(k.m) + " / " + std::to_string(k.a) + ' ' + std::to_string(k.b) +
         ' ' + std::to_string(k.c) + ' ' + std::to_string(k.d);
}

std::int64_t shrink_size(const Case& k) { return k.n + k.m + std::abs(k.a - k.c) + std::abs(k.b - k.d); }

bool smaller_grid(const Case& x, const Case& y) {
  return std::pair(x.n * x.m, x.n + x.m) < std::pair(y.n * y.m, y.n + y.m);
}

namespace {

// Smallest first: by smaller_grid, then rows, then the cells, so that the
// order is the same on every run.
void sort_smallest_first(std::vector<Case>& cases) {
  std::sort(cases.begin(), cases.end(), [](const Case& x, const Case& y) {
    return std::tuple(x.n * x.m, x.n + x.m, x.n, x.a, x.b, x.c, x.d) <
           std::tuple(y.n * y.m, y.n + y.m, y.n, y.a, y.b, y.c, y.d);
  });
}

}  // namespace

std::vector<Case> small_grid_cases(const Case& than) {
  std::vector<Case> cases;
  for (std::int64_t n = 1; n <= kSmallGridSide; ++n)
    for (std::int64_t m = 1; m <= kSmallGridSide; ++m) {
      if (!smaller_grid({n, m}, than)) continue;
      for (std::int64_t a = 1; a <= n; ++a)
        for (std::int64_t b = 1; b <= m; ++b)
          for (std::int64_t c = 1; c <= n; ++c)
            for (std::int64_t d = 1; d <= m; ++d) cases.push_back({n, m, a, b, c, d});
    }
  sort_smallest_first(cases);
  return cases;
}

std::vector<Case> pattern_moves(const Case& k) {
  assert(is_inside(k));
  // A row or column counted from the nearer edge of `from` cells, placed
  // as far from the same edge of `to` cells.
  const auto placed = [](std::int64_t at, std::int64_t from, std::int64_t to) {
    return at <= from - at + 1 ? at : to - (from - at);
  };
  // Grids that keep one of k's sides (at most 149), then the smallest of
  // the others of two rows and columns or more: a failure may need all of
  // one side (a table at the task's bound) or a grid of another shape
  // altogether (counts past the modulus).
  std::vector<Case> same_side, others;
  for (std::int64_t n = 1; n <= kMaxDrawnSide; ++n)
    for (std::int64_t m = 2 - k.m % 2; m <= kMaxDrawnSide; m += 2) {
      if (!smaller_grid({n, m}, k) || (n <= kSmallGridSide && m <= kSmallGridSide)) continue;
      const Case moved{n, m, placed(k.a, k.n, n), placed(k.b, k.m, m), placed(k.c, k.n, n), placed(k.d, k.m, m)};
      if (!is_inside(moved)) continue;
      if (n == k.n || m == k.m) {
        same_side.push_back(moved);
      } else if (n > 1 && m > 1) {  // a single row or column has none of the moves across rows and columns
        others.push_back(moved);
      }
    }
  assert(same_side.size() <= kPatternMoves);
  sort_smallest_first(others);
  others.resize(std::min(others.size(), kPatternMoves - same_side.size()));
  same_side.insert(same_side.end(), others.begin(), others.end());
  sort_smallest_first(same_side);
  return same_side;
}

std::vector<Case> shrink_steps(const Case& k) {
  assert(is_inside(k));
  std::vector<Case> steps;
  const auto add = [&](const Case& step) {
    if (is_inside(step) && shrink_size(step) < shrink_size(k) &&
        std::find(steps.begin(), steps.end(), step) == steps.end())
      steps.push_back(step);
  };
  // All the way, half the way and one step over `span`.
  const auto amounts = [](std::int64_t span) { return std::array<std::int64_t, 3>{span, span / 2, 1}; };

  const std::int64_t low_row = std::max(k.a, k.c), high_row = std::min(k.a, k.c);
  const std::int64_t right_col = std::max(k.b, k.d), left_col = std::min(k.b, k.d);
  for (const std::int64_t cut : amounts(k.n - low_row))  // rows below both cells
    if (cut > 0) add({k.n - cut, k.m, k.a, k.b, k.c, k.d});
  for (const std::int64_t cut : amounts(high_row - 1))  // rows above both cells
    if (cut > 0) add({k.n - cut, k.m, k.a - cut, k.b, k.c - cut, k.d});
  for (const std::int64_t cut : amounts(k.m - right_col))  // columns right of both cells
    if (cut > 0) add({k.n, k.m - cut, k.a, k.b, k.c, k.d});
  // Columns left of both cells: an even number first, which keeps every
  // column's parity, then any.
  const std::int64_t left = left_col - 1;
  for (const std::int64_t cut : {left - left % 2, (left / 2) - (left / 2) % 2, std::int64_t{2}, left, std::int64_t{1}})
    if (cut > 0 && cut <= left) add({k.n, k.m - cut, k.a, k.b - cut, k.c, k.d - cut});

  const std::int64_t rows_apart = std::abs(k.c - k.a), cols_apart = std::abs(k.d - k.b);
  for (const std::int64_t move : amounts(rows_apart))  // the end toward the start
    if (move > 0) add({k.n, k.m, k.a, k.b, k.c - sign(k.c - k.a) * move, k.d});
  for (const std::int64_t move : amounts(cols_apart))
    if (move > 0) add({k.n, k.m, k.a, k.b, k.c, k.d - sign(k.d - k.b) * move});
  for (const std::int64_t move : amounts(rows_apart))  // the start toward the end
    if (move > 0) add({k.n, k.m, k.a + sign(k.c - k.a) * move, k.b, k.c, k.d});
  for (const std::int64_t move : amounts(cols_apart))
    if (move > 0) add({k.n, k.m, k.a, k.b + sign(k.d - k.b) * move, k.c, k.d});
  return steps;
}

namespace {

// Takes the first failing of `candidates` (in their order), if any: true
// when one was taken.
bool take_first_failing(Shrunk& shrunk, const std::vector<Case>& candidates, const FirstFailing& first_failing) {
  if (candidates.empty()) return false;
  const std::size_t first = first_failing(candidates);
  shrunk.tries += static_cast<int>(std::min(first + 1, candidates.size()));
  if (first >= candidates.size()) return false;
  shrunk.k = candidates[first];
  ++shrunk.steps;
  return true;
}

// The greedy steps of shrink_steps, from shrunk.k until none fails.
void shrink_greedily(Shrunk& shrunk, const FirstFailing& first_failing) {
  while (take_first_failing(shrunk, shrink_steps(shrunk.k), first_failing)) {
  }
}

}  // namespace

Shrunk shrink(const Case& k, const FirstFailing& first_failing) {
  assert(is_inside(k));
  Shrunk shrunk{k};
  shrink_greedily(shrunk, first_failing);
  // The greedy steps only cut rows and columns around the ends and move
  // the ends, so a failure that needs another shape (a different cell of a
  // tiny grid, more rows and fewer columns) stays out of their reach.
  if (take_first_failing(shrunk, small_grid_cases(shrunk.k), first_failing) ||
      take_first_failing(shrunk, pattern_moves(shrunk.k), first_failing))
    shrink_greedily(shrunk, first_failing);
  return shrunk;
}

FirstFailing one_by_one(std::function<bool(const Case&)> still_fails) {
  return [still_fails = std::move(still_fails)](const std::vector<Case>& steps) {
    std::size_t i = 0;
    while (i < steps.size() && !still_fails(steps[i])) ++i;
    return i;
  };
}

}  // namespace hexpaths::stress
