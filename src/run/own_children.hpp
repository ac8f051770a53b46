// The children of this process, as /proc lists them: for a subreaper, which
// inherits whatever its descendants leave behind, to kill them.
#pragma once

#include <sys/types.h>

#include <vector>

namespace hexpaths::run::detail {

// Children of this process, of every one of its threads, from /proc (none
// when /proc cannot tell). Complexity: O(threads + children).
std::vector<pid_t> own_children();

}  // namespace hexpaths::run::detail
