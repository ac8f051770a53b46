// hexgen: writes the twenty case pairs 1.in/1.out ... 20.in/20.out into the
// current directory. Prints nothing on success; on a file that cannot be
// written it names the file and the reason and exits 1.
//
// Arguments are ignored, as scripts that call it rely on, with three
// exceptions that a newcomer's first probe tries: -h, --help and --version
// print and write no case file (a probe must never overwrite hand-made ones).
#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/random_case.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: hexgen\n"
    "Writes the twenty cases 1.in/1.out ... 20.in/20.out of the hexagonal path-counting task\n"
    "into the current directory, replacing files of those names; the same bytes on every run.\n"
    "Other arguments are ignored. See hexgen(1).\n"
    "Exit status: 0 all forty files written; 1 a file could not be written (named on stderr).\n";

// Prints text on standard output; 0, or 1 with the reason when it cannot.
int print_only(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    fmt::print(stderr, "hexgen: cannot write to standard output: {}\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") return print_only(kUsage);
    if (arg == "--version") return print_only("hexgen " HEXPATHS_VERSION "\n");
  }
  hexpaths::CrtRand rand;
  try {
    for (int i = 1; i <= hexpaths::kCaseCount; ++i)
      hexpaths::write_case_pair("", i, hexpaths::random_accepted_case(i, rand));
  } catch (const hexpaths::FileError& error) {
    fmt::print(stderr, "hexgen: {}\n", error.what());
    return 1;
  }
  return 0;
}
