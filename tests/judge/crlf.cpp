// Right, with Windows line ends: judged by tokens, still accepted.
#define LINE_END "\r\n"
#include "accepted.cpp"
