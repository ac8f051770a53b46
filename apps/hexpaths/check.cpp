// hexpaths check: recounts every answer of a data set.
#include <ostream>
#include <variant>

#include "case_input.hpp"
#include "commands.hpp"
#include "hexpaths/cases/data_set.hpp"
#include "hexpaths/cases/shown.hpp"

namespace hexpaths::commands {
// Lists the data set first; a directory that cannot be listed is a file failure, and no pair is
// checked.
int check(const std::string& dir, Streams io) {
  const auto listing = list_data_set(dir);
  if (const auto* error = std::get_if<DataSetError>(&listing))
    return fail(io, {FailureKind::kFile, "cannot read " + shown(dir) + ": " + error->reason});
  const auto& entries = std::get<std::vector<DataSetEntry>>(listing);
  int passed = 0, failed = 0;
  for (const DataSetEntry& entry : entries) {
    // check_pair yields a string only for a problem; that text becomes the pair's output line.
    if (const auto checked = check_pair(dir, entry); const auto* problem = std::get_if<std::string>(&checked)) {
      io.out << *problem << '\n';
      ++failed;
    } else {
      ++passed;
    }
  }
  if (entries.empty()) io.out << shown(dir) << ": no NAME.in, NAME.out or NAME.ans files\n";
  io.out << passed << " passed, " << failed << " failed\n";
  // Success needs at least one passing pair and no failures, so an empty directory ends as
  // kFinding, which is exit status kFailed.
  return finish(io, passed > 0 && failed == 0 ? std::nullopt : std::optional(FailureKind::kFinding));
}

}  // namespace hexpaths::commands
