#include "hexpaths/cases/case_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "hexpaths/cases/case_text.hpp"
#include "hexpaths/cases/shown.hpp"
#include "write_all.hpp"

namespace hexpaths {
namespace {

using detail::write_all;

[[noreturn]] void fail(const std::string& path, int error) {
  throw FileError("cannot write " + shown(path) + ": " + std::strerror(error));
}

// A name in the directory of `path` that no case or package file can have
// (those never start with a dot) and no other writer of this process uses.
std::string temporary_name(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> serial{0};
  const std::size_t slash = path.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, base) + "." + path.substr(base) + "." + std::to_string(::getpid()) + "-" +
         std::to_string(serial++ + attempt) + ".tmp";
}

}  // namespace

void write_file(const std::string& path, std::string_view bytes) {
  std::string temporary;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0; ++attempt) {
    temporary = temporary_name(path, attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 64)) fail(path, errno);  // EEXIST: a stale leftover
  }
  int error = write_all(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    fail(path, error);
  }
}

void write_into(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) fail(path, errno);
  int error = write_all(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) fail(path, error);
}

void write_case_pair(const std::string& dir, int i, const AcceptedCase& drawn) {
  const std::string stem = (dir.empty() ? "" : dir + "/") + std::to_string(i);
  write_file(stem + ".in", input_text(drawn.k));
  write_file(stem + ".out", answer_text(drawn.answer));
}

std::variant<std::string, ReadFailure> read_fd_bounded(int fd, std::size_t max_bytes) {
  std::string bytes(max_bytes + 1, '\0');
  std::size_t size = 0;
  while (size < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      return ReadFailure{ReadFailure::kUnreadable, std::strerror(errno)};
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  if (size > max_bytes) return ReadFailure{ReadFailure::kTooLarge, "more than " + std::to_string(max_bytes) + " bytes"};
  bytes.resize(size);
  return bytes;
}

std::variant<std::string, ReadFailure> read_file_bounded(const std::string& path, std::size_t max_bytes,
                                                         bool regular_only) {
  // O_NONBLOCK lets a FIFO's open return at once instead of waiting for a
  // writer; it is cleared again before reading anything that is taken.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
  if (fd < 0) return ReadFailure{ReadFailure::kUnreadable, std::strerror(errno)};
  struct stat status {};
  std::variant<std::string, ReadFailure> result;
  if (::fstat(fd, &status) != 0) {
    result = ReadFailure{ReadFailure::kUnreadable, std::strerror(errno)};
  } else if (S_ISDIR(status.st_mode)) {
    result = ReadFailure{ReadFailure::kUnreadable, std::strerror(EISDIR)};
  } else if (regular_only && !S_ISREG(status.st_mode)) {
    result = ReadFailure{ReadFailure::kNotRegular, "not a regular file"};
  } else {
    if (regular_only) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    result = read_fd_bounded(fd, max_bytes);
  }
  ::close(fd);
  return result;
}

}  // namespace hexpaths
