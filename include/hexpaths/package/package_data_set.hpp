// A data set made into a problem package on disk: the data set checked as
// `hexpaths check` checks it, held to the package's own rules (LF line ends
// only; an output that would remove the data set refused), laid out and
// written.
//
// Checked by the package tests: a failing or CR LF data set writes nothing,
// --force never removes the data set, every rule for existing outputs.
#pragma once

#include <cstddef>
#include <string>

#include "hexpaths/failure.hpp"
#include "hexpaths/package/package.hpp"

namespace hexpaths {

struct PackageRequest {
  std::string data = ".";  // the data set's directory
  PackageOptions options;
  std::string output;       // a directory to create, or a file ending in .zip (any case)
  bool force = false;       // replace an existing output
  std::string submissions;  // a setter's folder of submissions by verdict, or "" for none
};

struct PackageWritten {
  std::size_t files = 0;         // in the package
  std::size_t secret_cases = 0;  // the secret cases written, edge and random ones included
};

// True when replacing `output` would remove the data set's directory
// `data` (the output is that directory or holds it), through links and
// other spellings. Complexity: O(path lengths).
bool holds_data_set(const std::string& output, const std::string& data);

// Loads the data set of request.data (load_checked_cases), refuses CR LF
// line ends in its files and, with request.force, an output that holds the
// data set; then writes package_files to request.output (write_package).
// Fails with kFinding for a failing data set or CR LF ("DATA: FILE: CR LF
// line ends; a problem package takes LF only"), kFile for a directory that
// cannot be read or an output that cannot be written ("cannot write OUT:
// REASON"); nothing is written then. Complexity: the check and the writing.
Result<PackageWritten> package_data_set(const PackageRequest& request);

}  // namespace hexpaths
