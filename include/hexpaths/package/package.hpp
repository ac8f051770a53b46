// The problem package of this task, in the open problem package format that
// judges import, in its "legacy" version or its version 2025-09: its files
// laid out from a data set and the sources the project carries (validator,
// reference, known wrong answers, the statement's text), and written as a
// directory or a zip archive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hexpaths/task_limits.hpp"

namespace hexpaths {

enum class PackageFormat {
  kLegacy,  // problem_statement/, validation: default, time limit in domjudge-problem.ini
  k2025_09  // statement/, type: pass-fail, limits.time_limit and a uuid in problem.yaml
};

struct PackageOptions {
  std::string name = "Hexagonal Paths";  // the problem's name in problem.yaml and both statements
  double time_limit = kTaskTimeSeconds;  // seconds
  PackageFormat format = PackageFormat::kLegacy;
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

// `text` as a YAML double-quoted scalar (" and \ escaped).
// Constraints: no control character in text. Complexity: O(size).
std::string yaml_quoted(std::string_view text);

// A UUID (RFC 9562 version 8, lowercase 8-4-4-4-12 hex) made from the
// first 16 bytes of the SHA-256 digest of the test data of `files` (the
// .in and .ans files under data/), each taken in path order as its path, a
// NUL, its size in decimal, a NUL and its bytes; the version and variant
// bits set as the RFC asks. So the same data set keeps its uuid whatever
// the name, the time limit or the statement's wording.
// Complexity: O(size of those files).
std::string data_uuid(const std::vector<PackageFile>& files);

// Every file of the package, sorted by path:
// - problem.yaml: the name (quoted), source, license, rights owner, memory
//   and output limits; legacy adds `validation: default` and no format
//   version; 2025-09 adds `problem_format_version: 2025-09`,
//   `type: pass-fail`, `limits.time_limit` and `uuid` (data_uuid);
// - legacy only: domjudge-problem.ini with the time limit;
// - the statement, problem_statement/ (legacy) or statement/ (2025-09)
//   problem.en.tex (statement_latex), and problem_statement/problem.html
//   (legacy) or problem.html (2025-09) (statement_html with both samples);
// - two sample cases with their pictures (data/sample/01 and 02: the 2 × 2
//   grid from (1, 1) to (2, 2) and the 5 × 5 grid from (1, 1) to (5, 5));
// - `secret` as data/secret/01.in / 01.ans … in order (zero-padded to at
//   least two digits, bytes unchanged);
// - the input validator and the submissions, the same in both formats.
// Constraints: is_valid_problem_name(options.name); options.time_limit > 0.
// Complexity: O(size of the package).
std::vector<PackageFile> package_files(const PackageOptions& options, const std::vector<PackageCase>& secret);

}  // namespace hexpaths
