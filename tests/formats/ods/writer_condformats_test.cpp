/*
 * Writes conditional formats and checks them twice: as XML fragments of the saved file and as
 * rules after reading the file back. In an OpenDocument file one rule can appear in several
 * places: as a calcext element with the range, as a named style in styles.xml, and as a style map
 * inside a cell style that the cells under the rule refer to. The first fixture covers these links
 * between the parts. The second one saves a format over two ranges in other file formats as well
 * and checks whether it stays one format, is split by range or is left out with a message.
 */
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "formats/biff/xlsbiff2.h"
#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsbiff8.h"
#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "formats/text/xlsxml.h"
#include "model/dozAddress.h"
#include "model/dozConditionalFormat.h"
#include "model/dozUtils.h"
#include "runtime/Streams.h"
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
    // The returned index is what the rules take as their format, and it also ends up in the name
    // of the conditional style, as in conditional_7.
    return FBook.AddCellFormat(format);
  }
  static size_t Count(const std::string& AText, const std::string& APiece) {
    size_t n = 0;
    // Moves on by one character per match, so overlapping matches are counted too.
    for (size_t at = AText.find(APiece); at != std::string::npos; at = AText.find(APiece, at + 1)) ++n;
    return n;
  }
  TsWorkbook FBook;
  TsWorksheet* FSheet;
};

// The bars of negative numbers are red, as the grid draws them; a bar alone hides the value.
TEST_F(OdsWriterCondFormats, DataBarsNameTheirNegativeColourAndHiddenValue) {
  // A colour holds red in its lowest byte, so 0xFF8000 is red 00, green 80 and blue FF and is
  // written as #0080FF.
  FSheet->WriteDataBars({0, 0, 9, 0}, 0xFF8000, vkMin, 0, vkMax, 0, true);
  const std::string content = Part(Write(FBook), "content.xml");
  EXPECT_NE(content.find(R"(<calcext:data-bar calcext:show-value="false" calcext:max-length="100" )"
                         R"(calcext:negative-color="#ff0000" calcext:positive-color="#0080FF")"),
            std::string::npos)
      << content;
}

TEST_F(OdsWriterCondFormats, CellRulesBecomeConditionsStylesAndStyleMaps) {
  while (FBook.GetNumCellFormats() < 7) Format(0x0000FF + FBook.GetNumCellFormats());
  const int32_t f = Format(0x00FF00);
  // The expected style names below contain this index, so a different number of formats at the
  // start should fail here and not further down.
  ASSERT_EQ(f, 7);
  // B2 lies in the range of the first rule. A cell has to exist there for a cell style with a map
  // to be written.
  FSheet->WriteNumber(1, 1, 3);
  // Ranges are given as first row, first column, last row, last column, counted from 0: {1, 1, 4,
  // 2} is B2:C5.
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
  // Both rules use format 7, yet its style may be defined just once, since style names must be
  // unique.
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
  // Rules written over the same range join one conditional format, so column A ends up as one
  // format with three rules.
  FSheet->WriteConditionalCellFormatOperand({0, 0, 9, 0}, cfcGreaterThan, TVariant(12345678.5), f);
  // The operand contains characters that XML has to escape, and they must come back unescaped. The
  // expression on column B does the same with quotes inside a formula.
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
  FSheet->WriteDataBars({0, 4, 9, 4}, 0x00FF00, vkMin, 0, vkMax, 0, true);
  // Four icons are separated by three thresholds, so the comparison below runs to the icon count
  // minus one.
  FSheet->WriteIconSetThreeThresholds({0, 5, 9, 5}, is4Arrows, vkPercent, 25, vkPercent, 50, vkValue, 75);

  auto book = Read(Write(FBook));
  // Formats and rules are compared by position, so their order has to survive the save as well as
  // their number.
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
      // The chain has one branch per kind of rule. A new kind needs a branch of its own here, or
      // the loop passes over it without comparing anything.
      if (const auto* wa = dynamic_cast<const TsCFCellRule*>(a)) {
        const auto* rb = dynamic_cast<const TsCFCellRule*>(b);
        ASSERT_NE(rb, nullptr) << k << "/" << i;
        EXPECT_EQ(rb->Condition, wa->Condition);
        EXPECT_EQ(rb->Operand1, wa->Operand1) << k << "/" << i << " " << rb->Operand1.AsString();
        EXPECT_EQ(rb->Operand2, wa->Operand2) << k << "/" << i << " " << rb->Operand2.AsString();
        // The index of a cell format may differ in the book that was read, so the comparison goes
        // through the format to its background colour.
        const TsCellFormat* format = book->GetPointerToCellFormat(rb->FormatIndex);
        EXPECT_EQ(format->Background.BgColor, 0x00FFFFu) << k << "/" << i;
      } else if (const auto* sa = dynamic_cast<const TsCFColorRangeRule*>(a)) {
        const auto* sb = dynamic_cast<const TsCFColorRangeRule*>(b);
        ASSERT_NE(sb, nullptr);
        EXPECT_EQ(sb->ThreeColors, sa->ThreeColors);
        // The centre value has a meaning for three colours alone; with two it is not compared.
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
        EXPECT_EQ(db->ShowValue, da->ShowValue);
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
  // Each added format gets the number of formats so far as its colour, so format 1100 has
  // background 1100. The check after reading relies on that.
  FSheet->WriteCellFormat(FSheet->FindCell(5, 0), 1100);
  // The range covers the whole column down to the last row, although just two cells exist in it.
  FSheet->WriteConditionalCellFormatOperand({0, 0, 1048575, 0}, cfcGreaterThan, TVariant(1.0), 1);
  const std::string content = Content(FBook);
  // With this many formats the step per conditional format is 10000 instead of 1000: A1 with cell
  // format 0 gets ce10000 and A6 with format 1100 gets ce11100. With the narrower step, 1000 +
  // 1100 would be 2100, the number of conditional format 1 with cell format 100.
  EXPECT_NE(content.find("table:style-name=\"ce10000\""), std::string::npos);
  EXPECT_NE(content.find("table:style-name=\"ce11100\""), std::string::npos);
  // One map for each of the two existing cells, not one for each row of the range.
  EXPECT_EQ(Count(content, "<style:map "), 2u);

  auto book = Read(Write(FBook));
  const TsWorksheet* sheet = book->GetFirstWorksheet();
  // The style of A6 in the file is the combined one, and the reader has to find the cell's own
  // format in it.
  const TsCellFormat* format = book->GetPointerToCellFormat(sheet->FindCell(5, 0)->FormatIndex);
  EXPECT_EQ(format->Background.BgColor, 1100u);
  ASSERT_EQ(book->GetNumConditionalFormats(), 1);
  EXPECT_EQ(book->GetConditionalFormat(0)->CellRange().Row2, 1048575u);
}

// A format over several ranges saved in every format that writes conditional
// formats: one format where the file can name several ranges, one per range
// with the log line where a rule must name its range, the format's own log line
// where the file holds none.
class CondFormatsAcrossFormats : public testing::OdsTest {
 protected:
  // WriteToStream and ReadFromStream are given just a format ID, so these formats are registered
  // before a test uses them.
  CondFormatsAcrossFormats() {
    RegisterBiff2Format();
    RegisterBiff5Format();
    RegisterBiff8Format();
    RegisterOOXMLFormat();
    RegisterExcelXMLFormat();
  }
  // A1 and C6 hold 10, A2 and C5 hold 1: "A1>5" picks A1 and C6.
  static std::unique_ptr<TsWorkbook> Book(TsCFCondition ACondition) {
    auto book = std::make_unique<TsWorkbook>();
    TsWorksheet* sheet = book->AddWorksheet("S");
    for (const auto& [row, col, value] :
         {std::tuple{0u, 0u, 10.0}, {1u, 0u, 1.0}, {4u, 2u, 1.0}, {5u, 2u, 10.0}})
      sheet->WriteNumber(row, col, value);
    TsCellFormat bold;
    InitFormatRecord(bold);
    bold.SetBackgroundColor(0x0000FF);
    const int32_t format = book->AddCellFormat(bold);
    // Ranges A1:A2 and C5:C6 are passed in one call, which makes them one format and not two. They
    // differ in column and row, so a formula shifted wrongly for the second range would show.
    const TsCellRangeArray ranges{{0, 0, 1, 0}, {4, 2, 5, 2}};
    if (ACondition == cfcExpression) {
      sheet->WriteConditionalCellFormatOperand(ranges, cfcExpression, TVariant("A1>5"), format);
      // Combines relative references, which move with the cell, with $D$1, which must stay fixed
      // in each range.
      sheet->WriteConditionalCellFormatOperand(ranges, cfcExpression, TVariant("AND(B1<A1,$D$1=0)"), format);
    } else {
      // This branch passes no operands, so it suits conditions such as cfcDuplicate that need
      // none.
      sheet->WriteConditionalCellFormat(ranges, ACondition, format);
    }
    return book;
  }
  static std::string WriteAs(TsWorkbook& ABook, TsSpreadFormatID AFormat) {
    TMemoryStream stream;
    ABook.WriteToStream(stream, AFormat);
    return stream.DataString();
  }
  static std::unique_ptr<TsWorkbook> ReadAs(const std::string& AData, TsSpreadFormatID AFormat) {
    auto book = std::make_unique<TsWorkbook>();
    TMemoryStream stream(AData);
    book->ReadFromStream(stream, AFormat);
    return book;
  }
  static std::string RangesText(const TsConditionalFormat& AFormat) {
    std::string text;
    for (const TsCellRange& r : AFormat.CellRanges())
      text += (text.empty() ? "" : " ") + GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2);
    // Keeps the order of the ranges as stored, so the comparisons also check that order.
    return text;
  }
};

TEST_F(CondFormatsAcrossFormats, OneFormatOverSeveralRangesComesBackAsOne) {
  const struct {
    const char* Name;
    TsSpreadFormatID Format;
    const char* Written;  // the ranges as the file names them
  } cases[] = {
      {"xlsx", OOXMLFormatID(), "<conditionalFormatting sqref=\"A1:A2 C5:C6\">"},
      {"ods", OpenDocumentFormatID(), "calcext:target-range-address=\"S.A1:S.A2 S.C5:S.C6\""},
      {"Excel XML", ExcelXMLFormatID(), "<Range>R1C1:R2C1,R5C3:R6C3</Range>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto book = Book(cfcExpression);
    std::string written = WriteAs(*book, c.Format);
    // Excel XML is a single text and is searched directly. The other two are packages, from which
    // the part with the conditional formats has to be taken first.
    if (c.Format != ExcelXMLFormatID())
      written = Part(written, c.Format == OOXMLFormatID() ? "xl/worksheets/sheet1.xml" : "content.xml");
    EXPECT_NE(written.find(c.Written), std::string::npos) << written;
    // No message means that the format was not split. An unexpected split would be logged here.
    EXPECT_EQ(book->GetErrorMsg(), "");
    // The book is saved a second time because the text above may have been replaced by one part of
    // the package, which cannot be read as a file.
    const auto back = ReadAs(WriteAs(*book, c.Format), c.Format);
    ASSERT_EQ(back->GetNumConditionalFormats(), 1) << back->GetErrorMsg();
    const TsConditionalFormat& format = *back->GetConditionalFormat(0);
    EXPECT_EQ(RangesText(format), "A1:A2 C5:C6");
    ASSERT_EQ(format.RulesCount(), 2);
    // The formula is relative to the first cell of the first range, A1, and has to come back in
    // that form.
    EXPECT_EQ(dynamic_cast<const TsCFCellRule*>(format.GetRule(0))->Operand1, TVariant("A1>5"));
    EXPECT_EQ(dynamic_cast<const TsCFCellRule*>(format.GetRule(1))->Operand1, TVariant("AND(B1<A1,$D$1=0)"));
    const TsWorksheet& sheet = *back->GetFirstWorksheet();
    for (const auto& [row, col] : {std::pair{0u, 0u}, {1u, 0u}, {4u, 2u}, {5u, 2u}})
      EXPECT_EQ(sheet.ConditionalFormatIndexAt(row, col), (std::vector<int32_t>{0, 0})) << row << "/" << col;
    // B4 lies between the two ranges. A reader that joined them into one enclosing block A1:C6
    // would report a format here.
    EXPECT_EQ(sheet.ConditionalFormatIndexAt(3, 1), std::vector<int32_t>{});
  }
}

// Excel XML names the range in the formula of a duplicates rule, which cannot
// name several: one element per range, and the save says so.
TEST_F(CondFormatsAcrossFormats, ExcelXMLSplitsARuleThatNamesItsRange) {
  auto book = Book(cfcDuplicate);
  const std::string xml = WriteAs(*book, ExcelXMLFormatID());
  // Compares the whole text, so one message stands for the format, not one for each range.
  EXPECT_EQ(
      book->GetErrorMsg(),
      "A conditional format over 2 ranges is saved as one format per range: Excel XML cannot share these "
      "rules between several ranges.");
  EXPECT_NE(xml.find("<Range>R1C1:R2C1</Range>"), std::string::npos) << xml;
  // The formula of the second element names its own range R5C3:R6C3, which is C5:C6; RC is the
  // cell being tested.
  EXPECT_NE(xml.find("COUNTIF(R5C3:R6C3, RC)"), std::string::npos) << xml;
  const auto back = ReadAs(xml, ExcelXMLFormatID());
  // The split is not undone on reading: the file holds two elements, and they come back as two
  // formats in the order of the ranges.
  ASSERT_EQ(back->GetNumConditionalFormats(), 2);
  EXPECT_EQ(RangesText(*back->GetConditionalFormat(0)), "A1:A2");
  EXPECT_EQ(RangesText(*back->GetConditionalFormat(1)), "C5:C6");
}

// The binary formats keep no conditional formats: one format over two ranges
// is one format left out.
TEST_F(CondFormatsAcrossFormats, BinaryFormatsLeaveOutOneFormat) {
  for (const TsSpreadFormatID format : {sfidExcel8(), sfidExcel5(), sfidExcel2()}) {
    SCOPED_TRACE(format);
    // A fresh book for each file format, so the message found belongs to this save and not to an
    // earlier one.
    auto book = Book(cfcExpression);
    WriteAs(*book, format);
    // The wording is the singular one: the message counts formats, so neither the two ranges nor
    // the two rules raise the number.
    EXPECT_NE(book->GetErrorMsg().find(
                  "This file format cannot hold a conditional format; the save leaves it out."),
              std::string::npos)
        << book->GetErrorMsg();
  }
}

}  // namespace
}  // namespace celvane
