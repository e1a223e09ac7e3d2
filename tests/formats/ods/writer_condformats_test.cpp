#include "model/dozConditionalFormat.h"
#include "model/dozUtils.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

class OdsWriterCondFormats : public testing::OdsTest {
 protected:
  OdsWriterCondFormats() { FSheet = FBook.AddWorksheet("Sheet1"); }
  // A cell format of its own: bold with background colour AColor.
  int32_t Format(TsColor AColor) {
    TsCellFormat format;
    InitFormatRecord(format);
    format.SetBackgroundColor(AColor);
    return FBook.AddCellFormat(format);
  }
  static size_t Count(const std::string& AText, const std::string& APiece) {
    size_t n = 0;
    for (size_t at = AText.find(APiece); at != std::string::npos; at = AText.find(APiece, at + 1)) ++n;
    return n;
  }
  TsWorkbook FBook;
  TsWorksheet* FSheet;
};

TEST_F(OdsWriterCondFormats, CellRulesBecomeConditionsStylesAndStyleMaps) {
  while (FBook.GetNumCellFormats() < 7) Format(0x0000FF + FBook.GetNumCellFormats());
  const int32_t f = Format(0x00FF00);
  ASSERT_EQ(f, 7);
  FSheet->WriteNumber(1, 1, 3);
  FSheet->WriteConditionalCellFormatOperands({1, 1, 4, 2}, cfcBetween, TVariant(1.0), TVariant(10.0), f);
  FSheet->WriteConditionalCellFormat({0, 5, 9, 5}, cfcToday, f);
  FBook.AddWorksheet("Empty");

  const std::string package = Write(FBook);
  const std::string content = Part(package, "content.xml");
  const std::string styles = Part(package, "styles.xml");
  EXPECT_NE(content.find("<calcext:conditional-format calcext:target-range-address=\"Sheet1.B2:Sheet1.C5\">"
                         "<calcext:condition calcext:apply-style-name=\"conditional_7\" "
                         "calcext:value=\"between(1,10)\" calcext:base-cell-address=\"Sheet1.B2\" />"),
            std::string::npos)
      << content;
  EXPECT_NE(content.find("<calcext:date-is calcext:style=\"conditional_7\" calcext:date=\"today\" />"),
            std::string::npos);
  EXPECT_EQ(Count(styles, "<style:style style:name=\"conditional_7\""), 1u);
  // B2 holds format 0 under conditional format 0: its style carries the map.
  const std::string cellStyle = "<style:style style:name=\"ce1000\"";
  const size_t at = content.find(cellStyle);
  ASSERT_NE(at, std::string::npos);
  const std::string style = content.substr(at, content.find("</style:style>", at) - at);
  EXPECT_NE(style.find("<style:map style:condition=\"cell-is-between(1,10)\" "
                       "style:apply-style-name=\"conditional_7\" style:base-cell-address=\"Sheet1.B2\" />"),
            std::string::npos)
      << style;
  EXPECT_NE(content.find("table:style-name=\"ce1000\""), std::string::npos);
  // The "today" rule has no map, and a sheet without rules gets no element.
  EXPECT_EQ(Count(content, "<style:map "), Count(content, "cell-is-between"));
  EXPECT_EQ(Count(content, "<calcext:conditional-formats>"), 1u);
}

TEST_F(OdsWriterCondFormats, EveryKindComesBackFromOurReader) {
  const int32_t f = Format(0x00FFFF);
  FSheet->WriteNumber(0, 0, 1);
  FSheet->WriteConditionalCellFormatOperand({0, 0, 9, 0}, cfcGreaterThan, TVariant(12345678.5), f);
  FSheet->WriteConditionalCellFormatOperand({0, 0, 9, 0}, cfcBeginsWith, TVariant("a<b & c"), f);
  FSheet->WriteConditionalCellFormatOperand({0, 0, 9, 0}, cfcEqual, TVariant("=$D$1"), f);
  FSheet->WriteConditionalCellFormatOperand({0, 1, 9, 1}, cfcExpression, TVariant("AND(A1>1,A1<\"x\")"), f);
  FSheet->WriteConditionalCellFormat({0, 1, 9, 1}, cfcAboveAverage, f);
  FSheet->WriteConditionalCellFormat({0, 1, 9, 1}, cfcLastMonth, f);
  FSheet->WriteConditionalCellFormatOperands({0, 6, 9, 6}, cfcBetween, TVariant(1.0), TVariant(10.0), f);
  FSheet->WriteConditionalCellFormatOperand({0, 6, 9, 6}, cfcTop, TVariant(3.0), f);
  FSheet->WriteConditionalCellFormatOperand({0, 6, 9, 6}, cfcBottomPercent, TVariant(5.0), f);
  FSheet->WriteConditionalCellFormat({0, 6, 9, 6}, cfcBelowEqualAverage, f);
  FSheet->WriteConditionalCellFormat({0, 7, 9, 7}, cfcDuplicate, f);
  FSheet->WriteConditionalCellFormat({0, 7, 9, 7}, cfcContainsErrors, f);
  FSheet->WriteConditionalCellFormat({0, 7, 9, 7}, cfcToday, f);
  FSheet->WriteConditionalCellFormatOperand({0, 7, 9, 7}, cfcNotContainsText, TVariant("x"), f);
  FSheet->WriteTwoColorRange({0, 2, 9, 2}, 0x0000FF, vkMin, 0, 0x00FF00, vkMax, 0);
  FSheet->WriteThreeColorRange({0, 3, 9, 3}, 0x0000FF, vkMin, 0, 0xFFFFFF, vkPercentile, 50, 0x00FF00, vkMax,
                               0);
  FSheet->WriteDataBars({0, 4, 9, 4}, 0xFF8000, vkPercent, 10, vkValue, 0.125);
  FSheet->WriteIconSetThreeThresholds({0, 5, 9, 5}, is4Arrows, vkPercent, 25, vkPercent, 50, vkValue, 75);

  auto book = Read(Write(FBook));
  ASSERT_EQ(book->GetNumConditionalFormats(), FBook.GetNumConditionalFormats());
  for (int32_t k = 0; k < FBook.GetNumConditionalFormats(); ++k) {
    const TsConditionalFormat* written = FBook.GetConditionalFormat(k);
    const TsConditionalFormat* read = book->GetConditionalFormat(k);
    ASSERT_EQ(read->RulesCount(), written->RulesCount()) << k;
    EXPECT_EQ(read->CellRange().Col1, written->CellRange().Col1);
    EXPECT_EQ(read->CellRange().Row2, written->CellRange().Row2);
    for (int32_t i = 0; i < written->RulesCount(); ++i) {
      const TsCFRule* a = written->GetRule(i);
      const TsCFRule* b = read->GetRule(i);
      if (const auto* wa = dynamic_cast<const TsCFCellRule*>(a)) {
        const auto* rb = dynamic_cast<const TsCFCellRule*>(b);
        ASSERT_NE(rb, nullptr) << k << "/" << i;
        EXPECT_EQ(rb->Condition, wa->Condition);
        EXPECT_EQ(rb->Operand1, wa->Operand1) << k << "/" << i << " " << rb->Operand1.AsString();
        EXPECT_EQ(rb->Operand2, wa->Operand2) << k << "/" << i << " " << rb->Operand2.AsString();
        const TsCellFormat* format = book->GetPointerToCellFormat(rb->FormatIndex);
        EXPECT_EQ(format->Background.BgColor, 0x00FFFFu) << k << "/" << i;
      } else if (const auto* sa = dynamic_cast<const TsCFColorRangeRule*>(a)) {
        const auto* sb = dynamic_cast<const TsCFColorRangeRule*>(b);
        ASSERT_NE(sb, nullptr);
        EXPECT_EQ(sb->ThreeColors, sa->ThreeColors);
        if (sa->ThreeColors) {
          EXPECT_EQ(sb->CenterValue, sa->CenterValue);
        }
        EXPECT_EQ(sb->EndColor, sa->EndColor);
      } else if (const auto* da = dynamic_cast<const TsCFDatabarRule*>(a)) {
        const auto* db = dynamic_cast<const TsCFDatabarRule*>(b);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->BarColor, da->BarColor);
        EXPECT_EQ(db->EndValueKind, da->EndValueKind);
        EXPECT_EQ(db->EndValue, da->EndValue);
      } else if (const auto* ia = dynamic_cast<const TsCFIconSetRule*>(a)) {
        const auto* ib = dynamic_cast<const TsCFIconSetRule*>(b);
        ASSERT_NE(ib, nullptr);
        EXPECT_EQ(ib->IconSet(), ia->IconSet());
        ASSERT_EQ(ib->GetIconCount(), ia->GetIconCount());
        for (int32_t t = 0; t + 1 < ia->GetIconCount(); ++t) {
          EXPECT_EQ(ib->Values(t), ia->Values(t));
          EXPECT_EQ(ib->ValueKinds(t), ia->ValueKinds(t));
        }
      }
    }
  }
}

// With 1,000 and more cell formats the conditional cell styles take wider numbers, so no two
// (conditional format, cell format) pairs share a name; a whole-column rule styles only the cells
// that exist.
TEST_F(OdsWriterCondFormats, ManyFormatsAndWholeColumnsKeepTheirStyles) {
  while (FBook.GetNumCellFormats() < 1200) Format(FBook.GetNumCellFormats());
  FSheet->WriteNumber(0, 0, 1);
  FSheet->WriteNumber(5, 0, 2);
  FSheet->WriteCellFormat(FSheet->FindCell(5, 0), 1100);
  FSheet->WriteConditionalCellFormatOperand({0, 0, 1048575, 0}, cfcGreaterThan, TVariant(1.0), 1);
  const std::string content = Content(FBook);
  EXPECT_NE(content.find("table:style-name=\"ce10000\""), std::string::npos);
  EXPECT_NE(content.find("table:style-name=\"ce11100\""), std::string::npos);
  EXPECT_EQ(Count(content, "<style:map "), 2u);

  auto book = Read(Write(FBook));
  const TsWorksheet* sheet = book->GetFirstWorksheet();
  const TsCellFormat* format = book->GetPointerToCellFormat(sheet->FindCell(5, 0)->FormatIndex);
  EXPECT_EQ(format->Background.BgColor, 1100u);
  ASSERT_EQ(book->GetNumConditionalFormats(), 1);
  EXPECT_EQ(book->GetConditionalFormat(0)->CellRange().Row2, 1048575u);
}

}  // namespace
}  // namespace celvane
