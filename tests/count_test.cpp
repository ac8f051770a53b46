#include "hexpaths/count.hpp"

#include <gtest/gtest.h>

#include <random>

#include "column_block.hpp"
#include "count_internal.hpp"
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

// The sweeps behind count_paths, each checked wherever it can run.
using Sweep = std::uint32_t (*)(const Case&, const hexpaths::SweepProgress&);

class SweepTest : public ::testing::TestWithParam<Sweep> {
 protected:
  void SetUp() override {
    if (GetParam() == &hexpaths::detail::count_paths_by_blocks && !hexpaths::detail::block_step_available())
      GTEST_SKIP() << "this processor has no AVX2";
  }
  std::uint32_t count(const Case& k) const {
    if (k.d < k.b || (k.d == k.b && k.c < k.a)) return count_paths(k);  // outside the sweeps' domain
    return GetParam()(k, {});
  }
};

INSTANTIATE_TEST_SUITE_P(CountTest, SweepTest,
                         ::testing::Values(&hexpaths::detail::count_paths_by_columns,
                                           &hexpaths::detail::count_paths_by_blocks),
                         [](const auto& info) { return info.index == 0 ? "ByColumns" : "ByBlocks"; });

// Long narrow grids: every start and end, so that the column blocks meet
// bands against the top edge, the bottom edge and both, in both parities.
TEST_P(SweepTest, MatchesFullTableSweepOnAllNarrowGrids) {
  for (std::int64_t n = 1; n <= 7; ++n)
    for (std::int64_t m = 1; m <= 30; ++m)
      for (std::int64_t a = 1; a <= n; ++a)
        for (std::int64_t b = 1; b <= m; ++b) {
          const auto table = reference::sweep_table<std::uint64_t>(n, m, a, b, true);
          for (std::int64_t c = 1; c <= n; ++c)
            for (std::int64_t d = b; d <= m; ++d)
              ASSERT_EQ(count({n, m, a, b, c, d}), table[static_cast<std::size_t>(c)][static_cast<std::size_t>(d)])
                  << n << "x" << m << " (" << a << "," << b << ") -> (" << c << "," << d << ")";
        }
}

TEST_P(SweepTest, MatchesFullTableSweepOnRandomGrids) {
  std::mt19937_64 random(2026);
  for (int trial = 0; trial < 600; ++trial) {
    const auto pick = [&](std::int64_t hi) { return std::uniform_int_distribution<std::int64_t>(1, hi)(random); };
    Case k;
    const std::int64_t side = trial % 3 == 0 ? 300 : 60;
    k.n = pick(side), k.m = pick(side);
    k.a = pick(k.n), k.b = pick(k.m), k.c = pick(k.n), k.d = pick(k.m);
    ASSERT_EQ(count(k), reference::sweep_count(k))
        << k.n << "x" << k.m << " (" << k.a << "," << k.b << ") -> (" << k.c << "," << k.d << ")";
  }
}

// Far beyond what the table sweep can check: the block sweep against the
// column sweep on grids of a million rows, and on a large square.
TEST(CountTest, BlocksAgreeWithColumnsOnLargeGrids) {
  if (!hexpaths::detail::block_step_available()) GTEST_SKIP() << "this processor has no AVX2";
  const Case cases[] = {{1'000'000, 64, 500'000, 3, 500'040, 61},
                        {1'000'000, 64, 999'990, 2, 1'000'000, 64},
                        {1'000'000, 64, 1, 1, 20, 64},
                        {3'000, 3'000, 1, 1, 3'000, 3'000}};
  for (const Case& k : cases) {
    const std::uint32_t expected = hexpaths::detail::count_paths_by_columns(k);
    EXPECT_NE(expected, 0u);
    EXPECT_EQ(hexpaths::detail::count_paths_by_blocks(k), expected) << k.n << "x" << k.m;
  }
}

TEST(CountTest, ProgressRisesToTheLastColumn) {
  std::int64_t calls = 0, last_done = 0, last_total = 0;
  bool rising = true;
  count_paths({9, 30, 4, 3, 5, 28}, [&](std::int64_t done, std::int64_t total) {
    rising = rising && done > last_done;
    ++calls, last_done = done, last_total = total;
  });
  EXPECT_TRUE(rising);
  EXPECT_GE(calls, 3);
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
