// Finding the case pairs of a data set: every NAME.in with its answer in
// NAME.out or NAME.ans, as this generator and judges' problem packages name
// them (1.in / 1.out, or 01.in / 01.ans).
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace hexpaths {

// The files of one NAME found in a data set directory.
struct DataSetEntry {
  std::string name;  // NAME, without extension
  bool has_in = false;
  bool has_out = false;  // NAME.out
  bool has_ans = false;  // NAME.ans
};

// The directory listing that failed, with the system's reason.
struct DataSetError {
  std::string reason;
};

// True when `name` may name a case: letters, digits, '_', '-' and '.',
// starting with a letter, a digit or '_' (the names that problem packages
// allow). Complexity: O(name size).
bool is_case_name(const std::string& name);

// Every NAME of `dir` that has one of NAME.in, NAME.out or NAME.ans, with
// is_case_name(NAME): names that are numbers first, by value (equal values
// by text: 001, 01, 1), then the rest by text. Entries with an
// answer but no input are listed too, so that a checker can name them.
// Other files are ignored. Complexity: O(files × log files).
std::variant<std::vector<DataSetEntry>, DataSetError> list_data_set(const std::string& dir);

// A case of a data set that passed check_pair.
struct CheckedCase {
  std::string name;        // NAME of NAME.in
  std::string input_path;  // dir/NAME.in
  std::string input;       // its bytes
  std::string answer;      // the bytes of NAME.out, or of NAME.ans when there is no NAME.out
};

// The pair of `entry` in `dir` with the bytes it was checked with, or what
// is wrong with it, as one line naming the file: both files must be
// readable regular files of at most kMaxCaseFileBytes, the case valid and
// within the count's limits, the answers (both, when NAME.out and NAME.ans
// exist) equal to the count. Complexity: reading the files, and the count.
std::variant<CheckedCase, std::string> check_pair(const std::string& dir, const DataSetEntry& entry);

}  // namespace hexpaths
