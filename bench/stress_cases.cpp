// Writes the first N cases of a stress seed as input files, DIR/1.in ...
// DIR/N.in, so that a solution can be run on exactly the cases hexpaths
// stress picks, without it: the baseline of bench/stress_throughput.sh.
// Usage: stress_cases N SEED DIR (DIR must exist).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/case_text.hpp"
#include "hexpaths/stress/stress.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: stress_cases N SEED DIR\n");
    return 2;
  }
  const unsigned long long count = std::strtoull(argv[1], nullptr, 10), seed = std::strtoull(argv[2], nullptr, 10);
  try {
    for (unsigned long long i = 0; i < count; ++i)
      hexpaths::write_file(std::string(argv[3]) + "/" + std::to_string(i + 1) + ".in",
                           hexpaths::input_text(hexpaths::stress::pick_case(seed, i, {}).k));
  } catch (const hexpaths::FileError& error) {
    std::fprintf(stderr, "stress_cases: %s\n", error.what());
    return 1;
  }
  return 0;
}
