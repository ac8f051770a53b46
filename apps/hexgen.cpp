// hexgen: writes the twenty case pairs 1.in/1.out ... 20.in/20.out into the
// current directory. Takes no arguments, prints nothing on success; on a file
// that cannot be written it names the file and the reason and exits 1.
#include <fmt/format.h>

#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/random_case.hpp"

int main() {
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
