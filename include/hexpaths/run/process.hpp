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

struct Limits {
  double cpu_seconds = 0;           // all the run's processes together; 0: none
  double wall_seconds = 0;          // 0: none; else the run is killed when it runs out
  std::uint64_t resident = 0;       // bytes of resident memory, all the run's processes together; 0: none
  std::uint64_t address_space = 0;  // bytes, each process; 0: none
  std::uint64_t stack = 0;          // bytes, each process; 0: the system's default
  std::uint64_t file_size = 0;      // bytes a written file may reach; 0: none
  std::uint64_t processes = 0;      // of the run's account, when `account` is set; 0: none
  std::size_t stdout_bytes = 1;     // more than this stops the program (kOutputExceeded); at least 1
  std::size_t stderr_bytes = 0;     // kept; the rest is read and dropped
};

struct Request {
  std::string launcher;           // the hexpaths-launch executable (default_launcher())
  std::vector<std::string> argv;  // argv[0] is an absolute path
  std::vector<std::string> env;   // NAME=value, the whole environment
  std::string directory;          // working directory, absolute; sealed: seen writable at its path
  // Standard input: these bytes, from a sealed memory file (no path leads
  // to them); else the file stdin_file names ("" for /dev/null).
  std::optional<std::string> stdin_bytes;
  std::string stdin_file;
  std::vector<std::string> read_only, writable;  // sealed: more host directories, seen at their paths
  Limits limits;
  std::optional<Account> account;  // run as this account
  Isolation isolation = Isolation::kContained;
  int cancel_fd = -1;  // when readable, the run is killed (cancelled)
};

struct Outcome {
  enum End {
    kExited,          // `status` is the exit status
    kSignaled,        // `signal` ended it
    kCpuLimit,        // killed: the run's CPU time reached limits.cpu_seconds
    kMemoryLimit,     // killed: the run's resident memory passed limits.resident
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
  std::uint64_t peak_kib = 0;  // largest resident set (sealed: of all processes together, sampled)
  std::string out, err;
  std::string error;  // for kNotStarted and kRunnerFailed
};

// Runs `request` to its end, through the launcher. Before returning, every
// process the program started is killed: sealed, with its PID namespace;
// contained, with its process group and, since this process makes itself a
// subreaper, any descendant that left the group and was handed to it.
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
