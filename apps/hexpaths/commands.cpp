#include "commands.hpp"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <variant>

#include "hexpaths/case_files.hpp"
#include "hexpaths/case_reader.hpp"
#include "hexpaths/case_text.hpp"
#include "hexpaths/count.hpp"
#include "hexpaths/limits.hpp"
#include "hexpaths/svg.hpp"

namespace hexpaths::commands {
namespace {

namespace fs = std::filesystem;

// No valid case or answer file comes near this size; reading stops there so
// that a wrong file (a device, a huge log) cannot stall or exhaust memory.
constexpr std::size_t kMaxFileBytes = 4096;

// Counts sweeping fewer cells than this end well within a second: no need
// to watch the clock.
constexpr std::int64_t kProgressCells = 500'000'000;

struct Text {
  std::string name;  // as shown in messages
  std::string bytes;
};

// Reads `file` (kStdin: io.in) whole; on failure says why in *why, or on
// io.err when why is null.
std::optional<Text> read_text(const std::string& file, Streams io, std::string* why = nullptr) {
  const bool from_stdin = file == kStdin;
  Text text{from_stdin ? "<stdin>" : file, {}};
  char buffer[kMaxFileBytes + 1];
  std::size_t size = 0;
  std::string reason;
  if (from_stdin) {
    io.in.read(buffer, sizeof buffer);
    size = static_cast<std::size_t>(io.in.gcount());
    if (io.in.bad()) reason = "read error";
  } else if (std::FILE* stream = std::fopen(file.c_str(), "rb"); stream == nullptr) {
    reason = std::strerror(errno);
  } else {
    size = std::fread(buffer, 1, sizeof buffer, stream);
    if (std::ferror(stream)) reason = std::strerror(errno);
    std::fclose(stream);
  }
  if (reason.empty() && size > kMaxFileBytes)
    reason = "more than " + std::to_string(kMaxFileBytes) + " bytes, far more than a case file holds";
  if (reason.empty()) {
    text.bytes.assign(buffer, size);
    return text;
  }
  if (why != nullptr)
    *why = reason;
  else
    io.err << "hexpaths: cannot read " << text.name << ": " << reason << '\n';
  return std::nullopt;
}

std::string located(const std::string& name, const ReadError& error) {
  return name + (error.line > 0 ? ":" + std::to_string(error.line) : "") + ": " + error.message;
}

// The case in `file`, read strictly; on malformed input says why on io.err
// and leaves `status` at kBadInput.
std::optional<Case> read_case_file(const std::string& file, Streams io, int& status) {
  const std::optional<Text> text = read_text(file, io);
  if (!text) {
    status = kFailed;
    return std::nullopt;
  }
  const auto result = read_case(text->bytes);
  if (const auto* error = std::get_if<ReadError>(&result)) {
    io.err << "hexpaths: " << located(text->name, *error) << '\n';
    status = kBadInput;
    return std::nullopt;
  }
  return std::get<Case>(result);
}

// Draws a progress line on io.err once a count has run for a second, and
// redraws it when the percentage changes; erases it at the end.
class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& err) : err_(err) {}
  ~ProgressLine() {
    if (shown_ >= 0) err_ << "\r\033[K" << std::flush;
  }
  void operator()(std::int64_t done, std::int64_t total) {
    const int percent = static_cast<int>(100 * done / total);
    if (percent == shown_ || std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
    shown_ = percent;
    err_ << "\rhexpaths: counting, " << percent << "% of the columns swept" << std::flush;
  }

 private:
  std::ostream& err_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int shown_ = -1;
};

}  // namespace

int solve(const std::string& file, Streams io, bool show_progress) {
  int status = kSuccess;
  const std::optional<Case> k = read_case_file(file, io, status);
  if (!k) return status;
  if (const auto error = check_count_limits(*k)) {
    io.err << "hexpaths: " << located(file == kStdin ? "<stdin>" : file, *error) << '\n';
    return kBadInput;
  }
  std::uint32_t answer;
  if (show_progress && swept_cells(*k, kProgressCells) > kProgressCells) {
    ProgressLine progress(io.err);
    answer = count_paths(*k, std::ref(progress));
  } else {
    answer = count_paths(*k);
  }
  io.out << answer_text(answer) << std::flush;
  return kSuccess;
}

int check(const std::string& dir, Streams io) {
  // Case numbers, ordered numerically, and which of their two files exist.
  std::map<std::pair<std::size_t, std::string>, std::pair<bool, bool>> cases;
  const std::regex case_file("([1-9][0-9]*)\\.(in|out)");
  std::error_code error;
  for (fs::directory_iterator entry(dir, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    std::smatch match;
    if (!std::regex_match(name, match, case_file)) continue;
    auto& [has_in, has_out] = cases[{match[1].length(), match[1].str()}];
    (match[2] == "in" ? has_in : has_out) = true;
  }
  if (error) {
    io.err << "hexpaths: cannot read " << dir << ": " << error.message() << '\n';
    return kFailed;
  }

  int passed = 0, failed = 0;
  for (const auto& [key, files] : cases) {
    const std::string& number = key.second;
    const std::string in_name = number + ".in", out_name = number + ".out";
    const std::string in_path = (fs::path(dir) / in_name).string(), out_path = (fs::path(dir) / out_name).string();
    const auto fail = [&](const std::string& message) {
      io.out << message << '\n';
      ++failed;
    };
    if (!files.first) {
      fail(out_name + ": no " + in_name);
      continue;
    }
    if (!files.second) {
      fail(in_name + ": missing " + out_name);
      continue;
    }
    std::string why;
    const std::optional<Text> input = read_text(in_path, io, &why);
    if (!input) {
      fail(in_name + ": cannot read: " + why);
      continue;
    }
    const std::optional<Text> output = read_text(out_path, io, &why);
    if (!output) {
      fail(out_name + ": cannot read: " + why);
      continue;
    }
    const auto k = read_case(input->bytes);
    if (const auto* bad = std::get_if<ReadError>(&k)) {
      fail(located(in_name, *bad));
      continue;
    }
    if (const auto over = check_count_limits(std::get<Case>(k))) {
      fail(located(in_name, *over));
      continue;
    }
    const auto found = read_answer(output->bytes);
    if (const auto* bad = std::get_if<ReadError>(&found)) {
      fail(located(out_name, *bad));
      continue;
    }
    const std::uint32_t expected = count_paths(std::get<Case>(k));
    if (std::get<std::int64_t>(found) != expected) {
      fail(out_name + ": wrong answer: expected " + std::to_string(expected) + ", found " +
           std::to_string(std::get<std::int64_t>(found)));
      continue;
    }
    ++passed;
  }
  if (cases.empty()) io.out << dir << ": no N.in or N.out files\n";
  io.out << passed << " passed, " << failed << " failed\n" << std::flush;
  return passed > 0 && failed == 0 ? kSuccess : kFailed;
}

int draw(const std::string& file, const std::string& output, Streams io) {
  int status = kSuccess;
  const std::optional<Case> k = read_case_file(file, io, status);
  if (!k) return status;
  if (k->n > kMaxDrawnSide || k->m > kMaxDrawnSide) {
    io.err << "hexpaths: " << (file == kStdin ? "<stdin>" : file) << ": cannot draw a " << k->n << " x " << k->m
           << " grid: the largest drawn grid is " << kMaxDrawnSide << " x " << kMaxDrawnSide << '\n';
    return kBadInput;
  }
  const std::string svg = render_svg(*k);
  if (output.empty()) {
    io.out << svg << std::flush;
    return kSuccess;
  }
  try {
    write_file(output, svg);
  } catch (const FileError& error) {
    io.err << "hexpaths: " << error.what() << '\n';
    return kFailed;
  }
  return kSuccess;
}

}  // namespace hexpaths::commands
