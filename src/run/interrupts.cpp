// The interrupt watch: a self-pipe written by the signal handler, the one
// async-signal-safe way to wake every poll that waits on runs.
#include "hexpaths/run/interrupts.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace hexpaths::run {
namespace {

// The signals write a byte here; one pipe for the process, made once.
int interrupt_pipe[2] = {-1, -1};

extern "C" void on_interrupt(int) {
  const int saved = errno;
  [[maybe_unused]] ssize_t ignored = ::write(interrupt_pipe[1], "x", 1);
  errno = saved;
}

}  // namespace

InterruptWatch::InterruptWatch() {
  if (interrupt_pipe[0] < 0 && ::pipe2(interrupt_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  ::sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &old_[i]);
}

InterruptWatch::~InterruptWatch() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
}

int InterruptWatch::fd() const { return interrupt_pipe[0]; }

bool InterruptWatch::interrupted() const {
  pollfd watch{interrupt_pipe[0], POLLIN, 0};
  return ::poll(&watch, 1, 0) == 1;
}

}  // namespace hexpaths::run
