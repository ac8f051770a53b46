// A data set made into a problem package on disk: checks first, then the
// layout, then one write that appears whole or not at all.
#include "hexpaths/package/package_data_set.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/case_groups.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/package/package_output.hpp"
#include "hexpaths/package/setter_submissions.hpp"

namespace hexpaths {

// Answers true when `output` exists and, once both paths are resolved, each element of `output`
// begins `data`, so the data folder is the output itself or lies inside it. Example: output "pkg"
// and data "pkg/cases" resolve to "/w/pkg" and "/w/pkg/cases"; the mismatch runs past the end of
// the first, so the result is true.
bool holds_data_set(const std::string& output, const std::string& data) {
  namespace fs = std::filesystem;
  std::error_code error;
  // symlink_status does not follow a final link, so a dangling link still counts as existing; an
  // output that does not exist holds nothing.
  if (!fs::exists(fs::symlink_status(output, error))) return false;
  const fs::path out = fs::weakly_canonical(output, error);
  const fs::path dir = fs::weakly_canonical(data, error);
  // When a path cannot be resolved the answer is false, and the request goes on to the other
  // checks.
  if (error) return false;
  const auto [out_end, dir_at] = std::mismatch(out.begin(), out.end(), dir.begin(), dir.end());
  return out_end == out.end();
}

// Fails on the first problem found, in this order: case checks, the --force guard, metadata, then
// reading and writing. A FileError thrown while reading submissions or writing becomes a kFile
// failure.
Result<PackageWritten> package_data_set(const PackageRequest& request) {
  auto loaded = load_checked_cases(request.data);
  if (!loaded) return loaded.failure();
  std::vector<PackageCase> secret;
  for (const CheckedCase& c : *loaded) {
    // Package text files end their lines with LF alone.
    for (const auto& [file, bytes] : {std::pair{c.name + ".in", &c.input}, std::pair{c.name + ".ans", &c.answer}})
      if (bytes->find('\r') != std::string::npos)
        return Failure{FailureKind::kFinding,
                       shown(request.data) + ": " + shown(file) + ": CR LF line ends; a problem package takes LF only"};
    // This name is kept for the package's own random case, so a data set case of the same name
    // would clash with it.
    if (c.name == kRandomCaseName)
      return Failure{FailureKind::kFinding, shown(request.data) + ": " + shown(c.name + ".in") +
                                                ": the package names its random case so; rename this one"};
    secret.push_back({c.name, c.input, c.answer});
  }
  // Refused before anything is written, because replacing the output would remove the data set.
  if (request.force && holds_data_set(request.output, request.data))
    return Failure{FailureKind::kFile,
                   "cannot write " + shown(request.output) + ": it holds the data set, which --force would remove"};
  if (const std::string error = metadata_error(request.options); !error.empty())
    return Failure{FailureKind::kFinding, error};
  // Built once without submissions so read_submissions can refuse setter paths that clash with
  // these. It is then built again with the setter's files added.
  std::vector<PackageFile> files = package_files(request.options, secret);
  try {
    // The setter's names are checked against the built-in ones.
    if (!request.submissions.empty())
      files =
          package_files(request.options, secret, read_submissions(request.submissions, request.options.format, files));
    write_package(files, request.output, request.force);
  } catch (const FileError& error) {
    return Failure{FailureKind::kFile, error.what()};
  }
  // Only inputs under the secret group's folder are counted for the result, not every ".in" file
  // in the package.
  const std::string secret_folder = group_folder(kSecretGroup) + "/";
  const auto secret_inputs = std::count_if(files.begin(), files.end(), [&](const PackageFile& file) {
    return file.path.starts_with(secret_folder) && file.path.ends_with(".in");
  });
  return PackageWritten{files.size(), static_cast<std::size_t>(secret_inputs)};
}

}  // namespace hexpaths
