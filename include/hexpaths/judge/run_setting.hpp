// The choice between sealed and contained runs that judge and stress make
// the same way, and the place both sessions run in: the interrupt watch, a
// scratch directory of their own and that choice, made together.
//
// Checked by the judge tests (--sandbox on where sealing works, a
// temporary directory the runs' account cannot enter) and the stress tests.
#pragma once

#include <functional>
#include <string>

#include "hexpaths/failure.hpp"
#include "hexpaths/judge/judge.hpp"
#include "hexpaths/run/interrupts.hpp"
#include "hexpaths/run/scratch_dir.hpp"

namespace hexpaths::judge {

// --sandbox: seal where the kernel allows (else contained, with a warning),
// seal or refuse, or contain.
enum class Sandbox { kAuto, kOn, kOff };

// Where a warning goes that the user should see while the session goes on.
using Warn = std::function<void(const std::string& warning)>;

// How runs are made under `sandbox`: sealed where asked for and possible,
// contained otherwise (kAuto says why through `warn`, "warning: runs are
// not sealed (REASON); see --sandbox"; so does a warning when runs cannot
// have control groups), as the unprivileged account under
// root, cancelled by `cancel_fd`. Fails with kUsage when kOn cannot seal,
// kFile when contained runs' account cannot pass through to `scratch`.
// Complexity: a probe of the launcher.
Result<RunSetting> choose_run_setting(Sandbox sandbox, const std::string& scratch, int cancel_fd, const Warn& warn);

// What a session of runs works in: signals watched, a scratch directory
// hexpaths-<what>-..., and the run setting chosen for it.
class Workspace {
 public:
  explicit Workspace(const std::string& what) : scratch_(what) {}
  // Makes the choice; fails with kFile when the scratch directory could
  // not be made, else as choose_run_setting.
  Result<RunSetting> prepare(Sandbox sandbox, const Warn& warn) const;
  const run::InterruptWatch& interrupts() const { return interrupts_; }
  const std::string& scratch() const { return scratch_.path(); }

 private:
  run::InterruptWatch interrupts_;
  run::ScratchDir scratch_;
};

}  // namespace hexpaths::judge
