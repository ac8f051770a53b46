// The long route: grids of few rows and any number of columns.
//
// A whole column is the state of the sweep, and kBlockColumns column steps
// are a fixed linear map of it (the parity of the first column is fixed),
// so the end row's count every kBlockColumns columns is a linearly
// recurrent sequence of order at most n. Its first 2n + 2 terms determine
// it: Berlekamp–Massey finds the recurrence, Bostan–Mori the term at the
// end column.
//
// Checked against the sweep on random grids of up to 40 rows and against
// the tall route on fixed huge cases.
#include <cassert>
#include <utility>
#include <vector>

#include "column_block.hpp"
#include "count_internal.hpp"
#include "modular.hpp"

namespace hexpaths::detail {
namespace {

// Whole columns, rows 1..n, stepped to the right.
class WholeColumns {
 public:
  // Column `y` holding the counts from (a, y): 1 on rows a..n.
  WholeColumns(std::int64_t n, std::int64_t a, std::int64_t y)
      : n_(n), y_(y), dp_(rows(n), 0), next_(rows(n), 0) {
    std::fill(dp_.begin() + a, dp_.begin() + n + 1, 1u);
  }

  // Moves `columns` columns to the right.
  void advance(std::int64_t columns) {
    while (columns > 0) {
      const std::int64_t step = std::min(columns, kBlockColumns);
      if (block_step_available()) {
        if (y_ % 2 == 0) dp_[static_cast<std::size_t>(n_)] = 0;  // passes nothing on
        step_block(dp_.data(), y_, step, n_, 1, n_, next_.data());
        std::swap(dp_, next_);
      } else {
        for (std::int64_t i = 0; i < step; ++i) {
          step_column(dp_.data(), (y_ + i) % 2 == 1, n_, 1, n_, next_.data());
          std::swap(dp_, next_);
        }
      }
      y_ += step, columns -= step;
    }
  }

  std::uint32_t at(std::int64_t row) const { return dp_[static_cast<std::size_t>(row)]; }

 private:
  static std::size_t rows(std::int64_t n) { return static_cast<std::size_t>(n + 2 + kBlockPadding); }

  std::int64_t n_, y_;
  std::vector<std::uint32_t> dp_, next_;
};

}  // namespace

std::uint32_t count_long(const Case& k, const SweepProgress& progress) {
  assert(is_inside(k) && k.b <= k.d);
  const std::int64_t gap = k.d - k.b, first = gap % kBlockColumns;
  const auto target = static_cast<std::uint64_t>((gap - first) / kBlockColumns);
  const auto terms = static_cast<std::size_t>(std::min<std::uint64_t>(2 * static_cast<std::uint64_t>(k.n) + 2, target + 1));
  WholeColumns columns(k.n, k.a, k.b);
  columns.advance(first);
  std::vector<std::uint32_t> sequence{columns.at(k.c)};
  while (sequence.size() < terms) {
    columns.advance(kBlockColumns);
    sequence.push_back(columns.at(k.c));
    if (progress) progress(static_cast<std::int64_t>(sequence.size()), static_cast<std::int64_t>(terms));
  }
  return modular::recurrent_term(sequence, target);
}

}  // namespace hexpaths::detail
