// Control groups of runs: one group a run (or a build), made by its
// launcher, that bounds and accounts everything the run does.
//
// Theory of operation.
// - Where. The runner looks once for a place where this process may make
//   groups (find_group_parents): cgroup v2 where it is mounted with the
//   memory and pids controllers (under the parent of this process's own
//   group when that parent delegates them, or, as root, under a group
//   "hexpaths" at the top that it makes); else the v1 hierarchies memory,
//   pids and cpuacct, each under this process's own group there (so a run
//   never escapes the limits the judge itself is under). HEXPATHS_NO_CGROUPS
//   (set, not empty, not "0") turns groups off, and runs are then sampled
//   as before.
// - A run's group. The launcher makes "hexpaths-run-<pid>-<n>" under each
//   parent (sealed, from inside the namespace, through the parents'
//   directories it opened before; <pid> is then the launcher's), takes an
//   flock on each directory for as long as it lives, and opens every file
//   it will need (cgroup.procs, the CPU and memory counters) before a
//   sealed run leaves the host's view of /sys. The program's process writes
//   itself into cgroup.procs before its execve, so every process of the
//   run, whatever leaves its session or is reaped by the kernel, is in the
//   group; the launcher itself stays outside, so that killing the group
//   never kills it.
// - Limits. memory.limit_in_bytes (v1; memsw too, so swap adds nothing) or
//   memory.max and memory.swap.max (v2) bound every page charged to the run:
//   anonymous memory, System V segments, memfds and tmpfs files (a sealed
//   run's disk). pids.max bounds its processes and threads. The kernel
//   enforces both; the memory limit ends in an OOM kill, counted in
//   memory.oom_control (v1) or memory.events (v2).
// - Accounting. CPU time is cpuacct.usage (v1) or usage_usec of cpu.stat
//   (v2): every task that ever ran in the group, waited for or not. The
//   peak is memory.max_usage_in_bytes (v1) or memory.peak (v2, else the
//   largest memory.current seen).
// - The end. kill_all() sends SIGKILL to every process in the group until
//   none is left (cgroup.kill first where v2 has it); remove() removes the
//   directories. A group whose launcher was killed outright keeps no lock:
//   collect_stale_groups(), run once by each runner, kills what such a group
//   holds and removes it. A group is only ever touched by whoever holds its
//   lock, so two judges never take each other's groups, whatever PID
//   namespaces they live in.
//
// Checked by the runner's tests (a group's CPU, memory and process limits,
// a stale group collected) on the v1 hierarchies of the test machines and,
// where the machine has them, on v2 controllers.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hexpaths::run::detail {

enum GroupKind : int { kNoGroups = 0, kGroupsV1 = 1, kGroupsV2 = 2 };

// Where runs' groups are made: one directory (v2) or three (v1: memory,
// pids, cpuacct, in this order); kNoGroups with none.
struct GroupParents {
  GroupKind kind = kNoGroups;
  std::vector<std::string> directories;
  // Set by open_group_parents: the directories open, so that groups can be
  // made through them once the host's /sys is out of sight (a sealed
  // launcher's first process).
  std::vector<int> opened;
  pid_t owner = 0;  // the pid that names the groups made here; 0: the maker's own
};

// Opens `parents`' directories into parents.opened and names later groups
// after this process. False, with errno set, when one cannot be opened.
bool open_group_parents(GroupParents& parents);

// The parents where this process can make groups, found by making and
// removing one; kNoGroups when it cannot or HEXPATHS_NO_CGROUPS says not
// to. Complexity: a read of /proc/self/mountinfo and a few system calls.
GroupParents find_group_parents();

// Kills what each group under `parents` whose launcher is gone (nothing
// holds its lock) holds, and removes the group. Complexity: O(groups).
void collect_stale_groups(const GroupParents& parents);

// One run's group, with its directories locked and its files open.
class RunGroup {
 public:
  // Makes a group under `parents` with these limits (bytes of memory,
  // processes; 0 leaves one unbounded). Nothing when it cannot, with errno
  // set. Complexity: a few dozen system calls.
  static std::optional<RunGroup> make(const GroupParents& parents, std::uint64_t memory, std::uint64_t processes);

  RunGroup(RunGroup&& other) noexcept;
  RunGroup& operator=(RunGroup&&) = delete;
  ~RunGroup();

  // Puts the calling process into the group. Async-signal-safe: for the
  // time between fork and execve. False when the kernel refused.
  bool join() const;
  // CPU time of every task that has run in the group, in nanoseconds.
  std::uint64_t cpu_ns() const;
  // The largest memory charge of the group so far, in bytes (where the
  // kernel keeps no peak, the largest this process has read).
  std::uint64_t peak_bytes();
  // Whether the kernel killed a process of the group for its memory limit,
  // or refused it a page there.
  bool oom_killed() const;
  bool hit_memory_limit() const;
  // Kills every process of the group, again until none is left or
  // `rounds` rounds have passed (a millisecond apart: the default is about
  // ten seconds). `reap` is called between rounds, for a caller whose
  // children the killed processes may be. Complexity: O(processes) a round.
  void kill_all(void (*reap)() = nullptr, int rounds = 10000) const;
  // Removes the directories and releases the locks. Call once its
  // processes are gone.
  void remove();
  // Closes every descriptor without removing anything: for a child of the
  // process that owns the group.
  void forget();

 private:
  RunGroup() = default;
  GroupKind kind_ = kNoGroups;
  std::string name_;
  std::size_t made_ = 0;            // directories made, under the first made_ parents
  std::vector<int> parents_;        // the parents' directories, open
  std::vector<int> locks_, procs_;  // one each a directory
  int cpu_ = -1, peak_ = -1, events_ = -1, failcnt_ = -1, kill_ = -1;
  std::uint64_t seen_peak_ = 0;
};

}  // namespace hexpaths::run::detail
