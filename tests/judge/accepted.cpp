// A right solution: columns from b to d, each one running sum from the top,
// fed by the column to its left. O(n) memory.
#include <cstdio>
#include <vector>

#ifndef LINE_END
#define LINE_END "\n"
#endif

int main() {
  long long n, m, a, b, c, d;
  if (std::scanf("%lld %lld %lld %lld %lld %lld", &n, &m, &a, &b, &c, &d) != 6) return 1;
  const long long mod = 1000000007;
  std::vector<long long> column(n + 2, 0), inflow(n + 2, 0);
  inflow[a] = 1;
  for (long long y = b; y <= d; ++y) {
    for (long long x = 1, above = 0; x <= n; ++x) column[x] = above = (inflow[x] + above) % mod;
    for (long long x = 1; x <= n; ++x)
      inflow[x] = y % 2 == 1 ? (column[x] + column[x + 1]) % mod : ((x < n ? column[x] : 0) + column[x - 1]) % mod;
  }
  std::printf("%lld" LINE_END, d < b ? 0 : column[c]);
  return 0;
}
