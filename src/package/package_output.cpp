// Verified by the package tests: the zip against the directory, the same
// bytes twice and under another time zone, every refusal of the output rule
// with its message and nothing left behind.
#include "hexpaths/package/package_output.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "cases/write_all.hpp"
#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/shown.hpp"

namespace hexpaths {
namespace {

namespace fs = std::filesystem;

// 2000-01-01 00:00 as MS-DOS date and time fields: years since 1980 in bits
// 9–15, month in 5–8, day in 0–4; midnight is 0. Set as these fields, not as
// a time_t, which libzip would turn into local time.
constexpr zip_uint16_t kZipDate = (2000 - 1980) << 9 | 1 << 5 | 1;
constexpr zip_uint16_t kZipTime = 0;

[[noreturn]] void fail(const std::string& out, const std::string& reason) {
  throw FileError("cannot write " + shown(out) + ": " + reason);
}

// The folders of `files`, each once, parents first ("data", "data/sample").
std::set<std::string> folders(const std::vector<PackageFile>& files) {
  std::set<std::string> result;
  for (const PackageFile& file : files)
    for (std::size_t slash = file.path.find('/'); slash != std::string::npos; slash = file.path.find('/', slash + 1))
      result.insert(file.path.substr(0, slash));
  return result;
}

// Writes the files into the new directory `root`; the reason of the first
// failure, or "".
std::string write_directory(const std::string& root, const std::vector<PackageFile>& files) {
  if (::mkdir(root.c_str(), 0755) != 0) return std::strerror(errno);
  for (const std::string& folder : folders(files))
    if (::mkdir((root + "/" + folder).c_str(), 0755) != 0) return std::strerror(errno);
  for (const PackageFile& file : files) {
    const int fd = ::open((root + "/" + file.path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    int error = detail::write_all(fd, file.bytes);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return std::strerror(error);
  }
  return "";
}

// Writes the files as the new zip archive `path`; the reason of the first
// failure, or "".
std::string write_zip(const std::string& path, const std::vector<PackageFile>& files) {
  int code = 0;
  zip_t* archive = ::zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (archive == nullptr) {
    zip_error_t error;
    ::zip_error_init_with_code(&error, code);
    const std::string reason = ::zip_error_strerror(&error);
    ::zip_error_fini(&error);
    return reason;
  }
  std::string reason;
  const auto check = [&](zip_int64_t result) {
    if (result < 0 && reason.empty()) reason = ::zip_strerror(archive);
    return static_cast<zip_uint64_t>(result);
  };
  const auto stamp = [&](zip_int64_t index, mode_t mode) {
    if (index < 0) return;
    const auto at = static_cast<zip_uint64_t>(index);
    check(::zip_file_set_dostime(archive, at, kZipTime, kZipDate, 0));
    check(::zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(mode) << 16));
  };
  for (const std::string& folder : folders(files)) {
    const zip_int64_t index = ::zip_dir_add(archive, folder.c_str(), ZIP_FL_ENC_UTF_8);
    check(index);
    stamp(index, S_IFDIR | 0755);
  }
  for (const PackageFile& file : files) {
    zip_source_t* source = ::zip_source_buffer(archive, file.bytes.data(), file.bytes.size(), 0);
    if (source == nullptr) {
      check(-1);
      break;
    }
    const zip_int64_t index = ::zip_file_add(archive, file.path.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) ::zip_source_free(source);
    check(index);
    stamp(index, S_IFREG | 0644);
  }
  if (reason.empty() && ::zip_close(archive) == 0) return "";
  if (reason.empty()) reason = ::zip_strerror(archive);
  ::zip_discard(archive);
  return reason;
}

}  // namespace

PackageOutput package_output(std::string_view out) {
  const bool slash = out.ends_with('/');
  while (out.size() > 1 && out.ends_with('/')) out.remove_suffix(1);
  const std::size_t cut = out.rfind('/');
  std::string base(cut == std::string_view::npos ? out : out.substr(cut + 1));
  std::string lower = base;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const bool zip = !slash && lower.ends_with(".zip");
  if (zip) base.resize(base.size() - 4);
  return {zip, base};
}

bool is_short_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

void write_package(const std::vector<PackageFile>& files, const std::string& out, bool force) {
  const PackageOutput kind = package_output(out);
  std::string target = out;
  while (target.size() > 1 && target.ends_with('/')) target.pop_back();
  const fs::path path(target);
  const std::string last = path.filename().string();
  if (target.empty() || last.empty() || last == "." || last == "..")
    fail(out, "not a name for a new package; name one, like hexpaths or hexpaths.zip");
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code error;
  if (!fs::is_directory(parent, error)) fail(out, "there is no folder " + shown(parent.string()));
  const fs::file_status status = fs::symlink_status(path, error);
  const bool exists = fs::exists(status);
  const bool empty_directory = exists && fs::is_directory(status) && fs::is_empty(path, error) && !error;
  if (exists && !force && !(empty_directory && !kind.zip))
    fail(out, fs::is_directory(status) ? "a folder of that name exists and is not empty; --force replaces it"
                                       : "a file of that name exists; --force replaces it");

  const std::string temporary = (parent / fmt::format(".{}.{}.tmp", last, ::getpid())).string();
  std::string reason = kind.zip ? write_zip(temporary, files) : write_directory(temporary, files);
  // An existing output goes aside first and is removed once the new one is
  // in place; rename() alone would not replace a non-empty folder.
  const std::string aside = (parent / fmt::format(".{}.{}.old", last, ::getpid())).string();
  if (reason.empty() && exists && ::rename(target.c_str(), aside.c_str()) != 0) reason = std::strerror(errno);
  if (reason.empty() && ::rename(temporary.c_str(), target.c_str()) != 0) {
    reason = std::strerror(errno);
    if (exists) ::rename(aside.c_str(), target.c_str());
  }
  if (!reason.empty()) {
    fs::remove_all(temporary, error);
    fail(out, reason);
  }
  if (exists) fs::remove_all(aside, error);
}

}  // namespace hexpaths
