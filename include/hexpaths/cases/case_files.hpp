// The disk side of case files: writing them so that a reader never sees half
// a file, and reading them without being stalled or flooded by what may
// stand under their names.
//
// Checked by the tests against links, hard links, FIFOs, directories, a full
// file system and runs killed part-way.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "hexpaths/cases/random_case.hpp"

namespace hexpaths {

// A file that could not be created, written or closed. what() reads
// "cannot write <file>: <the system's reason>", the file name shown as
// shown() shows it.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replaces `path` with a regular file holding exactly `bytes`: writes them
// into a new temporary file of the same directory (".<name>.<pid>-<k>.tmp",
// created exclusively, so never through a link), checks every write and the
// close, then renames it over `path`. Whatever stood under `path` (a file, a
// link, a FIFO) is replaced, never opened or followed; a directory there is
// an error. At every moment `path` holds its old whole content or the new
// one; a run killed part-way may leave the temporary file behind. No fsync:
// a power cut is not covered. On failure the temporary file is removed and
// FileError names `path`. Complexity: O(bytes).
void write_file(const std::string& path, std::string_view bytes);

// Writes `bytes` into the existing file `path` as it stands (following
// links, without creating or renaming anything): for devices and pipes,
// which cannot be replaced. Throws FileError as write_file does.
// Complexity: O(bytes).
void write_into(const std::string& path, std::string_view bytes);

// Writes "<i>.in" and "<i>.out" of a drawn case into the directory `dir`
// ("" for the current one), the input file first, each with write_file.
// Complexity: O(1).
void write_case_pair(const std::string& dir, int i, const AcceptedCase& drawn);

// No valid case or answer file comes near this size; reading stops there so
// that a wrong file (a device, a huge log) cannot stall or exhaust memory.
inline constexpr std::size_t kMaxCaseFileBytes = 4096;

// Why a file was not read: the system's reason, or it is not a regular file
// where only those are taken, or it holds more than the reader takes.
struct ReadFailure {
  enum Kind { kUnreadable, kNotRegular, kTooLarge } kind;
  std::string reason;  // "No such file or directory", "not a regular file", "more than 4096 bytes"
};

// Reads the whole of `path`, at most `max_bytes`. With `regular_only`, a
// path that is not a regular file (after following links) is a failure
// found without blocking: a FIFO or a device is never read. Without it,
// pipes and devices are read as they come (a shell's <(...) is a pipe).
// Complexity: O(min(file size, max_bytes)).
std::variant<std::string, ReadFailure> read_file_bounded(const std::string& path, std::size_t max_bytes,
                                                         bool regular_only);

// Reads the open descriptor `fd` to its end, at most `max_bytes`.
// Complexity: O(min(bytes available, max_bytes)).
std::variant<std::string, ReadFailure> read_fd_bounded(int fd, std::size_t max_bytes);

}  // namespace hexpaths
