#include "hexpaths/package.hpp"

#include <algorithm>
#include <cassert>
#include <fmt/format.h>

#include "embedded_package.hpp"
#include "hexpaths/case_text.hpp"
#include "hexpaths/count.hpp"
#include "hexpaths/svg.hpp"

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

std::string problem_yaml(const PackageOptions& options) {
  // The name is quoted as a YAML double-quoted scalar.
  std::string name;
  for (const char c : options.name) {
    if (c == '"' || c == '\\') name += '\\';
    name += c;
  }
  return fmt::format(
      "problem_format_version: legacy\n"
      "name: \"{}\"\n"
      "source: hexpaths\n"
      "license: permission\n"
      "rights_owner: hexpaths\n"
      "validation: default\n"
      "limits:\n"
      "  memory: 1024\n"
      "  output: 8\n",
      name);
}

}  // namespace

std::vector<PackageFile> package_files(const PackageOptions& options, const std::vector<PackageCase>& secret) {
  assert(options.time_limit > 0 && options.name.find('\n') == std::string::npos);
  std::vector<PackageFile> files;
  files.push_back({"problem.yaml", problem_yaml(options)});
  files.push_back({"domjudge-problem.ini", fmt::format("timelimit = {:g}\n", options.time_limit)});
  for (const detail::EmbeddedFile& file : detail::embedded_package_files())
    files.push_back({std::string(file.path), std::string(file.bytes)});
  for (std::size_t i = 0; i < std::size(kSamples); ++i) {
    const Case& k = kSamples[i];
    const std::string stem = "data/sample/" + case_name(i + 1, std::size(kSamples));
    files.push_back({stem + ".in", input_text(k)});
    files.push_back({stem + ".ans", answer_text(count_paths(k))});
    files.push_back({stem + ".svg", render_svg(k)});
  }
  for (std::size_t i = 0; i < secret.size(); ++i) {
    const std::string stem = "data/secret/" + case_name(i + 1, secret.size());
    files.push_back({stem + ".in", secret[i].input});
    files.push_back({stem + ".ans", secret[i].answer});
  }
  std::sort(files.begin(), files.end(), [](const PackageFile& x, const PackageFile& y) { return x.path < y.path; });
  return files;
}

}  // namespace hexpaths
