#include "hexpaths/package_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "hexpaths/case_files.hpp"
#include "hexpaths/shown.hpp"

namespace hexpaths {
namespace {

namespace fs = std::filesystem;

// 2000-01-01 00:00 UTC: a fixed time stamp for every zip entry.
constexpr time_t kZipTime = 946684800;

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

// Writes the files into the fresh directory `root`; the reason of the
// first failure, or "".
std::string fill(const std::string& root, const std::vector<PackageFile>& files) {
  for (const std::string& folder : folders(files))
    if (::mkdir((root + "/" + folder).c_str(), 0755) != 0) return std::strerror(errno);
  for (const PackageFile& file : files) {
    const int fd = ::open((root + "/" + file.path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    std::string_view left = file.bytes;
    int error = 0;
    while (!left.empty() && error == 0) {
      const ssize_t written = ::write(fd, left.data(), left.size());
      if (written < 0 && errno != EINTR) error = errno;
      if (written > 0) left.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return std::strerror(error);
  }
  return "";
}

}  // namespace

void write_package_directory(const std::vector<PackageFile>& files, const std::string& out) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(out, error);
  if (fs::exists(status) && !(fs::is_directory(status) && fs::is_empty(out, error)))
    fail(out, "exists and is not an empty directory");
  const fs::path target = fs::path(out).lexically_normal();
  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string temporary =
      (parent / fmt::format(".{}.{}.tmp", target.filename().string(), ::getpid())).string();
  if (::mkdir(temporary.c_str(), 0755) != 0) fail(out, std::strerror(errno));
  std::string reason = fill(temporary, files);
  if (reason.empty() && ::rename(temporary.c_str(), out.c_str()) != 0) reason = std::strerror(errno);
  if (!reason.empty()) {
    fs::remove_all(temporary, error);
    fail(out, reason);
  }
}

void write_package_zip(const std::vector<PackageFile>& files, const std::string& out) {
  int code = 0;
  zip_t* archive = ::zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) {
    zip_error_t error;
    ::zip_error_init_with_code(&error, code);
    const std::string reason = ::zip_error_strerror(&error);
    ::zip_error_fini(&error);
    fail(out, reason);
  }
  const auto check = [&](zip_int64_t result) {
    if (result >= 0) return static_cast<zip_uint64_t>(result);
    const std::string reason = ::zip_strerror(archive);
    ::zip_discard(archive);
    fail(out, reason);
  };
  const auto stamp = [&](zip_uint64_t index, mode_t mode) {
    check(::zip_file_set_mtime(archive, index, kZipTime, 0));
    check(::zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(mode) << 16));
  };
  for (const std::string& folder : folders(files))
    stamp(check(::zip_dir_add(archive, folder.c_str(), ZIP_FL_ENC_UTF_8)), S_IFDIR | 0755);
  for (const PackageFile& file : files) {
    zip_source_t* source = ::zip_source_buffer(archive, file.bytes.data(), file.bytes.size(), 0);
    if (source == nullptr) check(-1);
    const zip_int64_t index = ::zip_file_add(archive, file.path.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) ::zip_source_free(source);
    stamp(check(index), S_IFREG | 0644);
  }
  if (::zip_close(archive) != 0) check(-1);
}

}  // namespace hexpaths
