// Random cases: drawing the generator's cases from the random source.
#pragma once

#include <cstdint>

#include "hexpaths/case.hpp"
#include "hexpaths/cases/crt_rand.hpp"

namespace hexpaths {

// Number of cases the generator writes.
inline constexpr int kCaseCount = 20;

// One draw for case number i: six results of rand, in order, give
//   n = 5i - r1 % i,  m = 5i - r2 % i,
//   a = r3 % n + 1,   b = r4 % m + 1,  c = r5 % n + 1,  d = r6 % m + 1,
// so both sides lie in [4i + 1, 5i] and both cells inside the grid.
// Constraints: 1 <= i <= kCaseCount. Complexity: O(1).
Case random_case(int i, CrtRand& rand);

struct AcceptedCase {
  Case k;
  std::uint32_t answer = 0;  // count_paths(k), never 0
};

// Draws case i again and again until its path count is not 0, and returns
// the first such draw with its count.
// Constraints: 1 <= i <= kCaseCount.
// Complexity: O(draws × 25 i^2); in practice a handful of draws.
AcceptedCase random_accepted_case(int i, CrtRand& rand);

}  // namespace hexpaths
