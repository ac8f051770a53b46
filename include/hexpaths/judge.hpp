// Verdicts: how one run of a solution on one case is judged, how a
// solution's verdict follows from its cases, and the time limit that the
// accepted solutions' times suggest. Pure: the runs themselves are the
// process runner's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hexpaths/run/process.hpp"

namespace hexpaths::judge {

enum class Verdict { kAC, kWA, kTLE, kMLE, kRTE, kOLE, kCE };

// "AC", "WA", "TLE", "MLE", "RTE", "OLE", "CE". Complexity: O(1).
const char* name(Verdict verdict);

// The verdict named `text` as name() spells it, or nothing. Complexity: O(1).
std::optional<Verdict> parse_verdict(std::string_view text);

// The verdict that a folder of a problem package's submissions names:
// accepted AC, wrong_answer WA, time_limit_exceeded TLE, run_time_error
// RTE, memory_limit_exceeded MLE, output_limit_exceeded OLE; else nothing.
// Complexity: O(1).
std::optional<Verdict> folder_verdict(std::string_view folder);

struct Limits {
  double time_seconds = 1;           // CPU time a case
  std::uint64_t memory_mib = 1024;   // address space, and peak memory
};

// Standard output up to this is judged; beyond it the run is OLE.
inline constexpr std::size_t kOutputBytes = 8u << 20;
// Standard error kept to show for RTE.
inline constexpr std::size_t kErrorBytes = 64u << 10;
// A written file may grow to this.
inline constexpr std::uint64_t kFileBytes = 64u << 20;
// Processes of the unprivileged account, all runs together.
inline constexpr std::uint64_t kProcesses = 256;

// The wall-clock limit of a case: twice the CPU limit and a second.
double wall_limit(const Limits& limits);

// What the runner needs to run `argv` on the case file `input` in
// `directory` under `limits`, as `account` when set. Complexity: O(argv).
run::Request case_request(const std::vector<std::string>& argv, const std::string& input, const std::string& directory,
                          const Limits& limits, const std::optional<run::Account>& account, int cancel_fd);

// Token-by-token comparison, whitespace-insensitive: nothing when `found`
// has the tokens of `expected`, else what differs ("expected 580, found
// 581", "found nothing", "found more after 580: 1"), each token cut short.
// Complexity: O(|expected| + |found|).
std::optional<std::string> compare_tokens(std::string_view expected, std::string_view found);

struct CaseResult {
  Verdict verdict = Verdict::kAC;
  std::string detail;        // why, for every verdict but AC
  std::string error_output;  // the program's standard error, for RTE
  double cpu_seconds = 0, wall_seconds = 0;
  std::uint64_t peak_kib = 0;
};

// The verdict of one run: OLE when the output went past its limit; TLE when
// the CPU time passed the limit (or SIGXCPU ended it) or the wall clock
// ran out; MLE when the peak passed the memory limit, or the program
// failed with its peak near it (an allocation refused); RTE for a signal
// or a non-zero exit; then WA or AC by compare_tokens against `answer`.
// Constraints: outcome.end is neither kNotStarted nor kCancelled.
// Complexity: O(output).
CaseResult decide(const run::Outcome& outcome, const Limits& limits, std::string_view answer);

// A solution's verdict: that of its first case, in case order, that is not
// AC; AC when there is none (or no case). Complexity: O(cases).
Verdict solution_verdict(const std::vector<CaseResult>& cases);

// Twice `slowest_seconds`, rounded up to a whole second, at least 1.
// Complexity: O(1).
int suggest_time_limit(double slowest_seconds);

}  // namespace hexpaths::judge
