// What the runner tells the launcher about one run, and what the launcher
// reports back: one definition that both sides compile, so neither reads
// the other's data by position.
//
// Runner and launcher talk over one stream socket, descriptor kChannelFd
// of the launcher. Orders go one way: run a plan (its bytes, with the run's
// standard input, output and error passed along) or stop the run in
// progress. Reports come back as fixed-size records, each written at once.
// A launcher serves run orders one after another until the runner closes
// the channel; the first plan fixes what every later one must share (its
// setting: sealed or not, the account, the views, the disk).
// Checked by the runner's tests, which run every kind of plan, and many
// runs of one setting in a row.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hexpaths::run::detail {

inline constexpr int kChannelFd = 3;

struct LaunchPlan {
  std::vector<std::string> argv;                 // argv[0] an absolute path, as the program sees it
  std::vector<std::string> env;                  // the whole environment
  std::string directory;                         // working directory
  std::vector<std::string> read_only, writable;  // sealed: host directories seen at the same path
  bool sealed = false;                           // in namespaces of its own, in a root of its own
  std::int64_t uid = -1, gid = -1;               // the account to run as; -1 keeps the launcher's
  std::uint64_t cpu_ms = 0;                      // whole run; 0 none
  std::uint64_t resident = 0;                    // bytes, all the run's processes together; 0 none
  std::uint64_t address_space = 0;               // bytes, each process; 0 none
  std::uint64_t stack = 0;                       // bytes, each process; 0 the system's default
  std::uint64_t file_size = 0;                   // bytes, each written file; 0 none
  std::uint64_t processes = 0;                   // of the run (its group), else of the account when uid is set; 0 none
  std::uint64_t disk = 0;                        // sealed: bytes of /tmp (and of a private directory); 0 the default
  bool private_directory = false;                // sealed: the working directory is a fresh one on the run's disk
  std::int64_t group_kind = 0;                   // GroupKind of group_parents (control_group.hpp)
  std::vector<std::string> group_parents;        // where the run's control group is made
  pid_t parent = 0;                              // the runner: the launcher ends the run when it is gone
};

// The bytes of `plan`, and the plan in `bytes` (nothing when they are not
// one). Complexity: O(size).
std::string encode(const LaunchPlan& plan);
std::optional<LaunchPlan> decode(std::string_view bytes);

// What a launcher's plans must share: the plan's bytes without what may
// change from one run to the next (the program, its environment, its
// limits; contained, its directory). Complexity: O(size).
std::string setting_of(const LaunchPlan& plan);

enum class Order : std::uint32_t { kRun = 1, kStop = 2 };

// Sends an order to run `plan` with `streams` (standard input, output and
// error) on `channel`. False, with errno set, when the channel failed.
// Complexity: O(plan size).
bool send_run(int channel, const LaunchPlan& plan, const int (&streams)[3]);
// Sends an order to stop the run in progress. False when the channel failed.
bool send_stop(int channel);

struct ReceivedOrder {
  Order order = Order::kStop;
  std::optional<LaunchPlan> plan;  // kRun: nothing when the bytes were not a plan
  int streams[3] = {-1, -1, -1};   // kRun: received descriptors, close-on-exec
};

// Waits for the next order on `channel`; nothing once the runner has
// closed it (or it broke). Complexity: O(plan size).
std::optional<ReceivedOrder> receive_order(int channel);

// Without waiting, during a run: kStop when a stop order has come (it is
// taken), kGone when the channel has ended or broken (or brought anything
// but a stop), kNone otherwise.
enum class Pending { kNone, kStop, kGone };
Pending pending_order(int channel);

struct LaunchReport {
  enum Kind : int {
    kSetupFailed = 1,  // the launcher could not prepare the run: `error` (an errno) at `stage`
    kExecFailed,       // the program could not be started: `error`
    kEnded,            // the program ended: `status` as wait gives it, `peak_kib`, `peak_vm_kib`, `limit`, `disk_full`
    kUsage,            // everything of the run has ended: `usage`, all of it together; with a group, `group_kind`,
                       // `cpu_ns`, `peak_kib` and `limit` from it
  } kind;
  enum Limit : int { kNone = 0, kCpu, kResident } limit;
  int error;
  int status;
  int group_kind;             // GroupKind: how the run was accounted
  int disk_full;              // a sealed run's private disk had (next to) no room left at its end
  int spent;                  // kUsage: the launcher takes no more runs (it could not make the next one fresh)
  std::uint64_t peak_kib;     // the largest sum of resident sets the launcher saw, or the group's peak
  std::uint64_t peak_vm_kib;  // the largest address space of one process the launcher saw
  std::uint64_t cpu_ns;       // the group's CPU time
  rusage usage;
  char stage[48];  // what failed, for kSetupFailed
};

}  // namespace hexpaths::run::detail
