// The process runner, in the steps of a run: prepare (the plan, the input,
// the pipes), spawn (a launcher in a session of its own, or the one this
// thread kept for runs of this setting), watch (the pipes, the reports, the
// wall clock, the output limit, cancellation), finish (what ended the run).
//
// Nothing outlives a run: the launcher kills and reaps every process of a
// run before it reports the run's end (its group; sealed, its PID
// namespace; contained, its process group and every descendant). A
// launcher that does not report in time is killed, and with it what it
// runs; a descendant that then loses its parent is handed to this process,
// a subreaper, which kills every child that is not a launcher.
#include "hexpaths/run/process.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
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
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>
#include <variant>

#include "cases/write_all.hpp"
#include "control_group.hpp"
#include "launch_plan.hpp"
#include "own_children.hpp"

namespace hexpaths::run {
namespace {

using Clock = std::chrono::steady_clock;
using detail::LaunchReport;
using detail::own_children;

// Launchers of runs in progress, which a sweep for strays must spare. A
// spawn and its registration happen under the lock, so a sweep never sees
// a run's launcher unregistered.
std::mutex registry_lock;
std::set<pid_t> running;

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    reset();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read, write;
};

std::optional<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// Kills the group `group` and every child of this process that is not a
// run's launcher, until none of either is left.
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

// Where runs' groups are made, found once (and the stale ones removed).
const detail::GroupParents& group_parents() {
  static const detail::GroupParents parents = [] {
    detail::GroupParents found = detail::find_group_parents();
    detail::collect_stale_groups(found);
    return found;
  }();
  return parents;
}

// ---- prepare ----

detail::LaunchPlan plan_of(const Request& r) {
  detail::LaunchPlan plan;
  plan.argv = r.argv;
  plan.env = r.env;
  plan.directory = r.directory;
  plan.read_only = r.read_only;
  plan.writable = r.writable;
  plan.sealed = r.isolation == Isolation::kSealed;
  if (r.account) plan.uid = r.account->uid, plan.gid = r.account->gid;
  const Limits& l = r.limits;
  plan.cpu_ms = l.cpu_seconds > 0 ? static_cast<std::uint64_t>(std::ceil(l.cpu_seconds * 1000)) : 0;
  plan.resident = l.resident;
  plan.address_space = l.address_space;
  plan.stack = l.stack;
  plan.file_size = l.file_size;
  plan.processes = l.processes;
  plan.disk = l.disk;
  plan.private_directory = r.private_directory && plan.sealed;
  plan.group_kind = group_parents().kind;
  plan.group_parents = group_parents().directories;
  plan.parent = ::getpid();
  return plan;
}

// Standard input: a sealed memory file holding the bytes, or the file.
std::variant<Fd, std::string> open_input(const Request& r) {
  if (r.stdin_bytes) {
    Fd fd(::memfd_create("input", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd) return system_error("cannot make the input file");
    if (const int error = hexpaths::detail::write_all(fd.get(), *r.stdin_bytes); error != 0) {
      errno = error;
      return system_error("cannot write the input file");
    }
    if (::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
        ::lseek(fd.get(), 0, SEEK_SET) != 0)
      return system_error("cannot seal the input file");
    return fd;
  }
  const std::string path = r.stdin_file.empty() ? "/dev/null" : r.stdin_file;
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return system_error("cannot open " + path);
  return fd;
}

// ---- spawn ----

// A launcher serving runs of one setting (launch_plan.hpp), and the channel
// to it. Killing it ends whatever it runs: contained, its session; sealed,
// its keeper and with it the PID namespace.
class Worker {
 public:
  Worker(pid_t pid, Fd channel, std::string setting)
      : pid_(pid), channel_(std::move(channel)), setting_(std::move(setting)) {}
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() {
    // The channel's end tells the launcher to remove what it made for a
    // next run and end; one that has not ended within a second is killed.
    channel_.reset();
    if (const Fd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0))); ended) {
      pollfd exit{ended.get(), POLLIN, 0};
      while (::poll(&exit, 1, 1000) < 0 && errno == EINTR) {
      }
    }
    ::kill(-pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    kill_everything(pid_);
    std::lock_guard lock(registry_lock);
    running.erase(pid_);
  }
  int channel() const { return channel_.get(); }
  const std::string& setting() const { return setting_; }
  // Whether a worker between runs has ended (or broken its channel): one
  // that serves has nothing to say until it is given a run.
  bool gone() const {
    pollfd channel{channel_.get(), POLLIN, 0};
    return ::poll(&channel, 1, 0) != 0;
  }

 private:
  pid_t pid_;
  Fd channel_;
  std::string setting_;
};

// The worker each thread keeps for the runs that ask for one (a launcher
// ends with the thread that started it).
thread_local std::unique_ptr<Worker> kept_worker;

// Starts a launcher in a session and process group of its own, with
// /dev/null as its standard streams, its end of the channel as 3 and
// nothing else open. posix_spawn shares the address space until the execve
// (no copy of this process's page tables, which made a fork the largest
// cost of a run).
std::variant<std::unique_ptr<Worker>, std::string> start_worker(const std::string& launcher, std::string setting) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return system_error("cannot make a socket");
  Fd ours(ends[0]), theirs(ends[1]);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd) ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  ::posix_spawn_file_actions_adddup2(&actions, theirs.get(), detail::kChannelFd);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, detail::kChannelFd + 1);
  ::posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  ::sigemptyset(&none);
  ::sigemptyset(&defaults);
  for (const int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGXFSZ, SIGCHLD})
    ::sigaddset(&defaults, sig);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  // A session of its own: no controlling terminal, whatever the judge has.
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>(launcher.c_str()), nullptr};
  char* envp[] = {nullptr};
  pid_t pid = -1;
  int error;
  {
    std::lock_guard lock(registry_lock);
    error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv, envp);
    if (error == 0) running.insert(pid);
  }
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (error != 0) return "cannot run " + launcher + ": " + std::strerror(error);
  return std::make_unique<Worker>(pid, std::move(ours), std::move(setting));
}

// ---- watch ----

// What the launcher reported, as it came.
struct Reports {
  std::optional<LaunchReport> ended, usage, failed;
  std::string pending;  // a record not yet whole
  bool gone = false;    // the channel has ended: the launcher is gone

  // Reads what the channel holds now.
  void read_from(int fd) {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got < 0 && errno == EINTR) continue;
      if (got == 0 || (got < 0 && errno != EAGAIN)) gone = true;
      if (got <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(got));
    }
    while (pending.size() >= sizeof(LaunchReport)) {
      LaunchReport record;
      std::memcpy(&record, pending.data(), sizeof record);
      pending.erase(0, sizeof record);
      if (record.kind == LaunchReport::kEnded) ended = record;
      if (record.kind == LaunchReport::kUsage) usage = record;
      if (record.kind == LaunchReport::kSetupFailed || record.kind == LaunchReport::kExecFailed) failed = record;
    }
  }
  bool done() const { return usage || gone; }
};

struct Streams {
  Fd out, err;
};

// Reads the streams and the reports until the launcher reports the run's
// end (and the streams close) or is gone; orders the run stopped when the
// wall clock runs out, the output passes its limit or the run is
// cancelled. Returns kExited when nothing stopped it, else what did, and
// whether the worker can serve another run.
struct Watched {
  Outcome::End forced = Outcome::kExited;
  bool reusable = false;
  Clock::time_point ended;
};

Watched watch(const Request& r, const Worker& worker, Clock::time_point start, Streams& streams, Reports& reports,
              Outcome& outcome) {
  const Limits& l = r.limits;
  for (const Fd* fd : {&streams.out, &streams.err}) ::fcntl(fd->get(), F_SETFL, O_NONBLOCK);
  Watched watched;
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(l.wall_seconds > 0 ? l.wall_seconds : 1e6));
  Clock::time_point give_up{};      // once a stop is ordered: when to stop waiting for the launcher
  Clock::time_point drain_until{};  // once the run is over: when to stop waiting for the streams
  for (;;) {
    if (reports.done() && !streams.out && !streams.err) break;
    if (reports.done() && drain_until == Clock::time_point{}) drain_until = Clock::now() + std::chrono::seconds(1);
    pollfd fds[4];
    nfds_t count = 0;
    const auto poll_for = [&](int fd) {
      if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
    };
    poll_for(streams.out.get()), poll_for(streams.err.get());
    poll_for(reports.done() ? -1 : worker.channel());
    poll_for(watched.forced == Outcome::kExited && !reports.done() ? r.cancel_fd : -1);
    const Clock::time_point wake = reports.done() ? drain_until : give_up != Clock::time_point{} ? give_up : deadline;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count() + 1;
    if (::poll(fds, count, static_cast<int>(std::max<long long>(0, left))) < 0 && errno != EINTR) break;
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      const int fd = fds[i].fd;
      if (fd == streams.out.get() && !drain(fd, outcome.out, l.stdout_bytes + 1)) streams.out.reset();
      if (fd == streams.err.get() && !drain(fd, outcome.err, l.stderr_bytes)) streams.err.reset();
      if (fd == worker.channel()) {
        const bool had_end = reports.ended.has_value();
        reports.read_from(fd);
        if (!had_end && reports.ended) watched.ended = Clock::now();
      }
      if (fd == r.cancel_fd) watched.forced = Outcome::kCancelled;
    }
    if (reports.done()) {
      // Every process of the run has ended: what the streams still hold
      // comes at once, unless something of the run escaped.
      if (drain_until != Clock::time_point{} && Clock::now() >= drain_until) break;
      continue;
    }
    if (watched.forced == Outcome::kExited && outcome.out.size() > l.stdout_bytes)
      watched.forced = Outcome::kOutputExceeded;
    if (watched.forced == Outcome::kExited && Clock::now() >= deadline) watched.forced = Outcome::kWallTimeout;
    if (watched.forced != Outcome::kExited && give_up == Clock::time_point{}) {
      give_up = Clock::now() + std::chrono::seconds(1);
      if (!detail::send_stop(worker.channel())) reports.gone = true;
    } else if (watched.forced != Outcome::kExited && Clock::now() >= give_up) {
      return watched;  // the launcher did not end the run: it goes
    }
  }
  watched.reusable =
      reports.usage && reports.usage->spent == 0 && !reports.gone && !reports.failed && !streams.out && !streams.err;
  return watched;
}

// ---- finish ----

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

void finish_run(const Request& r, Outcome::End forced, const Reports& reports, Outcome& outcome) {
  LaunchReport::Limit limit = LaunchReport::kNone;
  if (reports.usage) {
    const rusage& usage = reports.usage->usage;
    outcome.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    outcome.peak_kib = static_cast<std::uint64_t>(usage.ru_maxrss);
    if (reports.usage->group_kind != detail::kNoGroups) {
      outcome.accounting =
          reports.usage->group_kind == detail::kGroupsV2 ? Accounting::kGroupsV2 : Accounting::kGroupsV1;
      outcome.cpu_seconds = static_cast<double>(reports.usage->cpu_ns) / 1e9;
      outcome.peak_kib = std::max(outcome.peak_kib, reports.usage->peak_kib);
    }
    limit = reports.usage->limit;
  }
  if (reports.ended) {
    outcome.peak_kib = std::max(outcome.peak_kib, reports.ended->peak_kib);
    outcome.peak_address_space_kib = reports.ended->peak_vm_kib;
    outcome.disk_full = reports.ended->disk_full != 0;
    if (reports.ended->limit != LaunchReport::kNone) limit = reports.ended->limit;
  }
  if (outcome.out.size() > r.limits.stdout_bytes) {
    outcome.out.resize(r.limits.stdout_bytes);
    if (forced == Outcome::kExited) forced = Outcome::kOutputExceeded;
  }

  if (reports.failed && reports.failed->kind == LaunchReport::kExecFailed) {
    outcome.end = Outcome::kNotStarted;
    outcome.error = "cannot run " + r.argv[0] + ": " + std::strerror(reports.failed->error);
  } else if (reports.failed) {
    outcome.end = Outcome::kRunnerFailed;
    outcome.error = fmt::format("cannot {} the run: {}: {}", r.isolation == Isolation::kSealed ? "seal" : "start",
                                reports.failed->stage, std::strerror(reports.failed->error));
  } else if (forced != Outcome::kExited) {
    outcome.end = forced;
  } else if (!reports.ended) {
    outcome.end = Outcome::kRunnerFailed;
    outcome.error = "the launcher ended without a report";
  } else if (limit == LaunchReport::kCpu) {
    outcome.end = Outcome::kCpuLimit;
  } else if (limit == LaunchReport::kResident) {
    outcome.end = Outcome::kMemoryLimit;
  } else if (WIFSIGNALED(reports.ended->status)) {
    outcome.end = Outcome::kSignaled;
    outcome.signal = WTERMSIG(reports.ended->status);
  } else {
    outcome.end = Outcome::kExited;
    outcome.status = WEXITSTATUS(reports.ended->status);
  }
}

}  // namespace

std::string default_launcher() {
  // Looked up once: every run of a judge asks.
  static const std::string launcher = [] {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::string();
    const std::filesystem::path beside = self.parent_path() / "hexpaths-launch";
    if (::access(beside.c_str(), X_OK) == 0) return beside.string();
    return (self.parent_path().parent_path() / "libexec/hexpaths/hexpaths-launch").string();
  }();
  return launcher;
}

Outcome run_process(const Request& r) {
  assert(!r.argv.empty() && r.limits.stdout_bytes > 0);
  static const bool subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)subreaper;
  const detail::LaunchPlan plan = plan_of(r);
  std::string setting = r.launcher + '\0' + detail::setting_of(plan);
  std::unique_ptr<Worker> worker;
  if (r.keep_worker && kept_worker && kept_worker->setting() == setting && !kept_worker->gone())
    worker = std::move(kept_worker);
  if (r.keep_worker) kept_worker.reset();  // one of another setting, or gone: it serves no more

  for (;;) {
    Outcome outcome;
    const auto runner_failed = [&](std::string error) {
      outcome.end = Outcome::kRunnerFailed;
      outcome.error = std::move(error);
      return outcome;
    };
    auto input = open_input(r);
    if (auto* error = std::get_if<std::string>(&input)) return runner_failed(*error);
    auto out = make_pipe(), err = make_pipe();
    if (!out || !err) return runner_failed(system_error("cannot make a pipe"));

    const Clock::time_point start = Clock::now();
    const bool reused = worker != nullptr;
    if (!worker) {
      auto started = start_worker(r.launcher, setting);
      if (auto* error = std::get_if<std::string>(&started)) return runner_failed(*error);
      worker = std::move(std::get<std::unique_ptr<Worker>>(started));
    }
    const int streams[3] = {std::get<Fd>(input).get(), out->write.get(), err->write.get()};
    const bool sent = detail::send_run(worker->channel(), plan, streams);
    std::get<Fd>(input).reset();
    out->write.reset(), err->write.reset();
    Streams pipes{std::move(out->read), std::move(err->read)};
    Reports reports;
    if (!sent) reports.gone = true;
    const Watched watched = watch(r, *worker, start, pipes, reports, outcome);
    outcome.wall_seconds =
        std::chrono::duration<double>((watched.ended != Clock::time_point{} ? watched.ended : Clock::now()) - start)
            .count();
    if (r.keep_worker && watched.reusable) {
      kept_worker = std::move(worker);
    } else {
      worker.reset();  // and with it whatever is left of the run
      // What the pipes still hold was written before the end.
      if (pipes.out) drain(pipes.out.get(), outcome.out, r.limits.stdout_bytes + 1);
      if (pipes.err) drain(pipes.err.get(), outcome.err, r.limits.stderr_bytes);
    }
    // A launcher that had to be killed left its group behind.
    if (!reports.usage && group_parents().kind != detail::kNoGroups) detail::collect_stale_groups(group_parents());
    // A kept launcher that ended before it said anything of the run (killed
    // from outside between runs) ran nothing of it: the run is made again
    // with a new one.
    if (reused && reports.gone && !reports.ended && !reports.usage && !reports.failed &&
        watched.forced == Outcome::kExited)
      continue;
    finish_run(r, watched.forced, reports, outcome);
    return outcome;
  }
}

std::optional<std::string> sealing_unavailable(const std::string& launcher) {
  Request probe;
  probe.launcher = launcher;
  probe.argv = {"/bin/true"};
  probe.isolation = Isolation::kSealed;
  probe.limits.wall_seconds = 10;
  const Outcome outcome = run_process(probe);
  if (outcome.end == Outcome::kExited && outcome.status == 0) return std::nullopt;
  if (!outcome.error.empty()) return outcome.error;
  return "a sealed run of /bin/true failed";
}

Accounting accounting() {
  switch (group_parents().kind) {
    case detail::kGroupsV2:
      return Accounting::kGroupsV2;
    case detail::kGroupsV1:
      return Accounting::kGroupsV1;
    default:
      return Accounting::kSampling;
  }
}

const char* accounting_name(Accounting accounting) {
  switch (accounting) {
    case Accounting::kGroupsV2:
      return "cgroup-v2";
    case Accounting::kGroupsV1:
      return "cgroup-v1";
    default:
      return "sampling";
  }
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
