/*
 * Tests read_case and read_answer. Well-formed texts, CRLF line ends included, must parse to the
 * expected Case or number, and each malformed text must give exactly its ReadError. The malformed
 * cases come from the table that malformed_cases() returns. expect_errors takes any iterable table
 * of text and error pairs, so it accepts that table as well as a local array.
 */
#include "hexpaths/cases/case_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "malformed_cases.hpp"

namespace {

using hexpaths::Case;
using hexpaths::ReadError;

// Each text of the table must give exactly its error.
template <class Reader, class Table>
void expect_errors(Reader read, const Table& table) {
  for (const auto& [text, expected] : table) {
    const auto result = read(text);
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
    // The error message is streamed only on failure, when the result does hold a ReadError.
    ASSERT_TRUE(std::holds_alternative<Case>(result)) << text << std::get<ReadError>(result).message;
    EXPECT_EQ(std::get<Case>(result), expected) << text;
  }
}

TEST(CaseReaderTest, RejectsMalformedCases) { expect_errors(hexpaths::read_case, malformed_cases()); }

TEST(CaseReaderTest, ReadsAnswers) {
  EXPECT_EQ(std::get<std::int64_t>(hexpaths::read_answer("580\n")), 580);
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
