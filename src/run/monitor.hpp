// The launcher's watch over a running program: its whole-run CPU and
// memory limits, its peak memory, and the reaping of what it leaves.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include "control_group.hpp"
#include "launch_plan.hpp"

namespace hexpaths::run::detail {

struct Watched {
  int status = 0;                                   // the program's, as wait gives it
  LaunchReport::Limit limit = LaunchReport::kNone;  // what the watch killed it for
  std::uint64_t peak_kib = 0;                       // largest sum of resident sets seen, or the group's peak
  std::uint64_t peak_vm_kib = 0;                    // largest address space of one process seen
  rusage usage{};                                   // the program's own, with its waited children
  rusage children_before{};                         // this process's reaped children before the run
  bool runner_gone = false;                         // the runner is gone: serve no more runs
};

// Waits for `program`, a child of this process, to end. Every 10 ms (and
// whenever a child ends) it adds up the CPU time and the resident sets of
// the run and kills the run once it passes plan.cpu_ms or plan.resident.
// With a `group` (which the program joined), the CPU time and the peak are
// the group's and the memory limit is the kernel's, seen as an OOM kill.
// Else, with whole_namespace (this process is the first of the run's PID
// namespace) the run is every process of the namespace, counted whether or
// not anything waited for it; else the run is the program and the children
// it waited for. With whole_namespace every process of the namespace is
// killed and reaped before returning. A stop order on `channel`, or its
// end, kill the run; so do SIGTERM (the launcher's sign that the runner is
// gone) or a parent other than plan.parent, when `watch_parent`.
// Constraints: SIGCHLD and SIGTERM are blocked in this process.
// Complexity: the run's length; O(processes) a sample.
Watched watch_run(pid_t program, const LaunchPlan& plan, bool whole_namespace, RunGroup* group, bool watch_parent,
                  int channel);

}  // namespace hexpaths::run::detail
