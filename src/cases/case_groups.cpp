// Loading data sets and packages' groups, every failing pair named.
#include "hexpaths/cases/case_groups.hpp"

#include <filesystem>
#include <utility>

#include "hexpaths/cases/shown.hpp"

namespace hexpaths {

std::string group_folder(const std::string& group) { return "data/" + group; }

std::string GroupCase::shown_name() const { return shown(group.empty() ? checked.name : group + "/" + checked.name); }

Result<std::vector<CheckedCase>> load_checked_cases(const std::string& dir) {
  const auto listing = list_data_set(dir);
  if (const auto* error = std::get_if<DataSetError>(&listing))
    return Failure{FailureKind::kFile, "cannot read " + shown(dir) + ": " + error->reason};
  std::vector<CheckedCase> cases;
  std::string problems;
  int failing = 0;
  for (const DataSetEntry& entry : std::get<std::vector<DataSetEntry>>(listing)) {
    auto checked = check_pair(dir, entry);
    if (auto* problem = std::get_if<std::string>(&checked)) {
      problems += shown(dir) + ": " + *problem + '\n';
      ++failing;
    } else {
      cases.push_back(std::move(std::get<CheckedCase>(checked)));
    }
  }
  if (failing > 0)
    return Failure{FailureKind::kFinding, problems + shown(dir) + ": the data set has " + std::to_string(failing) +
                                              " failing pair" + (failing == 1 ? "" : "s") + "; see hexpaths check"};
  if (cases.empty())
    return Failure{FailureKind::kFinding, shown(dir) + ": no cases (NAME.in with NAME.out or NAME.ans)"};
  return cases;
}

Result<std::vector<GroupCase>> load_cases(const std::string& data) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> groups;  // (group, directory)
  std::error_code error;
  for (const char* group : kPackageGroups) {
    const fs::path folder = fs::path(data) / group_folder(group);
    if (fs::is_directory(folder, error)) groups.emplace_back(group, folder.string());
  }
  if (groups.size() != std::size(kPackageGroups)) groups = {{"", data}};
  std::vector<GroupCase> cases;
  for (const auto& [group, directory] : groups) {
    auto loaded = load_checked_cases(directory);
    if (!loaded) return loaded.failure();
    for (CheckedCase& c : *loaded) cases.push_back({std::move(c), group});
  }
  return cases;
}

}  // namespace hexpaths
