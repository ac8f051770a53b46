#include "hexpaths/cases/data_set.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <tuple>

#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/case_reader.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/count/count.hpp"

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

namespace {

// What is wrong with a pair, as one line that names the file.
struct Problem {
  std::string line;
};

// The bytes of `dir`/`file`, or why they cannot be had.
std::variant<std::string, Problem> read_pair_file(const std::string& dir, const std::string& file) {
  auto text = read_file_bounded(dir + "/" + file, kMaxCaseFileBytes, true);
  if (auto* bytes = std::get_if<std::string>(&text)) return std::move(*bytes);
  const ReadFailure& failure = std::get<ReadFailure>(text);
  const std::string name = shown(file);
  switch (failure.kind) {
    case ReadFailure::kNotRegular:
      return Problem{name + ": not a regular file"};
    case ReadFailure::kTooLarge:
      return Problem{name + ": " + failure.reason + ", far more than a case file holds"};
    case ReadFailure::kUnreadable:
      break;
  }
  return Problem{name + ": cannot read: " + failure.reason};
}

struct Answer {
  std::string bytes;
  std::int64_t value;
};

// The answer in `dir`/`file`, or what is wrong with it.
std::variant<Answer, Problem> read_pair_answer(const std::string& dir, const std::string& file) {
  auto bytes = read_pair_file(dir, file);
  if (auto* problem = std::get_if<Problem>(&bytes)) return std::move(*problem);
  const auto answer = read_answer(std::get<std::string>(bytes));
  if (const auto* error = std::get_if<ReadError>(&answer)) return Problem{located(shown(file), *error)};
  return Answer{std::move(std::get<std::string>(bytes)), std::get<std::int64_t>(answer)};
}

}  // namespace

std::variant<CheckedCase, std::string> check_pair(const std::string& dir, const DataSetEntry& entry) {
  const std::string in = entry.name + ".in", out = entry.name + ".out", ans = entry.name + ".ans";
  if (!entry.has_in) return shown(entry.has_out ? out : ans) + ": no " + shown(in);
  if (!entry.has_out && !entry.has_ans) return shown(in) + ": missing " + shown(out) + " or " + shown(ans);

  auto input = read_pair_file(dir, in);
  if (const auto* problem = std::get_if<Problem>(&input)) return problem->line;
  std::optional<Answer> found;  // NAME.out's, else NAME.ans's
  for (const auto& [present, file] : {std::pair{entry.has_out, out}, std::pair{entry.has_ans, ans}}) {
    if (!present) continue;
    auto answer = read_pair_answer(dir, file);
    if (const auto* problem = std::get_if<Problem>(&answer)) return problem->line;
    const std::int64_t value = std::get<Answer>(answer).value;
    if (found && found->value != value)
      return shown(ans) + ": answer " + std::to_string(value) + " differs from " + shown(out) + "'s " +
             std::to_string(found->value);
    if (!found) found = std::move(std::get<Answer>(answer));
  }

  const auto k = read_case(std::get<std::string>(input));
  if (const auto* error = std::get_if<ReadError>(&k)) return located(shown(in), *error);
  if (const auto error = check_case_limits(std::get<Case>(k))) return located(shown(in), *error);
  const std::uint32_t expected = count_paths(std::get<Case>(k));
  if (found->value != expected)
    return shown(entry.has_out ? out : ans) + ": wrong answer: expected " + std::to_string(expected) + ", found " +
           std::to_string(found->value);
  return CheckedCase{entry.name, dir + "/" + in, std::move(std::get<std::string>(input)), std::move(found->bytes)};
}

}  // namespace hexpaths
