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

}  // namespace hexpaths
