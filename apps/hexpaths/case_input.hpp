// What the subcommands share: reading a case file (or standard input) with
// the size bound and the messages of every subcommand, and finishing the
// output on standard output.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "commands.hpp"
#include "hexpaths/case.hpp"
#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/case_reader.hpp"
#include "hexpaths/cases/data_set.hpp"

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

// Every case of the data set in `dir`, in case order, each checked with
// check_pair. When the directory cannot be read, a pair fails or there is
// none, says why on io.err (every failing pair, one line each) and returns
// `failure`, the exit status the caller gives a data set it cannot use.
std::variant<std::vector<CheckedCase>, int> load_checked_cases(const std::string& dir, Streams io, int failure);

// Flushes io.out; a failed write there is as loud as one into a file, with
// the system's reason.
int finish_output(Streams io);

}  // namespace hexpaths::commands
