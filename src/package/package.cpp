// Lays the package out. Verified by the package tests (layout, keys, one
// title, the same bytes twice) and by running the judge tools on both
// formats (see the table in docs/packages.md).
#include "hexpaths/package/package.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cassert>

#include "hexpaths/cases/case_groups.hpp"
#include "hexpaths/cases/case_text.hpp"
#include "hexpaths/cases/svg.hpp"
#include "hexpaths/count/count.hpp"
#include "hexpaths/package/statement.hpp"
#include "hexpaths/task_limits.hpp"
#include "package/embedded_package.hpp"

namespace hexpaths {
namespace {

// Small cases a reader can follow by hand; neither is a generated case.
constexpr Case kSamples[] = {{2, 2, 1, 1, 2, 2}, {5, 5, 1, 1, 5, 5}};

// Case number `i` (1-based) of `count`, zero-padded to at least two digits,
// so that names sort as text in case order.
std::string case_name(std::size_t i, std::size_t count) {
  const std::size_t width = std::max<std::size_t>(2, std::to_string(count).size());
  return fmt::format("{:0{}}", i, width);
}

// The keys both formats share, after the name.
constexpr std::string_view kOrigin =
    "source: hexpaths\n"
    "license: permission\n"
    "rights_owner: hexpaths\n";
const std::string kLimits = fmt::format("  memory: {}\n  output: {}\n", kTaskMemoryMib, kTaskOutputMib);

std::string problem_yaml(const PackageOptions& options, const std::vector<PackageFile>& files) {
  const std::string name = "name: " + yaml_quoted(options.name) + "\n";
  if (options.format == PackageFormat::kLegacy)
    // No problem_format_version: legacy is the default, and older readers
    // of the format do not know the key.
    return fmt::format("{}{}validation: default\nlimits:\n{}", name, kOrigin, kLimits);
  return fmt::format(
      "problem_format_version: 2025-09\n"
      "type: pass-fail\n"
      "{}uuid: {}\n{}limits:\n  time_limit: {:g}\n{}",
      name, data_uuid(files), kOrigin, options.time_limit, kLimits);
}

bool is_test_data(const std::string& path) {
  return path.starts_with("data/") && (path.ends_with(".in") || path.ends_with(".ans"));
}

}  // namespace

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

std::vector<PackageFile> package_files(const PackageOptions& options, const std::vector<PackageCase>& secret) {
  assert(options.time_limit > 0 && is_valid_problem_name(options.name));
  const bool legacy = options.format == PackageFormat::kLegacy;
  std::vector<PackageFile> files;
  for (const detail::EmbeddedFile& file : detail::embedded_package_files())
    files.push_back({std::string(file.path), std::string(file.bytes)});
  std::vector<StatementSample> samples;
  for (std::size_t i = 0; i < std::size(kSamples); ++i) {
    const Case& k = kSamples[i];
    const std::string stem = group_folder(kSampleGroup) + "/" + case_name(i + 1, std::size(kSamples));
    samples.push_back({input_text(k), answer_text(count_paths(k)), render_svg(k)});
    files.push_back({stem + ".in", samples.back().input});
    files.push_back({stem + ".ans", samples.back().answer});
    files.push_back({stem + ".svg", samples.back().svg});
  }
  for (std::size_t i = 0; i < secret.size(); ++i) {
    const std::string stem = group_folder(kSecretGroup) + "/" + case_name(i + 1, secret.size());
    files.push_back({stem + ".in", secret[i].input});
    files.push_back({stem + ".ans", secret[i].answer});
  }
  files.push_back(
      {legacy ? "problem_statement/problem.en.tex" : "statement/problem.en.tex", statement_latex(options.name)});
  // DOMjudge shows problem_statement/problem.html or problem.html; the
  // 2025-09 layout has no problem_statement/ folder.
  files.push_back({legacy ? "problem_statement/problem.html" : "problem.html", statement_html(options.name, samples)});
  if (legacy) files.push_back({"domjudge-problem.ini", fmt::format("timelimit = {:g}\n", options.time_limit)});
  files.push_back({"problem.yaml", problem_yaml(options, files)});
  std::sort(files.begin(), files.end(), [](const PackageFile& x, const PackageFile& y) { return x.path < y.path; });
  return files;
}

}  // namespace hexpaths
