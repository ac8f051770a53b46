// The process runner: starts a program with limits, sealed or contained,
// feeds it its input, captures its output, accounts its time and memory,
// and leaves nothing behind when it ends. It knows nothing of cases or
// verdicts.
//
// Checked by its own tests (runner_test.cpp) with programs of the base
// system, and by the judge's tests with programs that loop, sleep, abort,
// exhaust memory, write without end, leave children behind and try to
// reach outside a sealed run.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hexpaths/run/accounts.hpp"

namespace hexpaths::run {

// How a run is kept apart from the rest of the machine.
enum class Isolation {
  // Its own session and process group, limits and, as root, an
  // account of its own (accounts.hpp); it sees the machine as that account
  // does.
  kContained,
  // Contained, and in namespaces of its own (mount, PID, network, IPC, UTS;
  // user where the runner is not root): it sees read-only system
  // directories, the request's directories, a private /tmp and /dev, its
  // own processes and a loopback of its own, nothing else.
  kSealed,
};

// How a run's processes are bounded and accounted together: by a control
// group of its own (cgroup v2 or the v1 hierarchies memory, pids and
// cpuacct), or by sampling /proc, which misses what is outside every
// resident set (System V segments, memfds, files of its /tmp), the CPU time
// of processes nothing waited for (contained) and leaves the process limit
// to the account.
enum class Accounting { kSampling, kGroupsV1, kGroupsV2 };

// How runs are accounted on this machine: control groups where this
// process can make them, unless the environment variable
// HEXPATHS_NO_CGROUPS is set (not empty, not "0"); else sampling. Found on
// the first call, which also removes the groups of runs whose launcher was
// killed. Complexity: O(1) after the first call.
Accounting accounting();

// "cgroup-v2", "cgroup-v1" or "sampling". Complexity: O(1).
const char* accounting_name(Accounting accounting);

struct Limits {
  double cpu_seconds = 0;           // all the run's processes together; 0: none
  double wall_seconds = 0;          // 0: none; else the run is killed when it runs out
  std::uint64_t resident = 0;       // bytes of resident memory, all the run's processes together; 0: none
  std::uint64_t address_space = 0;  // bytes, each process; 0: none
  std::uint64_t stack = 0;          // bytes, each process; 0: the system's default
  std::uint64_t file_size = 0;      // bytes a written file may reach; 0: none
  std::uint64_t processes = 0;      // of the run (its control group), else of its account when set; 0: none
  std::uint64_t disk = 0;           // sealed: bytes of /tmp and a private directory together; 0: 64 MiB of /tmp
  std::size_t stdout_bytes = 1;     // more than this stops the program (kOutputExceeded); at least 1
  std::size_t stderr_bytes = 0;     // kept; the rest is read and dropped
};

struct Request {
  std::string launcher;           // the hexpaths-launch executable (default_launcher())
  std::vector<std::string> argv;  // argv[0] is an absolute path
  std::vector<std::string> env;   // NAME=value, the whole environment
  std::string directory;          // working directory, absolute; sealed: seen writable at its path
  // Sealed: the working directory is not the host's but a fresh empty one
  // at its path, on one disk with /tmp (limits.disk), gone with the run.
  bool private_directory = false;
  // Standard input: these bytes, from a sealed memory file (no path leads
  // to them); else the file stdin_file names ("" for /dev/null).
  std::optional<std::string> stdin_bytes;
  std::string stdin_file;
  std::vector<std::string> read_only, writable;  // sealed: more host directories, seen at their paths
  Limits limits;
  std::optional<Account> account;  // run as this account
  Isolation isolation = Isolation::kContained;
  int cancel_fd = -1;  // when readable, the run is killed (cancelled)
  // Keep the launcher for this thread's next run of the same setting (the
  // same launcher, isolation, account, directories and disk): what they
  // share (a sealed root, namespaces) is then made once. Nothing of one
  // run is left for the next either way.
  bool keep_worker = false;
};

struct Outcome {
  enum End {
    kExited,          // `status` is the exit status
    kSignaled,        // `signal` ended it
    kCpuLimit,        // killed: the run's CPU time reached limits.cpu_seconds
    kMemoryLimit,     // killed: the run's memory passed limits.resident (its group's OOM kill)
    kWallTimeout,     // killed: the wall-clock limit ran out
    kOutputExceeded,  // killed: standard output went past its limit
    kCancelled,       // killed: cancel_fd became readable
    kNotStarted,      // the program could not be started: `error`
    kRunnerFailed,    // the runner or its launcher failed (a pipe, a mount): `error`
  } end = kRunnerFailed;
  int status = 0;
  int signal = 0;
  double cpu_seconds = 0;      // user + system, of every process of the run that the launcher accounts
  double wall_seconds = 0;     // monotonic clock, start to end
  std::uint64_t peak_kib = 0;  // largest memory of the run: its group's peak, else resident sets (sealed: summed)
  std::uint64_t peak_address_space_kib = 0;  // largest address space of one process, sampled
  bool disk_full = false;                    // a private directory's disk had (next to) no room left at the end
  Accounting accounting = Accounting::kSampling;
  std::string out, err;
  std::string error;  // for kNotStarted and kRunnerFailed
};

// Runs `request` to its end, through the launcher, in a control group of
// its own where accounting() has them. Before returning, every process the
// program started is killed: with its group; sealed, with its PID
// namespace; contained, with its process group and any descendant that
// left it (the launcher, and this process, are subreapers). Should this
// process die, the launcher kills the run all the same.
// Constraints: argv non-empty; limits.stdout_bytes >= 1. Safe to call from
// several threads at once, each of which must outlive its calls (the
// launcher ends with the thread that started it).
// Complexity: the program's run, plus O(output) to capture it.
Outcome run_process(const Request& request);

// Why sealed runs cannot be made here (the first failure of a sealed run of
// /bin/true, as run_process reports it), or nothing when they can.
// Complexity: one run.
std::optional<std::string> sealing_unavailable(const std::string& launcher);

// hexpaths-launch beside this process's executable (the build tree), else
// in ../libexec/hexpaths relative to it (an installation); "" when /proc
// cannot tell. Complexity: O(1).
std::string default_launcher();

// The path of `program` found in PATH (or `program` itself when it has a
// slash), or "" when there is none. Complexity: O(PATH entries).
std::string find_program(const std::string& program);

}  // namespace hexpaths::run
