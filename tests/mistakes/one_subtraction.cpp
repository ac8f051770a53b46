// Wrong answer: a cell's three incoming terms are reduced by one conditional subtraction of the modulus.
#include <cstdio>
#include <vector>

int main() {
  long long n, m, a, b, c, d;
  if (std::scanf("%lld %lld %lld %lld %lld %lld", &n, &m, &a, &b, &c, &d) != 6) return 1;
  const unsigned long long mod = 1000000007;
  // dp[x][y]: paths to row x, column y, pulled from the cell above and two cells of the column to the left;
  // rows 0 and n + 1 hold 0.
  std::vector<std::vector<unsigned long long>> dp(n + 2, std::vector<unsigned long long>(m + 1, 0));
  for (long long y = 1; y <= m; ++y) {
    for (long long x = 1; x <= n; ++x) {
      unsigned long long v = x == a && y == b ? 1 : 0;
      v += dp[x - 1][y];
      if (y > 1 && (y - 1) % 2 == 1) v += dp[x][y - 1] + dp[x + 1][y - 1];
      if (y > 1 && (y - 1) % 2 == 0) v += (x < n ? dp[x][y - 1] : 0) + dp[x - 1][y - 1];
      if (v >= mod) v -= mod;
      dp[x][y] = v;
    }
  }
  std::printf("%llu\n", dp[c][d]);
  return 0;
}
