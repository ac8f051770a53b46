// The stress session: every solution built, then run on random cases in
// order up to its first failure, that case shrunk to a small one that still
// fails the same way; and the shrunk cases written out. What `hexpaths
// stress` reports, as a value; printing it is the caller's.
//
// Checked by the stress tests: every known wrong answer caught and shrunk
// to a case none of whose steps it fails (by an independent count), the
// reference passing, the same counterexample at any number of jobs,
// interruptions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hexpaths/failure.hpp"
#include "hexpaths/judge/judge.hpp"
#include "hexpaths/judge/run_setting.hpp"
#include "hexpaths/judge/solutions.hpp"
#include "hexpaths/stress/stress.hpp"

namespace hexpaths::stress {

struct SessionOptions {
  std::uint64_t cases = 1000;  // picked per solution
  std::uint64_t seed = 1;      // the same seed picks the same cases
  Bounds bounds;
  judge::Limits limits;
  judge::Sandbox sandbox = judge::Sandbox::kAuto;
  int jobs = 1;                        // runs at once
  std::vector<std::string> solutions;  // files and directories
};

struct Counterexample {
  std::uint64_t case_number = 0;  // 1-based: the first case that failed
  Case picked;                    // that case
  Case k;                         // shrunk
  int shrink_steps = 0;
  int shrink_tries = 0;      // runs of smaller cases, as tried in order
  judge::CaseResult result;  // of the shrunk case
  std::string expected;      // the count of the shrunk case
  std::string found;         // what the solution printed on it, cut short
};

// One solution stressed.
struct Stressed {
  judge::Solution solution;
  judge::Program program;  // argv empty when the build failed
  std::uint64_t cases_run = 0;
  std::optional<Counterexample> counterexample;
  // JE when the build failed for the judge's fault, CE when it failed for
  // the source's, the counterexample's verdict, else AC.
  judge::Verdict verdict() const;
};

struct SessionReport {
  std::vector<Stressed> stressed;  // in the order the solutions were found
};

// What the caller hears while the session goes on; `name` is the
// solution's file name, shown safely.
struct SessionObserver {
  judge::Warn warn = [](const std::string&) {};
  std::function<void(const std::string& name)> start = [](const std::string&) {};
  // `done` of `total` cases run; called under a lock.
  std::function<void(const std::string& name, std::uint64_t done, std::uint64_t total)> cases =
      [](const std::string&, std::uint64_t, std::uint64_t) {};
  std::function<void(const std::string& name, int steps)> shrinking = [](const std::string&, int) {};
};

// Runs every solution of options.solutions on options.cases cases of
// pick_case(options.seed, ...) in order and compares each run with the
// count; on a solution's first failing run, shrinks the case (shrink, each
// step kept while it fails with the same verdict) and stops picking cases for
// that solution. Fails with kUsage for a file that is no solution, runs
// that cannot be sealed under Sandbox::kOn or a program that cannot be
// started ("cannot run PATH: REASON"); kFile for a scratch directory that
// cannot be made or reached; kInterrupted when a signal came (every run
// stopped, temporary files removed). Constraints: options.jobs >= 1,
// limits > 0, bounds within 1..kMaxDrawnSide. Complexity: up to
// solutions × cases runs, and the shrinking's.
Result<SessionReport> stress_session(const SessionOptions& options, const SessionObserver& observer);

// What the report says: kOwnFailure when a build failed for the judge's
// fault (JE), else kUsage when a solution does not build, else kFinding
// when one has a counterexample, else nothing. Complexity: O(solutions).
std::optional<FailureKind> outcome(const SessionReport& report);

// Writes each counterexample of `report` into `dir` (made if needed) as
// NAME.in, NAME.ans and NAME.svg, NAME the solution's file name (its whole
// path where file names repeat), characters case names cannot hold made
// '_'. Fails with kFile ("cannot write FILE: REASON").
// Complexity: O(solutions).
Result<> write_counterexamples(const std::string& dir, const SessionReport& report);

}  // namespace hexpaths::stress
