/*
 * Tests read_case and read_answer, each of which returns either the parsed value or a ReadError
 * holding a line number and a message. Well-formed texts, including CRLF line ends and values up
 * to INT64_MAX, must parse to exactly the expected Case. Each malformed text must give exactly its
 * listed error. expect_errors runs such a table through any reader and stops checking at the first
 * text that parses instead of failing.
 */
#include "hexpaths/case_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using hexpaths::Case;
using hexpaths::ReadError;

// Each text of the table must give exactly its error.
template <class Reader, std::size_t N>
void expect_errors(Reader read, const std::pair<std::string, ReadError> (&table)[N]) {
  for (const auto& [text, expected] : table) {
    const auto result = read(text);
    // The assertion comes first because std::get on the wrong alternative throws
    // std::bad_variant_access.
    ASSERT_TRUE(std::holds_alternative<ReadError>(result)) << text;
    EXPECT_EQ(std::get<ReadError>(result), expected) << text;
  }
}

TEST(CaseReaderTest, ReadsWellFormedCases) {
  const std::pair<std::string, Case> table[] = {
      {"5 5\n1 1 5 5\n", {5, 5, 1, 1, 5, 5}},
      {"5 5\r\n1 1 5 5\r\n", {5, 5, 1, 1, 5, 5}},  // made on Windows
      {"5 5\r\n1 1 5 5\n", {5, 5, 1, 1, 5, 5}},
      {"1 1\n1 1 1 1\n", {1, 1, 1, 1, 1, 1}},
      {"9223372036854775807 3\n9223372036854775807 1 1 3\n", {INT64_MAX, 3, INT64_MAX, 1, 1, 3}},
  };
  for (const auto& [text, expected] : table) {
    const auto result = hexpaths::read_case(text);
    // The streamed message is evaluated only when the assertion fails, so std::get<ReadError> runs
    // only when the result does hold an error.
    ASSERT_TRUE(std::holds_alternative<Case>(result)) << text << std::get<ReadError>(result).message;
    EXPECT_EQ(std::get<Case>(result), expected) << text;
  }
}

TEST(CaseReaderTest, RejectsMalformedCases) {
  const std::pair<std::string, ReadError> table[] = {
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
  expect_errors(hexpaths::read_case, table);
}

TEST(CaseReaderTest, ReadsAnswers) {
  EXPECT_EQ(std::get<std::int64_t>(hexpaths::read_answer("580\n")), 580);
  // CRLF line ends are accepted for answers too. Zero is a valid answer, whereas counts must be at
  // least 1.
  EXPECT_EQ(std::get<std::int64_t>(hexpaths::read_answer("0\r\n")), 0);
  const std::pair<std::string, ReadError> table[] = {
      {"", {1, "missing line: expected the answer here"}},
      {"580", {1, "the last line has no line end"}},
      {"580\n\n", {2, "unexpected text after the last line"}},
      {"580 1\n", {1, "expected the end of the line after the answer, found a space"}},
      {"0580\n", {1, "the answer has a leading zero: 0580"}},
      {"-1\n", {1, "expected the answer, found '-'"}},
  };
  expect_errors(hexpaths::read_answer, table);
}

}  // namespace
