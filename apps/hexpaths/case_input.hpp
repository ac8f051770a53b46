// What the subcommands share: reading a case file (or standard input) with
// the size bound and the messages of every subcommand, printing a failure,
// and finishing the output on standard output.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "commands.hpp"
#include "hexpaths/case.hpp"
#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/case_reader.hpp"
#include "hexpaths/failure.hpp"
#include "hexpaths/judge/run_setting.hpp"

namespace hexpaths::commands {

// Reads `file` (kStdin: standard input) whole, at most kMaxCaseFileBytes. With
// regular_only, anything but a regular file is refused without blocking.
std::variant<std::string, ReadFailure> read_text(const std::string& file, Streams io, bool regular_only);

struct NamedCase {
  Case k;
  std::string name;  // of the file, as shown in messages
};

// The case in `file`, read strictly. On failure says why on io.err and sets
// `status`: kFailed when the file cannot be read, kBadInput when it is
// malformed or too large.
std::optional<NamedCase> read_case_file(const std::string& file, Streams io, int& status);

// Prints failure.message on io.err, "hexpaths: " before each of its lines.
void print_failure(Streams io, const Failure& failure);

// The first `lines` lines of `text`, each cut to 200 bytes, shown safely
// and indented. Complexity: O(output).
std::string first_lines(const std::string& text, int lines, const std::string& indent);

// --sandbox's word (auto, on, off or none) as the sessions take it.
judge::Sandbox sandbox_of(const std::string& word);

// Flushes io.out; a failed write there is as loud as one into a file, with
// the system's reason.
int finish_output(Streams io);

}  // namespace hexpaths::commands
