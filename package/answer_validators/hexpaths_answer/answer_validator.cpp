// Answer validator of the hexagonal path-counting task: reads an answer
// file on standard input (the test case's input file is its first
// argument, not needed here); exits 42 when it is one number in
// 0 .. 1000000006, decimal without sign or leading zero, followed by a LF
// and nothing else, and 43, with the reason on standard error, when not.
// It takes `--constraints_file PATH` as the input validator does, and
// writes nothing there: `bt constraints` warns of every bound that no case
// reaches, and no answer of the data reaches 1000000006 (one case in about
// a billion would), so the range is checked here but not reported.
// Self-contained: a judge compiles this file alone.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

int main() {
  constexpr long long kLargest = 1000000006;  // the modulus 1000000007 less one
  const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  const char* reason = nullptr;
  long long value = 0;
  if (digits == 0)
    reason = "expected a number";
  else if (digits > 1 && text[0] == '0')
    reason = "a leading zero";
  else if (digits > 10)
    reason = "the number is above 1000000006";
  else if (text.substr(digits) != "\n")
    reason = "expected a LF right after the number, and nothing after it";
  if (reason == nullptr) {
    value = std::stoll(text.substr(0, digits));
    if (value > kLargest) reason = "the number is above 1000000006";
  }
  if (reason != nullptr) {
    std::fprintf(stderr, "invalid answer: %s\n", reason);
    return 43;
  }
  return 42;
}
