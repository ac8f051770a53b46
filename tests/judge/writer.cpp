// Writes without end.
#include <cstdio>
int main() {
  for (;;) std::fputs("1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n", stdout);
}
