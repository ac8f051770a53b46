// The block step: kBlockColumns columns swept together as a wavefront.
//
// A column alone is a chain of dependent modular additions, one per row, and
// runs at the latency of that chain. Here vector lane j carries column
// y + 1 + j, three rows behind lane j - 1, so that a step advances every
// column by one row, each from values its left neighbour finished at least
// two steps earlier: the lanes' additions overlap instead of waiting on each
// other.
//
// Checked against the plain column sweep and a whole-table sweep on random
// grids with every band position, including bands against both edges.
#include "column_block.hpp"

#include <cassert>
#include <utility>

#include "hexpaths/case.hpp"

#if defined(__x86_64__)
#define HEXPATHS_BLOCK_TARGET __attribute__((target("avx2")))
#else
#define HEXPATHS_BLOCK_TARGET
#endif
#define HEXPATHS_INLINE HEXPATHS_BLOCK_TARGET __attribute__((always_inline)) inline

namespace hexpaths::detail {
namespace {

constexpr int kLanes = static_cast<int>(kBlockColumns);
constexpr std::int64_t kLag = 3;    // rows between neighbouring lanes
constexpr int kHistory = kLag + 1;  // shifted vectors of past steps a step reads

typedef std::uint32_t Vec __attribute__((vector_size(4 * kLanes)));
typedef std::int32_t Mask __attribute__((vector_size(4 * kLanes)));

// x mod the prime for x < 2 * kModulus.
HEXPATHS_INLINE Vec reduce(Vec x) {
  const Vec less = x - kModulus;  // wraps above x when x < kModulus
  return less < x ? less : x;
}

// The vector of the lanes' left neighbours: lane j takes lane j - 1 of v,
// lane 0 takes `first`, the value of the block's source column.
HEXPATHS_INLINE Vec shift_in(Vec v, std::uint32_t first) {
  const Vec head = {first};
  return __builtin_shufflevector(v, head, 8, 0, 1, 2, 3, 4, 5, 6);
}

struct Lanes {
  Mask odd_source;  // lanes whose left column is odd
  Vec lag;          // kLag * j in lane j
};

HEXPATHS_INLINE Lanes lanes_for(std::int64_t y) {
  Lanes lanes{};
  for (int j = 0; j < kLanes; ++j) {
    lanes.odd_source[j] = (y + j) % 2 == 1 ? -1 : 0;
    lanes.lag[j] = static_cast<std::uint32_t>(kLag * j);
  }
  return lanes;
}

// One wavefront step s: lane j computes row s - kLag * j of its column.
// history[k] is the shifted vector of step s - 1 - k. With `masked`, lanes
// outside rows [1, hi] become 0, and so do even columns' row n once stored,
// since that cell passes nothing on.
template <int out_lane, bool masked>
HEXPATHS_INLINE void step(const std::uint32_t* prev, std::int64_t s, const Lanes& lanes, Vec& value,
                          Vec (&history)[kHistory], std::int64_t n, std::int64_t lo, std::int64_t hi,
                          std::uint32_t* next) {
  // Odd left column: rows r and r + 1 of it (steps s - 3, s - 2);
  // even: rows r - 1 and r (steps s - 4, s - 3).
  const Vec inflow = reduce(history[kLag - 1] + (lanes.odd_source ? history[kLag - 2] : history[kLag]));
  value = reduce(value + inflow);
  const std::int64_t out_row = s - kLag * out_lane;
  if (!masked || (out_row >= lo && out_row <= hi)) next[out_row] = value[out_lane];
  if constexpr (masked) {
    const Vec rows = static_cast<std::uint32_t>(s) - lanes.lag;  // wraps above hi when negative
    const Mask inside = (rows >= 1u) & (rows <= static_cast<std::uint32_t>(hi));
    // Lane j's column is even when its left column is odd.
    const Mask even_row_n = (rows == static_cast<std::uint32_t>(n)) & lanes.odd_source;
    value = (inside & ~even_row_n) ? value : Vec{};
  }
  for (int k = kHistory - 1; k > 0; --k) history[k] = history[k - 1];
  history[0] = shift_in(value, prev[s + kLag]);
}

// Lanes past out_lane compute columns nobody reads; they cost nothing extra.
template <int out_lane>
HEXPATHS_BLOCK_TARGET void run_block(const std::uint32_t* prev, std::int64_t y, std::int64_t n, std::int64_t lo,
                                     std::int64_t hi, std::uint32_t* next) {
  const Lanes lanes = lanes_for(y);
  Vec value{};
  // Before step lo every lane is above its band: zeros, and the source
  // column's rows as lane 0 of the shifted vectors.
  Vec history[kHistory];
  for (int k = 0; k < kHistory; ++k) history[k] = shift_in(Vec{}, prev[lo + kLag - 1 - k]);
  const std::int64_t last = hi + kLag * out_lane;
  // Unmasked steps are those where the row of every lane up to out_lane
  // lies in [lo, hi - 1].
  const std::int64_t body_begin = lo + kLag * out_lane, body_end = hi - 1;
  std::int64_t s = lo;
  for (; s <= last && s < body_begin; ++s) step<out_lane, true>(prev, s, lanes, value, history, n, lo, hi, next);
  for (; s <= body_end; ++s) step<out_lane, false>(prev, s, lanes, value, history, n, lo, hi, next);
  for (; s <= last; ++s) step<out_lane, true>(prev, s, lanes, value, history, n, lo, hi, next);
}

template <int... lane>
void run_block_to(std::int64_t columns, const std::uint32_t* prev, std::int64_t y, std::int64_t n, std::int64_t lo,
                  std::int64_t hi, std::uint32_t* next, std::integer_sequence<int, lane...>) {
  ((columns == lane + 1 ? run_block<lane>(prev, y, n, lo, hi, next) : void()), ...);
}

}  // namespace

bool block_step_available() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

void step_block(const std::uint32_t* prev, std::int64_t y, std::int64_t columns, std::int64_t n, std::int64_t lo,
                std::int64_t hi, std::uint32_t* next) {
  assert(block_step_available() && 1 <= columns && columns <= kBlockColumns && 1 <= lo && lo <= hi && hi <= n &&
         y >= 1);
  run_block_to(columns, prev, y, n, lo, hi, next, std::make_integer_sequence<int, kLanes>());
}

}  // namespace hexpaths::detail
