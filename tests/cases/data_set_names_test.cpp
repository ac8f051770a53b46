// Names: which files form a data set, in which order, and how file names
// are shown in messages.
#include <gtest/gtest.h>

#include <variant>

#include "hexpaths/cases/data_set.hpp"
#include "hexpaths/cases/shown.hpp"
#include "temp_dir.hpp"

namespace {

TEST(DataSetTest, ListsCaseNamesNumbersFirstByValue) {
  TempDir dir;
  // Every file is empty, so only names matter: some would form cases, others have a wrong or
  // doubled extension, a leading dot or dash, a space, or no stem.
  for (const char* file : {"10.in", "9.in", "9.out", "01.in", "01.ans", "1.in", "1.out", "1.ans", "001.in", "b.in",
                           "a_1-x.y.out", "notes.txt", ".hidden.in", "-x.in", "2.in.bak", "1.txt", "x y.in", "in"})
    write_text(dir / file, "");
  const auto listing = hexpaths::list_data_set(dir.path().string());
  ASSERT_TRUE(std::holds_alternative<std::vector<hexpaths::DataSetEntry>>(listing));
  std::string seen;
  for (const auto& entry : std::get<std::vector<hexpaths::DataSetEntry>>(listing))
    seen +=
        entry.name + ":" + (entry.has_in ? "i" : "") + (entry.has_out ? "o" : "") + (entry.has_ans ? "a" : "") + " ";
  // Digit-only names come first by numeric value, so 9 precedes 10, and 001, 01 and 1 stay
  // separate; the other names follow in string order.
  EXPECT_EQ(seen, "001:i 01:ia 1:ioa 9:io 10:i a_1-x.y:o b:i ");
}

TEST(DataSetTest, ReportsAnUnreadableDirectory) {
  const auto listing = hexpaths::list_data_set("/nonexistent/data");
  ASSERT_TRUE(std::holds_alternative<hexpaths::DataSetError>(listing));
  EXPECT_EQ(std::get<hexpaths::DataSetError>(listing).reason, "No such file or directory");
}

TEST(ShownTest, EscapesControlCharactersOnly) {
  // The NUL row needs an explicit length, because the literal would otherwise end at the NUL.
  const std::pair<std::string, std::string> table[] = {
      {"data/7.in", "data/7.in"},
      {"a\nb", "a\\nb"},
      {"\r\t", "\\r\\t"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x7f", "\\x7f"},
      {"caf\xC3\xA9 \\ x", "caf\xC3\xA9 \\ x"},
  };
  // Newline, carriage return and tab get letter escapes, while other control bytes, DEL included,
  // get two hex digits; UTF-8 bytes and backslashes pass unchanged.
  for (const auto& [name, expected] : table) EXPECT_EQ(hexpaths::shown(name), expected);
}

}  // namespace
