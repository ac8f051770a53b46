// Generator of the package: prints the input of case i (1 to 20) of the
// data set hexgen writes, byte for byte, so that the package can rebuild
// its secret data. Usage: data_set_case i
//
// hexgen draws its cases one after another from one random source, so case
// i replays the draws of cases 1 .. i - 1, the rejected ones included: a
// draw is rejected when no path joins its two cells. The random source is
// the Windows C runtime's rand function (state * 214013 + 2531011, bits 16 to 30),
// unseeded; case i takes six results r1 .. r6 as
//   n = 5i - r1 % i, m = 5i - r2 % i,
//   a = r3 % n + 1, b = r4 % m + 1, c = r5 % n + 1, d = r6 % m + 1.
// Self-contained: a judge compiles this file alone. The project's tests
// compare its output with hexgen's files for every i.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class CrtRand {
 public:
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

 private:
  std::uint32_t state_ = 1;
};

struct Case {
  int n, m, a, b, c, d;
};

// True when some path joins the two cells: the count of paths, modulo
// 1000000007, is not 0 (the column sweep of the reference solution).
bool has_path(const Case& k) {
  const std::uint32_t mod = 1000000007;
  const auto add = [mod](std::uint32_t x, std::uint32_t y) { return x + y >= mod ? x + y - mod : x + y; };
  if (k.d < k.b) return false;
  const std::size_t n = static_cast<std::size_t>(k.n);
  std::vector<std::uint32_t> column(n + 2, 0), inflow(n + 2, 0);
  inflow[static_cast<std::size_t>(k.a)] = 1;
  for (int y = k.b; y <= k.d; ++y) {
    std::uint32_t above = 0;
    for (std::size_t x = 1; x <= n; ++x) column[x] = above = add(inflow[x], above);
    for (std::size_t x = 1; x <= n; ++x)
      inflow[x] = y % 2 == 1 ? add(column[x], column[x + 1]) : add(x < n ? column[x] : 0, column[x - 1]);
  }
  return column[static_cast<std::size_t>(k.c)] != 0;
}

Case draw(int i, CrtRand& rand) {
  Case k{};
  k.n = 5 * i - rand.next() % i;
  k.m = 5 * i - rand.next() % i;
  k.a = rand.next() % k.n + 1;
  k.b = rand.next() % k.m + 1;
  k.c = rand.next() % k.n + 1;
  k.d = rand.next() % k.m + 1;
  return k;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kCases = 20;
  const int wanted = argc == 2 ? std::atoi(argv[1]) : 0;
  if (wanted < 1 || wanted > kCases) {
    std::fprintf(stderr, "usage: data_set_case i, with 1 <= i <= %d\n", kCases);
    return 2;
  }
  CrtRand rand;
  Case k{};
  for (int i = 1; i <= wanted; ++i) do
      k = draw(i, rand);
    while (!has_path(k));
  std::printf("%d %d\n%d %d %d %d\n", k.n, k.m, k.a, k.b, k.c, k.d);
  return 0;
}
