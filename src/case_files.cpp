#include "hexpaths/case_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "hexpaths/case_text.hpp"

namespace hexpaths {
namespace {

[[noreturn]] void fail(const std::string& path, int error) {
  throw FileError("cannot write " + path + ": " + std::strerror(error));
}

}  // namespace

void write_file(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) fail(path, errno);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    const int error = errno;
    std::fclose(file);
    fail(path, error);
  }
  if (std::fclose(file) != 0) fail(path, errno);
}

void write_case_pair(const std::string& dir, int i, const AcceptedCase& drawn) {
  const std::string stem = (dir.empty() ? "" : dir + "/") + std::to_string(i);
  write_file(stem + ".in", input_text(drawn.k));
  write_file(stem + ".out", answer_text(drawn.answer));
}

}  // namespace hexpaths
