// Right, but leaves two children running after it ends: one in its process
// group, one that has left it for a session of its own. Both must be killed.
#include <unistd.h>

#include <cstdio>

#define main accepted_main
#include "accepted.cpp"
#undef main

int main() {
  accepted_main();
  std::fflush(stdout);
  if (fork() == 0) execl("/bin/sleep", "sleep", "37.25", static_cast<char*>(nullptr));
  if (fork() == 0) {
    setsid();
    execl("/bin/sleep", "sleep", "37.75", static_cast<char*>(nullptr));
  }
  return 0;
}
