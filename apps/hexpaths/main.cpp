// hexpaths: answers, checks and draws cases of the hexagonal path-counting
// task, judges solutions against a data set and packages it for judges. Exit
// status: 0 success; 1 a failing pair or an unreadable or unwritable file;
// 2 a usage error or malformed input; 3 a judge error.
#include <sys/ioctl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "commands.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/package/statement.hpp"
#include "hexpaths/run/parallel.hpp"

namespace {

namespace commands = hexpaths::commands;

// CLI11 says only "A subcommand is required" when the first word is not
// one; name the word instead.
bool is_unknown_subcommand(const CLI::App& app, int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return false;
  for (const CLI::App* subcommand : app.get_subcommands([](const CLI::App*) { return true; }))
    if (subcommand->check_name(argv[1])) return false;
  return true;
}

// --help and --version print to standard output too; a failed write there
// is an error like any other.
int flushed(int status) {
  if (std::cout.flush()) return status;
  std::cerr << "hexpaths: cannot write standard output: " << std::strerror(errno) << '\n';
  return commands::kFailed;
}

// A finite number up to `high` and over `low` (or from it, with
// low_allowed); CLI11's Range lets NaN through.
CLI::Validator finite_in(double low, bool low_allowed, double high, const std::string& what) {
  return CLI::Validator(
      [=](std::string& text) {
        double value = 0;
        std::size_t used = 0;
        try {
          value = std::stod(text, &used);
        } catch (const std::exception&) {
          return what;
        }
        const bool inside =
            used == text.size() && std::isfinite(value) && value <= high && (low_allowed ? value >= low : value > low);
        return inside ? std::string() : what;
      },
      "NUMBER");
}

// Standard output as the judge's report sees it: colour only on a terminal,
// where NO_COLOR is unset or empty and TERM is not "dumb"; the terminal's
// width, 80 columns where it does not tell.
commands::Display display_of_stdout() {
  if (::isatty(STDOUT_FILENO) != 1) return {};
  const char* no_colour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  winsize size{};
  const bool sized = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0;
  return {(no_colour == nullptr || *no_colour == '\0') && !(term != nullptr && std::strcmp(term, "dumb") == 0),
          sized ? size.ws_col : std::size_t{80}};
}

std::vector<std::string> expectable_names() {
  std::vector<std::string> names;
  for (const hexpaths::judge::Verdict verdict : hexpaths::judge::kExpectableVerdicts)
    names.emplace_back(hexpaths::judge::name(verdict));
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Answers, checks and draws cases of the hexagonal path-counting task, and judges solutions.",
               "hexpaths"};
  app.set_version_flag("--version", "hexpaths " HEXPATHS_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success; 1 a failing pair, or a file that cannot be read or written; 2 a usage error or "
      "a malformed or over-limit case; 3 the judge failed on some run (JE).");

  std::string solve_file = commands::kStdin;
  CLI::App* solve = app.add_subcommand("solve", "Print the answer of one case, as its answer file holds it.");
  solve->add_option("FILE", solve_file, "Input file of the case; - or none for standard input.");

  std::string dir = ".";
  CLI::App* check = app.add_subcommand("check", "Check every NAME.in / NAME.out (or NAME.ans) pair of a data set.");
  check->add_option("DIR", dir, "Directory of the data set.")->capture_default_str();

  std::string draw_file = commands::kStdin, output;
  CLI::App* draw = app.add_subcommand("draw", "Draw a case as an SVG picture.");
  draw->add_option("FILE", draw_file, "Input file of the case; - or none for standard input.");
  draw->add_option("-o,--output", output, "SVG file to write; standard output without it.")
      ->check(CLI::Validator([](std::string& name) { return name.empty() ? "an empty file name" : ""; }, "FILE"));

  commands::JudgeOptions judging;
  CLI::App* judge = app.add_subcommand("judge", "Run solutions on every case of a data set and judge them.");
  judge
      ->add_option("SOLUTION", judging.solutions,
                   "Solution files (.cpp, .cc, .cxx, .c, .py or executables) or directories of them; a folder "
                   "named accepted, wrong_answer, time_limit_exceeded, run_time_error, memory_limit_exceeded or "
                   "output_limit_exceeded names the verdict its solutions expect.")
      ->required();
  judge
      ->add_option("--data", judging.data,
                   "Directory of the data set, or of a package (its data/sample, then its data/secret).")
      ->capture_default_str();
  judge->add_option("--time-limit", judging.limits.time_seconds, "CPU seconds a case, over 0 and up to 3600.")
      ->capture_default_str()
      ->check(finite_in(0, false, hexpaths::judge::kMaxTimeSeconds, "a number of seconds over 0 and up to 3600"));
  judge->add_option("--memory-limit", judging.limits.memory_mib, "MiB of memory a run.")
      ->capture_default_str()
      ->check(CLI::Range(std::uint64_t{1}, hexpaths::judge::kMaxMemoryMib));
  judge
      ->add_option("--stack-limit", judging.limits.stack_mib,
                   "MiB of stack each process of a run; by default 64, or a quarter of the memory limit when "
                   "that is less.")
      ->check(CLI::Range(std::uint64_t{1}, hexpaths::judge::kMaxMemoryMib));
  judge->add_option("--expect", judging.expect, "Verdict that solutions outside verdict folders expect.")
      ->capture_default_str()
      ->check(CLI::IsMember(expectable_names()));
  judge
      ->add_option("--sandbox", judging.sandbox,
                   "Seal each run in namespaces of its own: auto (where the kernel allows, else contained, with "
                   "a warning), on (or refuse to run), off (contained).")
      ->capture_default_str()
      ->check(CLI::IsMember({"auto", "on", "off"}));
  judge
      ->add_option("--margin", judging.margin,
                   "Expected-TLE solutions run again with the time limit times this; those that then finish "
                   "are reported.")
      ->capture_default_str()
      ->check(finite_in(1, true, 100, "a number from 1 to 100"));
  judging.jobs = hexpaths::run::default_jobs();
  judge->add_option("-j,--jobs", judging.jobs, "Runs at once; by default half the CPUs; times are noisier above 1.")
      ->capture_default_str()
      ->check(CLI::Range(1, 256));
  judge->add_flag("--all", judging.all,
                  "Run every case; by default a solution stops at its first case that is not AC, which decides "
                  "its verdict.");
  judge
      ->add_option("--cases", judging.cases,
                   "Run only the cases whose name (NAME, or sample/NAME and secret/NAME in a package) matches this "
                   "shell pattern (* ? [...], * matching / too); may be given more than once.")
      ->allow_extra_args(false);
  judge->add_flag("--table", judging.table, "Print the case × solution table even when wider than the terminal.");
  judge->add_flag("--json", judging.json, "Print one JSON document instead of the table.");

  commands::PackageCommand packaging;
  CLI::App* package = app.add_subcommand("package", "Write the data set as a problem package that judges import.");
  package->add_option("--data", packaging.data, "Directory of the data set.")->capture_default_str();
  package->add_option("--name", packaging.name, "Name of the problem, in problem.yaml and the statement.")
      ->capture_default_str()
      ->check(CLI::Validator(
          [](std::string& name) {
            return hexpaths::is_valid_problem_name(name) ? "" : "a name without control characters, not empty";
          },
          "TEXT"));
  package->add_option("--time-limit", packaging.time_limit, "Time limit in seconds.")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  package->add_option("--format", packaging.format, "Version of the package format.")
      ->capture_default_str()
      ->check(CLI::IsMember({"legacy", "2025-09"}));
  package
      ->add_option("-o,--output", packaging.output,
                   "Directory to create, or a file ending in .zip; best named [a-z0-9]+, as judges ask.")
      ->required()
      ->check(CLI::Validator([](std::string& name) { return name.empty() ? "an empty file name" : ""; }, "OUT"));
  package->add_flag("--force", packaging.force, "Replace an existing output whole.");

  commands::StressOptions stressing;
  CLI::App* stress = app.add_subcommand(
      "stress", "Run solutions on many random cases; shrink the first case each one fails on to a small one.");
  stress
      ->add_option("SOLUTION", stressing.solutions,
                   "Solution files (.cpp, .cc, .cxx, .c, .py or executables) or directories of them.")
      ->required();
  stress->add_option("--cases", stressing.cases, "Random cases a solution.")
      ->capture_default_str()
      ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1'000'000'000}));
  stress->add_option("--seed", stressing.seed, "Seed of the random cases; the same seed draws the same cases.")
      ->capture_default_str();
  stress->add_option("--max-rows", stressing.max_rows, "Most rows of a drawn grid.")
      ->capture_default_str()
      ->check(CLI::Range(1, 100));
  stress->add_option("--max-cols", stressing.max_cols, "Most columns of a drawn grid.")
      ->capture_default_str()
      ->check(CLI::Range(1, 100));
  stress->add_option("--time-limit", stressing.limits.time_seconds, "CPU seconds a case, over 0 and up to 3600.")
      ->capture_default_str()
      ->check(finite_in(0, false, hexpaths::judge::kMaxTimeSeconds, "a number of seconds over 0 and up to 3600"));
  stress->add_option("--memory-limit", stressing.limits.memory_mib, "MiB of memory a run.")
      ->capture_default_str()
      ->check(CLI::Range(std::uint64_t{1}, hexpaths::judge::kMaxMemoryMib));
  stress->add_option("--sandbox", stressing.sandbox, "Seal each run as judge does: auto, on or off.")
      ->capture_default_str()
      ->check(CLI::IsMember({"auto", "on", "off"}));
  stress->add_option("-j,--jobs", stressing.jobs, "Runs at once.")->capture_default_str()->check(CLI::Range(1, 256));
  stress
      ->add_option("-o,--output", stressing.output,
                   "Directory (made if needed) for each shrunk counterexample: SOLUTION.in, .ans and .svg.")
      ->check(CLI::Validator([](std::string& name) { return name.empty() ? "an empty file name" : ""; }, "DIR"));
  stress->add_flag("--json", stressing.json, "Print one JSON document instead of one line per solution.");

  std::string edge_dir = ".";
  CLI::App* edges = app.add_subcommand(
      "edge-cases", "Write the hand-chosen edge cases, edge-<what it shows>.in / .out, into a directory.");
  edges->add_option("-o,--output", edge_dir, "Directory to write into, made if needed.")
      ->capture_default_str()
      ->check(CLI::Validator([](std::string& name) { return name.empty() ? "an empty file name" : ""; }, "DIR"));

  if (is_unknown_subcommand(app, argc, argv)) {
    std::cerr << "hexpaths: unknown subcommand '" << hexpaths::shown(argv[1])
              << "'; expected solve, check, draw, judge, stress, edge-cases or package\n"
                 "Run with --help for more information.\n";
    return commands::kBadInput;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return flushed(status == 0 ? commands::kSuccess : commands::kBadInput);
  }

  const commands::Streams io{std::cin, std::cout, std::cerr, STDIN_FILENO};
  const bool progress = ::isatty(STDERR_FILENO) == 1;
  errno = 0;  // from here on, errno at a failed write is that write's
  if (*solve) return commands::solve(solve_file, io, progress);
  if (*check) return commands::check(dir, io);
  if (*judge) return commands::judge_solutions(judging, io, progress, display_of_stdout());
  if (*package) return commands::package(packaging, io);
  if (*stress) return commands::stress(stressing, io, progress);
  if (*edges) return commands::edge_cases(edge_dir, io);
  return commands::draw(draw_file, output, io);
}
