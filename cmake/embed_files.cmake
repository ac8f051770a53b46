# Writes OUTPUT, a C++ source that defines
# hexpaths::detail::embedded_package_files() with the bytes of FILES
# (a ;-list of paths relative to BASE), each as a string of \x escapes.
set(entries "")
foreach(file IN LISTS FILES)
  file(READ "${BASE}/${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(APPEND entries "    {\"${file}\", std::string_view(\"${escaped}\", ${size})},\n")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated at build time from the project's package/ directory.
#include \"package/embedded_package.hpp\"

namespace hexpaths::detail {

std::span<const EmbeddedFile> embedded_package_files() {
  static constexpr EmbeddedFile kFiles[] = {
${entries}  };
  return kFiles;
}

}  // namespace hexpaths::detail
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
