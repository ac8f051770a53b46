// Input validator of the hexagonal path-counting task. Reads one case on
// standard input; exits 42 when it is valid and 43, with the reason on
// standard error, when it is not. Given `--constraints_file PATH`, it also
// writes there the bounds it checked each number against, one line each:
// "location name hit_low hit_high value value low high" (the line BAPCtools
// reads for `bt constraints`, which merges the lines of all cases).
//
// Valid: exactly two lines, "n m" and "a b c d"; decimal numbers without
// sign or leading zeros, one space between them; each line ended by LF
// alone (package files have LF line ends; a CR is an error); nothing after
// the second line; 1 <= n, m <= 100, 1 <= a, c <= n, 1 <= b, d <= m.
// Self-contained: a judge compiles this file alone.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

namespace validator {

constexpr long long kMaxSide = 100;

// Walks the text; every read either succeeds or leaves a reason.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // A number of at most 18 digits (far beyond every bound here), without
  // sign or leading zero.
  bool number(const char* name, long long& value) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    const std::size_t digits = pos_ - start;
    if (digits == 0 && pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
      return fail(std::string(name) + " has a sign");
    if (digits == 0) return fail(std::string("expected ") + name);
    if (digits > 1 && text_[start] == '0') return fail(std::string(name) + " has a leading zero");
    if (digits > 18) return fail(std::string(name) + " is too large");
    value = 0;
    for (std::size_t i = start; i < pos_; ++i) value = value * 10 + (text_[i] - '0');
    return true;
  }

  bool space() {
    if (pos_ == text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
      return fail("the line ends before its last number");
    return literal(' ', "expected a single space");
  }

  bool line_end() {
    if (pos_ == text_.size()) return fail("no LF at the end of the line");
    if (text_[pos_] == '\r') return fail("CR before the line end; lines end with LF alone");
    if (text_[pos_] == ' ' && pos_ + 1 < text_.size() && text_[pos_ + 1] >= '0' && text_[pos_ + 1] <= '9')
      return fail("a number more than the line holds");
    if (text_[pos_] == ' ') return fail("a space at the end of the line");
    return literal('\n', "expected the end of the line");
  }

  bool at_end() { return pos_ == text_.size() || fail("unexpected text after the last line"); }

  bool fail(std::string reason) {
    if (reason_.empty()) reason_ = "line " + std::to_string(line_) + ": " + reason;
    return false;
  }

  const std::string& reason() const { return reason_; }
  void next_line() { ++line_; }

 private:
  bool literal(char c, const char* reason) {
    if (pos_ < text_.size() && text_[pos_] == c) return ++pos_, true;
    return fail(reason);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::string reason_;
};

bool in_range(Reader& reader, const char* name, long long value, long long high) {
  if (1 <= value && value <= high) return true;
  return reader.fail(std::string(name) + " " + std::to_string(value) + " is outside 1.." + std::to_string(high));
}

struct Numbers {
  long long n, m, a, b, c, d;
};

// Empty when `text` is a valid case, else why it is not; the numbers read
// go to `out`.
std::string validate(std::string_view text, Numbers& out) {
  if (text.empty()) return "an empty file";
  Reader r(text);
  long long &n = out.n, &m = out.m, &a = out.a, &b = out.b, &c = out.c, &d = out.d;
  const bool valid = r.number("n", n) && r.space() && r.number("m", m) && r.line_end() &&
                     in_range(r, "n", n, kMaxSide) && in_range(r, "m", m, kMaxSide) && (r.next_line(), true) &&
                     r.number("a", a) && r.space() && r.number("b", b) && r.space() && r.number("c", c) && r.space() &&
                     r.number("d", d) && r.line_end() && r.at_end() && in_range(r, "a", a, n) &&
                     in_range(r, "b", b, m) && in_range(r, "c", c, n) && in_range(r, "d", d, m);
  return valid ? std::string() : r.reason();
}

std::string validate(std::string_view text) {
  Numbers unused{};
  return validate(text, unused);
}

// The bounds each number of a valid case was checked against.
void write_constraints(const char* path, const Numbers& k) {
  std::ofstream out(path);
  const auto line = [&](const char* name, long long value, long long high) {
    out << "hexpaths_validator:" << name << ' ' << name << ' ' << (value == 1) << ' ' << (value == high) << ' ' << value
        << ' ' << value << " 1 " << high << '\n';
  };
  line("n", k.n, kMaxSide);
  line("m", k.m, kMaxSide);
  line("a", k.a, k.n);
  line("b", k.b, k.m);
  line("c", k.c, k.n);
  line("d", k.d, k.m);
}

}  // namespace validator

#ifndef HEXPATHS_VALIDATOR_NO_MAIN
int main(int argc, char** argv) {
  const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  validator::Numbers numbers{};
  const std::string reason = validator::validate(text, numbers);
  if (reason.empty()) {
    for (int i = 1; i + 1 < argc; ++i)
      if (std::strcmp(argv[i], "--constraints_file") == 0) validator::write_constraints(argv[i + 1], numbers);
    return 42;
  }
  std::fprintf(stderr, "invalid input: %s\n", reason.c_str());
  return 43;
}
#endif
