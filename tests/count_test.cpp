#include "hexpaths/count.hpp"

#include <gtest/gtest.h>

#include <random>

#include "reference.hpp"

namespace {

using hexpaths::Case;
using hexpaths::count_paths;

struct Worked {
  Case k;
  std::uint32_t answer;
};

TEST(CountTest, WorkedValues) {
  const Worked table[] = {
      {{5, 5, 1, 1, 1, 1}, 1},
      {{5, 5, 1, 1, 1, 2}, 2},
      {{5, 5, 1, 1, 2, 2}, 4},
      {{5, 5, 1, 1, 4, 5}, 422},
      {{5, 5, 1, 1, 5, 5}, 580},
      {{10, 10, 1, 1, 10, 10}, 19967042},
      {{25, 25, 1, 1, 25, 25}, 313150233},
      {{100, 100, 1, 1, 100, 100}, 260726991},
      {{18, 20, 1, 1, 1, 9}, 498},
      {{2, 2, 1, 1, 2, 2}, 3},
      {{5, 5, 3, 4, 3, 4}, 1},  // start equals end
      {{5, 5, 2, 3, 4, 2}, 0},  // end column left of the start column
      {{5, 5, 4, 3, 2, 3}, 0},  // end above the start in the same column
      {{5, 5, 2, 3, 5, 3}, 1},  // straight down an odd column
      {{5, 5, 1, 2, 5, 2}, 1},  // straight down to row n of an even column
      {{5, 5, 5, 2, 5, 3}, 0},  // row n of an even column passes nothing on
      {{5, 5, 5, 2, 5, 2}, 1},
      {{1, 1, 1, 1, 1, 1}, 1},
      {{1, 4, 1, 1, 1, 4}, 0},  // one row: the even column's only cell is its last
      {{1, 4, 1, 1, 1, 2}, 1},
  };
  for (const auto& [k, answer] : table) {
    EXPECT_EQ(count_paths(k), answer) << k.n << "x" << k.m << " (" << k.a << "," << k.b << ") -> (" << k.c << "," << k.d
                                      << ")";
  }
}

TEST(CountTest, MatchesEnumerationOnAllSmallGrids) {
  for (std::int64_t n = 1; n <= 6; ++n)
    for (std::int64_t m = 1; m <= 6; ++m)
      for (std::int64_t a = 1; a <= n; ++a)
        for (std::int64_t b = 1; b <= m; ++b) {
          const auto all = hexpaths::count_all(n, m, a, b);
          for (std::int64_t c = 1; c <= n; ++c)
            for (std::int64_t d = 1; d <= m; ++d) {
              const Case k{n, m, a, b, c, d};
              const std::uint64_t expected = reference::enumerate_paths(k);
              ASSERT_EQ(count_paths(k), expected)
                  << n << "x" << m << " (" << a << "," << b << ") -> (" << c << "," << d << ")";
              ASSERT_EQ(all[static_cast<std::size_t>((c - 1) * m + d - 1)], expected);
            }
        }
}

TEST(CountTest, ExactCountOf25By25) {
  const auto table = reference::sweep_table<reference::u128>(25, 25, 1, 1, false);
  const reference::u128 exact = table[25][25];
  const reference::u128 e20 = static_cast<reference::u128>(10'000'000'000ULL) * 10'000'000'000ULL;
  EXPECT_GT(exact, 77 * e20 / 10);  // about 7.75 × 10^20: far beyond 64 bits
  EXPECT_LT(exact, 78 * e20 / 10);
  EXPECT_EQ(static_cast<std::uint64_t>(exact % hexpaths::kModulus), 313150233u);
  const auto all = hexpaths::count_all(25, 25, 1, 1);
  for (std::size_t x = 1; x <= 25; ++x)
    for (std::size_t y = 1; y <= 25; ++y)
      ASSERT_EQ(all[(x - 1) * 25 + y - 1], static_cast<std::uint64_t>(table[x][y] % hexpaths::kModulus));
}

TEST(CountTest, MatchesFullTableSweepOnRandomGrids) {
  std::mt19937_64 random(2026);
  for (int trial = 0; trial < 400; ++trial) {
    const auto pick = [&](std::int64_t hi) { return std::uniform_int_distribution<std::int64_t>(1, hi)(random); };
    Case k;
    k.n = pick(60), k.m = pick(60);
    k.a = pick(k.n), k.b = pick(k.m), k.c = pick(k.n), k.d = pick(k.m);
    ASSERT_EQ(count_paths(k), reference::sweep_count(k))
        << k.n << "x" << k.m << " (" << k.a << "," << k.b << ") -> (" << k.c << "," << k.d << ")";
  }
}

TEST(CountTest, ProgressReportsEveryColumn) {
  std::int64_t calls = 0, last_done = 0, last_total = 0;
  count_paths({9, 30, 4, 3, 5, 28},
              [&](std::int64_t done, std::int64_t total) { ++calls, last_done = done, last_total = total; });
  EXPECT_EQ(calls, 26);
  EXPECT_EQ(last_done, 26);
  EXPECT_EQ(last_total, 26);
}

TEST(CountTest, SweptCellsStayInTheBand) {
  EXPECT_EQ(hexpaths::swept_cells({5, 5, 3, 4, 1, 2}), 0);  // plainly zero
  EXPECT_EQ(hexpaths::swept_cells({5, 5, 2, 3, 4, 3}), 3);  // rows 2..4 of one column
  EXPECT_EQ(hexpaths::swept_cells({100, 100, 1, 1, 100, 100}), 100 * 100);
  EXPECT_LT(hexpaths::swept_cells({10000, 10000, 5000, 1, 5001, 3}), 10);
}

}  // namespace
