// hexpaths judge: the judging session's report as a table of verdicts and
// times (where it fits the terminal) and a line per solution, verdicts in
// colour on a terminal; or as one JSON document.
#include <fmt/format.h>
#include <fmt/ostream.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "case_input.hpp"
#include "commands.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/judge/session.hpp"
#include "hexpaths/run/process.hpp"

namespace hexpaths::commands {
namespace {

namespace fs = std::filesystem;
using judge::CaseResult;
using judge::Judged;
using judge::Verdict;

// The KiB figures from the runs become MiB for display; 1536 KiB shows as 1.5.
double mib(std::uint64_t kib) { return static_cast<double>(kib) / 1024; }

// Select Graphic Rendition sequences: AC green; verdicts of a limit
// (TLE, MLE, OLE) yellow; wrong or failed ones red.
constexpr const char* kGreen = "\033[32m";
constexpr const char* kYellow = "\033[33m";
constexpr const char* kRed = "\033[1;31m";
constexpr const char* kPlain = "\033[0m";

// Only these four verdicts get a colour of their own; every other verdict, including any added
// later, falls to red.
const char* colour_of(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAC:
      return kGreen;
    case Verdict::kTLE:
    case Verdict::kMLE:
    case Verdict::kOLE:
      return kYellow;
    default:
      return kRed;
  }
}

// `text` in `colour` when the display has colour.
std::string painted(const std::string& text, const char* colour, const commands::Display& display) {
  // The reset sequence follows the text so its colour does not spill into the padding or the next
  // cell.
  return display.colour ? colour + text + kPlain : text;
}

std::string verdict_text(Verdict verdict, const commands::Display& display) {
  return painted(judge::name(verdict), colour_of(verdict), display);
}

// `text` (which shows as `shown_width` columns) padded to `width` columns.
std::string padded(const std::string& text, std::size_t shown_width, std::size_t width) {
  // The shown width is passed separately because colour sequences add bytes but no columns. A
  // green "AC 0.01" shows as 7 columns and gets one space to reach 8, however long its escape
  // codes are.
  return text + std::string(width > shown_width ? width - shown_width : 0, ' ');
}

// Column titles of the table: file names where they tell the solutions
// apart, else whole paths.
std::vector<std::string> column_titles(const std::vector<Judged>& judged) {
  // When two solutions share a file name, such as a/sol.cpp and b/sol.cpp, every title switches to
  // its full path, not only the clashing ones.
  std::vector<std::string> titles;
  for (const Judged& j : judged) titles.push_back(shown(fs::path(j.solution.path).filename().string()));
  std::vector<std::string> sorted = titles;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    for (std::size_t s = 0; s < judged.size(); ++s) titles[s] = shown(judged[s].solution.path);
  return titles;
}

// The mark of a summary line: ", as expected", with a note when MLE stands
// for an expected RTE; else ", expected X".
std::string expectation(const Judged& j, const commands::Display& display) {
  // An exact match comes first; as_expected also accepts a verdict that stands for the expected
  // one, the MLE-for-RTE case.
  if (j.verdict == j.solution.expected) return painted(", as expected", kGreen, display);
  if (judge::as_expected(j.verdict, j.solution.expected))
    return painted(", as expected: RTE, as judges report running out of memory as a run-time error", kGreen, display);
  return painted(fmt::format(", expected {}", judge::name(j.solution.expected)), kRed, display);
}

// "; sample AC, secret WA" for a package's two groups, else "".
std::string group_verdicts(const std::vector<GroupCase>& cases, const Judged& j) {
  std::string text;
  // Case results are matched to their group by index, which needs j.cases to line up with cases.
  // The first group opens with ";" and later ones with ",".
  for (const char* group : kPackageGroups) {
    std::vector<CaseResult> results;
    for (std::size_t c = 0; c < j.cases.size(); ++c)
      if (cases[c].group == group) results.push_back(j.cases[c]);
    if (!results.empty())
      text += fmt::format("{} {} {}", text.empty() ? ";" : ",", group, judge::name(judge::solution_verdict(results)));
  }
  return text;
}

// The case × solution table, a verdict and CPU time a cell ("-" for a
// case not run); nothing when it is wider than the terminal, unless asked.
void print_table(const judge::SessionReport& report, const commands::Display& display, bool always, std::ostream& out) {
  const std::vector<GroupCase>& cases = report.cases;
  const std::vector<Judged>& judged = report.judged;
  // The first column is at least 4 wide, the length of the "case" header.
  std::size_t name_width = 4;
  for (const GroupCase& c : cases) name_width = std::max(name_width, c.shown_name().size());
  const std::vector<std::string> titles = column_titles(judged);
  std::vector<std::size_t> widths;
  std::size_t table_width = name_width;
  for (const std::string& title : titles) {
    // Eight columns fit a verdict with its time, such as "TLE 1.00". Each column adds two
    // separator spaces to the table width.
    widths.push_back(std::max<std::size_t>(8, title.size()));
    table_width += 2 + widths.back();
  }
  // With no terminal (width 0), or when asked, the table is always printed.
  if (!always && display.width != 0 && table_width > display.width) return;
  std::string header = fmt::format("{:<{}}", "case", name_width);
  for (std::size_t s = 0; s < judged.size(); ++s) header += fmt::format("  {:<{}}", titles[s], widths[s]);
  // Trailing padding is trimmed from the header and from each row.
  out << header.substr(0, header.find_last_not_of(' ') + 1) << '\n';
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::string row = fmt::format("{:<{}}", cases[c].shown_name(), name_width);
    for (std::size_t s = 0; s < judged.size(); ++s) {
      const Judged& j = judged[s];
      std::string cell = "-", shown_cell = cell;
      // A solution with no case results did not build; its own verdict fills every row of its
      // column.
      if (j.cases.empty()) {
        shown_cell = judge::name(j.verdict);
        cell = verdict_text(j.verdict, display);
      } else if (c < j.cases.size()) {
        const std::string time = fmt::format(" {:.2f}", j.cases[c].cpu_seconds);
        shown_cell = judge::name(j.cases[c].verdict) + time;
        cell = verdict_text(j.cases[c].verdict, display) + time;
      }
      row += "  " + padded(cell, shown_cell.size(), widths[s]);
    }
    out << row.substr(0, row.find_last_not_of(' ') + 1) << '\n';
  }
  out << '\n';
}

// A line per solution: its verdict, times and mark, and the case that
// decided a verdict other than AC (or the compiler's first lines).
void print_summary(const judge::SessionReport& report, const commands::Display& display, std::ostream& out) {
  const std::vector<GroupCase>& cases = report.cases;
  for (const Judged& j : report.judged) {
    if (j.cases.empty()) {
      fmt::print(out, "{}: {}{}\n{}", shown(j.solution.path), verdict_text(j.verdict, display), expectation(j, display),
                 first_lines(j.build_output, 10, "  "));
      continue;
    }
    // The summary shows the slowest case's CPU time and the largest peak memory over all the
    // solution's cases.
    const std::size_t slowest = j.slowest_case();
    std::uint64_t peak = 0;
    for (const CaseResult& c : j.cases) peak = std::max(peak, c.peak_kib);
    fmt::print(out, "{}: {}{}, slowest {:.2f} s (case {}), peak {:.1f} MiB{}\n", shown(j.solution.path),
               verdict_text(j.verdict, display), group_verdicts(cases, j), j.cases[slowest].cpu_seconds,
               cases[slowest].shown_name(), mib(peak), expectation(j, display));
    // Only the first non-AC case is reported, with up to five lines of its error output.
    for (std::size_t c = 0; c < j.cases.size(); ++c) {
      if (j.cases[c].verdict == Verdict::kAC) continue;
      fmt::print(out, "  case {}: {}: {}\n", cases[c].shown_name(), verdict_text(j.cases[c].verdict, display),
                 shown(j.cases[c].detail));
      out << first_lines(j.cases[c].error_output, 5, "    ");
      break;
    }
  }
  // The suggestion line and the warnings follow all the solution lines.
  if (report.suggestion) fmt::print(out, "time limit suggestion: {} s\n", *report.suggestion);
  for (const std::string& warning : report.warnings) out << warning << '\n';
}

void print_json(const JudgeOptions& options, const judge::SessionReport& report, std::ostream& out) {
  const std::vector<GroupCase>& cases = report.cases;
  nlohmann::json solutions = nlohmann::json::array();
  for (const Judged& j : report.judged) {
    nlohmann::json runs = nlohmann::json::array();
    for (std::size_t c = 0; c < j.cases.size(); ++c) {
      const CaseResult& r = j.cases[c];
      // Each run is paired by index with the case of the same position, giving its name and group.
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
    // Build output appears only for a solution that has no runs, that is, one that did not build.
    if (j.cases.empty()) solution["build_output"] = j.build_output;
    solutions.push_back(solution);
  }
  const judge::SessionOptions& session = options.session;
  // A sealed sandbox is reported first; otherwise running as the caller counts as "none", and
  // anything else as "contained".
  nlohmann::json document = {{"data", session.data},
                             {"sandbox", report.sealed      ? "sealed"
                                         : report.as_caller ? "none"
                                                            : "contained"},
                             {"time_limit_seconds", session.limits.time_seconds},
                             {"memory_limit_mib", session.limits.memory_mib},
                             {"stack_limit_mib", judge::stack_mib_of(session.limits)},
                             {"disk_limit_mib", session.limits.disk_mib},
                             {"accounting", run::accounting_name(run::accounting())},
                             {"margin", session.margin},
                             {"solutions", solutions},
                             {"warnings", report.warnings},
                             {"as_expected", report.as_expected}};
  // The key is always present and is null when the session made no suggestion.
  document["time_limit_suggestion_seconds"] =
      report.suggestion ? nlohmann::json(*report.suggestion) : nlohmann::json(nullptr);
  // Names and outputs may hold any bytes; replace what is not UTF-8.
  out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace

int judge_solutions(const JudgeOptions& options, Streams io, bool show_progress, Display display) {
  // Records whether a progress line was drawn, so it is erased only in that case.
  bool progress_shown = false;
  judge::SessionObserver observer;
  observer.warn = [&](const std::string& warning) { io.err << "hexpaths: " << warning << '\n'; };
  observer.progress = [&](std::size_t done, std::size_t total) {
    if (!show_progress) return;
    io.err << "\rhexpaths: judging, " << done << " of " << total << " runs done" << std::flush;
    progress_shown = true;
  };
  const auto report = judge::judge_session(options.session, observer);
  // The progress line is cleared before any report or failure message, so the two never share a
  // line on a terminal.
  if (progress_shown) io.err << "\r\033[K" << std::flush;
  if (!report) return fail(io, report.failure());
  if (options.json)
    print_json(options, *report, io.out);
  else {
    print_table(*report, display, options.table, io.out);
    print_summary(*report, display, io.out);
  }
  // The exit status comes from judge::outcome, after standard output is flushed by finish.
  return finish(io, judge::outcome(*report));
}

}  // namespace hexpaths::commands
