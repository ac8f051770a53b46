// The least a generator can do: write hexgen's forty files, known in advance,
// the same way hexgen writes them.
#include <cstdio>
#include <cstring>

namespace {

struct CaseFile {
  const char* name;
  const char* bytes;
};

const CaseFile kFiles[] = {
#include "floor_cases.inc"
};

}  // namespace

int main() {
  for (const CaseFile& file : kFiles) {
    std::FILE* out = std::fopen(file.name, "wb");
    if (out == nullptr) return 1;
    const std::size_t size = std::strlen(file.bytes);
    if (std::fwrite(file.bytes, 1, size, out) != size || std::fclose(out) != 0) return 1;
  }
  return 0;
}
