// hexpaths-launch: the small program between the runner and a program it
// runs. The runner starts it in a session of its own, with the run's
// standard streams, the plan on descriptor 4 and the report pipe on
// descriptor 3 (launch_plan.hpp); its own exit status says nothing.
//
// Contained, it forks the program, watches it and reports. Sealed, it moves
// into new namespaces and forks the first process of the new PID namespace,
// which builds the run's root, forks the program and watches the whole
// namespace; the launcher stays outside, out of the program's reach, and
// reports the usage of everything the run did once that process is gone.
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
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "launch_plan.hpp"
#include "monitor.hpp"
#include "sealed_root.hpp"
#include "syscall_filter.hpp"

namespace {

using namespace hexpaths::run::detail;

void report(LaunchReport r) { [[maybe_unused]] const ssize_t ignored = ::write(kReportFd, &r, sizeof r); }

// Allocates nothing: also called where the program's limits are set.
[[noreturn]] void setup_failed(const char* stage, int error) {
  LaunchReport r{};
  r.kind = LaunchReport::kSetupFailed;
  r.error = error;
  std::strncpy(r.stage, stage, sizeof r.stage - 1);
  report(r);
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

// keyctl(2) operation; glibc has no wrapper.
constexpr long kJoinSessionKeyring = 1;  // KEYCTL_JOIN_SESSION_KEYRING

// In the program's process: limits, account, keyring, filter, then the
// program itself.
[[noreturn]] void start_program(const LaunchPlan& plan, const SyscallFilter& filter) {
  // Allocated before the limits, which may leave no room for it.
  std::vector<char*> argv, env;
  for (const std::string& a : plan.argv) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : plan.env) env.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  env.push_back(nullptr);
  if (!plan.directory.empty() && ::chdir(plan.directory.c_str()) != 0) exec_failed(errno);
  limit(RLIMIT_CORE, 0, 0);
  // The watch stops the run at its CPU limit; this is the backstop for
  // each process, should the watch fall behind.
  if (plan.cpu_ms > 0) limit(RLIMIT_CPU, plan.cpu_ms / 1000 + 2, plan.cpu_ms / 1000 + 3);
  if (plan.address_space > 0) limit(RLIMIT_AS, plan.address_space, plan.address_space);
  if (plan.stack > 0) limit(RLIMIT_STACK, plan.stack, plan.stack);
  if (plan.file_size > 0) limit(RLIMIT_FSIZE, plan.file_size, plan.file_size);
  if (plan.uid >= 0) {
    if (plan.processes > 0) limit(RLIMIT_NPROC, plan.processes, plan.processes);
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
  if (const int error = install_syscall_filter(filter); error != 0) setup_failed("install the filter", error);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(argv[0], argv.data(), env.data());
  exec_failed(errno);
}

// Forks the program, watches it to its end and reports how it ended.
// Returns its own usage.
rusage run_and_watch(const LaunchPlan& plan, const SyscallFilter& filter, bool whole_namespace) {
  const pid_t program = ::fork();
  if (program < 0) setup_failed({"fork", errno});
  if (program == 0) start_program(plan, filter);
  if (!whole_namespace) {
    LaunchReport started{};
    started.kind = LaunchReport::kStarted;
    started.pid = program;
    report(started);
  }
  const Watched watched = watch_run(program, plan, whole_namespace);
  LaunchReport ended{};
  ended.kind = LaunchReport::kEnded;
  ended.status = watched.status;
  ended.limit = watched.limit;
  ended.peak_kib = watched.peak_kib;
  report(ended);
  return watched.usage;
}

}  // namespace

int main() {
  if (::fcntl(kReportFd, F_SETFD, FD_CLOEXEC) != 0) return 126;
  const std::optional<LaunchPlan> plan = decode(read_plan());
  if (!plan) setup_failed({"read the plan", EINVAL});
  // The launcher ends with the runner; what it started ends with it.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) setup_failed({"prctl", errno});
  if (::getppid() != plan->parent) return 126;
  const SyscallFilter filter = make_syscall_filter();
  if (filter.program.empty()) setup_failed({"make the filter", filter.error});
  sigset_t child_ended;
  ::sigemptyset(&child_ended);
  ::sigaddset(&child_ended, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &child_ended, nullptr);

  LaunchReport usage{};
  usage.kind = LaunchReport::kUsage;
  if (!plan->sealed) {
    usage.usage = run_and_watch(*plan, filter, false);
    report(usage);
    return 0;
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
    run_and_watch(*plan, filter, true);
    ::_exit(0);
  }
  ::close(lifeline[0]);
  LaunchReport started{};
  started.kind = LaunchReport::kStarted;
  started.pid = first;
  report(started);
  while (::wait4(first, nullptr, 0, &usage.usage) < 0)
    if (errno != EINTR) setup_failed({"wait", errno});
  report(usage);
  return 0;
}
