// The watch for interruptions: while a session of runs is alive, Ctrl-C and
// its kin become a readable descriptor that every run and build watches, so
// that all of them stop and clean up instead of the process dying mid-way.
//
// Checked by the judge and stress tests that send each signal to a running
// session and find no run left and no temporary directory.
#pragma once

#include <signal.h>

#include <iterator>

namespace hexpaths::run {

// While alive: SIGINT, SIGTERM, SIGHUP and SIGQUIT write a byte into a pipe
// whose read end (fd()) runs and builds watch. One watch at a time.
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  // Readable once a signal came; -1 when the pipe could not be made.
  int fd() const;
  // Whether a signal came. Complexity: O(1), one poll.
  bool interrupted() const;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction old_[std::size(kSignals)]{};
};

}  // namespace hexpaths::run
