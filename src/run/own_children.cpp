// Read from /proc/self/task/<tid>/children, which the kernel keeps for every
// thread (the runner has many; the launcher one).
#include "own_children.hpp"

#include <dirent.h>

#include <fstream>
#include <string>

namespace hexpaths::run::detail {

std::vector<pid_t> own_children() {
  std::vector<pid_t> children;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return children;
  while (const dirent* task = ::readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
    for (pid_t pid; list >> pid;) children.push_back(pid);
  }
  ::closedir(tasks);
  return children;
}

}  // namespace hexpaths::run::detail
