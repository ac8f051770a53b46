// hexpaths edge-cases: writes the hand-chosen edge cases as case pairs.
#include "hexpaths/cases/edge_cases.hpp"

#include <filesystem>
#include <ostream>

#include "case_input.hpp"
#include "commands.hpp"
#include "hexpaths/cases/case_files.hpp"
#include "hexpaths/cases/case_text.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/count/count.hpp"

namespace hexpaths::commands {

int edge_cases(const std::string& dir, Streams io) {
  std::error_code error;
  // With an error_code overload, a directory that already exists is not an error; only a real
  // failure stops before any file is written.
  std::filesystem::create_directories(dir, error);
  if (error) return fail(io, {FailureKind::kFile, "cannot write " + shown(dir) + ": " + error.message()});
  try {
    for (const EdgeCase& edge : hexpaths::edge_cases()) {
      const std::string base = dir + "/" + edge.name;
      // The .in file is written before its .out, and each answer is recounted by count_paths. The
      // first FileError ends the loop, so pairs written before it stay on disk.
      write_file(base + ".in", input_text(edge.k));
      write_file(base + ".out", answer_text(count_paths(edge.k)));
    }
  } catch (const FileError& failure) {
    return fail(io, {FailureKind::kFile, failure.what()});
  }
  return kSuccess;
}

}  // namespace hexpaths::commands
