// A setter's own submissions, read from a folder laid out by verdict, to go
// into a package beside the built-in ones.
#pragma once

#include <string>
#include <vector>

#include "hexpaths/package/package.hpp"

namespace hexpaths {

// The files under `dir`, a folder of verdict folders (accepted/,
// wrong_answer/, time_limit_exceeded/, run_time_error/, and in the 2025-09
// format also rejected/ and brute_force/), each holding submissions (files,
// or folders of files for a submission of several), as package files under
// submissions/, sorted by path. Every name along a path must be one the
// format takes ([a-zA-Z0-9][a-zA-Z0-9_.-]*[a-zA-Z0-9]), and no path may be
// one of `builtin` (the package's own files): a setter's file never
// replaces the reference or a wrong answer. Links are not followed.
// Throws FileError ("cannot read <dir>/<path>: <reason>") on the first file
// or folder that breaks a rule or cannot be read, and when no submission is
// found. Complexity: O(files × log files + their size).
std::vector<PackageFile> read_submissions(const std::string& dir, PackageFormat format,
                                          const std::vector<PackageFile>& builtin);

}  // namespace hexpaths
