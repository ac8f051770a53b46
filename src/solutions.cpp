/*
 * Turns command-line arguments into solutions to judge, and each solution into a program ready to
 * run. find_solutions classifies each file by its extension, or by its execute bit, and gives it
 * the caller's expected verdict unless a folder on its path names one through folder_verdict.
 * prepare then works in build_dir: it copies scripts and executables there, or compiles C and C++
 * sources there through run_process under a wall limit and output caps. It returns either an argv
 * or, when it fails, the text that says why.
 */
#include "hexpaths/solutions.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace hexpaths::judge {
namespace {

namespace fs = std::filesystem;

// How a file runs, or nothing when it is not a solution.
std::optional<Solution::Kind> kind_of(const fs::path& file) {
  const std::string extension = file.extension().string();
  // The extension is checked first, so a .py or .c file counts as a source even when it is
  // executable.
  if (extension == ".cpp" || extension == ".cc" || extension == ".cxx") return Solution::kCpp;
  if (extension == ".c") return Solution::kC;
  if (extension == ".py") return Solution::kPython;
  if (::access(file.c_str(), X_OK) == 0 && fs::is_regular_file(file)) return Solution::kExecutable;
  return std::nullopt;
}

// Where the interpreter lives for every account: the system's python3
// first, since PATH may lead into a home directory the account cannot read.
std::string python() {
  if (::access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
  return run::find_program("python3");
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
      // Any error stops the walk, and the whole search then fails with that argument's message.
      for (fs::recursive_directory_iterator it(argument, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) files.push_back(it->path());
      if (error) return argument + ": " + error.message();
      // Sorting keeps the solutions in path order, whatever order the directory listing gives.
      std::sort(files.begin(), files.end());
      const fs::path root = fs::absolute(argument).lexically_normal();
      for (const fs::path& file : files) {
        const auto kind = kind_of(file);
        if (!kind) continue;
        Verdict verdict = expected;
        // The nearest folder that names a verdict, from the file upwards to the argument itself.
        std::vector<std::string> folders;
        // For argument "sols" and file sols/wrong/a.cpp, this gives "sols" and "wrong", so the
        // argument's own name can name a verdict too.
        for (const auto& part : fs::absolute(file).lexically_normal().parent_path().lexically_relative(root.parent_path()))
          folders.push_back(part.string());
        // The scan goes from the innermost folder outwards: "wrong" above is tried before "sols".
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
          if (const auto named = folder_verdict(*folder)) {
            verdict = *named;
            break;
          }
        solutions.push_back({*kind, file.string(), verdict});
      }
    } else if (fs::is_regular_file(status)) {
      const auto kind = kind_of(argument);
      if (!kind) return argument + ": not a C, C++ or Python source, nor an executable file";
      // A file given directly keeps the expected verdict, since no folder is consulted.
      solutions.push_back({*kind, argument, expected});
    } else {
      // A missing path reports fs::status's error; a path that exists but is neither a file nor a
      // directory, such as a socket, gets the fixed text.
      return argument + ": " + (error ? error.message() : "not a file or a directory");
    }
  }
  return solutions;
}

Program prepare(const Solution& solution, const std::string& build_dir, int cancel_fd) {
  const std::string name = fs::path(solution.path).filename().string();
  const std::string target = build_dir + "/" + name;
  Program program;
  if (solution.kind == Solution::kPython || solution.kind == Solution::kExecutable) {
    std::error_code error;
    // A file of the same name already in build_dir is replaced.
    fs::copy_file(solution.path, target, fs::copy_options::overwrite_existing, error);
    if (error) {
      program.build_output = "cannot copy " + solution.path + ": " + error.message();
      return program;
    }
    ::chmod(target.c_str(), 0755);
    // Python files run through the interpreter that python() finds, and executables run as they
    // are.
    program.argv = solution.kind == Solution::kPython ? std::vector<std::string>{python(), target}
                                                      : std::vector<std::string>{target};
    return program;
  }

  const std::string executable = target + ".bin";
  const std::string source = fs::absolute(solution.path).string();  // the compiler runs in build_dir
  const bool cpp = solution.kind == Solution::kCpp;
  run::Request build;
  build.launcher = run::default_launcher();
  build.argv = cpp ? std::vector<std::string>{run::find_program("g++"), "-O2", "-std=gnu++20", "-o", executable,
                                              source}
                   : std::vector<std::string>{run::find_program("gcc"), "-O2", "-o", executable, source, "-lm"};
  // An empty path from find_program means the compiler was not found, and nothing is run.
  if (build.argv[0].empty()) {
    program.build_output = std::string(cpp ? "g++" : "gcc") + " not found";
    return program;
  }
  // The compiler gets this process's whole environment.
  for (char** variable = environ; *variable != nullptr; ++variable) build.env.emplace_back(*variable);
  build.directory = build_dir;
  build.limits.wall_seconds = 120;
  build.limits.stdout_bytes = 1 << 20;
  build.limits.stderr_bytes = 1 << 20;
  build.cancel_fd = cancel_fd;
  const run::Outcome outcome = run::run_process(build);
  if (outcome.end == run::Outcome::kExited && outcome.status == 0) {
    program.argv = {executable};
    return program;
  }
  // A non-zero exit, a signal or any other end falls to the last case, which gives the compiler's
  // stderr followed by its stdout.
  program.build_output = outcome.end == run::Outcome::kCancelled ? "cancelled"
                         : outcome.end == run::Outcome::kNotStarted ? outcome.error
                         : outcome.end == run::Outcome::kWallTimeout ? "the compiler ran for more than 120 s"
                                                                      : outcome.err + outcome.out;
  return program;
}

}  // namespace hexpaths::judge
