// A run judged, with its memory probe. A contained run works in a directory
// of its own, made before it, counted and removed after it; a sealed run's
// is on its disk, fresh for every run.
#include "hexpaths/judge/judge_run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "hexpaths/run/scratch_dir.hpp"

namespace hexpaths::judge {
namespace {

// Bytes of disk that what lies in `directory` takes (links not followed).
std::uint64_t disk_bytes(const std::string& directory) {
  std::uint64_t bytes = 0;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) == 0) bytes += static_cast<std::uint64_t>(st.st_blocks) * 512;
  }
  return bytes;
}

}  // namespace

std::optional<JudgedRun> run_and_judge(const Program& program, const std::string& input, const std::string& answer,
                                       const Limits& limits, const RunSetting& setting, const std::string& directory) {
  // A sealed run writes on a disk of its own, bounded by its size; what a
  // contained one wrote is counted here.
  std::uint64_t written = 0;
  // One account for the run and its probe: the probe is the same run.
  std::optional<run::AccountPool::Lease> lease;
  if (setting.accounts) lease.emplace(setting.accounts->acquire());
  const auto run_once = [&](run::Request request) {
    if (lease) request.account = lease->account();
    // Sealed, the run's directory is a fresh one of its own, not this one.
    if (request.isolation == run::Isolation::kSealed) return run::run_process(request);
    ::mkdir(directory.c_str(), 0700);
    if (request.account) {
      [[maybe_unused]] const int ignored = ::chown(directory.c_str(), request.account->uid, request.account->gid);
    }
    run::Outcome outcome = run::run_process(request);
    written = disk_bytes(directory);
    run::remove_tree(directory);
    return outcome;
  };
  std::vector<std::string> argv = program.argv;
  if (program.jvm) {
    const std::vector<std::string> options = jvm_options(limits);
    argv.insert(argv.begin() + 1, options.begin(), options.end());
  }
  run::Request request = case_request(argv, program.directory, input, directory, limits, setting);
  // A JVM reserves far more address space than it uses (heap, class space,
  // code cache): only its resident memory is capped, and its heap by -Xmx.
  if (program.jvm) request.limits.address_space = 0;
  const auto judged = [&](run::Outcome& outcome, const run::Outcome* probe, std::uint64_t first_written) {
    JudgedRun result{decide(outcome, limits, answer, probe, first_written), outcome.end, std::move(outcome.out)};
    CaseResult& decided = result.result;
    // The JVM's heap is capped at the memory limit (-Xmx): running out of
    // it is running out of memory, whatever the program does after.
    if (program.jvm && decided.verdict == Verdict::kRTE &&
        decided.error_output.find("java.lang.OutOfMemoryError") != std::string::npos) {
      decided.verdict = Verdict::kMLE;
      decided.detail = "java.lang.OutOfMemoryError under -Xmx" + std::to_string(limits.memory_mib) + "m";
    }
    decided.error_output = as_given(program, std::move(decided.error_output));
    return result;
  };
  run::Outcome outcome = run_once(request);
  if (outcome.end == run::Outcome::kCancelled) return std::nullopt;
  const std::uint64_t first_written = written;
  // With no address-space limit, a run with room would be the same run.
  if (program.jvm || !needs_memory_probe(outcome, limits)) return judged(outcome, nullptr, first_written);
  const run::Outcome probe = run_once(memory_probe(request));
  if (probe.end == run::Outcome::kCancelled) return std::nullopt;
  return judged(outcome, &probe, first_written);
}

}  // namespace hexpaths::judge
