/*
 * Checks text::splitCsv, which splits a line at every comma and trims blanks, tabs and a carriage
 * return from each field; an empty line or a trailing comma still yields an empty field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/csv.h"

namespace {

TEST(SplitCsv, FieldsBetweenCommasEachTrimmed) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"rho,amplitude", {"rho", "amplitude"}},
      {" 0 , 1.5 ,\t-3\r", {"0", "1.5", "-3"}},
      {"", {""}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {"a,,b", {"a", "", "b"}},
      {"one field", {"one field"}},  // blanks inside a field stay
  };
  for (const Case& c : cases) EXPECT_EQ(text::splitCsv(c.line), c.fields) << c.line;
}

}  // namespace
