// The exit statuses: the one table from failure kinds to statuses, as the
// manual states them, and every subcommand going through it: the same kind
// of failure gives the same status whichever subcommand meets it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using hexpaths::FailureKind;
using hexpaths::commands::exit_status;

// The numbers of hexpaths(1), EXIT STATUS, written out here rather than
// taken from the enumeration they check.
TEST(ExitStatusTest, TableFollowsTheManual) {
  const std::pair<FailureKind, int> table[] = {
      {FailureKind::kFinding, 1},  {FailureKind::kFile, 1},       {FailureKind::kUsage, 2},
      {FailureKind::kBadInput, 2}, {FailureKind::kOwnFailure, 3}, {FailureKind::kInterrupted, 130},
  };
  for (const auto& [kind, status] : table) EXPECT_EQ(exit_status(kind), status) << static_cast<int>(kind);
  EXPECT_EQ(exit_status(std::optional<FailureKind>()), 0);
}

// Every subcommand, run on the same kinds of failure: a full standard
// output, an unmakeable temporary directory (judge and stress alike), an
// unknown option.
TEST(ExitStatusTest, EverySubcommandMapsTheSameFailureToTheSameStatus) {
  TempDir dir;
  fs::create_directories(dir.path() / "data");
  write_text(dir / "data/1.in", "5 5\n1 1 5 5\n");
  write_text(dir / "data/1.out", "580\n");
  const std::string reference = "'" BUILT_SUBMISSIONS "/accepted/reference'";
  const std::string judge = "judge --data data " + reference, stress = "stress --cases 3 " + reference;
  const struct {
    std::string args;
    int status;
    std::string err;       // a prefix
    std::string env = "";  // assignments before the program
  } table[] = {
      {"solve data/1.in >/dev/full", 1, "hexpaths: cannot write standard output: No space left on device\n"},
      {"check data >/dev/full", 1, "hexpaths: cannot write standard output: No space left on device\n"},
      {"draw data/1.in >/dev/full", 1, "hexpaths: cannot write standard output: No space left on device\n"},
      {"package --data data -o pkg >/dev/full", 1, "hexpaths: cannot write standard output: No space left"},
      {judge + " >/dev/full", 1, "hexpaths: cannot write standard output: No space left on device\n"},
      {stress + " >/dev/full", 1, "hexpaths: cannot write standard output: No space left on device\n"},
      {"edge-cases -o /dev/full/edges", 1, "hexpaths: cannot write /dev/full/edges: "},
      {judge, 1, "hexpaths: cannot make a temporary directory in /nonexistent/tmp: ", "TMPDIR=/nonexistent/tmp "},
      {stress, 1, "hexpaths: cannot make a temporary directory in /nonexistent/tmp: ", "TMPDIR=/nonexistent/tmp "},
      {"solve --bogus", 2, "The following argument"},
      {"check --bogus", 2, "The following argument"},
      {"draw --bogus", 2, "The following argument"},
      {judge + " --bogus", 2, "The following argument"},
      {stress + " --bogus", 2, "The following argument"},
      {"edge-cases --bogus", 2, "The following argument"},
      {"package -o pkg --bogus", 2, "The following argument"},
  };
  for (const auto& row : table) {
    // A subshell, so that a row's own redirections win over the capture's.
    const RunResult result = run_shell("(" + row.env + "'" HEXPATHS_PATH "' " + row.args + ")", dir.path(), dir.path());
    EXPECT_EQ(result.status, row.status) << row.args << "\n" << result.err;
    EXPECT_EQ(result.err.substr(0, row.err.size()), row.err) << row.args;
  }
}

// A judge whose PATH has no compiler fails itself (JE, 3) with the reason;
// the source is not to blame (not CE).
TEST(ExitStatusTest, AJudgeWithoutACompilerIsJE) {
  TempDir dir;
  fs::create_directories(dir.path() / "data");
  write_text(dir / "data/1.in", "5 5\n1 1 5 5\n");
  write_text(dir / "data/1.out", "580\n");
  fs::create_directories(dir.path() / "sol");
  write_text(dir / "sol/right.cpp", "#include <cstdio>\nint main() { std::puts(\"580\"); }\n");
  fs::create_directories(dir.path() / "empty");
  const RunResult result =
      run_shell("PATH='" + (dir / "empty") + "' '" HEXPATHS_PATH "' judge --data data sol", dir.path(), dir.path());
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_NE(result.out.find("sol/right.cpp: JE, expected AC\n  g++ not found\n"), std::string::npos) << result.out;
  const RunResult stressed =
      run_shell("PATH='" + (dir / "empty") + "' '" HEXPATHS_PATH "' stress sol", dir.path(), dir.path());
  EXPECT_EQ(stressed.status, 3) << stressed.out << stressed.err;
  EXPECT_EQ(stressed.out, "sol/right.cpp: JE\n  g++ not found\n");
}

// hexpaths --help names every subcommand on its first line; each
// subcommand's --help ends with its own statuses, and only judge and
// stress speak of JE.
TEST(ExitStatusTest, HelpNamesEverySubcommandAndItsOwnStatuses) {
  TempDir dir;
  const RunResult top = run_shell("'" HEXPATHS_PATH "' --help", dir.path(), dir.path());
  const std::string first = top.out.substr(0, top.out.find('\n'));
  for (const char* name : {"solve", "check", "draw", "edge-cases", "judge", "stress", "package"}) {
    EXPECT_NE(first.find(name), std::string::npos) << name << ": " << first;
    const RunResult help = run_shell("'" HEXPATHS_PATH "' " + std::string(name) + " --help", dir.path(), dir.path());
    EXPECT_EQ(help.status, 0) << name;
    const std::size_t last = help.out.rfind("\nExit status: 0 ");
    ASSERT_NE(last, std::string::npos) << name << ": " << help.out;
    const std::string statuses = help.out.substr(last);
    EXPECT_EQ(statuses.find("Each subcommand"), std::string::npos) << name;
    const bool runs_solutions = std::string(name) == "judge" || std::string(name) == "stress";
    EXPECT_EQ(statuses.find("JE") != std::string::npos, runs_solutions) << name << ": " << statuses;
  }
}

}  // namespace
