#include "hexpaths/judge/judge.hpp"

#include <fmt/format.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

namespace hexpaths::judge {
namespace {

constexpr std::array<std::pair<Verdict, const char*>, 8> kNames{{{Verdict::kAC, "AC"},
                                                                 {Verdict::kWA, "WA"},
                                                                 {Verdict::kTLE, "TLE"},
                                                                 {Verdict::kMLE, "MLE"},
                                                                 {Verdict::kRTE, "RTE"},
                                                                 {Verdict::kOLE, "OLE"},
                                                                 {Verdict::kCE, "CE"},
                                                                 {Verdict::kJE, "JE"}}};

bool failed(const run::Outcome& outcome) {
  return outcome.end == run::Outcome::kSignaled || (outcome.end == run::Outcome::kExited && outcome.status != 0);
}

double peak_mib(const run::Outcome& outcome) { return static_cast<double>(outcome.peak_kib) / 1024; }

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

// The next token of `text` from `at`, or "" at the end.
std::string_view next_token(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_space(text[at])) ++at;
  const std::size_t start = at;
  while (at < text.size() && !is_space(text[at])) ++at;
  return text.substr(start, at - start);
}

// A token as shown in a message: at most 40 bytes, control bytes as '?'.
std::string cut(std::string_view token) {
  std::string shown(token.substr(0, 40));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return token.size() > 40 ? shown + "..." : shown;
}

std::string signal_name(int signal) {
  const char* abbreviation = ::sigabbrev_np(signal);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

}  // namespace

const char* name(Verdict verdict) {
  for (const auto& [v, text] : kNames)
    if (v == verdict) return text;
  return "?";
}

std::optional<Verdict> parse_verdict(std::string_view text) {
  for (const auto& [v, name] : kNames)
    if (text == name) return v;
  return std::nullopt;
}

std::optional<Verdict> folder_verdict(std::string_view folder) {
  static constexpr std::pair<const char*, Verdict> kFolders[] = {{"accepted", Verdict::kAC},
                                                                 {"wrong_answer", Verdict::kWA},
                                                                 {"time_limit_exceeded", Verdict::kTLE},
                                                                 {"run_time_error", Verdict::kRTE},
                                                                 {"memory_limit_exceeded", Verdict::kMLE},
                                                                 {"output_limit_exceeded", Verdict::kOLE}};
  for (const auto& [name, verdict] : kFolders)
    if (folder == name) return verdict;
  return std::nullopt;
}

bool as_expected(Verdict got, Verdict expected) {
  return got == expected || (expected == Verdict::kRTE && got == Verdict::kMLE);
}

std::uint64_t stack_mib_of(const Limits& limits) {
  if (limits.stack_mib > 0) return limits.stack_mib;
  return std::max<std::uint64_t>(1, std::min<std::uint64_t>(64, limits.memory_mib / 4));
}

double wall_limit(const Limits& limits) { return 2 * limits.time_seconds + 1; }

run::Request case_request(const std::vector<std::string>& argv, const std::string& program_dir,
                          const std::string& input, const std::string& directory, const Limits& limits,
                          const RunSetting& setting) {
  run::Request request;
  request.launcher = run::default_launcher();
  request.argv = argv;
  const bool sealed = setting.isolation == run::Isolation::kSealed;
  // Contained, the host's /tmp is no place of the run's: what it writes
  // stays where the judge counts it.
  const std::string home = sealed ? kSealedDirectory : directory;
  request.env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + home, "TMPDIR=" + (sealed ? "/tmp" : directory),
                 "LANG=C.UTF-8"};
  request.directory = home;
  request.private_directory = true;
  request.keep_worker = true;
  request.stdin_bytes = input;
  request.read_only = {program_dir};
  request.limits.cpu_seconds = limits.time_seconds;
  request.limits.wall_seconds = wall_limit(limits);
  request.limits.resident = limits.memory_mib << 20;
  request.limits.address_space = limits.memory_mib << 20;
  request.limits.stack = stack_mib_of(limits) << 20;
  request.limits.file_size = kFileBytes;
  request.limits.processes = kProcesses;
  request.limits.disk = limits.disk_mib << 20;
  request.limits.stdout_bytes = kOutputBytes;
  request.limits.stderr_bytes = kErrorBytes;
  request.isolation = setting.isolation;
  request.cancel_fd = setting.cancel_fd;
  return request;
}

bool needs_memory_probe(const run::Outcome& outcome, const Limits& limits) {
  return failed(outcome) && peak_mib(outcome) <= static_cast<double>(limits.memory_mib) &&
         outcome.cpu_seconds <= limits.time_seconds &&
         !(outcome.end == run::Outcome::kSignaled && outcome.signal == SIGXCPU);
}

run::Request memory_probe(run::Request request) {
  request.limits.address_space = 0;
  return request;
}

std::optional<std::string> compare_tokens(std::string_view expected, std::string_view found) {
  std::size_t at_expected = 0, at_found = 0;
  std::string_view last;
  for (;;) {
    const std::string_view want = next_token(expected, at_expected), got = next_token(found, at_found);
    if (want.empty() && got.empty()) return std::nullopt;
    if (want == got) {
      last = want;
      continue;
    }
    if (got.empty()) return "expected " + cut(want) + (last.empty() ? ", found nothing" : ", found nothing more");
    if (want.empty()) return "found more after " + cut(last) + ": " + cut(got);
    return "expected " + cut(want) + ", found " + cut(got);
  }
}

CaseResult decide(const run::Outcome& outcome, const Limits& limits, std::string_view answer, const run::Outcome* probe,
                  std::uint64_t written_bytes) {
  assert(outcome.end != run::Outcome::kCancelled);
  CaseResult result;
  result.cpu_seconds = outcome.cpu_seconds;
  result.wall_seconds = outcome.wall_seconds;
  result.peak_kib = outcome.peak_kib;
  const auto verdict = [&](Verdict v, std::string detail) {
    result.verdict = v;
    result.detail = std::move(detail);
    return result;
  };

  // What ended the run decides first; the CPU time over the limit decides
  // only where nothing else went wrong (a refused allocation can come late).
  switch (outcome.end) {
    case run::Outcome::kRunnerFailed:
      return verdict(Verdict::kJE, outcome.error);
    case run::Outcome::kNotStarted:
      return verdict(Verdict::kRTE, outcome.error);
    case run::Outcome::kOutputExceeded:
      return verdict(Verdict::kOLE, fmt::format("more than {} MiB of output", kOutputBytes >> 20));
    case run::Outcome::kCpuLimit:
      result.cpu_seconds = std::max(result.cpu_seconds, limits.time_seconds);
      return verdict(Verdict::kTLE, fmt::format("killed at the CPU limit of {:g} s", limits.time_seconds));
    case run::Outcome::kWallTimeout:
      return verdict(Verdict::kTLE, fmt::format("wall time over the limit of {:g} s", wall_limit(limits)));
    case run::Outcome::kMemoryLimit:
      return verdict(Verdict::kMLE, fmt::format("killed at the memory limit of {} MiB", limits.memory_mib));
    default:
      break;
  }
  if (written_bytes > (limits.disk_mib << 20))
    return verdict(Verdict::kOLE, fmt::format("wrote {:.1f} MiB into its directory, over the disk limit of {} MiB",
                                              static_cast<double>(written_bytes) / (1 << 20), limits.disk_mib));
  // The kernel sends SIGXCPU at each process's CPU limit, which is past the
  // run's; anything else sent it.
  if (outcome.end == run::Outcome::kSignaled && outcome.signal == SIGXCPU &&
      outcome.cpu_seconds >= limits.time_seconds) {
    result.cpu_seconds = std::max(result.cpu_seconds, limits.time_seconds);
    return verdict(Verdict::kTLE, fmt::format("killed at the CPU limit of {:g} s", limits.time_seconds));
  }
  if (peak_mib(outcome) > static_cast<double>(limits.memory_mib))
    return verdict(Verdict::kMLE, fmt::format("peak memory {:.1f} MiB, over the limit of {} MiB", peak_mib(outcome),
                                              limits.memory_mib));
  if (outcome.cpu_seconds > limits.time_seconds)
    return verdict(Verdict::kTLE, fmt::format("CPU time over the limit of {:g} s", limits.time_seconds));
  if (failed(outcome)) {
    const std::string how = outcome.end == run::Outcome::kSignaled ? "killed by " + signal_name(outcome.signal)
                                                                   : "exit status " + std::to_string(outcome.status);
    if (probe != nullptr && probe->end == run::Outcome::kMemoryLimit)
      return verdict(Verdict::kMLE, fmt::format("failed under the memory limit of {} MiB; with room it went past it",
                                                limits.memory_mib));
    if (probe != nullptr && probe->end == run::Outcome::kExited && probe->status == 0) {
      const double used = std::max(peak_mib(*probe), static_cast<double>(probe->peak_address_space_kib) / 1024);
      if (used > static_cast<double>(limits.memory_mib))
        return verdict(
            Verdict::kMLE,
            fmt::format("failed under the memory limit of {} MiB; with room it ran to its end using {:.1f} MiB",
                        limits.memory_mib, used));
      // Room made no difference to what it needed: the limit did not end it.
      const std::string room = fmt::format("; with room it ran to its end using only {:.1f} MiB", used);
      if (outcome.end == run::Outcome::kSignaled && (outcome.signal == SIGKILL || outcome.signal == SIGTERM))
        return verdict(Verdict::kJE, how + " from outside the run, which no limit explains" + room);
      result.error_output = outcome.err;
      return verdict(Verdict::kRTE, how + room);
    }
    result.error_output = outcome.err;
    if (outcome.disk_full)
      return verdict(Verdict::kRTE,
                     fmt::format("{}, with its disk full (its directory and /tmp hold {} MiB)", how, limits.disk_mib));
    return verdict(Verdict::kRTE, how);
  }
  if (auto difference = compare_tokens(answer, outcome.out)) return verdict(Verdict::kWA, std::move(*difference));
  return result;
}

Verdict solution_verdict(const std::vector<CaseResult>& cases) {
  for (const CaseResult& c : cases)
    if (c.verdict != Verdict::kAC) return c.verdict;
  return Verdict::kAC;
}

int suggest_time_limit(double slowest_seconds) {
  return std::max(1, static_cast<int>(std::ceil(2 * slowest_seconds - 1e-9)));
}

}  // namespace hexpaths::judge
