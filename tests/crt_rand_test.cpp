#include "hexpaths/crt_rand.hpp"

#include <gtest/gtest.h>

namespace {

TEST(CrtRandTest, PublishedFirstOutputs) {
  hexpaths::CrtRand rand;
  for (const int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}) EXPECT_EQ(rand.rand(), expected);
}

TEST(CrtRandTest, StaysInRangeAndRepeats) {
  hexpaths::CrtRand first, second;
  for (int step = 0; step < 100000; ++step) {
    const int value = first.rand();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, hexpaths::CrtRand::kMax);
    ASSERT_EQ(value, second.rand());
  }
}

}  // namespace
