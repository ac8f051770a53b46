// Generator of the package: prints a random case of the task, drawn as
// `hexpaths stress` draws its first case for the seed on a grid of at most
// 100 × 100: mostly tiny grids, and the shapes where solutions go wrong
// (one row, one column, ends no path reaches, equal ends, the bottom cell of
// an even column, ends on an edge, any size, the largest grid).
// Usage: stress_case seed (a decimal number below 2^64).
//
// The draws come from a SplitMix64 seeded from the seed and the case index
// 0, in the order of the stress command's draws, so the same seed gives the
// same case here and there; the project's tests compare the two.
// Self-contained: a judge compiles this file alone.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(next() % (static_cast<std::uint64_t>(hi - lo) + 1));
  }

 private:
  std::uint64_t state_;
};

constexpr std::int64_t kMaxSide = 100;
constexpr std::int64_t kTinySide = 8;

struct Case {
  std::int64_t n = 0, m = 0, a = 0, b = 0, c = 0, d = 0;
};

class Drawer {
 public:
  explicit Drawer(std::uint64_t seed) : random_(SplitMix64(seed).next() ^ SplitMix64(0).next()) {}

  // The shapes, by weight in percent: tiny 40, single row 6, single column
  // 6, end left of start 6, end above start 6, end above the band 6, equal
  // ends 5, bottom of an even column 8, on an edge 7, any size 7, largest 3.
  Case draw() {
    static constexpr int kWeights[] = {40, 6, 6, 6, 6, 6, 5, 8, 7, 7, 3};
    int pick = static_cast<int>(between(0, 99));
    int shape = 0;
    while (pick >= kWeights[shape]) pick -= kWeights[shape++];
    return shaped(shape);
  }

 private:
  std::int64_t between(std::int64_t lo, std::int64_t hi) { return random_.between(lo, hi); }

  // A side of at least `least`: small three times in four.
  std::int64_t side(std::int64_t least = 1) {
    const std::int64_t small = std::max(least, kTinySide);
    return between(0, 3) != 0 ? between(least, small) : between(least, kMaxSide);
  }

  // Odd columns among b .. d - 1: how far up the rows paths reach climb.
  static std::int64_t odd_columns(std::int64_t b, std::int64_t d) { return d / 2 - b / 2; }

  Case shaped(int shape) {
    Case k;
    switch (shape) {
      case 0:  // tiny
        k.n = between(1, kTinySide), k.m = between(1, kTinySide);
        k.a = between(1, k.n), k.b = between(1, k.m), k.c = between(1, k.n), k.d = between(1, k.m);
        break;
      case 1:  // a single row
        k.n = 1, k.m = side();
        k.a = k.c = 1;
        k.b = between(1, k.m), k.d = between(k.b, k.m);
        break;
      case 2:  // a single column
        k.n = side(), k.m = 1;
        k.b = k.d = 1;
        k.a = between(1, k.n), k.c = between(1, k.n);
        break;
      case 3:  // the end left of the start
        k.n = side(), k.m = side(2);
        k.a = between(1, k.n), k.b = between(2, k.m), k.c = between(1, k.n), k.d = between(1, k.b - 1);
        break;
      case 4:  // the end above the start in its column
        k.n = side(2), k.m = side();
        k.a = between(2, k.n), k.b = k.d = between(1, k.m), k.c = between(1, k.a - 1);
        break;
      case 5: {  // the end above every row paths reach in its column
        k.n = side(3), k.m = side(2);
        k.b = between(1, k.m - 1), k.d = between(k.b + 1, k.m);
        while (odd_columns(k.b, k.d) + 2 > k.n) --k.d;
        const std::int64_t climb = odd_columns(k.b, k.d);
        k.a = between(climb + 2, k.n), k.c = between(1, k.a - climb - 1);
        break;
      }
      case 6:  // equal ends
        k.n = side(), k.m = side();
        k.a = k.c = between(1, k.n), k.b = k.d = between(1, k.m);
        break;
      case 7: {  // the start, the end or both in the bottom cell of an even column
        k.n = side(), k.m = side(2);
        const auto even_column = [&](std::int64_t from) { return 2 * between((from + 1) / 2, k.m / 2); };
        const std::int64_t which = between(0, 2);
        if (which != 1) {
          k.a = k.n, k.b = even_column(1);
          k.d = which == 2 ? even_column(k.b) : between(k.b, k.m);
          k.c = which == 2 ? k.n : between(1, k.n);
        } else {
          k.c = k.n, k.d = even_column(1);
          k.a = between(1, k.n), k.b = between(1, k.d);
        }
        break;
      }
      case 8: {  // the end, and half the time the start, on the grid's edge
        k.n = side(), k.m = side();
        k.a = between(1, k.n), k.b = between(1, k.m), k.c = between(1, k.n), k.d = between(k.b, k.m);
        const auto to_edge = [&](std::int64_t& row, std::int64_t& col) {
          switch (between(0, 3)) {
            case 0:
              row = 1;
              break;
            case 1:
              row = k.n;
              break;
            case 2:
              col = k.m;
              break;
            default:
              col = 1;
              break;
          }
        };
        to_edge(k.c, k.d);
        if (between(0, 1) == 0) to_edge(k.a, k.b);
        break;
      }
      case 9:  // any size
        k.n = between(1, kMaxSide), k.m = between(1, kMaxSide);
        k.a = between(1, k.n), k.b = between(1, k.m), k.c = between(1, k.n), k.d = between(k.b, k.m);
        break;
      default:  // the largest grid, near corner to near corner
        k.n = kMaxSide, k.m = kMaxSide;
        k.a = between(1, 3), k.b = between(1, 3);
        k.c = between(kMaxSide - 2, kMaxSide), k.d = between(kMaxSide - 2, kMaxSide);
        break;
    }
    return k;
  }

  SplitMix64 random_;
};

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long seed = argc == 2 ? std::strtoull(argv[1], &end, 10) : 0;
  if (argc != 2 || *argv[1] < '0' || *argv[1] > '9' || *end != '\0' || errno != 0) {
    std::fprintf(stderr, "usage: stress_case seed\n");
    return 2;
  }
  const Case k = Drawer(seed).draw();
  std::printf("%lld %lld\n%lld %lld %lld %lld\n", static_cast<long long>(k.n), static_cast<long long>(k.m),
              static_cast<long long>(k.a), static_cast<long long>(k.b), static_cast<long long>(k.c),
              static_cast<long long>(k.d));
  return 0;
}
