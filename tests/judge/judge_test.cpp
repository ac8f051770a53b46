// The judge: its rules as pure functions, and hexpaths judge end to end on
// small fixture solutions (tests/judge/fixtures), one per verdict.
#include "hexpaths/judge/judge.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "hexpaths/judge/solutions.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using hexpaths::judge::Verdict;
using hexpaths::run::Outcome;

TEST(JudgeRulesTest, ComparesTokensIgnoringWhitespace) {
  const std::string long_token(60, '7');
  const struct {
    std::string expected, found;
    std::optional<std::string> difference;
  } table[] = {
      {"580\n", "580\n", std::nullopt},
      {"580\n", "580\r\n", std::nullopt},
      {"580\n", "  580 \n\n\t", std::nullopt},
      {"580\n", "581\n", "expected 580, found 581"},
      {"580\n", "", "expected 580, found nothing"},
      {"1 2\n", "1\n", "expected 2, found nothing more"},
      {"580\n", "580 0\n", "found more after 580: 0"},
      {"580\n", "5800\n", "expected 580, found 5800"},
      {"5\n", long_token, "expected 5, found " + std::string(40, '7') + "..."},
  };
  for (const auto& row : table)
    EXPECT_EQ(hexpaths::judge::compare_tokens(row.expected, row.found), row.difference) << row.found;
}

Outcome outcome(Outcome::End end, int code, double cpu, std::uint64_t peak_mib, std::string out = "") {
  Outcome o;
  o.end = end;
  (end == Outcome::kSignaled ? o.signal : o.status) = code;
  o.cpu_seconds = cpu;
  o.peak_kib = peak_mib * 1024;
  o.out = std::move(out);
  return o;
}

TEST(JudgeRulesTest, DecidesWhatEndedTheRunFirst) {
  const hexpaths::judge::Limits limits{1.0, 256, 64};
  Outcome runner_failed = outcome(Outcome::kRunnerFailed, 0, 0, 0);
  runner_failed.error = "cannot seal the run: mount /usr: Permission denied";
  Outcome not_started = outcome(Outcome::kNotStarted, 0, 0, 0);
  not_started.error = "cannot run /x/noshebang: Exec format error";
  const struct {
    Outcome run;
    Verdict verdict;
    std::string detail;
    double cpu_shown;
  } table[] = {
      {outcome(Outcome::kExited, 0, 0.2, 3, "580\n"), Verdict::kAC, "", 0.2},
      {outcome(Outcome::kExited, 0, 0.2, 3, "581\n"), Verdict::kWA, "expected 580, found 581", 0.2},
      {runner_failed, Verdict::kJE, "cannot seal the run: mount /usr: Permission denied", 0},
      {not_started, Verdict::kRTE, "cannot run /x/noshebang: Exec format error", 0},
      {outcome(Outcome::kOutputExceeded, 0, 2.0, 3), Verdict::kOLE, "more than 8 MiB of output", 2.0},
      // Killed at the limit: shown at the limit, never below it.
      {outcome(Outcome::kCpuLimit, 0, 0.97, 3), Verdict::kTLE, "killed at the CPU limit of 1 s", 1.0},
      // SIGXCPU is the limit's only when the CPU time reached it.
      {outcome(Outcome::kSignaled, SIGXCPU, 1.0, 3), Verdict::kTLE, "killed at the CPU limit of 1 s", 1.0},
      {outcome(Outcome::kSignaled, SIGXCPU, 0.05, 3), Verdict::kRTE, "killed by SIGXCPU", 0.05},
      {outcome(Outcome::kExited, 0, 1.2, 3, "580\n"), Verdict::kTLE, "CPU time over the limit of 1 s", 1.2},
      {outcome(Outcome::kWallTimeout, 0, 0.0, 3), Verdict::kTLE, "wall time over the limit of 3 s", 0},
      {outcome(Outcome::kMemoryLimit, 0, 0.3, 257), Verdict::kMLE, "killed at the memory limit of 256 MiB", 0.3},
      {outcome(Outcome::kExited, 0, 0.2, 300, "580\n"), Verdict::kMLE,
       "peak memory 300.0 MiB, over the limit of 256 MiB", 0.2},
      {outcome(Outcome::kSignaled, SIGABRT, 0.1, 3), Verdict::kRTE, "killed by SIGABRT", 0.1},
      {outcome(Outcome::kSignaled, SIGSEGV, 0.1, 3, "580\n"), Verdict::kRTE, "killed by SIGSEGV", 0.1},
      {outcome(Outcome::kExited, 3, 0.1, 3, "580\n"), Verdict::kRTE, "exit status 3", 0.1},
  };
  for (const auto& row : table) {
    const auto result = hexpaths::judge::decide(row.run, limits, "580\n");
    EXPECT_EQ(result.verdict, row.verdict) << row.detail;
    EXPECT_EQ(result.detail, row.detail);
    EXPECT_DOUBLE_EQ(result.cpu_seconds, row.cpu_shown) << row.detail;
  }
}

// A failure under the memory limit is run again with room: MLE when that
// run goes past the limit (killed at it, or its peak or one process's
// address space over it); when it runs to its end using less, the limit
// did not cause the failure: RTE saying so, JE for SIGKILL or SIGTERM (sent
// from outside the run); RTE when it fails again.
TEST(JudgeRulesTest, FailuresThatRoomExplainsAreMLE) {
  const hexpaths::judge::Limits limits{1.0, 256, 64};
  const Outcome crashed = outcome(Outcome::kSignaled, SIGABRT, 0.1, 200);
  EXPECT_TRUE(hexpaths::judge::needs_memory_probe(crashed, limits));
  EXPECT_TRUE(hexpaths::judge::needs_memory_probe(outcome(Outcome::kExited, 1, 0.1, 1), limits));
  for (const Outcome& clean : {outcome(Outcome::kExited, 0, 0.1, 1), outcome(Outcome::kCpuLimit, 0, 1.0, 1),
                               outcome(Outcome::kSignaled, SIGXCPU, 1.0, 1), outcome(Outcome::kMemoryLimit, 0, 0.1, 1)})
    EXPECT_FALSE(hexpaths::judge::needs_memory_probe(clean, limits)) << clean.end;

  Outcome wide = outcome(Outcome::kExited, 0, 0.3, 2, "580\n");
  wide.peak_address_space_kib = 300 << 10;
  const struct {
    Outcome run, probe;
    Verdict verdict;
    std::string detail;
  } table[] = {
      {crashed, outcome(Outcome::kMemoryLimit, 0, 0.3, 257), Verdict::kMLE,
       "failed under the memory limit of 256 MiB; with room it went past it"},
      {crashed, outcome(Outcome::kExited, 0, 0.3, 300, "580\n"), Verdict::kMLE,
       "failed under the memory limit of 256 MiB; with room it ran to its end using 300.0 MiB"},
      {crashed, wide, Verdict::kMLE,
       "failed under the memory limit of 256 MiB; with room it ran to its end using 300.0 MiB"},
      {crashed, outcome(Outcome::kExited, 0, 0.3, 1, "580\n"), Verdict::kRTE,
       "killed by SIGABRT; with room it ran to its end using only 1.0 MiB"},
      {outcome(Outcome::kExited, 3, 0.1, 1), outcome(Outcome::kExited, 0, 0.3, 1, "580\n"), Verdict::kRTE,
       "exit status 3; with room it ran to its end using only 1.0 MiB"},
      {outcome(Outcome::kSignaled, SIGKILL, 0.1, 1), outcome(Outcome::kExited, 0, 0.3, 1, "580\n"), Verdict::kJE,
       "killed by SIGKILL from outside the run, which no limit explains; with room it ran to its end using only "
       "1.0 MiB"},
      {crashed, outcome(Outcome::kSignaled, SIGABRT, 0.1, 200), Verdict::kRTE, "killed by SIGABRT"},
      {crashed, outcome(Outcome::kWallTimeout, 0, 0.3, 100), Verdict::kRTE, "killed by SIGABRT"},
  };
  for (const auto& row : table) {
    const auto result = hexpaths::judge::decide(row.run, limits, "580\n", &row.probe);
    EXPECT_EQ(result.verdict, row.verdict) << row.detail;
    EXPECT_EQ(result.detail, row.detail);
  }

  const hexpaths::run::Request request =
      hexpaths::judge::case_request({"/x/a.bin"}, "/x", "5 5\n1 1 5 5\n", "/run", limits, {});
  const hexpaths::run::Request probe = hexpaths::judge::memory_probe(request);
  EXPECT_EQ(request.limits.address_space, 256u << 20);
  EXPECT_EQ(probe.limits.address_space, 0u);
  EXPECT_EQ(probe.limits.resident, 256u << 20);
  EXPECT_EQ(probe.limits.stack, 64u << 20);
  EXPECT_EQ(hexpaths::judge::stack_mib_of({1.0, 1024, 0}), 64u);
  EXPECT_EQ(hexpaths::judge::stack_mib_of({1.0, 64, 0}), 16u);
  EXPECT_EQ(hexpaths::judge::stack_mib_of({1.0, 2, 0}), 1u);
}

// What a run wrote: more than the disk limit into its directory (counted
// after a contained run) is OLE; a failure with its disk full (sealed) is
// RTE with the reason.
TEST(JudgeRulesTest, DiskOverTheLimitIsOLEAndAFullDiskIsSaid) {
  const hexpaths::judge::Limits limits{1.0, 256, 64, 16};
  const Outcome right = outcome(Outcome::kExited, 0, 0.1, 1, "580\n");
  EXPECT_EQ(hexpaths::judge::decide(right, limits, "580\n", nullptr, 16u << 20).verdict, Verdict::kAC);
  const auto over = hexpaths::judge::decide(right, limits, "580\n", nullptr, 48u << 20);
  EXPECT_EQ(over.verdict, Verdict::kOLE);
  EXPECT_EQ(over.detail, "wrote 48.0 MiB into its directory, over the disk limit of 16 MiB");
  Outcome full = outcome(Outcome::kExited, 1, 0.1, 1);
  full.disk_full = true;
  const auto failed = hexpaths::judge::decide(full, limits, "580\n");
  EXPECT_EQ(failed.verdict, Verdict::kRTE);
  EXPECT_EQ(failed.detail, "exit status 1, with its disk full (its directory and /tmp hold 16 MiB)");
}

TEST(JudgeRulesTest, MemoryHogsPassWhereRunTimeErrorsAreExpected) {
  EXPECT_TRUE(hexpaths::judge::as_expected(Verdict::kMLE, Verdict::kRTE));
  EXPECT_TRUE(hexpaths::judge::as_expected(Verdict::kRTE, Verdict::kRTE));
  EXPECT_FALSE(hexpaths::judge::as_expected(Verdict::kRTE, Verdict::kMLE));
  EXPECT_FALSE(hexpaths::judge::as_expected(Verdict::kTLE, Verdict::kRTE));
}

// A verdict folder counts however the path to it is written, for a
// directory argument and for a file named directly.
TEST(SolutionsTest, VerdictFoldersCountHoweverWritten) {
  TempDir base;
  const fs::path wrong = base.path() / "sub/wrong_answer";
  fs::create_directories(wrong);
  fs::create_directories(base.path() / "sub/other");
  write_text(wrong / "w.cpp", "int main() {}\n");
  write_text(base.path() / "sub/other/o.cpp", "int main() {}\n");
  const std::string at = base.path().string();
  const std::pair<std::string, Verdict> table[] = {
      {at + "/sub/wrong_answer", Verdict::kWA},
      {at + "/sub/wrong_answer/", Verdict::kWA},
      {at + "/sub/wrong_answer/.", Verdict::kWA},
      {at + "/sub/other/../wrong_answer", Verdict::kWA},
      {at + "/sub/wrong_answer/w.cpp", Verdict::kWA},
      {at + "/sub/other/../wrong_answer/./w.cpp", Verdict::kWA},
      {at + "/sub/other", Verdict::kCE},
      {at + "/sub/other/o.cpp", Verdict::kCE},
  };
  for (const auto& [argument, verdict] : table) {
    const auto found = hexpaths::judge::find_solutions({argument}, Verdict::kCE);
    ASSERT_TRUE(std::holds_alternative<std::vector<hexpaths::judge::Solution>>(found)) << argument;
    const auto& solutions = std::get<std::vector<hexpaths::judge::Solution>>(found);
    ASSERT_EQ(solutions.size(), 1u) << argument;
    EXPECT_EQ(solutions[0].expected, verdict) << argument;
  }
}

TEST(JudgeRulesTest, SuggestsTwiceTheSlowestRoundedUp) {
  const std::pair<double, int> table[] = {{0.0, 1}, {0.01, 1}, {0.5, 1}, {0.51, 2}, {1.2, 3}, {4.0, 8}};
  for (const auto& [slowest, seconds] : table) EXPECT_EQ(hexpaths::judge::suggest_time_limit(slowest), seconds);
}

class JudgeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(base_.path() / "data");
    fs::create_directories(scratch());
    write_text(base_ / "data/1.in", "5 5\n1 1 5 5\n");
    write_text(base_ / "data/1.out", "580\n");
    write_text(base_ / "data/02.in", "2 2\n1 1 2 2\n");
    write_text(base_ / "data/02.ans", "3\n");
  }
  fs::path scratch() const { return base_.path() / "tmp"; }

  // Copies fixtures into `folder` (made if needed) of the test's directory.
  // The right C++ solution, accepted.cpp, is the package's reference.
  void place(const std::string& folder, std::initializer_list<const char*> fixtures) const {
    fs::create_directories(base_.path() / folder);
    for (const std::string fixture : fixtures)
      fs::copy_file(fixture == "accepted.cpp" ? fs::path(PACKAGE_SOURCES) / "submissions/accepted/reference.cpp"
                                              : fs::path(JUDGE_FIXTURES) / fixture,
                    base_.path() / folder / fixture);
  }

  std::string judge_command(const std::string& args) const {
    return "TMPDIR='" + scratch().string() + "' '" HEXPATHS_PATH "' judge " + args;
  }
  RunResult judge(const std::string& args) const {
    return run_shell(judge_command(args), base_.path(), scratch().parent_path());
  }
  // The judge with `assignments` (NAME=value ...) in its environment.
  RunResult judge_with(const std::string& assignments, const std::string& args) const {
    return run_shell(assignments + " " + judge_command(args), base_.path(), scratch().parent_path());
  }

  // hexpaths with `args` (a subcommand and its options) under `prefix`
  // (a command that runs another as some user).
  RunResult judge_as(const std::string& prefix, const std::string& args) const {
    return run_shell(prefix + "TMPDIR='" + scratch().string() + "' '" HEXPATHS_PATH "' " + args, base_.path(),
                     scratch().parent_path());
  }

  // The solutions' verdicts in a --json document, by path below the test's directory.
  static std::map<std::string, std::string> verdicts_of(const nlohmann::json& document) {
    std::map<std::string, std::string> verdicts;
    for (const auto& solution : document["solutions"]) verdicts[solution["path"]] = solution["verdict"];
    return verdicts;
  }

  // Starts the judge with `args` in the background; returns its process.
  pid_t start_judge(std::initializer_list<const char*> args) const {
    const pid_t judge = ::fork();
    if (judge == 0) {
      ::setenv("TMPDIR", scratch().c_str(), 1);
      std::vector<const char*> argv = {HEXPATHS_PATH, "judge"};
      argv.insert(argv.end(), args.begin(), args.end());
      argv.push_back(nullptr);
      if (::chdir(base_.path().c_str()) == 0) ::execv(HEXPATHS_PATH, const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    return judge;
  }

  // Whether a process of this test's scratch runs `name` (the brackets in
  // the pattern keep pgrep from finding the shell that runs it).
  bool running_in_scratch(const std::string& name) const {
    const std::string pattern = scratch().string() + "/hexpaths-judge-.*/[" + name.substr(0, 1) + "]" + name.substr(1);
    return std::system(("pgrep -f '" + pattern + "' >/dev/null").c_str()) == 0;
  }

  TempDir base_;
};

// A package's submissions, one folder per expected verdict: every
// solution gets the verdict its folder names, and nothing is left behind.
TEST_F(JudgeCommandTest, PackageFoldersGetTheirVerdicts) {
  place("sub/accepted", {"accepted.cpp", "accepted.py", "crlf.cpp", "orphan.cpp", "threads.cpp"});
  place("sub/wrong_answer", {"wrong.cpp"});
  place("sub/time_limit_exceeded", {"cpu_loop.cpp", "sleeper.py"});
  place("sub/run_time_error", {"abort.cpp", "exit_status.c"});
  place("broken", {"compile_error.cpp"});
  const RunResult result = judge("--data data --time-limit 0.5 -j 2 --json --expect CE sub/ broken/compile_error.cpp");
  EXPECT_EQ(result.status, 0) << result.out << result.err;

  const auto document = nlohmann::json::parse(result.out);
  std::map<std::string, nlohmann::json> first_case;
  for (const auto& solution : document["solutions"]) {
    EXPECT_EQ(solution["verdict"], solution["expected"]) << solution["path"];
    if (!solution["cases"].empty())
      first_case[fs::path(solution["path"].get<std::string>()).filename()] = solution["cases"][0];
  }
  EXPECT_EQ(verdicts_of(document), (std::map<std::string, std::string>{{"sub/accepted/accepted.cpp", "AC"},
                                                                       {"sub/accepted/accepted.py", "AC"},
                                                                       {"sub/accepted/crlf.cpp", "AC"},
                                                                       {"sub/accepted/orphan.cpp", "AC"},
                                                                       {"sub/accepted/threads.cpp", "AC"},
                                                                       {"sub/wrong_answer/wrong.cpp", "WA"},
                                                                       {"sub/time_limit_exceeded/cpu_loop.cpp", "TLE"},
                                                                       {"sub/time_limit_exceeded/sleeper.py", "TLE"},
                                                                       {"sub/run_time_error/abort.cpp", "RTE"},
                                                                       {"sub/run_time_error/exit_status.c", "RTE"},
                                                                       {"broken/compile_error.cpp", "CE"}}));
  // Killed at the limit, and shown at it; on a loaded machine the wall
  // clock (2 s) may run out first.
  const std::string cpu_loop = first_case["cpu_loop.cpp"]["detail"];
  EXPECT_TRUE(cpu_loop == "killed at the CPU limit of 0.5 s" || cpu_loop == "wall time over the limit of 2 s")
      << cpu_loop;
  if (cpu_loop != "wall time over the limit of 2 s") {
    EXPECT_GE(first_case["cpu_loop.cpp"]["cpu_seconds"].get<double>(), 0.5);
  }
  EXPECT_EQ(first_case["sleeper.py"]["detail"], "wall time over the limit of 2 s");
  EXPECT_EQ(first_case["abort.cpp"]["detail"], "killed by SIGABRT");
  EXPECT_EQ(first_case["exit_status.c"]["detail"], "exit status 3");
  EXPECT_EQ(document["time_limit_suggestion_seconds"], 1);
  EXPECT_EQ(document["solutions"][0]["cases"][1]["case"], "02");  // by number: 1, then 02

  // Writing without end is OLE once 8 MiB are out: some 130 turns of the
  // pipe between the program and the judge, each a wakeup of both, which on
  // a machine loaded far past a quarter of a CPU took longer than the 2 s
  // of wall clock above. Judged apart with 11 s, which the limit on output
  // ends long before.
  place("ole/output_limit_exceeded", {"writer.cpp"});
  const RunResult ole = judge("--data data --time-limit 5 --json ole/");
  EXPECT_EQ(ole.status, 0) << ole.out << ole.err;
  EXPECT_EQ(verdicts_of(nlohmann::json::parse(ole.out)),
            (std::map<std::string, std::string>{{"ole/output_limit_exceeded/writer.cpp", "OLE"}}));

  // The orphan's children, in its group and out of it, are gone; so are
  // the judge's temporary directories.
  EXPECT_NE(std::system("pgrep -f 'sleep 37[.][27]5' >/dev/null"), 0);
  EXPECT_TRUE(fs::is_empty(scratch()));
}

// The common ways of running out of memory are MLE, and a memory hog
// where a run-time error is expected passes (judges report it so). The
// time limit leaves a margin
// of ten over touching the 64 MiB.
TEST_F(JudgeCommandTest, RunsOutOfMemoryInEveryCommonWayAsMLE) {
  place("sub/memory_limit_exceeded", {"hog.cpp", "memory_static.cpp", "memory_vector.cpp", "memory_doubling.cpp"});
  place("sub/run_time_error", {"hog.cpp"});
  const RunResult result = judge("--data data --time-limit 4 --memory-limit 64 -j 2 --json sub");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const auto document = nlohmann::json::parse(result.out);
  EXPECT_EQ(verdicts_of(document),
            (std::map<std::string, std::string>{{"sub/memory_limit_exceeded/hog.cpp", "MLE"},
                                                {"sub/memory_limit_exceeded/memory_doubling.cpp", "MLE"},
                                                {"sub/memory_limit_exceeded/memory_static.cpp", "MLE"},
                                                {"sub/memory_limit_exceeded/memory_vector.cpp", "MLE"},
                                                {"sub/run_time_error/hog.cpp", "MLE"}}));
}

// Runs `command` with sh under a new pseudo-terminal, its controlling
// terminal, `columns` wide (0: the size unset); returns its exit status and
// keeps what it wrote there in `output`, when given.
int run_in_terminal(const std::string& command, std::string* output = nullptr, unsigned short columns = 0) {
  int terminal = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, columns == 0 ? nullptr : &size);
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (child < 0) return -1;
  char buffer[256];
  for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
    if (output != nullptr) output->append(buffer, static_cast<std::size_t>(got));
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(terminal);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A sealed run sees only itself: the answers (beside its input, around its
// directory, at build time), the machine's processes, its loopback and the
// judge's terminal are out of reach; kill(-1, SIGKILL) reaches only its own
// run, not the slow right one beside it; what it leaves in temporary
// directories goes with it; it starts at most 256 threads. As root and,
// where the machine allows user namespaces, as an unprivileged user (with
// no control groups, where the limit is its user namespace's).
TEST_F(JudgeCommandTest, SealedRunsKeepToThemselves) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(47913);  // escape.cpp's kHostPort
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0)
    GTEST_SKIP() << "port 47913 of the loopback is taken";
  place("sub/accepted", {"escape.cpp", "slow_accepted.py", "thread_count.cpp"});
  fs::create_directories(base_.path() / "inc");
  write_text(base_ / "inc/include_answer.cpp", "#include \"" + (base_ / "data/1.out") + "\"\nint main() {}\n");
  fs::permissions(scratch(), fs::perms::all | fs::perms::sticky_bit);

  const bool root = ::geteuid() == 0;
  const std::string as_nobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
  const bool user_namespaces = root && std::system((as_nobody + "unshare --user true 2>/dev/null").c_str()) == 0;
  for (const bool unprivileged : {false, true}) {
    if (unprivileged && !user_namespaces) continue;
    // Standard error apart: an unprivileged judge may warn there (runs
    // without control groups).
    const std::string out = (scratch().parent_path() / "out").string();
    const std::string err = (scratch().parent_path() / "err").string();
    const std::string command = "cd '" + base_.path().string() + "' && " + (unprivileged ? as_nobody + "env " : "") +
                                judge_command("--sandbox on --data data -j 2 --json --expect CE sub inc") + " >'" +
                                out + "' 2>'" + err + "'";
    EXPECT_EQ(run_in_terminal(command), 0) << unprivileged << read_file(out) << read_file(err);
    const auto document = nlohmann::json::parse(read_file(out), nullptr, false);
    EXPECT_EQ(document["sandbox"], "sealed");
    EXPECT_EQ(verdicts_of(document), (std::map<std::string, std::string>{{"inc/include_answer.cpp", "CE"},
                                                                         {"sub/accepted/escape.cpp", "AC"},
                                                                         {"sub/accepted/slow_accepted.py", "AC"},
                                                                         {"sub/accepted/thread_count.cpp", "AC"}}))
        << unprivileged << document.dump(2);
    for (const char* dir : {"/tmp", "/var/tmp", "/dev/shm"})
      EXPECT_FALSE(fs::exists(fs::path(dir) / "hexpaths-escape-probe")) << dir;
    EXPECT_TRUE(fs::is_empty(scratch()));
  }
  ::close(listener);
}

// Runs `command` with sh in a session keyring of its own that holds
// "hexpaths-probe-key", a key only its possessors may see and read, as the
// judge's session may hold its secrets. Returns its exit status; 125 when
// the kernel keeps no keys.
int run_with_session_key(const std::string& command) {
  const pid_t child = ::fork();
  if (child == 0) {
    constexpr long kJoinSession = 1, kSetPerm = 5, kSearch = 10, kSessionKeyring = -3;
    constexpr long kPossessorAll = 0x3f000000;
    const long key = ::syscall(SYS_keyctl, kJoinSession, "hexpaths-test") < 0
                         ? -1
                         : ::syscall(SYS_add_key, "user", "hexpaths-probe-key", "secret", 6, kSessionKeyring);
    if (key < 0 || ::syscall(SYS_keyctl, kSetPerm, key, kPossessorAll) != 0 ||
        ::syscall(SYS_keyctl, kSearch, kSessionKeyring, "user", "hexpaths-probe-key", 0) != key)
      ::_exit(125);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A run reaches nothing beyond itself, sealed and contained, under a root
// judge and an unprivileged one: a key of the judge's session keyring
// cannot be found, and ptrace, process_vm_readv, unshare, mount, setns,
// io_uring, perf_event_open, bpf and userfaultfd are refused with EPERM
// (reach_beyond.cpp names the first that is not).
TEST_F(JudgeCommandTest, RunsReachNothingBeyondThemselves) {
  place("sol", {"reach_beyond.cpp"});
  fs::permissions(scratch(), fs::perms::all | fs::perms::sticky_bit);
  const bool root = ::geteuid() == 0;
  const std::string as_nobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
  const bool sealing = !hexpaths::run::sealing_unavailable(HEXPATHS_LAUNCH_PATH);
  const bool user_namespaces = root && std::system((as_nobody + "unshare --user true 2>/dev/null").c_str()) == 0;
  const struct {
    bool unprivileged;
    std::string sandbox;
    bool runs;
  } table[] = {
      {false, "on", sealing},
      {false, "off", root},
      {true, "on", user_namespaces},
  };
  for (const auto& row : table) {
    SCOPED_TRACE((row.unprivileged ? "unprivileged, --sandbox " : "--sandbox ") + row.sandbox);
    if (!row.runs) continue;
    const std::string out = (scratch().parent_path() / "out").string();
    const std::string command =
        "cd '" + base_.path().string() + "' && " + (row.unprivileged ? as_nobody + "env " : "") +
        judge_command("--sandbox " + row.sandbox + " --data data --json sol") + " >'" + out + "' 2>'" + out + ".err'";
    const int status = run_with_session_key(command);
    if (status == 125) GTEST_SKIP() << "the kernel keeps no keys here";
    EXPECT_EQ(status, 0) << read_file(out) << read_file(out + ".err");
    const auto document = nlohmann::json::parse(read_file(out), nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << read_file(out);
    EXPECT_EQ(verdicts_of(document), (std::map<std::string, std::string>{{"sol/reach_beyond.cpp", "AC"}}))
        << document.dump(2);
  }
}

// The accounts of a --json document's runs, from account.py's answers.
std::vector<std::pair<long, long>> run_accounts(const nlohmann::json& document) {
  std::vector<std::pair<long, long>> accounts;
  const std::regex answer("found uid-([0-9]+)-gid-([0-9]+)");
  for (const auto& solution : document["solutions"])
    for (const auto& run : solution["cases"]) {
      std::smatch found;
      const std::string detail = run["detail"];
      if (std::regex_search(detail, found, answer)) accounts.emplace_back(std::stol(found[1]), std::stol(found[2]));
    }
  return accounts;
}

// Under a root judge each run has an account of the reserved range, sealed
// and contained, and two workers two different ones; --sandbox none runs
// solutions as the caller, and says so.
TEST_F(JudgeCommandTest, RootRunsEachRunAsAnAccountOfItsOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "runs change account only under root";
  place("sol", {"account.py"});
  const bool sealing = !hexpaths::run::sealing_unavailable(HEXPATHS_LAUNCH_PATH);
  for (const std::string sandbox : {"on", "off"}) {
    if (sandbox == "on" && !sealing) continue;
    const RunResult result = judge("--sandbox " + sandbox + " --data data -j 2 --all --json --expect WA sol");
    EXPECT_EQ(result.status, 0) << sandbox << result.out << result.err;
    const auto accounts = run_accounts(nlohmann::json::parse(result.out));
    ASSERT_EQ(accounts.size(), 2u) << sandbox << result.out;
    for (const auto& [uid, gid] : accounts) {
      EXPECT_GE(uid, 2'000'000'000) << sandbox;
      EXPECT_LT(uid, 2'001'000'000) << sandbox;
      EXPECT_EQ(uid, gid) << sandbox;
    }
    EXPECT_NE(accounts[0].first, accounts[1].first) << sandbox;
  }
  const RunResult none = judge("--sandbox none --data data --all --json --expect WA sol");
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(nlohmann::json::parse(none.out)["sandbox"], "none");
  EXPECT_EQ(run_accounts(nlohmann::json::parse(none.out)), (std::vector<std::pair<long, long>>{{0, 0}, {0, 0}}));
  EXPECT_EQ(none.err,
            "hexpaths: warning: --sandbox none: solutions run as root, unsealed: a run can read, change and delete "
            "every file on the machine, signal every process and use the network; only for solutions you trust\n");
}

// An unprivileged judge runs solutions as itself only under --sandbox
// none, with a warning; --sandbox off, which would, is refused with the
// choices, by judge and stress alike.
TEST_F(JudgeCommandTest, AnUnprivilegedJudgeRunsSolutionsAsItselfOnlyWhenAsked) {
  if (::geteuid() != 0) GTEST_SKIP() << "becoming an unprivileged user (setpriv) needs root";
  place("sol", {"account.py"});
  fs::permissions(scratch(), fs::perms::all | fs::perms::sticky_bit);
  const std::string as_nobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups env ";
  const std::string refusal =
      "hexpaths: contained runs (--sandbox off) need root to run as an account of their own; run as root, allow "
      "user namespaces, or pass --sandbox none to run solutions as yourself (for solutions you trust)\n";
  const RunResult judged = judge_as(as_nobody, "judge --sandbox off --data data sol");
  EXPECT_EQ(judged.status, 2);
  EXPECT_EQ(judged.err, refusal);
  EXPECT_EQ(judged.out, "");
  const RunResult stressed = judge_as(as_nobody, "stress --sandbox off --cases 1 sol/account.py");
  EXPECT_EQ(stressed.status, 2);
  EXPECT_EQ(stressed.err, refusal);

  const RunResult none = judge_as(as_nobody, "judge --sandbox none --data data --json --expect WA sol");
  EXPECT_EQ(none.status, 0) << none.err;
  const long nobody = static_cast<long>(::getpwnam("nobody")->pw_uid);
  EXPECT_EQ(run_accounts(nlohmann::json::parse(none.out))[0].first, nobody);
  // Its first line; a warning that runs are sampled may follow where no
  // control group can be made without root.
  EXPECT_TRUE(none.err.starts_with(
      "hexpaths: warning: --sandbox none: solutions run as you, unsealed: a run can read, change and delete "
      "every file you can, signal your other processes and use the network; only for solutions you trust\n"))
      << none.err;
}

// A symbolic link in a solutions folder that leads out of it (here to a
// file only root may read) is passed over with a warning, and nothing of
// the file shows; a link that stays inside the folder counts.
TEST_F(JudgeCommandTest, LinksOutOfASolutionsFolderArePassedOver) {
  place("sub/accepted", {"accepted.py"});
  write_text(base_ / "secret.py", "print('leaked-secret')\n");
  fs::permissions(base_.path() / "secret.py", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(base_.path() / "secret.py", base_.path() / "sub/accepted/leak.py");
  fs::create_symlink("accepted.py", base_.path() / "sub/accepted/again.py");
  const RunResult result = judge("--data data --json sub");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(verdicts_of(nlohmann::json::parse(result.out)),
            (std::map<std::string, std::string>{{"sub/accepted/accepted.py", "AC"}, {"sub/accepted/again.py", "AC"}}));
  EXPECT_EQ(result.err,
            "hexpaths: warning: sub/accepted/leak.py: a symbolic link that leads out of its folder; passed over\n");
  EXPECT_EQ(result.out.find("leaked-secret"), std::string::npos);
}

// A root judge reads a source named on the command line with the runs'
// account's rights: a link to a file only root may read is not copied
// (the judge's own failure, JE, with the reason), and nothing of the file
// shows.
TEST_F(JudgeCommandTest, ASourceNamedDirectlyIsReadAsTheRunsAccount) {
  if (::geteuid() != 0) GTEST_SKIP() << "runs change account only under root";
  write_text(base_ / "secret.py", "print('leaked-secret')\n");
  fs::permissions(base_.path() / "secret.py", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(base_.path() / "secret.py", base_.path() / "linked.py");
  for (const std::string sandbox : {"auto", "off"}) {
    const RunResult result = judge("--sandbox " + sandbox + " --data data --json linked.py");
    EXPECT_EQ(result.status, 3) << sandbox << result.out << result.err;
    const auto document = nlohmann::json::parse(result.out);
    EXPECT_EQ(document["solutions"][0]["verdict"], "JE");
    EXPECT_EQ(document["solutions"][0]["build_output"],
              "cannot copy linked.py: Permission denied (solutions are read as the runs' account)");
    EXPECT_EQ(result.out.find("leaked-secret"), std::string::npos);
  }
}

// A folder a run closed to its owner (chmod 0) is removed all the same,
// under a root judge and an unprivileged one.
TEST_F(JudgeCommandTest, AFolderARunClosedIsRemovedAllTheSame) {
  place("sol", {"chmod_zero.py"});
  fs::permissions(scratch(), fs::perms::all | fs::perms::sticky_bit);
  const bool root = ::geteuid() == 0;
  const std::string as_nobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups env ";
  const bool user_namespaces = root && std::system((as_nobody + "unshare --user true 2>/dev/null").c_str()) == 0;
  const std::pair<std::string, std::string> table[] = {
      {"", "--sandbox auto"}, {as_nobody, user_namespaces ? "--sandbox on" : "--sandbox none"}};
  for (const auto& [prefix, sandbox] : table) {
    if (!prefix.empty() && !root) continue;
    const RunResult result = judge_as(prefix, "judge " + sandbox + " --data data sol");
    EXPECT_EQ(result.status, 0) << prefix << sandbox << result.out << result.err;
    EXPECT_TRUE(fs::is_empty(scratch())) << prefix << sandbox;
  }
}

// Stale scratch folders are those whose lock is free: a live judge's
// survives another's collection whatever pid its name holds (a judge in
// another PID namespace), and a killed judge's goes.
TEST_F(JudgeCommandTest, CollectionSparesALiveJudgesScratchFolder) {
  place("sol", {"accepted.py"});
  const fs::path live = scratch() / "hexpaths-judge-999999999-live00", dead = scratch() / "hexpaths-judge-1-dead00";
  fs::create_directories(live / "run0");
  fs::create_directories(dead / "run0");
  fs::permissions(dead / "run0", fs::perms::none);
  const int lock = ::open(live.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  const RunResult result = judge("--data data sol");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::exists(live / "run0"));
  EXPECT_FALSE(fs::exists(dead));
  ::close(lock);
}

// stress -o into a data set's folder adds stress-NAME files and never
// replaces a case, even for a solution named like one.
TEST_F(JudgeCommandTest, StressNeverReplacesACaseOfADataSet) {
  fs::create_directories(base_.path() / "sol");
  write_text(base_ / "sol/1", "#!/bin/sh\necho 7\n");
  fs::permissions(base_.path() / "sol/1", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
  const RunResult result = judge_as("", "stress --cases 50 -o data sol/1");
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_EQ(read_file(base_.path() / "data/1.in"), "5 5\n1 1 5 5\n");
  EXPECT_EQ(read_file(base_.path() / "data/1.out"), "580\n");
  EXPECT_TRUE(fs::exists(base_.path() / "data/stress-1.in"));
  EXPECT_TRUE(fs::exists(base_.path() / "data/stress-1.ans"));
}

// A seed outside 0 .. 2^64 - 1, or not a whole number, is a usage error,
// not a seed clamped to the largest.
TEST_F(JudgeCommandTest, StressRefusesSeedsOutOfRange) {
  place("sol", {"accepted.py"});
  for (const std::string seed : {"-1", "18446744073709551616", "1e23", "10x", "''", "0x10"}) {
    const RunResult result = judge_as("", "stress --cases 1 --seed " + seed + " sol/accepted.py");
    EXPECT_EQ(result.status, 2) << seed << result.err;
    EXPECT_NE(result.err.find("a whole number from 0 to 2^64 - 1"), std::string::npos) << seed << result.err;
  }
  EXPECT_EQ(judge_as("", "stress --cases 1 --seed 18446744073709551615 sol/accepted.py").status, 0);
}

// A program that cannot start is judged RTE with the reason; the others
// are judged as usual.
TEST_F(JudgeCommandTest, AProgramThatCannotStartIsItsOwnRTE) {
  place("sol", {"accepted.cpp"});
  write_text(base_ / "sol/noshebang", "echo 580\n");
  fs::permissions(base_.path() / "sol/noshebang", fs::perms::owner_all | fs::perms::group_exec |
                                                      fs::perms::others_exec | fs::perms::group_read |
                                                      fs::perms::others_read);
  const RunResult result = judge("--data data sol");
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_NE(result.out.find("sol/accepted.cpp: AC"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("sol/noshebang: RTE"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Exec format error"), std::string::npos) << result.out;
}

// Contained runs reach their directories through the host's; a directory
// on the way that the runs' account cannot pass is named.
TEST_F(JudgeCommandTest, NamesADirectoryTheRunsAccountCannotEnter) {
  if (::geteuid() != 0) GTEST_SKIP() << "runs change account only under root";
  place("sol", {"wrong.cpp"});
  const fs::path closed = base_.path() / "closed";
  fs::create_directories(closed / "tmp");
  fs::permissions(closed, fs::perms::owner_all);
  const RunResult result = run_shell(
      "TMPDIR='" + (closed / "tmp").string() + "' '" HEXPATHS_PATH "' judge --sandbox off --data data sol/wrong.cpp",
      base_.path(), scratch().parent_path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "hexpaths: the runs' account cannot enter " + closed.string() +
                " (on the way to the temporary directory); set TMPDIR to a directory it can pass through\n");
}

// Builds run as the runs' account, contained too: a source cannot take in
// a file that only root may read.
TEST_F(JudgeCommandTest, BuildsCannotReadWhatTheRunsAccountCannot) {
  if (::geteuid() != 0) GTEST_SKIP() << "runs change account only under root";
  write_text(base_ / "secret.h", "#define SECRET 42\n");
  fs::permissions(base_.path() / "secret.h", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(base_.path() / "sol");
  write_text(
      base_ / "sol/include_secret.cpp",
      "#include \"" + (base_ / "secret.h") + "\"\n#include <cstdio>\nint main() { std::printf(\"%d\\n\", SECRET); }\n");
  const RunResult result = judge("--sandbox off --data data --expect CE sol/include_secret.cpp");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("fatal error"), std::string::npos) << result.out;  // the file cannot be opened
}

// Expected-TLE solutions run again with the limit times the margin: an
// endless loop is not reported, one that then finishes is.
TEST_F(JudgeCommandTest, WarnsOnlyForTimeLimitsASolutionIsSensitiveTo) {
  place("sub/time_limit_exceeded", {"cpu_loop.cpp", "borderline.cpp"});
  const RunResult result = judge("--data data --time-limit 0.2 --margin 8 -j 2 --json sub");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const auto document = nlohmann::json::parse(result.out);
  ASSERT_EQ(document["warnings"].size(), 1u) << document["warnings"];
  const std::string warning = document["warnings"][0];
  EXPECT_NE(warning.find("borderline.cpp is expected to be TLE, but with the limit times 8 (1.6 s) it finished case"),
            std::string::npos)
      << warning;
}

// A package's directory: its samples, then its secret cases, each named
// with its group.
TEST_F(JudgeCommandTest, JudgesAPackagesSamplesFirst) {
  fs::create_directories(base_.path() / "pkg/data/sample");
  fs::create_directories(base_.path() / "pkg/data/secret");
  write_text(base_ / "pkg/data/sample/01.in", "2 2\n1 1 2 2\n");
  write_text(base_ / "pkg/data/sample/01.ans", "3\n");
  write_text(base_ / "pkg/data/secret/01.in", "5 5\n1 1 5 5\n");
  write_text(base_ / "pkg/data/secret/01.ans", "580\n");
  place("sol", {"accepted.cpp", "crlf.cpp"});
  const RunResult result = judge("--data pkg sol");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const std::regex expected(
      "case       accepted.cpp  crlf.cpp\n"
      "sample/01  AC [0-9.]+       AC [0-9.]+\n"
      "secret/01  AC [0-9.]+       AC [0-9.]+\n"
      "\n"
      "sol/accepted.cpp: AC; sample AC, secret AC, slowest .*\n"
      "sol/crlf.cpp: AC; sample AC, secret AC, slowest .*\n"
      "time limit suggestion: 1 s\n");
  EXPECT_TRUE(std::regex_match(result.out, expected)) << result.out;
}

TEST_F(JudgeCommandTest, TableNamesFirstFailingCaseAndSuggestsATimeLimit) {
  place("sol", {"accepted.cpp", "wrong.cpp", "compile_error.cpp"});
  const RunResult result = judge("--data data sol/accepted.cpp sol/wrong.cpp sol/compile_error.cpp");
  EXPECT_EQ(result.status, 1) << result.err;
  // wrong.cpp stops at case 1, which decides its verdict; the compiler's
  // messages name the file as given, not the judge's copy.
  const std::regex expected(
      "case  accepted.cpp  wrong.cpp  compile_error.cpp\n"
      "1     AC [0-9.]+       WA [0-9.]+    CE\n"
      "02    AC [0-9.]+       -          CE\n"
      "\n"
      "sol/accepted.cpp: AC, slowest [0-9.]+ s \\(case (1|02)\\), peak [0-9.]+ MiB, as expected\n"
      "sol/wrong.cpp: WA, slowest [0-9.]+ s \\(case 1\\), peak [0-9.]+ MiB, expected AC\n"
      "  case 1: WA: expected 580, found 1\n"
      "sol/compile_error.cpp: CE, expected AC\n"
      "  sol/compile_error.cpp:.*\n"
      "(  .*\n)*"
      "time limit suggestion: 1 s\n");
  EXPECT_TRUE(std::regex_match(result.out, expected)) << result.out;
  EXPECT_TRUE(std::regex_search(result.out, std::regex("sol/compile_error.cpp:2:[0-9]+: error: .*undeclared_name")))
      << result.out;
  EXPECT_EQ(result.out.find("hexpaths-judge-"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("\033["), std::string::npos);  // no colour into a pipe
}

// A solution stops at the case that decides its verdict, as judges stop
// there: a loop is judged on its first case of six, not on all of them
// (which --all asks for); an expected-TLE one is run again at the margin
// on that case alone.
TEST_F(JudgeCommandTest, StopsEachSolutionAtTheCaseThatDecidesIt) {
  for (const char* name : {"03", "04", "05", "06"}) {
    write_text(base_ / ("data/" + std::string(name) + ".in"), "2 2\n1 1 2 2\n");
    write_text(base_ / ("data/" + std::string(name) + ".out"), "3\n");
  }
  place("sol", {"cpu_loop.cpp", "accepted.py"});
  const auto cases_run = [](const nlohmann::json& document) {
    std::map<std::string, std::size_t> runs;
    for (const auto& solution : document["solutions"]) runs[solution["path"]] = solution["cases"].size();
    return runs;
  };
  const RunResult stopped = judge("--data data --time-limit 0.2 -j 2 --json sol");
  EXPECT_EQ(stopped.status, 1) << stopped.err;
  const auto first = nlohmann::json::parse(stopped.out);
  EXPECT_EQ(cases_run(first), (std::map<std::string, std::size_t>{{"sol/accepted.py", 6}, {"sol/cpu_loop.cpp", 1}}));
  EXPECT_EQ(verdicts_of(first)["sol/cpu_loop.cpp"], "TLE");

  const RunResult all = judge("--data data --time-limit 0.2 -j 2 --json --all sol");
  EXPECT_EQ(cases_run(nlohmann::json::parse(all.out)),
            (std::map<std::string, std::size_t>{{"sol/accepted.py", 6}, {"sol/cpu_loop.cpp", 6}}));

  // In the table, the cases not run show as "-".
  const RunResult table = judge("--data data --time-limit 0.2 sol/cpu_loop.cpp");
  EXPECT_TRUE(std::regex_search(table.out, std::regex("\n1     TLE [0-9.]+\n02    -\n"))) << table.out;
}

// --cases runs the cases whose names match a shell pattern, with their
// group in a package; a pattern matching none is refused.
TEST_F(JudgeCommandTest, RunsTheCasesAPatternSelects) {
  fs::create_directories(base_.path() / "pkg/data/sample");
  fs::create_directories(base_.path() / "pkg/data/secret");
  for (const char* group : {"sample", "secret"})
    for (const char* name : {"01", "02"}) {
      write_text(base_ / ("pkg/data/" + std::string(group) + "/" + name + ".in"), "2 2\n1 1 2 2\n");
      write_text(base_ / ("pkg/data/" + std::string(group) + "/" + name + ".ans"), "3\n");
    }
  place("sol", {"accepted.py"});
  const auto cases_of = [](const RunResult& result) {
    std::vector<std::string> names;
    const auto document = nlohmann::json::parse(result.out);
    for (const auto& run : document["solutions"][0]["cases"])
      names.push_back(run["group"].get<std::string>() + "/" + run["case"].get<std::string>());
    return names;
  };
  const std::pair<std::string, std::vector<std::string>> table[] = {
      {"--cases 'secret/*'", {"secret/01", "secret/02"}},
      {"--cases '*/02'", {"sample/02", "secret/02"}},
      {"--cases sample/01 --cases 'secret/0[2-9]'", {"sample/01", "secret/02"}},
      {"--cases '*'", {"sample/01", "sample/02", "secret/01", "secret/02"}},
  };
  for (const auto& [args, names] : table) {
    const RunResult result = judge("--data pkg --json " + args + " sol");
    EXPECT_EQ(result.status, 0) << args << result.err;
    EXPECT_EQ(cases_of(result), names) << args;
  }
  const RunResult plain = judge("--data data --json --cases 02 sol");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(nlohmann::json::parse(plain.out)["solutions"][0]["cases"].size(), 1u);
  const RunResult none = judge("--data pkg --cases '02' sol");
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "hexpaths: no case matches 02\n");
}

// Every file of a solutions folder that is not judged is named; Java is
// built and run, and compile errors (Java, Python syntax) are CE with the
// messages naming the file as given.
TEST_F(JudgeCommandTest, JudgesJavaAndPythonAndNamesWhatItSkips) {
  place("sub/accepted", {"Accepted.java", "accepted.py"});
  place("sub/broken", {"Broken.java", "syntax_error.py"});
  write_text(base_ / "sub/accepted/notes.txt", "not a solution\n");
  write_text(base_ / "sub/accepted/Main.kt", "fun main() {}\n");
  const RunResult result = judge("--data data --time-limit 10 --json --expect CE sub");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.err,
            "hexpaths: sub/accepted/Main.kt: skipped: Kotlin sources are not supported\n"
            "hexpaths: sub/accepted/notes.txt: skipped: not a C, C++, Java or Python source\n");
  const auto document = nlohmann::json::parse(result.out);
  EXPECT_EQ(verdicts_of(document), (std::map<std::string, std::string>{{"sub/accepted/Accepted.java", "AC"},
                                                                       {"sub/accepted/accepted.py", "AC"},
                                                                       {"sub/broken/Broken.java", "CE"},
                                                                       {"sub/broken/syntax_error.py", "CE"}}));
  for (const auto& solution : document["solutions"]) {
    if (solution["verdict"] != "CE") continue;
    const std::string output = solution["build_output"], path = solution["path"];
    EXPECT_NE(output.find(path), std::string::npos) << output;
    EXPECT_EQ(output.find("hexpaths-judge-"), std::string::npos) << output;
    EXPECT_NE(output.find(path.ends_with(".py") ? "SyntaxError" : "undeclaredName"), std::string::npos) << output;
  }
}

// A Java program whose heap fills up (-Xmx is the memory limit) is MLE,
// however the virtual machine then ends. The time limit leaves a margin of
// well over three for the virtual machine's start and the 96 MiB touched.
TEST_F(JudgeCommandTest, AJavaHeapRunningOutIsMLE) {
  place("sub/memory_limit_exceeded", {"JavaHog.java"});
  const RunResult result = judge("--data data --time-limit 10 --memory-limit 96 --json sub");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(verdicts_of(nlohmann::json::parse(result.out)),
            (std::map<std::string, std::string>{{"sub/memory_limit_exceeded/JavaHog.java", "MLE"}}));
}

// On a terminal verdicts are in colour, unless NO_COLOR is set; the table
// is left out where the terminal is too narrow for it, unless --table.
TEST_F(JudgeCommandTest, ColoursVerdictsOnATerminalOnly) {
  place("sol", {"accepted.cpp", "wrong.cpp"});
  const std::string command = judge_command("--data data sol") + " 2>/dev/null";
  std::string coloured, plain, narrow, forced;
  EXPECT_EQ(run_in_terminal("cd '" + base_.path().string() + "' && " + command, &coloured, 100), 1) << coloured;
  EXPECT_NE(coloured.find("\033[32mAC\033[0m"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\033[1;31mWA\033[0m"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("case  accepted.cpp"), std::string::npos) << coloured;
  EXPECT_EQ(run_in_terminal("cd '" + base_.path().string() + "' && NO_COLOR=1 " + command, &plain, 100), 1);
  EXPECT_EQ(plain.find("\033["), std::string::npos) << plain;
  EXPECT_NE(plain.find("sol/wrong.cpp: WA, "), std::string::npos) << plain;

  EXPECT_EQ(run_in_terminal("cd '" + base_.path().string() + "' && " + command, &narrow, 20), 1);
  EXPECT_EQ(narrow.find("case  accepted.cpp"), std::string::npos) << narrow;
  EXPECT_NE(narrow.find("case 1: "), std::string::npos) << narrow;
  EXPECT_EQ(
      run_in_terminal("cd '" + base_.path().string() + "' && " + judge_command("--data data --table sol"), &forced, 20),
      1);
  EXPECT_NE(forced.find("case  accepted.cpp"), std::string::npos) << forced;
}

TEST_F(JudgeCommandTest, RefusesWhatCannotBeJudged) {
  place("sol", {"accepted.cpp"});
  fs::create_directories(base_.path() / "empty");
  fs::create_directories(base_.path() / "bad");
  write_text(base_ / "bad/1.in", "5 5\n1 1 5 5\n");
  write_text(base_ / "bad/1.out", "581\n");
  write_text(base_ / "notes.txt", "not a solution\n");
  const std::pair<std::string, std::string> table[] = {
      {"--data nowhere sol", "hexpaths: cannot read nowhere: No such file or directory\n"},
      {"--data empty sol", "hexpaths: empty: no cases (NAME.in with NAME.out or NAME.ans)\n"},
      {"--data bad sol",
       "hexpaths: bad: 1.out: wrong answer: expected 580, found 581\n"
       "hexpaths: bad: the data set has 1 failing pair; see hexpaths check\n"},
      {"--data data notes.txt", "hexpaths: notes.txt: not a C, C++, Java or Python source, nor an executable file\n"},
      {"--data data missing.cpp", "hexpaths: missing.cpp: No such file or directory\n"},
      {"--data data --expect XX sol", ""},
      {"--data data --time-limit 0 sol", ""},
      {"--data data --time-limit nan sol", ""},
      {"--data data --time-limit inf sol", ""},
      {"--data data --time-limit 1e10 sol", ""},
      {"--data data --time-limit 1x sol", ""},
      {"--data data --memory-limit 17592186044416 sol", ""},
      {"--data data --memory-limit 0 sol", ""},
      {"--data data --margin 0.5 sol", ""},
      {"--data data --sandbox maybe sol", ""},
      {"--data data", ""},
  };
  for (const auto& [args, err] : table) {
    const RunResult result = judge(args);
    EXPECT_EQ(result.status, 2) << args;
    if (!err.empty()) {
      EXPECT_EQ(result.err, err) << args;
    }
    EXPECT_EQ(result.out, "") << args;
  }
}

// Ctrl-C, SIGTERM, SIGHUP and SIGQUIT stop every run and remove the
// temporary directories.
TEST_F(JudgeCommandTest, InterruptStopsEverySolutionAndCleansUp) {
  place("sol", {"sleeper.py"});
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    const pid_t running = start_judge({"--data", "data", "--time-limit", "20", "-j", "2", "sol/sleeper.py"});
    ::sleep(1);
    ::kill(running, signal);
    int status = 0;
    ::waitpid(running, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << signal << ": " << status;
    EXPECT_FALSE(running_in_scratch("sleeper.py")) << signal;
    EXPECT_TRUE(fs::is_empty(scratch())) << signal;
  }
}

// A judge killed outright leaves no run going (each ends with its
// launcher), and the next judge removes the directory it left.
TEST_F(JudgeCommandTest, AKilledJudgeLeavesNothingRunning) {
  place("sol", {"sleeper.py", "wrong.cpp"});
  const pid_t killed = start_judge({"--data", "data", "--time-limit", "20", "-j", "2", "sol/sleeper.py"});
  ::sleep(1);
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  bool gone = false;
  for (int wait = 0; wait < 50 && !gone; ++wait, ::usleep(100'000)) gone = !running_in_scratch("sleeper.py");
  EXPECT_TRUE(gone);
  EXPECT_FALSE(fs::is_empty(scratch()));
  const RunResult next = judge("--data data --expect WA sol/wrong.cpp");
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(fs::is_empty(scratch()));
}

// The sandbox settings this machine can judge under: contained, and
// sealed where the kernel allows.
std::vector<std::string> sandboxes() {
  std::vector<std::string> all = {"off"};
  if (!hexpaths::run::sealing_unavailable(HEXPATHS_LAUNCH_PATH)) all.push_back("on");
  return all;
}

// What sampling misses, a run's control group bounds: CPU time of children
// the kernel reaps itself is TLE; memory in System V segments and memory
// files is MLE. The time limits leave a margin of four and more.
TEST_F(JudgeCommandTest, ControlGroupsCountWhatSamplingMisses) {
  const hexpaths::run::Accounting accounting = hexpaths::run::accounting();
  if (accounting == hexpaths::run::Accounting::kSampling) GTEST_SKIP() << "no control groups can be made here";
  place("cpu/time_limit_exceeded", {"reaped_burners.cpp"});
  place("memory/memory_limit_exceeded", {"sysv_segments.cpp", "memfds.cpp"});
  for (const std::string& sandbox : sandboxes()) {
    SCOPED_TRACE(sandbox);
    for (const std::string args : {"--time-limit 1 cpu", "--time-limit 4 --memory-limit 64 memory"}) {
      const RunResult result = judge("--sandbox " + sandbox + " --data data -j 2 --json " + args);
      EXPECT_EQ(result.status, 0) << result.out << result.err;
      const auto document = nlohmann::json::parse(result.out, nullptr, false);
      EXPECT_EQ(document["accounting"], hexpaths::run::accounting_name(accounting));
      for (const auto& solution : document["solutions"])
        EXPECT_EQ(solution["verdict"], solution["expected"]) << solution.dump(2);
    }
    EXPECT_TRUE(fs::is_empty(scratch()));
  }
}

// HEXPATHS_NO_CGROUPS=1 keeps the sampling of old, with a warning that says
// what it does not count; the verdicts of the common fixtures stay.
TEST_F(JudgeCommandTest, WithoutControlGroupsRunsAreSampledWithAWarning) {
  place("sub/accepted", {"accepted.cpp"});
  place("sub/time_limit_exceeded", {"cpu_loop.cpp"});
  place("sub/memory_limit_exceeded", {"hog.cpp"});
  const RunResult result =
      judge_with("HEXPATHS_NO_CGROUPS=1", "--data data --time-limit 4 --memory-limit 64 -j 2 --json sub");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.err.find("hexpaths: warning: runs are sampled, not bounded by control groups"), std::string::npos)
      << result.err;
  const auto document = nlohmann::json::parse(result.out, nullptr, false);
  EXPECT_EQ(document["accounting"], "sampling");
  EXPECT_EQ(verdicts_of(document),
            (std::map<std::string, std::string>{{"sub/accepted/accepted.cpp", "AC"},
                                                {"sub/memory_limit_exceeded/hog.cpp", "MLE"},
                                                {"sub/time_limit_exceeded/cpu_loop.cpp", "TLE"}}));
}

// A run that fills its disk: sealed, its writes stop at the limit and its
// failure is RTE with the reason; contained, what it left is counted (OLE).
// Nothing it wrote stays.
TEST_F(JudgeCommandTest, ARunFillingItsDiskGetsItsVerdictAndLeavesNothing) {
  place("sol", {"disk_filler.cpp"});
  for (const std::string& sandbox : sandboxes()) {
    const RunResult result = judge("--sandbox " + sandbox + " --data data --disk-limit 16 --json sol");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    const auto document = nlohmann::json::parse(result.out, nullptr, false);
    EXPECT_EQ(document["disk_limit_mib"], 16);
    const auto& first = document["solutions"][0]["cases"][0];
    if (sandbox == "on") {
      EXPECT_EQ(first["verdict"], "RTE") << first;
      EXPECT_EQ(first["detail"], "exit status 1, with its disk full (its directory and /tmp hold 16 MiB)");
    } else {
      EXPECT_EQ(first["verdict"], "OLE") << first;
      EXPECT_EQ(first["detail"], "wrote 48.0 MiB into its directory, over the disk limit of 16 MiB");
    }
    EXPECT_TRUE(fs::is_empty(scratch())) << sandbox;
  }
}

// Failures no limit explains are RTE with the reason: a crash only under a
// finite address-space limit that room does not change, and SIGXCPU sent
// with no CPU time used.
TEST_F(JudgeCommandTest, FailuresNoLimitExplainsAreRTE) {
  place("sol", {"crash_when_limited.cpp", "raise_sigxcpu.cpp"});
  const RunResult result = judge("--data data --expect RTE --json sol");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const auto document = nlohmann::json::parse(result.out, nullptr, false);
  std::map<std::string, std::string> details;
  for (const auto& solution : document["solutions"])
    details[fs::path(solution["path"].get<std::string>()).filename()] = solution["cases"][0]["detail"];
  EXPECT_EQ(details["crash_when_limited.cpp"].rfind("killed by SIGABRT; with room it ran to its end using only ", 0),
            0u)
      << details["crash_when_limited.cpp"];
  EXPECT_EQ(details["raise_sigxcpu.cpp"], "killed by SIGXCPU");
}

// A judge killed outright takes every process of its runs with it, a
// grandchild in a session of its own too, contained and sealed, with and
// without control groups. Each judge runs in a PID namespace of its own.
TEST_F(JudgeCommandTest, NothingOfARunOutlivesAKilledJudge) {
  if (::geteuid() != 0) GTEST_SKIP() << "PID namespaces of their own need root here";
  place("sol", {"setsid_grandchild.cpp"});
  for (const std::string& sandbox : sandboxes())
    for (const char* groups : {"0", "1"}) {
      SCOPED_TRACE(sandbox + ", HEXPATHS_NO_CGROUPS=" + groups);
      const std::string script =
          "HEXPATHS_NO_CGROUPS=" + std::string(groups) + " " +
          judge_command("--sandbox " + sandbox + " --data data --time-limit 20 sol/setsid_grandchild.cpp") +
          " >/dev/null 2>&1 & judge=$!\n"
          "seen() { pgrep -f 'sleep 41[.]5' >/dev/null; }\n"
          "for i in $(seq 600); do seen && break; sleep 0.1; done\n"
          "seen || exit 3\n"
          "kill -9 $judge\n"
          "for i in $(seq 100); do seen || exit 0; sleep 0.1; done\n"
          "exit 4\n";
      write_text(base_ / "probe.sh", script);
      const RunResult result =
          run_shell("unshare --pid --fork --mount-proc sh probe.sh", base_.path(), scratch().parent_path());
      EXPECT_EQ(result.status, 0) << "3: never started, 4: outlived the judge\n" << result.err;
    }
}

}  // namespace
