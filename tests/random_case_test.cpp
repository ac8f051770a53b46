#include "hexpaths/random_case.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "hexpaths/count.hpp"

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
  CrtRand rand, replay;
  for (int i = 1; i <= hexpaths::kCaseCount; ++i) {
    const hexpaths::AcceptedCase drawn = hexpaths::random_accepted_case(i, rand);
    Case k = hexpaths::random_case(i, replay);
    while (hexpaths::count_paths(k) == 0) k = hexpaths::random_case(i, replay);
    EXPECT_EQ(drawn.k, k);
    EXPECT_EQ(drawn.answer, hexpaths::count_paths(k));
    EXPECT_GT(drawn.answer, 0u);
  }
}

}  // namespace
