// Wrong answer: each column is stored in exactly 100 entries, so at n = 100 the cell below the grid is the next
// column's top cell.
#include <cstdio>

// Column q (0-based) in dp[100 * q] to dp[100 * q + 99], row r (0-based) at dp[100 * q + r].
long long dp[100 * 100];

int main() {
  long long n, m, a, b, c, d;
  if (std::scanf("%lld %lld %lld %lld %lld %lld", &n, &m, &a, &b, &c, &d) != 6) return 1;
  const long long mod = 1000000007;
  const auto at = [](long long r, long long q) -> long long& { return dp[100 * q + r]; };
  // Each cell pulls what reaches it: from the cell above and from two cells of the column to its left.
  // Column q is an odd column of the task when q is even.
  for (long long q = 0; q < m; ++q) {
    for (long long r = 0; r < n; ++r) {
      long long v = r == a - 1 && q == b - 1 ? 1 : 0;
      if (r > 0) v += at(r - 1, q);
      if (q > 0 && (q - 1) % 2 == 0) v += at(r, q - 1) + at(r + 1, q - 1);  // the row below the grid holds 0
      if (q > 0 && (q - 1) % 2 == 1) v += (r < n - 1 ? at(r, q - 1) : 0) + (r > 0 ? at(r - 1, q - 1) : 0);
      at(r, q) = v % mod;
    }
  }
  std::printf("%lld\n", at(c - 1, d - 1));
  return 0;
}
