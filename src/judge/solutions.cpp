#include "hexpaths/judge/solutions.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "cases/write_all.hpp"

namespace hexpaths::judge {
namespace {

namespace fs = std::filesystem;

// How a file runs, or nothing when it is not a solution.
std::optional<Solution::Kind> kind_of(const fs::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".cpp" || extension == ".cc" || extension == ".cxx") return Solution::kCpp;
  if (extension == ".c") return Solution::kC;
  if (extension == ".py") return Solution::kPython;
  if (extension == ".java") return Solution::kJava;
  if (::access(file.c_str(), X_OK) == 0 && fs::is_regular_file(file)) return Solution::kExecutable;
  return std::nullopt;
}

// Why a file under a solutions folder is passed over.
std::string skip_reason(const fs::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".kt" || extension == ".kts") return "skipped: Kotlin sources are not supported";
  return "skipped: not a C, C++, Java or Python source";
}

// `path` absolute, with ".", ".." and a trailing slash resolved as written.
fs::path normalized(const fs::path& path) {
  fs::path result = fs::absolute(path).lexically_normal();
  return result.has_filename() ? result : result.parent_path();
}

// The verdict of the nearest folder of `folder` and its parents that names
// one, stopping after `top` (or at the root when `top` is empty).
std::optional<Verdict> nearest_verdict(fs::path folder, const fs::path& top) {
  for (;; folder = folder.parent_path()) {
    if (const auto named = folder_verdict(folder.filename().string())) return named;
    if (folder == top || folder == folder.root_path() || !folder.has_relative_path()) return std::nullopt;
  }
}

// Where the interpreter lives for every account and inside a sealed root.
constexpr const char* kPython = "/usr/bin/python3";

// Hands `directory` and all it holds (javac and py_compile write below it)
// to `owner`; errors are the caller's to see later.
void hand_over(const fs::path& directory, uid_t uid, gid_t gid) {
  [[maybe_unused]] int ignored = ::chown(directory.c_str(), uid, gid);
  std::error_code error;
  for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
    ignored = ::lchown(it->path().c_str(), uid, gid);
}

// The build of `solution`'s copy: the compiler's arguments, where the
// program it makes is, and how that program runs.
struct BuildPlan {
  std::vector<std::string> argv;  // empty: nothing to build
  std::vector<std::string> run;   // the program's argv once built
  bool jvm = false;
};

// How `solution`'s copy `copy` in `build_dir` is built; fails with the
// reason when a tool is not installed.
std::variant<BuildPlan, std::string> plan_build(const Solution& solution, const std::string& copy,
                                                const std::string& build_dir) {
  constexpr const char* kJdk = "a JDK (Debian: default-jdk-headless)";
  const auto missing = [](const char* tool, const char* package) {
    return std::string(tool) + " not found" + (package != nullptr ? std::string(": install ") + package : "");
  };
  switch (solution.kind) {
    case Solution::kCpp:
    case Solution::kC: {
      const char* tool = solution.kind == Solution::kCpp ? "g++" : "gcc";
      const std::string path = run::find_program(tool);
      if (path.empty()) return missing(tool, nullptr);
      const std::string executable = copy + ".bin";
      return BuildPlan{solution.kind == Solution::kCpp
                           ? std::vector<std::string>{path, "-O2", "-std=gnu++20", "-o", executable, copy}
                           : std::vector<std::string>{path, "-O2", "-o", executable, copy, "-lm"},
                       {executable}};
    }
    case Solution::kPython:
      if (::access(kPython, X_OK) != 0) return std::string(kPython) + " not found";
      // Checked now so that a syntax error is a failed build, as judges
      // report it, rather than a run-time error on every case.
      return BuildPlan{{kPython, "-m", "py_compile", copy}, {kPython, copy}};
    case Solution::kJava: {
      const std::string javac = run::find_program("javac"), java = run::find_program("java");
      if (javac.empty()) return missing("javac", kJdk);
      if (java.empty()) return missing("java", kJdk);
      return BuildPlan{{javac, "-J-XX:+UseSerialGC", "-J-XX:-UsePerfData", "-encoding", "UTF-8", "-d", build_dir, copy},
                       {java, "-cp", build_dir, fs::path(copy).stem().string()},
                       true};
    }
    case Solution::kExecutable:
      break;
  }
  return BuildPlan{{}, {copy}};
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Whether `path` (canonical) is `folder` (canonical) or lies below it.
bool within(const fs::path& path, const fs::path& folder) {
  const auto [end, at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

// Opens `path` for reading with the rights of `account` alone, or of this
// process when there is none. The file-system ids and groups of this
// thread (per thread in the kernel, unlike what the C library's wrappers
// set) are the account's for the open, so a link or a path leads only
// where the account may read, never where root may.
int open_as(const std::string& path, const std::optional<run::Account>& account) {
  if (!account) return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  gid_t groups[256];
  const int count = ::getgroups(256, groups);
  if (count < 0 || ::syscall(SYS_setgroups, 0, nullptr) != 0) return -1;
  ::syscall(SYS_setfsgid, account->gid);
  ::syscall(SYS_setfsuid, account->uid);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const int saved = errno;
  ::syscall(SYS_setfsuid, ::geteuid());
  ::syscall(SYS_setfsgid, ::getegid());
  ::syscall(SYS_setgroups, count, groups);
  errno = saved;
  return fd;
}

// Copies `source`, read as `account`, to `copy`, a new file of mode `mode`
// owned by the account. "" or the reason it could not.
std::string copy_as(const std::string& source, const std::string& copy, mode_t mode,
                    const std::optional<run::Account>& account) {
  const int in = open_as(source, account);
  if (in < 0) return std::strerror(errno);
  const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  std::string error = out < 0 ? std::strerror(errno) : "";
  char buffer[65536];
  while (error.empty()) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = std::strerror(errno);
    if (got <= 0) break;
    if (const int failed = hexpaths::detail::write_all(out, std::string_view(buffer, static_cast<std::size_t>(got)));
        failed != 0)
      error = std::strerror(failed);
  }
  if (error.empty() && account && ::fchown(out, account->uid, account->gid) != 0) error = std::strerror(errno);
  if (error.empty() && ::fchmod(out, mode) != 0) error = std::strerror(errno);
  ::close(in);
  if (out >= 0) ::close(out);
  return error;
}

}  // namespace

std::variant<std::vector<Solution>, std::string> find_solutions(const std::vector<std::string>& arguments,
                                                                Verdict expected, const RefusedLink& refused,
                                                                std::vector<std::string>* skipped) {
  std::vector<Solution> solutions;
  for (const std::string& argument : arguments) {
    std::error_code error;
    const fs::file_status status = fs::status(argument, error);
    if (fs::is_directory(status)) {
      std::vector<fs::path> files;
      const fs::path folder = fs::canonical(argument, error);
      for (fs::recursive_directory_iterator it(argument, error), end; !error && it != end; it.increment(error)) {
        // A link may lead anywhere (trees from archives and repositories
        // carry them): one that leads out of the folder is passed over.
        if (it->is_symlink()) {
          std::error_code broken;
          const fs::path target = fs::canonical(it->path(), broken);
          if (broken || !within(target, folder)) {
            if (refused) refused(it->path().string());
            continue;
          }
        }
        if (it->is_regular_file()) files.push_back(it->path());
      }
      if (error) return argument + ": " + error.message();
      std::sort(files.begin(), files.end());
      const fs::path top = normalized(argument);
      for (const fs::path& file : files)
        if (const auto kind = kind_of(file))
          solutions.push_back(
              {*kind, file.string(), nearest_verdict(normalized(file).parent_path(), top).value_or(expected)});
        else if (skipped != nullptr)
          skipped->push_back(file.string() + ": " + skip_reason(file));
    } else if (fs::is_regular_file(status)) {
      const auto kind = kind_of(argument);
      if (!kind) return argument + ": not a C, C++, Java or Python source, nor an executable file";
      solutions.push_back(
          {*kind, argument, nearest_verdict(normalized(argument).parent_path(), {}).value_or(expected)});
    } else {
      return argument + ": " + (error ? error.message() : "not a file or a directory");
    }
  }
  return solutions;
}

std::string as_given(const Program& program, std::string messages) {
  if (!program.copy.empty()) replace_all(messages, program.copy, program.source);
  return messages;
}

std::vector<std::string> jvm_options(const Limits& limits) {
  return {"-Xmx" + std::to_string(limits.memory_mib) + "m", "-Xss" + std::to_string(stack_mib_of(limits)) + "m",
          "-XX:+UseSerialGC", "-XX:-UsePerfData"};
}

Program prepare(const Solution& solution, const std::string& build_dir, const RunSetting& setting) {
  const std::string name = fs::path(solution.path).filename().string();
  const std::string copy = build_dir + "/" + name;
  Program program;
  program.directory = build_dir;
  // One account for the copy and the build: the source is read with its
  // rights, and the build's files are its own until the build ends.
  std::optional<run::AccountPool::Lease> lease;
  std::optional<run::Account> account;
  if (setting.accounts) {
    lease.emplace(setting.accounts->acquire());
    account = lease->account();
  }
  program.copy = copy;
  program.source = solution.path;
  // A source that cannot be copied, a missing compiler or interpreter, a
  // build that cannot be started: the judge's environment fails, not the
  // solution (JE). A source that only its compiler reads stays the
  // account's alone.
  const bool compiled =
      solution.kind == Solution::kCpp || solution.kind == Solution::kC || solution.kind == Solution::kJava;
  if (const std::string error = copy_as(solution.path, copy, compiled ? 0600 : 0700, account); !error.empty()) {
    program.judge_failed = true;
    program.build_output =
        "cannot copy " + solution.path + ": " + error + (account ? " (solutions are read as the runs' account)" : "");
    return program;
  }
  auto planned = plan_build(solution, copy, build_dir);
  if (const auto* missing = std::get_if<std::string>(&planned)) {
    program.judge_failed = true;
    program.build_output = *missing;
    return program;
  }
  BuildPlan& plan = std::get<BuildPlan>(planned);
  program.jvm = plan.jvm;
  if (plan.argv.empty()) {
    // Every run's account runs it; none may change it.
    [[maybe_unused]] const int ignored = ::lchown(copy.c_str(), ::geteuid(), ::getegid());
    ::chmod(copy.c_str(), 0755);
    program.argv = std::move(plan.run);
    return program;
  }

  run::Request build;
  build.launcher = run::default_launcher();
  build.argv = std::move(plan.argv);
  build.env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "HOME=" + build_dir, "TMPDIR=" + build_dir};
  build.directory = build_dir;
  build.limits.cpu_seconds = kBuildCpuSeconds;
  build.limits.wall_seconds = kBuildWallSeconds;
  // A JVM reserves far more address space than it uses; its resident
  // memory is still capped.
  build.limits.address_space = plan.jvm ? 0 : kBuildMemoryBytes;
  build.limits.resident = kBuildMemoryBytes;
  build.limits.file_size = kBuildFileBytes;
  build.limits.processes = kProcesses;
  build.limits.stdout_bytes = kBuildOutputBytes;
  build.limits.stderr_bytes = kBuildOutputBytes;
  build.isolation = setting.isolation;
  build.cancel_fd = setting.cancel_fd;
  build.account = account;
  ::chmod(build_dir.c_str(), 0700);
  if (account) hand_over(build_dir, account->uid, account->gid);
  const run::Outcome outcome = run::run_process(build);
  if (account) hand_over(build_dir, ::geteuid(), ::getegid());
  // Every run's account runs the program; none may change it.
  ::chmod(build_dir.c_str(), 0711);
  if (outcome.end == run::Outcome::kExited && outcome.status == 0) {
    // A checked Python file is run as it is, by every run's account.
    if (solution.kind == Solution::kPython) ::chmod(copy.c_str(), 0644);
    program.argv = std::move(plan.run);
    return program;
  }
  switch (outcome.end) {
    case run::Outcome::kCancelled:
      program.build_output = "cancelled";
      break;
    case run::Outcome::kRunnerFailed:
    case run::Outcome::kNotStarted:
      program.judge_failed = true;
      program.build_output = outcome.error;
      break;
    case run::Outcome::kWallTimeout:
    case run::Outcome::kCpuLimit:
      program.build_output = "the compiler ran out of time";
      break;
    case run::Outcome::kMemoryLimit:
      program.build_output = "the compiler ran out of memory";
      break;
    default:
      program.build_output = as_given(program, outcome.err + outcome.out);
  }
  return program;
}

}  // namespace hexpaths::judge
