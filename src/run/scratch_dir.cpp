// Scratch directories: made with mkdtemp, collected by the pid in their
// name, walked by permission bits for the account that runs in them.
#include "hexpaths/run/scratch_dir.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace hexpaths::run {
namespace {

namespace fs = std::filesystem;

std::string temporary_root() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

void collect_stale_scratch(const std::string& root, const std::string& prefix) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    struct stat st {};
    if (pid <= 0 || ::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

}  // namespace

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
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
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
