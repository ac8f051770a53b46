/*
 * Tests the hexpaths commands in two ways: the solve, check and draw functions run in-process on
 * string streams through capture, and the built binary run through a shell so that exit statuses,
 * redirections and argument parsing are covered as well. The CheckTest fixture writes a full set
 * of generated case pairs before each test, and each test then damages or renames some of them and
 * compares the whole report. The draw tests check the SVG's cell counts and its well-formedness,
 * and that its elements and attributes fall within a fixed allowed set.
 */
#include "commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/random_case.hpp"
#include "temp_dir.hpp"

namespace {

namespace commands = hexpaths::commands;

// One command run on in-memory streams.
struct Outcome {
  // The command's return value, compared with commands::kSuccess, kBadInput or kFailed.
  int status;
  std::string out, err;
};

// Command is any callable that takes commands::Streams and returns the status; stdin_bytes becomes
// its standard input, so a command that reads a named file sees an empty one.
template <class Command>
Outcome capture(Command command, const std::string& stdin_bytes = "") {
  std::istringstream in(stdin_bytes);
  std::ostringstream out, err;
  const int status = command(commands::Streams{in, out, err});
  return {status, out.str(), err.str()};
}

// The file may be commands::kStdin, which makes solve read stdin_bytes instead of a file; the
// third argument stays false in every test here.
Outcome solve(const std::string& file, const std::string& stdin_bytes = "") {
  return capture([&](commands::Streams io) { return commands::solve(file, io, false); }, stdin_bytes);
}

// Each row is solved twice, from a file and piped; the second row has CRLF line ends but still
// expects an answer ending in a plain "\n".
TEST(SolveTest, AnswersWorkedCases) {
  TempDir dir;
  const std::pair<const char*, const char*> table[] = {
      {"5 5\n1 1 5 5\n", "580\n"},   {"5 5\r\n1 1 4 5\r\n", "422\n"}, {"100 100\n1 1 100 100\n", "260726991\n"},
      {"18 20\n1 1 1 9\n", "498\n"}, {"5 5\n5 2 5 3\n", "0\n"},
  };
  for (const auto& [input, answer] : table) {
    write_text(dir / "case.in", input);
    EXPECT_EQ(solve(dir / "case.in").out, answer) << input;
    // Only the piped run checks the status and that nothing went to the error stream.
    const Outcome piped = solve(commands::kStdin, input);
    EXPECT_EQ(piped.status, commands::kSuccess);
    EXPECT_EQ(piped.out, answer);
    EXPECT_EQ(piped.err, "");
  }
}

// On every failure nothing is written to standard output, and the message names the file, adding
// ":line" only where a single line is at fault.
TEST(SolveTest, ReportsBadInputOnOneLine) {
  TempDir dir;
  write_text(dir / "7.in", "5 5\n1 1 9 5\n");
  // One row per failure: a cell outside the grid, a missing final line end, a row count over the
  // limit, a case out of the count's reach, input over 4096 bytes, a missing file and a directory.
  const struct {
    std::string file, stdin_bytes;
    int status;
    std::string err;
  } table[] = {
      {dir / "7.in", "", commands::kBadInput, "hexpaths: " + (dir / "7.in") + ":2: end row 9 is outside 1..5\n"},
      {commands::kStdin, "5 5\n1 1 5 5", commands::kBadInput, "hexpaths: <stdin>:2: the last line has no line end\n"},
      {commands::kStdin, "2000000000000000000 1\n1 1 1 1\n", commands::kBadInput,
       "hexpaths: <stdin>:1: 2000000000000000000 rows are more than the limit of 1000000000000000000\n"},
      {commands::kStdin, "10000000 100000\n1 1 10000000 100000\n", commands::kBadInput,
       "hexpaths: <stdin>: out of reach: 10000000 rows, and the end 99999 columns right of the start (the count "
       "sweeps up to 40000000000 cells, and beyond that takes grids of up to 16000 rows, or ends up to 5000 "
       "columns right of the start)\n"},
      {commands::kStdin, std::string(5000, '1'), commands::kBadInput,
       "hexpaths: <stdin>: more than 4096 bytes, far more than a case file holds\n"},
      {dir / "missing.in", "", commands::kFailed,
       "hexpaths: cannot read " + (dir / "missing.in") + ": No such file or directory\n"},
      {dir.path().string(), "", commands::kFailed,
       "hexpaths: cannot read " + dir.path().string() + ": Is a directory\n"},
  };
  for (const auto& row : table) {
    const Outcome result = solve(row.file, row.stdin_bytes);
    EXPECT_EQ(result.status, row.status) << row.err;
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.out, "");
  }
}

// overflow returns eof, so the stream goes bad on the first write; errno is set first because the
// expected message carries the error text for ENOSPC.
TEST(SolveTest, ReportsAFailedWriteToStandardOutput) {
  struct FullBuffer : std::streambuf {
    int overflow(int) override {  // every write fails, as on a full disk
      errno = ENOSPC;
      return traits_type::eof();
    }
  } full;
  std::istringstream in("5 5\n1 1 5 5\n");
  std::ostream out(&full);
  std::ostringstream err;
  EXPECT_EQ(commands::solve(commands::kStdin, {in, out, err}, false), commands::kFailed);
  EXPECT_EQ(err.str(), "hexpaths: cannot write standard output: No space left on device\n");
}

// Both cases put the end 40 rows below and 59 columns right of a start in column 2, the large one
// far into a grid of ten million rows.
TEST(SolveTest, CountsLargeGrids) {
  // Far from the grid's edges a count depends only on where the end lies
  // relative to the start, so a huge grid must agree with a small one.
  const Outcome small = solve(commands::kStdin, "200 61\n100 2 140 61\n");
  const Outcome large = solve(commands::kStdin, "10000000 1000001\n5000000 2 5000040 61\n");
  EXPECT_EQ(large.status, commands::kSuccess);
  EXPECT_EQ(large.out, small.out);
  // A zero count would make the comparison above pass trivially, so the count must be nonzero.
  EXPECT_NE(small.out, "0\n");
}

// SetUp fills the directory with kCaseCount numbered pairs (N.in and N.out) that check accepts;
// the good data set test shows that this is 20 pairs.
class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hexpaths::CrtRand rand;
    for (int i = 1; i <= hexpaths::kCaseCount; ++i)
      hexpaths::write_case_pair(dir_.path().string(), i, hexpaths::random_accepted_case(i, rand));
  }
  Outcome check() const {
    return capture([&](commands::Streams io) { return commands::check(dir_.path().string(), io); });
  }
  TempDir dir_;
};

TEST_F(CheckTest, PassesAGoodDataSet) {
  write_text(dir_ / "notes.txt", "other files are ignored\n");
  // pop_back drops the final "\n" that write_case_pair leaves, so 3.out ends in "\r\n" and check
  // must still pass it.
  std::string crlf = read_file(dir_ / "3.out");
  crlf.pop_back();
  crlf += "\r\n";
  write_text(dir_ / "3.out", crlf);
  const Outcome result = check();
  EXPECT_EQ(result.status, commands::kSuccess);
  EXPECT_EQ(result.out, "20 passed, 0 failed\n");
  EXPECT_EQ(result.err, "");
}

// Seven of the twenty pairs are broken (1, 4, 5, 7, 8, 9, 12) and 21.out has no input, giving 8
// failures and 13 passes; the report lists them in numeric order, 9 before 12 before 21.
TEST_F(CheckTest, NamesEveryFailingPair) {
  write_text(dir_ / "1.out", "11\n");  // 1.in is 5 5 / 5 1 5 5, answer 10
  std::filesystem::remove(dir_ / "4.out");
  std::filesystem::remove(dir_ / "5.in");
  write_text(dir_ / "7.in", "5 5\n1 1 9 5\n");
  write_text(dir_ / "8.out", "012\n");
  write_text(dir_ / "9.in", "10000000 100000\n1 1 10000000 100000\n");
  std::filesystem::remove(dir_ / "12.out");
  std::filesystem::create_directory(dir_ / "12.out");
  write_text(dir_ / "21.out", "1\n");
  const Outcome result = check();
  EXPECT_EQ(result.status, commands::kFailed);
  EXPECT_EQ(result.out,
            "1.out: wrong answer: expected 10, found 11\n"
            "4.in: missing 4.out or 4.ans\n"
            "5.out: no 5.in\n"
            "7.in:2: end row 9 is outside 1..5\n"
            "8.out:1: the answer has a leading zero: 012\n"
            "9.in: out of reach: 10000000 rows, and the end 99999 columns right of the start (the count sweeps up "
            "to 40000000000 cells, and beyond that takes grids of up to 16000 rows, or ends up to 5000 columns right "
            "of the start)\n"
            "12.out: cannot read: Is a directory\n"
            "21.out: no 21.in\n"
            "13 passed, 8 failed\n");
}

// Judges' packages number cases 01 .. 20 and keep answers in NAME.ans.
TEST_F(CheckTest, TakesPackageNamesAndAnswers) {
  namespace fs = std::filesystem;
  // Renames 1..9 to 01..09 and each .out to .ans, so every pair must be found under its package
  // name.
  for (int i = 1; i <= hexpaths::kCaseCount; ++i) {
    const std::string padded = std::string(i < 10 ? 1 : 0, '0') + std::to_string(i);
    fs::rename(dir_ / (std::to_string(i) + ".in"), dir_ / (padded + ".in"));
    fs::rename(dir_ / (std::to_string(i) + ".out"), dir_ / (padded + ".ans"));
  }
  // A name with both .ans and .out whose numbers agree counts as one pair, so 20 pairs plus
  // sample-1 give 21 passes.
  write_text(dir_ / "sample-1.in", "5 5\n1 1 5 5\n");
  write_text(dir_ / "sample-1.ans", "580\n");
  write_text(dir_ / "sample-1.out", "580\r\n");  // both answers, the same number
  const Outcome result = check();
  EXPECT_EQ(result.status, commands::kSuccess);
  EXPECT_EQ(result.out, "21 passed, 0 failed\n");
}

// A pair whose file is not a regular file, or is far too large, fails on
// its own; nothing blocks on a FIFO.
TEST_F(CheckTest, SpecialAndOversizedFilesFailTheirPair) {
  // A FIFO at 7.in and a symlink to a FIFO at 8.out would block any reader, so check must reject
  // them as special files without opening them.
  std::filesystem::remove(dir_ / "7.in");
  ASSERT_EQ(::mkfifo((dir_ / "7.in").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  std::filesystem::remove(dir_ / "8.out");
  std::filesystem::create_symlink(dir_ / "fifo", dir_ / "8.out");
  // 12 bytes of case plus 5000 newlines pass the 4096-byte limit even though the case itself is
  // valid.
  write_text(dir_ / "9.in", "5 5\n1 1 5 5\n" + std::string(5000, '\n'));
  // 10.out is read before check so the expected message can quote its answer without the final
  // newline; four failures leave 16 passes.
  write_text(dir_ / "10.ans", "1\n");
  const std::string out10 = read_file(dir_ / "10.out");
  const Outcome result = check();
  EXPECT_EQ(result.status, commands::kFailed);
  EXPECT_EQ(result.out,
            "7.in: not a regular file\n"
            "8.out: not a regular file\n"
            "9.in: more than 4096 bytes, far more than a case file holds\n"
            "10.ans: answer 1 differs from 10.out's " +
                out10.substr(0, out10.size() - 1) +
                "\n"
                "16 passed, 4 failed\n");
}

// An empty directory reports on standard output and still prints the summary line, while a missing
// directory goes to the error stream with the system's error text.
TEST(CheckEmptyTest, FailsWithoutPairsOrDirectory) {
  TempDir dir;
  const Outcome empty = capture([&](commands::Streams io) { return commands::check(dir.path().string(), io); });
  EXPECT_EQ(empty.status, commands::kFailed);
  EXPECT_EQ(empty.out, dir.path().string() + ": no NAME.in, NAME.out or NAME.ans files\n0 passed, 0 failed\n");
  const Outcome missing = capture([&](commands::Streams io) { return commands::check(dir / "nowhere", io); });
  EXPECT_EQ(missing.status, commands::kFailed);
  EXPECT_EQ(missing.err, "hexpaths: cannot read " + (dir / "nowhere") + ": No such file or directory\n");
}

// Searching again one byte after each hit counts overlapping matches as well.
std::size_t occurrences(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

// Each cell carries class="cell", so a 13 by 15 grid needs 195 of them; xmllint runs inside the
// directory so the relative name resolves, and it must be installed.
TEST(DrawCommandTest, WritesWellFormedSvgWithOneHexagonPerCell) {
  TempDir dir;
  const std::pair<const char*, std::size_t> table[] = {
      {"5 5\n1 1 5 5\n", 25}, {"1 1\n1 1 1 1\n", 1}, {"13 15\n4 4 11 8\n", 195}, {"100 100\n1 1 100 100\n", 10000}};
  for (const auto& [input, cells] : table) {
    write_text(dir / "case.in", input);
    const Outcome result =
        capture([&](commands::Streams io) { return commands::draw(dir / "case.in", dir / "case.svg", io); });
    ASSERT_EQ(result.status, commands::kSuccess) << result.err;
    const std::string svg = read_file(dir / "case.svg");
    EXPECT_EQ(occurrences(svg, "class=\"cell\""), cells) << input;
    EXPECT_EQ(occurrences(svg, "class=\"start\""), 1u);
    EXPECT_EQ(occurrences(svg, "class=\"end\""), 1u);
    const RunResult lint = run_shell("xmllint --noout case.svg", dir.path(), dir.path());
    EXPECT_EQ(lint.status, 0) << input << lint.err;
  }
  // An empty output name makes draw write the SVG to standard output.
  const Outcome small =
      capture([&](commands::Streams io) { return commands::draw(commands::kStdin, "", io); }, "5 5\n1 1 5 5\n");
  EXPECT_NE(small.out.find(">580</text>"), std::string::npos);  // counts written in the cells
  // Only elements and attributes that SVG sanitizers keep (those of
  // DOMjudge's among them, which drops dominant-baseline): labels are
  // placed by their y alone.
  const std::set<std::string> elements = {"svg", "rect", "polygon", "text"};
  const std::set<std::string> attributes = {"xmlns", "width",  "height",       "viewBox",    "font-family",
                                            "fill",  "stroke", "stroke-width", "class",      "points",
                                            "x",     "y",      "font-size",    "text-anchor"};
  // Starts at "<svg" so that anything written before the root element is not matched as a tag.
  const std::string body = small.out.substr(small.out.find("<svg"));
  // tag captures an element name and its run of name="value" pairs; attribute then takes each name
  // out of that run.
  const std::regex tag(R"(<(\w+)((\s+[\w:-]+="[^"]*")*)\s*/?>)"), attribute(R"(([\w:-]+)=")");
  std::size_t tags = 0;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), tag); it != std::sregex_iterator(); ++it, ++tags) {
    EXPECT_TRUE(elements.contains((*it)[1])) << (*it)[0];
    const std::string list = (*it)[2];
    for (auto at = std::sregex_iterator(list.begin(), list.end(), attribute); at != std::sregex_iterator(); ++at)
      EXPECT_TRUE(attributes.contains((*at)[1])) << (*it)[0];
  }
  // Every "<" that does not start "</" opens an element, so this count shows that the regex
  // matched each tag and none escaped the checks above.
  EXPECT_EQ(tags, occurrences(body, "<") - occurrences(body, "</"));  // every opening tag was read
  // The label of the end cell's count sits 0.35 em below the cell's centre.
  EXPECT_NE(small.out.find("<text x=\"292.00\" y=\"330.77\" font-size=\"20.00\" text-anchor=\"middle\" "
                           "fill=\"#ffffff\">580</text>"),
            std::string::npos);
  // The text summarising the grid, the two cells and the answer must appear in the SVG.
  EXPECT_NE(small.out.find("5 \xC3\x97 5 grid, start (1, 1) in green, end (5, 5) in red, answer 580"),
            std::string::npos);
}

// 101 rows is one more than the largest drawable side, so this is rejected as bad input; writing
// into a directory that does not exist fails with the system's error text.
TEST(DrawCommandTest, RefusesLargeGridsAndReportsUnwritableOutput) {
  TempDir dir;
  const Outcome large =
      capture([&](commands::Streams io) { return commands::draw(commands::kStdin, "", io); }, "101 5\n1 1 5 5\n");
  EXPECT_EQ(large.status, commands::kBadInput);
  EXPECT_EQ(large.err, "hexpaths: <stdin>: cannot draw a 101 x 5 grid: the largest drawn grid is 100 x 100\n");
  EXPECT_EQ(large.out, "");
  const Outcome unwritable =
      capture([&](commands::Streams io) { return commands::draw(commands::kStdin, dir / "no/such/dir.svg", io); },
              "5 5\n1 1 5 5\n");
  EXPECT_EQ(unwritable.status, commands::kFailed);
  EXPECT_EQ(unwritable.err, "hexpaths: cannot write " + (dir / "no/such/dir.svg") + ": No such file or directory\n");
}

// Runs the built binary with each row's arguments in the temporary directory; link.in and hard.in,
// a symlink and a hard link to good.in, show that draw recognises standard input as its output
// file through both kinds of link.
TEST(HexpathsCliTest, ExitStatusesAndMessages) {
  TempDir dir;
  write_text(dir / "good.in", "5 5\n1 1 5 5\n");
  std::filesystem::create_symlink("good.in", dir.path() / "link.in");
  std::filesystem::create_hard_link(dir.path() / "good.in", dir.path() / "hard.in");
  write_text(dir / "bad.in", "5 5\n1 1 5\n");
  write_text(dir / "big.in", "5 5\n1 1 5 5\n" + std::string(4096, ' '));
  const struct {
    std::string args;
    int status;
    std::string out_prefix, err_prefix;
  } table[] = {
      {"--version", 0, "hexpaths 1.", ""},
      {"--help", 0, "hexpaths solve, check, draw, edge-cases, judge, stress, package: ", ""},
      {"solve --help", 0, "Print the answer", ""},
      {"", 2, "", "A subcommand is required"},
      {"frobnicate", 2, "",
       "hexpaths: unknown subcommand 'frobnicate'; expected solve, check, draw, judge, stress, edge-cases or "
       "package\n"},
      {"SOLVE good.in", 2, "", "hexpaths: unknown subcommand 'SOLVE'"},
      {"solve a b", 2, "", "The following argument"},
      {"draw --output", 2, "", "--output: 1 required"},
      {"draw good.in -o ''", 2, "", "--output: an empty file name"},
      {"draw good.in -o good.in", 2, "", "hexpaths: good.in: is the input file"},
      {"draw -o good.in < good.in", 2, "", "hexpaths: good.in: is standard input; the picture would replace"},
      {"draw - -o good.in < good.in", 2, "", "hexpaths: good.in: is standard input"},
      {"draw -o link.in < good.in", 2, "", "hexpaths: link.in: is standard input"},
      {"draw -o hard.in < good.in", 2, "", "hexpaths: hard.in: is standard input"},
      {"draw -o good.svg < good.in", 0, "", ""},
      {"draw good.in -o /dev/null", 0, "", ""},
      {"draw good.in -o /dev/full", 1, "", "hexpaths: cannot write /dev/full: No space left on device\n"},
      {"solve - < good.in", 0, "580\n", ""},
      {"solve < good.in", 0, "580\n", ""},
      {"solve < bad.in", 2, "", "hexpaths: <stdin>:2: expected a space"},
      {"solve big.in", 2, "", "hexpaths: big.in: more than 4096 bytes, far more than a case file holds\n"},
      {"solve < .", 1, "", "hexpaths: cannot read <stdin>: Is a directory\n"},
      {"solve <&-", 1, "", "hexpaths: cannot read <stdin>: Bad file descriptor\n"},
      {"solve \"$(printf 'a\\nb\\033[31m.in')\"", 1, "", "hexpaths: cannot read a\\nb\\x1b[31m.in: No such file"},
      {"check .", 1, "bad.in: missing bad.out or bad.ans\n", ""},
      {"check nowhere", 1, "", "hexpaths: cannot read nowhere: No such file or directory\n"},
      {"--help >/dev/full", 1, "", "hexpaths: cannot write standard output: No space left on device\n"},
      {"--version >&-", 1, "", "hexpaths: cannot write standard output: Bad file descriptor\n"},
      {"solve good.in >/dev/full", 1, "", "hexpaths: cannot write standard output: No space left on device\n"},
  };
  // HEXPATHS_PATH is pasted in as a string literal, single-quoted so the shell takes the path
  // whole; only prefixes of the two streams are compared.
  for (const auto& row : table) {
    // A subshell, so that a row's own redirections win over the capture's.
    const RunResult result = run_shell("('" HEXPATHS_PATH "' " + row.args + ")", dir.path(), dir.path());
    EXPECT_EQ(result.status, row.status) << row.args << "\n" << result.err;
    EXPECT_EQ(result.out.substr(0, row.out_prefix.size()), row.out_prefix) << row.args;
    EXPECT_EQ(result.err.substr(0, row.err_prefix.size()), row.err_prefix) << row.args;
  }
  // The file that draw was repeatedly told to overwrite must still hold its original text.
  EXPECT_EQ(read_file(dir / "good.in"), "5 5\n1 1 5 5\n");
}

}  // namespace
