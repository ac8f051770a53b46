#include "hexpaths/judge/judge_run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "hexpaths/run/scratch_dir.hpp"

namespace hexpaths::judge {

std::optional<JudgedRun> run_and_judge(const Program& program, const std::string& input, const std::string& answer,
                                       const Limits& limits, const RunSetting& setting, const std::string& directory) {
  // One account for the run and its probe: the probe is the same run.
  std::optional<run::AccountPool::Lease> lease;
  if (setting.accounts) lease.emplace(setting.accounts->acquire());
  const auto run_once = [&](run::Request request) {
    ::mkdir(directory.c_str(), 0700);
    if (lease) {
      request.account = lease->account();
      [[maybe_unused]] const int ignored = ::chown(directory.c_str(), lease->account().uid, lease->account().gid);
    }
    run::Outcome outcome = run::run_process(request);
    run::remove_tree(directory);
    return outcome;
  };
  const run::Request request = case_request(program.argv, program.directory, input, directory, limits, setting);
  run::Outcome outcome = run_once(request);
  if (outcome.end == run::Outcome::kCancelled) return std::nullopt;
  if (!needs_memory_probe(outcome, limits))
    return JudgedRun{decide(outcome, limits, answer), outcome.end, std::move(outcome.out)};
  const run::Outcome probe = run_once(memory_probe(request));
  if (probe.end == run::Outcome::kCancelled) return std::nullopt;
  return JudgedRun{decide(outcome, limits, answer, &probe), outcome.end, std::move(outcome.out)};
}

}  // namespace hexpaths::judge
