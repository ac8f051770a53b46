// Scratch directories: a directory of its own for a session of runs and
// builds, removed with all it holds, and the clean-up of those that killed
// sessions left; and the check that an unprivileged account can reach it.
//
// Checked by the judge tests: a killed judge's directory is collected by the
// next one, a session leaves its temporary directory empty, and a directory
// the runs' account cannot pass is named.
#pragma once

#include <string>

#include "hexpaths/run/process.hpp"

namespace hexpaths::run {

// Removes `path` and all it holds, links as links (never followed), giving
// each folder on the way back its owner's search and write permission, so
// that a folder a run made unreadable (chmod 0) goes too. Errors leave
// what could not be removed. Complexity: O(what it holds).
void remove_tree(const std::string& path);

// A directory of its own under $TMPDIR (or /tmp), named
// hexpaths-<what>-<pid>-XXXXXX, mode 0711, locked (flock) while this object
// lives and removed with all it holds (remove_tree). Before making it,
// removes the directories of such sessions that were killed outright: this
// account's own whose lock can be taken (links and others' directories are
// left; the pid in the name decides nothing, since a session in another
// PID namespace has a number of its own). Complexity: O(entries of the
// temporary root) to make, O(what it holds) to remove.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& what);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }  // "" when it could not be made
  // Why it could not be made: the errno of mkdtemp; 0 when it was made.
  int error() const { return error_; }
  const std::string& root() const { return root_; }  // $TMPDIR, or /tmp

 private:
  std::string root_, path_;
  int error_ = 0;
  int lock_ = -1;  // the directory, open while it is in use, locked
};

// The first directory on `path`'s way from the root that `account` cannot
// pass through (by its permission bits), or "". Contained runs reach their
// directories through the host's. Complexity: O(components of path).
std::string impassable_for(const Account& account, const std::string& path);

}  // namespace hexpaths::run
