// The judging session: every solution built, run on the selected cases of a
// data set (or a package's groups) up to the case that decides its verdict
// (or on all of them), each run judged, a verdict per solution,
// expected-TLE solutions run again at the margin, and the summary: what
// `hexpaths judge` reports, as a value; printing it is the caller's.
//
// Checked by the judge tests, which run it through the program on the
// fixtures of every verdict, a package's groups, case patterns, a loop
// stopped at its first case, reruns at the margin, interruptions and
// refusals.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hexpaths/cases/case_groups.hpp"
#include "hexpaths/failure.hpp"
#include "hexpaths/judge/judge.hpp"
#include "hexpaths/judge/run_setting.hpp"
#include "hexpaths/judge/solutions.hpp"

namespace hexpaths::judge {

struct SessionOptions {
  std::string data = ".";  // the data set's directory, or a package's
  Limits limits;
  Verdict expected = Verdict::kAC;  // of solutions outside verdict folders
  Sandbox sandbox = Sandbox::kAuto;
  double margin = 2;                   // expected-TLE solutions run again with the time limit times this
  int jobs = 1;                        // runs at once
  std::vector<std::string> solutions;  // files and directories
  bool all = false;                    // run every case, not only up to the one that decides a verdict
  // Shell patterns (fnmatch, '*' matching '/' too) of the cases to run,
  // matched against NAME, or GROUP/NAME in a package; empty: every case.
  std::vector<std::string> case_patterns;
};

// One solution judged.
struct Judged {
  Solution solution;
  std::string build_output;  // when the build failed
  // In case order, from the first case: all of them, or (without `all`) up
  // to the one that decided the verdict; empty when the build failed.
  std::vector<CaseResult> cases;
  Verdict verdict = Verdict::kAC;
  // The case, in case order, that took the most CPU time.
  // Constraints: !cases.empty(). Complexity: O(cases).
  std::size_t slowest_case() const;
};

struct SessionReport {
  std::vector<GroupCase> cases;
  std::vector<Judged> judged;  // in the order the solutions were found
  bool sealed = false;
  bool as_caller = false;             // contained runs ran as this process's user (Sandbox::kNone)
  std::optional<int> suggestion;      // seconds: twice the slowest accepted case (suggest_time_limit)
  std::vector<std::string> warnings;  // solutions sensitive to the time limit, one line each
  bool as_expected = true;            // every solution got the verdict it expects
  bool judge_failed = false;          // some build or run got JE
};

// What the caller hears while the session goes on.
struct SessionObserver {
  Warn warn = [](const std::string&) {};
  // `done` of `total` runs done; called under a lock, in order.
  std::function<void(std::size_t done, std::size_t total)> progress = [](std::size_t, std::size_t) {};
};

// Judges options.solutions on the cases of options.data that
// options.case_patterns select. A solution's verdict is that of its first
// case that is not AC; without options.all its cases after that one are
// not run, as judges stop there. An expected-TLE solution that got TLE runs
// again, with the limit times the margin, on the case that decided it.
// Files passed over in solution folders are named through observer.warn.
// Fails with kUsage
// for a data set it cannot use (missing, empty or failing; each failing
// pair named), no case matching the patterns, a file that is no solution, or runs that cannot be sealed
// under Sandbox::kOn; kFile for a scratch directory that cannot be made or
// reached; kInterrupted when a signal came (every run stopped, temporary
// files removed). Constraints: options.jobs >= 1, time limit > 0,
// margin >= 1. Complexity: solutions × cases runs, plus the reruns.
Result<SessionReport> judge_session(const SessionOptions& options, const SessionObserver& observer);

// What the report says of the data and the judge: kOwnFailure when some
// build or run got JE, else kFinding when a solution did not get the
// verdict it expects, else nothing. Complexity: O(1).
std::optional<FailureKind> outcome(const SessionReport& report);

// The solutions that `arguments` name (find_solutions), each link and each
// file passed over said through `warn`; fails with kUsage when an argument names none
// ("ARGUMENT: REASON") or there are none ("no solution files found").
// Complexity: O(files).
Result<std::vector<Solution>> solutions_named(const std::vector<std::string>& arguments, Verdict expected,
                                              const Warn& warn);

// The cases of `cases` whose name (NAME, or GROUP/NAME) matches one of
// `patterns` as fnmatch matches shell patterns, in their order; all of them
// when `patterns` is empty. Fails with kUsage when none matches.
// Complexity: O(cases × patterns × name).
Result<std::vector<GroupCase>> select_cases(std::vector<GroupCase> cases, const std::vector<std::string>& patterns);

}  // namespace hexpaths::judge
