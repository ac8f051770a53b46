// Candidate solutions: finding them among files and package folders, and
// making each a program the runner can start (built, or copied where an
// unprivileged account can run it).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hexpaths/judge/judge.hpp"
#include "hexpaths/run/process.hpp"

namespace hexpaths::judge {

struct Solution {
  enum Kind { kCpp, kC, kPython, kExecutable } kind;
  std::string path;  // as found: the argument, or below the argument's directory
  Verdict expected;
};

// The solutions named by `arguments`: a file is one solution (a C++ source
// .cpp/.cc/.cxx, a C source .c, a Python file .py, or any other executable
// file); a directory stands for every such file under it, in name order,
// and other files under it are passed over. Each expects the verdict of the
// nearest folder on its path that names one (folder_verdict): for a file
// under a directory argument, up to that directory itself; for a file named
// directly, anywhere on its path; else `expected`. Paths count as written
// and normalized (a trailing slash, ".", ".."). A symbolic link under a
// directory argument counts only when it leads to a place inside that
// directory; one that leads out of it (or nowhere) is passed over and
// given to `refused`. A file named directly is taken wherever its links
// lead (prepare reads it with the runs' account's rights). Returns the
// first argument that is neither, with the reason. Complexity: O(files).
using RefusedLink = std::function<void(const std::string& link)>;
std::variant<std::vector<Solution>, std::string> find_solutions(const std::vector<std::string>& arguments,
                                                                Verdict expected, const RefusedLink& refused = {});

struct Program {
  std::vector<std::string> argv;  // empty when the build failed
  std::string directory;          // where its files are
  std::string build_output;       // the compiler's messages, when the build failed
  bool judge_failed = false;      // the build failed for the judge's fault (JE), not the source's
};

// Limits of a build: CPU, wall clock, memory of each compiler process,
// written files, messages kept.
inline constexpr double kBuildCpuSeconds = 60, kBuildWallSeconds = 120;
inline constexpr std::uint64_t kBuildMemoryBytes = std::uint64_t{4} << 30;
inline constexpr std::uint64_t kBuildFileBytes = 256u << 20;
inline constexpr std::size_t kBuildOutputBytes = 1u << 20;

// Makes `solution` runnable from `build_dir`, an empty directory of its
// own: copies the file there (read with the rights of an account leased
// from setting.accounts when there are any, never root's; the copy mode
// 0600 or 0700, the account's), then compiles a C++ source with
// g++ -O2 -std=gnu++20 and a C source with gcc -O2 (and -lm), or takes a
// Python file (run by /usr/bin/python3) or an executable as it is. The
// compiler runs as `setting` says (sealed, it sees the copy and the system,
// nothing else), as the account when there is one, with the build limits,
// a clean environment and its scratch files in build_dir. Afterwards the
// directory and its files belong to this process's user, so runs cannot
// change them. A build is cancelled when setting.cancel_fd becomes
// readable (argv then empty, and build_output "cancelled"). A source that
// cannot be copied, a compiler or interpreter that is missing and a build
// that cannot be started are the judge's failures: judge_failed, with the
// reason in build_output.
// Complexity: the compiler's run.
Program prepare(const Solution& solution, const std::string& build_dir, const RunSetting& setting);

}  // namespace hexpaths::judge
