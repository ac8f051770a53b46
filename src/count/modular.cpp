#include "modular.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

namespace hexpaths::modular {
namespace {

constexpr std::uint64_t kSquare = static_cast<std::uint64_t>(kModulus) * kModulus;
// Sums of products lose this when they reach it, four products at a time,
// so that they stay below 8 P^2 < 2^63 (signed, for the vectorizer's
// compare).
constexpr std::int64_t kFour = static_cast<std::int64_t>(4 * kSquare);
// Schoolbook product into `out` (na + nb - 1 entries), for small sizes.
// A product of two residues is below P^2 (about 2^60), so sums take four
// products at a time, then lose 4 P^2 if they reach it: they stay below
// 8 P^2 < 2^63, and the inner loop is a plain multiply-add that the
// compiler vectorizes (cloned for AVX-512 and AVX2, chosen at start-up).
__attribute__((target_clones("avx512f", "avx2", "default"))) void schoolbook(const std::uint32_t* a, std::size_t na,
                                                                             const std::uint32_t* b, std::size_t nb,
                                                                             std::uint64_t* sums, std::uint32_t* out) {
  std::fill(sums, sums + na + nb - 1, 0);
  for (std::size_t first = 0; first < na; first += 4) {
    const std::size_t last = std::min(na, first + 4);
    for (std::size_t i = first; i < last; ++i) {
      const std::uint64_t x = a[i];
      std::uint64_t* row = sums + i;
      for (std::size_t j = 0; j < nb; ++j) row[j] += x * b[j];
    }
    auto* signed_sums = reinterpret_cast<std::int64_t*>(sums);
    for (std::size_t k = first; k < last + nb - 1; ++k) signed_sums[k] -= signed_sums[k] >= kFour ? kFour : 0;
  }
  for (std::size_t i = 0; i + 1 < na + nb; ++i) out[i] = static_cast<std::uint32_t>(sums[i] % kModulus);
}

// The square of a (n entries) into `out`: each product a_i a_j with i < j
// once, doubled at the end, and the squares a_i^2; half the products of
// schoolbook(a, n, a, n). Sums stay below 8 P^2 as there, so twice them and
// a square more still fit in 64 bits.
__attribute__((target_clones("avx512f", "avx2", "default"))) void schoolbook_square(const std::uint32_t* a,
                                                                                    std::size_t n, std::uint64_t* sums,
                                                                                    std::uint32_t* out) {
  std::fill(sums, sums + 2 * n - 1, 0);
  for (std::size_t first = 0; first < n; first += 4) {
    const std::size_t last = std::min(n, first + 4);
    for (std::size_t i = first; i < last; ++i) {
      const std::uint64_t x = a[i];
      std::uint64_t* row = sums + i;
      for (std::size_t j = i + 1; j < n; ++j) row[j] += x * a[j];
    }
    auto* signed_sums = reinterpret_cast<std::int64_t*>(sums);
    for (std::size_t k = first; k < last + n - 1; ++k) signed_sums[k] -= signed_sums[k] >= kFour ? kFour : 0;
  }
  for (std::size_t k = 0; k + 1 < 2 * n; ++k) {
    std::uint64_t twice = 2 * sums[k];
    if (k % 2 == 0) twice += static_cast<std::uint64_t>(a[k / 2]) * a[k / 2];
    out[k] = static_cast<std::uint32_t>(twice % kModulus);
  }
}

constexpr std::size_t kKaratsubaCutoff = 96;

// Scratch space for one product: Karatsuba takes from it as it recurses.
struct Scratch {
  std::vector<std::uint32_t> words;
  std::vector<std::uint64_t> sums;
  std::size_t used = 0;
  std::uint32_t* take(std::size_t count) {
    assert(used + count <= words.size());
    used += count;
    return words.data() + used - count;
  }
};

// out[0, 2n - 1) = a[0, n) × b[0, n); a square when a == b, which stays
// one down the recursion.
void karatsuba(const std::uint32_t* a, const std::uint32_t* b, std::size_t n, std::uint32_t* out, Scratch& scratch) {
  const bool square = a == b;
  if (n <= kKaratsubaCutoff) {
    if (square)
      schoolbook_square(a, n, scratch.sums.data(), out);
    else
      schoolbook(a, n, b, n, scratch.sums.data(), out);
    return;
  }
  const std::size_t mark = scratch.used, low = n / 2, high = n - low;
  // a = a0 + x^low a1, b = b0 + x^low b1 (a1, b1 have `high` terms).
  std::uint32_t* sa = scratch.take(high);
  std::uint32_t* sb = square ? sa : scratch.take(high);
  std::uint32_t* z1 = scratch.take(2 * high - 1);
  std::uint32_t *z0 = out, *z2 = out + 2 * low;  // the outer parts land in place
  for (std::size_t i = 0; i < high; ++i) sa[i] = i < low ? add(a[i], a[low + i]) : a[low + i];
  if (!square)
    for (std::size_t i = 0; i < high; ++i) sb[i] = i < low ? add(b[i], b[low + i]) : b[low + i];
  karatsuba(sa, sb, high, z1, scratch);
  karatsuba(a, b, low, z0, scratch);
  out[2 * low - 1] = 0;
  karatsuba(a + low, b + low, high, z2, scratch);
  for (std::size_t i = 0; i < 2 * low - 1; ++i) z1[i] = sub(z1[i], z0[i]);
  for (std::size_t i = 0; i < 2 * high - 1; ++i) z1[i] = sub(z1[i], z2[i]);
  for (std::size_t i = 0; i < 2 * high - 1; ++i) out[low + i] = add(out[low + i], z1[i]);
  scratch.used = mark;
}

}  // namespace

std::uint32_t power(std::uint32_t x, std::uint64_t e) {
  std::uint32_t result = 1;
  for (; e > 0; e >>= 1, x = mul(x, x))
    if (e & 1) result = mul(result, x);
  return result;
}

std::uint32_t inverse(std::uint32_t x) {
  assert(x % kModulus != 0);
  return power(x, kModulus - 2);
}

namespace {

// sum_j c[j] s[i - j] for j in [0, count), the terms read backwards from
// `s_end` (s[i - j] = s_end[-j]), modulo the prime. Sums stay below 8 P^2
// as in schoolbook, four terms at a time.
__attribute__((target_clones("avx512f", "avx2", "default"))) std::uint32_t dot_backwards(const std::uint32_t* c,
                                                                                         const std::uint32_t* s_end,
                                                                                         std::size_t count) {
  std::uint64_t lanes[4] = {0, 0, 0, 0};
  std::size_t j = 0;
  for (; j + 4 <= count; j += 4) {
    for (std::size_t l = 0; l < 4; ++l) {
      lanes[l] += static_cast<std::uint64_t>(c[j + l]) * s_end[-static_cast<std::ptrdiff_t>(j + l)];
      lanes[l] -= lanes[l] >= static_cast<std::uint64_t>(kFour) ? static_cast<std::uint64_t>(kFour) : 0;
    }
  }
  std::uint64_t sum = 0;
  for (std::size_t l = 0; l < 4; ++l) sum += lanes[l] % kModulus;
  for (; j < count; ++j) sum += static_cast<std::uint64_t>(c[j]) * s_end[-static_cast<std::ptrdiff_t>(j)] % kModulus;
  return static_cast<std::uint32_t>(sum % kModulus);
}

// target[j] -= factor × source[j] for j in [0, count), modulo the prime,
// with Shoup's precomputed quotient: no division in the loop.
__attribute__((target_clones("avx512f", "avx2", "default"))) void subtract_multiple(std::uint32_t* target,
                                                                                    const std::uint32_t* source,
                                                                                    std::size_t count,
                                                                                    std::uint32_t factor) {
  const auto quotient = static_cast<std::uint32_t>((static_cast<std::uint64_t>(factor) << 32) / kModulus);
  for (std::size_t j = 0; j < count; ++j) {
    const std::uint32_t x = source[j];
    const auto q = static_cast<std::uint32_t>((static_cast<std::uint64_t>(quotient) * x) >> 32);
    std::uint32_t product = factor * x - q * kModulus;  // factor x mod P, plus P at most
    product = product >= kModulus ? product - kModulus : product;
    const std::uint32_t t = target[j];
    target[j] = t >= product ? t - product : t + kModulus - product;
  }
}

}  // namespace

Poly berlekamp_massey(const std::vector<std::uint32_t>& s) {
  Poly c{1}, b{1}, previous;
  std::size_t length = 0, shift = 1;
  std::uint32_t last_inverse = 1;  // of the discrepancy when b was taken
  c.reserve(s.size() / 2 + 2), b.reserve(s.size() / 2 + 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::uint32_t discrepancy = dot_backwards(c.data(), s.data() + i, std::min(length + 1, c.size()));
    if (discrepancy == 0) {
      ++shift;
      continue;
    }
    const std::uint32_t factor = mul(discrepancy, last_inverse);
    const bool lengthen = 2 * length <= i;
    if (lengthen) previous = c;
    if (c.size() < b.size() + shift) c.resize(b.size() + shift, 0);
    subtract_multiple(c.data() + shift, b.data(), b.size(), factor);
    if (lengthen) {
      length = i + 1 - length;
      std::swap(b, previous);
      last_inverse = inverse(discrepancy);
      shift = 1;
    } else {
      ++shift;
    }
  }
  c.resize(length + 1, 0);
  return c;
}

Poly multiply(const Poly& a, const Poly& b) {
  if (a.empty() || b.empty()) return {};
  if (std::min(a.size(), b.size()) <= kKaratsubaCutoff) {
    Poly out(a.size() + b.size() - 1);
    std::vector<std::uint64_t> sums(out.size());
    schoolbook(a.data(), a.size(), b.data(), b.size(), sums.data(), out.data());
    return out;
  }
  const std::size_t n = std::max(a.size(), b.size());
  const bool square = &a == &b;
  Poly pa(a), pb(square ? Poly{} : b), out(2 * n - 1);
  pa.resize(n, 0), pb.resize(square ? 0 : n, 0);
  // Each level takes 4 high - 1 words, high <= n / 2 + 1: under 2n + 4 a level.
  Scratch scratch{std::vector<std::uint32_t>(4 * n + 64), std::vector<std::uint64_t>(2 * kKaratsubaCutoff), 0};
  karatsuba(pa.data(), square ? pa.data() : pb.data(), n, out.data(), scratch);
  out.resize(a.size() + b.size() - 1);
  return out;
}

namespace {

// The even- and odd-indexed coefficients of p: p(x) = even(x^2) + x odd(x^2).
std::pair<Poly, Poly> split(const Poly& p) {
  Poly even((p.size() + 1) / 2), odd(p.size() / 2);
  for (std::size_t i = 0; i < p.size(); ++i) (i % 2 == 0 ? even : odd)[i / 2] = p[i];
  return {even, odd};
}

// x - y, entry by entry, over the longer of the two.
Poly difference(Poly x, const Poly& y) {
  if (x.size() < y.size()) x.resize(y.size(), 0);
  for (std::size_t i = 0; i < y.size(); ++i) x[i] = sub(x[i], y[i]);
  return x;
}

// x × t (shift by one place).
Poly times_t(Poly x) {
  x.insert(x.begin(), 0u);
  return x;
}

}  // namespace

std::uint32_t coefficient_of_fraction(Poly p, Poly q, std::uint64_t k) {
  assert(!q.empty() && q[0] != 0 && p.size() < q.size());
  p.resize(q.size() - 1, 0);
  // Bostan–Mori: p/q = p(x) q(-x) / (q(x) q(-x)), whose denominator is even;
  // keep the half of the numerator whose parity matches k, and halve k.
  // With p = pe(x^2) + x po(x^2) and q = qe(x^2) + x qo(x^2):
  //   q(x) q(-x) = qe^2 - t qo^2                  (t = x^2),
  //   p(x) q(-x) = (pe qe - t po qo) + x (po qe - pe qo),
  // four products of half the size instead of two of the whole.
  while (k > 0 && !p.empty()) {
    const auto [pe, po] = split(p);
    const auto [qe, qo] = split(q);
    const Poly numerator = k % 2 == 0 ? difference(multiply(pe, qe), times_t(multiply(po, qo)))
                                      : difference(multiply(po, qe), multiply(pe, qo));
    const Poly denominator = difference(multiply(qe, qe), times_t(multiply(qo, qo)));
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = i < numerator.size() ? numerator[i] : 0;
    for (std::size_t i = 0; i < q.size(); ++i) q[i] = i < denominator.size() ? denominator[i] : 0;
    k >>= 1;
  }
  return p.empty() ? 0 : mul(p[0], inverse(q[0]));
}

std::uint32_t recurrent_term(const std::vector<std::uint32_t>& s, std::uint64_t k) {
  if (k < s.size()) return s[static_cast<std::size_t>(k)];
  const Poly q = berlekamp_massey(s);
  const std::size_t order = q.size() - 1;
  if (order == 0) return 0;
  // The generating function of s is p(x) / q(x) with p = (s × q) mod x^order.
  Poly head(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(order));
  Poly p = multiply(head, q);
  p.resize(order);
  return coefficient_of_fraction(std::move(p), q, k);
}

Interpolator::Interpolator(std::size_t max_count) : inverse_factorial_(max_count), suffix_(max_count + 1) {
  assert(max_count >= 1 && max_count < kModulus);
  std::uint32_t factorial = 1;
  for (std::size_t i = 1; i < max_count; ++i) factorial = mul(factorial, static_cast<std::uint32_t>(i));
  inverse_factorial_[max_count - 1] = inverse(factorial);
  for (std::size_t i = max_count - 1; i > 0; --i)
    inverse_factorial_[i - 1] = mul(inverse_factorial_[i], static_cast<std::uint32_t>(i));
}

std::uint32_t Interpolator::operator()(const std::uint32_t* values, std::size_t count, std::uint32_t t) const {
  assert(count >= 1 && count <= inverse_factorial_.size());
  if (t < count) return values[t];
  // p(t) = sum_i values[i] prod_{j != i} (t - j) / (i - j), where the
  // denominator is i! (count - 1 - i)! (-1)^(count - 1 - i).
  suffix_[count] = 1;
  for (std::size_t i = count; i-- > 0;) suffix_[i] = mul(suffix_[i + 1], sub(t, static_cast<std::uint32_t>(i)));
  std::uint32_t result = 0, prefix = 1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t weight =
        mul(mul(prefix, suffix_[i + 1]), mul(inverse_factorial_[i], inverse_factorial_[count - 1 - i]));
    const std::uint32_t term = mul(values[i], weight);
    result = (count - 1 - i) % 2 == 0 ? add(result, term) : sub(result, term);
    prefix = mul(prefix, sub(t, static_cast<std::uint32_t>(i)));
  }
  return result;
}

}  // namespace hexpaths::modular
