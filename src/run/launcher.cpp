// hexpaths-launch: the small program between the runner and a program it
// runs. A process forked from a large one starts with that one's resident
// set counted in its peak, so the program is forked from here instead,
// where there is next to nothing: the peak that wait4 then gives is the
// program's own.
//
// Usage (by the runner only): hexpaths-launch CPU AS FSIZE NPROC UID GID DIR -- PROGRAM ARGS...
// with the limits in seconds and bytes (0: none) and UID -1 to keep the
// account. Reports on descriptor 3 (launch_report.hpp); its own exit status
// says nothing.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "launch_report.hpp"

namespace {

using hexpaths::run::detail::kReportFd;
using hexpaths::run::detail::LaunchReport;

void report(const LaunchReport& r) { [[maybe_unused]] const ssize_t ignored = ::write(kReportFd, &r, sizeof r); }

[[noreturn]] void fail(int error) {
  LaunchReport r{};
  r.kind = LaunchReport::kFailed;
  r.error = error;
  report(r);
  ::_exit(127);
}

unsigned long long number(const char* text) { return std::strtoull(text, nullptr, 10); }

void limit(int resource, rlim_t value, rlim_t hard) {
  const rlimit l{value, hard};
  if (::setrlimit(resource, &l) != 0) fail(errno);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 10 || std::strcmp(argv[8], "--") != 0) fail(EINVAL);
  const unsigned long long cpu = number(argv[1]), address_space = number(argv[2]), file_size = number(argv[3]),
                           processes = number(argv[4]);
  const long long uid = std::strtoll(argv[5], nullptr, 10), gid = std::strtoll(argv[6], nullptr, 10);
  if (::fcntl(kReportFd, F_SETFD, FD_CLOEXEC) != 0) fail(errno);

  const pid_t pid = ::fork();
  if (pid < 0) fail(errno);
  if (pid == 0) {
    if (argv[7][0] != '\0' && ::chdir(argv[7]) != 0) fail(errno);
    limit(RLIMIT_CORE, 0, 0);
    if (cpu > 0) limit(RLIMIT_CPU, cpu, cpu + 1);
    if (address_space > 0) {
      limit(RLIMIT_AS, address_space, address_space);
      limit(RLIMIT_STACK, address_space, address_space);  // deep recursion is fine within the memory limit
    }
    if (file_size > 0) limit(RLIMIT_FSIZE, file_size, file_size);
    if (uid >= 0) {
      if (processes > 0) limit(RLIMIT_NPROC, processes, processes);
      if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(gid)) != 0 ||
          ::setuid(static_cast<uid_t>(uid)) != 0)
        fail(errno);
    }
    extern char** environ;
    ::execve(argv[9], argv + 9, environ);
    fail(errno);
  }
  LaunchReport started{};
  started.kind = LaunchReport::kStarted;
  started.pid = pid;
  report(started);

  LaunchReport ended{};
  ended.kind = LaunchReport::kEnded;
  ended.pid = pid;
  while (::wait4(pid, &ended.status, 0, &ended.usage) < 0)
    if (errno != EINTR) fail(errno);
  report(ended);
  return 0;
}
