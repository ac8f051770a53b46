// The stress session: the cases of each solution run in order on up to
// `jobs` threads (first_true keeps the first failure the one a single
// thread would find), then the shrinking, its steps tried the same way.
#include "hexpaths/stress/session.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/case_text.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/cases/svg.hpp"
#include "hexpaths/count/count.hpp"
#include "hexpaths/judge/judge_run.hpp"
#include "hexpaths/judge/session.hpp"
#include "hexpaths/run/parallel.hpp"

namespace hexpaths::stress {
namespace {

namespace fs = std::filesystem;
using judge::Verdict;

// What running a program on a case gives: a judged run, or none when it
// was cancelled or could not start (`error` then says why).
struct Run {
  std::optional<judge::CaseResult> result;
  std::string output;  // the program's standard output
  bool cancelled = false;
  std::string error;
};

// The one place that builds solutions and runs and judges a program on a
// case, each in a directory of its own in the scratch directory.
class CaseRunner {
 public:
  CaseRunner(const std::string& scratch, const judge::Limits& limits, const judge::RunSetting& setting)
      : scratch_(scratch), limits_(limits), setting_(setting) {}

  // Makes `solution` runnable; the argv is empty when the build failed
  // (build_output then holds the compiler's messages).
  judge::Program prepare(const judge::Solution& solution, std::size_t number) const {
    const std::string build_dir = scratch_ + "/build" + std::to_string(number);
    ::mkdir(build_dir.c_str(), 0755);
    return judge::prepare(solution, build_dir, setting_);
  }

  // Runs `program` on the case k in a fresh working directory and judges
  // the run against `answer`. Safe to call from several threads at once.
  Run run_on_case(const judge::Program& program, const Case& k, const std::string& answer) {
    const std::string directory = scratch_ + "/run" + std::to_string(next_slot_++);
    Run run;
    auto judged = judge::run_and_judge(program, input_text(k), answer, limits_, setting_, directory);
    if (!judged) {
      run.cancelled = true;
    } else if (judged->end == run::Outcome::kNotStarted || judged->end == run::Outcome::kRunnerFailed) {
      run.error = judged->result.detail;
    } else {
      run.result = std::move(judged->result);
      run.output = std::move(judged->output);
    }
    return run;
  }

 private:
  std::string scratch_;
  judge::Limits limits_;
  judge::RunSetting setting_;
  std::atomic<std::uint64_t> next_slot_{0};
};

std::string answer_of(const Case& k) { return answer_text(count_paths(k)); }

// The first token-ish part of an output, for messages: up to 40 bytes of
// its first line, control bytes shown escaped.
std::string cut_output(const std::string& out) {
  const std::size_t start = out.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  const std::size_t end = std::min({out.find_first_of("\r\n", start), out.size(), start + 40});
  return shown(out.substr(start, end - start)) + (end - start == 40 && end < out.size() ? "..." : "");
}

// Why a stress run stopped before its end: interrupted, or a program that
// could not be started.
struct Stop {
  bool interrupted = false;
  std::string error;
  explicit operator bool() const { return interrupted || !error.empty(); }
};

// Runs the cases of `options` on one built solution, in order, up to its
// first failure, then shrinks that case.
void stress_one(Stressed& s, const SessionOptions& options, CaseRunner& runner, const SessionObserver& observer,
                Stop& stop, const run::InterruptWatch& interrupts) {
  const std::string name = shown(fs::path(s.solution.path).filename().string());
  std::mutex lock;
  // Runs k and says whether it failed (true also when the run stops:
  // interrupted or not started); keeps the run where it failed.
  const auto fails = [&](const Case& k, const std::function<bool(const judge::CaseResult&)>& failing,
                         std::optional<Run>& failed_run) {
    Run run = runner.run_on_case(s.program, k, answer_of(k));
    std::lock_guard guard(lock);
    if (run.cancelled || interrupts.interrupted()) stop.interrupted = true;
    if (!run.error.empty()) stop.error = s.solution.path + ": " + run.error;
    if (stop) return true;
    if (!failing(*run.result)) return false;
    failed_run = std::move(run);
    return true;
  };

  std::map<std::uint64_t, Run> failed_cases;
  std::uint64_t done = 0;
  observer.start(name);
  const std::size_t first = run::first_true(options.cases, options.jobs, [&](std::size_t i) {
    std::optional<Run> failed_run;
    const bool failed = fails(
        pick_case(options.seed, i, options.bounds).k,
        [](const judge::CaseResult& r) { return r.verdict != Verdict::kAC; }, failed_run);
    std::lock_guard guard(lock);
    observer.cases(name, ++done, options.cases);
    if (failed_run) failed_cases.emplace(i, std::move(*failed_run));
    return failed;
  });
  if (stop) return;
  if (first == options.cases) {
    s.cases_run = options.cases;
    return;
  }
  s.cases_run = first + 1;

  Counterexample found;
  found.case_number = first + 1;
  found.picked = pick_case(options.seed, first, options.bounds).k;
  Run& failed = failed_cases.at(first);
  found.found = cut_output(failed.output);
  found.result = std::move(*failed.result);
  const Verdict verdict = found.result.verdict;
  const Shrunk shrunk = shrink(found.picked, [&](const std::vector<Case>& steps) {
    std::vector<std::optional<Run>> runs(steps.size());
    const std::size_t step = run::first_true(steps.size(), options.jobs, [&](std::size_t i) {
      return fails(
          steps[i], [verdict](const judge::CaseResult& r) { return r.verdict == verdict; }, runs[i]);
    });
    if (stop) return steps.size();  // ends the shrinking
    if (step < steps.size()) {
      found.found = cut_output(runs[step]->output);
      found.result = std::move(*runs[step]->result);
      observer.shrinking(name, ++found.shrink_steps);
    }
    return step;
  });
  if (stop) return;
  found.k = shrunk.k;
  found.shrink_steps = shrunk.steps;
  found.shrink_tries = shrunk.tries;
  found.expected = std::to_string(count_paths(shrunk.k));
  s.counterexample = std::move(found);
}

// File names for the counterexamples: each solution's file name, or its
// whole path where file names repeat; characters that case names cannot
// hold become '_'.
std::vector<std::string> output_names(const std::vector<Stressed>& stressed) {
  std::vector<std::string> names;
  for (const Stressed& s : stressed) names.push_back(fs::path(s.solution.path).filename().string());
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  const bool repeated = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string& name = names[i];
    if (repeated) name = fs::path(stressed[i].solution.path).lexically_normal().string();
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') c = '_';
    if (name.empty() || name[0] == '.' || name[0] == '-') name = "_" + name;
  }
  return names;
}

}  // namespace

Verdict Stressed::verdict() const {
  if (program.argv.empty()) return program.judge_failed ? Verdict::kJE : Verdict::kCE;
  return counterexample ? counterexample->result.verdict : Verdict::kAC;
}

Result<SessionReport> stress_session(const SessionOptions& options, const SessionObserver& observer) {
  assert(options.jobs >= 1 && options.limits.time_seconds > 0 && options.limits.memory_mib > 0);
  auto found = judge::solutions_named(options.solutions, Verdict::kAC, observer.warn);
  if (!found) return found.failure();
  SessionReport report;
  std::vector<Stressed>& stressed = report.stressed;
  for (judge::Solution& solution : *found) stressed.push_back({std::move(solution), {}, 0, {}});

  const judge::Workspace workspace("stress");
  const auto chosen = workspace.prepare(options.sandbox, observer.warn);
  if (!chosen) return chosen.failure();
  const run::InterruptWatch& interrupts = workspace.interrupts();
  CaseRunner runner(workspace.scratch(), options.limits, *chosen);
  run::parallel_for(stressed.size(), options.jobs,
                    [&](std::size_t s) { stressed[s].program = runner.prepare(stressed[s].solution, s); });

  Stop stop;
  for (Stressed& s : stressed) {
    if (interrupts.interrupted()) stop.interrupted = true;
    if (stop) break;
    if (!s.program.argv.empty()) stress_one(s, options, runner, observer, stop, interrupts);
  }
  if (stop.interrupted || interrupts.interrupted())
    return Failure{FailureKind::kInterrupted, "interrupted; every solution stopped"};
  if (stop) return Failure{FailureKind::kUsage, "cannot run " + shown(stop.error)};
  return report;
}

std::optional<FailureKind> outcome(const SessionReport& report) {
  bool judge_failed = false, unbuilt = false, found = false;
  for (const Stressed& s : report.stressed) {
    judge_failed = judge_failed || (s.program.argv.empty() && s.program.judge_failed);
    unbuilt = unbuilt || (s.program.argv.empty() && !s.program.judge_failed);
    found = found || s.counterexample.has_value();
  }
  if (judge_failed) return FailureKind::kOwnFailure;
  if (unbuilt) return FailureKind::kUsage;
  if (found) return FailureKind::kFinding;
  return std::nullopt;
}

Result<> write_counterexamples(const std::string& dir, const SessionReport& report) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) return Failure{FailureKind::kFile, "cannot write " + shown(dir) + ": " + error.message()};
  const std::vector<std::string> names = output_names(report.stressed);
  try {
    for (std::size_t i = 0; i < report.stressed.size(); ++i) {
      if (!report.stressed[i].counterexample) continue;
      const Case& k = report.stressed[i].counterexample->k;
      const std::string base = dir + "/" + names[i];
      write_file(base + ".in", input_text(k));
      write_file(base + ".ans", answer_of(k));
      write_file(base + ".svg", render_svg(k));
    }
  } catch (const FileError& failure) {
    return Failure{FailureKind::kFile, failure.what()};
  }
  return std::monostate{};
}

}  // namespace hexpaths::stress
