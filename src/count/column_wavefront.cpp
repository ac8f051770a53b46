// The wavefront step: K × V columns swept together.
//
// Lane i of vector k carries column y + 1 + k + iK, so a column's left
// neighbour is the same lane of the previous vector; only vector 0 takes
// its neighbours from vector K - 1 shifted by one lane, lane 0 reading the
// source column from memory. Each column runs behind its left neighbour by
// 1 row when the neighbour is even and 2 when it is odd: then every column
// takes its inflow from its neighbour's values of exactly one and two steps
// before, whatever the parity (odd neighbour: rows x and x + 1; even:
// x - 1 and x), so a step is, for every vector,
//     value = value + neighbour(s - 1) + neighbour(s - 2)   mod P,
// six instructions, with no blend, and the K vectors' chains independent.
// The ramps at both ends of the wavefront mask lanes outside [1, hi] and
// the last cell of even columns, as the block step does.
//
// Checked against the column sweep on random grids with every band
// position, and on grids of a million rows.
#include "column_wavefront.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

#include "hexpaths/case.hpp"

namespace hexpaths::detail {
namespace {

#if defined(__x86_64__)

#define HEXPATHS_INLINE __attribute__((always_inline)) inline

template <std::size_t V>
struct Lanes;

template <>
struct Lanes<16> {
  typedef std::uint32_t Vec __attribute__((vector_size(64)));
  typedef std::int32_t Mask __attribute__((vector_size(64)));
  // Lane i takes lane i - 1 of v; lane 0 takes `head`.
  static HEXPATHS_INLINE Vec shift_in(Vec v, std::uint32_t head) {
    const Vec h = {head};
    return __builtin_shufflevector(v, h, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
  }
};
template <>
struct Lanes<8> {
  typedef std::uint32_t Vec __attribute__((vector_size(32)));
  typedef std::int32_t Mask __attribute__((vector_size(32)));
  static HEXPATHS_INLINE Vec shift_in(Vec v, std::uint32_t head) {
    const Vec h = {head};
    return __builtin_shufflevector(v, h, 8, 0, 1, 2, 3, 4, 5, 6);
  }
};

// x mod P for x < 2P.
template <class Vec>
HEXPATHS_INLINE Vec reduce2(Vec x) {
  const Vec less = x - kModulus;  // wraps above x when x < P
  return less < x ? less : x;
}

// The wavefront's registers: each vector's values of the last two steps,
// in two arrays that trade roles every step (the older one receives the
// new values, so nothing is copied), and vector K - 1's shifted in front
// of the source column's.
template <std::size_t V, std::size_t K>
struct State {
  using Vec = typename Lanes<V>::Vec;
  Vec a[K], b[K], g1, g2;
};

// Where a step records the counts of one row in every column: the row, the
// first and last step at which each vector's lanes pass it, and the
// output (column y + j at index j - 1).
template <std::size_t K>
struct Capture {
  std::int64_t row = 0;
  std::int64_t first[K] = {}, last[K] = {};
  std::uint32_t* out = nullptr;
};

// Step s: `cur` holds the values of step s - 1, `old` those of s - 2 and
// receives those of step s. With masked, lanes outside rows [1, hi] become
// 0, and so do the last cells of even columns once computed.
template <std::size_t V, std::size_t K, bool masked, bool capturing>
HEXPATHS_INLINE void step(typename Lanes<V>::Vec (&cur)[K], typename Lanes<V>::Vec (&old)[K],
                          typename Lanes<V>::Vec& g1, typename Lanes<V>::Vec& g2, const std::uint32_t* __restrict prev,
                          std::int64_t s, std::int64_t last, const typename Lanes<V>::Vec (&lag)[K],
                          const typename Lanes<V>::Mask (&even)[K], std::int64_t n, std::int64_t lo, std::int64_t hi,
                          std::uint32_t* __restrict next, const Capture<K>& capture) {
  using Vec = typename Lanes<V>::Vec;
  // From the last vector down, so that old[k - 1] is still step s - 2's
  // when vector k reads it. The inflow is reduced apart from the running
  // value: one addition and one reduction on each vector's chain.
#pragma GCC unroll 8
  for (std::size_t k = K - 1; k > 0; --k) old[k] = reduce2(cur[k] + reduce2(cur[k - 1] + old[k - 1]));
  old[0] = reduce2(cur[0] + reduce2(g1 + g2));
  Vec(&fresh)[K] = old;
  if constexpr (capturing) {
    for (std::size_t k = 0; k < K; ++k)
      if (s >= capture.first[k] && s <= capture.last[k])
        for (std::size_t i = 0; i < V; ++i)
          if (s - static_cast<std::int64_t>(lag[k][i]) == capture.row) capture.out[k + i * K] = fresh[k][i];
  }
  const std::int64_t out_row = s - last;
  if constexpr (masked) {
    if (out_row >= lo && out_row <= hi) next[out_row] = fresh[K - 1][V - 1];
    // One unsigned comparison for rows in [1, hi]: rows - 1 < hi, where
    // rows below 1 wrap far above. (Written as masks of the value type, so
    // that the compiler keeps them in vector registers.)
    const Vec steps = Vec{} + static_cast<std::uint32_t>(s), below = Vec{} + static_cast<std::uint32_t>(hi),
              last_row = Vec{} + static_cast<std::uint32_t>(n);
#pragma GCC unroll 8
    for (std::size_t k = 0; k < K; ++k) {
      const Vec rows = steps - lag[k];
      const Vec inside = reinterpret_cast<Vec>(rows - 1u < below);
      const Vec dead = reinterpret_cast<Vec>(rows == last_row) & reinterpret_cast<const Vec&>(even[k]);
      fresh[k] &= inside & ~dead;
    }
  } else {
    next[out_row] = fresh[K - 1][V - 1];
  }
  g2 = g1;
  g1 = Lanes<V>::shift_in(fresh[K - 1], prev[s]);
}

template <std::size_t V, std::size_t K, bool capturing>
HEXPATHS_INLINE void run(const std::uint32_t* __restrict prev, std::int64_t y, std::int64_t n, std::int64_t lo,
                         std::int64_t hi, std::uint32_t* __restrict next, std::int64_t capture_row,
                         std::uint32_t* captured) {
  using Vec = typename Lanes<V>::Vec;
  using Mask = typename Lanes<V>::Mask;
  constexpr std::size_t C = K * V;
  // offset[j]: how many rows column y + j runs behind column y (row r of
  // column y + j is computed at step r + offset[j]).
  std::int64_t offset[C + 1];
  offset[0] = 0;
  for (std::size_t j = 1; j <= C; ++j)
    offset[j] = offset[j - 1] + ((y + static_cast<std::int64_t>(j) - 1) % 2 != 0 ? 2 : 1);
  Vec lag[K];
  Mask even[K];  // lanes whose column is even: its last cell passes nothing on
  for (std::size_t k = 0; k < K; ++k) {
    for (std::size_t i = 0; i < V; ++i) lag[k][i] = static_cast<std::uint32_t>(offset[1 + k + i * K]);
    even[k] = (y + 1 + static_cast<std::int64_t>(k)) % 2 == 0 ? ~Mask{} : Mask{};
  }
  const std::int64_t first = offset[1], last = offset[C];
  const std::int64_t begin = lo + first, end = hi + last;
  // Before its first step every column is above its band: zeros, and the
  // source column's rows in lane 0 of the shifted vectors.
  State<V, K> st{};  // a: step begin - 1, b: step begin - 2, all zeros
  st.g1 = Lanes<V>::shift_in(Vec{}, prev[begin - 1]);
  st.g2 = Lanes<V>::shift_in(Vec{}, prev[begin - 2]);
  Capture<K> capture;
  if constexpr (capturing) {
    capture.row = capture_row, capture.out = captured;
    for (std::size_t k = 0; k < K; ++k)
      capture.first[k] = capture_row + lag[k][0], capture.last[k] = capture_row + lag[k][V - 1];
  }
  // Unmasked steps: every lane's row in [1, hi - 1]. Steps go in pairs, a
  // and b trading roles.
  const std::int64_t body_begin = std::max(begin, last + 1), body_end = hi - 1 + first;
  std::int64_t s = begin;
  bool a_is_cur = true;
  const auto one = [&](auto masked) {
    if (a_is_cur)
      step<V, K, decltype(masked)::value, capturing>(st.a, st.b, st.g1, st.g2, prev, s, last, lag, even, n, lo, hi,
                                                     next, capture);
    else
      step<V, K, decltype(masked)::value, capturing>(st.b, st.a, st.g1, st.g2, prev, s, last, lag, even, n, lo, hi,
                                                     next, capture);
    a_is_cur = !a_is_cur;
    ++s;
  };
  while (s <= end && s < body_begin) one(std::true_type{});
  if (!a_is_cur && s <= body_end) one(std::false_type{});
  for (; s + 1 <= body_end; s += 2) {
    step<V, K, false, capturing>(st.a, st.b, st.g1, st.g2, prev, s, last, lag, even, n, lo, hi, next, capture);
    step<V, K, false, capturing>(st.b, st.a, st.g1, st.g2, prev, s + 1, last, lag, even, n, lo, hi, next, capture);
  }
  while (s <= body_end) one(std::false_type{});
  while (s <= end) one(std::true_type{});
}

#define HEXPATHS_WAVEFRONT(target_name, lanes, vectors)                                                       \
  __attribute__((target(target_name))) void wavefront_##lanes##_##vectors(                                    \
      const std::uint32_t* __restrict prev, std::int64_t y, std::int64_t n, std::int64_t lo, std::int64_t hi, \
      std::uint32_t* __restrict next, std::int64_t capture_row, std::uint32_t* captured) {                    \
    if (captured != nullptr)                                                                                  \
      run<lanes, vectors, true>(prev, y, n, lo, hi, next, capture_row, captured);                             \
    else                                                                                                      \
      run<lanes, vectors, false>(prev, y, n, lo, hi, next, 0, nullptr);                                       \
  }

HEXPATHS_WAVEFRONT("avx512f", 16, 2)
HEXPATHS_WAVEFRONT("avx512f", 16, 4)
HEXPATHS_WAVEFRONT("avx512f", 16, 8)
HEXPATHS_WAVEFRONT("avx2", 8, 8)
HEXPATHS_WAVEFRONT("avx2", 8, 4)

bool has_avx512() { return __builtin_cpu_supports("avx512f"); }
bool has_avx2() { return __builtin_cpu_supports("avx2"); }

#else

bool has_avx512() { return false; }
bool has_avx2() { return false; }

#endif

}  // namespace

bool wavefront_available(Wavefront w) {
  switch (w) {
    case Wavefront::kNone:
    case Wavefront::kChosen:
      return false;
    case Wavefront::kAvx2By4:
    case Wavefront::kAvx2By8:
      return has_avx2();
    case Wavefront::kAvx512By2:
    case Wavefront::kAvx512By4:
    case Wavefront::kAvx512By8:
      return has_avx512();
  }
  return false;
}

std::int64_t wavefront_columns(Wavefront w) {
  switch (w) {
    case Wavefront::kNone:
    case Wavefront::kChosen:
      return 0;
    case Wavefront::kAvx2By8:
      return 64;
    case Wavefront::kAvx2By4:
      return 32;
    case Wavefront::kAvx512By2:
      return 32;
    case Wavefront::kAvx512By4:
      return 64;
    case Wavefront::kAvx512By8:
      return 128;
  }
  return 0;
}

Wavefront narrower(Wavefront w) {
  switch (w) {
    case Wavefront::kAvx512By8:
      return Wavefront::kAvx512By4;
    case Wavefront::kAvx512By4:
      return Wavefront::kAvx512By2;
    case Wavefront::kAvx2By8:
      return Wavefront::kAvx2By4;
    default:
      return Wavefront::kNone;
  }
}

Wavefront choose_wavefront(std::int64_t rows) {
  // Measured: on shorter bands the ramps at both ends of a step cost more
  // than the width gains.
  if (has_avx512())
    return rows >= 4'096   ? Wavefront::kAvx512By8
           : rows >= 1'024 ? Wavefront::kAvx512By4
           : rows >= 48    ? Wavefront::kAvx512By2
                           : Wavefront::kNone;
  if (has_avx2()) return rows >= 1'024 ? Wavefront::kAvx2By8 : rows >= 48 ? Wavefront::kAvx2By4 : Wavefront::kNone;
  return Wavefront::kNone;
}

void step_wavefront(Wavefront w, const std::uint32_t* prev, std::int64_t y, std::int64_t n, std::int64_t lo,
                    std::int64_t hi, std::uint32_t* next, std::int64_t capture_row, std::uint32_t* captured) {
  assert(wavefront_available(w) && 1 <= lo && lo <= hi && hi <= n && y >= 1);
  assert(captured == nullptr || (1 <= capture_row && capture_row <= hi));
#if defined(__x86_64__)
  switch (w) {
    case Wavefront::kAvx2By8:
      return wavefront_8_8(prev, y, n, lo, hi, next, capture_row, captured);
    case Wavefront::kAvx2By4:
      return wavefront_8_4(prev, y, n, lo, hi, next, capture_row, captured);
    case Wavefront::kAvx512By2:
      return wavefront_16_2(prev, y, n, lo, hi, next, capture_row, captured);
    case Wavefront::kAvx512By4:
      return wavefront_16_4(prev, y, n, lo, hi, next, capture_row, captured);
    case Wavefront::kAvx512By8:
      return wavefront_16_8(prev, y, n, lo, hi, next, capture_row, captured);
    case Wavefront::kNone:
    case Wavefront::kChosen:
      break;
  }
#else
  (void)prev, (void)y, (void)n, (void)lo, (void)hi, (void)next, (void)capture_row, (void)captured;
#endif
}

}  // namespace hexpaths::detail
