// The drawing of cases: the documented formula, the ranges it keeps to, and
// the redrawing of cases whose count is 0, replayed apart from the library.
#include "hexpaths/cases/random_case.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "reference.hpp"

namespace {

using hexpaths::Case;
using hexpaths::CrtRand;

TEST(RandomCaseTest, FirstDrawFollowsThePublishedOutputs) {
  // 41 % 1, 18467 % 1 -> 5 x 5; 6334 % 5 + 1, 26500 % 5 + 1, 19169 % 5 + 1, 15724 % 5 + 1.
  CrtRand rand;
  EXPECT_EQ(hexpaths::random_case(1, rand), (Case{5, 5, 5, 1, 5, 5}));
  EXPECT_EQ(rand.rand(), 11478);  // exactly six results consumed
}

TEST(RandomCaseTest, SidesAndCellsStayInRange) {
  CrtRand rand;
  for (int round = 0; round < 2000; ++round)
    for (int i = 1; i <= hexpaths::kCaseCount; ++i) {
      const Case k = hexpaths::random_case(i, rand);
      ASSERT_TRUE(hexpaths::is_inside(k));
      ASSERT_GE(k.n, 4 * i + 1);
      ASSERT_LE(k.n, 5 * i);
      ASSERT_GE(k.m, 4 * i + 1);
      ASSERT_LE(k.m, 5 * i);
    }
}

TEST(RandomCaseTest, EveryCellCanBeStartAndEnd) {
  CrtRand rand;
  std::set<std::pair<std::int64_t, std::int64_t>> starts, ends;
  for (int round = 0; round < 2000; ++round) {
    const Case k = hexpaths::random_case(1, rand);
    starts.insert({k.a, k.b});
    ends.insert({k.c, k.d});
  }
  EXPECT_EQ(starts.size(), 25u);
  EXPECT_EQ(ends.size(), 25u);
}

TEST(RandomCaseTest, AcceptedCaseIsTheFirstDrawWithAPositiveCount) {
  // Replayed apart from the library: the generator's outputs from the
  // test's own copy of the recurrence, the six draws by the documented
  // formula, the count by the plain full-table sweep of reference.hpp.
  std::uint32_t state = 1;
  const auto next = [&state]() -> std::int64_t {
    state = state * 214013u + 2531011u;
    return state >> 16 & 0x7FFF;
  };
  CrtRand rand;
  int rejected = 0;
  for (int i = 1; i <= hexpaths::kCaseCount; ++i) {
    const hexpaths::AcceptedCase drawn = hexpaths::random_accepted_case(i, rand);
    Case k;
    std::uint64_t answer = 0;
    for (;; ++rejected) {
      k.n = 5 * i - next() % i;
      k.m = 5 * i - next() % i;
      k.a = next() % k.n + 1;
      k.b = next() % k.m + 1;
      k.c = next() % k.n + 1;
      k.d = next() % k.m + 1;
      if ((answer = reference::sweep_count(k)) != 0) break;
    }
    EXPECT_EQ(drawn.k, k) << "case " << i;
    EXPECT_EQ(drawn.answer, answer) << "case " << i;
  }
  EXPECT_EQ(rejected, 22);  // 42 draws for 20 cases
}

}  // namespace
