#include "hexpaths/cases/shown.hpp"

namespace hexpaths {

std::string shown(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(name.size());
  for (const char byte : name) {
    const auto value = static_cast<unsigned char>(byte);
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (value < 0x20 || value == 0x7F) {
      out += "\\x";
      out += kHex[value >> 4];
      out += kHex[value & 0xF];
    } else {
      out += byte;
    }
  }
  return out;
}

}  // namespace hexpaths
