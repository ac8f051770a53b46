// hexpaths judge: runs candidate solutions on every case of a data set and
// reports a verdict per case and per solution, with times.
#include "hexpaths/judge/judge.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>

#include "case_input.hpp"
#include "commands.hpp"
#include "hexpaths/cases/data_set.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/judge/judge_run.hpp"
#include "hexpaths/judge/solutions.hpp"
#include "session.hpp"

namespace hexpaths::commands {
namespace {

namespace fs = std::filesystem;
using judge::CaseResult;
using judge::Verdict;

struct Judged {
  judge::Solution solution;
  std::string build_output;       // when the build failed
  std::vector<CaseResult> cases;  // empty when the build failed
  Verdict verdict = Verdict::kAC;
};

double mib(std::uint64_t kib) { return static_cast<double>(kib) / 1024; }

// The case, in case order, where `judged` took the most CPU time.
std::size_t slowest_case(const Judged& judged) {
  const auto& c = judged.cases;
  return static_cast<std::size_t>(
      std::max_element(c.begin(), c.end(),
                       [](const CaseResult& x, const CaseResult& y) { return x.cpu_seconds < y.cpu_seconds; }) -
      c.begin());
}

// A case to judge on, with the group it belongs to ("" for a plain data
// set, "sample" or "secret" for a package's).
struct JudgeCase {
  CheckedCase checked;
  std::string group;
  std::string shown_name() const { return shown(group.empty() ? checked.name : group + "/" + checked.name); }
};

// The cases of `data`: a package's samples, then its secret cases, when it
// has data/sample and data/secret; else the data set in `data` itself.
std::variant<std::vector<JudgeCase>, int> load_cases(const std::string& data, Streams io) {
  std::vector<std::pair<std::string, std::string>> groups;  // (group, directory)
  const fs::path samples = fs::path(data) / "data/sample", secret = fs::path(data) / "data/secret";
  std::error_code error;
  if (fs::is_directory(samples, error) && fs::is_directory(secret, error))
    groups = {{"sample", samples.string()}, {"secret", secret.string()}};
  else
    groups = {{"", data}};
  std::vector<JudgeCase> cases;
  for (const auto& [group, directory] : groups) {
    auto loaded = load_checked_cases(directory, io, kBadInput);
    if (const int* status = std::get_if<int>(&loaded)) return *status;
    for (CheckedCase& c : std::get<std::vector<CheckedCase>>(loaded)) cases.push_back({std::move(c), group});
  }
  return cases;
}

struct Summary {
  std::optional<int> suggestion;  // seconds
  std::vector<std::string> warnings;
  bool as_expected = true;
  bool judge_failed = false;  // some run or build got JE
};

std::optional<int> suggestion(const std::vector<Judged>& judged) {
  double slowest_accepted = -1;
  for (const Judged& j : judged)
    if (j.solution.expected == Verdict::kAC && j.verdict == Verdict::kAC && !j.cases.empty())
      slowest_accepted = std::max(slowest_accepted, j.cases[slowest_case(j)].cpu_seconds);
  if (slowest_accepted < 0) return std::nullopt;
  return judge::suggest_time_limit(slowest_accepted);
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

// ", expected X" when the verdict is not the expected one; a note when it
// is expected only as RTE stands for MLE.
std::string expectation(const Judged& j) {
  if (j.verdict == j.solution.expected) return "";
  if (judge::as_expected(j.verdict, j.solution.expected))
    return ", expected RTE: accepted, as judges report running out of memory as a run-time error";
  return fmt::format(", expected {}", judge::name(j.solution.expected));
}

// "; sample AC, secret WA" for a package's two groups, else "".
std::string group_verdicts(const std::vector<JudgeCase>& cases, const Judged& j) {
  std::string text;
  for (const char* group : {"sample", "secret"}) {
    std::vector<CaseResult> results;
    for (std::size_t c = 0; c < cases.size(); ++c)
      if (cases[c].group == group) results.push_back(j.cases[c]);
    if (!results.empty())
      text += fmt::format("{} {} {}", text.empty() ? ";" : ",", group, judge::name(judge::solution_verdict(results)));
  }
  return text;
}

void print_table(const std::vector<JudgeCase>& cases, const std::vector<Judged>& judged, const Summary& summary,
                 std::ostream& out) {
  std::size_t name_width = 4;
  for (const JudgeCase& c : cases) name_width = std::max(name_width, c.shown_name().size());
  const std::vector<std::string> titles = column_titles(judged);
  std::vector<std::size_t> widths;
  for (const std::string& title : titles) widths.push_back(std::max<std::size_t>(8, title.size()));
  std::string header = fmt::format("{:<{}}", "case", name_width);
  for (std::size_t s = 0; s < judged.size(); ++s) header += fmt::format("  {:<{}}", titles[s], widths[s]);
  out << header.substr(0, header.find_last_not_of(' ') + 1) << '\n';
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::string row = fmt::format("{:<{}}", cases[c].shown_name(), name_width);
    for (std::size_t s = 0; s < judged.size(); ++s) {
      const std::string cell =
          judged[s].cases.empty()
              ? std::string(judge::name(judged[s].verdict))
              : fmt::format("{} {:.2f}", judge::name(judged[s].cases[c].verdict), judged[s].cases[c].cpu_seconds);
      row += fmt::format("  {:<{}}", cell, widths[s]);
    }
    out << row.substr(0, row.find_last_not_of(' ') + 1) << '\n';
  }
  out << '\n';
  for (const Judged& j : judged) {
    if (j.cases.empty()) {
      fmt::print(out, "{}: {}{}\n{}", shown(j.solution.path), judge::name(j.verdict), expectation(j),
                 first_lines(j.build_output, 10, "  "));
      continue;
    }
    const std::size_t slowest = slowest_case(j);
    std::uint64_t peak = 0;
    for (const CaseResult& c : j.cases) peak = std::max(peak, c.peak_kib);
    fmt::print(out, "{}: {}{}, slowest {:.2f} s (case {}), peak {:.1f} MiB{}\n", shown(j.solution.path),
               judge::name(j.verdict), group_verdicts(cases, j), j.cases[slowest].cpu_seconds,
               cases[slowest].shown_name(), mib(peak), expectation(j));
    for (std::size_t c = 0; c < cases.size(); ++c) {
      if (j.cases[c].verdict == Verdict::kAC) continue;
      fmt::print(out, "  case {}: {}: {}\n", cases[c].shown_name(), judge::name(j.cases[c].verdict),
                 shown(j.cases[c].detail));
      out << first_lines(j.cases[c].error_output, 5, "    ");
      break;
    }
  }
  if (summary.suggestion) fmt::print(out, "time limit suggestion: {} s\n", *summary.suggestion);
  for (const std::string& warning : summary.warnings) out << warning << '\n';
}

void print_json(const JudgeOptions& options, const std::string& sandbox, const std::vector<JudgeCase>& cases,
                const std::vector<Judged>& judged, const Summary& summary, std::ostream& out) {
  nlohmann::json solutions = nlohmann::json::array();
  for (const Judged& j : judged) {
    nlohmann::json runs = nlohmann::json::array();
    for (std::size_t c = 0; c < j.cases.size(); ++c) {
      const CaseResult& r = j.cases[c];
      runs.push_back({{"case", cases[c].checked.name},
                      {"group", cases[c].group},
                      {"verdict", judge::name(r.verdict)},
                      {"cpu_seconds", r.cpu_seconds},
                      {"wall_seconds", r.wall_seconds},
                      {"peak_mib", mib(r.peak_kib)},
                      {"detail", r.detail}});
    }
    nlohmann::json solution = {{"path", j.solution.path},
                               {"expected", judge::name(j.solution.expected)},
                               {"verdict", judge::name(j.verdict)},
                               {"as_expected", judge::as_expected(j.verdict, j.solution.expected)},
                               {"cases", runs}};
    if (j.cases.empty()) solution["build_output"] = j.build_output;
    solutions.push_back(solution);
  }
  nlohmann::json document = {{"data", options.data},
                             {"sandbox", sandbox},
                             {"time_limit_seconds", options.limits.time_seconds},
                             {"memory_limit_mib", options.limits.memory_mib},
                             {"stack_limit_mib", judge::stack_mib_of(options.limits)},
                             {"margin", options.margin},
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
  auto loaded = load_cases(options.data, io);
  if (const int* status = std::get_if<int>(&loaded)) return *status;
  const std::vector<JudgeCase>& cases = std::get<std::vector<JudgeCase>>(loaded);
  const auto expected = judge::parse_verdict(options.expect);
  assert(expected && options.jobs >= 1 && options.limits.time_seconds > 0 && options.margin >= 1);
  const auto found = solutions_named(options.solutions, *expected, io);
  if (!found) return kBadInput;
  std::vector<Judged> judged;
  for (const judge::Solution& solution : *found) judged.push_back({solution, {}, {}});

  const InterruptWatch interrupts;
  const ScratchDir scratch("judge");
  if (!scratch.made(io)) return kFailed;
  const auto chosen = choose_run_setting(options.sandbox, scratch.path(), options.jobs, interrupts.fd(), io);
  if (const int* status = std::get_if<int>(&chosen)) return *status;
  const judge::RunSetting& setting = std::get<judge::RunSetting>(chosen);

  std::vector<judge::Program> programs(judged.size());
  parallel_for(judged.size(), options.jobs, [&](std::size_t s) {
    const std::string build_dir = scratch.path() + "/build" + std::to_string(s);
    ::mkdir(build_dir.c_str(), 0755);
    programs[s] = judge::prepare(judged[s].solution, build_dir, setting);
    judged[s].build_output = programs[s].build_output;
    if (programs[s].argv.empty()) judged[s].verdict = programs[s].judge_failed ? Verdict::kJE : Verdict::kCE;
  });

  std::vector<std::pair<std::size_t, std::size_t>> runs;  // (solution, case)
  for (std::size_t s = 0; s < judged.size(); ++s) {
    if (programs[s].argv.empty()) continue;
    judged[s].cases.resize(cases.size());
    for (std::size_t c = 0; c < cases.size(); ++c) runs.emplace_back(s, c);
  }
  std::mutex progress_lock;
  std::size_t done = 0;
  parallel_for(runs.size(), options.jobs, [&](std::size_t r) {
    if (interrupts.interrupted()) return;
    const auto [s, c] = runs[r];
    const auto judged_run = judge::run_and_judge(programs[s], cases[c].checked.input, cases[c].checked.answer,
                                                 options.limits, setting, scratch.path() + "/run" + std::to_string(r));
    if (!judged_run) return;
    std::lock_guard lock(progress_lock);
    judged[s].cases[c] = judged_run->result;
    ++done;
    if (show_progress) io.err << "\rhexpaths: judging, " << done << " of " << runs.size() << " runs done" << std::flush;
  });
  if (show_progress && done > 0) io.err << "\r\033[K" << std::flush;

  for (Judged& j : judged)
    if (!j.cases.empty()) j.verdict = judge::solution_verdict(j.cases);

  // Expected-TLE solutions run again with the limit times the margin: the
  // ones that then finish are sensitive to the limit.
  Summary summary;
  std::vector<std::pair<std::size_t, std::size_t>> reruns;
  for (std::size_t s = 0; s < judged.size(); ++s)
    if (judged[s].solution.expected == Verdict::kTLE && judged[s].verdict == Verdict::kTLE)
      for (std::size_t c = 0; c < cases.size(); ++c)
        if (judged[s].cases[c].verdict == Verdict::kTLE) reruns.emplace_back(s, c);
  judge::Limits generous = options.limits;
  generous.time_seconds = std::min(options.limits.time_seconds * options.margin, judge::kMaxTimeSeconds);
  std::vector<std::optional<judge::JudgedRun>> rerun_results(reruns.size());
  parallel_for(reruns.size(), options.jobs, [&](std::size_t r) {
    if (interrupts.interrupted()) return;
    const auto [s, c] = reruns[r];
    rerun_results[r] = judge::run_and_judge(programs[s], cases[c].checked.input, cases[c].checked.answer, generous,
                                            setting, scratch.path() + "/rerun" + std::to_string(r));
  });
  if (interrupts.interrupted()) {
    io.err << "hexpaths: interrupted; every solution stopped\n";
    return 130;
  }
  std::vector<bool> warned(judged.size());
  for (std::size_t r = 0; r < reruns.size(); ++r) {
    const auto [s, c] = reruns[r];
    if (warned[s] || !rerun_results[r] || rerun_results[r]->result.verdict == Verdict::kTLE) continue;
    warned[s] = true;
    summary.warnings.push_back(fmt::format(
        "warning: {} is expected to be TLE, but with the limit times {:g} ({:g} s) it finished case {} in {:.2f} s: "
        "it is sensitive to the time limit",
        shown(judged[s].solution.path), options.margin, generous.time_seconds, cases[c].shown_name(),
        rerun_results[r]->result.cpu_seconds));
  }

  summary.suggestion = suggestion(judged);
  for (const Judged& j : judged) {
    summary.as_expected = summary.as_expected && judge::as_expected(j.verdict, j.solution.expected);
    summary.judge_failed = summary.judge_failed || j.verdict == Verdict::kJE;
    for (const CaseResult& c : j.cases) summary.judge_failed = summary.judge_failed || c.verdict == Verdict::kJE;
  }
  if (options.json)
    print_json(options,
               setting.isolation == run::Isolation::kSealed ? "sealed"
               : setting.accounts                           ? "contained"
                                                            : "none",
               cases, judged, summary, io.out);
  else
    print_table(cases, judged, summary, io.out);
  if (finish_output(io) != kSuccess) return kFailed;
  if (summary.judge_failed) return kJudgeFailed;
  return summary.as_expected ? kSuccess : kFailed;
}

}  // namespace hexpaths::commands
