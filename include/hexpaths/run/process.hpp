// The process runner: starts a program with limits, feeds it a file,
// captures its output, accounts its time and memory, and kills everything
// it started when it ends. It knows nothing of cases or verdicts.
//
// Checked by the judge's tests with programs that loop, sleep, abort, exit
// with a status, exhaust memory, write without end and leave children
// behind.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hexpaths::run {

// The unprivileged account that programs run under when the runner is root.
struct Account {
  uid_t uid;
  gid_t gid;
};

// The `nobody` account when this process runs as root, else nothing (a
// program then runs as the invoking user). Complexity: O(1) lookups.
std::optional<Account> unprivileged_account();

struct Limits {
  double cpu_seconds = 0;     // 0: none; else SIGXCPU at ceil(cpu), SIGKILL a second later
  double wall_seconds = 0;    // 0: none; else the group is killed when it runs out
  std::uint64_t address_space = 0;  // bytes; 0: none
  std::uint64_t file_size = 0;      // bytes a written file may reach; 0: none
  std::uint64_t processes = 0;      // of the account, when `account` is set; 0: none
  std::size_t stdout_bytes = 1;     // more than this stops the program (kOutputExceeded); at least 1
  std::size_t stderr_bytes = 0;     // kept; the rest is read and dropped
};

struct Request {
  std::string launcher;           // the hexpaths-launch executable (default_launcher())
  std::vector<std::string> argv;  // argv[0] is an absolute path
  std::vector<std::string> env;   // NAME=value, the whole environment
  std::string directory;          // working directory
  std::string stdin_file;         // "" for /dev/null
  Limits limits;
  std::optional<Account> account;  // run as this account
  int cancel_fd = -1;              // when readable, the run is killed (cancelled)
};

struct Outcome {
  enum End {
    kExited,           // `status` is the exit status
    kSignaled,         // `signal` ended it
    kWallTimeout,      // killed: the wall-clock limit ran out
    kOutputExceeded,   // killed: standard output went past its limit
    kCancelled,        // killed: cancel_fd became readable
    kNotStarted,       // the program could not be started: `error`
  } end = kNotStarted;
  int status = 0;
  int signal = 0;
  double cpu_seconds = 0;   // user + system, of the program and its waited-for children
  double wall_seconds = 0;  // monotonic clock, start to end
  std::uint64_t peak_kib = 0;  // largest resident set
  std::string out, err;
  std::string error;  // for kNotStarted
};

// Runs `request` to its end, through the launcher (which forks the program
// from a process with next to nothing resident, so that its peak memory is
// its own). Before returning, every process of the
// program's process group is killed, and so is any descendant that left
// the group and was handed to this process (which is made a subreaper for
// that): nothing the program started outlives the call.
// Constraints: argv non-empty; limits.stdout_bytes >= 1. Safe to call from several threads at once.
// Complexity: the program's run, plus O(output) to capture it.
Outcome run_process(const Request& request);

// hexpaths-launch beside this process's executable, where the build and an
// installation put it; "" when /proc cannot tell. Complexity: O(1).
std::string default_launcher();

// The path of `program` found in PATH (or `program` itself when it has a
// slash), or "" when there is none. Complexity: O(PATH entries).
std::string find_program(const std::string& program);

}  // namespace hexpaths::run
