// Writing a problem package to disk: as a directory or as a zip archive,
// each appearing whole or not at all, under one rule for existing outputs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hexpaths/package/package.hpp"

namespace hexpaths {

// What an output name asks for: a zip archive when its last component ends
// in ".zip" (in any case) and no slash follows it, else a directory.
// `base` is the last component without trailing slashes and, for a zip,
// without ".zip": the package's short name as judges read it.
struct PackageOutput {
  bool zip = false;
  std::string base;
};

// Complexity: O(size of out).
PackageOutput package_output(std::string_view out);

// True when `name` is a short name as the package format asks of a
// package's directory (and a zip's base name): [a-z0-9]+.
// Complexity: O(size).
bool is_short_name(std::string_view name);

// Writes `files` to `out` as package_output(out) says, with the package's
// files at the root of the directory or archive (the archive holding an
// entry for every folder, every time stamp 2000-01-01 00:00 as a zip stores
// it, whatever the time zone, and fixed permissions, so the same files give
// the same bytes). The output is built beside `out` (".<name>.<pid>.tmp")
// and renamed into place at the end, so a failure leaves nothing behind.
// An existing `out` (a file, an archive or a non-empty directory) is refused
// unless `force`, which replaces it whole; an empty directory is replaced
// by a package directory without `force`. Trailing slashes are accepted.
// Throws FileError ("cannot write <out>: <reason in plain words>").
// Complexity: O(size of the package).
void write_package(const std::vector<PackageFile>& files, const std::string& out, bool force);

}  // namespace hexpaths
