// The watch over a run. Resource limits apply to each process alone; the
// run's limits apply to all its processes together. With a control group
// the kernel counts them (control_group.hpp); without one the watch samples
// them from /proc: CPU time as the kernel counts it (own and of waited
// children) and the resident set. Processes of the run that ended unwaited
// are reaped here, and their time is in this process's children's usage.
// The largest address space of one process is sampled either way (the
// judge asks whether a failed run's retry with room went past the limit).
//
// Checked by the runner's tests: two children burning CPU together are
// stopped at the limit, and so are four holding memory together.
#include "monitor.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace hexpaths::run::detail {
namespace {

struct Sample {
  std::uint64_t cpu_ms = 0;
  std::uint64_t resident_kib = 0;
  std::uint64_t largest_vm_kib = 0;
};

const long kTicks = ::sysconf(_SC_CLK_TCK);
// The launcher's name as the kernel keeps it (at most 15 characters).
constexpr std::string_view kLauncherName = "hexpaths-launch";
const long kPageKib = ::sysconf(_SC_PAGESIZE) / 1024;

// Adds the CPU time and resident set of process `pid` to `sample`; nothing
// when it has gone.
void add_process(pid_t pid, Sample& sample) {
  char text[1024];
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  const ssize_t size = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (size <= 0) return;
  text[size] = '\0';
  // The name, in parentheses, may hold anything: fields start after the last ')'.
  const char* at = std::strrchr(text, ')');
  if (at == nullptr) return;
  // Fields 3.. after the name: state is field 3; utime 14, stime 15, cutime
  // 16, cstime 17; vsize 23 (bytes); rss 24.
  unsigned long long field[25] = {};
  char* cursor = const_cast<char*>(at + 2);
  for (int index = 3; index <= 24 && *cursor != '\0'; ++index) {
    if (index == 3) {
      cursor += 2;  // the state letter and its space
      continue;
    }
    field[index] = std::strtoull(cursor, &cursor, 10);
  }
  const unsigned long long ticks = field[14] + field[15] + field[16] + field[17];
  sample.cpu_ms += ticks * 1000 / static_cast<unsigned long long>(kTicks);
  sample.resident_kib += field[24] * static_cast<unsigned long long>(kPageKib);
  // Between its fork and its execve a program is still a copy of the
  // launcher, whose address space (a sanitizer's shadow, in a sanitized
  // build) says nothing of the program's.
  const char* name = std::strchr(text, '(');
  if (name == nullptr || std::string_view(name + 1, static_cast<std::size_t>(at - name - 1)) != kLauncherName)
    sample.largest_vm_kib = std::max<std::uint64_t>(sample.largest_vm_kib, field[23] / 1024);
}

std::uint64_t milliseconds(const rusage& usage) {
  const auto ms = [](const timeval& t) {
    return static_cast<std::uint64_t>(t.tv_sec) * 1000 + static_cast<std::uint64_t>(t.tv_usec) / 1000;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Adds every process of this PID namespace but its first.
void add_namespace(Sample& sample) {
  if (DIR* proc = ::opendir("/proc")) {
    while (const dirent* entry = ::readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      if (*end == '\0' && pid > 1) add_process(static_cast<pid_t>(pid), sample);
    }
    ::closedir(proc);
  }
}

// `before_ms`: the CPU time of this process's reaped children before the run.
Sample sample_run(pid_t program, bool whole_namespace, std::uint64_t before_ms) {
  Sample sample;
  if (!whole_namespace) {
    add_process(program, sample);
    return sample;
  }
  add_namespace(sample);
  rusage reaped{};  // processes of the run that ended and were reaped here
  ::getrusage(RUSAGE_CHILDREN, &reaped);
  sample.cpu_ms += milliseconds(reaped) - before_ms;
  return sample;
}

}  // namespace

Watched watch_run(pid_t program, const LaunchPlan& plan, bool whole_namespace, RunGroup* group, bool watch_parent,
                  int channel) {
  Watched watched;
  ::getrusage(RUSAGE_CHILDREN, &watched.children_before);
  const std::uint64_t before_ms = milliseconds(watched.children_before);
  sigset_t wake_on;
  ::sigemptyset(&wake_on);
  ::sigaddset(&wake_on, SIGCHLD);
  ::sigaddset(&wake_on, SIGTERM);
  // The program leads a process group of its own (contained) or is in a
  // namespace of its own (sealed); its group, where there is one, holds
  // whatever left both.
  const auto stop = [&] {
    ::kill(whole_namespace ? -1 : -program, SIGKILL);
    if (group != nullptr) group->kill_all(nullptr, 1);
  };
  bool orphaned = false;
  bool stop_ordered = false;  // the runner ordered the run stopped, or is gone
  bool running = true;
  while (running) {
    for (;;) {
      int status = 0;
      rusage usage{};
      const pid_t ended = ::wait4(-1, &status, WNOHANG, &usage);
      if (ended <= 0) break;
      if (ended == program) {
        watched.status = status;
        watched.usage = usage;
        running = false;
      }
    }
    if (!running) break;
    Sample sample = sample_run(program, whole_namespace, before_ms);
    if (group != nullptr) {
      sample.cpu_ms = group->cpu_ns() / 1'000'000;
      sample.resident_kib = group->peak_bytes() / 1024;
    }
    watched.peak_kib = std::max(watched.peak_kib, sample.resident_kib);
    watched.peak_vm_kib = std::max(watched.peak_vm_kib, sample.largest_vm_kib);
    if (watched.limit == LaunchReport::kNone) {
      if (plan.cpu_ms > 0 && sample.cpu_ms >= plan.cpu_ms) watched.limit = LaunchReport::kCpu;
      if (group == nullptr && plan.resident > 0 && sample.resident_kib * 1024 > plan.resident)
        watched.limit = LaunchReport::kResident;
      if (group != nullptr && group->oom_killed()) watched.limit = LaunchReport::kResident;
      if (watched.limit != LaunchReport::kNone) stop();
    }
    if (watch_parent && !orphaned && ::getppid() != plan.parent) {
      orphaned = true;
      stop();
    }
    if (!orphaned && !stop_ordered) {
      const Pending order = pending_order(channel);
      if (order == Pending::kGone) orphaned = true;
      if (order != Pending::kNone) stop_ordered = true, stop();
    }
    const timespec tick{0, 10'000'000};
    if (::sigtimedwait(&wake_on, nullptr, &tick) == SIGTERM && watch_parent && !orphaned) {
      orphaned = true;
      stop();
    }
  }
  if (whole_namespace) {
    ::kill(-1, SIGKILL);
    while (::wait(nullptr) > 0 || errno == EINTR) {
    }
  }
  watched.runner_gone = orphaned;
  return watched;
}

}  // namespace hexpaths::run::detail
