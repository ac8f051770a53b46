// hexpaths package on hexgen's data set: the layout and the format's rules,
// the zip against the directory, and the packaged programs compiled with g++
// and run: the validator on valid and malformed inputs, the submissions
// through hexpaths judge.
#include <gtest/gtest.h>
#include <zip.h>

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

// One package of hexgen's data set, made once for the suite.
class PackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps two runs of the suite on one machine from sharing a
    // directory; the removal clears anything left under the same name.
    base_ = fs::temp_directory_path() / ("hexpaths_package_" + std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_ / "data");
    // Commands run with base_ as working directory, so hexgen writes its pairs into data;
    // FollowsTheFormatsRules later reads them back as data/N.in and data/N.out.
    ASSERT_EQ(run("cd data && '" HEXGEN_PATH "'").status, 0);
    const RunResult directory = run("'" HEXPATHS_PATH "' package --data data -o pkg");
    ASSERT_EQ(directory.status, 0) << directory.err;
    // 56 is 10 fixed files, 2 samples times 3 extensions and 20 secret cases times 2 extensions:
    // 10 + 6 + 40.
    EXPECT_EQ(directory.out, "wrote pkg: 56 files, 20 secret cases\n");
    // The archive comes from the same data set as pkg, so ZipHoldsTheDirectory can compare the two
    // entry by entry.
    ASSERT_EQ(run("'" HEXPATHS_PATH "' package --data data -o pkg.zip").status, 0);
    // Compiled once here, since validate runs ./validator for every input and mutation.
    const RunResult build =
        run("g++ -O2 -std=gnu++20 -o validator pkg/input_validators/hexpaths_validator/validator.cpp");
    ASSERT_EQ(build.status, 0) << build.err;
  }
  static void TearDownTestSuite() { fs::remove_all(base_); }

  static RunResult run(const std::string& command) {
    // The output directory sits beside base_ rather than inside it, so nothing it holds appears
    // under pkg or in the package listings.
    fs::create_directories(base_.parent_path() / (base_.filename().string() + "_out"));
    return run_shell(command, base_, base_.parent_path() / (base_.filename().string() + "_out"));
  }

  // Exit status of the validator on `input`.
  static int validate(const std::string& input) {
    // The single input file is overwritten on each call and fed to the validator on standard
    // input.
    write_text(base_ / "input", input);
    return run("./validator < input").status;
  }

  // Every file of the package directory, by path inside it.
  static std::map<std::string, std::string> package() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(base_ / "pkg"))
      if (entry.is_regular_file())
        files[entry.path().lexically_relative(base_ / "pkg").string()] = read_file(entry.path());
    return files;
  }

  static fs::path base_;
};

fs::path PackageTest::base_;

TEST_F(PackageTest, FollowsTheFormatsRules) {
  const auto files = package();
  std::set<std::string> names;
  for (const auto& [path, bytes] : files) names.insert(path);
  std::set<std::string> expected = {"problem.yaml",
                                    "domjudge-problem.ini",
                                    "problem_statement/problem.en.tex",
                                    "input_validators/hexpaths_validator/validator.cpp",
                                    "submissions/accepted/reference.cpp",
                                    "submissions/wrong_answer/bottom_expanded.cpp",
                                    "submissions/wrong_answer/modulus_at_end.cpp",
                                    "submissions/wrong_answer/parity_swapped.cpp",
                                    "submissions/wrong_answer/start_row_column_swapped.cpp",
                                    "submissions/wrong_answer/sum_32bit.cpp"};
  for (const char* sample : {"01", "02"})
    for (const char* extension : {".in", ".ans", ".svg"})
      expected.insert(std::string("data/sample/") + sample + extension);
  for (int i = 1; i <= 20; ++i)
    for (const char* extension : {".in", ".ans"})
      expected.insert("data/secret/" + std::string(i < 10 ? 1 : 0, '0') + std::to_string(i) + extension);
  EXPECT_EQ(names, expected);

  // Names of at least two characters, letters and digits at both ends;
  // UTF-8 text without BOM or CR, ending with a newline.
  const std::regex name("[a-zA-Z0-9][a-zA-Z0-9_.-]*[a-zA-Z0-9]");
  for (const auto& [path, bytes] : files) {
    // Every path component is matched, directories included, so a one-character name or one ending
    // in an underscore fails.
    for (const auto& part : fs::path(path)) EXPECT_TRUE(std::regex_match(part.string(), name)) << path;
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << path;
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << path;
    EXPECT_EQ(bytes.back(), '\n') << path;
  }
  for (int i = 1; i <= 20; ++i) {
    const std::string secret = "data/secret/" + std::string(i < 10 ? 1 : 0, '0') + std::to_string(i);
    // Secret case NN is hexgen's N.in unchanged, and its answer is hexgen's N.out renamed to .ans.
    EXPECT_EQ(files.at(secret + ".in"), read_file(base_ / "data" / (std::to_string(i) + ".in")));
    EXPECT_EQ(files.at(secret + ".ans"), read_file(base_ / "data" / (std::to_string(i) + ".out")));
  }
  EXPECT_EQ(files.at("data/sample/01.in"), "2 2\n1 1 2 2\n");
  EXPECT_EQ(files.at("data/sample/01.ans"), "3\n");
  EXPECT_EQ(files.at("data/sample/02.in"), "5 5\n1 1 5 5\n");
  EXPECT_EQ(files.at("data/sample/02.ans"), "580\n");
  EXPECT_EQ(files.at("domjudge-problem.ini"), "timelimit = 1\n");
  EXPECT_NE(files.at("problem_statement/problem.en.tex").find("\\problemname{Hexagonal Paths}"), std::string::npos);

  // The YAML is parsed rather than compared as text, so only these four values are fixed and their
  // formatting is free.
  const RunResult yaml =
      run("/usr/bin/python3 -c 'import sys, yaml; p = yaml.safe_load(open(\"pkg/problem.yaml\")); "
          "print(p[\"name\"], p[\"license\"], p[\"validation\"], p[\"limits\"][\"memory\"])'");
  EXPECT_EQ(yaml.status, 0) << yaml.err;
  EXPECT_EQ(yaml.out, "Hexagonal paths permission default 1024\n");
}

TEST_F(PackageTest, ZipHoldsTheDirectory) {
  int error = 0;
  zip_t* archive = zip_open((base_ / "pkg.zip").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr) << error;
  std::map<std::string, std::string> zipped;
  std::set<std::string> folders;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    ASSERT_EQ(zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat), 0);
    const std::string name = stat.name;
    // Names ending in a slash are directory entries; the slash is dropped so they compare with
    // relative directory paths.
    if (name.back() == '/') {
      folders.insert(name.substr(0, name.size() - 1));
      continue;
    }
    // The buffer is sized from the entry's stat, and the read must fill it exactly.
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
    zip_fclose(file);
    zipped[name] = bytes;
  }
  // zip_discard closes the archive, which was opened read-only, without writing anything.
  zip_discard(archive);
  // Map equality checks names and contents together: no file is missing, extra or different.
  EXPECT_EQ(zipped, package());
  std::set<std::string> directories;
  for (const auto& entry : fs::recursive_directory_iterator(base_ / "pkg"))
    if (entry.is_directory()) directories.insert(entry.path().lexically_relative(base_ / "pkg").string());
  // Each directory of pkg must have its own explicit entry in the archive, and the archive holds
  // no other folder entries.
  EXPECT_EQ(folders, directories);

  // The same data set gives the same archive, byte for byte.
  ASSERT_EQ(run("'" HEXPATHS_PATH "' package --data data -o again.zip").status, 0);
  // A second packaging run must give identical bytes, so entry order and any stored times cannot
  // vary between runs.
  EXPECT_EQ(read_file(base_ / "again.zip"), read_file(base_ / "pkg.zip"));
}

TEST_F(PackageTest, ValidatorAcceptsTheDataAndRejectsEveryMutation) {
  for (const char* folder : {"pkg/data/secret", "pkg/data/sample"})
    for (const auto& entry : fs::directory_iterator(base_ / folder))
      if (entry.path().extension() == ".in") {
        // 42 is the accept code and 43 the reject code for input validators in this format.
        EXPECT_EQ(validate(read_file(entry.path())), 42) << entry.path();
      }

  // Only the exit code is checked here; the error text paired with each case goes unused.
  for (const auto& [text, error] : malformed_cases()) EXPECT_EQ(validate(text), 43) << text;
  // What judges' verification tries: spaces or newlines next to existing
  // ones, leading zeros, junk appended, an empty file; and this task's bounds.
  const std::string valid = read_file(base_ / "pkg/data/secret/20.in");
  // A dimension of 101 in either place must be rejected even though the rest of the file is well
  // formed.
  std::vector<std::string> mutations = {"",          valid + "x",        valid + "\n",
                                        valid + " ", "101 5\n1 1 1 1\n", "5 101\n1 1 1 1\n"};
  // Each space or newline gets a duplicate space or newline inserted before it, and each token
  // start gets a leading zero: "5 5\n" yields "05 5\n" and "5 05\n".
  for (std::size_t i = 0; i < valid.size(); ++i) {
    if (valid[i] == ' ' || valid[i] == '\n')
      for (const char* extra : {" ", "\n"}) mutations.push_back(valid.substr(0, i) + extra + valid.substr(i));
    if (i == 0 || valid[i - 1] == ' ' || valid[i - 1] == '\n')
      mutations.push_back(valid.substr(0, i) + "0" + valid.substr(i));
  }
  for (const std::string& mutation : mutations) EXPECT_EQ(validate(mutation), 43) << mutation;
}

// The reference is accepted and every wrong answer rejected on the secret
// data; the samples pass too. A mistake the data set cannot catch (see the
// README) passes everything.
TEST_F(PackageTest, SubmissionsGetTheirFoldersVerdicts) {
  // Exit status 0 means each submission got the verdict of its folder; -j 2 judges two at a time.
  const RunResult secret = run("'" HEXPATHS_PATH "' judge --data pkg/data/secret -j 2 pkg/submissions");
  EXPECT_EQ(secret.status, 0) << secret.out << secret.err;
  const RunResult sample = run("'" HEXPATHS_PATH "' judge --data pkg/data/sample pkg/submissions/accepted");
  EXPECT_EQ(sample.status, 0) << sample.out << sample.err;
  // This submission lies outside the package, so it is not judged with the others, and it is
  // expected to pass the secret data.
  const RunResult uncaught =
      run("'" HEXPATHS_PATH "' judge --data pkg/data/secret '" PACKAGE_TESTS "/end_left_of_start_swapped.cpp'");
  EXPECT_EQ(uncaught.status, 0) << uncaught.out << uncaught.err;
}

// Each failing invocation must exit with 1, print exactly one fixed message and leave no output
// path behind.
TEST(PackageCommandTest, WritesNothingWhenItCannot) {
  TempDir dir;
  fs::create_directories(dir.path() / "data");
  write_text(dir / "data/1.in", "5 5\n1 1 5 5\n");
  write_text(dir / "data/1.out", "580\n");
  fs::create_directories(dir.path() / "crlf");
  // The input has CRLF line ends while its answer is right, so only the line ends can cause the
  // failure.
  write_text(dir / "crlf/1.in", "5 5\r\n1 1 5 5\r\n");
  write_text(dir / "crlf/1.out", "580\n");
  fs::create_directories(dir.path() / "bad");
  write_text(dir / "bad/1.in", "5 5\n1 1 5 5\n");
  // 581 is one off the 580 that 5 5 / 1 1 5 5 gives, so packaging must refuse a data set that
  // fails its check.
  write_text(dir / "bad/1.out", "581\n");
  fs::create_directories(dir.path() / "full");
  // A non-empty directory named full makes -o full an existing target that packaging must not
  // touch.
  write_text(dir / "full/notes", "x");
  const std::pair<std::string, std::string> table[] = {
      {"--data bad -o out",
       "hexpaths: bad: 1.out: wrong answer: expected 580, found 581\n"
       "hexpaths: bad: the data set has 1 failing pair; see hexpaths check\n"},
      {"--data crlf -o out.zip", "hexpaths: crlf: 1.in: CR LF line ends; a problem package takes LF only\n"},
      {"--data data -o full", "hexpaths: cannot write full: exists and is not an empty directory\n"},
      {"--data data -o no/such/out", "hexpaths: cannot write no/such/out: No such file or directory\n"},
  };
  for (const auto& [args, err] : table) {
    // Each command runs in dir, so relative output paths such as out and no/such/out resolve
    // inside it.
    const RunResult result = run_shell("'" HEXPATHS_PATH "' package " + args, dir.path(), dir.path() / "data");
    EXPECT_EQ(result.status, 1) << args;
    EXPECT_EQ(result.err, err) << args;
  }
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.insert(entry.path().filename().string());
  // Only the four input directories remain: no out, out.zip or partial files were created by any
  // failing run.
  EXPECT_EQ(left, (std::set<std::string>{"bad", "crlf", "data", "full"}));
}

}  // namespace
