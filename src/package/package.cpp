// Lays the package out. Verified by the package tests (layout, keys, one
// title, names kept, the generators against hexgen's files, the invalid
// inputs against the validator, the same bytes twice) and by running the
// judge tools on both formats (see the table in docs/packages.md).
#include "hexpaths/package/package.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <set>

#include "hexpaths/cases/case_groups.hpp"
#include "hexpaths/cases/case_text.hpp"
#include "hexpaths/cases/edge_cases.hpp"
#include "hexpaths/cases/random_case.hpp"
#include "hexpaths/cases/svg.hpp"
#include "hexpaths/count/count.hpp"
#include "hexpaths/package/statement.hpp"
#include "hexpaths/task_limits.hpp"
#include "package/embedded_package.hpp"

namespace hexpaths {
namespace {

// Small cases a reader can follow by hand; neither is a generated case.
constexpr Case kSamples[] = {{2, 2, 1, 1, 2, 2}, {5, 5, 1, 1, 5, 5}};

// The random generator's rule, and the case it draws for `bt generate`:
// BAPCtools gives {seed} the last 31 bits of the SHA-512 digest of the rule
// as written (2090375488 for this one), and generators/stress_case.cpp
// draws this case for that seed (the package tests run it to hold the two
// together). It goes into data/secret so that `bt generate` finds the data
// it writes already there, while `bt fuzz` draws new seeds from the rule.
constexpr std::string_view kRandomRule = "stress_case.cpp {seed}";
constexpr Case kRandomCase{6, 3, 2, 3, 1, 3};

// The wrong answers that hexgen's twenty cases pass and only the edge cases
// reject: in a package without the edge cases they would be accepted.
constexpr std::array<std::string_view, 6> kEdgeOnlyMistakes = {
    "submissions/wrong_answer/end_left_of_start_swapped.cpp", "submissions/wrong_answer/equal_ends_no_path.cpp",
    "submissions/wrong_answer/same_column_swapped.cpp",       "submissions/wrong_answer/single_column_one.cpp",
    "submissions/wrong_answer/single_row_straight.cpp",       "submissions/wrong_answer/start_passes_on.cpp"};

constexpr std::array<InvalidInput, 14> kInvalidInputs{{
    {"row-out-of-range", "5 5\n6 1 5 5\n", "line 2: a 6 is outside 1..5"},
    {"column-out-of-range", "5 5\n1 1 5 6\n", "line 2: d 6 is outside 1..5"},
    {"rows-zero", "0 5\n1 1 1 5\n", "line 1: n 0 is outside 1..100"},
    {"rows-above-100", "101 5\n1 1 5 5\n", "line 1: n 101 is outside 1..100"},
    {"columns-zero", "5 0\n1 1 5 1\n", "line 1: m 0 is outside 1..100"},
    {"columns-above-100", "5 101\n1 1 5 5\n", "line 1: m 101 is outside 1..100"},
    {"leading-zero", "05 5\n1 1 5 5\n", "line 1: n has a leading zero"},
    {"sign", "5 5\n+1 1 5 5\n", "line 2: a has a sign"},
    {"missing-number", "5 5\n1 1 5\n", "line 2: the line ends before its last number"},
    {"extra-number", "5 5\n1 1 5 5 5\n", "line 2: a number more than the line holds"},
    {"crlf-line-ends", "5 5\r\n1 1 5 5\r\n", "line 1: CR before the line end; lines end with LF alone"},
    {"no-final-newline", "5 5\n1 1 5 5", "line 2: no LF at the end of the line"},
    {"trailing-space", "5 5 \n1 1 5 5\n", "line 1: a space at the end of the line"},
    {"empty-file", "", "an empty file"},
}};

constexpr std::string_view kLicenses[] = {"unknown",  "public domain", "cc0",       "cc by",
                                          "cc by-sa", "educational",   "permission"};

// Case number `i` (1-based) of `count`, zero-padded to at least two digits,
// so that names sort as text in case order.
std::string case_name(std::size_t i, std::size_t count) {
  const std::size_t width = std::max<std::size_t>(2, std::to_string(count).size());
  return fmt::format("{:0{}}", i, width);
}

bool is_number(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// problem.yaml: the keys of the format, the origin fields that are set.
std::string problem_yaml(const PackageOptions& options, const std::vector<PackageFile>& files) {
  const bool legacy = options.format == PackageFormat::kLegacy;
  std::string out = legacy ? "" : "problem_format_version: 2025-09\ntype: pass-fail\n";
  out += "name: " + yaml_quoted(options.name) + "\n";
  // The uuid follows the data (data_uuid), so the same data set keeps it.
  out += "uuid: " + data_uuid(files) + "\n";
  if (!options.source.empty()) out += "source: " + yaml_quoted(options.source) + "\n";
  if (!options.author.empty())
    out += legacy ? "author: " + yaml_quoted(options.author) + "\n"
                  : "credits:\n  authors: " + yaml_quoted(options.author) + "\n";
  if (!options.rights_owner.empty()) out += "rights_owner: " + yaml_quoted(options.rights_owner) + "\n";
  out += "license: " + options.license + "\n";
  // No problem_format_version in legacy: it is the default, and older
  // readers of the format do not know the key.
  if (legacy) out += "validation: default\n";
  out += "limits:\n";
  if (!legacy) out += fmt::format("  time_limit: {:g}\n", options.time_limit);
  out += fmt::format("  memory: {}\n  output: {}\n", kTaskMemoryMib, kTaskOutputMib);
  return out;
}

bool is_test_data(const std::string& path) {
  return path.starts_with("data/") && (path.ends_with(".in") || path.ends_with(".ans"));
}

// The inputs of hexgen's twenty cases, in order.
std::vector<std::string> hexgen_inputs() {
  std::vector<std::string> inputs;
  CrtRand rand;
  for (int i = 1; i <= kCaseCount; ++i) inputs.push_back(input_text(random_accepted_case(i, rand).k));
  return inputs;
}

// The write-up: the idea of the reference solution in a short page.
constexpr std::string_view kSolution = R"(\begin{frame}
\frametitle{\problemtitle}
\begin{itemize}
\item Moves never go left, and within a column they only go down, so count
  column by column, left to right, starting at column $b$.
\item In a column, the count of a cell is what flows in from the column to
  its left plus the count of the cell above it: one running sum, top to
  bottom.
\item Leaving an odd column, cell $x$ reaches rows $x - 1$ and $x$ of the
  next column; leaving an even one, rows $x$ and $x + 1$.
\item The bottom-row rule: in an even column, the cell of row $n$ hangs below
  the board and passes nothing on.
\item The answer is the count of $(c, d)$ when $d \ge b$, and $0$ when $d < b$.
\item $O(n m)$ time and $O(n)$ memory, every sum taken modulo
  $1\,000\,000\,007$.
\end{itemize}
\end{frame}
)";

// A line of generators.yaml for the case `name`: the rule that rebuilds it.
std::string yaml_rule(std::string_view name, std::string_view rule) {
  return fmt::format("      {}: {}\n", yaml_quoted(name), rule);
}

}  // namespace

std::span<const InvalidInput> invalid_inputs() { return kInvalidInputs; }

std::string metadata_error(const PackageOptions& options) {
  const bool legacy = options.format == PackageFormat::kLegacy;
  for (const auto& [flag, text] : {std::pair{"--source", &options.source}, std::pair{"--author", &options.author},
                                   std::pair{"--rights-owner", &options.rights_owner}})
    for (const char c : *text)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return fmt::format("{}: a control character", flag);
  if (std::find(std::begin(kLicenses), std::end(kLicenses), options.license) == std::end(kLicenses))
    return "--license: one of unknown, public domain, cc0, cc by, cc by-sa, educational, permission";
  if (options.license == "public domain") {
    if (!options.rights_owner.empty()) return "--rights-owner: a public domain problem has no rights owner";
  } else if (options.rights_owner.empty() && (!legacy || (options.author.empty() && options.source.empty()))) {
    return "--rights-owner: a problem under a license needs a rights owner";
  }
  return "";
}

std::string yaml_quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    assert(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string data_uuid(const std::vector<PackageFile>& files) {
  std::vector<const PackageFile*> data;
  for (const PackageFile& file : files)
    if (is_test_data(file.path)) data.push_back(&file);
  std::sort(data.begin(), data.end(), [](const PackageFile* x, const PackageFile* y) { return x->path < y->path; });
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  assert(context != nullptr);
  [[maybe_unused]] int ok = EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  for (const PackageFile* file : data) {
    const std::string head = fmt::format("{}{}{}{}", file->path, '\0', file->bytes.size(), '\0');
    ok &= EVP_DigestUpdate(context, head.data(), head.size());
    ok &= EVP_DigestUpdate(context, file->bytes.data(), file->bytes.size());
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  ok &= EVP_DigestFinal_ex(context, digest, &length);
  EVP_MD_CTX_free(context);
  assert(ok == 1 && length == 32);
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x80);  // version 8
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);  // variant 10
  std::string uuid;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) uuid += '-';
    uuid += fmt::format("{:02x}", digest[i]);
  }
  return uuid;
}

std::vector<PackageFile> package_files(const PackageOptions& options, const std::vector<PackageCase>& secret,
                                       const std::vector<PackageFile>& setter) {
  assert(options.time_limit > 0 && is_valid_problem_name(options.name) && metadata_error(options).empty());
  const bool legacy = options.format == PackageFormat::kLegacy;
  std::vector<PackageFile> files;
  for (const detail::EmbeddedFile& file : detail::embedded_package_files()) {
    const bool edge_only =
        std::find(kEdgeOnlyMistakes.begin(), kEdgeOnlyMistakes.end(), file.path) != kEdgeOnlyMistakes.end();
    if ((edge_only && !options.edge_cases) || (legacy && file.path.starts_with("answer_validators/"))) continue;
    files.push_back({std::string(file.path), std::string(file.bytes)});
  }
  for (const PackageFile& file : setter) {
    assert(file.path.starts_with("submissions/"));
    files.push_back(file);
  }

  std::string yaml =
      "# How `bt generate` (BAPCtools) rebuilds data/: case i of hexgen's data set from data_set_case.cpp,\n"
      "# the other inputs copied from the folders here, every answer from the reference solution.\n"
      "version: 2025-12\n"
      "solution: /submissions/accepted/reference.cpp\n"
      "data:\n";
  const auto add_copied = [&](const std::string& folder, const std::string& name, const std::string& input) {
    files.push_back({"generators/" + folder + "/" + name + ".in", input});
    yaml += fmt::format("      {}:\n        copy: {}/{}\n", yaml_quoted(name), folder, name);
  };

  std::vector<StatementSample> samples;
  yaml += fmt::format("  {}:\n    data:\n", kSampleGroup);
  for (std::size_t i = 0; i < std::size(kSamples); ++i) {
    const Case& k = kSamples[i];
    const std::string name = case_name(i + 1, std::size(kSamples));
    samples.push_back({input_text(k), answer_text(count_paths(k)), render_svg(k)});
    files.push_back({group_folder(kSampleGroup) + "/" + name + ".in", samples.back().input});
    files.push_back({group_folder(kSampleGroup) + "/" + name + ".ans", samples.back().answer});
    add_copied(kSampleGroup, name, samples.back().input);
  }

  std::vector<PackageCase> cases;
  std::size_t numbered = 0;
  for (const PackageCase& c : secret)
    if (is_number(c.name)) ++numbered;
  std::size_t number = 0;
  for (const PackageCase& c : secret)
    if (is_number(c.name)) cases.push_back({case_name(++number, numbered), c.input, c.answer});
  for (const PackageCase& c : secret)
    if (!is_number(c.name)) {
      assert(c.name != kRandomCaseName);
      cases.push_back(c);
    }
  if (options.edge_cases)
    for (const EdgeCase& edge : edge_cases()) {
      const std::string input = input_text(edge.k);
      const bool held = std::any_of(secret.begin(), secret.end(),
                                    [&](const PackageCase& c) { return c.name == edge.name || c.input == input; });
      if (!held) cases.push_back({edge.name, input, answer_text(count_paths(edge.k))});
    }
  cases.push_back({std::string(kRandomCaseName), input_text(kRandomCase), answer_text(count_paths(kRandomCase))});

  const std::vector<std::string> hexgen = hexgen_inputs();
  yaml += fmt::format("  {}:\n    data:\n", kSecretGroup);
  for (const PackageCase& c : cases) {
    files.push_back({group_folder(kSecretGroup) + "/" + c.name + ".in", c.input});
    files.push_back({group_folder(kSecretGroup) + "/" + c.name + ".ans", c.answer});
    const auto from_hexgen = std::find(hexgen.begin(), hexgen.end(), c.input);
    if (c.name == kRandomCaseName)
      yaml += yaml_rule(c.name, kRandomRule);
    else if (from_hexgen != hexgen.end())
      yaml += yaml_rule(c.name, fmt::format("data_set_case.cpp {}", from_hexgen - hexgen.begin() + 1));
    else
      add_copied(kSecretGroup, c.name, c.input);
  }
  // The legacy format has no place for invalid inputs: its tools take
  // every folder of data/ but sample and secret for an error.
  if (!legacy) {
    yaml += "  invalid_input:\n    data:\n";
    for (const InvalidInput& invalid : kInvalidInputs) {
      files.push_back({std::string("data/invalid_input/") + invalid.name + ".in", invalid.input});
      add_copied("invalid_input", invalid.name, invalid.input);
    }
  }
  files.push_back({"generators/generators.yaml", yaml});

  const std::string statement = legacy ? "problem_statement/" : "statement/";
  files.push_back({statement + "problem.en.tex", statement_latex(options.name, "sample-1.pdf")});
  files.push_back({statement + "sample-1.pdf", render_pdf(kSamples[0])});
  files.push_back({legacy ? "problem_statement/solution.en.tex" : "solution/solution.en.tex", std::string(kSolution)});
  // DOMjudge shows problem_statement/problem.html or problem.html; the
  // 2025-09 layout has no problem_statement/ folder.
  files.push_back({legacy ? "problem_statement/problem.html" : "problem.html", statement_html(options.name, samples)});
  if (legacy) files.push_back({"domjudge-problem.ini", fmt::format("timelimit = {:g}\n", options.time_limit)});
  files.push_back({"problem.yaml", problem_yaml(options, files)});
  std::sort(files.begin(), files.end(), [](const PackageFile& x, const PackageFile& y) { return x.path < y.path; });
  assert(std::adjacent_find(files.begin(), files.end(), [](const PackageFile& x, const PackageFile& y) {
           return x.path == y.path;
         }) == files.end());
  return files;
}

}  // namespace hexpaths
