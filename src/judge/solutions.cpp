#include "hexpaths/judge/solutions.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace hexpaths::judge {
namespace {

namespace fs = std::filesystem;

// How a file runs, or nothing when it is not a solution.
std::optional<Solution::Kind> kind_of(const fs::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".cpp" || extension == ".cc" || extension == ".cxx") return Solution::kCpp;
  if (extension == ".c") return Solution::kC;
  if (extension == ".py") return Solution::kPython;
  if (::access(file.c_str(), X_OK) == 0 && fs::is_regular_file(file)) return Solution::kExecutable;
  return std::nullopt;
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

// Hands `directory` and what it holds to `owner`; errors are the caller's to see later.
void hand_over(const fs::path& directory, uid_t uid, gid_t gid) {
  [[maybe_unused]] int ignored = ::chown(directory.c_str(), uid, gid);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error))
    ignored = ::lchown(entry.path().c_str(), uid, gid);
}

}  // namespace

std::variant<std::vector<Solution>, std::string> find_solutions(const std::vector<std::string>& arguments,
                                                                Verdict expected) {
  std::vector<Solution> solutions;
  for (const std::string& argument : arguments) {
    std::error_code error;
    const fs::file_status status = fs::status(argument, error);
    if (fs::is_directory(status)) {
      std::vector<fs::path> files;
      for (fs::recursive_directory_iterator it(argument, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) files.push_back(it->path());
      if (error) return argument + ": " + error.message();
      std::sort(files.begin(), files.end());
      const fs::path top = normalized(argument);
      for (const fs::path& file : files)
        if (const auto kind = kind_of(file))
          solutions.push_back(
              {*kind, file.string(), nearest_verdict(normalized(file).parent_path(), top).value_or(expected)});
    } else if (fs::is_regular_file(status)) {
      const auto kind = kind_of(argument);
      if (!kind) return argument + ": not a C, C++ or Python source, nor an executable file";
      solutions.push_back(
          {*kind, argument, nearest_verdict(normalized(argument).parent_path(), {}).value_or(expected)});
    } else {
      return argument + ": " + (error ? error.message() : "not a file or a directory");
    }
  }
  return solutions;
}

Program prepare(const Solution& solution, const std::string& build_dir, const RunSetting& setting) {
  const std::string name = fs::path(solution.path).filename().string();
  const std::string copy = build_dir + "/" + name;
  Program program;
  program.directory = build_dir;
  std::error_code error;
  fs::copy_file(solution.path, copy, fs::copy_options::overwrite_existing, error);
  if (error) {
    program.build_output = "cannot copy " + solution.path + ": " + error.message();
    return program;
  }
  ::chmod(copy.c_str(), 0755);
  if (solution.kind == Solution::kPython || solution.kind == Solution::kExecutable) {
    program.argv =
        solution.kind == Solution::kPython ? std::vector<std::string>{kPython, copy} : std::vector<std::string>{copy};
    return program;
  }

  const std::string executable = copy + ".bin";
  const bool cpp = solution.kind == Solution::kCpp;
  run::Request build;
  build.launcher = run::default_launcher();
  const std::string compiler = run::find_program(cpp ? "g++" : "gcc");
  if (compiler.empty()) {
    program.build_output = std::string(cpp ? "g++" : "gcc") + " not found";
    return program;
  }
  build.argv = cpp ? std::vector<std::string>{compiler, "-O2", "-std=gnu++20", "-o", executable, copy}
                   : std::vector<std::string>{compiler, "-O2", "-o", executable, copy, "-lm"};
  build.env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "HOME=" + build_dir, "TMPDIR=" + build_dir};
  build.directory = build_dir;
  build.limits.cpu_seconds = kBuildCpuSeconds;
  build.limits.wall_seconds = kBuildWallSeconds;
  build.limits.address_space = kBuildMemoryBytes;
  build.limits.resident = kBuildMemoryBytes;
  build.limits.file_size = kBuildFileBytes;
  build.limits.processes = kProcesses;
  build.limits.stdout_bytes = kBuildOutputBytes;
  build.limits.stderr_bytes = kBuildOutputBytes;
  build.isolation = setting.isolation;
  build.cancel_fd = setting.cancel_fd;
  std::optional<run::AccountPool::Lease> lease;
  if (setting.accounts) {
    lease.emplace(setting.accounts->acquire());
    build.account = lease->account();
    hand_over(build_dir, lease->account().uid, lease->account().gid);
  }
  const run::Outcome outcome = run::run_process(build);
  if (lease) hand_over(build_dir, ::geteuid(), ::getegid());
  if (outcome.end == run::Outcome::kExited && outcome.status == 0) {
    program.argv = {executable};
    return program;
  }
  switch (outcome.end) {
    case run::Outcome::kCancelled:
      program.build_output = "cancelled";
      break;
    case run::Outcome::kRunnerFailed:
      program.judge_failed = true;
      program.build_output = outcome.error;
      break;
    case run::Outcome::kNotStarted:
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
      program.build_output = outcome.err + outcome.out;
  }
  return program;
}

}  // namespace hexpaths::judge
