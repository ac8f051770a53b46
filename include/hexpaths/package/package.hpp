// The problem package of this task, in the open problem package format that
// judges import, in its "legacy" version or its version 2025-09: its files
// laid out from a data set and the sources the project carries (validator,
// reference, known wrong answers, the statement's text), and written as a
// directory or a zip archive.
#pragma once

#include <span>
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
  bool edge_cases = true;  // add the edge cases and the wrong answers only they reject
  // problem.yaml's origin: each left out when empty (see metadata_error).
  std::string source = "hexpaths";
  std::string author;
  std::string rights_owner = "hexpaths";
  std::string license = "permission";
};

// What is wrong with the origin fields of `options` as problem.yaml takes
// them in its format, or "" when nothing is: the license one of "unknown",
// "public domain", "cc0", "cc by", "cc by-sa", "educational", "permission";
// each text without control characters; a rights owner (or, in the legacy
// format, an author or a source, which stand for it there) unless the
// license is "public domain", which takes none. Complexity: O(size).
std::string metadata_error(const PackageOptions& options);

// One case of the data set: its name (a number for a case of the numbered
// run, else the name it keeps) and the bytes of its input and answer files.
struct PackageCase {
  std::string name;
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

// The name of the secret case that the package's random generator draws
// with the seed BAPCtools gives it (see package_files).
inline constexpr std::string_view kRandomCaseName = "random-stress";

// Every file of the package, sorted by path:
// - problem.yaml: the name (quoted), the origin fields of `options` (legacy:
//   source, author, rights_owner, license; 2025-09: the same with the author
//   under credits.authors), memory and output limits, and `uuid`
//   (data_uuid); legacy adds `validation: default` and no format version;
//   2025-09 adds `problem_format_version: 2025-09`, `type: pass-fail` and
//   `limits.time_limit`;
// - legacy only: domjudge-problem.ini with the time limit;
// - the statement, problem_statement/ (legacy) or statement/ (2025-09)
//   problem.en.tex (statement_latex, with the first sample's picture beside
//   it as sample-1.pdf, render_pdf), solution.en.tex (legacy, beside the
//   statement) or solution/solution.en.tex (2025-09): the write-up; and
//   problem_statement/problem.html (legacy) or problem.html (2025-09)
//   (statement_html with both samples and their SVG pictures);
// - two sample cases (data/sample/01 and 02: the 2 × 2 grid from (1, 1)
//   to (2, 2) and the 5 × 5 grid from (1, 1) to (5, 5));
// - data/secret: the cases of `secret` whose names are numbers first, as
//   01.in / 01.ans … in order (zero-padded to at least two digits), then
//   the others under their own names in order, bytes unchanged; then, with
//   options.edge_cases, every edge case (edge_cases()) that `secret` holds
//   neither by name nor by input, under its name; then kRandomCaseName;
// - generators/: data_set_case.cpp (case i of hexgen's data set),
//   stress_case.cpp (a random case for a seed) and generators.yaml, which
//   lists every case of data/ in order with the rule that rebuilds it: a
//   secret input equal to hexgen's case i as `data_set_case.cpp i`,
//   kRandomCaseName as `stress_case.cpp {seed}`, every other input as a
//   copy of generators/<folder>/<name>.in (written there), the answers from
//   the reference;
// - 2025-09 only: data/invalid_input/ with one input for each rule of the
//   validator, named for it (invalid_inputs), listed in generators.yaml
//   too, and the answer validator (answer_validators/);
// - the input validator and the submissions: the reference, the wrong
//   answers any data set rejects and, with options.edge_cases, those only
//   the edge cases reject, then `setter` (files under submissions/, see
//   read_submissions).
// Constraints: is_valid_problem_name(options.name); options.time_limit >
// 0; metadata_error(options) empty; names in `secret` distinct case names,
// none kRandomCaseName; no path of `setter` one of the built-in ones.
// Complexity: O(size of the package) and the count of 20 hexgen cases.
std::vector<PackageFile> package_files(const PackageOptions& options, const std::vector<PackageCase>& secret,
                                       const std::vector<PackageFile>& setter = {});

// An input the validator must reject, named for the rule it breaks.
struct InvalidInput {
  const char* name;
  const char* input;
  const char* reason;  // what the validator says of it, after "invalid input: "
};

// One input for each rule of the validator, names distinct. Complexity: O(1).
std::span<const InvalidInput> invalid_inputs();

}  // namespace hexpaths
