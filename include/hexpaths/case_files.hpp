// Writing case files: the part of the generator that touches the disk.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "hexpaths/random_case.hpp"

namespace hexpaths {

// A file that could not be created, written or closed. what() reads
// "cannot write <file>: <the system's reason>".
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Creates or truncates `path` and writes exactly `bytes` to it (binary mode:
// no line-end translation). Throws FileError when opening, writing or closing
// fails; the close is checked because a full disk often shows only there.
// Complexity: O(bytes).
void write_file(const std::string& path, std::string_view bytes);

// Writes "<i>.in" and "<i>.out" of a drawn case into the directory `dir`
// ("" for the current one), the input file first. Throws FileError as
// write_file does. Complexity: O(1).
void write_case_pair(const std::string& dir, int i, const AcceptedCase& drawn);

}  // namespace hexpaths
