// The subcommands of hexpaths: the file and stream side of answering,
// checking and drawing cases. Each returns the process exit status.
#pragma once

#include <iosfwd>
#include <string>

namespace hexpaths::commands {

// Exit statuses of every subcommand.
enum Status : int {
  kSuccess = 0,
  kFailed = 1,    // a check found a failing pair, or a file could not be read or written
  kBadInput = 2,  // a usage error or malformed input
};

struct Streams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  // When not -1, standard input is read from this descriptor instead of
  // `in`, so that its read errors are seen with their reasons.
  int in_fd = -1;
};

// Name under which standard input is read: FILE "-" or no FILE.
inline constexpr const char* kStdin = "-";

// Prints the answer of the case in `file` (kStdin: standard input) as the
// answer file holds it. With show_progress, long counts report their
// progress on io.err.
int solve(const std::string& file, Streams io, bool show_progress);

// Checks every NAME.in with its NAME.out or NAME.ans in `dir`, prints each
// failing pair and a summary line on io.out.
int check(const std::string& dir, Streams io);

// Writes the SVG picture of the case in `file` to `output` ("" for io.out).
int draw(const std::string& file, const std::string& output, Streams io);

}  // namespace hexpaths::commands
