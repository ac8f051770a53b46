/*
 * Process-wide helpers shared by the commands that build and run solutions. InterruptWatch
 * installs signal handlers that write a byte to a pipe made once per process, so a caller can poll
 * fd() or ask interrupted(). ScratchDir makes a private directory under TMPDIR named after its
 * prefix and the process id, and first removes such directories left by processes that no longer
 * exist. choose_run_setting turns the --sandbox word and the effective uid into a run setting,
 * which may include an account pool. parallel_for and first_true spread indices over threads, and
 * the calling thread is one of the workers.
 */
#include "session.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include "hexpaths/cases/shown.hpp"
#include "hexpaths/run/accounts.hpp"
#include "hexpaths/run/process.hpp"

namespace hexpaths::commands {
namespace {

namespace fs = std::filesystem;

// The signals write a byte here; one pipe for the process, made once.
int interrupt_pipe[2] = {-1, -1};

extern "C" void on_interrupt(int) {
  // The handler only calls write, and it restores errno so that the interrupted code sees its own
  // errno unchanged.
  const int saved = errno;
  // The pipe is non-blocking, so when it is full the write fails instead of blocking inside the
  // handler.
  [[maybe_unused]] ssize_t ignored = ::write(interrupt_pipe[1], "x", 1);
  errno = saved;
}

std::string temporary_root() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

void collect_stale_scratch(const std::string& root, const std::string& prefix) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    // rfind from position 0 tests whether the name starts with prefix.
    if (name.rfind(prefix, 0) != 0) continue;
    // strtol stops at the '-' before the mkdtemp suffix, so "hexpaths-judge-1234-Ab3xYz" with
    // prefix "hexpaths-judge-" gives 1234.
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    struct stat st {};
    // lstat does not follow symlinks, so only real directories owned by the effective user are
    // removed.
    if (pid <= 0 || ::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    // kill with signal 0 only probes. The directory is removed only when ESRCH says no such
    // process exists; a live process or EPERM keeps it.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

// The first directory on `path`'s way from the root that `account` cannot
// pass through (by its permission bits), or "".
std::string impassable_for(const run::Account& account, const fs::path& path) {
  // Checks each prefix of the path below the root. For "/tmp/x" it checks "/tmp", then "/tmp/x";
  // the root itself is not checked.
  fs::path at = path.root_path();
  for (const fs::path& part : path.relative_path()) {
    at /= part;
    struct stat st {};
    // A directory that cannot be stat'ed is reported as the blocking one.
    if (::stat(at.c_str(), &st) != 0) return at.string();
    // As with the kernel, only the first matching class counts. An owner without S_IXUSR is
    // blocked even when S_IXOTH is set.
    const bool passes = st.st_uid == account.uid   ? (st.st_mode & S_IXUSR) != 0
                        : st.st_gid == account.gid ? (st.st_mode & S_IXGRP) != 0
                                                   : (st.st_mode & S_IXOTH) != 0;
    if (!passes) return at.string();
  }
  return "";
}

}  // namespace

InterruptWatch::InterruptWatch() {
  // The pipe is made once per process. If pipe2 fails, no handler is installed; O_CLOEXEC keeps
  // the pipe out of child processes.
  if (interrupt_pipe[0] < 0 && ::pipe2(interrupt_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  ::sigemptyset(&action.sa_mask);
  // The previous actions are kept in old_ and restored by the destructor.
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &old_[i]);
}

InterruptWatch::~InterruptWatch() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
}

int InterruptWatch::fd() const { return interrupt_pipe[0]; }

bool InterruptWatch::interrupted() const {
  pollfd watch{interrupt_pipe[0], POLLIN, 0};
  // A zero timeout makes poll return at once; a readable pipe means at least one signal byte is
  // waiting.
  return ::poll(&watch, 1, 0) == 1;
}

ScratchDir::ScratchDir(const std::string& what) : root_(temporary_root()) {
  const std::string prefix = "hexpaths-" + what + "-";
  collect_stale_scratch(root_, prefix);
  // The process id in the name lets a later collect_stale_scratch tell whether the owner is still
  // alive. mkdtemp replaces the XXXXXX.
  std::string pattern = fmt::format("{}/{}{}-XXXXXX", root_, prefix, ::getpid());
  // On failure path_ stays empty, and made() later reports the failure with errno.
  if (::mkdtemp(pattern.data()) == nullptr) return;
  path_ = pattern;
  ::chmod(path_.c_str(), 0711);  // the account can pass through to its own directories
}

bool ScratchDir::made(Streams io) const {
  if (!path_.empty()) return true;
  io.err << "hexpaths: cannot make a temporary directory in " << shown(root_) << ": " << std::strerror(errno) << '\n';
  return false;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

std::optional<std::vector<judge::Solution>> solutions_named(const std::vector<std::string>& arguments,
                                                            judge::Verdict expected, Streams io) {
  // The result holds either an error message or the list of solutions found.
  auto found = judge::find_solutions(arguments, expected);
  if (const auto* error = std::get_if<std::string>(&found)) {
    io.err << "hexpaths: " << shown(*error) << '\n';
    return std::nullopt;
  }
  auto& solutions = std::get<std::vector<judge::Solution>>(found);
  if (solutions.empty()) {
    io.err << "hexpaths: no solution files found\n";
    return std::nullopt;
  }
  // An empty list is reported as an error, so a returned list always has at least one solution.
  return std::move(solutions);
}

void parallel_for(std::size_t count, int jobs, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    // Each index comes from the atomic counter, so every index below count is handled exactly
    // once.
    for (std::size_t i; (i = next++) < count;) work(i);
  };
  std::vector<std::thread> threads;
  // The calling thread is one of the workers, so min(jobs, count) - 1 extra threads start; a count
  // of 0 starts none.
  for (int t = 1; t < std::min<int>(jobs, static_cast<int>(count)); ++t) threads.emplace_back(worker);
  worker();
  for (std::thread& thread : threads) thread.join();
}

std::size_t first_true(std::size_t count, int jobs, const std::function<bool(std::size_t)>& check) {
  std::atomic<std::size_t> next{0}, first{count};
  const auto worker = [&] {
    // Indices at or above the current `first` are skipped. Since `first` only ever decreases,
    // every skipped index is at or above the final result.
    for (std::size_t i; (i = next++) < count && i < first;) {
      if (!check(i)) continue;
      // Lowers `first` to i only while i is smaller, and retries when another thread changed it.
      // With hits at 7 and then 3, the result is 3.
      for (std::size_t seen = first; i < seen && !first.compare_exchange_weak(seen, i);) {
      }
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < std::min(static_cast<std::size_t>(jobs), count); ++t) threads.emplace_back(worker);
  worker();
  for (std::thread& thread : threads) thread.join();
  // Returns the smallest index whose check is true, or count when none is.
  return first;
}

std::variant<judge::RunSetting, int> choose_run_setting(const std::string& sandbox, const std::string& scratch,
                                                        int jobs, int cancel_fd, Streams io) {
  // Starts as a contained run with no account pool.
  judge::RunSetting setting{run::Isolation::kContained, nullptr, cancel_fd};
  const bool root = ::geteuid() == 0;
  if (sandbox == "none") {
    io.err << "hexpaths: warning: --sandbox none: solutions run as " << (root ? "root" : "you")
           << ", unsealed: a run can read, change and delete every file " << (root ? "on the machine" : "you can")
           << ", signal " << (root ? "every process" : "your other processes")
           << " and use the network; only for solutions you trust\n";
    return setting;
  }
  // Under root each run gets an account of its own; without root, only a
  // sealed run is kept from the caller's files and processes.
  if (root) {
    // Asks for one reserved account per job.
    auto accounts = run::free_reserved_accounts(static_cast<std::size_t>(jobs));
    if (!accounts) {
      io.err << "hexpaths: no " << jobs << " free ids for the runs' accounts from " << run::kFirstReservedId << " on\n";
      return kFailed;
    }
    setting.accounts = std::make_shared<run::AccountPool>(std::move(*accounts));
  }
  const auto refuse = [&](const std::string& why) {
    io.err << "hexpaths: " << why
           << "; run as root, allow user namespaces, or pass --sandbox none to run solutions as yourself "
              "(for solutions you trust)\n";
    return kBadInput;
  };
  // "auto" and "on" try sealing first; "off" skips straight to contained runs.
  if (sandbox != "off") {
    const auto unavailable = run::sealing_unavailable(run::default_launcher());
    if (!unavailable) {
      setting.isolation = run::Isolation::kSealed;
      return setting;
    }
    if (sandbox == "on") {
      io.err << "hexpaths: cannot seal runs (--sandbox on): " << *unavailable << '\n';
      return kBadInput;
    }
    if (!root)
      return refuse("cannot seal runs (" + *unavailable +
                    "), and contained runs need root to run as an account "
                    "of their own");
    // Only root under "auto" reaches this point and falls back to contained runs.
    io.err << "hexpaths: warning: runs are not sealed (" << *unavailable << "); see --sandbox\n";
  }
  if (!root) return refuse("contained runs (--sandbox off) need root to run as an account of their own");
  // Contained runs reach their directories through the host's.
  if (const std::string blocked = impassable_for(setting.accounts->any(), scratch); !blocked.empty()) {
    io.err << "hexpaths: the runs' account cannot enter " << shown(blocked)
           << " (on the way to the temporary directory); set TMPDIR to a directory it can pass through\n";
    return kFailed;
  }
  return setting;
}

std::string first_lines(const std::string& text, int lines, const std::string& indent) {
  std::string out;
  std::size_t at = 0;
  // Stops after `lines` lines or at the end of the text. A last line without a trailing newline is
  // still included.
  for (int line = 0; line < lines && at < text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    out += indent + shown(text.substr(at, std::min<std::size_t>(end - at, 200))) + '\n';
    at = end + 1;
  }
  return out;
}

}  // namespace hexpaths::commands
