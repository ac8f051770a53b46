// Running one program on one case and judging the run: the directory it
// runs in, the second run with room when memory may explain a failure, and
// the verdict. What judge and stress do for every run.
#pragma once

#include <optional>
#include <string>

#include "hexpaths/judge/judge.hpp"
#include "hexpaths/judge/solutions.hpp"
#include "hexpaths/run/process.hpp"

namespace hexpaths::judge {

struct JudgedRun {
  CaseResult result;
  run::Outcome::End end;  // how the run ended (kNotStarted: the program could not start)
  std::string output;     // the program's standard output
};

// Runs `program` on the case `input` (its bytes) in `directory`, made for
// the run (and handed to the account it leases from setting.accounts, when
// there are any) and removed afterwards, under
// `limits` as `setting` says; runs it again with room when
// needs_memory_probe() says so; judges it against `answer` (decide()).
// Nothing when the run was cancelled. Safe to call from several threads at
// once with different directories. Complexity: the program's run or two.
std::optional<JudgedRun> run_and_judge(const Program& program, const std::string& input, const std::string& answer,
                                       const Limits& limits, const RunSetting& setting, const std::string& directory);

}  // namespace hexpaths::judge
