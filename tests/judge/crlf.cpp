// Right, with Windows line ends: judged by tokens, still accepted. Runs the
// right solution (accepted.cpp, beside it) into a pipe and copies its
// output with CR LF line ends.
#include <unistd.h>

#include <cstdio>

#define main accepted_main
#include "accepted.cpp"
#undef main

int main() {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return 1;
  const int saved = dup(1);
  dup2(pipe_fds[1], 1);
  accepted_main();
  std::fflush(stdout);
  dup2(saved, 1);
  close(pipe_fds[1]);
  for (char c; read(pipe_fds[0], &c, 1) == 1;) {
    if (c == '\n') std::putchar('\r');
    std::putchar(c);
  }
  return 0;
}
