// The judging session: builds in parallel, then the solutions × cases
// matrix in parallel (each solution's cases in order, none started past the
// one that decided its verdict), verdicts, the reruns at the margin, the
// summary.
#include "hexpaths/judge/session.hpp"

#include <fmt/format.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <mutex>
#include <utility>

#include "hexpaths/cases/shown.hpp"
#include "hexpaths/judge/judge_run.hpp"
#include "hexpaths/run/parallel.hpp"

namespace hexpaths::judge {
namespace {

std::optional<int> suggestion(const std::vector<Judged>& judged) {
  double slowest_accepted = -1;
  for (const Judged& j : judged)
    if (j.solution.expected == Verdict::kAC && j.verdict == Verdict::kAC && !j.cases.empty())
      slowest_accepted = std::max(slowest_accepted, j.cases[j.slowest_case()].cpu_seconds);
  if (slowest_accepted < 0) return std::nullopt;
  return suggest_time_limit(slowest_accepted);
}

// Expected-TLE solutions run again with the limit times the margin, on the
// case that decided their verdict: the ones that then finish it are
// sensitive to the limit. One warning a solution.
std::vector<std::string> margin_warnings(const SessionOptions& options, const SessionReport& report,
                                         const std::vector<Program>& programs, const RunSetting& setting,
                                         const std::string& scratch, const run::InterruptWatch& interrupts) {
  const std::vector<Judged>& judged = report.judged;
  const std::vector<GroupCase>& cases = report.cases;
  std::vector<std::pair<std::size_t, std::size_t>> reruns;
  for (std::size_t s = 0; s < judged.size(); ++s)
    if (judged[s].solution.expected == Verdict::kTLE && judged[s].verdict == Verdict::kTLE)
      for (std::size_t c = 0; c < judged[s].cases.size(); ++c)
        if (judged[s].cases[c].verdict == Verdict::kTLE) {
          reruns.emplace_back(s, c);
          break;
        }
  Limits generous = options.limits;
  generous.time_seconds = std::min(options.limits.time_seconds * options.margin, kMaxTimeSeconds);
  std::vector<std::optional<JudgedRun>> results(reruns.size());
  run::parallel_for(reruns.size(), options.jobs, [&](std::size_t r) {
    if (interrupts.interrupted()) return;
    const auto [s, c] = reruns[r];
    results[r] = run_and_judge(programs[s], cases[c].checked.input, cases[c].checked.answer, generous, setting,
                               scratch + "/rerun" + std::to_string(r));
  });
  std::vector<std::string> warnings;
  for (std::size_t r = 0; r < reruns.size(); ++r) {
    const auto [s, c] = reruns[r];
    if (!results[r] || results[r]->result.verdict == Verdict::kTLE) continue;
    warnings.push_back(fmt::format(
        "warning: {} is expected to be TLE, but with the limit times {:g} ({:g} s) it finished case {} in {:.2f} s: "
        "it is sensitive to the time limit",
        shown(judged[s].solution.path), options.margin, generous.time_seconds, cases[c].shown_name(),
        results[r]->result.cpu_seconds));
  }
  return warnings;
}

}  // namespace

std::size_t Judged::slowest_case() const {
  assert(!cases.empty());
  return static_cast<std::size_t>(
      std::max_element(cases.begin(), cases.end(),
                       [](const CaseResult& x, const CaseResult& y) { return x.cpu_seconds < y.cpu_seconds; }) -
      cases.begin());
}

std::optional<FailureKind> outcome(const SessionReport& report) {
  if (report.judge_failed) return FailureKind::kOwnFailure;
  if (!report.as_expected) return FailureKind::kFinding;
  return std::nullopt;
}

Result<std::vector<Solution>> solutions_named(const std::vector<std::string>& arguments, Verdict expected,
                                              const Warn& warn) {
  std::vector<std::string> skipped;
  auto found = find_solutions(
      arguments, expected,
      [&](const std::string& link) {
        warn("warning: " + shown(link) + ": a symbolic link that leads out of its folder; passed over");
      },
      &skipped);
  if (const auto* error = std::get_if<std::string>(&found)) return Failure{FailureKind::kUsage, shown(*error)};
  for (const std::string& line : skipped) warn(shown(line));
  auto& solutions = std::get<std::vector<Solution>>(found);
  if (solutions.empty()) return Failure{FailureKind::kUsage, "no solution files found"};
  return std::move(solutions);
}

Result<std::vector<GroupCase>> select_cases(std::vector<GroupCase> cases, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return cases;
  std::vector<GroupCase> selected;
  for (GroupCase& c : cases) {
    const std::string name = c.group.empty() ? c.checked.name : c.group + "/" + c.checked.name;
    if (std::any_of(patterns.begin(), patterns.end(),
                    [&](const std::string& pattern) { return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0; }))
      selected.push_back(std::move(c));
  }
  if (selected.empty()) {
    std::string listed;
    for (const std::string& pattern : patterns) listed += (listed.empty() ? "" : ", ") + pattern;
    return Failure{FailureKind::kUsage, "no case matches " + shown(listed)};
  }
  return selected;
}

Result<SessionReport> judge_session(const SessionOptions& options, const SessionObserver& observer) {
  assert(options.jobs >= 1 && options.limits.time_seconds > 0 && options.margin >= 1);
  SessionReport report;
  auto loaded = load_cases(options.data);
  // The data set is what the solutions are judged against: one the judge
  // cannot use is a mistake in the command, whatever is wrong with it.
  if (!loaded) return Failure{FailureKind::kUsage, loaded.failure().message};
  auto selected = select_cases(std::move(*loaded), options.case_patterns);
  if (!selected) return selected.failure();
  report.cases = std::move(*selected);
  const std::vector<GroupCase>& cases = report.cases;
  auto found = solutions_named(options.solutions, options.expected, observer.warn);
  if (!found) return found.failure();
  for (Solution& solution : *found) report.judged.push_back({std::move(solution), {}, {}});
  std::vector<Judged>& judged = report.judged;

  const Workspace workspace("judge");
  const auto chosen = workspace.prepare(options.sandbox, options.jobs, observer.warn);
  if (!chosen) return chosen.failure();
  const RunSetting& setting = *chosen;
  const std::string& scratch = workspace.scratch();
  const run::InterruptWatch& interrupts = workspace.interrupts();
  report.sealed = setting.isolation == run::Isolation::kSealed;
  report.as_caller = !report.sealed && !setting.accounts;

  std::vector<Program> programs(judged.size());
  run::parallel_for(judged.size(), options.jobs, [&](std::size_t s) {
    const std::string build_dir = scratch + "/build" + std::to_string(s);
    ::mkdir(build_dir.c_str(), 0755);
    programs[s] = prepare(judged[s].solution, build_dir, setting);
    judged[s].build_output = programs[s].build_output;
    if (programs[s].argv.empty()) judged[s].verdict = programs[s].judge_failed ? Verdict::kJE : Verdict::kCE;
  });

  std::vector<std::pair<std::size_t, std::size_t>> runs;  // (solution, case)
  for (std::size_t s = 0; s < judged.size(); ++s) {
    if (programs[s].argv.empty()) continue;
    judged[s].cases.resize(cases.size());
    for (std::size_t c = 0; c < cases.size(); ++c) runs.emplace_back(s, c);
  }
  // Each solution's first case that is not AC, so far: cases after it
  // cannot change the verdict and are not started (without --all). Runs
  // are taken in case order, so the cases before it all run.
  std::vector<std::size_t> deciding(judged.size(), cases.size());
  std::mutex progress_lock;
  std::size_t done = 0, total = runs.size();
  run::parallel_for(runs.size(), options.jobs, [&](std::size_t r) {
    if (interrupts.interrupted()) return;
    const auto [s, c] = runs[r];
    {
      std::lock_guard lock(progress_lock);
      if (!options.all && c > deciding[s]) {
        observer.progress(done, --total);
        return;
      }
    }
    const auto judged_run = run_and_judge(programs[s], cases[c].checked.input, cases[c].checked.answer, options.limits,
                                          setting, scratch + "/run" + std::to_string(r));
    if (!judged_run) return;
    std::lock_guard lock(progress_lock);
    judged[s].cases[c] = judged_run->result;
    if (judged_run->result.verdict != Verdict::kAC) deciding[s] = std::min(deciding[s], c);
    observer.progress(++done, total);
  });
  for (std::size_t s = 0; s < judged.size(); ++s) {
    if (judged[s].cases.empty()) continue;
    if (!options.all && deciding[s] < cases.size()) judged[s].cases.resize(deciding[s] + 1);
    judged[s].verdict = solution_verdict(judged[s].cases);
  }

  report.warnings = margin_warnings(options, report, programs, setting, scratch, interrupts);
  if (interrupts.interrupted()) return Failure{FailureKind::kInterrupted, "interrupted; every solution stopped"};
  report.suggestion = suggestion(judged);
  for (const Judged& j : judged) {
    report.as_expected = report.as_expected && as_expected(j.verdict, j.solution.expected);
    report.judge_failed = report.judge_failed || j.verdict == Verdict::kJE;
    for (const CaseResult& c : j.cases) report.judge_failed = report.judge_failed || c.verdict == Verdict::kJE;
  }
  return report;
}

}  // namespace hexpaths::judge
