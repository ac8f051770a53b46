// Wrong: always 1.
#include <cstdio>
int main() { std::puts("1"); }
