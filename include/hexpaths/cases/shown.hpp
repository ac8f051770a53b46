// File names as they appear in messages. A name may hold any byte but '/'
// and NUL; shown raw, a newline would split a one-line message and an escape
// sequence would reach the terminal.
#pragma once

#include <string>
#include <string_view>

namespace hexpaths {

// `name` with control characters (bytes below 0x20, and 0x7F) escaped as
// \n, \r, \t or \xNN; every other byte unchanged. Complexity: O(name size).
std::string shown(std::string_view name);

}  // namespace hexpaths
