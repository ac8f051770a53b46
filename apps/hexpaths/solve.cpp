// hexpaths solve: the answer of one case.
#include <chrono>
#include <functional>
#include <ostream>

#include "case_input.hpp"
#include "commands.hpp"
#include "hexpaths/cases/case_text.hpp"
#include "hexpaths/count/count.hpp"

namespace hexpaths::commands {
namespace {

// Sweeps of fewer cells than this end well within a second: no need to
// watch the clock.
constexpr std::int64_t kProgressCells = 500'000'000;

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
    err_ << "\rhexpaths: counting, " << percent << "% swept" << std::flush;
  }

 private:
  std::ostream& err_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int shown_ = -1;
};

}  // namespace

int solve(const std::string& file, Streams io, bool show_progress) {
  const auto input = read_case_file(file, io);
  if (!input) return fail(io, input.failure());
  if (const auto error = check_case_limits(input->k))
    return fail(io, {FailureKind::kBadInput, located(input->name, *error)});
  std::uint32_t answer;
  const bool long_count = count_route(input->k) == CountRoute::kLong || swept_cells(input->k) > kProgressCells;
  if (show_progress && long_count) {
    ProgressLine progress(io.err);
    answer = count_paths(input->k, std::ref(progress));
  } else {
    answer = count_paths(input->k);
  }
  io.out << answer_text(answer);
  return finish(io);
}

}  // namespace hexpaths::commands
