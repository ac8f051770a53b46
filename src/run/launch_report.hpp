// Internal: what the launcher tells the runner over descriptor 3, one
// fixed-size record per write (well under PIPE_BUF, so never torn).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

namespace hexpaths::run::detail {

struct LaunchReport {
  enum Kind : int {
    kStarted = 1,  // the program's process exists: `pid`
    kFailed,       // it could not be started: `error` (an errno)
    kEnded,        // it ended: `status` as wait4 gives it, `usage` its own
  } kind;
  pid_t pid;
  int error;
  int status;
  rusage usage;
};

// Descriptor on which the launcher reports.
inline constexpr int kReportFd = 3;

}  // namespace hexpaths::run::detail
