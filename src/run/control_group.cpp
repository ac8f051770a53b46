// Control groups of runs; the theory of operation is in control_group.hpp.
// Every file of a group is opened when the group is made and read with
// pread at offset 0 (the kernel renders it anew), so that a launcher that
// has left the host's view of /sys still reads and kills its group.
#include "control_group.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace hexpaths::run::detail {
namespace {

constexpr const char* kRunPrefix = "hexpaths-run-";

// The text of the file open at `fd` (at most 4 KiB), or "".
std::string read_at(int fd) {
  if (fd < 0) return "";
  char buffer[4096];
  const ssize_t got = ::pread(fd, buffer, sizeof buffer - 1, 0);
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
}

std::uint64_t number_at(int fd) { return std::strtoull(read_at(fd).c_str(), nullptr, 10); }

// The number after `key ` on a line of `text` ("key value" lines), or 0.
std::uint64_t keyed(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  for (std::string name, value; lines >> name >> value;)
    if (name == key) return std::strtoull(value.c_str(), nullptr, 10);
  return 0;
}

// Writes `text` to the file `name` in the directory open at `directory`
// (AT_FDCWD: the current one) in one write, as group files want it.
bool write_at(int directory, const char* name, const std::string& text) {
  const int fd = ::openat(directory, name, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return whole;
}

bool write_text(const std::string& path, const std::string& text) { return write_at(AT_FDCWD, path.c_str(), text); }

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool has_word(const std::string& text, const std::string& word) {
  std::istringstream words(text);
  for (std::string w; words >> w;)
    if (w == word) return true;
  return false;
}

// The processes listed in cgroup.procs of the group open at `directory`.
// Opened anew each time: v1 keeps the list it gave an open file for as
// long as that file is read again within a second, dead processes and all.
// One outside this process's PID namespace is listed as 0, which kill()
// would take for this process's own group: it is left out.
std::vector<pid_t> members(int directory) {
  std::vector<pid_t> pids;
  const int procs = ::openat(directory, "cgroup.procs", O_RDONLY | O_CLOEXEC);
  if (procs < 0) return pids;
  std::istringstream list(read_at(procs));
  ::close(procs);
  for (long pid; list >> pid;)
    if (pid > 0) pids.push_back(static_cast<pid_t>(pid));
  return pids;
}

void pause_briefly() {
  const timespec pause{0, 1'000'000};
  ::nanosleep(&pause, nullptr);
}

// Kills every process of the group open at `directory` until none is left.
void kill_members(int directory, int kill_file, void (*reap)(), int rounds) {
  if (kill_file >= 0) [[maybe_unused]]
    const ssize_t ignored = ::pwrite(kill_file, "1", 1, 0);
  for (int round = 0; round < rounds; ++round) {
    const std::vector<pid_t> pids = members(directory);
    if (pids.empty()) return;
    for (const pid_t pid : pids) ::kill(pid, SIGKILL);
    if (reap != nullptr) reap();
    if (round + 1 < rounds) pause_briefly();
  }
}

// rmdir, again for a while: a group stays busy until the kernel has let go
// of its last task.
void remove_directory_at(int parent, const std::string& name) {
  for (int round = 0; round < 2000; ++round) {
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return;
    if (errno != EBUSY) return;
    pause_briefly();
  }
}

void remove_directory(const std::string& path) { remove_directory_at(AT_FDCWD, path); }

// Mount points of cgroup hierarchies: "unified" for v2, else each v1
// controller's name.
std::map<std::string, std::string> cgroup_mounts() {
  std::map<std::string, std::string> mounts;
  std::ifstream info("/proc/self/mountinfo");
  for (std::string line; std::getline(info, line);) {
    std::istringstream fields(line);
    std::vector<std::string> field;
    for (std::string f; fields >> f;) field.push_back(f);
    std::size_t dash = 0;
    while (dash < field.size() && field[dash] != "-") ++dash;
    if (field.size() < 5 || dash + 1 >= field.size()) continue;
    const std::string& type = field[dash + 1];
    const std::string& point = field[4];
    if (type == "cgroup2") mounts.emplace("unified", point);
    if (type != "cgroup" || dash + 3 >= field.size()) continue;
    std::istringstream options(field[dash + 3]);
    for (std::string option; std::getline(options, option, ',');) mounts.emplace(option, point);
  }
  return mounts;
}

// This process's group in each hierarchy: "unified" for v2, else each v1
// controller's name.
std::map<std::string, std::string> own_groups() {
  std::map<std::string, std::string> groups;
  std::ifstream list("/proc/self/cgroup");
  for (std::string line; std::getline(list, line);) {
    const std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty()) groups.emplace("unified", path);
    std::istringstream names(controllers);
    for (std::string name; std::getline(names, name, ',');) groups.emplace(name, path);
  }
  return groups;
}

// Whether a group can be made and removed under each of `directories`.
bool can_make_groups(const std::vector<std::string>& directories) {
  const std::string name = "/hexpaths-probe-" + std::to_string(::getpid());
  for (const std::string& directory : directories) {
    const std::string probe = directory + name;
    if (::mkdir(probe.c_str(), 0755) != 0 && errno != EEXIST) return false;
    const bool usable = ::access((probe + "/cgroup.procs").c_str(), W_OK) == 0;
    remove_directory(probe);
    if (!usable) return false;
  }
  return true;
}

GroupParents find_v2(const std::map<std::string, std::string>& mounts, const std::map<std::string, std::string>& own) {
  const auto mount = mounts.find("unified");
  if (mount == mounts.end()) return {};
  const std::string top = mount->second;
  const std::string available = read_text(top + "/cgroup.controllers");
  if (!has_word(available, "memory") || !has_word(available, "pids")) return {};
  std::vector<std::string> candidates;
  // Delegated: the parent of this process's group hands the controllers on.
  if (const auto group = own.find("unified"); group != own.end() && group->second != "/") {
    const std::string parent = top + group->second.substr(0, group->second.rfind('/'));
    const std::string enabled = read_text(parent + "/cgroup.subtree_control");
    if (has_word(enabled, "memory") && has_word(enabled, "pids")) candidates.push_back(parent);
  }
  // Root: a parent of its own at the top, with the controllers handed on.
  if (::geteuid() == 0) {
    const std::string parent = top + "/hexpaths";
    if ((::mkdir(parent.c_str(), 0755) == 0 || errno == EEXIST) &&
        write_text(top + "/cgroup.subtree_control", "+memory +pids") &&
        write_text(parent + "/cgroup.subtree_control", "+memory +pids"))
      candidates.push_back(parent);
  }
  for (const std::string& parent : candidates)
    if (can_make_groups({parent})) return {kGroupsV2, {parent}, {}, 0};
  return {};
}

GroupParents find_v1(const std::map<std::string, std::string>& mounts, const std::map<std::string, std::string>& own) {
  std::vector<std::string> parents;
  for (const char* controller : {"memory", "pids", "cpuacct"}) {
    const auto mount = mounts.find(controller);
    const auto group = own.find(controller);
    if (mount == mounts.end() || group == own.end()) return {};
    parents.push_back(mount->second + (group->second == "/" ? "" : group->second));
  }
  if (!can_make_groups(parents)) return {};
  return {kGroupsV1, parents, {}, 0};
}

}  // namespace

GroupParents find_group_parents() {
  const char* off = std::getenv("HEXPATHS_NO_CGROUPS");
  if (off != nullptr && *off != '\0' && std::strcmp(off, "0") != 0) return {};
  const auto mounts = cgroup_mounts();
  const auto own = own_groups();
  if (GroupParents v2 = find_v2(mounts, own); v2.kind != kNoGroups) return v2;
  return find_v1(mounts, own);
}

void collect_stale_groups(const GroupParents& parents) {
  for (const std::string& parent : parents.directories) {
    DIR* entries = ::opendir(parent.c_str());
    if (entries == nullptr) continue;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(entries))
      if (std::strncmp(entry->d_name, kRunPrefix, std::strlen(kRunPrefix)) == 0) names.emplace_back(entry->d_name);
    ::closedir(entries);
    for (const std::string& name : names) {
      const std::string path = parent + "/" + name;
      const int lock = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
      if (lock < 0) continue;
      if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
        const int kill_file = ::openat(lock, "cgroup.kill", O_WRONLY | O_CLOEXEC);
        kill_members(lock, kill_file, nullptr, 10000);
        if (kill_file >= 0) ::close(kill_file);
        remove_directory(path);
      }
      ::close(lock);
    }
  }
}

bool open_group_parents(GroupParents& parents) {
  for (const std::string& directory : parents.directories) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    parents.opened.push_back(fd);
  }
  parents.owner = ::getpid();
  return true;
}

std::optional<RunGroup> RunGroup::make(const GroupParents& parents, std::uint64_t memory, std::uint64_t processes) {
  static unsigned serial = 0;
  const pid_t owner = parents.owner > 0 ? parents.owner : ::getpid();
  for (int attempt = 0; attempt < 100; ++attempt) {
    RunGroup group;
    group.kind_ = parents.kind;
    group.name_ = kRunPrefix + std::to_string(owner) + "-" + std::to_string(serial++);
    bool made = true;
    for (std::size_t p = 0; p < parents.directories.size(); ++p) {
      const int parent = p < parents.opened.size()
                             ? ::fcntl(parents.opened[p], F_DUPFD_CLOEXEC, 0)
                             : ::open(parents.directories[p].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (parent < 0) return std::nullopt;
      group.parents_.push_back(parent);
      if (::mkdirat(parent, group.name_.c_str(), 0755) != 0) {
        made = false;
        break;
      }
      group.made_ = p + 1;
      const int lock = ::openat(parent, group.name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
      if (lock >= 0) group.locks_.push_back(lock);
      // A collector may have taken a group made a moment ago for a stale
      // one; a group that is gone once locked is made again under another
      // name.
      if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0 || ::faccessat(lock, "cgroup.procs", F_OK, 0) != 0) {
        made = false;
        break;
      }
      const int procs = ::openat(lock, "cgroup.procs", O_RDWR | O_CLOEXEC);
      if (procs < 0) return std::nullopt;
      group.procs_.push_back(procs);
    }
    if (!made) {
      if (errno != EEXIST && errno != EWOULDBLOCK && errno != ENOENT) return std::nullopt;
      group.remove();
      continue;
    }
    const auto file = [&](std::size_t directory, const char* file_name, int flags) {
      return ::openat(group.locks_[directory], file_name, flags | O_CLOEXEC);
    };
    bool limited = true;
    const auto limit = [&](std::size_t directory, const char* file_name, std::uint64_t value, const char* none) {
      const std::string text = value > 0 ? std::to_string(value) : none;
      limited = limited && write_at(group.locks_[directory], file_name, text);
    };
    if (group.kind_ == kGroupsV2) {
      limit(0, "memory.max", memory, "max");
      if (::faccessat(group.locks_[0], "memory.swap.max", W_OK, 0) == 0)
        limited = limited && write_at(group.locks_[0], "memory.swap.max", "0");
      limit(0, "pids.max", processes, "max");
      group.cpu_ = file(0, "cpu.stat", O_RDONLY);
      group.peak_ = file(0, "memory.peak", O_RDONLY);
      if (group.peak_ < 0) group.peak_ = file(0, "memory.current", O_RDONLY);
      group.events_ = file(0, "memory.events", O_RDONLY);
      group.kill_ = file(0, "cgroup.kill", O_WRONLY);
    } else {
      limit(0, "memory.limit_in_bytes", memory, "-1");
      // Swap adds nothing: the limit counts memory and swap together.
      if (memory > 0 && ::faccessat(group.locks_[0], "memory.memsw.limit_in_bytes", W_OK, 0) == 0)
        limit(0, "memory.memsw.limit_in_bytes", memory, "-1");
      limit(1, "pids.max", processes, "max");
      group.cpu_ = file(2, "cpuacct.usage", O_RDONLY);
      group.peak_ = file(0, "memory.max_usage_in_bytes", O_RDONLY);
      group.events_ = file(0, "memory.oom_control", O_RDONLY);
      group.failcnt_ = file(0, "memory.failcnt", O_RDONLY);
    }
    if (!limited || group.cpu_ < 0 || group.peak_ < 0) {
      const int error = errno;
      group.remove();
      errno = error;
      return std::nullopt;
    }
    return group;
  }
  return std::nullopt;
}

RunGroup::RunGroup(RunGroup&& other) noexcept
    : kind_(other.kind_),
      name_(std::move(other.name_)),
      made_(std::exchange(other.made_, 0)),
      parents_(std::move(other.parents_)),
      locks_(std::move(other.locks_)),
      procs_(std::move(other.procs_)),
      cpu_(std::exchange(other.cpu_, -1)),
      peak_(std::exchange(other.peak_, -1)),
      events_(std::exchange(other.events_, -1)),
      failcnt_(std::exchange(other.failcnt_, -1)),
      kill_(std::exchange(other.kill_, -1)),
      seen_peak_(other.seen_peak_) {
  other.parents_.clear(), other.locks_.clear(), other.procs_.clear();
}

RunGroup::~RunGroup() { remove(); }

bool RunGroup::join() const {
  for (const int procs : procs_)
    if (::pwrite(procs, "0", 1, 0) != 1) return false;
  return true;
}

std::uint64_t RunGroup::cpu_ns() const {
  if (kind_ == kGroupsV2) return keyed(read_at(cpu_), "usage_usec") * 1000;
  return number_at(cpu_);
}

std::uint64_t RunGroup::peak_bytes() {
  seen_peak_ = std::max(seen_peak_, number_at(peak_));
  return seen_peak_;
}

bool RunGroup::oom_killed() const { return keyed(read_at(events_), "oom_kill") > 0; }

bool RunGroup::hit_memory_limit() const {
  if (kind_ == kGroupsV2) return keyed(read_at(events_), "max") > 0;
  return number_at(failcnt_) > 0;
}

void RunGroup::kill_all(void (*reap)(), int rounds) const {
  if (!locks_.empty()) kill_members(locks_.back(), kill_, reap, rounds);
}

void RunGroup::remove() {
  // Removed while still locked, so no collector takes it half removed.
  for (std::size_t p = 0; p < made_; ++p) remove_directory_at(parents_[p], name_);
  made_ = 0;
  forget();
}

void RunGroup::forget() {
  for (const int fd : parents_) ::close(fd);
  for (const int fd : locks_) ::close(fd);
  for (const int fd : procs_) ::close(fd);
  for (int* fd : {&cpu_, &peak_, &events_, &failcnt_, &kill_})
    if (*fd >= 0) ::close(std::exchange(*fd, -1));
  parents_.clear(), locks_.clear(), procs_.clear();
  made_ = 0;
}

}  // namespace hexpaths::run::detail
