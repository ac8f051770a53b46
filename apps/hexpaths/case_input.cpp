/*
 * Shared helpers for the subcommands: reading a case from a file or standard input under the
 * kMaxCaseFileBytes bound, turning read and parse errors into a Failure, printing a Failure, and
 * flushing standard output into an exit status. read_case_file builds on read_text and read_case.
 * fail and finish both end in exit_status, so every subcommand maps a FailureKind to the same
 * status.
 */
#include "case_input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <string_view>

#include "hexpaths/cases/shown.hpp"

namespace hexpaths::commands {

std::variant<std::string, ReadFailure> read_text(const std::string& file, Streams io, bool regular_only) {
  if (file != kStdin) return read_file_bounded(file, kMaxCaseFileBytes, regular_only);
  if (io.in_fd >= 0) return read_fd_bounded(io.in_fd, kMaxCaseFileBytes);
  // One byte past the limit is requested, so filling the buffer completely proves the input is too
  // large; with a limit of 4096, reading 4097 bytes fails.
  std::string bytes(kMaxCaseFileBytes + 1, '\0');
  io.in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Shrinks to the bytes actually read. Reaching end of input sets failbit but not badbit, so
  // short input is the normal case.
  bytes.resize(static_cast<std::size_t>(io.in.gcount()));
  if (io.in.bad()) return ReadFailure{ReadFailure::kUnreadable, "read error"};
  if (bytes.size() > kMaxCaseFileBytes)
    return ReadFailure{ReadFailure::kTooLarge, "more than " + std::to_string(kMaxCaseFileBytes) + " bytes"};
  return bytes;
}

Result<NamedCase> read_case_file(const std::string& file, Streams io) {
  const std::string name = file == kStdin ? "<stdin>" : shown(file);
  auto text = read_text(file, io, false);
  if (const auto* failure = std::get_if<ReadFailure>(&text)) {
    // An oversized file was readable, so it counts as bad input rather than a file failure.
    if (failure->kind == ReadFailure::kTooLarge)
      return Failure{FailureKind::kBadInput, name + ": " + failure->reason + ", far more than a case file holds"};
    return Failure{FailureKind::kFile, "cannot read " + name + ": " + failure->reason};
  }
  // Parsing runs only on text within the bound.
  const auto result = read_case(std::get<std::string>(text));
  if (const auto* error = std::get_if<ReadError>(&result))
    return Failure{FailureKind::kBadInput, located(name, *error)};
  return NamedCase{std::get<Case>(result), name};
}

int finish(Streams io, std::optional<FailureKind> outcome) {
  // errno is that of the write that failed: nothing else here sets it.
  if (io.out.flush()) return exit_status(outcome);
  return fail(io, {FailureKind::kFile, std::string("cannot write standard output: ") +
                                           (errno != 0 ? std::strerror(errno) : "write failed")});
}

int fail(Streams io, const Failure& failure) {
  std::size_t at = 0;
  // Each embedded line gets its own "hexpaths: " prefix, so "a\nb" prints two prefixed lines.
  for (std::size_t end; (end = failure.message.find('\n', at)) != std::string::npos; at = end + 1)
    io.err << "hexpaths: " << std::string_view(failure.message).substr(at, end - at) << '\n';
  // The text after the last newline, or the whole message when it has none.
  io.err << "hexpaths: " << std::string_view(failure.message).substr(at) << '\n';
  return exit_status(failure.kind);
}

std::string first_lines(const std::string& text, int lines, const std::string& indent) {
  std::string out;
  std::size_t at = 0;
  for (int line = 0; line < lines && at < text.size(); ++line) {
    // A missing final newline turns npos into text.size(), so the last partial line still counts,
    // and at then moves past the end to stop the loop.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    // The 200-byte cut happens before shown(), so a very long line costs only O(200).
    out += indent + shown(text.substr(at, std::min<std::size_t>(end - at, 200))) + '\n';
    at = end + 1;
  }
  return out;
}

}  // namespace hexpaths::commands
