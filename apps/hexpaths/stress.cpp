// hexpaths stress: the stress session's report as one line per solution
// (or one JSON document), its progress on a terminal, and the shrunk
// counterexamples written with -o.
#include <fmt/format.h>
#include <fmt/ostream.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>

#include "case_input.hpp"
#include "commands.hpp"
#include "hexpaths/cases/case_text.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/run/process.hpp"
#include "hexpaths/stress/session.hpp"

namespace hexpaths::commands {
namespace {

using stress::Counterexample;
using stress::Stressed;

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

void print_lines(const std::vector<Stressed>& stressed, std::ostream& out) {
  for (const Stressed& s : stressed) {
    const std::string path = shown(s.solution.path);
    if (s.program.argv.empty()) {
      fmt::print(out, "{}: {}\n{}", path, judge::name(s.verdict()), first_lines(s.program.build_output, 10, "  "));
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
    if (s.program.argv.empty()) solution["build_output"] = s.program.build_output;
    if (const auto& c = s.counterexample) {
      solution["counterexample"] = {{"case_number", c->case_number}, {"drawn", case_json(c->picked)},
                                    {"shrunk", case_json(c->k)},     {"shrink_steps", c->shrink_steps},
                                    {"expected", c->expected},       {"found", c->found},
                                    {"detail", c->result.detail}};
    }
    solutions.push_back(solution);
  }
  const stress::SessionOptions& session = options.session;
  const nlohmann::json document = {{"seed", session.seed},
                                   {"cases", session.cases},
                                   {"max_rows", session.bounds.max_rows},
                                   {"max_cols", session.bounds.max_cols},
                                   {"time_limit_seconds", session.limits.time_seconds},
                                   {"memory_limit_mib", session.limits.memory_mib},
                                   {"disk_limit_mib", session.limits.disk_mib},
                                   {"accounting", run::accounting_name(run::accounting())},
                                   {"solutions", solutions}};
  // Names and outputs may hold any bytes; replace what is not UTF-8.
  out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace

int stress(const StressOptions& options, Streams io, bool show_progress) {
  Progress progress(io.err, show_progress);
  stress::SessionObserver observer;
  observer.warn = [&](const std::string& warning) { io.err << "hexpaths: " << warning << '\n'; };
  observer.start = [&](const std::string&) { progress.restart(); };
  observer.cases = [&](const std::string& name, std::uint64_t done, std::uint64_t total) {
    progress.cases(name, done, total);
  };
  observer.shrinking = [&](const std::string& name, int steps) { progress.shrinking(name, steps); };
  const auto report = stress::stress_session(options.session, observer);
  progress.clear();
  if (!report) return fail(io, report.failure());
  if (!options.output.empty())
    if (const auto written = stress::write_counterexamples(options.output, *report); !written)
      return fail(io, written.failure());
  if (options.json)
    print_json(options, report->stressed, io.out);
  else
    print_lines(report->stressed, io.out);
  return finish(io, stress::outcome(*report));
}

}  // namespace hexpaths::commands
