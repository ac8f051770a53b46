// hexpaths-launch: the small program between the runner and the programs
// it runs. The runner starts it in a session of its own with a channel on
// descriptor 3 (launch_plan.hpp) and /dev/null as its own standard
// streams; it serves run orders one after another until the runner closes
// the channel, so that what every run of one setting shares is made once.
// Its own exit status says nothing.
//
// Theory of operation.
// - Contained, it is a subreaper. For each run it makes the run's control
//   group (control_group.hpp) where the runner asks for one, forks the
//   program in a process group of its own, watches it (monitor.hpp), then
//   kills what is left (the group; the process group and every descendant
//   that came to it) and reports.
// - Sealed, it moves into a new PID namespace and forks the first process
//   there, the keeper, which builds the root once (sealed_root.hpp) and then
//   serves the runs: for each, an empty /tmp and working directory, the
//   run's group (made through the parents' directories, opened before the
//   host's /sys went out of sight), the program in a new IPC namespace,
//   the watch, then every other process of the namespace killed and
//   reaped, the disk emptied and the group removed. The launcher stays
//   outside, out of the programs' reach, and only waits for the keeper.
// - The next run's group is made as soon as a run has ended and reported,
//   while the runner reads the report: a run order then costs one fork and
//   execve.
// - Nothing carries over from one run to the next: no process (all are
//   killed and reaped before the report), no file (the disk is emptied), no
//   System V or POSIX IPC object (each program starts in an IPC namespace
//   of its own), no key (a session keyring of its own; the filter denies
//   the keyring calls), no descriptor (all but the standard three are
//   closed before execve). A run whose end cannot be made clean (its
//   disk cannot be emptied, its group cannot be made) ends the worker,
//   and the runner starts a new one.
// - It outlives the runner by as long as it takes to end the run: the
//   runner's death reaches it as SIGTERM (its parent-death signal) or as
//   the channel's end, and it then kills every process of the run.
//
// Just before executing the program, its process leaves the judge's
// keyrings for a session keyring of its own and installs the system-call
// filter (syscall_filter.cpp).
//
// A process forked from a large one starts with that one's resident set
// counted in its peak, so programs are forked from here, where there is
// next to nothing: the peak that wait4 then gives is the program's own.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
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
#include "syscall_filter.hpp"

namespace {

using namespace hexpaths::run::detail;

void report(LaunchReport r) { [[maybe_unused]] const ssize_t ignored = ::send(kChannelFd, &r, sizeof r, MSG_NOSIGNAL); }

// Allocates nothing: also called where the program's limits are set.
void report_setup_failed(const char* stage, int error) {
  LaunchReport r{};
  r.kind = LaunchReport::kSetupFailed;
  r.error = error;
  std::strncpy(r.stage, stage, sizeof r.stage - 1);
  report(r);
}

[[noreturn]] void setup_failed(const char* stage, int error) {
  report_setup_failed(stage, error);
  ::_exit(126);
}

[[noreturn]] void setup_failed(const SetupError& error) { setup_failed(error.stage.c_str(), error.error); }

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

// keyctl(2) operation; glibc has no wrapper.
constexpr long kJoinSessionKeyring = 1;  // KEYCTL_JOIN_SESSION_KEYRING

// What the program's process needs, all made by the worker beforehand: the
// process shares the worker's memory until its execve and allocates
// nothing (its limits may leave no room to).
struct ProgramStart {
  const LaunchPlan& plan;
  const int (&streams)[3];
  const RunGroup* group;
  bool own_process_group;
  const SyscallFilter& filter;
  std::vector<char*> argv, env;  // each ending in nullptr
};

// In the program's process: its streams, IPC namespace, group, limits,
// account, keyring, filter, then the program itself. Contained, it leads a
// process group of its own.
[[noreturn]] void start_program(ProgramStart& start) {
  const LaunchPlan& plan = start.plan;
  const int(&streams)[3] = start.streams;
  const RunGroup* const group = start.group;
  for (int fd = 0; fd < 3; ++fd)
    if (::dup2(streams[fd], fd) != fd) exec_failed(errno);
  if (start.own_process_group) ::setpgid(0, 0);
  // Sealed, System V segments, semaphores, message queues and POSIX queues
  // live in an IPC namespace that ends with the run.
  if (plan.sealed && ::unshare(CLONE_NEWIPC) != 0) exec_failed(errno);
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
  // The group bounds the run's own processes. Without one: the account's,
  // where the run has an account of its own; sealed by a judge that is not
  // root, those of the run's user namespace, which the kernel counts apart
  // from the same user's processes elsewhere.
  const bool own_user_namespace = plan.sealed && ::geteuid() != 0;
  if (plan.processes > 0 && group == nullptr && (plan.uid >= 0 || own_user_namespace))
    limit(RLIMIT_NPROC, plan.processes, plan.processes);
  if (plan.uid >= 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(plan.gid)) != 0 ||
        ::setuid(static_cast<uid_t>(plan.uid)) != 0)
      exec_failed(errno);
  }
  // A new anonymous session keyring, owned by the run's account: the
  // judge's session keyring, inherited so far, is then out of reach even
  // where the filter could not be installed. A kernel without keys has
  // nothing to reach.
  if (::syscall(SYS_keyctl, kJoinSessionKeyring, nullptr) < 0 && errno != ENOSYS) setup_failed("join a keyring", errno);
  // After the account change, which clears it: the program ends with the
  // process that watches it.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) exec_failed(errno);
  if (const int error = install_syscall_filter(start.filter); error != 0) setup_failed("install the filter", error);
  sigset_t none;
  ::sigemptyset(&none);
  ::signal(SIGPIPE, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Nothing of the launcher's but the channel, which closes on execve (and
  // reports a failed one until then).
  ::close_range(kChannelFd + 1, ~0U, 0);
  ::execve(start.argv[0], start.argv.data(), start.env.data());
  exec_failed(errno);
}

// Starts the program's process. It shares this process's memory until its
// execve, during which this process waits (as posix_spawn does): no page
// table is copied, which made a fork the largest cost of a short run. The
// sanitizers keep to fork, which they follow.
pid_t spawn_program(ProgramStart& start) {
#if defined(__SANITIZE_ADDRESS__)
  const pid_t program = ::fork();
  if (program == 0) start_program(start);
  return program;
#else
  alignas(64) static char stack[256 << 10];
  const auto program_main = [](void* start) -> int { start_program(*static_cast<ProgramStart*>(start)); };
  return ::clone(program_main, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
#endif
}

// Whether the private disk of a sealed run, its working directory, has
// (next to) no room left.
bool disk_full(const LaunchPlan& plan) {
  struct statvfs disk {};
  if (!plan.private_directory || ::statvfs(plan.directory.c_str(), &disk) != 0) return false;
  return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize < (std::uint64_t{1} << 20);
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

timeval minus(const timeval& a, const timeval& b) {
  timeval d{a.tv_sec - b.tv_sec, a.tv_usec - b.tv_usec};
  if (d.tv_usec < 0) d.tv_usec += 1'000'000, --d.tv_sec;
  return d;
}

// What the worker keeps from one run to the next.
struct Worker {
  const SyscallFilter& filter;
  GroupParents parents;
  bool sealed;
  std::string setting;
  // The next run's control group, made as soon as a run has ended and
  // reported, so that a run order finds it ready (it has no member yet),
  // and the limits it was made with.
  std::optional<RunGroup> ready;
  std::uint64_t ready_resident = 0;
  std::uint64_t ready_processes = 0;
};

// Makes the control group of the next run under `plan` (where there are
// groups), unless one made for its limits is ready. Fails with errno set.
bool prepare_group(Worker& worker, const LaunchPlan& plan) {
  if (worker.parents.kind == kNoGroups) return true;
  if (worker.ready && worker.ready_resident == plan.resident && worker.ready_processes == plan.processes) return true;
  worker.ready.reset();  // made for other limits: removed
  std::optional<RunGroup> group = RunGroup::make(worker.parents, plan.resident, plan.processes);
  if (!group) return false;
  worker.ready.emplace(std::move(*group));
  worker.ready_resident = plan.resident;
  worker.ready_processes = plan.processes;
  return true;
}

// Runs one order to its end and reports it: kEnded, then kUsage. False
// when the worker must serve no more (the runner is gone, or the next run
// could not be made fresh).
bool serve_run(Worker& worker, const LaunchPlan& plan, const int (&streams)[3]) {
  if (setting_of(plan) != worker.setting) {
    report_setup_failed("take a plan of another setting", EINVAL);
    return false;
  }
  if (!prepare_group(worker, plan)) {
    report_setup_failed("make the control group", errno);
    return false;
  }
  std::optional<RunGroup> group;
  if (worker.ready) group.emplace(std::move(*worker.ready));
  worker.ready.reset();
  RunGroup* const run_group = group ? &*group : nullptr;

  ProgramStart start{plan, streams, run_group, !worker.sealed, worker.filter, {}, {}};
  for (const std::string& a : plan.argv) start.argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : plan.env) start.env.push_back(const_cast<char*>(e.c_str()));
  start.argv.push_back(nullptr);
  start.env.push_back(nullptr);
  const pid_t program = spawn_program(start);
  if (program < 0) {
    report_setup_failed("fork", errno);
    return false;
  }
  if (!worker.sealed) ::setpgid(program, program);  // as the program does, whichever comes first
  const Watched watched = watch_run(program, plan, worker.sealed, run_group, !worker.sealed, kChannelFd);
  LaunchReport ended{};
  ended.kind = LaunchReport::kEnded;
  ended.status = watched.status;
  ended.limit = watched.limit;
  ended.peak_kib = watched.peak_kib;
  ended.peak_vm_kib = watched.peak_vm_kib;
  ended.disk_full = worker.sealed && disk_full(plan);
  report(ended);

  // Everything of the run, killed and reaped (sealed, the watch did it).
  if (group) group->kill_all(reap_children);
  if (!worker.sealed) kill_descendants(program);
  LaunchReport usage{};
  usage.kind = LaunchReport::kUsage;
  rusage after{};
  ::getrusage(RUSAGE_CHILDREN, &after);
  usage.usage = watched.usage;
  usage.usage.ru_utime = minus(after.ru_utime, watched.children_before.ru_utime);
  usage.usage.ru_stime = minus(after.ru_stime, watched.children_before.ru_stime);
  if (group) {
    usage.group_kind = static_cast<int>(worker.parents.kind);
    usage.cpu_ns = group->cpu_ns();
    usage.peak_kib = group->peak_bytes() / 1024;
    if (group->oom_killed()) usage.limit = LaunchReport::kResident;
  }
  usage.spent = watched.runner_gone;
  report(usage);

  // Every process of the run is gone and its accounting reported: the disk
  // is emptied (its pages leave the group before the group goes) and the
  // group removed, and the next run's group is made while the runner reads
  // the report. A disk that cannot be emptied ends the worker.
  const bool cleared = !worker.sealed || clear_run_disk(plan);
  if (group) group->remove();
  return !watched.runner_gone && cleared && prepare_group(worker, plan);
}

// Serves `first`, then every run order that comes, until the channel ends;
// then removes the group made for a run that did not come.
void serve(Worker& worker, ReceivedOrder first) {
  for (ReceivedOrder order = std::move(first);;) {
    const bool more = serve_run(worker, *order.plan, order.streams);
    for (const int fd : order.streams) ::close(fd);
    if (!more) break;
    // A stop order that crossed the run's end is stale.
    std::optional<ReceivedOrder> next;
    do next = receive_order(kChannelFd);
    while (next && next->order == Order::kStop);
    if (!next || !next->plan) break;
    order = std::move(*next);
  }
  worker.ready.reset();
}

}  // namespace

int main() {
  if (::fcntl(kChannelFd, F_SETFD, FD_CLOEXEC) != 0) return 126;
  // A report to a runner that is gone fails; it must not end the launcher
  // before the run is ended.
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t waited;
  ::sigemptyset(&waited);
  ::sigaddset(&waited, SIGCHLD);
  ::sigaddset(&waited, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &waited, nullptr);
  std::optional<ReceivedOrder> first = receive_order(kChannelFd);
  if (!first) return 0;
  if (!first->plan) setup_failed("read the plan", EINVAL);
  const LaunchPlan& setting = *first->plan;
  // The runner's end reaches the launcher as SIGTERM, which it waits for.
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) setup_failed("prctl", errno);
  if (::getppid() != setting.parent) return 126;
  const SyscallFilter filter = make_syscall_filter();
  if (filter.program.empty()) setup_failed("make the filter", filter.error);
  GroupParents parents;
  parents.kind = static_cast<GroupKind>(setting.group_kind);
  parents.directories = setting.group_parents;
  Worker worker{filter, std::move(parents), setting.sealed, setting_of(setting), {}, 0, 0};

  if (!setting.sealed) {
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) setup_failed("prctl", errno);
    serve(worker, std::move(*first));
    return 0;
  }

  // The groups are made from inside the namespace, through directories
  // opened while the host's /sys is in sight, and named after this process.
  if (worker.parents.kind != kNoGroups && !open_group_parents(worker.parents))
    setup_failed("open the control groups", errno);
  if (const SetupError error = enter_pid_namespace(); error) setup_failed(error);
  int lifeline[2];  // closed when the launcher is gone, whatever ends it
  if (::pipe2(lifeline, O_CLOEXEC) != 0) setup_failed("pipe", errno);
  const pid_t keeper = ::fork();
  if (keeper < 0) setup_failed("fork", errno);
  if (keeper == 0) {
    ::close(lifeline[1]);
    char byte;
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::fcntl(lifeline[0], F_SETFL, O_NONBLOCK) != 0 ||
        ::read(lifeline[0], &byte, 1) == 0)
      ::_exit(126);
    ::prctl(PR_SET_DUMPABLE, 0);  // out of reach of ptrace by the program's account
    if (const SetupError error = enter_sealed_root(setting); error) setup_failed(error);
    serve(worker, std::move(*first));
    ::_exit(0);
  }
  ::close(lifeline[0]);
  // The keeper alone talks to the runner: its end is the channel's end.
  ::close(kChannelFd);
  for (int fd : first->streams) ::close(fd);
  bool killed = false;
  for (;;) {
    const pid_t ended = ::waitpid(keeper, nullptr, WNOHANG);
    if (ended == keeper || (ended < 0 && errno != EINTR)) break;
    const timespec tick{0, 50'000'000};
    const int woken = ::sigtimedwait(&waited, nullptr, &tick);
    if (!killed && (woken == SIGTERM || ::getppid() != setting.parent)) {
      killed = true;
      ::kill(keeper, SIGKILL);  // and with it its PID namespace
    }
  }
  return 0;
}
