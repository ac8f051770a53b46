#include "hexpaths/judge.hpp"

#include <signal.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

#include <fmt/format.h>

namespace hexpaths::judge {
namespace {

constexpr std::array<std::pair<Verdict, const char*>, 7> kNames{{{Verdict::kAC, "AC"},
                                                                 {Verdict::kWA, "WA"},
                                                                 {Verdict::kTLE, "TLE"},
                                                                 {Verdict::kMLE, "MLE"},
                                                                 {Verdict::kRTE, "RTE"},
                                                                 {Verdict::kOLE, "OLE"},
                                                                 {Verdict::kCE, "CE"}}};

// A failure with the peak at this share of the memory limit is taken for a
// refused allocation: the address space (what the limit caps) runs a little
// ahead of the resident peak (what is measured).
constexpr double kNearMemoryLimit = 0.75;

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
  static constexpr std::pair<const char*, Verdict> kFolders[] = {
      {"accepted", Verdict::kAC},           {"wrong_answer", Verdict::kWA},
      {"time_limit_exceeded", Verdict::kTLE}, {"run_time_error", Verdict::kRTE},
      {"memory_limit_exceeded", Verdict::kMLE}, {"output_limit_exceeded", Verdict::kOLE}};
  for (const auto& [name, verdict] : kFolders)
    if (folder == name) return verdict;
  return std::nullopt;
}

double wall_limit(const Limits& limits) { return 2 * limits.time_seconds + 1; }

run::Request case_request(const std::vector<std::string>& argv, const std::string& input, const std::string& directory,
                          const Limits& limits, const std::optional<run::Account>& account, int cancel_fd) {
  run::Request request;
  request.launcher = run::default_launcher();
  request.argv = argv;
  request.env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + directory, "LANG=C.UTF-8"};
  request.directory = directory;
  request.stdin_file = input;
  request.limits.cpu_seconds = limits.time_seconds;
  request.limits.wall_seconds = wall_limit(limits);
  request.limits.address_space = limits.memory_mib << 20;
  request.limits.file_size = kFileBytes;
  request.limits.processes = kProcesses;
  request.limits.stdout_bytes = kOutputBytes;
  request.limits.stderr_bytes = kErrorBytes;
  request.account = account;
  request.cancel_fd = cancel_fd;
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

CaseResult decide(const run::Outcome& outcome, const Limits& limits, std::string_view answer) {
  assert(outcome.end != run::Outcome::kNotStarted && outcome.end != run::Outcome::kCancelled);
  CaseResult result;
  result.cpu_seconds = outcome.cpu_seconds;
  result.wall_seconds = outcome.wall_seconds;
  result.peak_kib = outcome.peak_kib;
  const auto verdict = [&](Verdict v, std::string detail) {
    result.verdict = v;
    result.detail = std::move(detail);
    return result;
  };
  const double peak_mib = static_cast<double>(outcome.peak_kib) / 1024;
  const auto limit_mib = static_cast<double>(limits.memory_mib);
  const bool failed = outcome.end == run::Outcome::kSignaled || (outcome.end == run::Outcome::kExited && outcome.status != 0);

  // What ended the run decides first; the CPU time over the limit decides
  // only where nothing else went wrong (a refused allocation can come late).
  if (outcome.end == run::Outcome::kOutputExceeded)
    return verdict(Verdict::kOLE, "more than " + std::to_string(kOutputBytes >> 20) + " MiB of output");
  if (outcome.end == run::Outcome::kSignaled && outcome.signal == SIGXCPU)
    return verdict(Verdict::kTLE, fmt::format("CPU time over the limit of {:g} s", limits.time_seconds));
  if (outcome.end == run::Outcome::kWallTimeout)
    return verdict(Verdict::kTLE, fmt::format("wall time over the limit of {:g} s", wall_limit(limits)));
  if (peak_mib > limit_mib || (failed && peak_mib >= kNearMemoryLimit * limit_mib))
    return verdict(Verdict::kMLE, fmt::format("peak memory {:.1f} MiB, at the limit of {} MiB", peak_mib, limits.memory_mib));
  if (outcome.cpu_seconds > limits.time_seconds)
    return verdict(Verdict::kTLE, fmt::format("CPU time over the limit of {:g} s", limits.time_seconds));
  if (failed) {
    result.error_output = outcome.err;
    return verdict(Verdict::kRTE, outcome.end == run::Outcome::kSignaled ? "killed by " + signal_name(outcome.signal)
                                                                         : "exit status " + std::to_string(outcome.status));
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
