#include "file_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace hexpaths::run::detail {
namespace {

// empty_directory, also telling whether something on another file system
// stayed below `dir` (`holds_other`), which keeps the folders above it.
bool empty_below(int dir, const std::optional<dev_t>& device, bool& holds_other) {
  DIR* listing = ::fdopendir(dir);
  if (listing == nullptr) {
    ::close(dir);
    return false;
  }
  bool emptied = true;
  while (const dirent* entry = ::readdir(listing)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      emptied = false;
      continue;
    }
    if (device && st.st_dev != *device) {
      holds_other = true;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // A run may have taken its own search or write permission away.
      if ((st.st_mode & S_IRWXU) != S_IRWXU) ::fchmodat(dir, name, S_IRWXU, 0);
      bool inner_holds_other = false;
      const int inner = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (inner < 0 || !empty_below(inner, device, inner_holds_other)) emptied = false;
      if (inner_holds_other) {
        holds_other = true;
        continue;
      }
    }
    if (::unlinkat(dir, name, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0) emptied = false;
  }
  ::closedir(listing);
  return emptied;
}

}  // namespace

bool empty_directory(int dir, std::optional<dev_t> device) {
  bool holds_other = false;
  return empty_below(dir, device, holds_other);
}

}  // namespace hexpaths::run::detail
