#include "hexpaths/count/count.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "count/column_block.hpp"
#include "count/count_internal.hpp"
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

// The sweeps behind count_paths, each checked wherever it can run: column
// by column, blocks of eight columns, and every wavefront variant.
using hexpaths::detail::Wavefront;

struct Sweep {
  const char* name;
  Wavefront wide;  // kChosen: the column sweep; kNone: blocks alone
};

const Sweep kSweeps[] = {{"ByColumns", Wavefront::kChosen},    {"ByBlocks", Wavefront::kNone},
                         {"Avx2By4", Wavefront::kAvx2By4},     {"Avx2By8", Wavefront::kAvx2By8},
                         {"Avx512By2", Wavefront::kAvx512By2}, {"Avx512By4", Wavefront::kAvx512By4},
                         {"Avx512By8", Wavefront::kAvx512By8}};

void PrintTo(const Sweep& sweep, std::ostream* out) { *out << sweep.name; }

class SweepTest : public ::testing::TestWithParam<Sweep> {
 protected:
  void SetUp() override {
    const Wavefront wide = GetParam().wide;
    if (wide != Wavefront::kChosen && !hexpaths::detail::block_step_available())
      GTEST_SKIP() << "this processor has no AVX2";
    if (wide != Wavefront::kChosen && wide != Wavefront::kNone && !hexpaths::detail::wavefront_available(wide))
      GTEST_SKIP() << "this processor cannot run " << GetParam().name;
  }
  std::uint32_t count(const Case& k) const {
    if (k.d < k.b || (k.d == k.b && k.c < k.a)) return count_paths(k);  // outside the sweeps' domain
    if (GetParam().wide == Wavefront::kChosen) return hexpaths::detail::count_paths_by_columns(k);
    return hexpaths::detail::count_paths_by_blocks(k, {}, GetParam().wide);
  }
};

INSTANTIATE_TEST_SUITE_P(CountTest, SweepTest, ::testing::ValuesIn(kSweeps),
                         [](const auto& info) { return std::string(info.param.name); });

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

// Random grids: squares, and long bands of a few dozen rows, so that the
// wavefronts' ramps meet both edges and each other.
TEST_P(SweepTest, MatchesFullTableSweepOnRandomGrids) {
  std::mt19937_64 random(2026);
  for (int trial = 0; trial < 600; ++trial) {
    const auto pick = [&](std::int64_t hi) { return std::uniform_int_distribution<std::int64_t>(1, hi)(random); };
    Case k;
    switch (trial % 3) {
      case 0:
        k.n = pick(300), k.m = pick(300);
        break;
      case 1:
        k.n = pick(60), k.m = pick(60);
        break;
      default:
        k.n = pick(40), k.m = 100 + pick(500);
        break;
    }
    k.a = pick(k.n), k.b = pick(k.m), k.c = pick(k.n), k.d = pick(k.m);
    ASSERT_EQ(count(k), reference::sweep_count(k))
        << k.n << "x" << k.m << " (" << k.a << "," << k.b << ") -> (" << k.c << "," << k.d << ")";
  }
}

// Far beyond what the table sweep can check: against the column sweep on
// grids of a million rows, and on a large square.
TEST_P(SweepTest, AgreesWithColumnsOnLargeGrids) {
  const Case cases[] = {{1'000'000, 300, 500'000, 3, 500'040, 261},
                        {1'000'000, 300, 999'000, 2, 1'000'000, 300},
                        {1'000'000, 300, 1, 1, 20'000, 298},
                        {3'000, 3'000, 1, 1, 3'000, 3'000}};
  for (const Case& k : cases) {
    const std::uint32_t expected = hexpaths::detail::count_paths_by_columns(k);
    EXPECT_NE(expected, 0u);
    EXPECT_EQ(count(k), expected) << k.n << "x" << k.m;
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
  const std::int64_t huge = 1'000'000'000'000'000'000;
  EXPECT_EQ(hexpaths::swept_cells({huge, huge, 1, 1, huge, huge}), INT64_MAX);  // saturates
  EXPECT_EQ(hexpaths::band_rows({huge, 3, huge - 5, 1, huge, 3}), 6);           // rows huge - 5 .. huge
}

// The closed form against the band walked column by column.
TEST(CountTest, SweptCellsInClosedFormMatchTheColumnWalk) {
  const auto odd = [](std::int64_t lo, std::int64_t hi) { return hi < lo ? 0 : (hi + 1) / 2 - lo / 2; };
  for (std::int64_t n = 1; n <= 7; ++n)
    for (std::int64_t m = 1; m <= 12; ++m)
      for (std::int64_t a = 1; a <= n; ++a)
        for (std::int64_t b = 1; b <= m; ++b)
          for (std::int64_t c = 1; c <= n; ++c)
            for (std::int64_t d = 1; d <= m; ++d) {
              std::int64_t cells = 0;
              for (std::int64_t y = b; y <= d && !(d == b && c < a); ++y)
                cells += std::max<std::int64_t>(
                    0, std::min(n, c + odd(y, d - 1)) - std::max<std::int64_t>(1, a - odd(b, y - 1)) + 1);
              ASSERT_EQ(hexpaths::swept_cells({n, m, a, b, c, d}), cells)
                  << n << "x" << m << " (" << a << "," << b << ") -> (" << c << "," << d << ")";
            }
}

std::string describe(const Case& k) {
  return std::to_string(k.n) + "x" + std::to_string(k.m) + " (" + std::to_string(k.a) + "," + std::to_string(k.b) +
         ") -> (" + std::to_string(k.c) + "," + std::to_string(k.d) + ")";
}

// The long route against the column sweep: few rows (1 to 4 among them,
// and enough for the wavefront that records the end row), every parity of
// start and end, starts equal to ends.
TEST(CountRouteTest, LongRouteMatchesTheSweep) {
  std::mt19937_64 random(16);
  const auto pick = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
  };
  for (int trial = 0; trial < 400; ++trial) {
    Case k;
    k.n = trial < 100 ? 1 + trial % 4 : trial < 300 ? pick(1, 40) : pick(48, 300);  // wavefronts from 48 rows
    k.m = pick(1, trial % 2 == 0 ? 60 : 1500);
    k.a = pick(1, k.n), k.c = pick(1, k.n);
    k.b = pick(1, k.m), k.d = pick(k.b, k.m);
    if (trial % 10 == 0) k.c = k.a, k.d = k.b;
    if (k.d == k.b && k.c < k.a) std::swap(k.a, k.c);
    ASSERT_EQ(hexpaths::detail::count_long(k), hexpaths::detail::count_paths_by_columns(k)) << describe(k);
  }
}

// The tall route against the column sweep: ends in the band's top rows, in
// its middle and in the window at the bottom, both parities of b and d.
TEST(CountRouteTest, TallRouteMatchesTheSweep) {
  std::mt19937_64 random(5000);
  const auto pick = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
  };
  for (int trial = 0; trial < 300; ++trial) {
    Case k;
    const std::int64_t width = trial % 25 == 0 ? 0 : pick(1, 40);
    k.n = pick(6 * width + 20, 3000);
    k.m = width + pick(1, 50);
    k.b = pick(1, k.m - width), k.d = k.b + width;
    k.a = pick(1, k.n - 5 * width - 12);
    switch (trial % 3) {
      case 0:
        k.c = pick(k.a, std::min(k.n, k.a + width));
        break;  // the band's top rows
      case 1:
        k.c = pick(k.a, k.n - width - 3);
        break;  // the middle
      default:
        k.c = pick(k.n - width - 2, k.n);
        break;  // the bottom window
    }
    if (trial % 7 == 0) k.a = 1;  // against the top edge
    ASSERT_EQ(hexpaths::detail::count_tall(k), hexpaths::detail::count_paths_by_columns(k)) << describe(k);
  }
}

// Where both routes apply, they agree, and with the sweep.
TEST(CountRouteTest, LongAndTallRoutesAgree) {
  const Case cases[] = {{2000, 900, 3, 2, 1700, 301}, {2000, 900, 1000, 1, 1999, 200}, {1500, 80, 1, 7, 1500, 80}};
  for (const Case& k : cases) {
    const std::uint32_t tall = hexpaths::detail::count_tall(k);
    EXPECT_NE(tall, 0u) << describe(k);
    EXPECT_EQ(hexpaths::detail::count_long(k), tall) << describe(k);
    EXPECT_EQ(hexpaths::detail::count_paths_by_columns(k), tall) << describe(k);
  }
}

// Huge cases out of every sweep's reach, each against an independent
// count: matrix powers (exact modular arithmetic, nothing shared with the
// route) for 10^18 columns, and a small grid where the same case sits at
// the same distances from the edges for 10^18 rows.
TEST(CountRouteTest, HugeCasesMatchIndependentCounts) {
  const std::int64_t huge = 1'000'000'000'000'000'000;
  using Matrix = std::vector<std::vector<std::uint64_t>>;
  const auto multiply = [](const Matrix& x, const Matrix& y) {
    Matrix z(x.size(), std::vector<std::uint64_t>(y[0].size(), 0));
    for (std::size_t i = 0; i < x.size(); ++i)
      for (std::size_t k = 0; k < y.size(); ++k)
        for (std::size_t j = 0; j < y[0].size(); ++j) z[i][j] = (z[i][j] + x[i][k] * y[k][j]) % hexpaths::kModulus;
    return z;
  };
  // One column step as a matrix, from full-table sweeps of a grid of two
  // columns: entry (x, s) counts the paths that leave column y at row s
  // and end at row x of column y + 1, the paths from (s, y) less those
  // from (s + 1, y), which first move down.
  const auto step = [](std::int64_t n, bool odd) {
    const std::int64_t y = odd ? 1 : 2;
    const auto paths = [&](std::int64_t s, std::int64_t x) -> std::uint64_t {
      if (s > n) return 0;
      return reference::sweep_table<std::uint64_t>(n, 3, s, y,
                                                   true)[static_cast<std::size_t>(x)][static_cast<std::size_t>(y + 1)];
    };
    Matrix t(static_cast<std::size_t>(n), std::vector<std::uint64_t>(static_cast<std::size_t>(n), 0));
    for (std::int64_t s = 1; s <= n; ++s)
      for (std::int64_t x = 1; x <= n; ++x)
        t[static_cast<std::size_t>(x - 1)][static_cast<std::size_t>(s - 1)] =
            (paths(s, x) + hexpaths::kModulus - paths(s + 1, x)) % hexpaths::kModulus;
    return t;
  };
  for (std::int64_t n = 1; n <= 6; ++n)
    for (const auto& [b, a, c, d] : {std::array<std::int64_t, 4>{1, 1, n, huge},
                                     {2, n, 1, huge - 1},
                                     {3, (n + 1) / 2, n, huge - 2},
                                     {2, 1, (n + 1) / 2, huge - 5}}) {
      // From column b (1 on rows a..n) to column d by pairs of steps.
      Matrix column(static_cast<std::size_t>(n), std::vector<std::uint64_t>(1, 0));
      for (std::int64_t x = a; x <= n; ++x) column[static_cast<std::size_t>(x - 1)][0] = 1;
      Matrix pair = multiply(step(n, b % 2 == 0), step(n, b % 2 == 1)), power = step(n, true);
      for (std::size_t i = 0; i < power.size(); ++i)
        for (std::size_t j = 0; j < power.size(); ++j) power[i][j] = i == j;
      for (std::int64_t e = (d - b) / 2; e > 0; e >>= 1, pair = multiply(pair, pair))
        if (e & 1) power = multiply(pair, power);
      column = multiply(power, column);
      if ((d - b) % 2 == 1) column = multiply(step(n, (d - 1) % 2 == 1), column);
      const Case k{n, huge, a, b, c, d};
      EXPECT_EQ(count_paths(k), column[static_cast<std::size_t>(c - 1)][0]) << describe(k);
    }

  // Tall: with the end t rows above the bottom edge, the count is a
  // polynomial of degree d - b in n once n is large; sweeps of d - b + 1
  // grids, extrapolated to 10^18 rows in the test's own arithmetic.
  const auto extrapolate = [](const std::vector<std::uint64_t>& values, std::int64_t first, std::int64_t at) {
    const std::uint64_t p = hexpaths::kModulus;
    const auto power = [p](std::uint64_t x, std::uint64_t e) {
      std::uint64_t r = 1;
      for (x %= p; e > 0; e >>= 1, x = x * x % p)
        if (e & 1) r = r * x % p;
      return r;
    };
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::uint64_t numerator = values[i], denominator = 1;
      for (std::size_t j = 0; j < values.size(); ++j) {
        if (j == i) continue;
        numerator = numerator * ((static_cast<std::uint64_t>(at - first) + p - j % p) % p) % p;
        denominator = denominator * ((i + p - j) % p) % p;
      }
      sum = (sum + numerator * power(denominator, p - 2)) % p;
    }
    return sum;
  };
  for (const auto& [a, b, d, t] :
       {std::array<std::int64_t, 4>{1, 1, 13, 0}, {40, 2, 11, 1}, {7, 3, 30, 5}, {200, 4, 24, 100}, {1, 5, 9, 9}}) {
    const std::int64_t first = a + 8 * (d - b) + 50;
    std::vector<std::uint64_t> values;
    for (std::int64_t n = first; n <= first + d - b; ++n)
      values.push_back(hexpaths::detail::count_paths_by_columns({n, d, a, b, n - t, d}));
    const Case k{huge, d, a, b, huge - t, d};
    ASSERT_EQ(hexpaths::count_route(k), hexpaths::CountRoute::kTall);
    EXPECT_EQ(count_paths(k), extrapolate(values, first, huge)) << describe(k);
  }
}

TEST(CountRouteTest, RoutesByCost) {
  const std::int64_t huge = 1'000'000'000'000'000'000;
  using hexpaths::CountRoute;
  const std::pair<Case, CountRoute> table[] = {
      {{5, 5, 2, 3, 4, 2}, CountRoute::kZero},
      {{huge, huge, huge, 1, 1, huge}, CountRoute::kZero},  // the end out of reach above
      {{100, 100, 1, 1, 100, 100}, CountRoute::kSweep},
      {{huge, huge, huge - 10, huge - 20, huge, huge - 2}, CountRoute::kSweep},  // a short band deep down
      {{1, huge, 1, 1, 1, huge}, CountRoute::kLong},
      {{2000, huge, 1, 1, 2000, huge}, CountRoute::kLong},
      {{huge, 5000, 1, 1, huge, 5000}, CountRoute::kTall},
      {{huge, huge, 1, 1, huge, huge}, CountRoute::kRefused},
      {{20000, huge, 1, 1, 20000, huge}, CountRoute::kRefused},
  };
  for (const auto& [k, route] : table) EXPECT_EQ(hexpaths::count_route(k), route) << describe(k);
}

}  // namespace
