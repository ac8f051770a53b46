#include "commands.hpp"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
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

struct NamedCase {
  Case k;
  std::string name;  // of the file, as shown in messages
};

// The case in `file`, read strictly. On failure says why on io.err and sets
// `status`: kFailed when the file cannot be read, kBadInput when malformed.
std::optional<NamedCase> read_case_file(const std::string& file, Streams io, int& status) {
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
  return NamedCase{std::get<Case>(result), text->name};
}

// Flushes io.out; a failed write there is as loud as one into a file.
int finish_output(Streams io) {
  if (io.out.flush()) return kSuccess;
  io.err << "hexpaths: cannot write standard output\n";
  return kFailed;
}

// What is wrong with the pair `number`.in / `number`.out of `dir`, or
// nothing when it passes.
std::optional<std::string> check_pair(const std::string& dir, const std::string& number, bool has_in, bool has_out,
                                      Streams io) {
  const std::string in_name = number + ".in", out_name = number + ".out";
  if (!has_in) return out_name + ": no " + in_name;
  if (!has_out) return in_name + ": missing " + out_name;
  std::string why;
  const std::optional<Text> input = read_text((fs::path(dir) / in_name).string(), io, &why);
  if (!input) return in_name + ": cannot read: " + why;
  const std::optional<Text> output = read_text((fs::path(dir) / out_name).string(), io, &why);
  if (!output) return out_name + ": cannot read: " + why;

  const auto k = read_case(input->bytes);
  if (const auto* error = std::get_if<ReadError>(&k)) return located(in_name, *error);
  if (const auto error = check_count_limits(std::get<Case>(k))) return located(in_name, *error);
  const auto found = read_answer(output->bytes);
  if (const auto* error = std::get_if<ReadError>(&found)) return located(out_name, *error);
  const std::uint32_t expected = count_paths(std::get<Case>(k));
  if (std::get<std::int64_t>(found) != expected)
    return out_name + ": wrong answer: expected " + std::to_string(expected) + ", found " +
           std::to_string(std::get<std::int64_t>(found));
  return std::nullopt;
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
  const std::optional<NamedCase> input = read_case_file(file, io, status);
  if (!input) return status;
  if (const auto error = check_count_limits(input->k)) {
    io.err << "hexpaths: " << located(input->name, *error) << '\n';
    return kBadInput;
  }
  std::uint32_t answer;
  if (show_progress && swept_cells(input->k, kProgressCells) > kProgressCells) {
    ProgressLine progress(io.err);
    answer = count_paths(input->k, std::ref(progress));
  } else {
    answer = count_paths(input->k);
  }
  io.out << answer_text(answer);
  return finish_output(io);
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
  for (const auto& [number, files] : cases) {
    if (const auto failure = check_pair(dir, number.second, files.first, files.second, io)) {
      io.out << *failure << '\n';
      ++failed;
    } else {
      ++passed;
    }
  }
  if (cases.empty()) io.out << dir << ": no N.in or N.out files\n";
  io.out << passed << " passed, " << failed << " failed\n";
  if (finish_output(io) != kSuccess) return kFailed;
  return passed > 0 && failed == 0 ? kSuccess : kFailed;
}

int draw(const std::string& file, const std::string& output, Streams io) {
  int status = kSuccess;
  const std::optional<NamedCase> input = read_case_file(file, io, status);
  if (!input) return status;
  const Case& k = input->k;
  if (k.n > kMaxDrawnSide || k.m > kMaxDrawnSide) {
    io.err << "hexpaths: " << input->name << ": cannot draw a " << k.n << " x " << k.m
           << " grid: the largest drawn grid is " << kMaxDrawnSide << " x " << kMaxDrawnSide << '\n';
    return kBadInput;
  }
  const std::string svg = render_svg(k);
  if (output.empty()) {
    io.out << svg;
    return finish_output(io);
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
