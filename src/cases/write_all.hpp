// Internal: writing a whole buffer to a descriptor, as the file layer, the
// package writer and the process runner all need.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace hexpaths::detail {

// Writes all of `bytes` to `fd`, again after interruptions; 0, or the errno
// of the write that failed. Complexity: O(size).
inline int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace hexpaths::detail
