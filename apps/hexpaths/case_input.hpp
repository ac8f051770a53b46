// What the subcommands share: reading a case file (or standard input) with
// the size bound and the messages of every subcommand, printing a failure,
// and finishing the output on standard output.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "commands.hpp"
#include "hexpaths/case.hpp"
#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/case_reader.hpp"
#include "hexpaths/failure.hpp"

namespace hexpaths::commands {

// Reads `file` (kStdin: standard input) whole, at most kMaxCaseFileBytes. With
// regular_only, anything but a regular file is refused without blocking.
std::variant<std::string, ReadFailure> read_text(const std::string& file, Streams io, bool regular_only);

struct NamedCase {
  Case k;
  std::string name;  // of the file, as shown in messages
};

// The case in `file`, read strictly. Fails with kFile when the file cannot
// be read, kBadInput when it is malformed or too large.
Result<NamedCase> read_case_file(const std::string& file, Streams io);

// Prints failure.message on io.err, "hexpaths: " before each of its lines;
// returns its exit status (exit_status).
int fail(Streams io, const Failure& failure);

// The first `lines` lines of `text`, each cut to 200 bytes, shown safely
// and indented. Complexity: O(output).
std::string first_lines(const std::string& text, int lines, const std::string& indent);

// Flushes io.out and returns the status of `outcome`; a failed write there
// is as loud as one into a file, with the system's reason, and kFailed.
int finish(Streams io, std::optional<FailureKind> outcome = std::nullopt);

}  // namespace hexpaths::commands
