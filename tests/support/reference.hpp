// Independent reference counts for the tests: an explicit enumeration of
// paths derived from the hexagon geometry, and a plain full-table sweep that
// can run unreduced in 128 bits. Neither shares code with the library.
#pragma once

#include <cstdint>
#include <vector>

#include "hexpaths/case.hpp"

namespace reference {

__extension__ typedef unsigned __int128 u128;

// Counts paths by walking every one of them. Cells are placed by their
// centres in half-cell units: column y at horizontal y, row x at height
// 2x + 1 in even columns (half a cell lower) and 2x in odd ones. A path steps
// to the touching cell straight below (height + 2) or to a touching cell of
// the next column (height ± 1). A cell whose bottom lies below the grid's
// lowest odd-column cell, row n of an even column, is a dead end.
inline std::uint64_t enumerate_paths(const hexpaths::Case& k, std::int64_t x, std::int64_t y) {
  if (x == k.c && y == k.d) return 1;  // moves only go down or right: no way back
  const auto height = [](std::int64_t row, std::int64_t col) { return 2 * row + (col % 2 == 0 ? 1 : 0); };
  if (height(x, y) > 2 * k.n) return 0;
  std::uint64_t paths = 0;
  if (x + 1 <= k.n) paths += enumerate_paths(k, x + 1, y);
  if (y + 1 <= k.m) {
    for (std::int64_t row = 1; row <= k.n; ++row) {
      const std::int64_t gap = height(row, y + 1) - height(x, y);
      if (gap == 1 || gap == -1) paths += enumerate_paths(k, row, y + 1);
    }
  }
  return paths;
}

inline std::uint64_t enumerate_paths(const hexpaths::Case& k) { return enumerate_paths(k, k.a, k.b); }

// The whole-table sweep: every cell of rows 1..n, columns 1..m expanded in
// column-major order with three additions, row n of even columns skipped,
// row 0, row n + 1 and column m + 1 as sinks. With reduce, every addition is
// reduced modulo the prime, as the answer files are.
template <class Count>
std::vector<std::vector<Count>> sweep_table(std::int64_t n, std::int64_t m, std::int64_t a, std::int64_t b,
                                            bool reduce) {
  std::vector<std::vector<Count>> dp(static_cast<std::size_t>(n + 2),
                                     std::vector<Count>(static_cast<std::size_t>(m + 2), 0));
  const auto at = [&](std::int64_t x, std::int64_t y) -> Count& {
    return dp[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
  };
  const auto add = [&](Count& target, Count v) {
    target += v;
    if (reduce) target %= hexpaths::kModulus;
  };
  at(a, b) = 1;
  for (std::int64_t y = 1; y <= m; ++y) {
    for (std::int64_t x = 1; x <= n; ++x) {
      if (y % 2 == 0 && x == n) continue;
      const Count v = at(x, y);
      if (y % 2 == 1) {
        add(at(x - 1, y + 1), v), add(at(x + 1, y), v), add(at(x, y + 1), v);
      } else {
        add(at(x, y + 1), v), add(at(x + 1, y), v), add(at(x + 1, y + 1), v);
      }
    }
  }
  return dp;
}

inline std::uint64_t sweep_count(const hexpaths::Case& k) {
  return sweep_table<std::uint64_t>(k.n, k.m, k.a, k.b,
                                    true)[static_cast<std::size_t>(k.c)][static_cast<std::size_t>(k.d)];
}

}  // namespace reference
