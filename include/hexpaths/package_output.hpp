// Writing a problem package to disk: as a directory or as a zip archive,
// each appearing whole or not at all.
#pragma once

#include <string>
#include <vector>

#include "hexpaths/package.hpp"

namespace hexpaths {

// Writes `files` as the directory `out`, which must not exist or be empty:
// into a new temporary directory beside it (".<name>.<pid>.tmp"), renamed to
// `out` at the end, so a failure leaves nothing behind. Files 0644, folders
// 0755. Throws FileError ("cannot write <out>: <reason>").
// Complexity: O(size of the package).
void write_package_directory(const std::vector<PackageFile>& files, const std::string& out);

// Writes `files` as the zip archive `out` (created, or replaced whole),
// with the package's files at its root and an entry for every folder;
// time stamps and permissions are fixed, so the same files give the same
// archive. libzip writes a temporary file and renames it at the end.
// Throws FileError. Complexity: O(size of the package).
void write_package_zip(const std::vector<PackageFile>& files, const std::string& out);

}  // namespace hexpaths
