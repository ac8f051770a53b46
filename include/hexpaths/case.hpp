// One case of the path-counting task: an n × m grid of hexagonal cells and
// two cells of it, the start (a, b) and the end (c, d), rows before columns,
// both 1-based.
#pragma once

#include <cstdint>

namespace hexpaths {

// Every answer is a path count reduced modulo this prime.
inline constexpr std::uint32_t kModulus = 1'000'000'007;

struct Case {
  std::int64_t n = 0;  // rows
  std::int64_t m = 0;  // columns
  std::int64_t a = 0;  // start row
  std::int64_t b = 0;  // start column
  std::int64_t c = 0;  // end row
  std::int64_t d = 0;  // end column

  friend bool operator==(const Case&, const Case&) = default;
};

// True when the grid is non-empty and both cells lie inside it.
constexpr bool is_inside(const Case& k) {
  return k.n >= 1 && k.m >= 1 && 1 <= k.a && k.a <= k.n && 1 <= k.c && k.c <= k.n && 1 <= k.b && k.b <= k.m &&
         1 <= k.d && k.d <= k.m;
}

}  // namespace hexpaths
