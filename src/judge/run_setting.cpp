// Sealed or contained: sealing probed once through the launcher; a
// contained run's account checked against the way to its directories.
#include "hexpaths/judge/run_setting.hpp"

#include <cstring>

#include "hexpaths/cases/shown.hpp"

namespace hexpaths::judge {

Result<RunSetting> choose_run_setting(Sandbox sandbox, const std::string& scratch, int cancel_fd, const Warn& warn) {
  RunSetting setting{run::Isolation::kContained, run::unprivileged_account(), cancel_fd};
  if (run::accounting() == run::Accounting::kSampling)
    warn(
        "warning: runs are sampled, not bounded by control groups (none can be made here, or HEXPATHS_NO_CGROUPS is "
        "set): System V segments, memfds and files in /tmp do not count as memory, CPU time of a contained run's "
        "processes that nothing waits for is not counted, and processes are bounded per account, not per run");
  if (sandbox != Sandbox::kOff) {
    const auto unavailable = run::sealing_unavailable(run::default_launcher());
    if (!unavailable) {
      setting.isolation = run::Isolation::kSealed;
      return setting;
    }
    if (sandbox == Sandbox::kOn)
      return Failure{FailureKind::kUsage, "cannot seal runs (--sandbox on): " + *unavailable};
    warn("warning: runs are not sealed (" + *unavailable + "); see --sandbox");
  }
  // Contained runs reach their directories through the host's.
  if (setting.account)
    if (const std::string blocked = run::impassable_for(*setting.account, scratch); !blocked.empty())
      return Failure{FailureKind::kFile,
                     "the runs' account cannot enter " + shown(blocked) +
                         " (on the way to the temporary directory); set TMPDIR to a directory it can pass through"};
  return setting;
}

Result<RunSetting> Workspace::prepare(Sandbox sandbox, const Warn& warn) const {
  if (scratch_.path().empty())
    return Failure{FailureKind::kFile, "cannot make a temporary directory in " + shown(scratch_.root()) + ": " +
                                           std::strerror(scratch_.error())};
  return choose_run_setting(sandbox, scratch_.path(), interrupts_.fd(), warn);
}

}  // namespace hexpaths::judge
