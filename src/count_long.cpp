// The long route: grids of few rows and any number of columns.
//
// A whole column is the state of the sweep, and two column steps are a
// fixed linear map of it (the parity of the first column is fixed), so the
// end row's count every other column is a linearly recurrent sequence of
// order at most n. Its first 2n + 2 terms determine
// it: Berlekamp–Massey finds the recurrence, Bostan–Mori the term at the
// end column.
//
// Checked against the sweep on random grids of up to 40 rows and against
// the tall route on fixed huge cases.
#include <cassert>
#include <utility>
#include <vector>

#include <algorithm>
#include "count_internal.hpp"
#include "modular.hpp"

namespace hexpaths::detail {
namespace {

}  // namespace

std::uint32_t count_long(const Case& k, const SweepProgress& progress) {
  assert(is_inside(k) && k.b <= k.d);
  // Terms from column b + first on, two columns apart, so that every term
  // comes after the same pair of column steps.
  const std::int64_t gap = k.d - k.b, first = gap % 2;
  const auto target = static_cast<std::uint64_t>(gap / 2);
  const auto terms = static_cast<std::size_t>(std::min<std::uint64_t>(2 * static_cast<std::uint64_t>(k.n) + 2, target + 1));
  const auto rows = static_cast<std::size_t>(k.n + 2);
  std::vector<std::uint32_t> dp(rows, 0), next(rows, 0);
  std::fill(dp.begin() + k.a, dp.begin() + k.n + 1, 1u);
  std::int64_t y = k.b;
  const auto advance = [&] {
    step_column(dp.data(), y % 2 == 1, k.n, 1, k.n, next.data());
    std::swap(dp, next);
    ++y;
  };
  if (first == 1) advance();
  std::vector<std::uint32_t> sequence{dp[static_cast<std::size_t>(k.c)]};
  while (sequence.size() < terms) {
    advance(), advance();
    sequence.push_back(dp[static_cast<std::size_t>(k.c)]);
    if (progress) progress(static_cast<std::int64_t>(sequence.size()), static_cast<std::int64_t>(terms));
  }
  return modular::recurrent_term(sequence, target);
}

}  // namespace hexpaths::detail
