// The bytes of the two case files. Lines end with a single LF on every
// platform, so a data set is byte-identical wherever it was made.
#pragma once

#include <cstdint>
#include <string>

#include "hexpaths/case.hpp"

namespace hexpaths {

// Input file: "n m\na b c d\n", decimal. Complexity: O(1).
std::string input_text(const Case& k);

// Answer file: "count\n", decimal. Complexity: O(1).
std::string answer_text(std::uint32_t count);

}  // namespace hexpaths
