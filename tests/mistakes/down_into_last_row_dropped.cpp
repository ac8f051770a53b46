// Wrong answer: the move down is bounded by x + 1 < n, so no path moves down into row n.
#include <cstdio>
#include <vector>

int main() {
  long long n, m, a, b, c, d;
  if (std::scanf("%lld %lld %lld %lld %lld %lld", &n, &m, &a, &b, &c, &d) != 6) return 1;
  const long long mod = 1000000007;
  // dp[x][y]: paths to row x, column y; every move is kept inside the grid.
  std::vector<std::vector<long long>> dp(n + 1, std::vector<long long>(m + 1, 0));
  const auto add = [mod](long long& target, long long v) { target = (target + v) % mod; };
  dp[a][b] = 1;
  for (long long y = 1; y <= m; ++y) {
    for (long long x = 1; x <= n; ++x) {
      if (y % 2 == 0 && x == n) continue;  // hangs below the grid: passes nothing on
      const long long v = dp[x][y];
      if (y % 2 == 1) {
        if (x > 1 && y < m) add(dp[x - 1][y + 1], v);
        if (x + 1 < n) add(dp[x + 1][y], v);
        if (y < m) add(dp[x][y + 1], v);
      } else {
        if (y < m) add(dp[x][y + 1], v);
        if (x + 1 < n) add(dp[x + 1][y], v);
        if (y < m) add(dp[x + 1][y + 1], v);
      }
    }
  }
  std::printf("%lld\n", dp[c][d]);
  return 0;
}
