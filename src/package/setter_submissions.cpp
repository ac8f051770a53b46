// Verified by the package tests: a setter's folder packaged beside the
// built-in submissions in both formats, and every refusal with its message.
#include "hexpaths/package/setter_submissions.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/shown.hpp"

namespace hexpaths {
namespace {

namespace fs = std::filesystem;

// Throws a FileError; package_data_set catches it and returns a kFile failure.
[[noreturn]] void refuse(const fs::path& path, const std::string& reason) {
  throw FileError("cannot read " + shown(path.string()) + ": " + reason);
}

// A name of one letter or digit, or one with a letter or digit at both ends and only _ . - letters
// and digits between. Example: "a.py" and "sol_2" match; ".hidden" and "x-" do not.
bool is_package_name(const std::string& name) {
  static const std::regex pattern("[a-zA-Z0-9]([a-zA-Z0-9_.-]*[a-zA-Z0-9])?");
  return std::regex_match(name, pattern);
}

// Every regular file under `dir`, as paths relative to `root`.
void collect(const fs::path& root, const fs::path& dir, std::vector<fs::path>& found) {
  std::error_code error;
  // The error form is used so an unreadable folder gives a message naming it instead of a thrown
  // filesystem_error.
  fs::directory_iterator entries(dir, error);
  if (error) refuse(dir, error.message());
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!is_package_name(name))
      refuse(entry.path(), "not a name a package takes (letters, digits, _ . -, a letter or digit at both ends)");
    // The link itself is examined, not its target, so a symlink is neither a folder nor a file
    // here and is refused.
    const fs::file_status status = entry.symlink_status(error);
    // Subfolders are walked with the same `root`, so a nested file keeps its full path, as in
    // "accepted/py/a.py".
    if (fs::is_directory(status))
      collect(root, entry.path(), found);
    else if (fs::is_regular_file(status))
      found.push_back(entry.path().lexically_relative(root));
    else
      refuse(entry.path(), "neither a file nor a folder");
  }
}

}  // namespace

// Every entry at the top of `dir` must be a verdict folder of `format`. Every file beneath becomes
// "submissions/<relative path>", checked against the paths in `builtin`, and is returned in sorted
// path order.
std::vector<PackageFile> read_submissions(const std::string& dir, PackageFormat format,
                                          const std::vector<PackageFile>& builtin) {
  std::set<std::string> verdicts = {"accepted", "wrong_answer", "time_limit_exceeded", "run_time_error"};
  // The k2025_09 format accepts two more verdict folders than the base four.
  if (format == PackageFormat::k2025_09) verdicts.insert({"rejected", "brute_force"});
  const fs::path root(dir);
  std::error_code error;
  if (!fs::is_directory(root, error)) refuse(root, error ? error.message() : "not a folder");
  std::vector<fs::path> found;
  // If opening the folder fails, the iterator equals the end and the loop is skipped; the error
  // set here is checked after the loop.
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (!verdicts.contains(name) || !fs::is_directory(entry.symlink_status(error))) {
      std::string list;
      // The set keeps the verdicts sorted, so the message lists them alphabetically.
      for (const std::string& verdict : verdicts) list += (list.empty() ? "" : ", ") + verdict;
      refuse(entry.path(), "not a verdict folder of this format (" + list + ")");
    }
    collect(root, entry.path(), found);
  }
  if (error) refuse(root, error.message());
  // Verdict folders that exist but hold no files are refused too.
  if (found.empty()) refuse(root, "no submission in its verdict folders");
  // Sorting makes the file order, and so the package, independent of the order the directory
  // listing returns.
  std::sort(found.begin(), found.end());

  std::set<std::string> taken;
  for (const PackageFile& file : builtin) taken.insert(file.path);
  std::vector<PackageFile> files;
  for (const fs::path& relative : found) {
    const std::string path = "submissions/" + relative.generic_string();
    // A clash with a built-in submission is refused rather than overwritten.
    if (taken.contains(path)) refuse(root / relative, "the package has a submission of that name already");
    std::ifstream in(root / relative, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // eof is expected after reading to the end; any other failed state means the file could not be
    // read.
    if (!in.good() && !in.eof()) refuse(root / relative, "cannot be read");
    files.push_back({path, std::move(bytes)});
  }
  return files;
}

}  // namespace hexpaths
