// hexpaths package: the data set as a problem package that judges import.
#include "hexpaths/package/package.hpp"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "case_input.hpp"
#include "commands.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/package/package_output.hpp"
#include "hexpaths/package/setter_submissions.hpp"

namespace hexpaths::commands {
namespace {

namespace fs = std::filesystem;

// True when replacing `output` would remove the data set's directory `data`
// (the output is that directory or holds it).
bool holds_data_set(const std::string& output, const std::string& data) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(output, error))) return false;
  const fs::path out = fs::weakly_canonical(output, error);
  const fs::path dir = fs::weakly_canonical(data, error);
  if (error) return false;
  const auto [out_end, dir_at] = std::mismatch(out.begin(), out.end(), dir.begin(), dir.end());
  return out_end == out.end();
}

}  // namespace

int package(const PackageCommand& options, Streams io) {
  auto loaded = load_checked_cases(options.data, io, kFailed);
  if (const int* status = std::get_if<int>(&loaded)) return *status;
  std::vector<PackageCase> secret;
  for (const CheckedCase& c : std::get<std::vector<CheckedCase>>(loaded)) {
    // Package text files end their lines with LF alone.
    for (const auto& [file, bytes] : {std::pair{c.name + ".in", &c.input}, std::pair{c.name + ".ans", &c.answer}})
      if (bytes->find('\r') != std::string::npos) {
        io.err << "hexpaths: " << shown(options.data) << ": " << shown(file)
               << ": CR LF line ends; a problem package takes LF only\n";
        return kFailed;
      }
    if (c.name == kRandomCaseName) {
      io.err << "hexpaths: " << shown(options.data) << ": " << shown(c.name + ".in")
             << ": the package names its random case so; rename this one\n";
      return kFailed;
    }
    secret.push_back({c.name, c.input, c.answer});
  }
  if (options.force && holds_data_set(options.output, options.data)) {
    io.err << "hexpaths: cannot write " << shown(options.output)
           << ": it holds the data set, which --force would remove\n";
    return kFailed;
  }
  PackageOptions settings{options.name,
                          options.time_limit,
                          options.format == "2025-09" ? PackageFormat::k2025_09 : PackageFormat::kLegacy,
                          !options.no_edge_cases,
                          options.source,
                          options.author,
                          options.rights_owner,
                          options.license};
  if (const std::string error = metadata_error(settings); !error.empty()) {
    io.err << "hexpaths: " << error << '\n';
    return kFailed;
  }
  std::vector<PackageFile> files = package_files(settings, secret);
  try {
    if (!options.submissions.empty())
      files = package_files(settings, secret, read_submissions(options.submissions, settings.format, files));
    write_package(files, options.output, options.force);
  } catch (const FileError& error) {
    io.err << "hexpaths: " << error.what() << '\n';
    return kFailed;
  }
  const PackageOutput kind = package_output(options.output);
  if (!is_short_name(kind.base))
    io.err << "hexpaths: warning: " << shown(kind.base)
           << " is not a short name of lowercase letters and digits ([a-z0-9]+), as the package format asks of a "
           << (kind.zip ? "zip file's base name" : "package's directory")
           << "; problemtools refuses such a directory\n";
  const auto secret_inputs = std::count_if(files.begin(), files.end(), [](const PackageFile& file) {
    return file.path.starts_with("data/secret/") && file.path.ends_with(".in");
  });
  io.out << "wrote " << shown(options.output) << ": " << files.size() << " files, " << secret_inputs
         << " secret cases\n";
  return finish_output(io);
}

}  // namespace hexpaths::commands
