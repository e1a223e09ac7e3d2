#include <gtest/gtest.h>

#include <string>

#include "ai/AIInput.h"
#include "model/roDadovedirad.h"
#include "runtime/Exceptions.h"
#include "tests/support/CellValues.h"

namespace celvane {
namespace {

TEST(AIInput, ReferencePartsConvert) {
  const std::pair<const char*, int32_t> columns[] = {
      {"A", 0},   {"Z", 25},      {"AA", 26}, {"AZ", 51},
      {"BA", 52}, {"XFD", 16383}, {"", 0},    {"ZZZZZZZZZZ", 2147483647}};
  for (const auto& [letters, number] : columns) EXPECT_EQ(number, GetColNumber(letters)) << letters;
  EXPECT_EQ("AB", ExtractColStr("$a$b12"));
  EXPECT_EQ(9, ExtractRowNum("B10"));
  EXPECT_EQ(9, ExtractRowNum("$B$10"));
  EXPECT_EQ(-1, ExtractRowNum("B0"));
  EXPECT_EQ(2147483647, ExtractRowNum("B"));
  EXPECT_THROW(ExtractRowNum("B99999999999"), EConvertError);
}

class AIRangeText : public ::testing::Test {
 protected:
  AIRangeText() {
    sheet = book.AddWorksheet("Sheet1");
    other = book.AddWorksheet("My Sheet");
    testing::PutNumber(sheet, 0, 0, 1);
    testing::PutNumber(sheet, 0, 1, 2);
    testing::PutNumber(sheet, 1, 0, 3);
    testing::PutText(sheet, 2, 0, "a b");
    testing::PutText(sheet, 2, 1, "x,y");
    testing::PutText(sheet, 2, 2, "say \"hi\"");
    testing::PutText(sheet, 4, 3, "end");
    testing::PutText(other, 0, 0, "other");
  }
  TsWorkbook book;
  TsWorksheet* sheet;
  TsWorksheet* other;
};

TEST_F(AIRangeText, RangeTextsReadTheirCellsRowByRowAsCommaText) {
  const std::pair<const char*, const char*> cases[] = {
      {"A1:B2", "[1,2,3,]"},
      {"$A$1:$B$2", "[1,2,3,]"},
      {"a1:b2", "[1,2,3,]"},
      {"A3:C3", "[\"a b\",\"x,y\",\"say \"\"hi\"\"\"]"},
      {"B2:B2", "[\"\"]"},
      {"D5:D5", "[end]"},
      {"'my sheet'!A1:A1", "[other]"},
      {"Sheet1!A1:A2", "[1,3]"},
      {"B2:A1", "[]"},
      // Row 0 lies after every row; so do columns past the last used one.
      {"A0:A1", "[]"},
      {"E1:E9", "[]"},
      // No row number: up to the last used row, not to row 2^31.
      {"A1:B", "[1,2,3,,\"a b\",\"x,y\",,,,]"},
      {"A1", ""},
      {"Nope!A1:B2", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(expected, ReadRangeAsString(book, text, 100000)) << text;
}

TEST_F(AIRangeText, WithoutASheetNameTheActiveSheetIsRead) {
  book.SelectSheet(other);
  EXPECT_EQ("[other]", ReadRangeAsString(book, "A1:A1", 100000));
}

TEST_F(AIRangeText, ReadingStopsOnceTheLimitIsPassed) {
  for (uint32_t r = 0; r < 100; ++r) testing::PutText(other, r, 0, "x");
  EXPECT_EQ("[x,x,x]", RenderRange(*other, 0, 0, 99, 0, 5));
  EXPECT_EQ("[]", RenderRange(*book.AddWorksheet("Empty"), 0, 0, 10, 10, 100));
}

}  // namespace
}  // namespace celvane
