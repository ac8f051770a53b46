// The subcommands of hexpaths: options in, a library call, its report
// printed, its failure's kind turned into the exit status by the one table
// below. Each returns the process exit status.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "hexpaths/failure.hpp"
#include "hexpaths/judge/judge.hpp"
#include "hexpaths/judge/session.hpp"
#include "hexpaths/stress/session.hpp"

namespace hexpaths::commands {

// Exit statuses of every subcommand, as hexpaths(1) states them.
enum Status : int {
  kSuccess = 0,
  kFailed = 1,        // a finding against what was examined, or a file that cannot be read or written
  kBadInput = 2,      // a usage error or malformed input
  kJudgeFailed = 3,   // the judge itself failed (JE)
  kInterrupted = 130  // a signal stopped the runs
};

// The one table from a failure's kind to the exit status, shared by every
// subcommand. Complexity: O(1).
constexpr Status exit_status(FailureKind kind) {
  switch (kind) {
    case FailureKind::kFinding:
    case FailureKind::kFile:
      return kFailed;
    case FailureKind::kUsage:
    case FailureKind::kBadInput:
      return kBadInput;
    case FailureKind::kOwnFailure:
      return kJudgeFailed;
    case FailureKind::kInterrupted:
      return kInterrupted;
  }
  return kJudgeFailed;
}

// The status of a command that ended with `outcome`: success without one.
constexpr Status exit_status(std::optional<FailureKind> outcome) { return outcome ? exit_status(*outcome) : kSuccess; }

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

struct JudgeOptions {
  judge::SessionOptions session;
  bool json = false;   // one JSON document instead of the table
  bool table = false;  // the case × solution table even when wider than the terminal
};

// Where standard output goes: a terminal (its width in columns) or not,
// and whether verdicts are coloured there.
struct Display {
  bool colour = false;
  std::size_t width = 0;  // 0: not a terminal (no width to keep to)
};

// Runs judge::judge_session and prints on io.out its table of verdicts and
// times (when it fits display.width, or with options.table) and a line per
// solution, marked as expected or not (or JSON); verdicts in colour with
// display.colour. Exit status kSuccess when every solution got its
// expected verdict, kFailed when one did not (or standard output or the
// scratch directory failed), kJudgeFailed when the judge failed on some
// build or run, kBadInput for a data set it cannot use, a file that is no
// solution or runs that cannot be sealed under --sandbox on, kInterrupted.
int judge_solutions(const JudgeOptions& options, Streams io, bool show_progress, Display display = {});

struct PackageCommand {
  std::string data = ".";  // the data set's directory
  std::string name = "Hexagonal Paths";
  double time_limit = kTaskTimeSeconds;  // seconds
  std::string format = "legacy";         // or "2025-09"
  std::string output;                    // a directory to create, or a file ending in .zip (any case)
  bool force = false;                    // replace an existing output
  bool no_edge_cases = false;            // leave the edge cases and the wrong answers only they reject out
  std::string submissions;               // a setter's folder of submissions by verdict, or none
  std::string source = "hexpaths", author, rights_owner = "hexpaths", license = "permission";
};

// Checks the data set as check does and writes its problem package to
// options.output (see write_package for the rule on existing outputs),
// warning on io.err when the output's name is not a short name [a-z0-9]+.
// kFailed for a failing data set (nothing written), a setter's folder that
// read_submissions refuses, an origin that metadata_error refuses, or an
// output that cannot be written.
int package(const PackageCommand& options, Streams io);

struct StressOptions {
  stress::SessionOptions session;
  std::string output;  // -o DIR for the shrunk counterexamples; "" for none
  bool json = false;   // one JSON document instead of the lines
};

// Runs stress::stress_session, prints one line per solution on io.out (or
// JSON) and, with options.output, writes each shrunk case there. Exit
// status kSuccess when every solution passed every case, kFailed when one
// has a counterexample (or a file, standard output or the scratch
// directory failed), kBadInput for a usage error, a solution that does not
// build or a program that cannot be started, kJudgeFailed when a build
// failed for want of its compiler, kInterrupted.
int stress(const StressOptions& options, Streams io, bool show_progress);

// Writes every edge case (edge_cases.hpp) into `dir`, made if needed, as
// NAME.in and NAME.out, each replaced whole. kFailed with the file and the
// reason on io.err when one cannot be written.
int edge_cases(const std::string& dir, Streams io);

}  // namespace hexpaths::commands
