// End-to-end runs of the hexgen executable in a fresh temporary directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "hexpaths/case.hpp"
#include "reference.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary base directory with an empty "work" subdirectory inside it.
// hexgen runs with work as its current directory, and files() takes a snapshot of work as a map
// from name to bytes, so whole runs can be compared with a single equality.
class HexgenTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(work()); }

  fs::path work() const { return base_.path() / "work"; }

  // The arguments are pasted into the shell command unquoted, so a string such as "-o x 7" reaches
  // hexgen as several separate arguments.
  RunResult run(const std::string& args = "") const {
    return run_shell("'" HEXGEN_PATH "' " + args, work(), base_.path());
  }

  // Anything that is not a regular file, such as a directory or a FIFO, gets a fixed marker
  // instead of being read. Opening a FIFO with no writer would block the snapshot.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(work()))
      contents[entry.path().filename().string()] =
          entry.is_regular_file() ? read_file(entry.path()) : "(not a regular file)";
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
  // Twenty cases, each an .in and an .out, make exactly 40 entries, so any extra file, such as a
  // leftover temporary, fails here.
  ASSERT_EQ(contents.size(), 40u);

  // Two lines of positive integers with no leading zeros: the counts, then four coordinates.
  // Groups 1 to 6 fill the Case fields in that order.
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
    // Case i has both dimensions in 4i+1..5i. For example, case 1 must be exactly 5 by 5 and case
    // 20 lies within 81..100.
    EXPECT_TRUE(4 * i + 1 <= k.n && k.n <= 5 * i && 4 * i + 1 <= k.m && k.m <= 5 * i) << stem << ".in";
    EXPECT_TRUE(hexpaths::is_inside(k)) << stem << ".in";
    const std::string& answer = contents.at(stem + ".out");
    ASSERT_TRUE(std::regex_match(answer, answer_format)) << stem << ".out: " << answer;
    // The answer's value is checked against the reference sweep count, not only its format.
    EXPECT_EQ(std::stoull(answer), reference::sweep_count(k)) << stem << ".out";
  }
  // Case 1's size range is 5..5, so its first line can only be "5 5".
  EXPECT_EQ(contents.at("1.in").substr(0, 4), "5 5\n");
}

TEST_F(HexgenTest, RunsAreIdenticalAndIgnoreArguments) {
  ASSERT_EQ(run().status, 0);
  const auto first = files();
  // Stray arguments, including unknown options, must change nothing. The rerun in an emptied
  // directory shows the output does not depend on files already present.
  ASSERT_EQ(run("-o x 7 --helpme -v").status, 0);
  EXPECT_EQ(files(), first);
  fs::remove_all(work());
  fs::create_directories(work());
  ASSERT_EQ(run().status, 0);
  EXPECT_EQ(files(), first);
}

// A first probe must not overwrite hand-made files: help and version
// print, on standard output only, and write nothing.
TEST_F(HexgenTest, HelpAndVersionPrintAndWriteNothing) {
  // Each row pairs arguments with the prefix standard output must start with. A stray leading
  // argument does not stop --version, and --help placed first wins over --version.
  const std::pair<std::string, std::string> cases[] = {
      {"-h", "usage: hexgen\n"},    {"--help", "usage: hexgen\n"},           {"--version", "hexgen 1."},
      {"x --version", "hexgen 1."}, {"--help --version", "usage: hexgen\n"},
  };
  for (const auto& [args, printed] : cases) {
    SCOPED_TRACE(args);
    // A hand-made 1.in is planted before each run, and afterwards it must be the only file, with
    // its bytes unchanged.
    write_text(work() / "1.in", "mine\n");
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.starts_with(printed)) << result.out;
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"1.in", "mine\n"}}));
  }
  // The subshell makes >/dev/full apply to hexgen alone, so the failure to print the version must
  // give status 1 and its message.
  const RunResult full = run_shell("('" HEXGEN_PATH "' --version >/dev/full)", work(), base_.path());
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "hexgen: cannot write to standard output: No space left on device\n");
}

TEST_F(HexgenTest, WritesWhatThePlainGeneratorWrites) {
  ASSERT_EQ(run().status, 0);
  const auto written = files();
  // Both runs start from an empty work directory, so only what each generator writes is compared.
  fs::remove_all(work());
  fs::create_directories(work());
  ASSERT_EQ(run_shell("'" LITERAL_HEXGEN_PATH "'", work(), base_.path()).status, 0);
  EXPECT_EQ(files(), written);
}

// Whatever stands under a case file's name is replaced by a regular file
// with the case's bytes; nothing it points to is opened or changed.
TEST_F(HexgenTest, ReplacesLinksAndSpecialFilesWithoutFollowingThem) {
  ASSERT_EQ(run().status, 0);
  const auto expected = files();
  const fs::path outside = base_.path() / "outside.txt";
  struct Planted {
    const char* name;
    const char* file;
    void (*plant)(const fs::path& file, const fs::path& outside);
  };
  // In the hard-link row, 5.out shares outside's bytes, so writing it in place would change
  // outside. The FIFO rows would block a writer that opens them, because no reader is ever
  // attached.
  const Planted table[] = {
      {"link to a file outside", "3.in", [](const fs::path& f, const fs::path& o) { fs::create_symlink(o, f); }},
      {"dangling link", "4.out",
       [](const fs::path& f, const fs::path& o) { fs::create_symlink(o.parent_path() / "missing" / "x", f); }},
      {"hard link", "5.out", [](const fs::path& f, const fs::path& o) { fs::create_hard_link(o, f); }},
      {"FIFO", "5.in", [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
      {"link to a FIFO", "9.in",
       [](const fs::path& f, const fs::path& o) {
         ASSERT_EQ(::mkfifo((o.string() + ".fifo").c_str(), 0644), 0);
         fs::create_symlink(o.string() + ".fifo", f);
       }},
  };
  for (const Planted& planted : table) {
    SCOPED_TRACE(planted.name);
    fs::remove_all(work());
    fs::create_directories(work());
    // The FIFO made for the previous row must be removed before mkfifo can succeed again in the
    // "link to a FIFO" row.
    fs::remove(outside.string() + ".fifo");
    write_text(outside, "not a case\n");
    planted.plant(work() / planted.file, outside);
    // timeout turns a hang on a FIFO into a failing status instead of a stuck test.
    const RunResult result = run_shell("timeout 10 '" HEXGEN_PATH "'", work(), base_.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(outside), "not a case\n");
    // symlink_status does not follow links, so this checks that the name itself is now a regular
    // file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(work() / planted.file)));
    EXPECT_EQ(files(), expected);  // no temporary file left either
  }
}

TEST_F(HexgenTest, FailsLoudlyOnAFileItCannotWrite) {
  // A directory in 7.out's place makes writing that case fail partway through the run.
  fs::create_directory(work() / "7.out");
  const RunResult result = run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexgen: cannot write 7.out: Is a directory\n");
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(fs::exists(work() / "7.in"));   // earlier files were written
  EXPECT_FALSE(fs::exists(work() / "8.in"));  // and it stopped at once
  // The count is 7 .in files, 6 .out files and the 7.out directory, giving 14; this holds because
  // each case writes its .in before its .out.
  EXPECT_EQ(files().size(), 14u);             // 1.in .. 7.in and the directory: no temporary file
}

TEST_F(HexgenTest, FailsLoudlyOnAFullFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  // The 16 KiB tmpfs is mounted over work itself. It is unmounted before any expectation is
  // checked, so it is undone whatever the result.
  if (std::system(("mount -t tmpfs -o size=16k tmpfs '" + work().string() + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  const RunResult result = run();
  std::system(("umount '" + work().string() + "'").c_str());
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(
      std::regex_match(result.err, std::regex("hexgen: cannot write [0-9]+\\.(in|out): No space left on device\n")))
      << result.err;
}

// Every case file of a data set that a rerun is killed over stays whole:
// its old bytes or its new ones, which here are the same.
TEST_F(HexgenTest, KilledRerunLeavesEveryFileWhole) {
  ASSERT_EQ(run().status, 0);
  const auto expected = files();
  // The kill comes after a delay that grows by 50 microseconds per attempt, from 0 up to 2950, so
  // it lands at different points of the writing. After each kill every file must still hold
  // exactly its first-run bytes.
  for (int attempt = 0; attempt < 60; ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // If chdir or exec fails, the child leaves through _exit(127) and never runs on into the
      // test's own code.
      if (::chdir(work().c_str()) == 0) ::execl(HEXGEN_PATH, HEXGEN_PATH, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::usleep(static_cast<useconds_t>(attempt * 50));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (const auto& [name, bytes] : expected)
      ASSERT_EQ(read_file(work() / name), bytes) << name << ", attempt " << attempt;
  }
}

// A killed run may leave its hidden temporary file behind; hexgen leaves
// such files alone (the name may be another run's file in progress), and the
// check recipe of hexgen(1) and docs/data.md, whose diff command is run here
// as written there, looks past them.
TEST_F(HexgenTest, CheckRecipeLooksPastLeftTemporaries) {
  ASSERT_EQ(run().status, 0);
  // The planted name matches the '.*.tmp' pattern, and a rerun must leave it untouched.
  const std::string leftover = ".1.in.4609-0.tmp";
  write_text(work() / leftover, "5 5\n");
  ASSERT_EQ(run().status, 0);
  EXPECT_EQ(read_file(work() / leftover), "5 5\n");
  fs::create_directories(base_.path() / "fresh");
  ASSERT_EQ(run_shell("'" HEXGEN_PATH "'", base_.path() / "fresh", base_.path()).status, 0);
  // diff -x '.*.tmp' skips names matching that pattern, so the recipe finds no difference. Plain
  // diff lists the leftover and exits with 1.
  const RunResult recipe = run_shell("diff -r -x '.*.tmp' fresh work", base_.path(), base_.path());
  EXPECT_EQ(recipe.status, 0) << recipe.out << recipe.err;
  const RunResult plain = run_shell("diff -r fresh work", base_.path(), base_.path());
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.out.find("Only in work: " + leftover), std::string::npos) << plain.out;
}

}  // namespace
