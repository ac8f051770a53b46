#include "hexpaths/data_set.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace hexpaths {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_number(const std::string& name) { return !name.empty() && std::all_of(name.begin(), name.end(), is_digit); }

// Numbers by value, then the rest by text.
struct CaseOrder {
  static auto key(const std::string& name) {
    if (!is_number(name)) return std::make_tuple(1, std::string_view(), std::string_view(name));
    const std::size_t first = std::min(name.find_first_not_of('0'), name.size() - 1);
    const std::string_view digits = std::string_view(name).substr(first);
    // Equal-length digit strings compare as their values; shorter is smaller.
    return std::make_tuple(0, digits, std::string_view(name));
  }
  bool operator()(const std::string& x, const std::string& y) const {
    const auto [x_kind, x_digits, x_name] = key(x);
    const auto [y_kind, y_digits, y_name] = key(y);
    if (x_kind != y_kind) return x_kind < y_kind;
    if (x_digits.size() != y_digits.size()) return x_digits.size() < y_digits.size();
    return std::tie(x_digits, x_name) < std::tie(y_digits, y_name);
  }
};

}  // namespace

bool is_case_name(const std::string& name) {
  const auto allowed = [](char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c == '.';
  };
  return !name.empty() && name[0] != '-' && name[0] != '.' && std::all_of(name.begin(), name.end(), allowed);
}

std::variant<std::vector<DataSetEntry>, DataSetError> list_data_set(const std::string& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, DataSetEntry, CaseOrder> entries;
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string name = file.substr(0, dot), extension = file.substr(dot + 1);
    if (!is_case_name(name) || (extension != "in" && extension != "out" && extension != "ans")) continue;
    DataSetEntry& entry = entries[name];
    entry.name = name;
    (extension == "in" ? entry.has_in : extension == "out" ? entry.has_out : entry.has_ans) = true;
  }
  if (error) return DataSetError{error.message()};
  std::vector<DataSetEntry> listed;
  listed.reserve(entries.size());
  for (auto& [name, entry] : entries) listed.push_back(std::move(entry));
  return listed;
}

}  // namespace hexpaths
