// A plausible mistake that the generated data set does not catch: taking
// paths as undirected, it swaps start and end when the end lies left of the
// start, then counts as the reference does. The generator never keeps a
// case whose answer is 0, so no secret case has an end that paths cannot
// reach, and this passes them all.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#define main reference_main
#include "../../package/submissions/accepted/reference.cpp"
#undef main

int main() {
  long long n, m, a, b, c, d;
  if (std::scanf("%lld %lld %lld %lld %lld %lld", &n, &m, &a, &b, &c, &d) != 6) return 1;
  if (d < b) std::swap(a, c), std::swap(b, d);
  // The reference reads the case, so hand it the changed one on standard input.
  const std::string changed = std::to_string(n) + " " + std::to_string(m) + "\n" + std::to_string(a) + " " +
                              std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0 || write(pipe_fds[1], changed.data(), changed.size()) < 0) return 1;
  close(pipe_fds[1]);
  dup2(pipe_fds[0], 0);
  return reference_main();
}
