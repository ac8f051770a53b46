// hexpaths stress: runs candidate solutions on many random cases, compares
// every answer with the count, and shrinks the first case a solution fails
// on to a small counterexample.
#include "hexpaths/stress/stress.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <variant>

#include "case_input.hpp"
#include "commands.hpp"
#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/case_text.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/cases/svg.hpp"
#include "hexpaths/count/count.hpp"
#include "hexpaths/judge/judge.hpp"
#include "hexpaths/judge/judge_run.hpp"
#include "hexpaths/judge/solutions.hpp"
#include "hexpaths/run/process.hpp"
#include "session.hpp"

namespace hexpaths::commands {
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

// The one place that calls the building of solutions and the running and
// judging of a program on a case.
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

struct Counterexample {
  std::uint64_t case_number = 0;  // 1-based: the first case that failed
  Case drawn;                     // that case
  Case k;                         // shrunk
  int shrink_steps = 0;
  int shrink_tries = 0;      // runs of smaller cases, as tried in order
  judge::CaseResult result;  // of the shrunk case
  std::string expected;      // the count of the shrunk case
  std::string found;         // what the solution printed on it, cut short
};

struct Stressed {
  judge::Solution solution;
  judge::Program program;  // argv empty when the build failed
  std::string build_output;
  std::uint64_t cases_run = 0;
  std::optional<Counterexample> counterexample;
  Verdict verdict() const {
    if (program.argv.empty()) return Verdict::kCE;
    return counterexample ? counterexample->result.verdict : Verdict::kAC;
  }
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

// A line of progress on a terminal, at most ten times a second.
class Progress {
 public:
  Progress(std::ostream& err, bool shown_at_all) : err_(err), on_(shown_at_all) {}
  void cases(const std::string& name, std::uint64_t done, std::uint64_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (!on_ || now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    fmt::print(err_, "\rhexpaths: stress {}: {} of {} cases, {:.0f} a second\033[K", name, done, total,
               seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
    err_.flush();
    shown_ = true;
  }
  void shrinking(const std::string& name, int steps) {
    if (!on_) return;
    fmt::print(err_, "\rhexpaths: stress {}: shrinking, {} steps\033[K", name, steps);
    err_.flush();
    shown_ = true;
  }
  void restart() { start_ = std::chrono::steady_clock::now(), last_ = {}; }
  void clear() {
    if (shown_) err_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  bool on_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_{};
};

// Why a stress run stopped before its end: interrupted, or a program that
// could not be started.
struct Stop {
  bool interrupted = false;
  std::string error;
  explicit operator bool() const { return interrupted || !error.empty(); }
};

// Runs the cases of `options` on one built solution, in order, up to its
// first failure, then shrinks that case.
void stress_one(Stressed& s, const StressOptions& options, CaseRunner& runner, Progress& progress, Stop& stop,
                const InterruptWatch& interrupts) {
  const stress::Bounds bounds{options.max_rows, options.max_cols};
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
  progress.restart();
  const std::size_t first = first_true(options.cases, options.jobs, [&](std::size_t i) {
    std::optional<Run> failed_run;
    const bool failed = fails(
        stress::draw_case(options.seed, i, bounds).k,
        [](const judge::CaseResult& r) { return r.verdict != Verdict::kAC; }, failed_run);
    std::lock_guard guard(lock);
    progress.cases(name, ++done, options.cases);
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
  found.drawn = stress::draw_case(options.seed, first, bounds).k;
  Run& failed = failed_cases.at(first);
  found.found = cut_output(failed.output);
  found.result = std::move(*failed.result);
  const Verdict verdict = found.result.verdict;
  const stress::Shrunk shrunk = stress::shrink(found.drawn, [&](const std::vector<Case>& steps) {
    std::vector<std::optional<Run>> runs(steps.size());
    const std::size_t step = first_true(steps.size(), options.jobs, [&](std::size_t i) {
      return fails(
          steps[i], [verdict](const judge::CaseResult& r) { return r.verdict == verdict; }, runs[i]);
    });
    if (stop) return steps.size();  // ends the shrinking
    if (step < steps.size()) {
      found.found = cut_output(runs[step]->output);
      found.result = std::move(*runs[step]->result);
      progress.shrinking(name, ++found.shrink_steps);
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

// File names for the counterexamples of -o: each solution's file name,
// or its whole path where file names repeat; characters that case names
// cannot hold become '_'.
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

void write_counterexamples(const std::string& dir, const std::vector<Stressed>& stressed) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw FileError("cannot write " + shown(dir) + ": " + error.message());
  const std::vector<std::string> names = output_names(stressed);
  for (std::size_t i = 0; i < stressed.size(); ++i) {
    if (!stressed[i].counterexample) continue;
    const Case& k = stressed[i].counterexample->k;
    const std::string base = dir + "/" + names[i];
    write_file(base + ".in", input_text(k));
    write_file(base + ".ans", answer_text(count_paths(k)));
    write_file(base + ".svg", render_svg(k));
  }
}

// shared with judge at merge: the first `lines` lines of `text`, each
// indented and cut at 200 bytes.

void print_lines(const std::vector<Stressed>& stressed, std::ostream& out) {
  for (const Stressed& s : stressed) {
    const std::string path = shown(s.solution.path);
    if (s.program.argv.empty()) {
      fmt::print(out, "{}: CE\n{}", path, first_lines(s.build_output, 10, "  "));
    } else if (!s.counterexample) {
      fmt::print(out, "{}: AC on {} cases\n", path, s.cases_run);
    } else {
      const Counterexample& c = *s.counterexample;
      fmt::print(out, "{}: {} on case {}, shrunk to {}: {}\n", path, judge::name(c.result.verdict), c.case_number,
                 stress::one_line(c.k), c.result.detail);
    }
  }
}

nlohmann::json case_json(const Case& k) {
  return {{"n", k.n}, {"m", k.m}, {"a", k.a}, {"b", k.b}, {"c", k.c}, {"d", k.d}, {"input", input_text(k)}};
}

void print_json(const StressOptions& options, const std::vector<Stressed>& stressed, std::ostream& out) {
  nlohmann::json solutions = nlohmann::json::array();
  for (const Stressed& s : stressed) {
    nlohmann::json solution = {
        {"path", s.solution.path}, {"verdict", judge::name(s.verdict())}, {"cases_run", s.cases_run}};
    if (s.program.argv.empty()) solution["build_output"] = s.build_output;
    if (const auto& c = s.counterexample) {
      solution["counterexample"] = {{"case_number", c->case_number}, {"drawn", case_json(c->drawn)},
                                    {"shrunk", case_json(c->k)},     {"shrink_steps", c->shrink_steps},
                                    {"expected", c->expected},       {"found", c->found},
                                    {"detail", c->result.detail}};
    }
    solutions.push_back(solution);
  }
  const nlohmann::json document = {{"seed", options.seed},
                                   {"cases", options.cases},
                                   {"max_rows", options.max_rows},
                                   {"max_cols", options.max_cols},
                                   {"time_limit_seconds", options.limits.time_seconds},
                                   {"memory_limit_mib", options.limits.memory_mib},
                                   {"solutions", solutions}};
  // Names and outputs may hold any bytes; replace what is not UTF-8.
  out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace

int stress(const StressOptions& options, Streams io, bool show_progress) {
  assert(options.jobs >= 1 && options.limits.time_seconds > 0 && options.limits.memory_mib > 0);
  const auto found = solutions_named(options.solutions, Verdict::kAC, io);
  if (!found) return kBadInput;
  std::vector<Stressed> stressed;
  for (const judge::Solution& solution : *found) stressed.push_back({solution, {}, {}, 0, {}});

  const InterruptWatch interrupts;
  const ScratchDir scratch("stress");
  if (!scratch.made(io)) return kBadInput;
  const auto chosen = choose_run_setting(options.sandbox, scratch.path(), options.jobs, interrupts.fd(), io);
  if (const int* status = std::get_if<int>(&chosen)) return *status == kFailed ? kBadInput : *status;
  CaseRunner runner(scratch.path(), options.limits, std::get<judge::RunSetting>(chosen));
  parallel_for(stressed.size(), options.jobs, [&](std::size_t s) {
    stressed[s].program = runner.prepare(stressed[s].solution, s);
    stressed[s].build_output = stressed[s].program.build_output;
  });

  Progress progress(io.err, show_progress);
  Stop stop;
  for (Stressed& s : stressed) {
    if (interrupts.interrupted()) stop.interrupted = true;
    if (stop) break;
    if (!s.program.argv.empty()) stress_one(s, options, runner, progress, stop, interrupts);
  }
  progress.clear();
  if (stop.interrupted || interrupts.interrupted()) {
    io.err << "hexpaths: interrupted; every solution stopped\n";
    return 130;
  }
  if (stop) {
    io.err << "hexpaths: cannot run " << shown(stop.error) << '\n';
    return kBadInput;
  }

  if (!options.output.empty()) {
    try {
      write_counterexamples(options.output, stressed);
    } catch (const FileError& error) {
      io.err << "hexpaths: " << error.what() << '\n';
      return kBadInput;
    }
  }
  if (options.json)
    print_json(options, stressed, io.out);
  else
    print_lines(stressed, io.out);
  if (finish_output(io) != kSuccess) return kBadInput;
  bool built = true, passed = true;
  for (const Stressed& s : stressed) {
    built = built && !s.program.argv.empty();
    passed = passed && !s.counterexample;
  }
  return !built ? kBadInput : passed ? kSuccess : kFailed;
}

}  // namespace hexpaths::commands
