// Random cases. The order of the six rand() calls and the integer types are
// part of the data format: changing either changes every case written.
#include "hexpaths/cases/random_case.hpp"

#include <cassert>

#include "hexpaths/count/count.hpp"

namespace hexpaths {

Case random_case(int i, CrtRand& rand) {
  assert(1 <= i && i <= kCaseCount);
  Case k;
  k.n = 5 * i - rand.rand() % i;
  k.m = 5 * i - rand.rand() % i;
  k.a = rand.rand() % k.n + 1;
  k.b = rand.rand() % k.m + 1;
  k.c = rand.rand() % k.n + 1;
  k.d = rand.rand() % k.m + 1;
  return k;
}

AcceptedCase random_accepted_case(int i, CrtRand& rand) {
  assert(1 <= i && i <= kCaseCount);
  for (;;) {
    const Case k = random_case(i, rand);
    if (const std::uint32_t answer = count_paths(k); answer != 0) return {k, answer};
  }
}

}  // namespace hexpaths
