// hexpaths: answers, checks and draws cases of the hexagonal path-counting
// task, judges and stress-tests solutions against it and packages a data set
// for judges. Wiring only: each subcommand's options are declared in a
// function of its own and handed to its command (commands.hpp), whose
// status comes from the one table there.
#include <sys/ioctl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

#include "commands.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/package/statement.hpp"
#include "hexpaths/run/parallel.hpp"

namespace {

namespace commands = hexpaths::commands;
namespace judge = hexpaths::judge;

// A subcommand as declared: chosen when its CLI11 app was parsed; run
// calls its command with the parsed options.
struct Subcommand {
  // Points into the subcommand that main's app owns; after parsing, main tests *app, which is true
  // only for the subcommand that was given.
  CLI::App* app;
  // The closure holds shared_ptrs to the storage that CLI11 parsed into, so the values outlive the
  // add_* function that declared them and can be read when the command runs.
  std::function<int(commands::Streams io, bool show_progress)> run;
};

// CLI11 says only "A subcommand is required" when the first word is not
// one; name the word instead.
bool is_unknown_subcommand(const CLI::App& app, int argc, char** argv) {
  // A first word starting with '-' (such as --help or --version) is left to CLI11. With no word at
  // all, CLI11's own "A subcommand is required" stays.
  if (argc < 2 || argv[1][0] == '-') return false;
  // The always-true filter makes get_subcommands list every declared subcommand, and check_name
  // matches the word against each of them.
  for (const CLI::App* subcommand : app.get_subcommands([](const CLI::App*) { return true; }))
    if (subcommand->check_name(argv[1])) return false;
  return true;
}

// --help and --version print to standard output too; a failed write there
// is an error like any other.
int flushed(int status) {
  // flush returns the stream, which tests false once a write or the flush itself has failed.
  if (std::cout.flush()) return status;
  std::cerr << "hexpaths: cannot write standard output: " << std::strerror(errno) << '\n';
  // A failed write reports the same status as a file that cannot be written.
  return commands::exit_status(hexpaths::FailureKind::kFile);
}

// A finite number up to `high` and over `low` (or from it, with
// low_allowed); CLI11's Range lets NaN through.
CLI::Validator finite_in(double low, bool low_allowed, double high, const std::string& what) {
  // CLI11 treats an empty returned string as success and any other string as the error message.
  // This validator returns `what` for every rejection.
  return CLI::Validator(
      [=](std::string& text) {
        double value = 0;
        std::size_t used = 0;
        try {
          // stod throws invalid_argument for "abc" and out_of_range for "1e999"; both are reported
          // as `what`.
          value = std::stod(text, &used);
        } catch (const std::exception&) {
          return what;
        }
        // `used` must cover the whole text, so "12abc" (used 2 of 5) fails. "nan" and "inf" parse
        // but are not finite. With low 0 exclusive and high 3600, "0" fails, "3600" passes and
        // "1e3" passes.
        const bool inside =
            used == text.size() && std::isfinite(value) && value <= high && (low_allowed ? value >= low : value > low);
        return inside ? std::string() : what;
      },
      "NUMBER");
}

// A file or directory name that is not empty; `kind` names it in --help.
CLI::Validator named(const std::string& kind) {
  // `kind` becomes the validator's description in --help. An explicit empty name such as -o "" is
  // refused, so an empty value can only mean the option was not given.
  return CLI::Validator([](std::string& name) { return name.empty() ? "an empty file name" : ""; }, kind);
}

// Digits alone, up to 2^64 - 1; CLI11 takes "-1", 2^64 and 1e23 and clamps
// them to 2^64 - 1.
CLI::Validator whole_number_up_to_2_64(const std::string& what) {
  return CLI::Validator(
      [=](std::string& text) {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        // from_chars takes no sign, leading space or exponent. "-1" fails outright,
        // "18446744073709551616" gives result_out_of_range, and "1e23" stops at 'e', so `at` falls
        // short of `end`.
        const auto [at, error] = std::from_chars(text.data(), end, value);
        // The empty check keeps "" from counting as 0.
        return !text.empty() && error == std::errc() && at == end ? std::string() : what;
      },
      "NUMBER");
}

// Standard output as the judge's report sees it: colour only on a terminal,
// where NO_COLOR is unset or empty and TERM is not "dumb"; the terminal's
// width, 80 columns where it does not tell.
commands::Display display_of_stdout() {
  // When stdout is not a terminal, the result is Display's default: no colour is chosen here and
  // no width is measured.
  if (::isatty(STDOUT_FILENO) != 1) return {};
  const char* no_colour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  winsize size{};
  // A zero ws_col means the terminal gave no width, which is treated the same as a failed ioctl.
  const bool sized = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0;
  // An unset TERM still allows colour; only the exact word "dumb" turns it off.
  return {(no_colour == nullptr || *no_colour == '\0') && !(term != nullptr && std::strcmp(term, "dumb") == 0),
          sized ? size.ws_col : std::size_t{80}};
}

// Builds the allowed --expect words from kExpectableVerdicts through judge::name, so the check and
// the later parse_verdict use the same spellings.
std::vector<std::string> expectable_names() {
  std::vector<std::string> names;
  for (const judge::Verdict verdict : judge::kExpectableVerdicts) names.emplace_back(judge::name(verdict));
  return names;
}

// Any word that is not on, off or none maps to kAuto; the --sandbox IsMember check leaves only
// "auto" for that branch.
judge::Sandbox sandbox_of(const std::string& word) {
  return word == "on"     ? judge::Sandbox::kOn
         : word == "off"  ? judge::Sandbox::kOff
         : word == "none" ? judge::Sandbox::kNone
                          : judge::Sandbox::kAuto;
}

// What judge and stress both take: the solutions, the limits of each run,
// sealing and runs at once.
struct RunOptions {
  std::vector<std::string> solutions;
  judge::Limits limits;
  // Kept as the raw word and mapped through sandbox_of only when the command runs.
  std::string sandbox = "auto";
  // judge replaces this default before the options are declared; stress keeps 1.
  int jobs = 1;
};

// Declares the options shared by judge and stress and binds them to `run`, which must stay alive
// until the command has run; both callers keep it inside a shared Parsed.
void add_run_options(CLI::App* command, RunOptions& run, const std::string& solutions_help) {
  command->add_option("SOLUTION", run.solutions, solutions_help)->required();
  // capture_default_str records the field's current value as the default shown in --help, so any
  // default must be set before this call.
  command->add_option("--time-limit", run.limits.time_seconds, "CPU seconds a case, over 0 and up to 3600.")
      ->capture_default_str()
      ->check(finite_in(0, false, judge::kMaxTimeSeconds, "a number of seconds over 0 and up to 3600"));
  command->add_option("--memory-limit", run.limits.memory_mib, "MiB of memory a run.")
      ->capture_default_str()
      ->check(CLI::Range(std::uint64_t{1}, judge::kMaxMemoryMib));
  // The disk limit uses the same upper bound as the memory limit, kMaxMemoryMib.
  command->add_option("--disk-limit", run.limits.disk_mib, "MiB a run may write: its directory and /tmp.")
      ->capture_default_str()
      ->check(CLI::Range(std::uint64_t{1}, judge::kMaxMemoryMib));
  command
      ->add_option("--sandbox", run.sandbox,
                   "Seal each run in namespaces of its own: auto (where the kernel allows, else contained, with "
                   "a warning), on (or refuse to run), off (contained, as an account of its own: root only), "
                   "none (as yourself, for solutions you trust).")
      ->capture_default_str()
      ->check(CLI::IsMember({"auto", "on", "off", "none"}));
  // Ranges from 1 to 256 runs at once.
  command->add_option("-j,--jobs", run.jobs, "Runs at once; times are noisier above 1.")
      ->capture_default_str()
      ->check(CLI::Range(1, 256));
}

Subcommand add_solve(CLI::App& app) {
  // Starts as commands::kStdin, so leaving FILE out reads standard input.
  auto file = std::make_shared<std::string>(commands::kStdin);
  CLI::App* solve = app.add_subcommand("solve", "Print the answer of one case, as its answer file holds it.");
  solve->add_option("FILE", *file, "Input file of the case; - or none for standard input.");
  solve->footer(
      "Exit status: 0 the answer printed; 1 a file that cannot be read, or standard output that cannot be "
      "written; 2 a usage error or a malformed, oversized or over-limit case.");
  // solve is the only command here, besides judge and stress, that receives the progress flag.
  return {solve, [file](commands::Streams io, bool progress) { return commands::solve(*file, io, progress); }};
}

Subcommand add_check(CLI::App& app) {
  auto dir = std::make_shared<std::string>(".");
  CLI::App* check = app.add_subcommand("check", "Check every NAME.in / NAME.out (or NAME.ans) pair of a data set.");
  // The default "." is the working directory.
  check->add_option("DIR", *dir, "Directory of the data set.")->capture_default_str();
  check->footer(
      "Exit status: 0 at least one pair and every pair passed; 1 a failing pair or none, a directory that cannot "
      "be read, or standard output that cannot be written; 2 a usage error.");
  return {check, [dir](commands::Streams io, bool) { return commands::check(*dir, io); }};
}

Subcommand add_draw(CLI::App& app) {
  auto file = std::make_shared<std::string>(commands::kStdin);
  auto output = std::make_shared<std::string>();
  CLI::App* draw = app.add_subcommand("draw", "Draw a case as an SVG picture.");
  draw->add_option("FILE", *file, "Input file of the case; - or none for standard input.");
  // The output stays empty unless -o is given, and commands::draw is passed the empty string to
  // mean standard output.
  draw->add_option("-o,--output", *output, "SVG file to write; standard output without it.")->check(named("FILE"));
  draw->footer(
      "Exit status: 0 the picture written; 1 a file that cannot be read or written; 2 a usage error, a "
      "malformed or too large case, or an output that is the input.");
  return {draw, [file, output](commands::Streams io, bool) { return commands::draw(*file, *output, io); }};
}

Subcommand add_judge(CLI::App& app) {
  // Groups the command options and the run options so that one shared_ptr keeps both alive for the
  // closure.
  struct Parsed {
    commands::JudgeOptions options;
    RunOptions run;
    std::string expect = "AC";
  };
  auto parsed = std::make_shared<Parsed>();
  // Session fields are bound to options directly here; the run options are copied into the session
  // only when the command runs.
  judge::SessionOptions& session = parsed->options.session;
  CLI::App* command = app.add_subcommand("judge", "Run solutions on every case of a data set and judge them.");
  // One run a CPU pair: each run has a CPU to itself, so its times stay
  // near what a judge measures.
  parsed->run.jobs = hexpaths::run::default_jobs();
  add_run_options(command, parsed->run,
                  "Solution files (.cpp, .cc, .cxx, .c, .java, .py or executables) or directories of them; a folder "
                  "named accepted, wrong_answer, time_limit_exceeded, run_time_error, memory_limit_exceeded or "
                  "output_limit_exceeded names the verdict its solutions expect.");
  command
      ->add_option("--data", session.data,
                   "Directory of the data set, or of a package (its data/sample, then its data/secret).")
      ->capture_default_str();
  command
      ->add_option("--stack-limit", parsed->run.limits.stack_mib,
                   "MiB of stack each process of a run; by default 64, or a quarter of the memory limit when "
                   "that is less.")
      ->check(CLI::Range(std::uint64_t{1}, judge::kMaxMemoryMib));
  command->add_option("--expect", parsed->expect, "Verdict that solutions outside verdict folders expect.")
      ->capture_default_str()
      ->check(CLI::IsMember(expectable_names()));
  command
      ->add_option("--margin", session.margin,
                   "Expected-TLE solutions run again with the time limit times this; those that then finish "
                   "are reported.")
      ->capture_default_str()
      ->check(finite_in(1, true, 100, "a number from 1 to 100"));
  command->add_flag("--all", session.all,
                    "Run every case; by default a solution stops at its first case that is not AC, which decides "
                    "its verdict.");
  command
      ->add_option("--cases", session.case_patterns,
                   "Run only the cases whose name (NAME, or sample/NAME and secret/NAME in a package) matches this "
                   "shell pattern (* ? [...], * matching / too); may be given more than once.")
      ->allow_extra_args(false);
  command->add_flag("--table", parsed->options.table,
                    "Print the case × solution table even when wider than the terminal.");
  command->add_flag("--json", parsed->options.json, "Print one JSON document instead of the table.");
  command->footer(
      "Exit status: 0 every solution got its expected verdict; 1 one did not, or standard output or the "
      "temporary directory cannot be written; 2 a usage error, a data set that cannot be used, or --sandbox on "
      "where runs cannot be sealed; 3 the judge failed on some build or run (JE); 130 interrupted.");
  // Runs after parsing, so the parsed values are copied from `run` into the session at this point.
  return {command, [parsed](commands::Streams io, bool progress) {
            judge::SessionOptions& session = parsed->options.session;
            session.solutions = parsed->run.solutions;
            session.limits = parsed->run.limits;
            session.sandbox = sandbox_of(parsed->run.sandbox);
            session.jobs = parsed->run.jobs;
            // Dereferenced without a check; this relies on the --expect check admitting only names
            // taken from kExpectableVerdicts.
            session.expected = *judge::parse_verdict(parsed->expect);
            // The terminal is measured only when judging starts.
            return commands::judge_solutions(parsed->options, io, progress, display_of_stdout());
          }};
}

Subcommand add_stress(CLI::App& app) {
  struct Parsed {
    commands::StressOptions options;
    RunOptions run;
  };
  auto parsed = std::make_shared<Parsed>();
  // stress's --cases below is a count of random cases, unlike judge's name patterns.
  hexpaths::stress::SessionOptions& session = parsed->options.session;
  CLI::App* command = app.add_subcommand(
      "stress", "Run solutions on many random cases; shrink the first case each one fails on to a small one.");
  add_run_options(command, parsed->run,
                  "Solution files (.cpp, .cc, .cxx, .c, .java, .py or executables) or directories of them.");
  command->add_option("--cases", session.cases, "Random cases a solution.")
      ->capture_default_str()
      ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1'000'000'000}));
  // Checked by whole_number_up_to_2_64 rather than CLI::Range, so out-of-range seeds are refused
  // instead of being clamped.
  command->add_option("--seed", session.seed, "Seed of the random cases; the same seed picks the same cases.")
      ->capture_default_str()
      ->check(whole_number_up_to_2_64("a whole number from 0 to 2^64 - 1"));
  command->add_option("--max-rows", session.bounds.max_rows, "Most rows of a random grid.")
      ->capture_default_str()
      ->check(CLI::Range(1, 100));
  command->add_option("--max-cols", session.bounds.max_cols, "Most columns of a random grid.")
      ->capture_default_str()
      ->check(CLI::Range(1, 100));
  command
      ->add_option("-o,--output", parsed->options.output,
                   "Directory (made if needed) for each shrunk counterexample: stress-SOLUTION.in, .ans and .svg.")
      ->check(named("DIR"));
  command->add_flag("--json", parsed->options.json, "Print one JSON document instead of one line per solution.");
  command->footer(
      "Exit status: 0 every solution passed every case; 1 a counterexample, or a file, standard output or the "
      "temporary directory that cannot be written; 2 a usage error, a solution that does not build or cannot "
      "be started, or --sandbox on where runs cannot be sealed; 3 a build failed for the judge's own fault (JE); "
      "130 interrupted.");
  // Copies the same run options as judge; stress has no expected verdict.
  return {command, [parsed](commands::Streams io, bool progress) {
            hexpaths::stress::SessionOptions& session = parsed->options.session;
            session.solutions = parsed->run.solutions;
            session.limits = parsed->run.limits;
            session.sandbox = sandbox_of(parsed->run.sandbox);
            session.jobs = parsed->run.jobs;
            return commands::stress(parsed->options, io, progress);
          }};
}

Subcommand add_edge_cases(CLI::App& app) {
  // Files are written into the working directory unless -o is given.
  auto dir = std::make_shared<std::string>(".");
  CLI::App* edges = app.add_subcommand(
      "edge-cases", "Write the hand-chosen edge cases, edge-<what it shows>.in / .out, into a directory.");
  edges->add_option("-o,--output", *dir, "Directory to write into, made if needed.")
      ->capture_default_str()
      ->check(named("DIR"));
  edges->footer("Exit status: 0 every case written; 1 a file or directory that cannot be written; 2 a usage error.");
  return {edges, [dir](commands::Streams io, bool) { return commands::edge_cases(*dir, io); }};
}

Subcommand add_package(CLI::App& app) {
  // The field defaults, which --help shows through capture_default_str, come from PackageCommand
  // itself.
  auto options = std::make_shared<commands::PackageCommand>();
  CLI::App* package = app.add_subcommand("package", "Write the data set as a problem package that judges import.");
  package->add_option("--data", options->data, "Directory of the data set.")->capture_default_str();
  package->add_option("--name", options->name, "Name of the problem, in problem.yaml and the statement.")
      ->capture_default_str()
      ->check(CLI::Validator(
          [](std::string& name) {
            // Both branches are string literals that convert to the std::string that CLI11
            // expects; "" means the name is accepted.
            return hexpaths::is_valid_problem_name(name) ? "" : "a name without control characters, not empty";
          },
          "TEXT"));
  package->add_option("--time-limit", options->time_limit, "Time limit in seconds.")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  package->add_option("--format", options->format, "Version of the package format.")
      ->capture_default_str()
      ->check(CLI::IsMember({"legacy", "2025-09"}));
  package
      ->add_option("-o,--output", options->output,
                   "Directory to create, or a file ending in .zip; best named [a-z0-9]+, as judges ask.")
      ->required()
      ->check(named("OUT"));
  package->add_flag("--force", options->force, "Replace an existing output whole.");
  package->add_flag("--no-edge-cases", options->no_edge_cases,
                    "Leave out the edge cases and the wrong answers only they reject.");
  package->add_option("--submissions", options->submissions,
                      "Folder of a setter's submissions by verdict (accepted/, wrong_answer/, ...) to add.");
  package->add_option("--source", options->source, "problem.yaml's source; empty for none.")->capture_default_str();
  package->add_option("--author", options->author, "problem.yaml's author (credits in 2025-09).");
  package->add_option("--rights-owner", options->rights_owner, "problem.yaml's rights owner; empty for none.")
      ->capture_default_str();
  package
      ->add_option("--license", options->license,
                   "problem.yaml's license: unknown, public domain, cc0, cc by, cc by-sa, educational or permission.")
      ->capture_default_str();
  package->footer(
      "Exit status: 0 the package written; 1 a failing data set, CR LF line ends, a setter's folder or an origin "
      "that cannot be taken, or an output that cannot be written; 2 a usage error.");
  // package ignores the progress flag.
  return {package, [options](commands::Streams io, bool) { return commands::package(*options, io); }};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "hexpaths solve, check, draw, edge-cases, judge, stress, package: answers, checks and draws cases of the "
      "hexagonal path-counting task, writes its edge cases, judges and stress-tests solutions, and packages a data "
      "set for judges.",
      "hexpaths"};
  // HEXPATHS_VERSION must be a string literal so that it concatenates with "hexpaths ".
  app.set_version_flag("--version", "hexpaths " HEXPATHS_VERSION);
  // Exactly one subcommand is required; none or a second one is a parse error.
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success; 1 a finding (a failing pair, an unexpected verdict, a counterexample), or a file "
      "that cannot be read or written; 2 a usage error or a malformed or over-limit case; 3 the judge failed "
      "itself (JE); 130 interrupted. Each subcommand's --help lists its own.");
  // Every subcommand must be declared before is_unknown_subcommand and parse, which only see
  // declared ones.
  const Subcommand subcommands[] = {add_solve(app),  add_check(app),      add_draw(app),   add_judge(app),
                                    add_stress(app), add_edge_cases(app), add_package(app)};

  // Checked before parsing so that the error message can name the unknown word.
  if (is_unknown_subcommand(app, argc, argv)) {
    // argv[1] comes from the command line and is printed through shown.
    std::cerr << "hexpaths: unknown subcommand '" << hexpaths::shown(argv[1])
              << "'; expected solve, check, draw, judge, stress, edge-cases or package\n"
                 "Run with --help for more information.\n";
    return commands::exit_status(hexpaths::FailureKind::kUsage);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // app.exit prints the help, the version or the error, and returns 0 only for help and version.
    // Every nonzero status is mapped to the usage status.
    const int status = app.exit(error);
    // flushed turns a failed write of the help text into a file failure.
    return flushed(status == 0 ? commands::kSuccess : commands::exit_status(hexpaths::FailureKind::kUsage));
  }

  const commands::Streams io{std::cin, std::cout, std::cerr, STDIN_FILENO};
  // Progress is shown only when standard error is a terminal.
  const bool progress = ::isatty(STDERR_FILENO) == 1;
  errno = 0;  // from here on, errno at a failed write is that write's
  for (const Subcommand& subcommand : subcommands)
    if (*subcommand.app) return subcommand.run(io, progress);
  return commands::kSuccess;  // require_subcommand(1) leaves no other way
}
