#include "hexpaths/cases/case_reader.hpp"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <optional>

#include "hexpaths/count/count_route.hpp"

namespace hexpaths {
namespace {

// How a byte is shown in a message: 'x' when printable, byte 0xNN otherwise.
std::string describe(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  if (value >= 0x21 && value < 0x7F) return std::string("'") + byte + "'";
  if (value == ' ') return "a space";
  if (value == '\t') return "a tab";
  if (value == '\r') return "a carriage return";
  if (value == '\n') return "the end of the line";
  return fmt::format("byte 0x{:02X}", value);
}

// Walks the text line by line; each call reads one whole line of numbers.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  int line() const { return line_; }
  bool at_end() const { return pos_ == text_.size(); }

  // Reads line line() + 1 as exactly `names.size()` numbers and its line end.
  template <std::size_t N>
  std::optional<ReadError> read_line(const std::array<const char*, N>& names, std::array<std::int64_t, N>& values) {
    ++line_;
    if (at_end()) return fail(std::string("missing line: expected ") + names[0] + " here");
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0) {
        if (peek() != ' ') return fail(std::string("expected a space and then ") + names[i] + ", found " + found());
        ++pos_;
      }
      if (auto error = read_number(names[i], values[i])) return error;
    }
    if (peek() == ' ')
      return fail("expected the end of the line after " + std::string(names[N - 1]) + ", found a space");
    const bool carriage_return = peek() == '\r';
    if (carriage_return) ++pos_;
    if (peek() != '\n') {
      if (carriage_return) return fail("carriage return not followed by a line feed");
      if (at_end()) return fail("the last line has no line end");
      return fail("expected the end of the line, found " + found());
    }
    ++pos_;
    return std::nullopt;
  }

  ReadError fail(std::string message) const { return {line_, std::move(message)}; }

 private:
  int peek() const { return at_end() ? -1 : static_cast<unsigned char>(text_[pos_]); }
  std::string found() const { return at_end() ? "the end of the file" : describe(text_[pos_]); }

  std::optional<ReadError> read_number(const char* name, std::int64_t& value) {
    const std::size_t start = pos_;
    while (peek() >= '0' && peek() <= '9') ++pos_;
    const std::string_view digits = text_.substr(start, pos_ - start);
    if (digits.empty()) return fail(std::string("expected ") + name + ", found " + found());
    if (digits.size() > 1 && digits[0] == '0')
      return fail(std::string(name) + " has a leading zero: " + std::string(digits));
    value = 0;
    for (const char digit : digits) {
      const int d = digit - '0';
      if (value > (std::numeric_limits<std::int64_t>::max() - d) / 10) {
        const std::string shown = digits.size() > 24 ? std::string(digits.substr(0, 20)) + "..." : std::string(digits);
        return fail(std::string(name) + " " + shown + " is too large");
      }
      value = value * 10 + d;
    }
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 0;
};

std::optional<ReadError> check_end(const Cursor& cursor) {
  if (cursor.at_end()) return std::nullopt;
  return ReadError{cursor.line() + 1, "unexpected text after the last line"};
}

std::optional<ReadError> check_range(int line, const char* name, std::int64_t value, std::int64_t limit) {
  if (1 <= value && value <= limit) return std::nullopt;
  return ReadError{line, std::string(name) + " " + std::to_string(value) + " is outside 1.." + std::to_string(limit)};
}

}  // namespace

std::variant<Case, ReadError> read_case(std::string_view text) {
  Cursor cursor(text);
  std::array<std::int64_t, 2> size{};
  if (auto error = cursor.read_line(std::array{"the row count", "the column count"}, size)) return *error;
  if (size[0] < 1) return cursor.fail("the row count must be at least 1");
  if (size[1] < 1) return cursor.fail("the column count must be at least 1");
  std::array<std::int64_t, 4> cells{};
  if (auto error =
          cursor.read_line(std::array{"the start row", "the start column", "the end row", "the end column"}, cells))
    return *error;
  if (auto error = check_end(cursor)) return *error;
  const Case k{size[0], size[1], cells[0], cells[1], cells[2], cells[3]};
  for (auto error : {check_range(2, "start row", k.a, k.n), check_range(2, "start column", k.b, k.m),
                     check_range(2, "end row", k.c, k.n), check_range(2, "end column", k.d, k.m)})
    if (error) return *error;
  return k;
}

std::variant<std::int64_t, ReadError> read_answer(std::string_view text) {
  Cursor cursor(text);
  std::array<std::int64_t, 1> answer{};
  if (auto error = cursor.read_line(std::array{"the answer"}, answer)) return *error;
  if (auto error = check_end(cursor)) return *error;
  return answer[0];
}

std::string located(const std::string& name, const ReadError& error) {
  std::string text = name;
  if (error.line > 0) text += ':' + std::to_string(error.line);
  return text + ": " + error.message;
}

std::optional<ReadError> check_case_limits(const Case& k) {
  const auto refusal = check_count_limits(k);
  if (!refusal) return std::nullopt;
  return ReadError{refusal->reason == CountRefusal::kOutOfReach ? 0 : 1, refusal->message};
}

}  // namespace hexpaths
