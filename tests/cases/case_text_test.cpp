/*
 * Checks that input_text writes a Case as two lines, counts then coordinates, and that answer_text
 * writes a number followed by a line end.
 */
#include "hexpaths/cases/case_text.hpp"

#include <gtest/gtest.h>

#include "hexpaths/cases/case_files.hpp"

namespace {

TEST(CaseTextTest, Formats) {
  EXPECT_EQ(hexpaths::input_text({5, 5, 1, 1, 5, 5}), "5 5\n1 1 5 5\n");
  EXPECT_EQ(hexpaths::input_text({100, 83, 17, 1, 100, 83}), "100 83\n17 1 100 83\n");
  EXPECT_EQ(hexpaths::answer_text(580), "580\n");
  EXPECT_EQ(hexpaths::answer_text(1'000'000'006), "1000000006\n");
}

}  // namespace
