// Internal: the files of the project's package/ directory, carried in the
// library (generated from them at build time by cmake/embed_files.cmake).
#pragma once

#include <span>
#include <string_view>

namespace hexpaths::detail {

struct EmbeddedFile {
  std::string_view path;  // relative to package/
  std::string_view bytes;
};

std::span<const EmbeddedFile> embedded_package_files();

}  // namespace hexpaths::detail
