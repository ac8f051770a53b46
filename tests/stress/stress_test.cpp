// Stress cases and their shrinking (the library), and hexpaths stress end to
// end on the package's submissions and the one-rule mistakes of
// tests/mistakes, built beforehand (BUILT_SUBMISSIONS). Answers and path
// counts are checked against the independent references of reference.hpp.
#include "hexpaths/stress/stress.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "hexpaths/cases/case_text.hpp"
#include "hexpaths/cases/svg.hpp"
#include "reference.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using hexpaths::Case;
using hexpaths::stress::Bounds;
using hexpaths::stress::Shape;

TEST(StressCasesTest, FirstCasesOfSeedOneAreUnchanged) {
  // A golden list made by this code: it proves only that the cases of seed
  // 1 did not change (which would change every recorded counterexample).
  const std::pair<Case, Shape> golden[] = {
      {{8, 8, 3, 7, 1, 3}, Shape::kTiny},         {{5, 8, 5, 4, 1, 2}, Shape::kTiny},
      {{1, 3, 1, 1, 1, 3}, Shape::kSingleRow},    {{7, 5, 1, 4, 3, 2}, Shape::kEndLeftOfStart},
      {{1, 63, 1, 42, 1, 49}, Shape::kSingleRow}, {{56, 1, 1, 1, 4, 1}, Shape::kSingleColumn},
      {{4, 4, 3, 3, 1, 4}, Shape::kEndAboveBand}, {{2, 76, 2, 67, 1, 67}, Shape::kEndAboveStart},
      {{20, 79, 7, 67, 10, 76}, Shape::kAnySize}, {{2, 3, 2, 1, 1, 3}, Shape::kTiny},
  };
  // Picked backwards: a case depends on the seed and its number alone.
  for (std::uint64_t i = std::size(golden); i-- > 0;) {
    const auto picked = hexpaths::stress::pick_case(1, i, Bounds{});
    EXPECT_EQ(picked.k, golden[i].first) << i;
    EXPECT_EQ(picked.shape, golden[i].second) << i;
  }
  EXPECT_NE(hexpaths::stress::pick_case(2, 0, Bounds{}).k, golden[0].first);
}

// Whether k is of the shape it was picked for, by the independent count
// where the shape promises no path.
bool has_shape(const Case& k, Shape shape, const Bounds& bounds) {
  switch (shape) {
    case Shape::kTiny:
      return k.n <= 8 && k.m <= 8;
    case Shape::kSingleRow:
      return k.n == 1 && k.b <= k.d;
    case Shape::kSingleColumn:
      return k.m == 1;
    case Shape::kEndLeftOfStart:
      return k.d < k.b && reference::sweep_count(k) == 0;
    case Shape::kEndAboveStart:
      return k.d == k.b && k.c < k.a && reference::sweep_count(k) == 0;
    case Shape::kEndAboveBand:
      return k.d > k.b && reference::sweep_count(k) == 0;
    case Shape::kEqualEnds:
      return k.a == k.c && k.b == k.d;
    case Shape::kBottomOfEven:
      return (k.a == k.n && k.b % 2 == 0) || (k.c == k.n && k.d % 2 == 0);
    case Shape::kOnEdge:
      return k.c == 1 || k.c == k.n || k.d == 1 || k.d == k.m;
    case Shape::kAnySize:
      return k.b <= k.d;
    case Shape::kLargest:
      return k.n == bounds.max_rows && k.m == bounds.max_cols;
  }
  return false;
}

TEST(StressCasesTest, EveryPickKeepsItsBoundsAndShape) {
  const Bounds table[] = {{1, 1}, {1, 7}, {6, 1}, {2, 2}, {3, 2}, {8, 8}, {17, 3}, {100, 100}};
  for (const Bounds& bounds : table) {
    std::map<Shape, int> shapes;
    for (std::uint64_t i = 0; i < 3000; ++i) {
      const auto [k, shape] = hexpaths::stress::pick_case(5, i, bounds);
      ASSERT_TRUE(hexpaths::is_inside(k)) << hexpaths::stress::one_line(k);
      ASSERT_LE(k.n, bounds.max_rows);
      ASSERT_LE(k.m, bounds.max_cols);
      ASSERT_TRUE(has_shape(k, shape, bounds))
          << hexpaths::stress::shape_name(shape) << ": " << hexpaths::stress::one_line(k);
      ++shapes[shape];
    }
    if (bounds.max_rows >= 3 && bounds.max_cols >= 2) {
      EXPECT_EQ(shapes.size(), 11u) << bounds.max_rows << " x " << bounds.max_cols;
    }
  }
}

TEST(StressCasesTest, TinyGridsMakeMostPicksAndZerosAreKept) {
  int tiny = 0, zero = 0, large = 0;
  constexpr int kPicks = 2000;
  for (std::uint64_t i = 0; i < kPicks; ++i) {
    const Case k = hexpaths::stress::pick_case(1, i, Bounds{}).k;
    tiny += k.n <= 8 && k.m <= 8;
    if (k.n * k.m <= 400) zero += reference::sweep_count(k) == 0;
    if (k.n == 100 && k.m == 100) {
      // An exact count: far past 64 bits corner to corner.
      const auto exact = reference::sweep_table<reference::u128>(k.n, k.m, k.a, k.b, false);
      large += exact[static_cast<std::size_t>(k.c)][static_cast<std::size_t>(k.d)] >> 64 != 0;
    }
  }
  EXPECT_GT(tiny, kPicks / 2);
  EXPECT_GT(zero, kPicks / 5);
  EXPECT_GT(large, 10);
}

TEST(ShrinkTest, EveryStepIsSmallerAndInside) {
  for (std::uint64_t i = 0; i < 2000; ++i) {
    const Case k = hexpaths::stress::pick_case(3, i, Bounds{}).k;
    const std::vector<Case> steps = hexpaths::stress::shrink_steps(k);
    for (const Case& step : steps) {
      ASSERT_TRUE(hexpaths::is_inside(step)) << hexpaths::stress::one_line(step);
      ASSERT_LT(hexpaths::stress::shrink_size(step), hexpaths::stress::shrink_size(k));
      ASSERT_EQ(std::count(steps.begin(), steps.end(), step), 1);
    }
    // Only the single cell has no step.
    ASSERT_EQ(steps.empty(), k == (Case{1, 1, 1, 1, 1, 1})) << hexpaths::stress::one_line(k);
  }
}

// No case within the task's bounds has a larger shrink_size: n + m + the
// rows and columns between the ends.
constexpr std::int64_t kLargestShrinkSize = 100 + 100 + 99 + 99;

// Rules of failure whose smallest failing cases are known: shrinking ends on
// one of them, and none of its steps still fails.
TEST(ShrinkTest, EndsOnACaseNoStepOfWhichFails) {
  const struct {
    const char* rule;
    std::function<bool(const Case&)> fails;
    Case start;
    std::function<bool(const Case&)> smallest;
  } table[] = {
      {"always",
       [](const Case&) { return true; },
       {100, 100, 3, 98, 77, 5},
       [](const Case& k) { return k == Case{1, 1, 1, 1, 1, 1}; }},
      {"end left of start",
       [](const Case& k) { return k.d < k.b; },
       {100, 100, 60, 71, 3, 40},
       [](const Case& k) { return k == Case{1, 2, 1, 2, 1, 1}; }},
      {"4 x 3 or more",
       [](const Case& k) { return k.n >= 4 && k.m >= 3; },
       {90, 80, 1, 1, 90, 80},
       [](const Case& k) { return k.n == 4 && k.m == 3 && k.a == k.c && k.b == k.d; }},
      {"bottom row of an even column, answer 0",
       [](const Case& k) { return k.a == k.n && k.b % 2 == 0 && k.d > k.b; },
       {50, 60, 50, 20, 3, 58},
       [](const Case& k) { return k == Case{1, 3, 1, 2, 1, 3}; }},
      {"over a thousand paths",
       [](const Case& k) { return reference::sweep_count(k) > 1000; },
       {100, 100, 1, 1, 100, 100},
       [](const Case& k) { return reference::sweep_count(k) > 1000; }},
  };
  for (const auto& row : table) {
    ASSERT_TRUE(row.fails(row.start)) << row.rule;
    const auto shrunk = hexpaths::stress::shrink(row.start, hexpaths::stress::one_by_one(row.fails));
    EXPECT_TRUE(row.smallest(shrunk.k)) << row.rule << ": " << hexpaths::stress::one_line(shrunk.k);
    EXPECT_TRUE(row.fails(shrunk.k)) << row.rule;
    for (const Case& step : hexpaths::stress::shrink_steps(shrunk.k))
      EXPECT_FALSE(row.fails(step)) << row.rule << ": " << hexpaths::stress::one_line(step);
    EXPECT_LE(shrunk.steps, hexpaths::stress::shrink_size(row.start) + 1 + kLargestShrinkSize) << row.rule;
    EXPECT_GE(shrunk.tries, shrunk.steps) << row.rule;
  }
}

TEST(ShrinkTest, SmallGridCasesAndPatternMovesAreSmallerSmallestFirst) {
  using hexpaths::stress::smaller_grid;
  const auto sorted = [](const std::vector<Case>& cases) {
    return std::is_sorted(cases.begin(), cases.end(), [](const Case& x, const Case& y) { return smaller_grid(x, y); });
  };
  const std::vector<Case> small = hexpaths::stress::small_grid_cases({4, 4, 1, 1, 4, 4});
  EXPECT_EQ(small.size(), 196u);  // (1 + 4 + 9)^2: every pair of cells of every grid up to 3 x 3
  EXPECT_TRUE(sorted(small));
  EXPECT_EQ(small.front(), (Case{1, 1, 1, 1, 1, 1}));
  for (const Case& k : small) ASSERT_TRUE(hexpaths::is_inside(k) && k.n <= 3 && k.m <= 3);
  // Only grids smaller than the case's: 1 x 1, 1 x 2, 2 x 1, 1 x 3 and 3 x 1 below 2 x 2.
  EXPECT_EQ(hexpaths::stress::small_grid_cases({2, 2, 1, 1, 2, 2}).size(), 1u + 4 + 4 + 9 + 9);
  EXPECT_TRUE(hexpaths::stress::small_grid_cases({1, 1, 1, 1, 1, 1}).empty());

  // Counts past the modulus need many columns on two rows, far fewer on three.
  const Case wide{2, 99, 1, 1, 2, 99};
  const std::vector<Case> moved = hexpaths::stress::pattern_moves(wide);
  EXPECT_LE(moved.size(), hexpaths::stress::kPatternMoves);
  EXPECT_TRUE(sorted(moved));
  for (const Case& k : moved) {
    ASSERT_TRUE(hexpaths::is_inside(k) && k.n <= 100 && k.m <= 100) << hexpaths::stress::one_line(k);
    ASSERT_TRUE(smaller_grid(k, wide) && k.m % 2 == 1 && (k.n > 3 || k.m > 3)) << hexpaths::stress::one_line(k);
    // The start stays in the top left corner, the end in the bottom right.
    ASSERT_TRUE(k.a == 1 && k.b == 1 && k.c == k.n && k.d == k.m) << hexpaths::stress::one_line(k);
  }
  EXPECT_NE(std::find(moved.begin(), moved.end(), Case{3, 23, 1, 1, 3, 23}), moved.end());
  // A failure that needs 100 rows keeps them.
  const std::vector<Case> tall = hexpaths::stress::pattern_moves({100, 8, 5, 1, 100, 8});
  EXPECT_NE(std::find(tall.begin(), tall.end(), Case{100, 2, 5, 1, 100, 2}), tall.end());
}

// A sweep of the task with one rule changed: which cells pass their count
// on, and which of their three moves (0 the upper right, 1 down, 2 the
// lower right) they make.
struct OneRuleChanged {
  const char* mistake;
  std::function<bool(const Case&, std::int64_t x, std::int64_t y)> expands;
  std::function<bool(const Case&, std::int64_t x, std::int64_t y, int move)> moves;
};

std::uint64_t changed_count(const Case& k, const OneRuleChanged& rule) {
  std::vector<std::vector<std::uint64_t>> dp(static_cast<std::size_t>(k.n + 2),
                                             std::vector<std::uint64_t>(static_cast<std::size_t>(k.m + 2), 0));
  const auto at = [&](std::int64_t x, std::int64_t y) -> std::uint64_t& {
    return dp[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
  };
  at(k.a, k.b) = 1;
  for (std::int64_t y = 1; y <= k.m; ++y)
    for (std::int64_t x = 1; x <= k.n; ++x) {
      if (!rule.expands(k, x, y)) continue;
      const std::uint64_t v = at(x, y);
      const std::int64_t up = y % 2 == 1 ? x - 1 : x;
      const std::pair<std::int64_t, std::int64_t> targets[] = {{up, y + 1}, {x + 1, y}, {up + 1, y + 1}};
      for (int move = 0; move < 3; ++move)
        if (rule.moves(k, x, y, move)) {
          std::uint64_t& target = at(targets[move].first, targets[move].second);
          target = (target + v) % hexpaths::kModulus;
        }
    }
  return at(k.c, k.d);
}

// Mistakes whose smallest failing case the test finds by trying every case
// of every grid of up to 16 cells: shrinking reaches one that small from
// every failing case drawn, whatever the seed.
TEST(ShrinkTest, ReachesTheSmallestFailingCase) {
  const auto bottom_of_even = [](const Case& k, std::int64_t x, std::int64_t y) { return y % 2 == 0 && x == k.n; };
  const auto expands = [&](const Case& k, std::int64_t x, std::int64_t y) { return !bottom_of_even(k, x, y); };
  const auto all_moves = [](const Case&, std::int64_t, std::int64_t, int) { return true; };
  const OneRuleChanged table[] = {
      {"the upper right move bounded by x - 1 > 1", expands,
       [](const Case&, std::int64_t x, std::int64_t y, int move) { return !(move == 0 && y % 2 == 1 && x == 2); }},
      {"the lower right move bounded by x + 1 < n", expands,
       [](const Case& k, std::int64_t x, std::int64_t y, int move) {
         return !(move == 2 && y % 2 == 0 && x + 1 == k.n);
       }},
      {"no move down into row n", expands,
       [](const Case& k, std::int64_t x, std::int64_t, int move) { return !(move == 1 && x + 1 == k.n); }},
      {"row n of odd columns passes nothing on",
       [](const Case& k, std::int64_t x, std::int64_t y) { return !(y % 2 == 1 && x == k.n); }, all_moves},
      {"row n of even columns passes its count on", [](const Case&, std::int64_t, std::int64_t) { return true; },
       all_moves},
      {"rows below the end left out",
       [&](const Case& k, std::int64_t x, std::int64_t y) { return x <= k.c && expands(k, x, y); }, all_moves},
      {"rows above the start left out",
       [&](const Case& k, std::int64_t x, std::int64_t y) { return x >= k.a && expands(k, x, y); }, all_moves},
      {"no move down in the last column", expands,
       [](const Case& k, std::int64_t, std::int64_t y, int move) { return !(move == 1 && y == k.m); }},
  };
  for (const OneRuleChanged& rule : table) {
    const auto fails = [&](const Case& k) { return changed_count(k, rule) != reference::sweep_count(k); };
    // Every case of every grid of up to 16 cells, smallest first: the first
    // that fails is the smallest.
    std::optional<Case> smallest;
    for (std::int64_t cells = 1; cells <= 16 && !smallest; ++cells) {
      std::vector<Case> grids;  // of `cells` cells, fewest rows and columns together first
      for (std::int64_t rows = 1; rows <= cells; ++rows)
        if (cells % rows == 0) grids.push_back({rows, cells / rows});
      std::stable_sort(grids.begin(), grids.end(), [](const Case& x, const Case& y) { return x.n + x.m < y.n + y.m; });
      for (const Case& grid : grids)
        for (std::int64_t a = 1; a <= grid.n && !smallest; ++a)
          for (std::int64_t b = 1; b <= grid.m && !smallest; ++b)
            for (std::int64_t c = 1; c <= grid.n && !smallest; ++c)
              for (std::int64_t d = 1; d <= grid.m && !smallest; ++d)
                if (fails({grid.n, grid.m, a, b, c, d})) smallest = Case{grid.n, grid.m, a, b, c, d};
    }
    ASSERT_TRUE(smallest) << rule.mistake;
    int shrunk_cases = 0;
    for (std::uint64_t seed = 1; seed <= 4; ++seed)
      for (std::uint64_t i = 0, found = 0; i < 400 && found < 10; ++i) {
        const Case k = hexpaths::stress::pick_case(seed, i, Bounds{}).k;
        if (!fails(k)) continue;
        ++found, ++shrunk_cases;
        const Case shrunk = hexpaths::stress::shrink(k, hexpaths::stress::one_by_one(fails)).k;
        EXPECT_TRUE(fails(shrunk)) << rule.mistake;
        EXPECT_FALSE(hexpaths::stress::smaller_grid(*smallest, shrunk))
            << rule.mistake << ": from " << hexpaths::stress::one_line(k) << " to "
            << hexpaths::stress::one_line(shrunk) << ", though " << hexpaths::stress::one_line(*smallest) << " fails";
      }
    EXPECT_GE(shrunk_cases, 20) << rule.mistake;
  }
}

// hexpaths stress on the built submissions, in a directory of its own.
class StressCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scratch());
    fs::create_directories(base_.path() / "direct");
    fs::create_directories(base_.path() / "capture");
  }
  fs::path scratch() const { return base_.path() / "tmp"; }

  RunResult stress(const std::string& args) const {
    const std::string command = "TMPDIR='" + scratch().string() + "' '" HEXPATHS_PATH "' stress " + args;
    return run_shell(command, base_.path(), scratch().parent_path());
  }

  // The answers `program` prints for the cases, run directly, one line each.
  std::vector<std::string> answers(const std::string& program, const std::vector<Case>& cases) const {
    const fs::path dir = base_.path() / "direct";
    std::string inputs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      write_text(dir / (std::to_string(i) + ".in"), hexpaths::input_text(cases[i]));
      inputs.append(" ").append(std::to_string(i)).append(".in");
    }
    std::string command = "for f in";
    command.append(inputs).append("; do '").append(program).append("' < \"$f\"; done");
    const std::string out = run_shell(command, dir, base_.path() / "capture").out;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(out.substr(at, end - at));
    return lines;
  }

  TempDir base_;
};

// Every wrong answer is caught and shrunk to a case that it fails on, by
// the independent count, and none of whose shrinking steps it fails on.
TEST_F(StressCommandTest, ShrinksACounterexampleForEveryWrongAnswer) {
  const std::string wrong = BUILT_SUBMISSIONS "/wrong_answer";
  // Seed 1 (the default) finds the last of them at case 387.
  const RunResult result = stress("--cases 400 -j 2 --json -o found '" + wrong + "'");
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_EQ(result.err, "");  // no progress line off a terminal
  const auto document = nlohmann::json::parse(result.out);
  std::set<std::string> caught;
  for (const auto& solution : document["solutions"]) {
    const std::string path = solution["path"], name = fs::path(path).filename().string();
    ASSERT_EQ(solution["verdict"], "WA") << name;
    caught.insert(name);
    const auto& shrunk = solution["counterexample"]["shrunk"];
    const Case k{shrunk["n"], shrunk["m"], shrunk["a"], shrunk["b"], shrunk["c"], shrunk["d"]};
    const std::string expected = std::to_string(reference::sweep_count(k));
    EXPECT_EQ(solution["counterexample"]["expected"], expected) << name;
    EXPECT_NE(solution["counterexample"]["found"], expected) << name;
    EXPECT_EQ(solution["cases_run"], solution["counterexample"]["case_number"]) << name;
    std::vector<Case> cases = hexpaths::stress::shrink_steps(k);
    cases.insert(cases.begin(), k);
    const std::vector<std::string> found = answers(path, cases);
    ASSERT_EQ(found.size(), cases.size()) << name;
    EXPECT_EQ(found[0], solution["counterexample"]["found"]) << name;
    for (std::size_t i = 1; i < cases.size(); ++i)
      EXPECT_EQ(found[i], std::to_string(reference::sweep_count(cases[i])))
          << name << ": a step of the shrunk case still fails: " << hexpaths::stress::one_line(cases[i]);
    EXPECT_EQ(read_file(base_.path() / "found" / (name + ".in")), hexpaths::input_text(k)) << name;
    EXPECT_EQ(read_file(base_.path() / "found" / (name + ".ans")), expected + "\n") << name;
    EXPECT_EQ(read_file(base_.path() / "found" / (name + ".svg")), hexpaths::render_svg(k)) << name;
  }
  std::set<std::string> built;
  for (const auto& entry : fs::directory_iterator(wrong)) built.insert(entry.path().filename().string());
  EXPECT_GE(built.size(), 25u);
  EXPECT_EQ(caught, built);
  EXPECT_TRUE(fs::is_empty(scratch()));
}

TEST_F(StressCommandTest, ReferencePassesEveryCase) {
  const RunResult result = stress("--cases 300 -j 2 '" BUILT_SUBMISSIONS "/accepted/reference'");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, BUILT_SUBMISSIONS "/accepted/reference: AC on 300 cases\n");
  EXPECT_EQ(result.err, "");
}

// The first failing case and its shrinking depend on the seed alone, not on
// the number of runs at once.
TEST_F(StressCommandTest, SameSeedSameCounterexampleAtAnyJobs) {
  const std::string solution = "'" BUILT_SUBMISSIONS "/wrong_answer/parity_swapped'";
  const RunResult one = stress("--seed 12 -j 1 " + solution), two = stress("--seed 12 -j 2 " + solution);
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.out, two.out);
  EXPECT_NE(one.out, stress("--seed 13 " + solution).out);
}

TEST_F(StressCommandTest, ExitStatusesAndLines) {
  fs::create_directories(base_.path() / "sol");
  for (const char* fixture : {"abort.cpp", "compile_error.cpp", "wrong.cpp"})
    fs::copy_file(fs::path(JUDGE_FIXTURES) / fixture, base_.path() / "sol" / fixture);
  write_text(base_ / "plain_file", "x");
  const std::string wrong = "'" BUILT_SUBMISSIONS "/wrong_answer/single_row_straight'";
  const struct {
    std::string args;
    int status;
    std::string out, err;  // err: a prefix
  } table[] = {
      {"--cases 50 sol/abort.cpp", 1, "sol/abort.cpp: RTE on case 1, shrunk to 1 1 / 1 1 1 1: killed by SIGABRT\n", ""},
      {wrong, 1,
       BUILT_SUBMISSIONS "/wrong_answer/single_row_straight: WA on case 3, shrunk to 1 3 / 1 2 1 3: expected 0, "
                         "found 1\n",
       ""},
      {"sol/compile_error.cpp", 2, "sol/compile_error.cpp: CE\n", ""},
      {"-o plain_file " + wrong, 1, "", "hexpaths: cannot write plain_file: "},
      {"missing.cpp", 2, "", "hexpaths: missing.cpp: No such file or directory\n"},
      {"--max-rows 101 sol/wrong.cpp", 2, "", "--max-rows: Value 101 not in range"},
      {"--cases 0 sol/wrong.cpp", 2, "", "--cases: Value 0 not in range"},
      {"", 2, "", "SOLUTION is required"},
  };
  for (const auto& row : table) {
    const RunResult result = stress(row.args);
    EXPECT_EQ(result.status, row.status) << row.args << "\n" << result.err;
    EXPECT_EQ(result.out.substr(0, row.out.size()), row.out) << row.args;
    EXPECT_EQ(result.err.substr(0, row.err.size()), row.err) << row.args;
  }
  EXPECT_TRUE(fs::is_empty(scratch()));
}

TEST_F(StressCommandTest, InterruptStopsTheRunsAndCleansUp) {
  fs::create_directories(base_.path() / "sol");
  fs::copy_file(fs::path(JUDGE_FIXTURES) / "sleeper.py", base_.path() / "sol/sleeper.py");
  const pid_t stress = ::fork();
  ASSERT_GE(stress, 0);
  if (stress == 0) {
    ::setenv("TMPDIR", scratch().c_str(), 1);
    if (::chdir(base_.path().c_str()) == 0)
      ::execl(HEXPATHS_PATH, HEXPATHS_PATH, "stress", "--time-limit", "20", "-j", "2", "sol/sleeper.py",
              static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::sleep(1);
  ::kill(stress, SIGINT);
  int status = 0;
  ::waitpid(stress, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
  const std::string pattern = scratch().string() + "/hexpaths-stress-.*/sleepe[r].py";
  EXPECT_NE(std::system(("pgrep -f '" + pattern + "' >/dev/null").c_str()), 0);
  EXPECT_TRUE(fs::is_empty(scratch()));
}

}  // namespace
