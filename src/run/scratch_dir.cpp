// Scratch directories: made with mkdtemp, locked while their session
// lives, collected when their lock is free, removed whatever a run did to
// their permissions, walked by permission bits for the account that runs
// in them.
#include "hexpaths/run/scratch_dir.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "file_tree.hpp"

namespace hexpaths::run {
namespace {

namespace fs = std::filesystem;

std::string temporary_root() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// Takes the lock of the directory `fd` without waiting: a live session
// holds its own for as long as it lives, whatever PID namespace it is in.
bool lock_taken(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

void collect_stale_scratch(const std::string& root, const std::string& prefix) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && lock_taken(fd)) remove_tree(entry.path().string());
    ::close(fd);
  }
}

}  // namespace

void remove_tree(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(path.c_str());
    return;
  }
  // A run may have taken its own search or write permission away.
  if ((st.st_mode & S_IRWXU) != S_IRWXU) ::chmod(path.c_str(), S_IRWXU);
  if (const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); dir >= 0)
    detail::empty_directory(dir);
  ::rmdir(path.c_str());
}

ScratchDir::ScratchDir(const std::string& what) : root_(temporary_root()) {
  const std::string prefix = "hexpaths-" + what + "-";
  collect_stale_scratch(root_, prefix);
  std::string pattern = fmt::format("{}/{}{}-XXXXXX", root_, prefix, ::getpid());
  if (::mkdtemp(pattern.data()) == nullptr) {
    error_ = errno;
    return;
  }
  path_ = pattern;
  ::chmod(path_.c_str(), 0711);  // the account can pass through to its own directories
  lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (lock_ >= 0) lock_taken(lock_);
}

ScratchDir::~ScratchDir() {
  if (!path_.empty()) remove_tree(path_);
  if (lock_ >= 0) ::close(lock_);
}

std::string impassable_for(const Account& account, const std::string& path) {
  const fs::path whole(path);
  fs::path at = whole.root_path();
  for (const fs::path& part : whole.relative_path()) {
    at /= part;
    struct stat st {};
    if (::stat(at.c_str(), &st) != 0) return at.string();
    const bool passes = st.st_uid == account.uid   ? (st.st_mode & S_IXUSR) != 0
                        : st.st_gid == account.gid ? (st.st_mode & S_IXGRP) != 0
                                                   : (st.st_mode & S_IXOTH) != 0;
    if (!passes) return at.string();
  }
  return "";
}

}  // namespace hexpaths::run
