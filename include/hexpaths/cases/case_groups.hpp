// Loading the cases a command works on: every pair of a data set, checked,
// or a problem package's groups (its samples, then its secret cases), with
// the one spelling of the groups' folders that the package writer uses too.
//
// Checked by the judge tests (a package's samples first, each case named
// with its group; a missing, empty or failing data set refused) and the
// package tests (a failing data set writes nothing).
#pragma once

#include <string>
#include <vector>

#include "hexpaths/cases/data_set.hpp"
#include "hexpaths/failure.hpp"

namespace hexpaths {

// The groups of a problem package's data, in the order judges run them, and
// the folder of each inside the package.
inline constexpr const char* kSampleGroup = "sample";
inline constexpr const char* kSecretGroup = "secret";
inline constexpr const char* kPackageGroups[] = {kSampleGroup, kSecretGroup};
// "data/<group>". Complexity: O(1).
std::string group_folder(const std::string& group);

// Every case of the data set in `dir`, in case order, each checked with
// check_pair. Fails with kFile ("cannot read DIR: REASON") when the
// directory cannot be listed, and with kFinding when a pair fails (a line
// "DIR: PROBLEM" for each, then "DIR: the data set has N failing pairs;
// see hexpaths check") or there is none ("DIR: no cases (NAME.in with
// NAME.out or NAME.ans)"). Complexity: check_pair for every pair.
Result<std::vector<CheckedCase>> load_checked_cases(const std::string& dir);

// A case and the group it belongs to ("" for a plain data set).
struct GroupCase {
  CheckedCase checked;
  std::string group;
  // "group/NAME", or NAME without a group, shown safely.
  std::string shown_name() const;
};

// The cases of `data`: a package's samples, then its secret cases, when it
// has both group folders; else the data set in `data` itself. Fails as
// load_checked_cases does, on the first group that fails.
// Complexity: check_pair for every pair.
Result<std::vector<GroupCase>> load_cases(const std::string& data);

}  // namespace hexpaths
