// Too slow: spins on the CPU forever.
int main() {
  volatile unsigned long long spins = 0;
  for (;;) spins = spins + 1;
}
