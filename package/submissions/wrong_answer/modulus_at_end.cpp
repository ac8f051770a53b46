// Wrong answer: the counts are kept in 64 bits and reduced only at the end,
// so they wrap around 2^64 on larger grids.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
  std::size_t n, m, a, b, c, d;
  if (std::scanf("%zu %zu %zu %zu %zu %zu", &n, &m, &a, &b, &c, &d) != 6) return 1;
  const std::uint32_t mod = 1000000007;
  const auto add = [](std::uint64_t x, std::uint64_t y) { return x + y; };

  // inflow[x]: what reaches row x of the current column from the left.
  std::vector<std::uint64_t> column(n + 2, 0), inflow(n + 2, 0);
  inflow[a] = 1;
  for (std::size_t y = b; y <= d; ++y) {
    std::uint64_t above = 0;
    for (std::size_t x = 1; x <= n; ++x) column[x] = above = add(inflow[x], above);
    for (std::size_t x = 1; x <= n; ++x)
      inflow[x] = y % 2 == 1 ? add(column[x], column[x + 1]) : add(x < n ? column[x] : 0, column[x - 1]);
  }
  std::printf("%llu\n", d < b ? 0ull : static_cast<unsigned long long>(column[c] % mod));
  return 0;
}
