// libFuzzer target for the readers of case and answer files: any bytes must
// give either an error with a message and a line, or a case inside its grid
// that writes back and reads again to itself. The problem package's input
// validator reads the same bytes and must agree: valid exactly when the
// reader takes them, the grid is within the task's 100 × 100 and the lines
// end with LF alone (the reader also takes CR LF; package files never hold
// a CR).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "hexpaths/cases/case_reader.hpp"
#include "hexpaths/cases/case_text.hpp"
#include "hexpaths/count/count.hpp"

#define HEXPATHS_VALIDATOR_NO_MAIN
#include "../package/input_validators/hexpaths_validator/validator.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto result = hexpaths::read_case(text);
  const bool reader_valid = std::holds_alternative<hexpaths::Case>(result) &&
                            std::get<hexpaths::Case>(result).n <= validator::kMaxSide &&
                            std::get<hexpaths::Case>(result).m <= validator::kMaxSide;
  const bool lf_only = text.find('\r') == std::string_view::npos;
  if ((reader_valid && lf_only) != validator::validate(text).empty()) __builtin_trap();
  if (const auto* error = std::get_if<hexpaths::ReadError>(&result)) {
    if (error->message.empty() || error->line < 1 || error->line > 3) __builtin_trap();
  } else {
    const hexpaths::Case& k = std::get<hexpaths::Case>(result);
    if (!hexpaths::is_inside(k)) __builtin_trap();
    const auto again = hexpaths::read_case(hexpaths::input_text(k));
    if (!std::holds_alternative<hexpaths::Case>(again) || std::get<hexpaths::Case>(again) != k) __builtin_trap();
    // Small valid cases go on to the count, as solve would take them.
    if (k.n <= 64 && k.m <= 64 && !hexpaths::check_case_limits(k)) {
      const auto all = hexpaths::count_all(k.n, k.m, k.a, k.b);
      if (hexpaths::count_paths(k) != all[static_cast<std::size_t>((k.c - 1) * k.m + k.d - 1)]) __builtin_trap();
    }
  }
  const auto answer = hexpaths::read_answer(text);
  if (const auto* error = std::get_if<hexpaths::ReadError>(&answer))
    if (error->message.empty() || error->line < 1 || error->line > 2) __builtin_trap();
  return 0;
}
