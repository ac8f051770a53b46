// Wrong answer: the table is one flat array of columns, each m + 2 long instead of n + 2.
#include <cstdio>

long long dp[102 * 102];  // columns 0 to m + 1 of rows 0 to n + 1, within the task's bounds

int main() {
  long long n, m, a, b, c, d;
  if (std::scanf("%lld %lld %lld %lld %lld %lld", &n, &m, &a, &b, &c, &d) != 6) return 1;
  const long long mod = 1000000007;
  const auto at = [m](long long x, long long y) -> long long& { return dp[y * (m + 2) + x]; };
  at(a, b) = 1;
  for (long long y = 1; y <= m; ++y) {
    for (long long x = 1; x <= n; ++x) {
      if (y % 2 == 0 && x == n) continue;  // hangs below the grid: passes nothing on
      const long long v = at(x, y);
      const long long up = y % 2 == 1 ? x - 1 : x;  // the upper of the two cells it reaches in column y + 1
      at(up, y + 1) = (at(up, y + 1) + v) % mod;
      at(x + 1, y) = (at(x + 1, y) + v) % mod;
      at(up + 1, y + 1) = (at(up + 1, y + 1) + v) % mod;
    }
  }
  std::printf("%lld\n", at(c, d));
  return 0;
}
