// Wrong answer: a single column is taken for one path, whichever way it
// has to go.
//
// The twenty generated cases pass it; the edge case edge-single-column-upward rejects it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
  std::size_t n, m, a, b, c, d;
  if (std::scanf("%zu %zu %zu %zu %zu %zu", &n, &m, &a, &b, &c, &d) != 6) return 1;
  if (m == 1) {
    std::puts("1");
    return 0;
  }
  const std::uint32_t mod = 1000000007;
  const auto add = [mod](std::uint32_t x, std::uint32_t y) { return x + y >= mod ? x + y - mod : x + y; };

  // inflow[x]: what reaches row x of the current column from the left.
  std::vector<std::uint32_t> column(n + 2, 0), inflow(n + 2, 0);
  inflow[a] = 1;
  for (std::size_t y = b; y <= d; ++y) {
    std::uint32_t above = 0;
    for (std::size_t x = 1; x <= n; ++x) column[x] = above = add(inflow[x], above);
    for (std::size_t x = 1; x <= n; ++x)
      inflow[x] = y % 2 == 1 ? add(column[x], column[x + 1]) : add(x < n ? column[x] : 0, column[x - 1]);
  }
  std::printf("%u\n", d < b ? 0u : column[c]);
  return 0;
}
