// The system-call filter of a run: what a program (or a compiler) is
// refused, in syscall_filter.cpp with the reason for each group.
#pragma once

#include <linux/filter.h>

#include <vector>

namespace hexpaths::run::detail {

// The filter as a classic BPF program, made once before any fork, so that
// installing it in the program's process allocates nothing (the program's
// limits are set by then).
struct SyscallFilter {
  std::vector<sock_filter> program;  // empty when it could not be made
  int error = 0;                     // why not, an errno
};

// Makes the filter for this machine's architecture and its compatibility
// ones (i386 and x32 beside x86-64). Complexity: a few hundred instructions.
SyscallFilter make_syscall_filter();

// Installs `filter` on this thread, for the program it is about to execute.
// Returns 0 or an errno. Constraints: no_new_privs is set (or the process
// has CAP_SYS_ADMIN); filter.program not empty. Complexity: one system call.
int install_syscall_filter(const SyscallFilter& filter);

}  // namespace hexpaths::run::detail
