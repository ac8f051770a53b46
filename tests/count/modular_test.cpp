// The modular arithmetic of the count's long and tall routes, piece by
// piece on small inputs, each against the plainest computation of the same
// thing written here: schoolbook products, step-by-step recurrences, series
// division term by term, Horner's rule and 2 × 2 matrix powers.
#include "count/modular.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

namespace modular = hexpaths::modular;
using modular::Poly;
constexpr std::uint64_t P = hexpaths::kModulus;

std::uint32_t times(std::uint64_t x, std::uint64_t y) { return static_cast<std::uint32_t>(x * y % P); }
std::uint32_t plus(std::uint64_t x, std::uint64_t y) { return static_cast<std::uint32_t>((x + y) % P); }
std::uint32_t minus(std::uint64_t x, std::uint64_t y) { return static_cast<std::uint32_t>((x + P - y) % P); }

Poly random_poly(std::size_t size, std::mt19937_64& random) {
  Poly p(size);
  for (auto& c : p) c = static_cast<std::uint32_t>(random() % P);
  return p;
}

Poly schoolbook(const Poly& a, const Poly& b) {
  if (a.empty() || b.empty()) return {};
  Poly out(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) out[i + j] = plus(out[i + j], times(a[i], b[j]));
  return out;
}

// s[i] = sum_{j=1..L} r[j-1] s[i-j] from the first L terms, out to `count`.
std::vector<std::uint32_t> unroll(const Poly& r, std::vector<std::uint32_t> s, std::size_t count) {
  while (s.size() < count) {
    std::uint32_t next = 0;
    for (std::size_t j = 1; j <= r.size(); ++j) next = plus(next, times(r[j - 1], s[s.size() - j]));
    s.push_back(next);
  }
  return s;
}

TEST(ModularTest, PowerAndInverseAgreeWithRepeatedProducts) {
  for (const std::uint32_t x : {0u, 1u, 2u, 3u, 1000u, static_cast<std::uint32_t>(P - 1), 123456789u}) {
    std::uint32_t expected = 1;
    for (std::uint64_t e = 0; e < 70; ++e) {
      EXPECT_EQ(modular::power(x, e), expected) << x << "^" << e;
      expected = times(expected, x);
    }
    if (x == 0) continue;
    EXPECT_EQ(modular::power(x, P - 1), 1u) << x;  // Fermat
    EXPECT_EQ(times(modular::inverse(x), x), 1u) << x;
  }
}

TEST(ModularTest, MultiplyMatchesSchoolbook) {
  std::mt19937_64 random(7);
  // Both sides of the Karatsuba cutoff (96 terms), uneven sizes, and the
  // largest residues, whose sums grow fastest.
  const std::pair<std::size_t, std::size_t> sizes[] = {{0, 3},     {1, 1},     {1, 5},     {3, 7},
                                                       {95, 96},   {96, 96},   {97, 97},   {97, 40},
                                                       {130, 257}, {200, 200}, {383, 385}, {500, 501}};
  for (const auto& [na, nb] : sizes) {
    const Poly a = random_poly(na, random), b = random_poly(nb, random);
    EXPECT_EQ(modular::multiply(a, b), schoolbook(a, b)) << na << " x " << nb;
    const Poly top_a(na, static_cast<std::uint32_t>(P - 1)), top_b(nb, static_cast<std::uint32_t>(P - 1));
    EXPECT_EQ(modular::multiply(top_a, top_b), schoolbook(top_a, top_b)) << na << " x " << nb << ", all P - 1";
  }
  for (const std::size_t n : {1u, 50u, 96u, 97u, 300u}) {  // a square goes its own way
    const Poly a = random_poly(n, random);
    EXPECT_EQ(modular::multiply(a, a), schoolbook(a, a)) << n << " squared";
  }
}

TEST(ModularTest, BerlekampMasseyRecoversKnownRecurrences) {
  // Fibonacci: s[i] = s[i-1] + s[i-2], so C = 1 - x - x^2.
  EXPECT_EQ(modular::berlekamp_massey({0, 1, 1, 2, 3, 5, 8, 13}), (Poly{1, P - 1, P - 1}));
  // Powers of 3: C = 1 - 3x.
  EXPECT_EQ(modular::berlekamp_massey({1, 3, 9, 27, 81, 243}), (Poly{1, P - 3}));
  EXPECT_EQ(modular::berlekamp_massey({0, 0, 0, 0}), (Poly{1}));
  // Random recurrences of order L, from random first terms, given 2L and
  // 2L + 5 terms.
  std::mt19937_64 random(11);
  for (const std::size_t order : {1u, 2u, 5u, 40u, 150u}) {
    Poly r = random_poly(order, random);
    if (r.back() == 0) r.back() = 1;
    Poly expected{1};
    for (const std::uint32_t coefficient : r) expected.push_back(minus(0, coefficient));
    for (const std::size_t extra : {0u, 5u}) {
      const auto s = unroll(r, random_poly(order, random), 2 * order + extra);
      EXPECT_EQ(modular::berlekamp_massey(s), expected) << "order " << order << ", " << s.size() << " terms";
    }
  }
}

TEST(ModularTest, CoefficientOfFractionMatchesSeriesExpansion) {
  std::mt19937_64 random(13);
  for (const std::size_t q_size : {1u, 2u, 3u, 8u, 33u, 120u}) {
    for (const std::size_t p_size : {std::size_t{0}, q_size / 2, q_size - 1}) {
      const Poly p = random_poly(p_size, random);
      Poly q = random_poly(q_size, random);
      if (q[0] == 0) q[0] = 5;
      // c = p / q term by term: c[k] = (p[k] - sum_{j>=1} q[j] c[k-j]) / q[0].
      const std::uint32_t q0_inverse = modular::inverse(q[0]);
      std::vector<std::uint32_t> c;
      for (std::size_t k = 0; k <= 300; ++k) {
        std::uint32_t v = k < p.size() ? p[k] : 0;
        for (std::size_t j = 1; j < q.size() && j <= k; ++j) v = minus(v, times(q[j], c[k - j]));
        c.push_back(times(v, q0_inverse));
        ASSERT_EQ(modular::coefficient_of_fraction(p, q, k), c[k])
            << "|p| " << p_size << ", |q| " << q_size << ", k " << k;
      }
    }
  }
}

// F(k) mod P by powers of [[1, 1], [1, 0]], squared bit by bit.
std::uint32_t fibonacci(std::uint64_t k) {
  using Matrix = std::uint32_t[2][2];
  Matrix result = {{1, 0}, {0, 1}}, base = {{1, 1}, {1, 0}};
  const auto multiply_into = [](Matrix& x, const Matrix& y) {
    Matrix z;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) z[i][j] = plus(times(x[i][0], y[0][j]), times(x[i][1], y[1][j]));
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) x[i][j] = z[i][j];
  };
  for (; k > 0; k >>= 1) {
    if (k & 1) multiply_into(result, base);
    multiply_into(base, base);
  }
  return result[0][1];
}

TEST(ModularTest, RecurrentTermMatchesStepByStepAndMatrixPowers) {
  std::mt19937_64 random(17);
  const Poly r = random_poly(10, random);
  const auto s = unroll(r, random_poly(10, random), 2000);
  const std::vector<std::uint32_t> head(s.begin(), s.begin() + 20);
  for (const std::uint64_t k : {0ull, 5ull, 19ull, 20ull, 21ull, 64ull, 999ull, 1000ull, 1999ull})
    EXPECT_EQ(modular::recurrent_term(head, k), s[k]) << k;
  EXPECT_EQ(modular::recurrent_term({0, 0, 0, 0}, 1000), 0u);
  EXPECT_EQ(fibonacci(10), 55u);
  for (const std::uint64_t k : {90ull, 1000000ull, 1000000000000000000ull, ~0ull})
    EXPECT_EQ(modular::recurrent_term({0, 1, 1, 2}, k), fibonacci(k)) << k;
}

TEST(ModularTest, InterpolatorMatchesHorner) {
  std::mt19937_64 random(19);
  const modular::Interpolator interpolate(200);  // one table for every count below
  for (const std::size_t count : {1u, 2u, 3u, 10u, 100u, 200u}) {
    const Poly p = random_poly(count, random);  // degree count - 1
    const auto at = [&](std::uint64_t t) {
      std::uint32_t v = 0;
      for (std::size_t i = p.size(); i-- > 0;) v = plus(times(v, t), p[i]);
      return v;
    };
    std::vector<std::uint32_t> values;
    for (std::size_t i = 0; i < count; ++i) values.push_back(at(i));
    for (const std::uint64_t t : {std::uint64_t{0}, count - 1, count, count + 7, P - 1, random() % P})
      EXPECT_EQ(interpolate(values.data(), count, static_cast<std::uint32_t>(t)), at(t)) << count << " at " << t;
  }
}

}  // namespace
