// The process runner. A run is a posix_spawn of the launcher in a process
// group of its own, which sets the limits and the account and starts the
// program; the parent waits on a
// pidfd (or polls where there is none), reads both pipes and the
// launcher's reports as they come, and enforces the wall clock and the
// output limit itself.
//
// Nothing outlives a run: the program leads its own process group, which is
// killed when it ends; a descendant that leaves the group (setsid) and
// loses its parent is handed to this process, a subreaper, which kills
// every child that is not the program of a run in progress.
#include "hexpaths/run/process.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "launch_report.hpp"

namespace hexpaths::run {
namespace {

using Clock = std::chrono::steady_clock;

// Programs of runs in progress, which a sweep for strays must spare. A
// fork and its registration happen under the lock, so a sweep never sees a
// run's program unregistered.
std::mutex registry_lock;
std::set<pid_t> running;

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Children of this process, from /proc (every thread's list).
std::vector<pid_t> own_children() {
  std::vector<pid_t> children;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return children;
  while (const dirent* task = ::readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
    for (pid_t pid; list >> pid;) children.push_back(pid);
  }
  ::closedir(tasks);
  return children;
}

// Kills the group `group` and every child of this process that is not a
// run's program, until none of either is left.
void kill_everything(pid_t group) {
  for (int round = 0; round < 2000; ++round) {
    ::kill(-group, SIGKILL);
    bool strays = false;
    {
      std::lock_guard lock(registry_lock);
      for (const pid_t child : own_children()) {
        if (running.count(child) != 0) continue;
        strays = true;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
      }
    }
    if (!strays && ::kill(-group, 0) != 0 && errno == ESRCH) return;
    ::usleep(500);
  }
}

std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (const std::string& s : strings) result.push_back(const_cast<char*>(s.c_str()));
  result.push_back(nullptr);
  return result;
}

// Reads what `fd` has now into `into`, keeping at most `keep` bytes and
// dropping the rest (so that the writer never blocks). False at the end of
// the stream.
bool drain(int fd, std::string& into, std::size_t keep) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == EAGAIN;
    if (got == 0) return false;
    const auto size = static_cast<std::size_t>(got);
    const std::size_t room = keep > into.size() ? keep - into.size() : 0;
    into.append(buffer, std::min(room, size));
  }
}

}  // namespace

std::string default_launcher() {
  // Looked up once: every run of a judge asks.
  static const std::string launcher = [] {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : (self.parent_path() / "hexpaths-launch").string();
  }();
  return launcher;
}

Outcome run_process(const Request& r) {
  assert(!r.argv.empty() && r.limits.stdout_bytes > 0);
  static const bool subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)subreaper;
  Outcome outcome;
  const Limits& l = r.limits;
  std::vector<std::string> launch = {
      r.launcher,
      std::to_string(l.cpu_seconds > 0 ? static_cast<long long>(std::ceil(l.cpu_seconds)) : 0),
      std::to_string(l.address_space),
      std::to_string(l.file_size),
      std::to_string(l.processes),
      std::to_string(r.account ? static_cast<long long>(r.account->uid) : -1),
      std::to_string(r.account ? static_cast<long long>(r.account->gid) : -1),
      r.directory,
      "--"};
  launch.insert(launch.end(), r.argv.begin(), r.argv.end());
  const std::vector<char*> argv = pointers(launch), envp = pointers(r.env);

  int in = ::open(r.stdin_file.empty() ? "/dev/null" : r.stdin_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    outcome.error = "cannot open " + r.stdin_file + ": " + std::strerror(errno);
    return outcome;
  }
  int out[2], err[2], report[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    outcome.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    close_fd(in);
    return outcome;
  }

  // posix_spawn shares the address space until the execve (no copy of this
  // process's page tables, which made a fork the largest cost of a run).
  // The launcher finds the report pipe as descriptor 3 and every other
  // descriptor but 0, 1 and 2 closed.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, in, 0);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  ::posix_spawn_file_actions_adddup2(&actions, report[1], detail::kReportFd);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, detail::kReportFd + 1);
  ::posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  ::sigemptyset(&none);
  ::sigemptyset(&defaults);
  for (const int sig : {SIGPIPE, SIGINT, SIGTERM, SIGXCPU, SIGXFSZ}) ::sigaddset(&defaults, sig);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setpgroup(&attributes, 0);  // its own process group
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  int spawn_error;
  {
    std::lock_guard lock(registry_lock);
    spawn_error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    if (spawn_error == 0) running.insert(pid);
  }
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  close_fd(in);
  close_fd(out[1]);
  close_fd(err[1]);
  close_fd(report[1]);
  if (spawn_error != 0) {
    outcome.error = "cannot run " + r.launcher + ": " + std::strerror(spawn_error);
    close_fd(out[0]), close_fd(err[0]), close_fd(report[0]);
    return outcome;
  }

  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  for (const int fd : {out[0], err[0], report[0]}) ::fcntl(fd, F_SETFL, O_NONBLOCK);
  bool out_open = true, err_open = true, report_open = true;
  pid_t program = 0;  // the program's process, once the launcher has forked it
  std::optional<detail::LaunchReport> ended;
  int start_error = 0;
  const auto read_reports = [&] {
    detail::LaunchReport record;
    while (::read(report[0], &record, sizeof record) == sizeof record) {
      if (record.kind == detail::LaunchReport::kStarted) program = record.pid;
      if (record.kind == detail::LaunchReport::kFailed) start_error = record.error;
      if (record.kind == detail::LaunchReport::kEnded) ended = record;
    }
  };

  Outcome::End forced = Outcome::kExited;  // kExited: the program ended by itself
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(l.wall_seconds > 0 ? l.wall_seconds : 1e9));
  Clock::time_point give_up{};  // once forced: when to stop waiting for the launcher's report
  for (;;) {
    siginfo_t info{};
    if (pidfd < 0 && ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid)
      break;
    pollfd fds[5];
    nfds_t count = 0;
    const auto watch = [&](int fd) {
      if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
    };
    watch(out_open ? out[0] : -1), watch(err_open ? err[0] : -1), watch(report_open ? report[0] : -1);
    watch(pidfd), watch(forced == Outcome::kExited ? r.cancel_fd : -1);
    const Clock::time_point wake = forced == Outcome::kExited ? deadline : give_up;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count() + 1;
    const int timeout = static_cast<int>(std::max<long long>(0, pidfd < 0 ? std::min<long long>(left, 2) : left));
    if (::poll(fds, count, timeout) < 0 && errno != EINTR) break;
    bool exited = false;
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == out[0]) out_open = drain(out[0], outcome.out, l.stdout_bytes + 1);
      if (fds[i].fd == err[0]) err_open = drain(err[0], outcome.err, l.stderr_bytes);
      if (fds[i].fd == report[0]) read_reports(), report_open = (fds[i].revents & POLLHUP) == 0;
      if (fds[i].fd == pidfd) exited = true;
      if (fds[i].fd == r.cancel_fd) forced = Outcome::kCancelled;
    }
    if (exited) break;
    if (forced == Outcome::kExited && outcome.out.size() > l.stdout_bytes) forced = Outcome::kOutputExceeded;
    if (forced == Outcome::kExited && Clock::now() >= deadline) forced = Outcome::kWallTimeout;
    if (forced != Outcome::kExited && give_up == Clock::time_point{}) {
      // Kill the program alone first, so the launcher can still report its usage.
      ::kill(program > 0 ? program : -pid, SIGKILL);
      give_up = Clock::now() + std::chrono::seconds(1);
    } else if (forced != Outcome::kExited && Clock::now() >= give_up) {
      break;
    }
  }

  int status = 0;
  rusage usage{};
  ::kill(-pid, SIGKILL);  // the launcher has nothing left to do
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  outcome.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  kill_everything(pid);
  {
    std::lock_guard lock(registry_lock);
    running.erase(pid);
  }
  // What the pipes still hold was written before the end.
  read_reports();
  if (out_open) drain(out[0], outcome.out, l.stdout_bytes + 1);
  if (err_open) drain(err[0], outcome.err, l.stderr_bytes);
  close_fd(out[0]), close_fd(err[0]), close_fd(report[0]), close_fd(pidfd);

  if (ended) {
    status = ended->status;
    usage = ended->usage;
  }
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  outcome.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  outcome.peak_kib = static_cast<std::uint64_t>(usage.ru_maxrss);
  if (start_error != 0 || (!ended && forced == Outcome::kExited)) {
    outcome.end = Outcome::kNotStarted;
    outcome.error = "cannot run " + r.argv[0] + ": " +
                    (start_error != 0 ? std::strerror(start_error) : std::string("the launcher failed"));
  } else if (forced == Outcome::kExited && outcome.out.size() > l.stdout_bytes) {
    outcome.end = Outcome::kOutputExceeded;
  } else if (forced != Outcome::kExited) {
    outcome.end = forced;
  } else if (WIFSIGNALED(status)) {
    outcome.end = Outcome::kSignaled;
    outcome.signal = WTERMSIG(status);
  } else {
    outcome.end = Outcome::kExited;
    outcome.status = WEXITSTATUS(status);
  }
  if (outcome.out.size() > l.stdout_bytes) outcome.out.resize(l.stdout_bytes);
  return outcome;
}

std::optional<Account> unprivileged_account() {
  if (::geteuid() != 0) return std::nullopt;
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return std::nullopt;
  return Account{nobody->pw_uid, nobody->pw_gid};
}

std::string find_program(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

}  // namespace hexpaths::run
