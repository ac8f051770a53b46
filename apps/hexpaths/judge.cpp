// hexpaths judge: runs candidate solutions on every case of a data set and
// reports a verdict per case and per solution, with times.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "case_input.hpp"
#include "commands.hpp"
#include "hexpaths/data_set.hpp"
#include "hexpaths/judge.hpp"
#include "hexpaths/shown.hpp"
#include "hexpaths/solutions.hpp"

namespace hexpaths::commands {
namespace {

namespace fs = std::filesystem;
using judge::CaseResult;
using judge::Verdict;

struct Judged {
  judge::Solution solution;
  std::string build_output;        // when the build failed
  std::vector<CaseResult> cases;   // empty when the build failed
  Verdict verdict = Verdict::kAC;
};

// Ctrl-C and SIGTERM write a byte here; runs and builds watch the read end.
int interrupt_pipe[2] = {-1, -1};

extern "C" void on_interrupt(int) {
  const int saved = errno;
  [[maybe_unused]] ssize_t ignored = ::write(interrupt_pipe[1], "x", 1);
  errno = saved;
}

// Installs on_interrupt for SIGINT and SIGTERM while alive.
class InterruptWatch {
 public:
  InterruptWatch() {
    if (interrupt_pipe[0] < 0 && ::pipe2(interrupt_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &old_int_);
    ::sigaction(SIGTERM, &action, &old_term_);
  }
  ~InterruptWatch() {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGTERM, &old_term_, nullptr);
  }
  int fd() const { return interrupt_pipe[0]; }
  bool interrupted() const {
    pollfd watch{interrupt_pipe[0], POLLIN, 0};
    return ::poll(&watch, 1, 0) == 1;
  }

 private:
  struct sigaction old_int_ {}, old_term_ {};
};

// A directory of its own under $TMPDIR, removed with all it holds.
class ScratchDir {
 public:
  ScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/hexpaths-judge-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    ::chmod(path_.c_str(), 0711);  // the account can pass through to its own directories
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Calls work(i) for i in [0, count) on up to `jobs` threads.
void parallel_for(std::size_t count, int jobs, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i; (i = next++) < count;) work(i);
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < std::min<int>(jobs, static_cast<int>(count)); ++t) threads.emplace_back(worker);
  worker();
  for (std::thread& thread : threads) thread.join();
}

std::string first_lines(const std::string& text, int lines, const std::string& indent) {
  std::string out;
  std::size_t at = 0;
  for (int line = 0; line < lines && at < text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    out += indent + shown(text.substr(at, std::min<std::size_t>(end - at, 200))) + '\n';
    at = end + 1;
  }
  return out;
}

double mib(std::uint64_t kib) { return static_cast<double>(kib) / 1024; }

// The case, in case order, where `judged` took the most CPU time.
std::size_t slowest_case(const Judged& judged) {
  const auto& c = judged.cases;
  return static_cast<std::size_t>(std::max_element(c.begin(), c.end(), [](const CaseResult& x, const CaseResult& y) {
                                    return x.cpu_seconds < y.cpu_seconds;
                                  }) -
                                  c.begin());
}

struct Summary {
  std::optional<int> suggestion;   // seconds
  std::vector<std::string> warnings;
  bool as_expected = true;
};

Summary summarize(const std::vector<Judged>& judged) {
  Summary summary;
  double slowest_accepted = -1;
  for (const Judged& j : judged) {
    summary.as_expected = summary.as_expected && j.verdict == j.solution.expected;
    if (j.solution.expected == Verdict::kAC && j.verdict == Verdict::kAC && !j.cases.empty())
      slowest_accepted = std::max(slowest_accepted, j.cases[slowest_case(j)].cpu_seconds);
  }
  if (slowest_accepted < 0) return summary;
  summary.suggestion = judge::suggest_time_limit(slowest_accepted);
  for (const Judged& j : judged) {
    if (j.solution.expected != Verdict::kTLE || j.cases.empty()) continue;
    const double slowest = j.cases[slowest_case(j)].cpu_seconds;
    if (slowest < 1.5 * *summary.suggestion)
      summary.warnings.push_back(fmt::format(
          "warning: {} is expected to be TLE, but its slowest case took {:.2f} s, under 1.5 times the suggested {} s",
          shown(j.solution.path), slowest, *summary.suggestion));
  }
  return summary;
}

// Column titles of the table: file names where they tell the solutions
// apart, else whole paths.
std::vector<std::string> column_titles(const std::vector<Judged>& judged) {
  std::vector<std::string> titles;
  for (const Judged& j : judged) titles.push_back(shown(fs::path(j.solution.path).filename().string()));
  std::vector<std::string> sorted = titles;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    for (std::size_t s = 0; s < judged.size(); ++s) titles[s] = shown(judged[s].solution.path);
  return titles;
}

void print_table(const std::vector<CheckedCase>& cases, const std::vector<Judged>& judged, const Summary& summary,
                 std::ostream& out) {
  std::size_t name_width = 4;
  for (const CheckedCase& c : cases) name_width = std::max(name_width, shown(c.name).size());
  const std::vector<std::string> titles = column_titles(judged);
  std::vector<std::size_t> widths;
  for (const std::string& title : titles) widths.push_back(std::max<std::size_t>(8, title.size()));
  std::string header = fmt::format("{:<{}}", "case", name_width);
  for (std::size_t s = 0; s < judged.size(); ++s) header += fmt::format("  {:<{}}", titles[s], widths[s]);
  out << header.substr(0, header.find_last_not_of(' ') + 1) << '\n';
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::string row = fmt::format("{:<{}}", shown(cases[c].name), name_width);
    for (std::size_t s = 0; s < judged.size(); ++s) {
      const std::string cell = judged[s].cases.empty()
                                   ? std::string("CE")
                                   : fmt::format("{} {:.2f}", judge::name(judged[s].cases[c].verdict),
                                                 judged[s].cases[c].cpu_seconds);
      row += fmt::format("  {:<{}}", cell, widths[s]);
    }
    out << row.substr(0, row.find_last_not_of(' ') + 1) << '\n';
  }
  out << '\n';
  for (const Judged& j : judged) {
    const std::string expected =
        j.verdict == j.solution.expected ? "" : fmt::format(", expected {}", judge::name(j.solution.expected));
    if (j.cases.empty()) {
      fmt::print(out, "{}: CE{}\n{}", shown(j.solution.path), expected, first_lines(j.build_output, 10, "  "));
      continue;
    }
    const std::size_t slowest = slowest_case(j);
    std::uint64_t peak = 0;
    for (const CaseResult& c : j.cases) peak = std::max(peak, c.peak_kib);
    fmt::print(out, "{}: {}, slowest {:.2f} s (case {}), peak {:.1f} MiB{}\n", shown(j.solution.path),
               judge::name(j.verdict), j.cases[slowest].cpu_seconds, shown(cases[slowest].name), mib(peak), expected);
    for (std::size_t c = 0; c < cases.size(); ++c) {
      if (j.cases[c].verdict == Verdict::kAC) continue;
      fmt::print(out, "  case {}: {}: {}\n", shown(cases[c].name), judge::name(j.cases[c].verdict), j.cases[c].detail);
      out << first_lines(j.cases[c].error_output, 5, "    ");
      break;
    }
  }
  if (summary.suggestion) fmt::print(out, "time limit suggestion: {} s\n", *summary.suggestion);
  for (const std::string& warning : summary.warnings) out << warning << '\n';
}

void print_json(const std::string& data, const judge::Limits& limits, const std::vector<CheckedCase>& cases,
                const std::vector<Judged>& judged, const Summary& summary, std::ostream& out) {
  nlohmann::json solutions = nlohmann::json::array();
  for (const Judged& j : judged) {
    nlohmann::json runs = nlohmann::json::array();
    for (std::size_t c = 0; c < j.cases.size(); ++c) {
      const CaseResult& r = j.cases[c];
      runs.push_back({{"case", cases[c].name},
                      {"verdict", judge::name(r.verdict)},
                      {"cpu_seconds", r.cpu_seconds},
                      {"wall_seconds", r.wall_seconds},
                      {"peak_mib", mib(r.peak_kib)},
                      {"detail", r.detail}});
    }
    nlohmann::json solution = {{"path", j.solution.path},
                               {"expected", judge::name(j.solution.expected)},
                               {"verdict", judge::name(j.verdict)},
                               {"cases", runs}};
    if (j.cases.empty()) solution["build_output"] = j.build_output;
    solutions.push_back(solution);
  }
  nlohmann::json document = {{"data", data},
                             {"time_limit_seconds", limits.time_seconds},
                             {"memory_limit_mib", limits.memory_mib},
                             {"solutions", solutions},
                             {"warnings", summary.warnings},
                             {"as_expected", summary.as_expected}};
  document["time_limit_suggestion_seconds"] =
      summary.suggestion ? nlohmann::json(*summary.suggestion) : nlohmann::json(nullptr);
  // Names and outputs may hold any bytes; replace what is not UTF-8.
  out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace

int judge_solutions(const JudgeOptions& options, Streams io, bool show_progress) {
  auto loaded = load_checked_cases(options.data, io, kBadInput);
  if (const int* status = std::get_if<int>(&loaded)) return *status;
  const std::vector<CheckedCase>& cases = std::get<std::vector<CheckedCase>>(loaded);
  const auto expected = judge::parse_verdict(options.expect);
  assert(expected && options.jobs >= 1 && options.limits.time_seconds > 0 && options.limits.memory_mib > 0);
  auto found = judge::find_solutions(options.solutions, *expected);
  if (const auto* error = std::get_if<std::string>(&found)) {
    io.err << "hexpaths: " << shown(*error) << '\n';
    return kBadInput;
  }
  std::vector<Judged> judged;
  for (judge::Solution& solution : std::get<std::vector<judge::Solution>>(found)) judged.push_back({solution, {}, {}});
  if (judged.empty()) {
    io.err << "hexpaths: no solution files found\n";
    return kBadInput;
  }

  const InterruptWatch interrupts;
  const ScratchDir scratch;
  if (scratch.path().empty()) {
    io.err << "hexpaths: cannot make a temporary directory: " << std::strerror(errno) << '\n';
    return kFailed;
  }
  const std::optional<run::Account> account = run::unprivileged_account();

  std::vector<std::vector<std::string>> programs(judged.size());
  parallel_for(judged.size(), options.jobs, [&](std::size_t s) {
    const std::string build_dir = scratch.path() + "/build" + std::to_string(s);
    ::mkdir(build_dir.c_str(), 0755);
    judge::Program program = judge::prepare(judged[s].solution, build_dir, interrupts.fd());
    programs[s] = std::move(program.argv);
    judged[s].build_output = std::move(program.build_output);
    if (programs[s].empty()) judged[s].verdict = Verdict::kCE;
  });

  std::vector<std::pair<std::size_t, std::size_t>> runs;  // (solution, case)
  for (std::size_t s = 0; s < judged.size(); ++s) {
    if (programs[s].empty()) continue;
    judged[s].cases.resize(cases.size());
    for (std::size_t c = 0; c < cases.size(); ++c) runs.emplace_back(s, c);
  }
  std::mutex progress_lock;
  std::size_t done = 0;
  std::atomic<bool> broken{false};
  std::string broken_reason;
  parallel_for(runs.size(), options.jobs, [&](std::size_t r) {
    if (interrupts.interrupted() || broken) return;
    const auto [s, c] = runs[r];
    const std::string directory = scratch.path() + "/run" + std::to_string(r);
    ::mkdir(directory.c_str(), 0700);
    if (account) [[maybe_unused]] const int ignored_chown = ::chown(directory.c_str(), account->uid, account->gid);
    const run::Outcome outcome = run::run_process(
        judge::case_request(programs[s], cases[c].input_path, directory, options.limits, account, interrupts.fd()));
    std::error_code ignored;
    fs::remove_all(directory, ignored);
    if (outcome.end == run::Outcome::kCancelled) return;
    std::lock_guard lock(progress_lock);
    if (outcome.end == run::Outcome::kNotStarted) {
      broken = true;
      broken_reason = shown(judged[s].solution.path) + ": " + outcome.error;
      return;
    }
    judged[s].cases[c] = judge::decide(outcome, options.limits, cases[c].answer);
    ++done;
    if (show_progress) io.err << "\rhexpaths: judging, " << done << " of " << runs.size() << " runs done" << std::flush;
  });
  if (show_progress && done > 0) io.err << "\r\033[K" << std::flush;
  if (interrupts.interrupted()) {
    io.err << "hexpaths: interrupted; every solution stopped\n";
    return 130;
  }
  if (broken) {
    io.err << "hexpaths: cannot run " << broken_reason << '\n';
    return kFailed;
  }

  for (Judged& j : judged)
    if (!j.cases.empty()) j.verdict = judge::solution_verdict(j.cases);
  const Summary summary = summarize(judged);
  if (options.json)
    print_json(options.data, options.limits, cases, judged, summary, io.out);
  else
    print_table(cases, judged, summary, io.out);
  if (finish_output(io) != kSuccess) return kFailed;
  return summary.as_expected ? kSuccess : kFailed;
}

}  // namespace hexpaths::commands
