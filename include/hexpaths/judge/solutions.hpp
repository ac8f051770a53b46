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
  enum Kind { kCpp, kC, kPython, kJava, kExecutable } kind;
  std::string path;  // as found: the argument, or below the argument's directory
  Verdict expected;
};

// The solutions named by `arguments`: a file is one solution (a C++ source
// .cpp/.cc/.cxx, a C source .c, a Python file .py, a Java source .java, or
// any other executable file); a directory stands for every such file under
// it, in name order, and every other file under it is added to `skipped`
// (when given) as "PATH: skipped: REASON", so that none goes unjudged
// unnoticed. Each expects the verdict of the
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
                                                                Verdict expected, const RefusedLink& refused = {},
                                                                std::vector<std::string>* skipped = nullptr);

struct Program {
  std::vector<std::string> argv;  // empty when the build failed
  std::string directory;          // where its files are
  std::string build_output;       // the compiler's messages, when the build failed
  bool judge_failed = false;      // the build failed for the judge's fault (JE), not the source's
  bool jvm = false;               // runs in a Java virtual machine: run_and_judge adds its memory options
  std::string copy;               // the source's copy in `directory`, as messages name it
  std::string source;             // the source's path as given
};

// `messages` of a compiler or interpreter with every mention of
// program.copy (the scratch copy) replaced by program.source (the path the
// user gave), so that they point at the user's file. Complexity:
// O(|messages|).
std::string as_given(const Program& program, std::string messages);

// The Java virtual machine's arguments for `limits`: the heap capped at the
// memory limit (-Xmx), threads' stacks at the stack limit (-Xss), the
// serial collector (one thread collecting, as judges run it) and no shared
// performance file. Complexity: O(1).
std::vector<std::string> jvm_options(const Limits& limits);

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
// g++ -O2 -std=gnu++20, a C source with gcc -O2 (and -lm), a Java source
// with javac (run as `java -cp DIR NAME`, NAME the file's name without
// .java, which must be the class's), checks a Python file with py_compile
// (run by /usr/bin/python3), or takes an executable as it is. A syntax
// error is a failed build; a compiler or JVM that is not installed is the
// judge's failure (judge_failed, the reason in build_output). The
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
