// Removing what runs leave in a directory, whatever they did to it: links
// go as links and are never followed, and a folder a run closed to itself
// (chmod 0) is opened again first. Shared by the scratch directories of the
// judge and the disk a sealed launcher empties after each run.
//
// Checked by the runner's and the judge's tests: folders closed at two
// levels and links to a folder of the host, left by a run, go, and what
// the links point at stays.
#pragma once

#include <sys/types.h>

#include <optional>

namespace hexpaths::run::detail {

// Removes every entry of the directory open at `dir`, which it closes. With
// `device`, an entry on another file system (a view bound into the tree)
// stays, and so does every folder that leads to one. Returns whether
// nothing else stayed. Complexity: O(entries below `dir`).
bool empty_directory(int dir, std::optional<dev_t> device = std::nullopt);

}  // namespace hexpaths::run::detail
