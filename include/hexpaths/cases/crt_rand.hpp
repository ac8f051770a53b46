// The random source of the generator: the linear congruential generator of
// the Windows C runtime's rand(), unseeded. Written out here, not taken from
// the C library, because every C library's rand differs; with this one every
// platform and compiler draws the cases the Windows build draws.
//
// Checked against the runtime's published first outputs 41, 18467, 6334, ...
#pragma once

#include <cstdint>

namespace hexpaths {

class CrtRand {
 public:
  // Largest value rand() returns.
  static constexpr int kMax = 0x7FFF;

  // Next value of the sequence, in [0, kMax]: bits 16 to 30 of the new state
  // after state = state * 214013 + 2531011 (mod 2^32). The state starts at 1.
  // Complexity: O(1).
  int rand() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

 private:
  std::uint32_t state_ = 1;
};

}  // namespace hexpaths
