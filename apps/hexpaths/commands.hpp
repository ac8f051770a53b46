// The subcommands of hexpaths: the file and stream side of answering,
// checking and drawing cases. Each returns the process exit status.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "hexpaths/judge/judge.hpp"

namespace hexpaths::commands {

// Exit statuses of every subcommand.
enum Status : int {
  kSuccess = 0,
  kFailed = 1,       // a check found a failing pair, or a file could not be read or written
  kBadInput = 2,     // a usage error or malformed input
  kJudgeFailed = 3,  // the judge itself failed on some run (JE)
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

struct JudgeOptions {
  std::string data = ".";  // the data set's directory, or a package's
  judge::Limits limits;
  std::string expect = "AC";           // verdict of solutions outside verdict folders
  std::string sandbox = "auto";        // auto, on or off
  double margin = 2;                   // expected-TLE solutions run again with the time limit times this
  int jobs = 1;                        // runs at once
  bool json = false;                   // one JSON document instead of the table
  bool all = false;                    // every case, not only up to the one that decides a verdict
  bool table = false;                  // the case × solution table even when wider than the terminal
  std::vector<std::string> cases;      // shell patterns of the cases to run; empty: all
  std::vector<std::string> solutions;  // files and directories
};

// Where standard output goes: a terminal (its width in columns) or not,
// and whether verdicts are coloured there.
struct Display {
  bool colour = false;
  std::size_t width = 0;  // 0: not a terminal (no width to keep to)
};

// Runs every solution on the cases of options.data (a package's samples,
// then its secret cases, when it has data/sample and data/secret) that
// options.cases select, each up to its first case that is not AC (every
// case with options.all), and prints on io.out a table of verdicts and
// times (when it fits display.width, or with options.table) and a summary
// line per solution, marked as expected or not (or JSON); verdicts in
// colour with display.colour. Exit status kSuccess
// when every solution got its expected verdict, kFailed when one did not,
// kJudgeFailed when the judge failed on some run, kBadInput for a missing,
// empty or failing data set, a file that is no solution or runs that cannot
// be sealed under --sandbox on, 130 when interrupted (every run stopped,
// temporary files removed).
int judge_solutions(const JudgeOptions& options, Streams io, bool show_progress, Display display = {});

struct PackageCommand {
  std::string data = ".";  // the data set's directory
  std::string name = "Hexagonal Paths";
  double time_limit = kTaskTimeSeconds;  // seconds
  std::string format = "legacy";         // or "2025-09"
  std::string output;                    // a directory to create, or a file ending in .zip (any case)
  bool force = false;                    // replace an existing output
};

// Checks the data set as check does and writes its problem package to
// options.output (see write_package for the rule on existing outputs),
// warning on io.err when the output's name is not a short name [a-z0-9]+.
// kFailed for a failing data set (nothing written) or an output that
// cannot be written.
int package(const PackageCommand& options, Streams io);

struct StressOptions {
  std::uint64_t cases = 1000;   // drawn per solution
  std::uint64_t seed = 1;       // the same seed draws the same cases
  std::int64_t max_rows = 100;  // 1 .. 100
  std::int64_t max_cols = 100;  // 1 .. 100
  judge::Limits limits;
  std::string sandbox = "auto";        // auto, on or off, as for judge
  int jobs = 1;                        // runs at once
  std::string output;                  // -o DIR for the shrunk counterexamples; "" for none
  bool json = false;                   // one JSON document instead of the lines
  std::vector<std::string> solutions;  // files and directories
};

// Runs every solution on options.cases random cases (stress.hpp) and
// compares each run with the count; on a solution's first failing run,
// shrinks the case and stops drawing for that solution. Prints one line per
// solution on io.out (or JSON) and, with options.output, writes each shrunk
// case there. Exit status kSuccess when every solution passed every case,
// kFailed when one has a counterexample, kBadInput for a usage error, a
// solution that does not build, a runner that cannot start a program or a
// file that cannot be written; 130 when interrupted.
int stress(const StressOptions& options, Streams io, bool show_progress);

// Writes every edge case (edge_cases.hpp) into `dir`, made if needed, as
// NAME.in and NAME.out, each replaced whole. kFailed with the file and the
// reason on io.err when one cannot be written.
int edge_cases(const std::string& dir, Streams io);

}  // namespace hexpaths::commands
