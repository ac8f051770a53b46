// hexpaths-launch: the small program between the runner and a program it
// runs. The runner starts it in a session of its own, with the run's
// standard streams, the plan on descriptor 4 and the report pipe on
// descriptor 3 (launch_plan.hpp); its own exit status says nothing.
//
// Where the runner asks for one, it first makes the run's control group
// (control_group.hpp), which the program joins before execve; it reports
// the group's accounting and removes the group at the end.
//
// Contained, it forks the program, in a process group of its own, watches
// it and reports; it is a subreaper, so that what the program leaves behind
// comes to it and is killed. Sealed, it moves into new namespaces and forks
// the first process of the new PID namespace, which builds the run's root,
// forks the program and watches the whole namespace; the launcher stays
// outside, out of the program's reach, and reports the usage of everything
// the run did once that process is gone.
//
// It outlives the runner by as long as it takes to end the run: the
// runner's death reaches it as SIGTERM (its parent-death signal), and it
// then kills every process of the run, by its group, its PID namespace or
// its process group and every descendant left to it, and removes the group.
//
// A process forked from a large one starts with that one's resident set
// counted in its peak, so programs are forked from here, where there is
// next to nothing: the peak that wait4 then gives is the program's own.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "control_group.hpp"
#include "launch_plan.hpp"
#include "monitor.hpp"
#include "own_children.hpp"
#include "sealed_root.hpp"

namespace {

using namespace hexpaths::run::detail;

void report(LaunchReport r) { [[maybe_unused]] const ssize_t ignored = ::write(kReportFd, &r, sizeof r); }

[[noreturn]] void setup_failed(const SetupError& error) {
  LaunchReport r{};
  r.kind = LaunchReport::kSetupFailed;
  r.error = error.error;
  std::strncpy(r.stage, error.stage.c_str(), sizeof r.stage - 1);
  report(r);
  ::_exit(126);
}

[[noreturn]] void exec_failed(int error) {
  LaunchReport r{};
  r.kind = LaunchReport::kExecFailed;
  r.error = error;
  report(r);
  ::_exit(127);
}

void limit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit l{soft, hard};
  if (::setrlimit(resource, &l) != 0) exec_failed(errno);
}

std::string read_plan() {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(kPlanFd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(kPlanFd);
  return bytes;
}

// In the program's process: its group, limits, account, then the program
// itself. Contained, it leads a process group of its own.
[[noreturn]] void start_program(const LaunchPlan& plan, const RunGroup* group, bool own_process_group) {
  // Allocated before the limits, which may leave no room for it.
  std::vector<char*> argv, env;
  for (const std::string& a : plan.argv) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : plan.env) env.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  env.push_back(nullptr);
  if (own_process_group) ::setpgid(0, 0);
  // Joined while still privileged; every process the program starts is
  // born in the group.
  if (group != nullptr && !group->join()) exec_failed(errno);
  if (!plan.directory.empty() && ::chdir(plan.directory.c_str()) != 0) exec_failed(errno);
  limit(RLIMIT_CORE, 0, 0);
  // The watch stops the run at its CPU limit; this is the backstop for
  // each process, should the watch fall behind.
  if (plan.cpu_ms > 0) limit(RLIMIT_CPU, plan.cpu_ms / 1000 + 2, plan.cpu_ms / 1000 + 3);
  if (plan.address_space > 0) limit(RLIMIT_AS, plan.address_space, plan.address_space);
  if (plan.stack > 0) limit(RLIMIT_STACK, plan.stack, plan.stack);
  if (plan.file_size > 0) limit(RLIMIT_FSIZE, plan.file_size, plan.file_size);
  if (plan.uid >= 0) {
    // The group bounds the run's own processes; without one, the account's.
    if (plan.processes > 0 && group == nullptr) limit(RLIMIT_NPROC, plan.processes, plan.processes);
    if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(plan.gid)) != 0 ||
        ::setuid(static_cast<uid_t>(plan.uid)) != 0)
      exec_failed(errno);
  }
  // After the account change, which clears it: the program ends with the
  // process that watches it.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) exec_failed(errno);
  sigset_t none;
  ::sigemptyset(&none);
  ::signal(SIGPIPE, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(argv[0], argv.data(), env.data());
  exec_failed(errno);
}

// Whether the private disk of a sealed run, its working directory, has
// (next to) no room left.
bool disk_full(const LaunchPlan& plan) {
  struct statvfs disk {};
  if (!plan.private_directory || ::statvfs(plan.directory.c_str(), &disk) != 0) return false;
  return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize < (std::uint64_t{1} << 20);
}

struct Ran {
  pid_t program;
  rusage usage;  // the program's own, with its waited children
};

// Forks the program, watches it to its end and reports how it ended.
Ran run_and_watch(const LaunchPlan& plan, bool whole_namespace, RunGroup* group) {
  const pid_t program = ::fork();
  if (program < 0) setup_failed({"fork", errno});
  if (program == 0) start_program(plan, group, !whole_namespace);
  if (!whole_namespace) {
    ::setpgid(program, program);  // as the program does, whichever comes first
    LaunchReport started{};
    started.kind = LaunchReport::kStarted;
    started.pid = program;
    report(started);
  }
  const Watched watched = watch_run(program, plan, whole_namespace, group, !whole_namespace);
  LaunchReport ended{};
  ended.kind = LaunchReport::kEnded;
  ended.status = watched.status;
  ended.limit = watched.limit;
  ended.peak_kib = watched.peak_kib;
  ended.peak_vm_kib = watched.peak_vm_kib;
  ended.disk_full = whole_namespace && disk_full(plan);
  report(ended);
  return {program, watched.usage};
}

void reap_children() {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// Contained, without a group: kills the program's process group and every
// child of this process (a subreaper, so descendants that left the group
// and lost their parent come here), until none of either is left.
void kill_descendants(pid_t program) {
  for (int round = 0; round < 10000; ++round) {
    ::kill(-program, SIGKILL);
    const std::vector<pid_t> children = own_children();
    for (const pid_t child : children) ::kill(child, SIGKILL);
    reap_children();
    if (children.empty() && ::kill(-program, 0) != 0 && errno == ESRCH) return;
    const timespec pause{0, 1'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

// The group's accounting, over what the launcher saw.
void account(RunGroup& group, const LaunchPlan& plan, LaunchReport& usage) {
  usage.group_kind = static_cast<int>(plan.group_kind);
  usage.cpu_ns = group.cpu_ns();
  usage.peak_kib = group.peak_bytes() / 1024;
  if (group.oom_killed()) usage.limit = LaunchReport::kResident;
}

}  // namespace

int main() {
  if (::fcntl(kReportFd, F_SETFD, FD_CLOEXEC) != 0) return 126;
  const std::optional<LaunchPlan> plan = decode(read_plan());
  if (!plan) setup_failed({"read the plan", EINVAL});
  // A report to a runner that is gone fails; it must not end the launcher
  // before the run is ended.
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t waited;
  ::sigemptyset(&waited);
  ::sigaddset(&waited, SIGCHLD);
  ::sigaddset(&waited, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &waited, nullptr);
  // The runner's end reaches the launcher as SIGTERM, which it waits for.
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) setup_failed({"prctl", errno});
  if (::getppid() != plan->parent) return 126;

  std::optional<RunGroup> group = plan->group_kind == kNoGroups
                                      ? std::nullopt
                                      : RunGroup::make({static_cast<GroupKind>(plan->group_kind), plan->group_parents},
                                                       plan->resident, plan->processes);
  if (plan->group_kind != kNoGroups && !group) setup_failed({"make the control group", errno});
  RunGroup* const run_group = group ? &*group : nullptr;

  LaunchReport usage{};
  usage.kind = LaunchReport::kUsage;
  if (!plan->sealed) {
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) setup_failed({"prctl", errno});
    const Ran ran = run_and_watch(*plan, false, run_group);
    usage.usage = ran.usage;
    if (group) group->kill_all(reap_children);
    kill_descendants(ran.program);
    if (group) account(*group, *plan, usage);
    report(usage);
    return 0;  // the group goes with `group`
  }

  if (const SetupError error = enter_pid_namespace(); error) setup_failed(error);
  int lifeline[2];  // closed when the launcher is gone, whatever ends it
  if (::pipe2(lifeline, O_CLOEXEC) != 0) setup_failed({"pipe", errno});
  const pid_t first = ::fork();
  if (first < 0) setup_failed({"fork", errno});
  if (first == 0) {
    ::close(lifeline[1]);
    char byte;
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::fcntl(lifeline[0], F_SETFL, O_NONBLOCK) != 0 ||
        ::read(lifeline[0], &byte, 1) == 0)
      ::_exit(126);
    ::prctl(PR_SET_DUMPABLE, 0);  // out of reach of ptrace by the program's account
    if (const SetupError error = enter_sealed_root(*plan); error) setup_failed(error);
    run_and_watch(*plan, true, run_group);
    ::_exit(0);
  }
  ::close(lifeline[0]);
  LaunchReport started{};
  started.kind = LaunchReport::kStarted;
  started.pid = first;
  report(started);
  bool killed = false;
  for (;;) {
    const pid_t ended = ::wait4(first, nullptr, WNOHANG, &usage.usage);
    if (ended == first) break;
    if (ended < 0 && errno != EINTR) setup_failed({"wait", errno});
    const timespec tick{0, 50'000'000};
    const int woken = ::sigtimedwait(&waited, nullptr, &tick);
    if (!killed && (woken == SIGTERM || ::getppid() != plan->parent)) {
      killed = true;
      ::kill(first, SIGKILL);  // and with it its PID namespace
    }
  }
  if (group) {
    group->kill_all();
    account(*group, *plan, usage);
  }
  report(usage);
  return 0;
}
