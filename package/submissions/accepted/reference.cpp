// Reference solution of the hexagonal path-counting task.
//
// Paths never move left, and within a column they only move down, so the
// counts of a column follow from the column to its left: a cell's count is
// what flows in from the left plus the count of the cell above it. Column y
// hands its counts to column y + 1 by parity: leaving an odd column, cell x
// reaches rows x - 1 and x; leaving an even one, rows x and x + 1, except
// the cell in row n, which passes nothing on.
//
// O(n * m) time, O(n) memory, all arithmetic modulo 1000000007.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
  std::size_t n, m, a, b, c, d;
  if (std::scanf("%zu %zu %zu %zu %zu %zu", &n, &m, &a, &b, &c, &d) != 6) return 1;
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
