// The judge: its rules as pure functions, and hexpaths judge end to end on
// small fixture solutions (tests/judge), one per verdict.
#include "hexpaths/judge.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using hexpaths::judge::Verdict;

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

TEST(JudgeRulesTest, DecidesWhatEndedTheRunFirst) {
  using hexpaths::run::Outcome;
  const hexpaths::judge::Limits limits{1.0, 256};
  const auto outcome = [](Outcome::End end, int code, double cpu, std::uint64_t peak_mib, std::string out) {
    Outcome o;
    o.end = end;
    (end == Outcome::kSignaled ? o.signal : o.status) = code;
    o.cpu_seconds = cpu;
    o.peak_kib = peak_mib * 1024;
    o.out = std::move(out);
    return o;
  };
  const struct {
    Outcome run;
    Verdict verdict;
    std::string detail;
  } table[] = {
      {outcome(Outcome::kExited, 0, 0.2, 3, "580\n"), Verdict::kAC, ""},
      {outcome(Outcome::kExited, 0, 0.2, 3, "581\n"), Verdict::kWA, "expected 580, found 581"},
      {outcome(Outcome::kOutputExceeded, 0, 2.0, 3, ""), Verdict::kOLE, "more than 8 MiB of output"},
      {outcome(Outcome::kSignaled, SIGXCPU, 1.0, 3, ""), Verdict::kTLE, "CPU time over the limit of 1 s"},
      {outcome(Outcome::kExited, 0, 1.2, 3, "580\n"), Verdict::kTLE, "CPU time over the limit of 1 s"},
      {outcome(Outcome::kWallTimeout, 0, 0.0, 3, ""), Verdict::kTLE, "wall time over the limit of 3 s"},
      {outcome(Outcome::kExited, 0, 0.2, 300, "580\n"), Verdict::kMLE, "peak memory 300.0 MiB, at the limit of 256 MiB"},
      {outcome(Outcome::kSignaled, SIGABRT, 1.5, 250, ""), Verdict::kMLE, "peak memory 250.0 MiB, at the limit of 256 MiB"},
      {outcome(Outcome::kSignaled, SIGABRT, 0.1, 3, ""), Verdict::kRTE, "killed by SIGABRT"},
      {outcome(Outcome::kSignaled, SIGSEGV, 0.1, 3, "580\n"), Verdict::kRTE, "killed by SIGSEGV"},
      {outcome(Outcome::kExited, 3, 0.1, 3, "580\n"), Verdict::kRTE, "exit status 3"},
  };
  for (const auto& row : table) {
    const auto result = hexpaths::judge::decide(row.run, limits, "580\n");
    EXPECT_EQ(result.verdict, row.verdict) << row.detail;
    EXPECT_EQ(result.detail, row.detail);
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

  RunResult judge(const std::string& args) const {
    const std::string command = "TMPDIR='" + scratch().string() + "' '" HEXPATHS_PATH "' judge " + args;
    return run_shell(command, base_.path(), scratch().parent_path());
  }

  TempDir base_;
};

// A package's submissions, one folder per expected verdict: every
// solution gets the verdict its folder names, and nothing is left behind.
TEST_F(JudgeCommandTest, PackageFoldersGetTheirVerdicts) {
  place("sub/accepted", {"accepted.cpp", "accepted.py", "crlf.cpp", "orphan.cpp"});
  place("sub/wrong_answer", {"wrong.cpp"});
  place("sub/time_limit_exceeded", {"cpu_loop.cpp", "sleeper.py"});
  place("sub/run_time_error", {"abort.cpp", "exit_status.c"});
  place("sub/memory_limit_exceeded", {"hog.cpp"});
  place("sub/output_limit_exceeded", {"writer.cpp"});
  place("broken", {"compile_error.cpp"});
  const RunResult result =
      judge("--data data --time-limit 0.5 --memory-limit 128 -j 2 --json --expect CE sub broken/compile_error.cpp");
  EXPECT_EQ(result.status, 0) << result.out << result.err;

  const auto document = nlohmann::json::parse(result.out);
  std::map<std::string, std::string> verdicts, first_details;
  for (const auto& solution : document["solutions"]) {
    const std::string name = fs::path(solution["path"].get<std::string>()).filename().string();
    verdicts[name] = solution["verdict"];
    EXPECT_EQ(solution["verdict"], solution["expected"]) << name;
    if (!solution["cases"].empty()) first_details[name] = solution["cases"][0]["detail"];
  }
  EXPECT_EQ(verdicts, (std::map<std::string, std::string>{{"accepted.cpp", "AC"},
                                                          {"accepted.py", "AC"},
                                                          {"crlf.cpp", "AC"},
                                                          {"orphan.cpp", "AC"},
                                                          {"wrong.cpp", "WA"},
                                                          {"cpu_loop.cpp", "TLE"},
                                                          {"sleeper.py", "TLE"},
                                                          {"abort.cpp", "RTE"},
                                                          {"exit_status.c", "RTE"},
                                                          {"hog.cpp", "MLE"},
                                                          {"writer.cpp", "OLE"},
                                                          {"compile_error.cpp", "CE"}}));
  // Killed at a whole CPU second; on a loaded machine the wall clock (2 s)
  // may run out first.
  EXPECT_TRUE(first_details["cpu_loop.cpp"] == "CPU time over the limit of 0.5 s" ||
              first_details["cpu_loop.cpp"] == "wall time over the limit of 2 s")
      << first_details["cpu_loop.cpp"];
  EXPECT_EQ(first_details["sleeper.py"], "wall time over the limit of 2 s");
  EXPECT_EQ(first_details["abort.cpp"], "killed by SIGABRT");
  EXPECT_EQ(first_details["exit_status.c"], "exit status 3");
  EXPECT_EQ(document["time_limit_suggestion_seconds"], 1);
  EXPECT_EQ(document["solutions"][0]["cases"][1]["case"], "02");  // by number: 1, then 02

  // The orphan's children, in its group and out of it, are gone; so are
  // the judge's temporary directories. (The brackets keep pgrep from
  // finding the shell that runs it.)
  EXPECT_NE(std::system("pgrep -f 'sleep 37[.][27]5' >/dev/null"), 0);
  EXPECT_TRUE(fs::is_empty(scratch()));
}

TEST_F(JudgeCommandTest, TableNamesFirstFailingCaseAndSuggestsATimeLimit) {
  place("sol", {"accepted.cpp", "wrong.cpp", "compile_error.cpp"});
  const RunResult result = judge("--data data sol/accepted.cpp sol/wrong.cpp sol/compile_error.cpp");
  EXPECT_EQ(result.status, 1) << result.err;
  const std::regex expected(
      "case  accepted.cpp  wrong.cpp  compile_error.cpp\n"
      "1     AC [0-9.]+       WA [0-9.]+    CE\n"
      "02    AC [0-9.]+       WA [0-9.]+    CE\n"
      "\n"
      "sol/accepted.cpp: AC, slowest [0-9.]+ s \\(case (1|02)\\), peak [0-9.]+ MiB\n"
      "sol/wrong.cpp: WA, slowest [0-9.]+ s \\(case (1|02)\\), peak [0-9.]+ MiB, expected AC\n"
      "  case 1: WA: expected 580, found 1\n"
      "sol/compile_error.cpp: CE, expected AC\n"
      "(  .*\n)+"
      "time limit suggestion: 1 s\n");
  EXPECT_TRUE(std::regex_match(result.out, expected)) << result.out;
  EXPECT_NE(result.out.find("undeclared_name"), std::string::npos);  // the compiler's first lines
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
      {"--data data notes.txt", "hexpaths: notes.txt: not a C, C++ or Python source, nor an executable file\n"},
      {"--data data missing.cpp", "hexpaths: missing.cpp: No such file or directory\n"},
      {"--data data --expect XX sol", ""},
      {"--data data --time-limit 0 sol", ""},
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

TEST_F(JudgeCommandTest, InterruptStopsEverySolutionAndCleansUp) {
  place("sol", {"sleeper.py"});
  const pid_t judge = ::fork();
  ASSERT_GE(judge, 0);
  if (judge == 0) {
    ::setenv("TMPDIR", scratch().c_str(), 1);
    if (::chdir(base_.path().c_str()) == 0)
      ::execl(HEXPATHS_PATH, HEXPATHS_PATH, "judge", "--data", "data", "--time-limit", "20", "-j", "2",
              "sol/sleeper.py", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::sleep(1);
  ::kill(judge, SIGINT);
  int status = 0;
  ::waitpid(judge, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
  // Only this test's sleeper: another test may be running one too.
  const std::string pattern = scratch().string() + "/hexpaths-judge-.*/sleepe[r].py";
  EXPECT_NE(std::system(("pgrep -f '" + pattern + "' >/dev/null").c_str()), 0);
  EXPECT_TRUE(fs::is_empty(scratch()));
}

}  // namespace
