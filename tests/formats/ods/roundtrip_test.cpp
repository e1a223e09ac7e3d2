#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

class OdsRoundTrip : public testing::OdsTest {};

TEST_F(OdsRoundTrip, ValuesFormulaAndDistantRowSurvive) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  sheet->WriteNumber(0, 0, 1.5);
  sheet->WriteText(0, 1, "hello");
  sheet->WriteFormulaAt(1, 0, "A1+1");
  sheet->WriteNumber(999, 0, 7);
  const std::string package = Write(book);
  auto back = Read(package);
  TsWorksheet* s = back->GetFirstWorksheet();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ReadAsTextAt(0, 0), "1.5");
  EXPECT_EQ(s->ReadAsTextAt(0, 1), "hello");
  EXPECT_EQ(s->ReadFormula(s->FindCell(1, 0)), "A1+1");
  EXPECT_EQ(s->ReadAsTextAt(999, 0), "7");
}

}  // namespace
}  // namespace celvane
