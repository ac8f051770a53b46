// Sealed, contained or as the caller: sealing probed once through the
// launcher; under root, the runs' accounts reserved and checked against the
// way to their directories.
#include "hexpaths/judge/run_setting.hpp"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "hexpaths/cases/shown.hpp"
#include "hexpaths/run/accounts.hpp"

namespace hexpaths::judge {

namespace {

Result<RunSetting> decide_run_setting(Sandbox sandbox, const std::string& scratch, int jobs, int cancel_fd,
                                      const Warn& warn) {
  RunSetting setting{run::Isolation::kContained, nullptr, cancel_fd};
  const bool root = ::geteuid() == 0;
  if (sandbox == Sandbox::kNone) {
    warn(std::string("warning: --sandbox none: solutions run as ") + (root ? "root" : "you") +
         ", unsealed: a run can read, change and delete every file " + (root ? "on the machine" : "you can") +
         ", signal " + (root ? "every process" : "your other processes") +
         " and use the network; only for solutions you trust");
    return setting;
  }
  // Under root each run gets an account of its own; without root, only a
  // sealed run is kept from the caller's files and processes.
  if (root) {
    auto accounts = run::free_reserved_accounts(static_cast<std::size_t>(jobs));
    if (!accounts)
      return Failure{FailureKind::kOwnFailure, "no " + std::to_string(jobs) + " free ids for the runs' accounts from " +
                                                   std::to_string(run::kFirstReservedId) + " on"};
    setting.accounts = std::make_shared<run::AccountPool>(std::move(*accounts));
  }
  const auto refuse = [](const std::string& why) {
    return Failure{FailureKind::kUsage, why +
                                            "; run as root, allow user namespaces, or pass --sandbox none to run "
                                            "solutions as yourself (for solutions you trust)"};
  };
  if (sandbox != Sandbox::kOff) {
    const auto unavailable = run::sealing_unavailable(run::default_launcher());
    if (!unavailable) {
      setting.isolation = run::Isolation::kSealed;
      return setting;
    }
    if (sandbox == Sandbox::kOn)
      return Failure{FailureKind::kUsage, "cannot seal runs (--sandbox on): " + *unavailable};
    if (!root)
      return refuse("cannot seal runs (" + *unavailable +
                    "), and contained runs need root to run as an account of their own");
    warn("warning: runs are not sealed (" + *unavailable + "); see --sandbox");
  }
  if (!root) return refuse("contained runs (--sandbox off) need root to run as an account of their own");
  // Contained runs reach their directories through the host's.
  if (const std::string blocked = run::impassable_for(setting.accounts->any(), scratch); !blocked.empty())
    return Failure{FailureKind::kFile,
                   "the runs' account cannot enter " + shown(blocked) +
                       " (on the way to the temporary directory); set TMPDIR to a directory it can pass through"};
  return setting;
}

}  // namespace

Result<RunSetting> choose_run_setting(Sandbox sandbox, const std::string& scratch, int jobs, int cancel_fd,
                                      const Warn& warn) {
  auto setting = decide_run_setting(sandbox, scratch, jobs, cancel_fd, warn);
  // Said once runs will be made, after what decides how.
  if (setting && run::accounting() == run::Accounting::kSampling) {
    // A run with an account or a user namespace of its own still has its
    // own count of processes; one run as the caller shares the caller's.
    const bool as_caller = setting->isolation == run::Isolation::kContained && !setting->accounts;
    warn(std::string("warning: runs are sampled, not bounded by control groups (none can be made here, or "
                     "HEXPATHS_NO_CGROUPS is set): System V segments, memfds and files in /tmp do not count as "
                     "memory, CPU time of a contained run's processes that nothing waits for is not counted") +
         (as_caller ? ", and a run's processes are counted with all of yours" : ""));
  }
  return setting;
}

Result<RunSetting> Workspace::prepare(Sandbox sandbox, int jobs, const Warn& warn) const {
  if (scratch_.path().empty())
    return Failure{FailureKind::kFile, "cannot make a temporary directory in " + shown(scratch_.root()) + ": " +
                                           std::strerror(scratch_.error())};
  return choose_run_setting(sandbox, scratch_.path(), jobs, interrupts_.fd(), warn);
}

}  // namespace hexpaths::judge
