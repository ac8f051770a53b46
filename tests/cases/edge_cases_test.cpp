// The edge cases: every answer against the independent references, the
// files hexpaths edge-cases writes, and what they add to hexgen's twenty
// cases: the first case that rejects each wrong answer of the package and
// each one-rule mistake of tests/mistakes (built beforehand,
// BUILT_SUBMISSIONS), judged by hexpaths judge.
#include "hexpaths/cases/edge_cases.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "hexpaths/cases/data_set.hpp"
#include "hexpaths/count/count.hpp"
#include "reference.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(EdgeCasesTest, EveryAnswerMatchesAnIndependentCount) {
  // What a name promises, by the independent count.
  const std::map<std::string, std::uint64_t> promised = {
      {"edge-single-cell", 1},
      {"edge-single-row-to-odd-column", 0},
      {"edge-single-column-upward", 0},
      {"edge-even-column-to-its-bottom", 1},
      {"edge-equal-ends", 1},
      {"edge-equal-ends-on-bottom-of-even-column", 1},
      {"edge-end-left-of-start", 0},
      {"edge-end-above-start", 0},
      {"edge-end-above-band", 0},
      {"edge-start-on-bottom-of-even-column", 0},
      {"edge-tall-narrow", 2 * 100 - 1},  // down column 1, across once, down column 2
  };
  // Names that problem packages take: at least two characters, letters or
  // digits at both ends.
  const std::regex package_name("[a-zA-Z0-9][a-zA-Z0-9_.-]*[a-zA-Z0-9]");
  std::set<std::string> names;
  for (const hexpaths::EdgeCase& edge : hexpaths::edge_cases()) {
    const std::string name = edge.name;
    const hexpaths::Case& k = edge.k;
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(name.substr(0, 5), "edge-");
    EXPECT_TRUE(hexpaths::is_case_name(name) && std::regex_match(name, package_name)) << name;
    EXPECT_TRUE(hexpaths::is_inside(k) && k.n <= 100 && k.m <= 100) << name;
    const std::uint64_t swept = reference::sweep_count(k);
    EXPECT_EQ(hexpaths::count_paths(k), swept) << name;
    if (k.n <= 7 && k.m <= 7) {
      EXPECT_EQ(reference::enumerate_paths(k) % hexpaths::kModulus, swept) << name;
    }
    if (const auto it = promised.find(name); it != promised.end()) {
      EXPECT_EQ(swept, it->second) << name;
    }
  }
  for (const auto& [name, answer] : promised) EXPECT_TRUE(names.count(name)) << name;
  // The largest grid corner to corner, 100 x 100 and answered exactly,
  // passes 2^64 many times over.
  const auto exact = reference::sweep_table<reference::u128>(100, 100, 1, 1, false);
  EXPECT_NE(exact[100][100] >> 64, 0u);
}

class EdgeCasesCommandTest : public ::testing::Test {
 protected:
  RunResult run(const std::string& command) const {
    fs::create_directories(base_.path() / "capture");
    return run_shell(command, base_.path(), base_.path() / "capture");
  }
  TempDir base_;
};

TEST_F(EdgeCasesCommandTest, WritesEveryPairAndNothingElse) {
  fs::create_directories(base_.path() / "old");
  write_text(base_ / "old/notes.txt", "kept\n");
  write_text(base_ / "old/edge-single-cell.out", "7\n");
  for (const std::string dir : {"old", "new/deeper"}) {
    const RunResult result = run("'" HEXPATHS_PATH "' edge-cases -o " + dir);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
  }
  std::set<std::string> expected, written;
  for (const hexpaths::EdgeCase& edge : hexpaths::edge_cases())
    for (const char* extension : {".in", ".out"}) expected.insert(std::string(edge.name) + extension);
  for (const auto& entry : fs::directory_iterator(base_.path() / "new/deeper"))
    written.insert(entry.path().filename().string());
  EXPECT_EQ(written, expected);
  EXPECT_EQ(read_file(base_.path() / "old/notes.txt"), "kept\n");
  EXPECT_EQ(read_file(base_.path() / "old/edge-single-cell.out"), "1\n");
  EXPECT_EQ(read_file(base_.path() / "old/edge-end-left-of-start.in"), "5 5\n5 5 1 1\n");

  const RunResult check = run("'" HEXPATHS_PATH "' check new/deeper");
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out, std::to_string(hexpaths::edge_cases().size()) + " passed, 0 failed\n");
  for (const hexpaths::EdgeCase& edge : hexpaths::edge_cases())
    EXPECT_EQ(run("'" VALIDATOR_PATH "' < new/deeper/" + std::string(edge.name) + ".in").status, 42) << edge.name;

  write_text(base_ / "plain", "x");
  fs::create_directories(base_.path() / "blocked/edge-single-cell.in");
  const std::pair<std::string, std::string> failures[] = {
      {"plain", "hexpaths: cannot write plain: "},
      {"blocked", "hexpaths: cannot write blocked/edge-single-cell.in: Is a directory\n"},
  };
  for (const auto& [dir, err] : failures) {
    const RunResult result = run("'" HEXPATHS_PATH "' edge-cases -o " + dir);
    EXPECT_EQ(result.status, 1) << dir;
    EXPECT_EQ(result.err.substr(0, err.size()), err) << dir;
  }
}

// The first case, in case order, that rejects each solution, by hexpaths
// judge --all --json on `data`: among every case, and among the numbered ones
// alone (hexgen's twenty); nothing for a solution those cases all accept.
using Rejected = std::map<std::string, std::optional<std::string>>;
std::pair<Rejected, Rejected> first_rejections(const TempDir& base, const std::string& data) {
  fs::create_directories(base.path() / "capture");
  const RunResult result =
      run_shell("'" HEXPATHS_PATH "' judge -j 2 --all --json --data " + data + " '" BUILT_SUBMISSIONS "'", base.path(),
                base.path() / "capture");
  EXPECT_NE(result.out, "") << result.err;
  Rejected all, numbered;
  const auto document = nlohmann::json::parse(result.out);
  for (const auto& solution : document["solutions"]) {
    const std::string name = fs::path(solution["path"].get<std::string>()).filename().string();
    all[name] = numbered[name] = std::nullopt;
    for (const auto& run : solution["cases"]) {
      if (run["verdict"] == "AC") continue;
      const std::string case_name = run["case"];
      if (!all[name]) all[name] = case_name;
      if (!numbered[name] && case_name.find_first_not_of("0123456789") == std::string::npos) numbered[name] = case_name;
    }
  }
  return {all, numbered};
}

// The table of docs/data.md: which case rejects each wrong answer of the package and each one-rule
// mistake of tests/mistakes, first in case order: among hexgen's twenty
// cases and the edge cases, and among the twenty alone. The answer files
// come from the count; the table was worked out by running each program
// directly on each case and comparing with an independent sweep. Every
// mistake is rejected; some only by an edge case.
TEST_F(EdgeCasesCommandTest, RejectEveryWrongAnswerTheTwentyPass) {
  fs::create_directories(base_.path() / "data");
  ASSERT_EQ(run("cd data && '" HEXGEN_PATH "'").status, 0);
  ASSERT_EQ(run("'" HEXPATHS_PATH "' edge-cases -o data").status, 0);

  const struct {
    const char* solution;
    std::optional<std::string> first, first_of_twenty;
  } table[] = {
      {"band_top_precheck", "edge-largest-climbing", std::nullopt},
      {"bottom_cell_missing", "edge-end-on-bottom-of-even-column", std::nullopt},
      {"bottom_expanded", "1", "1"},
      {"bottom_rule_on_odd_columns", "1", "1"},
      {"cells_counted_from_zero", "1", "1"},
      {"column_parity_from_start", "3", "3"},
      {"column_storage_too_short", "edge-largest-corner-to-corner", std::nullopt},
      {"down_into_last_row_dropped", "1", "1"},
      {"end_left_of_start_swapped", "edge-end-left-of-start", std::nullopt},
      {"equal_ends_no_path", "edge-equal-ends", std::nullopt},
      {"last_column_no_down", "1", "1"},
      {"lower_right_bound_off", "1", "1"},
      {"modulus_at_end", "16", "16"},
      {"modulus_in_even_columns_only", "6", "6"},
      {"one_subtraction", "9", "9"},
      {"parity_swapped", "1", "1"},
      {"reference", std::nullopt, std::nullopt},
      {"rows_below_end_skipped", "2", "2"},
      {"rows_bottom_up", "1", "1"},
      {"rows_from_start_row", "1", "1"},
      {"rows_outer", "1", "1"},
      {"same_column_swapped", "edge-end-above-start", std::nullopt},
      {"single_column_one", "edge-single-column-upward", std::nullopt},
      {"single_row_straight", "edge-single-row-to-odd-column", std::nullopt},
      {"size_read_swapped", "3", "3"},
      {"start_passes_on", "edge-start-on-bottom-of-even-column", std::nullopt},
      {"start_row_column_swapped", "1", "1"},
      {"stride_columns_for_rows", "10", "10"},
      {"stride_rows_for_columns", "edge-short-wide", std::nullopt},
      {"sum_32bit", "9", "9"},
      {"top_move_bound_off", "4", "4"},
      {"wrong_modulus", "6", "6"},
  };
  Rejected with_edges, twenty;
  for (const auto& row : table) {
    EXPECT_TRUE(row.solution == std::string("reference") || row.first) << row.solution;
    with_edges[row.solution] = row.first, twenty[row.solution] = row.first_of_twenty;
  }
  EXPECT_EQ(first_rejections(base_, "data"), std::pair(with_edges, twenty));
}

}  // namespace
