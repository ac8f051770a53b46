// Wrong answer: rows below the end are left out of the sweep, though paths dip below it and climb back.
#include <cstdio>
#include <vector>

int main() {
  long long n, m, a, b, c, d;
  if (std::scanf("%lld %lld %lld %lld %lld %lld", &n, &m, &a, &b, &c, &d) != 6) return 1;
  const long long mod = 1000000007;
  // dp[x][y]: paths to row x, column y; row 0, row n + 1 and column m + 1 catch the moves off the grid.
  std::vector<std::vector<long long>> dp(n + 2, std::vector<long long>(m + 2, 0));
  dp[a][b] = 1;
  for (long long y = 1; y <= m; ++y) {
    for (long long x = 1; x <= c; ++x) {
      if (y % 2 == 0 && x == n) continue;  // hangs below the grid: passes nothing on
      const long long v = dp[x][y];
      const long long up = y % 2 == 1 ? x - 1 : x;  // the upper of the two cells it reaches in column y + 1
      dp[up][y + 1] = (dp[up][y + 1] + v) % mod;
      dp[x + 1][y] = (dp[x + 1][y] + v) % mod;
      dp[up + 1][y + 1] = (dp[up + 1][y + 1] + v) % mod;
    }
  }
  std::printf("%lld\n", dp[c][d]);
  return 0;
}
