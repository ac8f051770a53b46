// The random source, held to its published first outputs, to a copy of its
// recurrence written here and to later outputs computed apart.
#include "hexpaths/cases/crt_rand.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

TEST(CrtRandTest, PublishedFirstOutputs) {
  hexpaths::CrtRand rand;
  for (const int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}) EXPECT_EQ(rand.rand(), expected);
}

TEST(CrtRandTest, StaysInRangeAndRepeats) {
  // Held to the test's own generator in 64-bit arithmetic, step by step,
  // and to outputs 99 996 to 100 000 and 1 000 000 computed apart with
  // exact integer arithmetic.
  const std::map<int, int> later = {{99996, 31777}, {99997, 5801},  {99998, 4280},
                                    {99999, 5253},  {100000, 1629}, {1000000, 12679}};
  hexpaths::CrtRand first, second;
  std::uint64_t state = 1;
  for (int step = 1; step <= 1000000; ++step) {
    const int value = first.rand();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, hexpaths::CrtRand::kMax);
    ASSERT_EQ(value, second.rand());
    state = (state * 214013 + 2531011) % (std::uint64_t{1} << 32);
    ASSERT_EQ(value, static_cast<int>(state >> 16 & 0x7FFF)) << "output " << step;
    if (const auto known = later.find(step); known != later.end()) {
      EXPECT_EQ(value, known->second) << "output " << step;
    }
  }
}

}  // namespace
