// hexpaths package on hexgen's data set, in both formats: the layout and
// the keys each format asks for, one title everywhere, the two statement
// forms against each other, the zip against the directory (the same bytes
// twice and in another time zone), the rule for existing outputs, and the
// packaged programs compiled with g++ and run: the validator on valid and
// malformed inputs, the submissions through hexpaths judge. Then what a
// setter keeps working with: the generators against hexgen's files and the
// stress draws, each invalid input against its rule, names kept, the edge
// cases in or out, the setter's own submissions and origin fields.
#include "hexpaths/package/package.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "hexpaths/cases/case_text.hpp"
#include "hexpaths/cases/edge_cases.hpp"
#include "hexpaths/cases/svg.hpp"
#include "hexpaths/stress/stress.hpp"
#include "malformed_cases.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// The path is wrapped in single quotes so the shell takes it as one word, even if it holds spaces;
// every hexpaths command below starts with this string.
const std::string kHexpaths = "'" HEXPATHS_PATH "'";

// These declarations carry the default arguments, so the test fixture can call these functions
// before they are defined; the later definitions must not repeat the defaults.
std::vector<std::string> secret_names(bool edge_cases = true);
std::set<std::string> legacy_paths(bool edge_cases = true);
std::set<std::string> current_paths(bool edge_cases = true);

// Packages of hexgen's data set, made once for the suite: "legacy" and
// "legacy.zip" in the default format, "current" and "current.zip" in
// format 2025-09.
class PackageTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. It generates the data set, packages it four
  // times (two formats, each as a folder and as a zip), and compiles four programs from the
  // packaged sources. The tests share everything this leaves under base_, so they read it and must
  // not change it, except for files they remove again.
  static void SetUpTestSuite() {
    // The process id keeps two runs of this suite on one machine from sharing a folder, for
    // example hexpaths_package_4242.
    base_ = fs::temp_directory_path() / ("hexpaths_package_" + std::to_string(::getpid()));
    // Clears whatever an earlier run with the same process id left behind, so hexgen writes into
    // an empty data folder.
    fs::remove_all(base_);
    fs::create_directories(base_ / "data");
    // hexgen runs inside data so its numbered .in and .out files land there; the package commands
    // below read them as --data data.
    ASSERT_EQ(run("cd data && '" HEXGEN_PATH "'").status, 0);
    const RunResult legacy = run(kHexpaths + " package --data data -o legacy");
    ASSERT_EQ(legacy.status, 0) << legacy.err;
    // The file count in the message must match the exact file list that the format test checks, so
    // a file added to the package without being added to legacy_paths fails here as well.
    EXPECT_EQ(legacy.out, "wrote legacy: " + std::to_string(legacy_paths().size()) + " files, " +
                              std::to_string(secret_names().size()) + " secret cases\n");
    EXPECT_EQ(legacy.err, "");
    const RunResult current = run(kHexpaths + " package --data data --format 2025-09 -o current");
    ASSERT_EQ(current.status, 0) << current.err;
    EXPECT_EQ(current.out, "wrote current: " + std::to_string(current_paths().size()) + " files, " +
                               std::to_string(secret_names().size()) + " secret cases\n");
    // A .zip suffix is enough to make the package an archive; the zip test compares these archives
    // with the folders written above.
    ASSERT_EQ(run(kHexpaths + " package --data data -o legacy.zip").status, 0);
    ASSERT_EQ(run(kHexpaths + " package --data data --format 2025-09 -o current.zip").status, 0);
    // The programs are compiled from the package's own copies of their sources, so the tests run
    // what a judge would get. The answer validator comes from the current package because only
    // that format ships one; the generators are shared by both formats and are taken from legacy.
    for (const auto& [program, source] :
         {std::pair{"validator", "legacy/input_validators/hexpaths_validator/validator.cpp"},
          std::pair{"answer_validator", "current/answer_validators/hexpaths_answer/answer_validator.cpp"},
          std::pair{"data_set_case", "legacy/generators/data_set_case.cpp"},
          std::pair{"stress_case", "legacy/generators/stress_case.cpp"}}) {
      // Each binary lands in base_ under its bare name, which is why later commands call
      // ./validator, ./stress_case and so on.
      const RunResult build = run(std::string("g++ -O2 -std=gnu++20 -o ") + program + " " + source);
      ASSERT_EQ(build.status, 0) << build.err;
    }
  }
  // Runs after the last test of the suite and removes both the suite's folder and the scratch
  // folder that run() creates.
  static void TearDownTestSuite() {
    fs::remove_all(base_);
    fs::remove_all(scratch());
  }

  // A sibling of base_ named after it, for example hexpaths_package_4242_out.
  static fs::path scratch() { return base_.parent_path() / (base_.filename().string() + "_out"); }

  // Creates the scratch folder before every command, because a test may have removed it. The
  // commands name their files relative to base_.
  static RunResult run(const std::string& command) {
    fs::create_directories(scratch());
    return run_shell(command, base_, scratch());
  }

  // Exit status of the validator on `input`.
  static int validate(const std::string& input) { return validator_run(input).status; }
  // The input always goes to the same file, base_/input, which is overwritten each time, so these
  // calls must not overlap. The tests read status 42 as accepted and 43 as rejected.
  static RunResult validator_run(const std::string& input) {
    write_text(base_ / "input", input);
    return run("./validator < input");
  }

  // Every file of a package directory, by path inside it.
  static std::map<std::string, std::string> package(const std::string& name) {
    // The map is keyed by relative path, e.g. data/secret/01.in. Because a std::map is ordered,
    // two packages or a package and a zip compare equal exactly when they hold the same paths with
    // the same bytes.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(base_ / name))
      if (entry.is_regular_file())
        files[entry.path().lexically_relative(base_ / name).string()] = read_file(entry.path());
    return files;
  }

  // problem.yaml of a package as Python reads it with PyYAML: key=value
  // lines, sorted, nested keys joined by dots.
  static std::string yaml_keys(const std::string& name) {
    // The script walks nested mappings depth first, so limits: {memory: 1024} prints as
    // limits.memory=1024. Piping through sort makes the result independent of the key order in the
    // file.
    const RunResult yaml =
        run("/usr/bin/python3 -c 'import sys, yaml\n"
            "def walk(prefix, node):\n"
            "  for k, v in node.items():\n"
            "    if isinstance(v, dict): walk(prefix + k + \".\", v)\n"
            "    else: print(prefix + k + \"=\" + str(v))\n"
            "walk(\"\", yaml.safe_load(open(sys.argv[1], encoding=\"utf-8\")))' " +
            name + "/problem.yaml | sort");
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
    // returns a value; on a failure the caller gets whatever was printed.
    EXPECT_EQ(yaml.status, 0) << yaml.err;
    return yaml.out;
  }

  // Set by SetUpTestSuite and read by every test of the fixture; it is static because the
  // suite-level hooks are static.
  static fs::path base_;
};

fs::path PackageTest::base_;

// Pads to two digits: 7 becomes "07" and 20 stays "20". A number with more digits is printed
// whole, and 16 bytes fit any int.
std::string zero_padded(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d", i);
  return name;
}

// The wrong answers that only the edge cases reject.
const std::set<std::string> kEdgeOnlyMistakes = {"end_left_of_start_swapped", "equal_ends_no_path",
                                                 "same_column_swapped",       "single_column_one",
                                                 "single_row_straight",       "start_passes_on"};

// The names in data/secret of a package of hexgen's data set with the edge
// cases: the numbered ones, every edge case (none is one of hexgen's), the
// random case.
std::vector<std::string> secret_names(bool edge_cases) {
  // The order matters to callers: 01 to 20, then the edge cases in the order edge_cases() gives
  // them, then random-stress. That makes 21 names without edge cases and 21 plus the number of
  // edge cases with them.
  std::vector<std::string> names;
  for (int i = 1; i <= 20; ++i) names.push_back(zero_padded(i));
  if (edge_cases)
    for (const hexpaths::EdgeCase& edge : hexpaths::edge_cases()) names.push_back(edge.name);
  names.push_back("random-stress");
  return names;
}

// The files both formats share: data, validator, generators, submissions.
std::set<std::string> shared_paths(bool edge_cases = true) {
  // The five wrong answers listed here are packaged whether or not edge cases are included.
  std::set<std::string> paths = {"input_validators/hexpaths_validator/validator.cpp",
                                 "generators/generators.yaml",
                                 "generators/data_set_case.cpp",
                                 "generators/stress_case.cpp",
                                 "submissions/accepted/reference.cpp",
                                 "submissions/wrong_answer/bottom_expanded.cpp",
                                 "submissions/wrong_answer/modulus_at_end.cpp",
                                 "submissions/wrong_answer/parity_swapped.cpp",
                                 "submissions/wrong_answer/start_row_column_swapped.cpp",
                                 "submissions/wrong_answer/sum_32bit.cpp"};
  // The mistakes that only edge cases reject are packaged only when the edge cases are, because
  // the plain data would accept them.
  if (edge_cases)
    for (const std::string& mistake : kEdgeOnlyMistakes) paths.insert("submissions/wrong_answer/" + mistake + ".cpp");
  // Each of the two samples has an input and an answer under data/sample, but only its input under
  // generators/sample.
  for (const char* sample : {"01", "02"}) {
    for (const char* extension : {".in", ".ans"}) paths.insert(std::string("data/sample/") + sample + extension);
    paths.insert(std::string("generators/sample/") + sample + ".in");
  }
  // Each secret case gets an input and an answer. Only the edge cases, whose names start with
  // "edge-", also keep an input under generators/secret; the numbered cases and the random case
  // are produced by running a generator instead.
  for (const std::string& name : secret_names(edge_cases)) {
    for (const char* extension : {".in", ".ans"}) paths.insert("data/secret/" + name + extension);
    if (name.starts_with("edge-")) paths.insert("generators/secret/" + name + ".in");
  }
  return paths;
}

// The legacy layout: statement files under problem_statement, plus a domjudge-problem.ini that
// holds the time limit.
std::set<std::string> legacy_paths(bool edge_cases) {
  std::set<std::string> paths = shared_paths(edge_cases);
  paths.insert({"problem.yaml", "domjudge-problem.ini", "problem_statement/problem.en.tex",
                "problem_statement/sample-1.pdf", "problem_statement/solution.en.tex",
                "problem_statement/problem.html"});
  return paths;
}

// The newer layout moves the statement and the solution, puts problem.html at the top, and adds
// the answer validator. Every invalid input also appears twice: as data and as a generator input.
std::set<std::string> current_paths(bool edge_cases) {
  std::set<std::string> paths = shared_paths(edge_cases);
  paths.insert({"problem.yaml", "statement/problem.en.tex", "statement/sample-1.pdf", "solution/solution.en.tex",
                "problem.html", "answer_validators/hexpaths_answer/answer_validator.cpp"});
  for (const hexpaths::InvalidInput& invalid : hexpaths::invalid_inputs()) {
    paths.insert(std::string("data/invalid_input/") + invalid.name + ".in");
    paths.insert(std::string("generators/invalid_input/") + invalid.name + ".in");
  }
  return paths;
}

// A data set of one pair, 1.in and 1.out, in the new directory `dir`.
void write_pair(const fs::path& dir, const std::string& input, const std::string& answer) {
  fs::create_directories(dir);
  write_text(dir / "1.in", input);
  write_text(dir / "1.out", answer);
}

// Drops the bytes so that two packages can be compared by their file lists alone.
std::set<std::string> paths_of(const std::map<std::string, std::string>& files) {
  std::set<std::string> paths;
  for (const auto& [path, bytes] : files) paths.insert(path);
  return paths;
}

TEST_F(PackageTest, LegacyFollowsTheFormatsRules) {
  const auto files = package("legacy");
  // The sets must be equal, so an extra file fails this just as a missing one does.
  EXPECT_EQ(paths_of(files), legacy_paths());

  // Names of at least two characters, letters and digits at both ends;
  // UTF-8 text (and one PDF) without BOM or CR, ending with a newline.
  const std::regex name("[a-zA-Z0-9][a-zA-Z0-9_.-]*[a-zA-Z0-9]");
  for (const auto& [path, bytes] : files) {
    for (const auto& part : fs::path(path)) EXPECT_TRUE(std::regex_match(part.string(), name)) << path;
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << path;
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << path;
    EXPECT_EQ(bytes.back(), '\n') << path;
  }
  // Hexgen's i.in and i.out become the secret 0i.in and 0i.ans (01 to 20), copied byte for byte.
  for (int i = 1; i <= 20; ++i) {
    const std::string secret = "data/secret/" + zero_padded(i);
    EXPECT_EQ(files.at(secret + ".in"), read_file(base_ / "data" / (std::to_string(i) + ".in")));
    EXPECT_EQ(files.at(secret + ".ans"), read_file(base_ / "data" / (std::to_string(i) + ".out")));
  }
  // The first sample is the 2 by 2 grid from (1, 1) to (2, 2), with 3 paths; the second is the 5
  // by 5 grid corner to corner, with 580.
  EXPECT_EQ(files.at("data/sample/01.in"), "2 2\n1 1 2 2\n");
  EXPECT_EQ(files.at("data/sample/01.ans"), "3\n");
  EXPECT_EQ(files.at("data/sample/02.in"), "5 5\n1 1 5 5\n");
  EXPECT_EQ(files.at("data/sample/02.ans"), "580\n");
  EXPECT_EQ(files.at("domjudge-problem.ini"), "timelimit = 1\n");
  // No problem_format_version: legacy is its default.
  // The legacy format has the uuid too, from its data.
  const std::string keys = yaml_keys("legacy");
  // The fixed 8 and the [89ab] are the bits the digest test sets: byte 6 gets high nibble 8, and
  // byte 8 gets its top two bits set to 10, so its first hex digit is 8, 9, a or b.
  const std::regex uuid("uuid=[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\n");
  EXPECT_TRUE(std::regex_search(keys, uuid)) << keys;
  // With the uuid replaced by U, everything else can be compared literally. The numbers appear as
  // Python's str of the parsed values.
  EXPECT_EQ(std::regex_replace(keys, uuid, "uuid=U\n"),
            "license=permission\nlimits.memory=1024\nlimits.output=8\nname=Hexagonal Paths\n"
            "rights_owner=hexpaths\nsource=hexpaths\nuuid=U\nvalidation=default\n");
}

// Both formats are made from the same data set, so every shared file except generators.yaml must
// have the same bytes in both packages.
TEST_F(PackageTest, Format2025HasItsLayoutAndKeysAndSharesTheRest) {
  const auto files = package("current");
  EXPECT_EQ(paths_of(files), current_paths());
  const auto legacy = package("legacy");
  for (const std::string& path : shared_paths()) {
    // generators.yaml is left out because it is the one shared file whose content differs between
    // the formats.
    if (path == "generators/generators.yaml") continue;
    EXPECT_EQ(files.at(path), legacy.at(path)) << path;
  }
  // The statement, the picture, the solution and the HTML move to new places but keep their bytes.
  EXPECT_EQ(files.at("statement/problem.en.tex"), legacy.at("problem_statement/problem.en.tex"));
  EXPECT_EQ(files.at("statement/sample-1.pdf"), legacy.at("problem_statement/sample-1.pdf"));
  EXPECT_EQ(files.at("solution/solution.en.tex"), legacy.at("problem_statement/solution.en.tex"));
  EXPECT_EQ(files.at("problem.html"), legacy.at("problem_statement/problem.html"));

  const std::string keys = yaml_keys("current");
  const std::regex uuid("uuid=[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\n");
  EXPECT_TRUE(std::regex_search(keys, uuid)) << keys;
  // Compared with legacy, the newer format has the time limit under limits, a format version and a
  // type, and drops the validation key.
  EXPECT_EQ(std::regex_replace(keys, uuid, "uuid=U\n"),
            "license=permission\nlimits.memory=1024\nlimits.output=8\nlimits.time_limit=1\nname=Hexagonal Paths\n"
            "problem_format_version=2025-09\nrights_owner=hexpaths\nsource=hexpaths\ntype=pass-fail\nuuid=U\n");
}

// The uuid is SHA-256 over the test data as docs/packages.md says, computed here
// by Python's hashlib; it follows the data set and nothing else.
TEST_F(PackageTest, UuidIsTheDigestOfTheTestData) {
  // The script walks every folder under current/data, so it covers samples, secret and invalid
  // inputs alike, and hashes the sorted relative paths of .in and .ans files. Each file adds its
  // path, a NUL byte, its length, a NUL byte and its bytes. The first 16 bytes of the digest get
  // the version and variant bits and print as "uuid: " followed by the usual five groups.
  const RunResult digest =
      run("/usr/bin/python3 -c 'import hashlib, os, sys\n"
          "root = sys.argv[1]; h = hashlib.sha256()\n"
          "paths = sorted(os.path.join(d, f)[len(root) + 1:] for d, _, fs in os.walk(root + \"/data\") for f in fs\n"
          "               if f.endswith((\".in\", \".ans\")))\n"
          "for p in paths:\n"
          "  b = open(os.path.join(root, p), \"rb\").read(); h.update(p.encode() + b\"\\0\" + str(len(b)).encode() + "
          "b\"\\0\" + b)\n"
          "d = bytearray(h.digest()[:16]); d[6] = d[6] & 15 | 128; d[8] = d[8] & 63 | 128; x = d.hex()\n"
          "print(\"uuid: %s-%s-%s-%s-%s\" % (x[:8], x[8:12], x[12:16], x[16:20], x[20:]))' current");
  ASSERT_EQ(digest.status, 0) << digest.err;
  const std::string yaml = read_file(base_ / "current/problem.yaml");
  // digest.out ends with print's newline, so the match is against the whole "uuid: ..." line of
  // problem.yaml.
  EXPECT_NE(yaml.find(digest.out), std::string::npos) << digest.out << yaml;

  // The data set is copied so that deleting a case below leaves the suite's data untouched.
  TempDir dir;
  fs::copy(base_ / "data", dir.path() / "data");
  // The 42 characters are the 6 of "uuid: " and the 36 of the uuid.
  const auto uuid_of = [&](const std::string& args) {
    fs::remove_all(dir.path() / "p");
    const RunResult result =
        run_shell(kHexpaths + " package --data data --format 2025-09 -o p " + args, dir.path(), dir.path() / "data");
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string text = read_file(dir.path() / "p/problem.yaml");
    return text.substr(text.find("uuid: "), 42);
  };
  // A different name and time limit must not move the uuid, because only the test data is hashed.
  const std::string same = uuid_of("--name 'Another name' --time-limit 3");
  EXPECT_EQ(same + "\n", digest.out);
  // Removing one pair changes the data set, so the uuid must change.
  fs::remove(dir.path() / "data/20.in");
  fs::remove(dir.path() / "data/20.out");
  EXPECT_NE(uuid_of(""), same);
}

// Each row gives a name, the LaTeX it must become and the HTML it must become. The second row
// covers LaTeX's special characters, of which HTML escapes only the ampersand; the third covers
// quotes, backslash, angle brackets and the bar; the last must pass through all three unchanged.
TEST(PackageNameTest, OneTitleEverywhereQuotedForEachLanguage) {
  TempDir dir;
  write_pair(dir.path() / "data", "5 5\n1 1 5 5\n", "580\n");
  struct Row {
    std::string name, latex, html;
  };
  const Row table[] = {
      {"Hexagonal Paths", "Hexagonal Paths", "Hexagonal Paths"},
      {"R&D: 100% {of} $x_1 ~ y^2 #3", "R\\&D: 100\\% \\{of\\} \\$x\\_1 \\textasciitilde{} y\\textasciicircum{}2 \\#3",
       "R&amp;D: 100% {of} $x_1 ~ y^2 #3"},
      {"a \"quoted\" \\ <tag> 'x' |", "a \"quoted\" \\textbackslash{} \\textless{}tag\\textgreater{} 'x' \\textbar{}",
       "a &quot;quoted&quot; \\ &lt;tag&gt; &#39;x&#39; |"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e: \xE5\x85\xAD\xE8\xA7\x92",
       "Gr\xC3\xBC\xC3\x9F"
       "e: \xE5\x85\xAD\xE8\xA7\x92",
       "Gr\xC3\xBC\xC3\x9F"
       "e: \xE5\x85\xAD\xE8\xA7\x92"},
  };
  for (const Row& row : table) {
    fs::remove_all(dir.path() / "p");
    // The name goes through a file and $(cat name) inside double quotes, so quotes, dollars and
    // backslashes in it reach hexpaths as written instead of being read by the shell.
    write_text(dir / "name", row.name);
    const RunResult result =
        run_shell(kHexpaths + " package --data data -o p --name \"$(cat name)\"", dir.path(), dir.path() / "data");
    ASSERT_EQ(result.status, 0) << row.name << result.err;
    const RunResult yaml = run_shell(
        "/usr/bin/python3 -c 'import yaml; print(yaml.safe_load(open(\"p/problem.yaml\", "
        "encoding=\"utf-8\"))[\"name\"], "
        "end=\"\")'",
        dir.path(), dir.path() / "data");
    // end="" stops print from adding a newline, so the name read back by PyYAML must equal the
    // row's name exactly.
    EXPECT_EQ(yaml.out, row.name) << yaml.err;
    const std::string tex = read_file(dir.path() / "p/problem_statement/problem.en.tex");
    // The title is the first line of the LaTeX statement.
    EXPECT_EQ(tex.substr(0, tex.find('\n')), "\\problemname{" + row.latex + "}");
    const std::string html = read_file(dir.path() / "p/problem_statement/problem.html");
    EXPECT_NE(html.find("<title>" + row.html + "</title>"), std::string::npos) << row.name;
    EXPECT_NE(html.find("<h1>" + row.html + "</h1>"), std::string::npos) << row.name;
    // The escaping must leave the HTML well formed for xmllint too, not just put the right text in
    // the title and heading.
    EXPECT_EQ(run_shell("xmllint --noout p/problem_statement/problem.html", dir.path(), dir.path() / "data").status, 0);
  }
  // The names refused: empty, a tab, a newline, an escape sequence and the DEL character. Each
  // ends with status 2, while the other refusals in this file end with 1.
  for (const char* name : {"''", "\"$(printf 'a\\tb')\"", "\"$(printf 'a\\nb')\"", "\"$(printf 'a\\033[31m')\"",
                           "\"$(printf 'a\\177')\""}) {
    const RunResult refused =
        run_shell(kHexpaths + " package --data data -o q --name " + name, dir.path(), dir.path() / "data");
    EXPECT_EQ(refused.status, 2) << name;
    EXPECT_NE(refused.err.find("--name: a name without control characters, not empty"), std::string::npos)
        << refused.err;
  }
  // None of the refused names may leave a partial package behind.
  EXPECT_FALSE(fs::exists(dir.path() / "q"));
}

// The text of the LaTeX statement, read here with rules of this test's own:
// commands of the statement's subset replaced by what they print.
std::string latex_words(std::string tex) {
  // Removes everything before the first newline, i.e. the \problemname line, and keeps the newline
  // itself; if there were no newline, the whole text would go.
  tex.erase(0, tex.find('\n'));  // \problemname{...}
  // The rules run in order, and the whitespace rule runs last so that the spaces left by earlier
  // rules collapse with the rest. The \b after \le keeps commands such as \leq from matching,
  // since there is no word boundary between e and q.
  const std::pair<std::regex, std::string> rules[] = {
      {std::regex(R"(\\begin\{center\}\s*\\includegraphics\[[^\]]*\]\{sample-1\.pdf\}\s*\\end\{center\})"), " "},
      {std::regex(R"(\\section\*\{([^}]*)\})"), "$1"},
      {std::regex(R"(\\(begin|end)\{itemize\}|\\item)"), " "},
      {std::regex(R"(\\le\b)"), "\xE2\x89\xA4"},
      {std::regex(R"(\\,)"), "\xE2\x80\x89"},
      {std::regex(R"(\$)"), ""},
      {std::regex(R"(\s+)"), " "},
  };
  for (const auto& [pattern, replacement] : rules) tex = std::regex_replace(tex, pattern, replacement);
  return tex;
}

// The text of the HTML statement between its title and its samples.
std::string html_words(std::string html) {
  // The 5 skips the "</h1>" itself. The text then ends at the samples heading, so only the
  // statement's prose is kept.
  html = html.substr(html.find("</h1>") + 5);
  html = html.substr(0, html.find("<h2 id=\"samples\">"));
  // &amp; is decoded last, so an escaped "&amp;lt;" becomes the text "&lt;" rather than "<".
  const std::pair<std::regex, std::string> rules[] = {
      {std::regex("<[^>]*>"), " "},      {std::regex("&lt;"), "<"},   {std::regex("&gt;"), ">"},
      {std::regex("&quot;"), "\""},      {std::regex("&#39;"), "'"},  {std::regex("&amp;"), "&"},
      {std::regex("\xE2\x88\x92"), "-"}, {std::regex(R"(\s+)"), " "},
  };
  for (const auto& [pattern, replacement] : rules) html = std::regex_replace(html, pattern, replacement);
  return html;
}

// Words separated by single spaces, trimmed, with no space before , ; : .
// (the HTML puts a space where a tag closes).
std::string sentences(std::string text) {
  // A space before , ; : . or ) is dropped, and so is one after (, e.g. "( x - 1, y + 1 )" becomes
  // "(x - 1, y + 1)", so both readings agree where one form breaks text at a tag.
  text = std::regex_replace(text, std::regex(R"( ([,;:.)]))"), "$1");
  text = std::regex_replace(text, std::regex(R"(\( )"), "(");
  const std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

TEST_F(PackageTest, StatementFormsSayTheSameSentences) {
  const auto files = package("legacy");
  // Each form is reduced to plain sentences by its own reader, and the two results must be
  // identical strings.
  const std::string tex = sentences(latex_words(files.at("problem_statement/problem.en.tex")));
  const std::string html = sentences(html_words(files.at("problem_statement/problem.html")));
  EXPECT_EQ(tex, html);
  // Spot checks that the reading above kept the words and formulas.
  EXPECT_NE(tex.find("modulo 1\xE2\x80\x89"
                     "000\xE2\x80\x89"
                     "000\xE2\x80\x89"
                     "007."),
            std::string::npos)
      << tex;
  EXPECT_NE(tex.find("(1 \xE2\x89\xA4 n, m \xE2\x89\xA4 100)"), std::string::npos) << tex;
  EXPECT_NE(tex.find("Input The input has two lines."), std::string::npos) << tex;
  EXPECT_NE(tex.find("(x - 1, y + 1)"), std::string::npos) << tex;
  // A lower bound on length, so that a reader which dropped most of the text on both sides cannot
  // pass the comparison above.
  EXPECT_GT(tex.size(), 1400u);
}

TEST_F(PackageTest, HtmlStatementIsWellFormedAndSelfContainedWithBothSamples) {
  const RunResult lint = run("xmllint --noout legacy/problem_statement/problem.html");
  EXPECT_EQ(lint.status, 0) << lint.err;
  const std::string html = read_file(base_ / "legacy/problem_statement/problem.html");
  const auto files = package("legacy");
  for (const char* sample : {"01", "02"}) {
    const std::string stem = std::string("data/sample/") + sample;
    // Each sample's input and answer must appear verbatim inside a pre block; the files already
    // end with a newline, which is kept before </pre>.
    EXPECT_NE(html.find("<pre>" + files.at(stem + ".in") + "</pre>"), std::string::npos) << sample;
    EXPECT_NE(html.find("<pre>" + files.at(stem + ".ans") + "</pre>"), std::string::npos) << sample;
    // The picture is rendered again here from the same case as the sample's input. Only the part
    // from "<svg" on is searched for, so whatever render_svg puts before the element does not have
    // to be in the page.
    const std::string svg = hexpaths::render_svg(std::string(sample) == "01" ? hexpaths::Case{2, 2, 1, 1, 2, 2}
                                                                             : hexpaths::Case{5, 5, 1, 1, 5, 5});
    EXPECT_NE(html.find(svg.substr(svg.find("<svg"))), std::string::npos) << sample;
  }
  // Nothing to fetch, nothing to run.
  for (const char* outside : {"src=", "href=", "<script", "<link", "url(", "@import"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
}

TEST_F(PackageTest, ZipHoldsTheDirectoryAndTheSameBytesAnywhere) {
  // Each archive is read through libzip and rebuilt as the same path to bytes map that package()
  // makes from the folder.
  for (const std::string name : {"legacy", "current"}) {
    int error = 0;
    zip_t* archive = zip_open((base_ / (name + ".zip")).c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr) << error;
    std::map<std::string, std::string> zipped;
    std::set<std::string> folders;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
      zip_stat_t stat;
      ASSERT_EQ(zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat), 0);
      const std::string entry = stat.name;
      // Entries whose names end in "/" are folders; they are collected without the slash and
      // compared with the folder's subdirectories below.
      if (entry.back() == '/') {
        folders.insert(entry.substr(0, entry.size() - 1));
        continue;
      }
      // Each file is read whole into a buffer of the size the entry reports, and the read must
      // return exactly that many bytes.
      std::string bytes(stat.size, '\0');
      zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
      zip_fclose(file);
      zipped[entry] = bytes;
    }
    // zip_discard closes the archive, which was only read, without writing anything back.
    zip_discard(archive);
    EXPECT_EQ(zipped, package(name));
    std::set<std::string> directories;
    for (const auto& entry : fs::recursive_directory_iterator(base_ / name))
      if (entry.is_directory()) directories.insert(entry.path().lexically_relative(base_ / name).string());
    EXPECT_EQ(folders, directories);
  }

  // The same data set gives the same archive, byte for byte, in any time
  // zone; the stamps read back as 2000-01-01 00:00 (the zip's local time).
  const std::string zip = read_file(base_ / "legacy.zip");
  for (const char* zone : {"UTC", "Asia/Tokyo", "America/Los_Angeles"}) {
    // The same package is made again under three TZ settings and must match legacy.zip byte for
    // byte. Each copy is removed before the next run, because an existing output without --force
    // is refused.
    const RunResult again = run(std::string("TZ=") + zone + " " + kHexpaths + " package --data data -o again.zip");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(read_file(base_ / "again.zip"), zip) << zone;
    fs::remove(base_ / "again.zip");
  }
  // The set of all entries' timestamps must hold exactly one value.
  const RunResult stamps =
      run("/usr/bin/python3 -c 'import zipfile; print(sorted({i.date_time for i in "
          "zipfile.ZipFile(\"legacy.zip\").infolist()}))'");
  EXPECT_EQ(stamps.out, "[(2000, 1, 1, 0, 0, 0)]\n") << stamps.err;
}

TEST_F(PackageTest, ValidatorAcceptsTheDataAndRejectsEveryMutation) {
  for (const char* folder : {"legacy/data/secret", "legacy/data/sample"})
    for (const auto& entry : fs::directory_iterator(base_ / folder))
      if (entry.path().extension() == ".in") {
        // Every input under secret and sample must be accepted.
        EXPECT_EQ(validate(read_file(entry.path())), 42) << entry.path();
      }

  for (const auto& [text, error] : malformed_cases()) EXPECT_EQ(validate(text), 43) << text;
  // What judges' verification tries: spaces or newlines next to existing
  // ones, leading zeros, junk appended, an empty file, CR LF line ends; and
  // this task's bounds.
  const std::string valid = read_file(base_ / "legacy/data/secret/20.in");
  // Beyond the fixed list (empty file, junk, one extra newline or space, n or m of 101, CR LF
  // anywhere), the loop below adds one mutation per position.
  std::vector<std::string> mutations = {"",
                                        valid + "x",
                                        valid + "\n",
                                        valid + " ",
                                        "101 5\n1 1 1 1\n",
                                        "5 101\n1 1 1 1\n",
                                        std::regex_replace(valid, std::regex("\n"), "\r\n"),
                                        "5 5\r\n1 1 5 5\n",
                                        "5 5\n1 1 5 5\r\n"};
  // Before every space or newline, a space, a newline or a CR is inserted, e.g. "5 5\n" becomes "5
  // 5\n", "5\n 5\n" or "5\r 5\n". At the start of each number a 0 is inserted, e.g. "05 5\n".
  // Every such mutation must be rejected.
  for (std::size_t i = 0; i < valid.size(); ++i) {
    if (valid[i] == ' ' || valid[i] == '\n')
      for (const char* extra : {" ", "\n", "\r"}) mutations.push_back(valid.substr(0, i) + extra + valid.substr(i));
    if (i == 0 || valid[i - 1] == ' ' || valid[i - 1] == '\n')
      mutations.push_back(valid.substr(0, i) + "0" + valid.substr(i));
  }
  for (const std::string& mutation : mutations) EXPECT_EQ(validate(mutation), 43) << mutation;
}

// The reference is accepted and every wrong answer rejected on the secret
// data; the samples pass too; judge names the edge cases. Without the edge
// cases, the package leaves out the wrong answers only they reject, which
// its data would accept, and the rest still get their verdicts.
TEST_F(PackageTest, SubmissionsGetTheirFoldersVerdicts) {
  // Status 0 means each submission got the verdict of its folder on the secret data; two
  // submissions run at a time.
  const RunResult secret = run(kHexpaths + " judge --data legacy/data/secret -j 2 legacy/submissions");
  EXPECT_EQ(secret.status, 0) << secret.out << secret.err;
  EXPECT_NE(secret.out.find("edge-start-on-bottom-of-even-column"), std::string::npos) << secret.out;
  // Only the accepted folder is judged on the samples.
  const RunResult sample = run(kHexpaths + " judge --data legacy/data/sample legacy/submissions/accepted");
  EXPECT_EQ(sample.status, 0) << sample.out << sample.err;

  // Without edge cases, the newer package must hold exactly current_paths(false): no edge-case
  // data and no edge-only mistakes.
  ASSERT_EQ(run(kHexpaths + " package --data data --no-edge-cases --format 2025-09 -o plain").status, 0);
  EXPECT_EQ(paths_of(package("plain")), current_paths(false));
  const RunResult plain = run(kHexpaths + " judge --data plain/data/secret -j 2 plain/submissions");
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
  // The random case (the end above the start in its column) rejects
  // same_column_swapped too; the others pass the data without edge cases.
  for (const std::string& mistake : kEdgeOnlyMistakes) {
    if (mistake == "same_column_swapped") continue;
    // The plain package has no copy of these sources, so each is taken from the legacy package and
    // judged on the plain secret data.
    const RunResult passes =
        run(kHexpaths + " judge --data plain/data/secret legacy/submissions/wrong_answer/" + mistake + ".cpp");
    // Every row of the table (case, verdict, time) says AC.
    std::istringstream rows(passes.out);
    // The first two words of each output row are taken as the case and the verdict; no row may say
    // WA.
    for (std::string row, name, verdict; std::getline(rows, row);) {
      std::istringstream(row) >> name >> verdict;
      EXPECT_NE(verdict, "WA") << mistake << ": " << row;
    }
  }
  // Removed so that later tests see base_ as SetUpTestSuite left it.
  fs::remove_all(base_ / "plain");
}

// BAPCtools' `generate` as the package's generators.yaml asks, done here
// without BAPCtools: every input of data/ rebuilt from its rule (hexgen's
// case i from data_set_case, the random case from stress_case with the seed
// BAPCtools derives, the SHA-512 of the rule, computed by Python's hashlib,
// the rest copied), byte for byte; and data_set_case prints hexgen's files.
TEST_F(PackageTest, GeneratorsRebuildEveryInputOfTheData) {
  // data_set_case with argument i must print hexgen's i.in exactly, for 1 to 20; 21 is out of
  // range and ends with status 2.
  for (int i = 1; i <= 20; ++i)
    EXPECT_EQ(run("./data_set_case " + std::to_string(i)).out, read_file(base_ / "data" / (std::to_string(i) + ".in")))
        << i;
  EXPECT_EQ(run("./data_set_case 21").status, 2);
  for (const std::string name : {"legacy", "current"}) {
    // The script prints one line per case of generators.yaml: its folder, its name, then "copy"
    // with the path to copy, or "run" with the command. A run rule gets .cpp removed, so it names
    // a binary compiled by SetUpTestSuite, and {seed} replaced by the SHA-512 of the unreplaced
    // rule text taken modulo 2^31.
    const RunResult rules =
        run("/usr/bin/python3 -c 'import hashlib, sys, yaml\n"
            "y = yaml.safe_load(open(sys.argv[1] + \"/generators/generators.yaml\"))\n"
            "assert y[\"solution\"] == \"/submissions/accepted/reference.cpp\"\n"
            "for folder, group in y[\"data\"].items():\n"
            "  for case, rule in group[\"data\"].items():\n"
            "    if isinstance(rule, dict): print(folder, case, \"copy\", rule[\"copy\"]); continue\n"
            "    seed = int(hashlib.sha512(rule.encode()).hexdigest(), 16) % 2**31\n"
            "    print(folder, case, \"run\", rule.replace(\".cpp\", \"\").replace(\"{seed}\", str(seed)))' " +
            name);
    ASSERT_EQ(rules.status, 0) << rules.err;
    std::istringstream lines(rules.out);
    std::set<std::string> rebuilt;
    // Three words are read, then the rest of the line, which still begins with the separating
    // space; that space is dropped below.
    for (std::string folder, case_name, kind, rest;
         lines >> folder >> case_name >> kind && std::getline(lines, rest);) {
      const fs::path dir = base_ / name;
      const std::string rule = rest.substr(1);
      std::string command = "./";
      command += rule;
      // A copy rule names an input under the package's generators folder; a run rule is run from
      // base_, where the binaries are.
      const std::string input = kind == "copy" ? read_file(dir / "generators" / (rule + ".in")) : run(command).out;
      EXPECT_EQ(input, read_file(dir / "data" / folder / (case_name + ".in"))) << name << " " << case_name;
      rebuilt.insert("data/" + folder + "/" + case_name + ".in");
      if (kind == "run") {
        // A run rule must be data_set_case, or belong to the random case.
        EXPECT_TRUE(rule.starts_with("data_set_case") || case_name == "random-stress") << rule;
      }
    }
    // The rebuilt inputs must cover every .in under data, including samples and, in the newer
    // format, the invalid inputs, so no input is left without a rule.
    std::set<std::string> inputs;
    for (const auto& [path, bytes] : package(name))
      if (path.starts_with("data/") && path.ends_with(".in")) inputs.insert(path);
    EXPECT_EQ(rebuilt, inputs) << name;
  }
}

// The random generator draws what stress draws first for the seed, within
// the task's bounds.
TEST_F(PackageTest, StressCaseDrawsAsStressDoes) {
  // The seeds include 0 and the largest 64-bit value, besides 3 to 299.
  std::vector<std::uint64_t> seeds = {0, 1, 2, 2090375488, 18446744073709551615u};
  for (std::uint64_t seed = 3; seed < 300; ++seed) seeds.push_back(seed);
  for (const std::uint64_t seed : seeds) {
    // Whatever pick_case returns for this seed is what stress_case must print, and the validator
    // must accept it.
    const hexpaths::Case k = hexpaths::stress::pick_case(seed, 0, {}).k;
    const RunResult drawn = run("./stress_case " + std::to_string(seed));
    EXPECT_EQ(drawn.out, hexpaths::input_text(k)) << seed;
    EXPECT_EQ(validate(drawn.out), 42) << seed;
  }
  // Refused arguments: none, a non-number, a negative, two numbers, and 2^64, one past the largest
  // 64-bit value. Each must end with status 2.
  for (const char* wrong : {"", "x", "-1", "1 2", "18446744073709551616"})
    EXPECT_EQ(run(std::string("./stress_case ") + wrong).status, 2) << wrong;
}

TEST_F(PackageTest, EachInvalidInputIsRejectedForItsOwnRule) {
  const auto files = package("current");
  std::set<std::string> reasons;
  for (const hexpaths::InvalidInput& invalid : hexpaths::invalid_inputs()) {
    // The packaged invalid input must be the library's input byte for byte.
    EXPECT_EQ(files.at(std::string("data/invalid_input/") + invalid.name + ".in"), invalid.input);
    const RunResult result = validator_run(invalid.input);
    EXPECT_EQ(result.status, 43) << invalid.name;
    // The validator must reject the input with exactly the reason that belongs to it, so an input
    // rejected for some other rule fails here.
    EXPECT_EQ(result.err, std::string("invalid input: ") + invalid.reason + "\n") << invalid.name;
    reasons.insert(invalid.reason);
  }
  // Two invalid inputs sharing a reason would make the set smaller than the list.
  EXPECT_EQ(reasons.size(), hexpaths::invalid_inputs().size());  // each its own rule
  EXPECT_GE(reasons.size(), 12u);
}

// The bounds BAPCtools reads for `bt constraints`: one line a number,
// "location name hit_low hit_high value value low high".
TEST_F(PackageTest, ValidatorReportsTheBoundsItChecks) {
  // With n = 100, m = 7, a = 1, b = 7, c = 100 and d = 2: n and c reach their upper bound 100, a
  // reaches the lower bound 1, and b reaches 7, because its upper bound is m. m and d reach
  // neither bound. Each value is written twice, as the smallest and the largest value seen.
  write_text(base_ / "input", "100 7\n1 7 100 2\n");
  ASSERT_EQ(run("./validator --constraints_file bounds < input").status, 42);
  EXPECT_EQ(read_file(base_ / "bounds"),
            "hexpaths_validator:n n 0 1 100 100 1 100\n"
            "hexpaths_validator:m m 0 0 7 7 1 100\n"
            "hexpaths_validator:a a 1 0 1 1 1 100\n"
            "hexpaths_validator:b b 0 1 7 7 1 7\n"
            "hexpaths_validator:c c 0 1 100 100 1 100\n"
            "hexpaths_validator:d d 0 0 2 2 1 7\n");
  EXPECT_EQ(run("./validator < input").status, 42);  // and without the flag
}

TEST_F(PackageTest, AnswerValidatorTakesOneNumberBelowTheModulus) {
  // Every answer in the current package must be accepted; all are checked against the first
  // sample's input.
  for (const auto& [path, bytes] : package("current"))
    if (path.starts_with("data/") && path.ends_with(".ans")) {
      write_text(base_ / "answer", bytes);
      EXPECT_EQ(run("./answer_validator current/data/sample/01.in < answer").status, 42) << path;
    }
  // 0 and the modulus minus 1 are accepted. Rejected: the modulus itself, a larger number, a
  // leading zero, a sign, a missing or extra newline, spaces, CR LF, an empty file, two numbers
  // and a letter.
  const std::pair<std::string, int> table[] = {
      {"0\n", 42},   {"1000000006\n", 42}, {"1000000007\n", 43}, {"99999999999\n", 43},
      {"03\n", 43},  {"-1\n", 43},         {"+1\n", 43},         {"3", 43},
      {"3\n\n", 43}, {"3 \n", 43},         {" 3\n", 43},         {"3\r\n", 43},
      {"", 43},      {"3 4\n", 43},        {"x\n", 43}};
  for (const auto& [answer, status] : table) {
    write_text(base_ / "answer", answer);
    EXPECT_EQ(run("./answer_validator current/data/sample/01.in --constraints_file bounds < answer").status, status)
        << answer;
  }
}

// The first sample's picture is a PDF whose cross-reference table points at
// its objects, included by the LaTeX statement.
TEST_F(PackageTest, StatementShowsTheFirstSamplesPictureAsPdf) {
  const auto files = package("current");
  const std::string& pdf = files.at("statement/sample-1.pdf");
  // The PDF must be the one render_pdf makes for the first sample's case.
  EXPECT_EQ(pdf, hexpaths::render_pdf({2, 2, 1, 1, 2, 2}));
  EXPECT_TRUE(pdf.starts_with("%PDF-1.4\n"));
  EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
  // The number after the last "startxref" line (10 characters) is the byte offset of the
  // cross-reference table.
  const std::size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
  ASSERT_EQ(pdf.substr(xref, 5), "xref\n");
  // The table's 5-character "xref\n" is skipped; then come the number of the first object and the
  // count. A count of 6 is the free entry plus objects 1 to 5.
  std::istringstream table(pdf.substr(xref + 5));
  int first = 0, count = 0;
  table >> first >> count;
  EXPECT_EQ(count, 6);
  std::string offset, generation, kind;
  table >> offset >> generation >> kind;  // the free entry
  for (int object = 1; object < count; ++object) {
    table >> offset >> generation >> kind;
    // Each entry's offset must point at "<n> 0 obj"; the 6 is the length of " 0 obj", so object 3
    // needs 7 characters, "3 0 obj".
    EXPECT_EQ(pdf.substr(std::stoul(offset), std::to_string(object).size() + 6), std::to_string(object) + " 0 obj")
        << object;
  }
  // Seven hexagons: four cells, each filled and stroked, the end and the
  // start stroked; the counts 1, 1, 1, 3 and the caption.
  const auto occurrences = [&](const std::string& needle) {
    // Each search starts one byte after the last hit, so every occurrence is counted.
    std::size_t n = 0;
    for (std::size_t at = pdf.find(needle); at != std::string::npos; at = pdf.find(needle, at + 1)) ++n;
    return n;
  };
  // A b operator on its own line closes, fills and strokes a path: one per cell. s closes and
  // strokes: the start's and end's outlines. Each Tj ET ends one piece of text: four counts and
  // the caption.
  EXPECT_EQ(occurrences("\nb\n"), 4u);
  EXPECT_EQ(occurrences("\ns\n"), 2u);
  EXPECT_EQ(occurrences(" Tj ET"), 5u);
  EXPECT_NE(pdf.find("(2 \\327 2 grid, start \\(1, 1\\) in green, end \\(2, 2\\) in red, answer 3)"),
            std::string::npos);
  // The LaTeX statement includes the picture at 0.6 of the text width.
  EXPECT_NE(files.at("statement/problem.en.tex").find("\\includegraphics[width=0.6\\textwidth]{sample-1.pdf}"),
            std::string::npos);
}

// A data set with numbered and named cases, two of them edge cases under
// other names: the numbered ones renumbered first, the named ones keep
// their names in order, then the edge cases it does not hold by name or
// input, then the random case; check and judge report them by name.
TEST(PackageNamesTest, NamedCasesKeepTheirNamesInBothFormats) {
  TempDir dir;
  fs::create_directories(dir.path() / "data");
  // Each answer comes from hexpaths solve, so the data set itself is correct.
  const std::pair<std::string, std::string> cases[] = {
      {"3", "5 5\n1 1 5 5\n"},
      {"12", "2 2\n1 1 2 2\n"},
      {"wide-short", "2 100\n1 1 1 100\n"},   // edge-short-wide's input
      {"my-single-cell", "1 1\n1 1 1 1\n"},   // edge-single-cell's input
      {"edge-equal-ends", "3 3\n2 2 2 2\n"},  // edge-equal-ends' name
  };
  for (const auto& [name, input] : cases) {
    write_text(dir.path() / "data" / (name + ".in"), input);
    const RunResult solve = run_shell(kHexpaths + " solve " + name + ".in", dir.path() / "data", dir.path());
    ASSERT_EQ(solve.status, 0) << solve.err;
    write_text(dir.path() / "data" / (name + ".ans"), solve.out);
  }
  // 3 and 12 become 01 and 02 in numeric order, although "12" sorts before "3" as text; the check
  // below that 01.in holds case 3's input confirms it. Three edge cases are left out:
  // edge-single-cell and edge-short-wide because named cases hold their inputs, and
  // edge-equal-ends because a case has its name.
  std::vector<std::string> expected = {"01", "02", "edge-equal-ends", "my-single-cell", "wide-short"};
  for (const hexpaths::EdgeCase& edge : hexpaths::edge_cases())
    if (std::string(edge.name) != "edge-single-cell" && std::string(edge.name) != "edge-equal-ends" &&
        std::string(edge.name) != "edge-short-wide")
      expected.push_back(edge.name);
  expected.push_back("random-stress");
  for (const char* format : {"legacy", "2025-09"}) {
    fs::remove_all(dir.path() / "p");
    const RunResult made =
        run_shell(kHexpaths + " package --data data -o p --format " + format, dir.path(), dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path() / "p/data/secret"))
      if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
    // Directory order is unspecified, so both lists are sorted before they are compared.
    std::sort(names.begin(), names.end());
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted) << format;
    EXPECT_EQ(read_file(dir.path() / "p/data/secret/01.in"), "5 5\n1 1 5 5\n");
    EXPECT_EQ(read_file(dir.path() / "p/data/secret/edge-equal-ends.in"), "3 3\n2 2 2 2\n");
    // generators.yaml lists them in the package's order.
    const std::string yaml = read_file(dir.path() / "p/generators/generators.yaml");
    // Each key is searched for from where the previous one was found, so the keys must appear in
    // the order of expected. The search starts at the secret group so that no earlier key matches.
    std::size_t at = yaml.find("  secret:");
    for (const std::string& name : expected) {
      std::string key = "\"";
      key += name;
      key += "\":";
      const std::size_t next = yaml.find(key, at);
      EXPECT_NE(next, std::string::npos) << name;
      at = next;
    }
    // hexpaths check must pass the renamed secret data as packaged.
    const RunResult check = run_shell(kHexpaths + " check p/data/secret", dir.path(), dir.path());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
  }
  // A case of the data set already named random-stress would collide with the package's random
  // case, so it is refused with status 1.
  write_text(dir.path() / "data/random-stress.in", "1 1\n1 1 1 1\n");
  write_text(dir.path() / "data/random-stress.ans", "1\n");
  const RunResult taken = run_shell(kHexpaths + " package --data data -o q", dir.path(), dir.path());
  EXPECT_EQ(taken.status, 1);
  EXPECT_EQ(taken.err, "hexpaths: data: random-stress.in: the package names its random case so; rename this one\n");
}

// A setter's folder goes in beside the built-in submissions; what a format
// does not take, or a name the package has, is refused with nothing written.
TEST(PackageSubmissionsTest, SettersFolderAddedAndCollisionsRefused) {
  TempDir dir;
  write_pair(dir.path() / "data", "5 5\n1 1 5 5\n", "580\n");
  // The setter's folder uses the verdict folders accepted, wrong_answer and a nested
  // time_limit_exceeded/slow. The remaining folders are made empty here and filled by the refusal
  // rows below.
  for (const char* folder : {"mine/accepted", "mine/wrong_answer", "mine/time_limit_exceeded/slow", "clash/accepted",
                             "clash2/wrong_answer", "odd/partially_accepted", "late/rejected", "named/accepted"})
    fs::create_directories(dir.path() / folder);
  write_text(dir.path() / "mine/accepted/mine.py", "print(580)\n");
  write_text(dir.path() / "mine/wrong_answer/off_by_one.cpp", "int main() { return 0; }\n");
  write_text(dir.path() / "mine/time_limit_exceeded/slow/main.cpp", "int main() { for (;;); }\n");
  const auto package = [&](const std::string& args) {
    return run_shell(kHexpaths + " package --data data " + args, dir.path(), dir.path());
  };
  // In both formats the setter's files keep their relative paths and their bytes, next to the
  // built-in reference and wrong answers.
  for (const char* format : {"legacy", "2025-09"}) {
    fs::remove_all(dir.path() / "p");
    const RunResult made = package(std::string("-o p --submissions mine --format ") + format);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(read_file(dir.path() / "p/submissions/accepted/mine.py"), "print(580)\n");
    EXPECT_EQ(read_file(dir.path() / "p/submissions/wrong_answer/off_by_one.cpp"), "int main() { return 0; }\n");
    EXPECT_EQ(read_file(dir.path() / "p/submissions/time_limit_exceeded/slow/main.cpp"), "int main() { for (;;); }\n");
    EXPECT_TRUE(fs::exists(dir.path() / "p/submissions/accepted/reference.cpp"));
    EXPECT_TRUE(fs::exists(dir.path() / "p/submissions/wrong_answer/sum_32bit.cpp"));
  }
  fs::remove_all(dir.path() / "p");

  struct Refusal {
    std::string make, args, err;
  };
  // The rows run in order, and each leaves its file or folder in place, but each row names its own
  // folder. The clashes hit the reference and an edge-only mistake, which is packaged because edge
  // cases are on by default. partially_accepted and rejected are not verdict folders of the
  // default format. A leading dash breaks the name rule. A missing folder is refused, and so is
  // one with no submission.
  const Refusal refusals[] = {
      {"clash/accepted/reference.cpp", "--submissions clash",
       "hexpaths: cannot read clash/accepted/reference.cpp: the package has a submission of that name already\n"},
      {"clash2/wrong_answer/start_passes_on.cpp", "--submissions clash2",
       "hexpaths: cannot read clash2/wrong_answer/start_passes_on.cpp: the package has a submission of that name "
       "already\n"},
      {"odd/partially_accepted/x.cpp", "--submissions odd",
       "hexpaths: cannot read odd/partially_accepted: not a verdict folder of this format (accepted, run_time_error, "
       "time_limit_exceeded, wrong_answer)\n"},
      {"late/rejected/x.cpp", "--submissions late",
       "hexpaths: cannot read late/rejected: not a verdict folder of this format (accepted, run_time_error, "
       "time_limit_exceeded, wrong_answer)\n"},
      {"named/accepted/-x.cpp", "--submissions named",
       "hexpaths: cannot read named/accepted/-x.cpp: not a name a package takes (letters, digits, _ . -, a letter or "
       "digit at both ends)\n"},
      {"", "--submissions nowhere", "hexpaths: cannot read nowhere: No such file or directory\n"},
      {"empty/accepted/", "--submissions empty", "hexpaths: cannot read empty: no submission in its verdict folders\n"},
  };
  for (const Refusal& row : refusals) {
    if (row.make.ends_with('/'))
      fs::create_directories(dir.path() / row.make);
    else if (!row.make.empty())
      write_text(dir.path() / row.make, "int main() {}\n");
    // Every refusal must end with status 1 and leave no package p behind.
    const RunResult result = package("-o p " + row.args);
    EXPECT_EQ(result.status, 1) << row.args;
    EXPECT_EQ(result.err, row.err) << row.args;
    EXPECT_FALSE(fs::exists(dir.path() / "p")) << row.args;
  }
  // rejected/ is a verdict of the 2025-09 format.
  EXPECT_EQ(package("-o p --format 2025-09 --submissions late").status, 0);
}

// The origin fields as each format writes them, read back by PyYAML, and
// the values the formats refuse.
TEST(PackageMetadataTest, OriginFieldsFilledAndChecked) {
  TempDir dir;
  write_pair(dir.path() / "data", "5 5\n1 1 5 5\n", "580\n");
  // The five fields are printed joined by |, and a missing key prints as None.
  const auto keys = [&](const std::string& args) {
    fs::remove_all(dir.path() / "p");
    const RunResult made = run_shell(kHexpaths + " package --data data -o p " + args, dir.path(), dir.path());
    EXPECT_EQ(made.status, 0) << args << made.err;
    const RunResult yaml = run_shell(
        "/usr/bin/python3 -c 'import yaml; y = yaml.safe_load(open(\"p/problem.yaml\")); "
        "print(y.get(\"source\"), y.get(\"author\"), y.get(\"credits\"), y.get(\"rights_owner\"), "
        "y.get(\"license\"), sep=\"|\")'",
        dir.path(), dir.path());
    return yaml.out;
  };
  const std::string fields =
      "--source 'NWERC 2026' --author 'Ada \"A\" Lovelace' --rights-owner 'The Jury' --license 'cc by-sa'";
  // The default format writes the author under author; the newer one writes it as credits with
  // authors inside.
  EXPECT_EQ(keys(fields), "NWERC 2026|Ada \"A\" Lovelace|None|The Jury|cc by-sa\n");
  EXPECT_EQ(keys(fields + " --format 2025-09"),
            "NWERC 2026|None|{'authors': 'Ada \"A\" Lovelace'}|The Jury|cc by-sa\n");
  // Without options, source and rights owner are hexpaths and the license is permission.
  EXPECT_EQ(keys(""), "hexpaths|None|None|hexpaths|permission\n");
  EXPECT_EQ(keys("--license 'public domain' --rights-owner ''"), "hexpaths|None|None|None|public domain\n");
  // In the default format, an empty rights owner is accepted when an author is given. It is
  // refused when source is empty too and no author is given, and the newer format refuses it even
  // with the default source.
  EXPECT_EQ(keys("--source '' --rights-owner '' --author Ada"), "None|Ada|None|None|permission\n");

  // The license must come from the listed set. A public domain problem keeps no rights owner, so
  // the default one is refused. Control characters in author or source are refused with status 1.
  const std::pair<std::string, std::string> refusals[] = {
      {"--license gpl",
       "hexpaths: --license: one of unknown, public domain, cc0, cc by, cc by-sa, educational, permission\n"},
      {"--license 'public domain'", "hexpaths: --rights-owner: a public domain problem has no rights owner\n"},
      {"--rights-owner '' --format 2025-09",
       "hexpaths: --rights-owner: a problem under a license needs a rights owner\n"},
      {"--rights-owner '' --source ''", "hexpaths: --rights-owner: a problem under a license needs a rights owner\n"},
      {"--author \"$(printf 'a\\tb')\"", "hexpaths: --author: a control character\n"},
      {"--source \"$(printf 'a\\033b')\"", "hexpaths: --source: a control character\n"},
  };
  // None of the refusals may create q.
  for (const auto& [args, err] : refusals) {
    fs::remove_all(dir.path() / "q");
    const RunResult result = run_shell(kHexpaths + " package --data data -o q " + args, dir.path(), dir.path());
    EXPECT_EQ(result.status, 1) << args;
    EXPECT_EQ(result.err, err) << args;
    EXPECT_FALSE(fs::exists(dir.path() / "q")) << args;
  }
}

// The files and folders in `dir`, by name.
std::set<std::string> listing(const fs::path& dir) {
  // Only the direct entries of the folder, by name, without recursion.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

TEST(PackageOutputTest, OneRuleForExistingOutputs) {
  TempDir dir;
  write_pair(dir.path() / "data", "5 5\n1 1 5 5\n", "580\n");
  fs::create_directories(dir.path() / "full");
  write_text(dir / "full/notes", "x");
  write_text(dir / "text.zip", "not a zip");
  write_text(dir / "plain", "a file");
  fs::create_directories(dir.path() / "empty");
  const auto package = [&](const std::string& args) {
    return run_shell(kHexpaths + " package --data data " + args, dir.path(), dir.path() / "data");
  };
  struct Refusal {
    std::string args, err;
  };
  // An existing output is refused unless --force is given: a folder that is not empty, with or
  // without a trailing slash, a .zip path that holds some other file, or a plain file.
  const Refusal refusals[] = {
      {"-o full", "hexpaths: cannot write full: a folder of that name exists and is not empty; --force replaces it\n"},
      {"-o full/",
       "hexpaths: cannot write full/: a folder of that name exists and is not empty; --force replaces it\n"},
      {"-o text.zip", "hexpaths: cannot write text.zip: a file of that name exists; --force replaces it\n"},
      {"-o plain", "hexpaths: cannot write plain: a file of that name exists; --force replaces it\n"},
  };
  for (const Refusal& row : refusals) {
    const RunResult result = package(row.args);
    EXPECT_EQ(result.status, 1) << row.args;
    EXPECT_EQ(result.err, row.err) << row.args;
  }
  // ".", "./" and "full/.." all name an existing folder rather than a new package. A missing
  // parent folder is refused. --force is refused on any folder that holds the data set: here data
  // itself and ".", which contains data.
  const Refusal plain_words[] = {
      {"-o .", "hexpaths: cannot write .: not a name for a new package; name one, like hexpaths or hexpaths.zip\n"},
      {"-o ./", "hexpaths: cannot write ./: not a name for a new package; name one, like hexpaths or hexpaths.zip\n"},
      {"-o full/..",
       "hexpaths: cannot write full/..: not a name for a new package; name one, like hexpaths or "
       "hexpaths.zip\n"},
      {"-o no/such/out", "hexpaths: cannot write no/such/out: there is no folder no/such\n"},
      {"-o no/out.zip", "hexpaths: cannot write no/out.zip: there is no folder no\n"},
      {"-o data --force", "hexpaths: cannot write data: it holds the data set, which --force would remove\n"},
      {"-o . --force", "hexpaths: cannot write .: it holds the data set, which --force would remove\n"},
  };
  for (const Refusal& row : plain_words) {
    const RunResult result = package(row.args);
    EXPECT_EQ(result.status, 1) << row.args;
    EXPECT_EQ(result.err, row.err) << row.args;
  }
  // After all the refusals, the folder and the files already there are unchanged.
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"data", "empty", "full", "plain", "text.zip"}));
  EXPECT_EQ(read_file(dir.path() / "text.zip"), "not a zip");
  EXPECT_EQ(listing(dir.path() / "full"), (std::set<std::string>{"notes"}));

  // An empty folder is filled; a trailing slash names a folder; .zip in
  // any case names an archive.
  for (const char* args : {"-o empty", "-o slashed/", "-o upper.ZIP", "-o mixed.Zip"})
    EXPECT_EQ(package(args).status, 0) << args;
  EXPECT_TRUE(fs::exists(dir.path() / "empty/problem.yaml"));
  EXPECT_TRUE(fs::exists(dir.path() / "slashed/problem.yaml"));
  // A zip archive begins with the local file header signature "PK\x03\x04", whatever the suffix's
  // case.
  EXPECT_EQ(read_file(dir.path() / "upper.ZIP").substr(0, 4), "PK\x03\x04");
  EXPECT_EQ(read_file(dir.path() / "mixed.Zip").substr(0, 4), "PK\x03\x04");

  // --force replaces an output whole, whatever it was.
  for (const char* args : {"-o full --force", "-o text.zip --force", "-o plain --force", "-o full/ --force"}) {
    const RunResult result = package(args);
    EXPECT_EQ(result.status, 0) << args << result.err;
  }
  // With --force the old content is gone: full's notes file is removed, text.zip becomes a real
  // archive, and the plain file is replaced by a package folder.
  EXPECT_FALSE(fs::exists(dir.path() / "full/notes"));
  EXPECT_TRUE(fs::exists(dir.path() / "full/problem.yaml"));
  EXPECT_EQ(read_file(dir.path() / "text.zip").substr(0, 4), "PK\x03\x04");
  EXPECT_TRUE(fs::is_directory(dir.path() / "plain"));
  EXPECT_EQ(listing(dir.path()),
            (std::set<std::string>{"data", "empty", "full", "mixed.Zip", "plain", "slashed", "text.zip", "upper.ZIP"}));
}

TEST(PackageOutputTest, WarnsWhenTheNameIsNoShortName) {
  TempDir dir;
  write_pair(dir.path() / "data", "5 5\n1 1 5 5\n", "580\n");
  // A short name is [a-z0-9]+, taken from the folder name without a trailing slash or from the
  // zip's base name. hex-paths has a dash and Hex has a capital, so both warn, but the package is
  // still written with status 0.
  const std::pair<std::string, std::string> table[] = {
      {"hexpaths", ""},
      {"hex2/", ""},
      {"hexpaths.zip", ""},
      {"hex-paths",
       "hexpaths: warning: hex-paths is not a short name of lowercase letters and digits ([a-z0-9]+), as "
       "the package format asks of a package's directory; problemtools refuses such a directory\n"},
      {"Hex.zip",
       "hexpaths: warning: Hex is not a short name of lowercase letters and digits ([a-z0-9]+), as the "
       "package format asks of a zip file's base name; problemtools refuses such a directory\n"},
  };
  for (const auto& [out, warning] : table) {
    const RunResult result = run_shell(kHexpaths + " package --data data -o " + out, dir.path(), dir.path() / "data");
    EXPECT_EQ(result.status, 0) << out;
    EXPECT_EQ(result.err, warning) << out;
  }
}

TEST(PackageCommandTest, WritesNothingWhenTheDataSetFails) {
  TempDir dir;
  // One data set has CR LF line ends; the other has an answer one above the correct 580.
  write_pair(dir.path() / "crlf", "5 5\r\n1 1 5 5\r\n", "580\n");
  write_pair(dir.path() / "bad", "5 5\n1 1 5 5\n", "581\n");
  const std::pair<std::string, std::string> table[] = {
      {"--data bad -o out",
       "hexpaths: bad: 1.out: wrong answer: expected 580, found 581\n"
       "hexpaths: bad: the data set has 1 failing pair; see hexpaths check\n"},
      {"--data crlf -o out.zip", "hexpaths: crlf: 1.in: CR LF line ends; a problem package takes LF only\n"},
  };
  for (const auto& [args, err] : table) {
    // A wrong answer is reported along with a count of failing pairs; CR LF line ends are refused
    // on their own. Either way the status is 1.
    const RunResult result = run_shell(kHexpaths + " package " + args, dir.path(), dir.path() / "bad");
    EXPECT_EQ(result.status, 1) << args;
    EXPECT_EQ(result.err, err) << args;
  }
  // Only the two data folders remain, so neither command wrote anything, folder or zip.
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"bad", "crlf"}));
}

}  // namespace
