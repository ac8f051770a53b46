// hexpaths package on hexgen's data set, in both formats: the layout and
// the keys each format asks for, one title everywhere, the two statement
// forms against each other, the zip against the directory (the same bytes
// twice and in another time zone), the rule for existing outputs, and the
// packaged programs compiled with g++ and run: the validator on valid and
// malformed inputs, the submissions through hexpaths judge.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "malformed_cases.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kHexpaths = "'" HEXPATHS_PATH "'";

// Packages of hexgen's data set, made once for the suite: "legacy" and
// "legacy.zip" in the default format, "current" and "current.zip" in
// format 2025-09.
class PackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = fs::temp_directory_path() / ("hexpaths_package_" + std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_ / "data");
    ASSERT_EQ(run("cd data && '" HEXGEN_PATH "'").status, 0);
    const RunResult legacy = run(kHexpaths + " package --data data -o legacy");
    ASSERT_EQ(legacy.status, 0) << legacy.err;
    EXPECT_EQ(legacy.out, "wrote legacy: 57 files, 20 secret cases\n");
    EXPECT_EQ(legacy.err, "");
    const RunResult current = run(kHexpaths + " package --data data --format 2025-09 -o current");
    ASSERT_EQ(current.status, 0) << current.err;
    EXPECT_EQ(current.out, "wrote current: 56 files, 20 secret cases\n");
    ASSERT_EQ(run(kHexpaths + " package --data data -o legacy.zip").status, 0);
    ASSERT_EQ(run(kHexpaths + " package --data data --format 2025-09 -o current.zip").status, 0);
    const RunResult build =
        run("g++ -O2 -std=gnu++20 -o validator legacy/input_validators/hexpaths_validator/validator.cpp");
    ASSERT_EQ(build.status, 0) << build.err;
  }
  static void TearDownTestSuite() {
    fs::remove_all(base_);
    fs::remove_all(scratch());
  }

  static fs::path scratch() { return base_.parent_path() / (base_.filename().string() + "_out"); }

  static RunResult run(const std::string& command) {
    fs::create_directories(scratch());
    return run_shell(command, base_, scratch());
  }

  // Exit status of the validator on `input`.
  static int validate(const std::string& input) {
    write_text(base_ / "input", input);
    return run("./validator < input").status;
  }

  // Every file of a package directory, by path inside it.
  static std::map<std::string, std::string> package(const std::string& name) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(base_ / name))
      if (entry.is_regular_file())
        files[entry.path().lexically_relative(base_ / name).string()] = read_file(entry.path());
    return files;
  }

  // problem.yaml of a package as Python reads it with PyYAML: key=value
  // lines, sorted, nested keys joined by dots.
  static std::string yaml_keys(const std::string& name) {
    const RunResult yaml =
        run("/usr/bin/python3 -c 'import sys, yaml\n"
            "def walk(prefix, node):\n"
            "  for k, v in node.items():\n"
            "    if isinstance(v, dict): walk(prefix + k + \".\", v)\n"
            "    else: print(prefix + k + \"=\" + str(v))\n"
            "walk(\"\", yaml.safe_load(open(sys.argv[1], encoding=\"utf-8\")))' " +
            name + "/problem.yaml | sort");
    EXPECT_EQ(yaml.status, 0) << yaml.err;
    return yaml.out;
  }

  static fs::path base_;
};

fs::path PackageTest::base_;

std::string zero_padded(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d", i);
  return name;
}

// The files both formats share: data, validator, submissions.
std::set<std::string> shared_paths() {
  std::set<std::string> paths = {"input_validators/hexpaths_validator/validator.cpp",
                                 "submissions/accepted/reference.cpp",
                                 "submissions/wrong_answer/bottom_expanded.cpp",
                                 "submissions/wrong_answer/modulus_at_end.cpp",
                                 "submissions/wrong_answer/parity_swapped.cpp",
                                 "submissions/wrong_answer/start_row_column_swapped.cpp",
                                 "submissions/wrong_answer/sum_32bit.cpp"};
  for (const char* sample : {"01", "02"})
    for (const char* extension : {".in", ".ans", ".svg"})
      paths.insert(std::string("data/sample/") + sample + extension);
  for (int i = 1; i <= 20; ++i)
    for (const char* extension : {".in", ".ans"}) paths.insert("data/secret/" + zero_padded(i) + extension);
  return paths;
}

// A data set of one pair, 1.in and 1.out, in the new directory `dir`.
void write_pair(const fs::path& dir, const std::string& input, const std::string& answer) {
  fs::create_directories(dir);
  write_text(dir / "1.in", input);
  write_text(dir / "1.out", answer);
}

std::set<std::string> paths_of(const std::map<std::string, std::string>& files) {
  std::set<std::string> paths;
  for (const auto& [path, bytes] : files) paths.insert(path);
  return paths;
}

TEST_F(PackageTest, LegacyFollowsTheFormatsRules) {
  const auto files = package("legacy");
  std::set<std::string> expected = shared_paths();
  expected.insert(
      {"problem.yaml", "domjudge-problem.ini", "problem_statement/problem.en.tex", "problem_statement/problem.html"});
  EXPECT_EQ(paths_of(files), expected);

  // Names of at least two characters, letters and digits at both ends;
  // UTF-8 text without BOM or CR, ending with a newline.
  const std::regex name("[a-zA-Z0-9][a-zA-Z0-9_.-]*[a-zA-Z0-9]");
  for (const auto& [path, bytes] : files) {
    for (const auto& part : fs::path(path)) EXPECT_TRUE(std::regex_match(part.string(), name)) << path;
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << path;
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << path;
    EXPECT_EQ(bytes.back(), '\n') << path;
  }
  for (int i = 1; i <= 20; ++i) {
    const std::string secret = "data/secret/" + zero_padded(i);
    EXPECT_EQ(files.at(secret + ".in"), read_file(base_ / "data" / (std::to_string(i) + ".in")));
    EXPECT_EQ(files.at(secret + ".ans"), read_file(base_ / "data" / (std::to_string(i) + ".out")));
  }
  EXPECT_EQ(files.at("data/sample/01.in"), "2 2\n1 1 2 2\n");
  EXPECT_EQ(files.at("data/sample/01.ans"), "3\n");
  EXPECT_EQ(files.at("data/sample/02.in"), "5 5\n1 1 5 5\n");
  EXPECT_EQ(files.at("data/sample/02.ans"), "580\n");
  EXPECT_EQ(files.at("domjudge-problem.ini"), "timelimit = 1\n");
  // No problem_format_version: legacy is its default.
  EXPECT_EQ(yaml_keys("legacy"),
            "license=permission\nlimits.memory=1024\nlimits.output=8\nname=Hexagonal Paths\n"
            "rights_owner=hexpaths\nsource=hexpaths\nvalidation=default\n");
}

TEST_F(PackageTest, Format2025HasItsLayoutAndKeysAndSharesTheRest) {
  const auto files = package("current");
  std::set<std::string> expected = shared_paths();
  expected.insert({"problem.yaml", "statement/problem.en.tex", "problem.html"});
  EXPECT_EQ(paths_of(files), expected);
  const auto legacy = package("legacy");
  for (const std::string& path : shared_paths()) EXPECT_EQ(files.at(path), legacy.at(path)) << path;
  EXPECT_EQ(files.at("statement/problem.en.tex"), legacy.at("problem_statement/problem.en.tex"));
  EXPECT_EQ(files.at("problem.html"), legacy.at("problem_statement/problem.html"));

  const std::string keys = yaml_keys("current");
  const std::regex uuid("uuid=[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\n");
  EXPECT_TRUE(std::regex_search(keys, uuid)) << keys;
  EXPECT_EQ(std::regex_replace(keys, uuid, "uuid=U\n"),
            "license=permission\nlimits.memory=1024\nlimits.output=8\nlimits.time_limit=1\nname=Hexagonal Paths\n"
            "problem_format_version=2025-09\nrights_owner=hexpaths\nsource=hexpaths\ntype=pass-fail\nuuid=U\n");
}

// The uuid is SHA-256 over the test data as docs/packages.md says, computed here
// by Python's hashlib; it follows the data set and nothing else.
TEST_F(PackageTest, UuidIsTheDigestOfTheTestData) {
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
  EXPECT_NE(yaml.find(digest.out), std::string::npos) << digest.out << yaml;

  TempDir dir;
  fs::copy(base_ / "data", dir.path() / "data");
  const auto uuid_of = [&](const std::string& args) {
    fs::remove_all(dir.path() / "p");
    const RunResult result =
        run_shell(kHexpaths + " package --data data --format 2025-09 -o p " + args, dir.path(), dir.path() / "data");
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string text = read_file(dir.path() / "p/problem.yaml");
    return text.substr(text.find("uuid: "), 42);
  };
  const std::string same = uuid_of("--name 'Another name' --time-limit 3");
  EXPECT_EQ(same + "\n", digest.out);
  fs::remove(dir.path() / "data/20.in");
  fs::remove(dir.path() / "data/20.out");
  EXPECT_NE(uuid_of(""), same);
}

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
    write_text(dir / "name", row.name);
    const RunResult result =
        run_shell(kHexpaths + " package --data data -o p --name \"$(cat name)\"", dir.path(), dir.path() / "data");
    ASSERT_EQ(result.status, 0) << row.name << result.err;
    const RunResult yaml = run_shell(
        "/usr/bin/python3 -c 'import yaml; print(yaml.safe_load(open(\"p/problem.yaml\", "
        "encoding=\"utf-8\"))[\"name\"], "
        "end=\"\")'",
        dir.path(), dir.path() / "data");
    EXPECT_EQ(yaml.out, row.name) << yaml.err;
    const std::string tex = read_file(dir.path() / "p/problem_statement/problem.en.tex");
    EXPECT_EQ(tex.substr(0, tex.find('\n')), "\\problemname{" + row.latex + "}");
    const std::string html = read_file(dir.path() / "p/problem_statement/problem.html");
    EXPECT_NE(html.find("<title>" + row.html + "</title>"), std::string::npos) << row.name;
    EXPECT_NE(html.find("<h1>" + row.html + "</h1>"), std::string::npos) << row.name;
    EXPECT_EQ(run_shell("xmllint --noout p/problem_statement/problem.html", dir.path(), dir.path() / "data").status, 0);
  }
  for (const char* name : {"''", "\"$(printf 'a\\tb')\"", "\"$(printf 'a\\nb')\"", "\"$(printf 'a\\033[31m')\"",
                           "\"$(printf 'a\\177')\""}) {
    const RunResult refused =
        run_shell(kHexpaths + " package --data data -o q --name " + name, dir.path(), dir.path() / "data");
    EXPECT_EQ(refused.status, 2) << name;
    EXPECT_NE(refused.err.find("--name: a name without control characters, not empty"), std::string::npos)
        << refused.err;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "q"));
}

// The text of the LaTeX statement, read here with rules of this test's own:
// commands of the statement's subset replaced by what they print.
std::string latex_words(std::string tex) {
  tex.erase(0, tex.find('\n'));  // \problemname{...}
  const std::pair<std::regex, std::string> rules[] = {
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
  html = html.substr(html.find("</h1>") + 5);
  html = html.substr(0, html.find("<h2 id=\"samples\">"));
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
  text = std::regex_replace(text, std::regex(R"( ([,;:.)]))"), "$1");
  text = std::regex_replace(text, std::regex(R"(\( )"), "(");
  const std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

TEST_F(PackageTest, StatementFormsSayTheSameSentences) {
  const auto files = package("legacy");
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
  EXPECT_GT(tex.size(), 1400u);
}

TEST_F(PackageTest, HtmlStatementIsWellFormedAndSelfContainedWithBothSamples) {
  const RunResult lint = run("xmllint --noout legacy/problem_statement/problem.html");
  EXPECT_EQ(lint.status, 0) << lint.err;
  const std::string html = read_file(base_ / "legacy/problem_statement/problem.html");
  const auto files = package("legacy");
  for (const char* sample : {"01", "02"}) {
    const std::string stem = std::string("data/sample/") + sample;
    EXPECT_NE(html.find("<pre>" + files.at(stem + ".in") + "</pre>"), std::string::npos) << sample;
    EXPECT_NE(html.find("<pre>" + files.at(stem + ".ans") + "</pre>"), std::string::npos) << sample;
    const std::string& svg = files.at(stem + ".svg");
    EXPECT_NE(html.find(svg.substr(svg.find("<svg"))), std::string::npos) << sample;
  }
  // Nothing to fetch, nothing to run.
  for (const char* outside : {"src=", "href=", "<script", "<link", "url(", "@import"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
}

TEST_F(PackageTest, ZipHoldsTheDirectoryAndTheSameBytesAnywhere) {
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
      if (entry.back() == '/') {
        folders.insert(entry.substr(0, entry.size() - 1));
        continue;
      }
      std::string bytes(stat.size, '\0');
      zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
      zip_fclose(file);
      zipped[entry] = bytes;
    }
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
    const RunResult again = run(std::string("TZ=") + zone + " " + kHexpaths + " package --data data -o again.zip");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(read_file(base_ / "again.zip"), zip) << zone;
    fs::remove(base_ / "again.zip");
  }
  const RunResult stamps =
      run("/usr/bin/python3 -c 'import zipfile; print(sorted({i.date_time for i in "
          "zipfile.ZipFile(\"legacy.zip\").infolist()}))'");
  EXPECT_EQ(stamps.out, "[(2000, 1, 1, 0, 0, 0)]\n") << stamps.err;
}

TEST_F(PackageTest, ValidatorAcceptsTheDataAndRejectsEveryMutation) {
  for (const char* folder : {"legacy/data/secret", "legacy/data/sample"})
    for (const auto& entry : fs::directory_iterator(base_ / folder))
      if (entry.path().extension() == ".in") {
        EXPECT_EQ(validate(read_file(entry.path())), 42) << entry.path();
      }

  for (const auto& [text, error] : malformed_cases()) EXPECT_EQ(validate(text), 43) << text;
  // What judges' verification tries: spaces or newlines next to existing
  // ones, leading zeros, junk appended, an empty file, CR LF line ends; and
  // this task's bounds.
  const std::string valid = read_file(base_ / "legacy/data/secret/20.in");
  std::vector<std::string> mutations = {"",
                                        valid + "x",
                                        valid + "\n",
                                        valid + " ",
                                        "101 5\n1 1 1 1\n",
                                        "5 101\n1 1 1 1\n",
                                        std::regex_replace(valid, std::regex("\n"), "\r\n"),
                                        "5 5\r\n1 1 5 5\n",
                                        "5 5\n1 1 5 5\r\n"};
  for (std::size_t i = 0; i < valid.size(); ++i) {
    if (valid[i] == ' ' || valid[i] == '\n')
      for (const char* extra : {" ", "\n", "\r"}) mutations.push_back(valid.substr(0, i) + extra + valid.substr(i));
    if (i == 0 || valid[i - 1] == ' ' || valid[i - 1] == '\n')
      mutations.push_back(valid.substr(0, i) + "0" + valid.substr(i));
  }
  for (const std::string& mutation : mutations) EXPECT_EQ(validate(mutation), 43) << mutation;
}

// The reference is accepted and every wrong answer rejected on the secret
// data; the samples pass too. A mistake the data set cannot catch (see
// docs/data.md) passes everything.
TEST_F(PackageTest, SubmissionsGetTheirFoldersVerdicts) {
  const RunResult secret = run(kHexpaths + " judge --data legacy/data/secret -j 2 legacy/submissions");
  EXPECT_EQ(secret.status, 0) << secret.out << secret.err;
  const RunResult sample = run(kHexpaths + " judge --data legacy/data/sample legacy/submissions/accepted");
  EXPECT_EQ(sample.status, 0) << sample.out << sample.err;
  const RunResult uncaught =
      run(kHexpaths + " judge --data legacy/data/secret '" MISTAKES "/end_left_of_start_swapped.cpp'");
  EXPECT_EQ(uncaught.status, 0) << uncaught.out << uncaught.err;
}

// The files and folders in `dir`, by name.
std::set<std::string> listing(const fs::path& dir) {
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
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"data", "empty", "full", "plain", "text.zip"}));
  EXPECT_EQ(read_file(dir.path() / "text.zip"), "not a zip");
  EXPECT_EQ(listing(dir.path() / "full"), (std::set<std::string>{"notes"}));

  // An empty folder is filled; a trailing slash names a folder; .zip in
  // any case names an archive.
  for (const char* args : {"-o empty", "-o slashed/", "-o upper.ZIP", "-o mixed.Zip"})
    EXPECT_EQ(package(args).status, 0) << args;
  EXPECT_TRUE(fs::exists(dir.path() / "empty/problem.yaml"));
  EXPECT_TRUE(fs::exists(dir.path() / "slashed/problem.yaml"));
  EXPECT_EQ(read_file(dir.path() / "upper.ZIP").substr(0, 4), "PK\x03\x04");
  EXPECT_EQ(read_file(dir.path() / "mixed.Zip").substr(0, 4), "PK\x03\x04");

  // --force replaces an output whole, whatever it was.
  for (const char* args : {"-o full --force", "-o text.zip --force", "-o plain --force", "-o full/ --force"}) {
    const RunResult result = package(args);
    EXPECT_EQ(result.status, 0) << args << result.err;
  }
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
  write_pair(dir.path() / "crlf", "5 5\r\n1 1 5 5\r\n", "580\n");
  write_pair(dir.path() / "bad", "5 5\n1 1 5 5\n", "581\n");
  const std::pair<std::string, std::string> table[] = {
      {"--data bad -o out",
       "hexpaths: bad: 1.out: wrong answer: expected 580, found 581\n"
       "hexpaths: bad: the data set has 1 failing pair; see hexpaths check\n"},
      {"--data crlf -o out.zip", "hexpaths: crlf: 1.in: CR LF line ends; a problem package takes LF only\n"},
  };
  for (const auto& [args, err] : table) {
    const RunResult result = run_shell(kHexpaths + " package " + args, dir.path(), dir.path() / "bad");
    EXPECT_EQ(result.status, 1) << args;
    EXPECT_EQ(result.err, err) << args;
  }
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"bad", "crlf"}));
}

}  // namespace
