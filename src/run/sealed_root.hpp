// Sealing, on the launcher's side: the namespaces of a sealed run and the
// root it sees. What a sealed program can see is decided here and nowhere
// else.
#pragma once

#include <string>
#include <vector>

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

// The plan's own directories of a sealed root: bound aside once, shown at
// their paths in each run.
struct SealedRoot {
  struct View {
    std::string staged, path;
    bool writable;
  };
  std::vector<View> views;
};

// In the first process of the new PID namespace: moves into new mount,
// network, IPC and UTS namespaces, makes the root that the runs of
// `setting` see and changes into it. The root holds read-only views of
// /usr and /etc (and the /bin, /lib... links or views beside them), a /dev
// of null, zero, random and urandom, this namespace's /proc, and a
// loopback that is up; the root itself is read-only. The plan's read-only
// and writable directories (and a working directory that is not private)
// are bound aside into `root_views`, for mount_run_disk to show. Complexity:
// a few dozen system calls.
SetupError enter_sealed_root(const LaunchPlan& setting, SealedRoot& root_views);

// Once a worker, before its first run, in the sealed root: the runs' disk,
// a /tmp of plan.disk bytes (else 64 MiB); with plan.private_directory an
// empty working directory at its path, owned by the run's account, on the
// same disk; the views of `root_views` at their paths, over them.
// Complexity: a few system calls a view.
SetupError mount_run_disk(const LaunchPlan& plan, const SealedRoot& root_views);

// After each run, once its processes are gone: empties the disk for the
// next run (everything in /tmp and the private working directory, links as
// links, folders a run closed to itself too) and gives both back their
// modes and owners. False where something could not be removed or reset:
// the disk then serves no more. Complexity: O(what the run left).
bool clear_run_disk(const LaunchPlan& plan);

}  // namespace hexpaths::run::detail
