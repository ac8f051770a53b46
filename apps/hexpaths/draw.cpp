// hexpaths draw: the SVG picture of a case.
#include <fmt/format.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>

#include "case_input.hpp"
#include "commands.hpp"
#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/cases/svg.hpp"

namespace hexpaths::commands {
namespace {

// True when `output` names the file `input` (through links or other names).
bool same_file(const std::string& input, const std::string& output) {
  std::error_code error;
  return input != kStdin && std::filesystem::equivalent(input, output, error) && !error;
}

// True when standard input (descriptor `fd`) is a regular file and `output`
// names it: `draw -o x.in < x.in`. A terminal or a pipe on both sides is
// left alone, since writing the picture there replaces nothing.
bool is_standard_input(int fd, const std::string& output) {
  struct stat input {
  }, named{};
  return fd >= 0 && ::fstat(fd, &input) == 0 && S_ISREG(input.st_mode) && ::stat(output.c_str(), &named) == 0 &&
         input.st_dev == named.st_dev && input.st_ino == named.st_ino;
}

// A regular file, or nothing yet, is replaced whole; a device, a pipe or a
// link (to /dev/null, say, or a shell's >(...)) is written into as it is.
void write_output(const std::string& output, const std::string& bytes) {
  struct stat status {};
  if (::lstat(output.c_str(), &status) != 0 || S_ISREG(status.st_mode))
    write_file(output, bytes);
  else
    write_into(output, bytes);
}

}  // namespace

int draw(const std::string& file, const std::string& output, Streams io) {
  const auto input = read_case_file(file, io);
  if (!input) return fail(io, input.failure());
  const Case& k = input->k;
  if (k.n > kMaxDrawnSide || k.m > kMaxDrawnSide)
    return fail(io, {FailureKind::kBadInput, fmt::format("{}: cannot draw a {} x {} grid: the largest drawn grid is "
                                                         "{} x {}",
                                                         input->name, k.n, k.m, kMaxDrawnSide, kMaxDrawnSide)});
  if (!output.empty() && same_file(file, output))
    return fail(io,
                {FailureKind::kBadInput, shown(output) + ": is the input file; the picture would replace the case"});
  if (!output.empty() && file == kStdin && is_standard_input(io.in_fd, output))
    return fail(io,
                {FailureKind::kBadInput, shown(output) + ": is standard input; the picture would replace the case"});
  const std::string svg = render_svg(k);
  if (output.empty()) {
    io.out << svg;
    return finish(io);
  }
  try {
    write_output(output, svg);
  } catch (const FileError& error) {
    return fail(io, {FailureKind::kFile, error.what()});
  }
  return kSuccess;
}

}  // namespace hexpaths::commands
