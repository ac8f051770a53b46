#include "hexpaths/cases/case_text.hpp"

#include <charconv>
#include <initializer_list>

namespace hexpaths {
namespace {

// Appends the numbers separated by single spaces, then a LF.
void append_line(std::string& out, std::initializer_list<std::int64_t> numbers) {
  char buffer[24];
  const char* separator = "";
  for (const std::int64_t value : numbers) {
    out += separator;
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    separator = " ";
  }
  out += '\n';
}

}  // namespace

std::string input_text(const Case& k) {
  std::string out;
  append_line(out, {k.n, k.m});
  append_line(out, {k.a, k.b, k.c, k.d});
  return out;
}

std::string answer_text(std::uint32_t count) {
  std::string out;
  append_line(out, {count});
  return out;
}

}  // namespace hexpaths
