// Sealing, on the launcher's side: the namespaces of a sealed run and the
// root it sees. What a sealed program can see is decided here and nowhere
// else.
#pragma once

#include <string>

#include "launch_plan.hpp"

namespace hexpaths::run::detail {

// What failed and why, for a report; empty `stage` when nothing did.
struct SetupError {
  std::string stage;
  int error = 0;
  explicit operator bool() const { return !stage.empty(); }
};

// Puts this process's next child into a new PID namespace; where this
// process is not root, this process into a new user namespace first, with
// its account seen inside as 65534. The launcher itself keeps the host's
// view of files, /proc included. Complexity: a few system calls.
SetupError enter_pid_namespace();

// In the first process of the new PID namespace: moves into new mount,
// network, IPC and UTS namespaces, makes the root that the runs of `plan`'s
// setting see and changes into it. The root holds read-only views of /usr and
// /etc (and the /bin, /lib... links or views beside them), of the plan's
// read-only directories, writable views of its writable ones and of its
// working directory (each at its own path; with plan.private_directory, a
// fresh empty directory instead, on one disk of plan.disk bytes with /tmp),
// a private /tmp (plan.disk bytes, else 64 MiB), a /dev of
// null, zero, random and urandom, this namespace's /proc, and a loopback
// that is up; the root itself is read-only. Complexity: a few dozen system
// calls.
SetupError enter_sealed_root(const LaunchPlan& plan);

// After each run, once its processes are gone: empties the disk for the
// next run (everything in /tmp and the private working directory, links as
// links, folders a run closed to itself too, the views on it left alone)
// and gives both back their modes (their owners a run cannot change).
// False where something could not be removed or reset: the disk then
// serves no more. Complexity: O(what the run left).
bool clear_run_disk(const LaunchPlan& plan);

}  // namespace hexpaths::run::detail
