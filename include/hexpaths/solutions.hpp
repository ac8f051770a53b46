// Candidate solutions: finding them among files and package folders, and
// making each a program the runner can start (built, or copied where an
// unprivileged account can run it).
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hexpaths/judge.hpp"
#include "hexpaths/run/process.hpp"

namespace hexpaths::judge {

struct Solution {
  enum Kind { kCpp, kC, kPython, kExecutable } kind;
  std::string path;  // as found: the argument, or below the argument's directory
  Verdict expected;
};

// The solutions named by `arguments`: a file is one solution (a C++ source
// .cpp/.cc/.cxx, a C source .c, a Python file .py, or any other executable
// file) expecting `expected`; a directory stands for every such file under
// it, in name order, each expecting the verdict of the nearest folder on its
// path that names one (folder_verdict), the directory itself included, else
// `expected`. Other files under a directory are passed over. Returns the
// first argument that is neither, with the reason. Complexity: O(files).
std::variant<std::vector<Solution>, std::string> find_solutions(const std::vector<std::string>& arguments,
                                                                Verdict expected);

struct Program {
  std::vector<std::string> argv;  // empty when the build failed
  std::string build_output;       // the compiler's messages, when the build failed
};

// Makes `solution` runnable from `build_dir` (a directory of its own, which
// the account, when set, can read): compiles a C++ source with
// g++ -O2 -std=gnu++20 and a C source with gcc -O2 (and -lm), copies a
// Python file (run by python3) or an executable there. The build is
// cancelled when `cancel_fd` becomes readable (argv then empty, and
// build_output "cancelled"). Complexity: the compiler's run.
Program prepare(const Solution& solution, const std::string& build_dir, int cancel_fd);

}  // namespace hexpaths::judge
