// Strict readers of the two case files, as a validator of test data reads
// them: decimal numbers without sign or leading zeros, single spaces between
// them, each line ended by LF or CR LF, nothing after the last line.
//
// Checked by a table of malformed inputs and by fuzzing with libFuzzer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "hexpaths/case.hpp"

namespace hexpaths {

// What is wrong with a file, and on which line (1-based).
struct ReadError {
  int line = 0;
  std::string message;

  friend bool operator==(const ReadError&, const ReadError&) = default;
};

// Reads an input file: "n m" then "a b c d", with 1 <= a, c <= n and
// 1 <= b, d <= m. Numbers must fit in a signed 64-bit integer.
// Complexity: O(text size).
std::variant<Case, ReadError> read_case(std::string_view text);

// "name:line: message", or "name: message" for line 0. Complexity: O(size).
std::string located(const std::string& name, const ReadError& error);

// Why the count refuses the case `k` read from an input file, as an error
// of that file: on line 1 for the size of the grid, line 0 for the case as
// a whole; nothing when it takes it. Constraints: is_inside(k).
// Complexity: O(1).
std::optional<ReadError> check_case_limits(const Case& k);

// Reads an answer file: one number (below 2^63) and a line end.
// Complexity: O(text size).
std::variant<std::int64_t, ReadError> read_answer(std::string_view text);

}  // namespace hexpaths
