// Verdicts: how one run of a solution on one case is judged, how a
// solution's verdict follows from its cases, and the time limit that the
// accepted solutions' times suggest. Pure: the runs themselves are the
// process runner's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hexpaths/run/process.hpp"
#include "hexpaths/task_limits.hpp"

namespace hexpaths::judge {

enum class Verdict { kAC, kWA, kTLE, kMLE, kRTE, kOLE, kCE, kJE };

// The verdicts a solution may be expected to get: all but JE.
inline constexpr Verdict kExpectableVerdicts[] = {Verdict::kAC,  Verdict::kWA,  Verdict::kTLE, Verdict::kMLE,
                                                  Verdict::kRTE, Verdict::kOLE, Verdict::kCE};

// "AC", "WA", "TLE", "MLE", "RTE", "OLE", "CE", "JE" (the judge itself
// failed). Complexity: O(1).
const char* name(Verdict verdict);

// The verdict named `text` as name() spells it, or nothing. Complexity: O(1).
std::optional<Verdict> parse_verdict(std::string_view text);

// The verdict that a folder of a problem package's submissions names:
// accepted AC, wrong_answer WA, time_limit_exceeded TLE, run_time_error
// RTE, memory_limit_exceeded MLE, output_limit_exceeded OLE; else nothing.
// Complexity: O(1).
std::optional<Verdict> folder_verdict(std::string_view folder);

// Whether `got` is what a solution expecting `expected` may get: the same,
// or MLE where RTE is expected (packages without a folder for memory put
// memory hogs among the run-time errors, and judges report them so).
// Complexity: O(1).
bool as_expected(Verdict got, Verdict expected);

// The disk of a run by default: its directory and /tmp together.
inline constexpr std::uint64_t kDiskMib = 256;

struct Limits {
  double time_seconds = kTaskTimeSeconds;     // CPU time a case, all the run's processes together
  std::uint64_t memory_mib = kTaskMemoryMib;  // memory of the run (its group), and address space of each process
  std::uint64_t stack_mib = 0;                // stack of each process; 0: stack_mib_of() picks
  std::uint64_t disk_mib = kDiskMib;          // what a run may write: its directory and /tmp together
};

// The stack limit of `limits`: stack_mib when set, else 64 MiB or a quarter
// of the memory limit when that is less (at least 1), so that threads,
// whose stacks glibc sizes by it, start. Complexity: O(1).
std::uint64_t stack_mib_of(const Limits& limits);

// The largest limits taken on: an hour of CPU time; the 47-bit address
// space of x86-64 and AArch64 user processes.
inline constexpr double kMaxTimeSeconds = 3600;
inline constexpr std::uint64_t kMaxMemoryMib = std::uint64_t{1} << 27;

// Standard output up to this is judged; beyond it the run is OLE.
inline constexpr std::size_t kOutputBytes = kTaskOutputMib << 20;
// Standard error kept to show for RTE.
inline constexpr std::size_t kErrorBytes = 64u << 10;
// A written file may grow to this.
inline constexpr std::uint64_t kFileBytes = 64u << 20;
// Processes and threads of a run (its control group); without control
// groups, of the run's account (each run has its own under a root judge).
inline constexpr std::uint64_t kProcesses = 256;

// The wall-clock limit of a case: twice the CPU limit and a second.
double wall_limit(const Limits& limits);

// How runs are made: sealed or contained, the accounts they run as (one
// leased to each run and build; none: as this process's user), and the
// descriptor that cancels them when readable.
struct RunSetting {
  run::Isolation isolation = run::Isolation::kSealed;
  std::shared_ptr<run::AccountPool> accounts;
  int cancel_fd = -1;
};

// A sealed run's working directory, as it sees it: fresh and empty for
// every run, on a disk of its own with /tmp. One path for all runs, so
// that runs of one program share one sealed root (run::Request::keep_worker).
inline constexpr const char* kSealedDirectory = "/box";

// What the runner needs to run `argv` (whose files lie in `program_dir`)
// on the case `input` (its bytes) under `limits`: sealed, in a private
// directory at kSealedDirectory on a disk of limits.disk_mib with /tmp
// (`directory` is then not used); contained, in `directory` itself, with
// TMPDIR pointing there. The account is the caller's to add (run_and_judge
// leases one).
// Complexity: O(argv + input).
run::Request case_request(const std::vector<std::string>& argv, const std::string& program_dir,
                          const std::string& input, const std::string& directory, const Limits& limits,
                          const RunSetting& setting);

// Whether a run failed in a way that running out of memory may explain: it
// crashed or exited non-zero, with nothing else over a limit. The judge
// then runs it again as memory_probe() makes it. Complexity: O(1).
bool needs_memory_probe(const run::Outcome& outcome, const Limits& limits);

// `request` with room: no address-space limit, the run's resident memory
// still stopped at the memory limit. Complexity: O(request).
run::Request memory_probe(run::Request request);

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

// The verdict of one run: JE when the runner failed; RTE when the program
// could not start; OLE when the output went past its limit, or when it
// wrote more than limits.disk_mib into its directory (`written_bytes`, as
// the judge counted them after a contained run); TLE when the run was
// stopped at the CPU limit (its time then shown as the limit) or the wall
// clock, or its CPU time passed the limit, or SIGXCPU ended it with its CPU
// time at the limit (else SIGXCPU is RTE like any signal); MLE when it was
// stopped at the memory limit or its peak passed it, or when it failed and
// `probe` (the same run with room, see needs_memory_probe) went past the
// limit, by its peak memory or by one process's address space (a static
// array, one big allocation, growth by doubling); when the probe ran to its
// end using less, the failure was not the limit's: JE when SIGKILL or
// SIGTERM ended the run (a signal from outside it), else RTE saying so; RTE
// for a signal or a non-zero exit, with the reason when the run's disk was
// full; then WA or AC by compare_tokens against `answer`.
// Constraints: outcome.end is not kCancelled.
// Complexity: O(output).
CaseResult decide(const run::Outcome& outcome, const Limits& limits, std::string_view answer,
                  const run::Outcome* probe = nullptr, std::uint64_t written_bytes = 0);

// A solution's verdict: that of its first case, in case order, that is not
// AC; AC when there is none (or no case). Complexity: O(cases).
Verdict solution_verdict(const std::vector<CaseResult>& cases);

// Twice `slowest_seconds`, rounded up to a whole second, at least 1.
// Complexity: O(1).
int suggest_time_limit(double slowest_seconds);

}  // namespace hexpaths::judge
