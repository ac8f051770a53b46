// The generator written the plain way, as a check and a yardstick for
// hexgen: one routine over a static 120 x 120 table, cleared and swept whole
// for every draw, three reduced additions per cell, and both files of every
// draw written with printf, rejected draws included. It shares only the
// random source with hexgen.
#include <cstdio>

#include "hexpaths/cases/crt_rand.hpp"

namespace {

long long dp[120][120];
long long a, b, c, d;
char in[16], out[16];
const long long kMod = 1000000007;

}  // namespace

int main() {
  hexpaths::CrtRand source;
  for (int i = 1; i <= 20;) {
    std::snprintf(in, sizeof in, "%d.in", i);
    if (!std::freopen(in, "w", stdout)) return 1;
    const long long n = 5 * i - source.rand() % i;
    const long long m = 5 * i - source.rand() % i;
    a = source.rand() % n + 1, b = source.rand() % m + 1;
    c = source.rand() % n + 1, d = source.rand() % m + 1;
    std::printf("%lld %lld\n%lld %lld %lld %lld\n", n, m, a, b, c, d);
    for (auto& row : dp)
      for (long long& cell : row) cell = 0;
    dp[a][b] = 1;
    for (long long y = 1; y <= m; ++y)
      for (long long x = 1; x <= n; ++x) {
        if (y % 2 == 0 && x == n) continue;
        const long long v = dp[x][y];
        if (y % 2 == 1) {
          dp[x - 1][y + 1] = (dp[x - 1][y + 1] + v) % kMod;
          dp[x + 1][y] = (dp[x + 1][y] + v) % kMod;
          dp[x][y + 1] = (dp[x][y + 1] + v) % kMod;
        } else {
          dp[x][y + 1] = (dp[x][y + 1] + v) % kMod;
          dp[x + 1][y] = (dp[x + 1][y] + v) % kMod;
          dp[x + 1][y + 1] = (dp[x + 1][y + 1] + v) % kMod;
        }
      }
    std::snprintf(out, sizeof out, "%d.out", i);
    if (!std::freopen(out, "w", stdout)) return 1;
    std::printf("%lld\n", dp[c][d]);
    if (dp[c][d] != 0) ++i;
  }
  return 0;
}
