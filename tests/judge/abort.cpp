// Crashes: aborts with a message on standard error.
#include <cstdio>
#include <cstdlib>
int main() {
  std::fputs("giving up\n", stderr);
  std::abort();
}
