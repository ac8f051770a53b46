// End-to-end runs of the hexgen executable in a fresh temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "hexpaths/case.hpp"
#include "reference.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

class HexgenTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(work()); }

  fs::path work() const { return base_.path() / "work"; }

  RunResult run(const std::string& args = "") const {
    return run_shell("'" HEXGEN_PATH "' " + args, work(), base_.path());
  }

  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(work()))
      contents[entry.path().filename().string()] = read_file(entry.path());
    return contents;
  }

  TempDir base_;
};

TEST_F(HexgenTest, WritesTwentyValidCasePairsSilently) {
  const RunResult result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const auto contents = files();
  ASSERT_EQ(contents.size(), 40u);

  const std::regex input_format(
      "([1-9][0-9]*) ([1-9][0-9]*)\n([1-9][0-9]*) ([1-9][0-9]*) ([1-9][0-9]*) ([1-9][0-9]*)\n");
  const std::regex answer_format("[1-9][0-9]*\n");
  for (int i = 1; i <= 20; ++i) {
    const std::string stem = std::to_string(i);
    ASSERT_TRUE(contents.count(stem + ".in") && contents.count(stem + ".out")) << "case " << i;
    std::smatch match;
    const std::string& input = contents.at(stem + ".in");
    ASSERT_TRUE(std::regex_match(input, match, input_format)) << stem << ".in: " << input;
    const auto number = [&](std::size_t group) { return std::stoll(match[group].str()); };
    const hexpaths::Case k{number(1), number(2), number(3), number(4), number(5), number(6)};
    EXPECT_TRUE(4 * i + 1 <= k.n && k.n <= 5 * i && 4 * i + 1 <= k.m && k.m <= 5 * i) << stem << ".in";
    EXPECT_TRUE(hexpaths::is_inside(k)) << stem << ".in";
    const std::string& answer = contents.at(stem + ".out");
    ASSERT_TRUE(std::regex_match(answer, answer_format)) << stem << ".out: " << answer;
    EXPECT_EQ(std::stoull(answer), reference::sweep_count(k)) << stem << ".out";
  }
  EXPECT_EQ(contents.at("1.in").substr(0, 4), "5 5\n");
}

TEST_F(HexgenTest, RunsAreIdenticalAndIgnoreArguments) {
  ASSERT_EQ(run().status, 0);
  const auto first = files();
  ASSERT_EQ(run("--help -o x 7").status, 0);
  EXPECT_EQ(files(), first);
  fs::remove_all(work());
  fs::create_directories(work());
  ASSERT_EQ(run().status, 0);
  EXPECT_EQ(files(), first);
}

TEST_F(HexgenTest, WritesWhatThePlainGeneratorWrites) {
  ASSERT_EQ(run().status, 0);
  const auto written = files();
  fs::remove_all(work());
  fs::create_directories(work());
  ASSERT_EQ(run_shell("'" LITERAL_HEXGEN_PATH "'", work(), base_.path()).status, 0);
  EXPECT_EQ(files(), written);
}

TEST_F(HexgenTest, FailsLoudlyOnAFileItCannotWrite) {
  struct Failure {
    const char* name;
    void (*prepare)(const fs::path& dir);
    const char* error;
  };
  const Failure failures[] = {
      {"directory", [](const fs::path& dir) { fs::create_directory(dir / "7.out"); },
       "hexgen: cannot write 7.out: Is a directory\n"},
      {"full disk", [](const fs::path& dir) { fs::create_symlink("/dev/full", dir / "7.out"); },
       "hexgen: cannot write 7.out: No space left on device\n"},
      {"dangling link", [](const fs::path& dir) { fs::create_symlink(dir / "missing" / "7.in", dir / "7.in"); },
       "hexgen: cannot write 7.in: No such file or directory\n"},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    fs::remove_all(work());
    fs::create_directories(work());
    failure.prepare(work());
    const RunResult result = run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, failure.error);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(fs::exists(work() / "6.out"));  // earlier cases were written
    EXPECT_FALSE(fs::exists(work() / "8.in"));  // and it stopped at once
  }
}

}  // namespace
