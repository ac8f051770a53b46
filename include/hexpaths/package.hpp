// The problem package of this task, in the open problem package format
// ("legacy" version) that judges import: its files laid out from a data set
// and the sources the project carries (validator, reference, known wrong
// answers, statement), and written as a directory or a zip archive.
#pragma once

#include <string>
#include <vector>

namespace hexpaths {

struct PackageOptions {
  std::string name = "Hexagonal paths";  // the problem's name in problem.yaml
  double time_limit = 1;                 // seconds, for domjudge-problem.ini
};

// One case of the data set: the bytes of its input and answer files.
struct PackageCase {
  std::string input, answer;
};

// A file of the package: its path inside it ('/'-separated) and bytes.
struct PackageFile {
  std::string path;
  std::string bytes;
};

// Every file of the package: problem.yaml, domjudge-problem.ini, the
// statement, two sample cases with their pictures (data/sample/01 and 02:
// the 2 × 2 grid from (1, 1) to (2, 2) and the 5 × 5 grid from (1, 1) to
// (5, 5)), `secret` as data/secret/01.in / 01.ans … in order (zero-padded to
// at least two digits, bytes unchanged), the input validator and the
// submissions, sorted by path.
// Constraints: options.name is one line; options.time_limit > 0.
// Complexity: O(size of the package).
std::vector<PackageFile> package_files(const PackageOptions& options, const std::vector<PackageCase>& secret);

}  // namespace hexpaths
