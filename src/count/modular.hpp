// Internal: arithmetic modulo the prime for the count's long and tall
// routes: products and powers, Berlekamp–Massey, polynomial products
// (Karatsuba), the Bostan–Mori coefficient extraction and Lagrange
// interpolation on consecutive points.
//
// Checked by the count's tests, which hold both routes to the plain sweep
// and to each other, and by direct tests of each piece on small inputs.
#pragma once

#include <cstdint>
#include <vector>

#include "hexpaths/case.hpp"

namespace hexpaths::modular {

using Poly = std::vector<std::uint32_t>;  // coefficients, lowest first, each below kModulus

inline std::uint32_t add(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t s = x + y;
  return s >= kModulus ? s - kModulus : s;
}
inline std::uint32_t sub(std::uint32_t x, std::uint32_t y) { return x >= y ? x - y : x + kModulus - y; }
inline std::uint32_t mul(std::uint32_t x, std::uint32_t y) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * y % kModulus);
}

// x^e mod the prime. Complexity: O(log e).
std::uint32_t power(std::uint32_t x, std::uint64_t e);

// 1 / x mod the prime. Constraints: x != 0. Complexity: O(log kModulus).
std::uint32_t inverse(std::uint32_t x);

// The shortest recurrence that `s` satisfies: C with C[0] = 1 and
// sum_j C[j] s[i - j] = 0 for every i >= C.size() - 1 within s. Exact for a
// sequence of order L when s holds at least 2L terms.
// Complexity: O(|s| × L).
Poly berlekamp_massey(const std::vector<std::uint32_t>& s);

// The product a × b. Complexity: O(n^1.59) for n = max(|a|, |b|).
Poly multiply(const Poly& a, const Poly& b);

// [x^k] p(x) / q(x). Constraints: q[0] != 0; |p| < |q|.
// Complexity: O(M(|q|) log k).
std::uint32_t coefficient_of_fraction(Poly p, Poly q, std::uint64_t k);

// Term k of the linearly recurrent sequence whose first terms are `s`
// (at least twice its order): Berlekamp–Massey, then Bostan–Mori.
// Complexity: O(|s|^2 + M(|s|) log k).
std::uint32_t recurrent_term(const std::vector<std::uint32_t>& s, std::uint64_t k);

// Evaluates polynomials given by their values at 0, 1, ..., count - 1
// (Lagrange interpolation on consecutive points), for every count up to
// the one it was made for.
class Interpolator {
 public:
  // Constraints: 1 <= max_count < kModulus. Complexity: O(max_count).
  explicit Interpolator(std::size_t max_count);

  // p(t) for the polynomial p of degree below `count` with p(i) =
  // values[i], t given modulo the prime. Constraints: 1 <= count <=
  // max_count. Complexity: O(count).
  std::uint32_t operator()(const std::uint32_t* values, std::size_t count, std::uint32_t t) const;

 private:
  std::vector<std::uint32_t> inverse_factorial_;
  mutable std::vector<std::uint32_t> suffix_;
};

}  // namespace hexpaths::modular
