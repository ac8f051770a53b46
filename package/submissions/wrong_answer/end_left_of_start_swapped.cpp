// A plausible mistake that the generated data set does not catch: taking
// paths as undirected, it swaps start and end when the end lies left of the
// start, then counts as the reference does (a column sweep, one running sum
// per column). The generator never keeps a case whose answer is 0, so no
// secret case has an end that paths cannot reach, and this passes them all.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

int main() {
  std::size_t n, m, a, b, c, d;
  if (std::scanf("%zu %zu %zu %zu %zu %zu", &n, &m, &a, &b, &c, &d) != 6) return 1;
  if (d < b) std::swap(a, c), std::swap(b, d);
  const std::uint32_t mod = 1000000007;
  const auto add = [mod](std::uint32_t x, std::uint32_t y) { return x + y >= mod ? x + y - mod : x + y; };
  std::vector<std::uint32_t> column(n + 2, 0), inflow(n + 2, 0);
  inflow[a] = 1;
  for (std::size_t y = b; y <= d; ++y) {
    std::uint32_t above = 0;
    for (std::size_t x = 1; x <= n; ++x) column[x] = above = add(inflow[x], above);
    for (std::size_t x = 1; x <= n; ++x)
      inflow[x] = y % 2 == 1 ? add(column[x], column[x + 1]) : add(x < n ? column[x] : 0, column[x - 1]);
  }
  std::printf("%u\n", column[c]);
  return 0;
}
