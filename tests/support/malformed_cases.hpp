// Malformed case files, each with the error the strict reader gives. The
// reader's tests hold it to them, and the package's validator must reject
// every one.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hexpaths/cases/case_reader.hpp"

inline std::vector<std::pair<std::string, hexpaths::ReadError>> malformed_cases() {
  // The NUL case is built with an explicit length of 12 because a plain literal would end at the
  // zero byte. The byte-order-mark literal is split because a hex escape would otherwise swallow
  // the following digit 5. 9223372036854775808 is one past the largest signed 64-bit value, and
  // the oversized column count shows only its first 20 digits before the dots.
  return {
      {"", {1, "missing line: expected the row count here"}},
      {"5 5\n", {2, "missing line: expected the start row here"}},
      {"5 5\n1 1 5 5", {2, "the last line has no line end"}},
      {"5 5\n1 1 5 5\n\n", {3, "unexpected text after the last line"}},
      {"5 5\n1 1 5 5\n1\n", {3, "unexpected text after the last line"}},
      {"5  5\n1 1 5 5\n", {1, "expected the column count, found a space"}},
      {" 5 5\n1 1 5 5\n", {1, "expected the row count, found a space"}},
      {"5 5 \n1 1 5 5\n", {1, "expected the end of the line after the column count, found a space"}},
      {"5 5 5\n1 1 5 5\n", {1, "expected the end of the line after the column count, found a space"}},
      {"5\n1 1 5 5\n", {1, "expected a space and then the column count, found the end of the line"}},
      {"5\t5\n1 1 5 5\n", {1, "expected a space and then the column count, found a tab"}},
      {"5 5\n1 1 5\n", {2, "expected a space and then the end column, found the end of the line"}},
      {"+5 5\n1 1 5 5\n", {1, "expected the row count, found '+'"}},
      {"5 5\n-1 1 5 5\n", {2, "expected the start row, found '-'"}},
      {"05 5\n1 1 5 5\n", {1, "the row count has a leading zero: 05"}},
      {"5 5\n1 1 00 5\n", {2, "the end row has a leading zero: 00"}},
      {"5 5x\n1 1 5 5\n", {1, "expected the end of the line, found 'x'"}},
      {"5 5\r1 1 5 5\n", {1, "carriage return not followed by a line feed"}},
      {"5 5\n1 1 5 5\r", {2, "carriage return not followed by a line feed"}},
      {std::string("5 5\n1 1 5 5\0", 12), {2, "expected the end of the line, found byte 0x00"}},
      {"\xEF\xBB\xBF"
       "5 5\n1 1 5 5\n",
       {1, "expected the row count, found byte 0xEF"}},
      {"9223372036854775808 5\n1 1 5 5\n", {1, "the row count 9223372036854775808 is too large"}},
      {"5 123456789012345678901234567890\n1 1 5 5\n", {1, "the column count 12345678901234567890... is too large"}},
      {"0 5\n1 1 5 5\n", {1, "the row count must be at least 1"}},
      {"5 0\n1 1 5 5\n", {1, "the column count must be at least 1"}},
      {"5 5\n0 1 5 5\n", {2, "start row 0 is outside 1..5"}},
      {"5 5\n1 6 5 5\n", {2, "start column 6 is outside 1..5"}},
      {"5 5\n1 1 9 5\n", {2, "end row 9 is outside 1..5"}},
      {"5 4\n1 1 5 5\n", {2, "end column 5 is outside 1..4"}},
  };
}
