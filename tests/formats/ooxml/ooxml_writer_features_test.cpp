/*
 * Tests how the xlsx writer turns conditional formats, comments, pictures, header and footer
 * images and document properties into package parts. A test usually fills a workbook through the
 * model, writes it to a zip held in a string and looks for literal XML in single parts; several
 * then read the same zip back and compare the model. Read puts its result into FBook, often the
 * very book that was written, so sheet pointers taken from it earlier are not used afterwards.
 * Expected ids, offsets and sizes follow from writing order and unit conversions, so reordering
 * the calls in a test changes the text it must look for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "formats/ooxml/xlsxooxml_writer_features.h"
#include "model/dozAddress.h"
#include "model/dozConditionalFormat.h"
#include "runtime/DateTime.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/formats/ooxml/ooxml_images.h"
#include "tests/support/PicturesOverRows.h"

namespace celvane::testing {
namespace {

// First row, first column, last row, last column, counted from zero: rows 1 to 9 of column 1 are
// B2:B10.
constexpr TsCellRange kB2B10{1, 1, 9, 1};

// Adds shortcuts for filling FBook to the common fixture. The pictures and formats they create are
// passed on by index, not by pointer.
class OoxmlFeatureWriteTest : public OoxmlTest {
 protected:
  // Creates the sheet "One" on the first call and returns the book's first sheet on later ones, so
  // tests may call it without checking.
  TsWorksheet* Sheet1() {
    if (FBook.GetWorksheetCount() == 0) FBook.AddWorksheet("One");
    return FBook.GetWorksheetByIndex(0);
  }
  // Takes the picture's size in millimetres, since the expected scales and point sizes are worked
  // out from it. The result is the embedded object's index, as WriteImage and the header and
  // footer calls take it.
  int32_t AddPicture(uint32_t AWidth, uint32_t AHeight, const std::string& AName = "pic.png") {
    TMemoryStream png(PNGOfMillimetres(AWidth, AHeight));
    return FBook.AddEmbeddedObj(png, AName);
  }
  // Puts uffFont into the used fields as well as setting the font index, so that the format states
  // that its font counts. Returns the index the rules refer to.
  int32_t BoldFormat() {
    TsCellFormat format;
    format.FontIndex = FBook.AddFont("Arial", 10, TsFontStyles{fssBold}, 0);
    format.UsedFormattingFields.Include(uffFont);
    return FBook.AddCellFormat(format);
  }
  std::string Part(const std::string& AZip, const std::string& AName) const { return ZipEntry(AZip, AName); }
};

// Runs a table of rules through the writer. An entry adds its rule to an empty sheet and names
// fragments that the sheet part must contain; a fragment may start in the middle of an element, so
// attributes before it are left unchecked.
TEST_F(OoxmlFeatureWriteTest, ConditionalFormatRules) {
  const struct {
    std::function<void(TsWorksheet&, int32_t)> Add;
    std::vector<std::string> Expected;
  } cases[] = {
      {[](TsWorksheet& S, int32_t F) { S.WriteConditionalCellFormatOperand(kB2B10, cfcGreaterThan, 5, F); },
       {R"(<conditionalFormatting sqref="B2:B10"><cfRule type="cellIs" dxfId="0" priority="1" )"
        R"(operator="greaterThan"><formula>5</formula></cfRule></conditionalFormatting>)"}},
      {[](TsWorksheet& S, int32_t F) {
         // A number is written as it is, while a string with a leading "=" becomes a formula
         // without that sign: "=A1*2" gives A1*2.
         S.WriteConditionalCellFormatOperands(kB2B10, cfcBetween, 1, TVariant("=A1*2"), F);
       },
       {R"(operator="between"><formula>1</formula><formula>A1*2</formula></cfRule>)"}},
      {[](TsWorksheet& S, int32_t F) {
         // The quote is escaped twice over in the formula. Formula syntax doubles it, so a"b
         // becomes a""b, and XML then turns every quote into &quot;. The text attribute needs the
         // XML step alone. The formula refers to A1, the first cell of the range.
         S.WriteConditionalCellFormatOperand({0, 0, 8, 0}, cfcBeginsWith, TVariant("a\"b"), F);
       },
       {R"(type="beginsWith" dxfId="0" priority="1" text="a&quot;b"><formula>LEFT(A1,LEN(&quot;a&quot;&quot;b)"
        R"(&quot;))=&quot;a&quot;&quot;b&quot;</formula>)"}},
      {[](TsWorksheet& S, int32_t F) {
         // Last year goes out as a plain expression rule with a YEAR comparison, unlike the week
         // rules below, which use the timePeriod type.
         S.WriteConditionalCellFormat({0, 0, 8, 0}, cfcLastYear, F);
       },
       {R"(type="expression" dxfId="0" priority="1"><formula>YEAR(A1)=YEAR(TODAY())-1</formula>)"}},
      {[](TsWorksheet& S, int32_t F) { S.WriteConditionalCellFormat(kB2B10, cfcDuplicate, F); },
       {R"(<cfRule type="duplicateValues" dxfId="0" priority="1" /></conditionalFormatting>)"}},
      // The date rules' formulas, escaped once.
      {[](TsWorksheet& S, int32_t F) { S.WriteConditionalCellFormat(kB2B10, cfcLastWeek, F); },
       {R"(<cfRule type="timePeriod" dxfId="0" priority="1" timePeriod="lastWeek"><formula>AND(TODAY()-)"
        R"(ROUNDDOWN(B2,0)&gt;=(WEEKDAY(TODAY())),TODAY()-ROUNDDOWN(B2,0)&lt;(WEEKDAY(TODAY())+7))</formula>)"
        R"(</cfRule>)"}},
      {[](TsWorksheet& S, int32_t F) { S.WriteConditionalCellFormat(kB2B10, cfcLast7Days, F); },
       {R"(<cfRule type="timePeriod" dxfId="0" priority="1" timePeriod="last7Days"><formula>AND(TODAY()-)"
        R"(FLOOR(B2,1)&lt;=6,FLOOR(B2,1)&lt;=TODAY())</formula></cfRule>)"}},
      {[](TsWorksheet& S, int32_t F) { S.WriteConditionalCellFormat(kB2B10, cfcThisWeek, F); },
       {R"(<cfRule type="timePeriod" dxfId="0" priority="1" timePeriod="thisWeek"><formula>AND(TODAY()-)"
        R"(ROUNDDOWN(B2,0)&lt;=WEEKDAY(TODAY())-1,ROUNDDOWN(B2,0)-TODAY()&lt;=7-WEEKDAY(TODAY()))</formula>)"
        R"(</cfRule>)"}},
      {[](TsWorksheet& S, int32_t F) { S.WriteConditionalCellFormat(kB2B10, cfcNextWeek, F); },
       {R"(<cfRule type="timePeriod" dxfId="0" priority="1" timePeriod="nextWeek"><formula>AND(ROUNDDOWN(B2,0))"
        R"(-TODAY()&gt;(7-WEEKDAY(TODAY())),ROUNDDOWN(B2,0)-TODAY()&lt;(15-WEEKDAY(TODAY())))</formula>)"
        R"(</cfRule>)"}},
      {[](TsWorksheet& S, int32_t F) { S.WriteConditionalCellFormatOperand(kB2B10, cfcBottomPercent, 7, F); },
       {R"(<cfRule type="top10" dxfId="0" priority="1" bottom="1" percent="1" rank="7" />)"}},
      {[](TsWorksheet& S, int32_t F) {
         // "Below or equal" is split over two attributes, aboveAverage="0" and equalAverage="1",
         // and the operand 1.5 becomes stdDev.
         S.WriteConditionalCellFormatOperand(kB2B10, cfcBelowEqualAverage, 1.5, F);
       },
       {R"(type="aboveAverage" dxfId="0" priority="1" aboveAverage="0" equalAverage="1" stdDev="1.5" />)"}},
      {[](TsWorksheet& S, int32_t) {
         // Model colours hold red in the lowest byte, the file has it first after the alpha byte:
         // 0x0000FF is written as FFFF0000 and 0x00FFFF as FFFFFF00. The zeros given with vkMin
         // and vkMax are not written, so those cfvo elements have no val.
         S.WriteThreeColorRange(kB2B10, 0x0000FF, vkMin, 0, 0x00FFFF, vkPercentile, 50, 0x00FF00, vkMax, 0);
       },
       {R"(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min" /><cfvo type="percentile" )"
        R"(val="50" /><cfvo type="max" /><color rgb="FFFF0000" /><color rgb="FFFFFF00" />)"
        R"(<color rgb="FF00FF00" /></colorScale></cfRule>)"}},
      {[](TsWorksheet& S, int32_t) {
         // Three icons need three cfvo elements but have two thresholds; the writer puts a fixed
         // "percent 0" in front for the lowest icon.
         S.WriteIconSetTwoThresholds(kB2B10, is3Arrows, vkPercent, 33, vkValue, 67);
       },
       {R"(<cfRule type="iconSet" priority="1"><iconSet iconSet="3Arrows"><cfvo type="percent" val="0" />)"
        R"(<cfvo type="percent" val="33" /><cfvo type="num" val="67" /></iconSet></cfRule>)"}},
      {[](TsWorksheet& S, int32_t) {
         // The two flags at the end turn into showValue="0" and reverse="1" on the iconSet
         // element.
         S.WriteIconSetTwoThresholds(kB2B10, is3Flags, vkPercent, 33, vkPercent, 67, true, true);
       },
       {R"(<iconSet iconSet="3Flags" showValue="0" reverse="1"><cfvo type="percent" val="0" />)"}},
      {[](TsWorksheet& S, int32_t) { S.WriteDataBars(kB2B10, 0xFF0000, vkMin, 0, vkMax, 0, true); },
       {R"(<cfRule type="dataBar" priority="1"><dataBar showValue="0"><cfvo type="min" />)"}},
  };
  for (const auto& c : cases) {
    // A new book per case keeps the numbering predictable: its single rule has priority 1, and its
    // format, where the rule uses one, is dxfId 0.
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("S");
    TsCellFormat format;
    c.Add(*sheet, book.AddCellFormat(format));
    const std::string part = ZipEntry(WriteXlsx(book), "xl/worksheets/sheet1.xml");
    for (const std::string& piece : c.Expected)
      EXPECT_NE(part.find(piece), std::string::npos) << piece << "\n" << part;
  }
}

// Priorities count down over the sheet's rules in writing order; rules that
// use one cell format share its differential format.
TEST_F(OoxmlFeatureWriteTest, PrioritiesAndSharedDifferentialFormats) {
  TsWorksheet* sheet = Sheet1();
  const int32_t bold = BoldFormat();
  TsCellFormat plain;
  const int32_t other = FBook.AddCellFormat(plain);
  // Three rules get priorities 3, 2 and 1 in this order. The first use of a cell format assigns
  // its dxfId, so bold is 0 and other is 1, and the third rule goes back to 0.
  sheet->WriteConditionalCellFormatOperand({0, 0, 4, 0}, cfcEqual, 1, bold);
  sheet->WriteConditionalCellFormatOperand({0, 2, 4, 2}, cfcEqual, 2, other);
  sheet->WriteConditionalCellFormatOperand({0, 2, 4, 2}, cfcEqual, 3, bold);
  const std::string part = Part(Write(FBook), "xl/worksheets/sheet1.xml");
  EXPECT_NE(part.find(R"(sqref="A1:A5"><cfRule type="cellIs" dxfId="0" priority="3")"), std::string::npos)
      << part;
  EXPECT_NE(part.find(R"(dxfId="1" priority="2")"), std::string::npos) << part;
  EXPECT_NE(part.find(R"(dxfId="0" priority="1")"), std::string::npos) << part;
}

// Every kind of conditional format comes back as it was written.
TEST_F(OoxmlFeatureWriteTest, ConditionalFormatsRoundTrip) {
  TsWorksheet* sheet = Sheet1();
  const int32_t bold = BoldFormat();
  // B2:D21. Rules given for this same range are expected back as one conditional format, in the
  // order they were added.
  const TsCellRange r{1, 1, 20, 3};
  const TsCFCondition plain[] = {cfcAboveAverage,   cfcBelowEqualAverage, cfcDuplicate, cfcUnique,
                                 cfcContainsErrors, cfcNotContainsErrors, cfcYesterday, cfcThisWeek,
                                 cfcNextMonth,      cfcLastYear,          cfcThisYear,  cfcNextYear};
  // These twelve become rules 0 to 11. The operand rules that follow are 12 to 21, and the colour
  // range, data bar and two icon sets on the same range are 22 to 25.
  for (const TsCFCondition c : plain) sheet->WriteConditionalCellFormat(r, c, bold);
  sheet->WriteConditionalCellFormatOperand(r, cfcGreaterThan, 5, bold);
  sheet->WriteConditionalCellFormatOperand(r, cfcLessEqual, 2.5, bold);
  sheet->WriteConditionalCellFormatOperands(r, cfcNotBetween, -1, 10, bold);
  sheet->WriteConditionalCellFormatOperand(r, cfcEqual, TVariant("=SUM(A1:A3)"), bold);
  sheet->WriteConditionalCellFormatOperand(r, cfcAboveAverage, 2.0, bold);
  sheet->WriteConditionalCellFormatOperand(r, cfcTopPercent, 15, bold);
  sheet->WriteConditionalCellFormatOperand(r, cfcBottom, 3, bold);
  sheet->WriteConditionalCellFormatOperand(r, cfcContainsText, TVariant("x<y"), bold);
  sheet->WriteConditionalCellFormatOperand(r, cfcEndsWith, TVariant("z"), bold);
  sheet->WriteConditionalCellFormatOperand(r, cfcExpression, TVariant("=$B2>AVERAGE($B$2:$B$21)"), bold);
  // The whole of column F has a range of its own and so makes the second conditional format. It
  // takes no number in the first list, although it is written between the rules of that range.
  sheet->WriteTwoColorRange({0, 5, MaxSheetRow, 5}, 0x0000FF, vkValue, 1, 0x00FF00, vkPercent, 90);
  sheet->WriteThreeColorRange(r, 0x0000FF, vkMin, 0, 0xFFFFFF, vkPercentile, 50, 0x00FF00, vkMax, 0);
  sheet->WriteDataBars(r, 0xC68E63, vkPercentile, 10, vkValue, 90);
  sheet->WriteIconSetThreeThresholds(r, is4TrafficLights, vkPercent, 25, vkValue, 50, vkPercentile, 75);
  sheet->WriteIconSetFourThresholds(r, is5Rating, vkPercent, 20, vkPercent, 40, vkPercent, 60, vkPercent, 80);

  // The written sheet is gone from here on as far as the test is concerned; comparisons use FBook
  // and the tables of expected values.
  Read(Write(FBook));
  // FBook now holds what was read; compare with a second build of the same rules.
  const TsConditionalFormatList& read = FBook.ConditionalFormats();
  ASSERT_EQ(read.Count(), 2);
  const TsConditionalFormat& all = *read.GetItem(0);
  // 12 plain rules, 10 with operands and 4 of the other kinds.
  ASSERT_EQ(all.RulesCount(), 26);
  EXPECT_EQ(all.CellRange().Row2, 20u);
  for (int32_t i = 0; i < 12; ++i) {
    // The cast gives null when a rule came back as another kind, and the assertion stops before it
    // is used.
    const auto* rule = dynamic_cast<const TsCFCellRule*>(all.GetRule(i));
    ASSERT_NE(rule, nullptr) << i;
    EXPECT_EQ(rule->Condition, plain[i]) << i;
    // An empty operand keeps cfcAboveAverage at index 0 distinct from the rule of the same
    // condition at index 16, which carries 2.0.
    EXPECT_TRUE(rule->Operand1.IsEmpty()) << i;
    // Checks the font that the format index leads to, not the index itself, which may be numbered
    // anew by reading.
    EXPECT_TRUE(
        FBook.GetFont(FBook.GetPointerToCellFormat(rule->FormatIndex)->FontIndex)->Style.Contains(fssBold));
  }
  // Operands as they should come back. A formula operand of cfcEqual keeps its leading "=",
  // whereas the formula of cfcExpression, written with "=", returns without it.
  const struct {
    TsCFCondition Condition;
    TVariant Operand1, Operand2;
  } operands[] = {{cfcGreaterThan, 5, {}},
                  {cfcLessEqual, 2.5, {}},
                  {cfcNotBetween, -1, 10},
                  {cfcEqual, TVariant("=SUM(A1:A3)"), {}},
                  {cfcAboveAverage, 2.0, {}},
                  {cfcTopPercent, 15, {}},
                  {cfcBottom, 3, {}},
                  {cfcContainsText, TVariant("x<y"), {}},
                  {cfcEndsWith, TVariant("z"), {}},
                  {cfcExpression, TVariant("$B2>AVERAGE($B$2:$B$21)"), {}}};
  for (int32_t i = 0; i < 10; ++i) {
    // Skips the twelve plain rules, so that i = 0 meets cfcGreaterThan.
    const auto* rule = dynamic_cast<const TsCFCellRule*>(all.GetRule(12 + i));
    ASSERT_NE(rule, nullptr) << i;
    EXPECT_EQ(rule->Condition, operands[i].Condition) << i;
    EXPECT_EQ(rule->Operand1, operands[i].Operand1) << i;
    EXPECT_EQ(rule->Operand2, operands[i].Operand2) << i;
  }
  const auto* column = dynamic_cast<const TsCFColorRangeRule*>(read.GetItem(1)->GetRule(0));
  ASSERT_NE(column, nullptr);
  // The range has to reach the last row of the sheet again, with no cell present to stretch it.
  EXPECT_EQ(read.GetItem(1)->CellRange().Row2, MaxSheetRow);
  EXPECT_FALSE(column->ThreeColors);
  EXPECT_EQ(column->StartValueKind, vkValue);
  EXPECT_EQ(column->EndValue, 90);
  EXPECT_EQ(column->EndColor, 0x00FF00u);
  const auto* three = dynamic_cast<const TsCFColorRangeRule*>(all.GetRule(22));
  ASSERT_NE(three, nullptr);
  EXPECT_TRUE(three->ThreeColors);
  EXPECT_EQ(three->CenterColor, 0xFFFFFFu);
  EXPECT_EQ(three->CenterValue, 50);
  const auto* bar = dynamic_cast<const TsCFDatabarRule*>(all.GetRule(23));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->BarColor, 0xC68E63u);
  EXPECT_EQ(bar->StartValueKind, vkPercentile);
  EXPECT_EQ(bar->EndValue, 90);
  const auto* four = dynamic_cast<const TsCFIconSetRule*>(all.GetRule(24));
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->IconSet(), is4TrafficLights);
  // Thresholds count from zero, so index 2 is the third one, percentile 75; for the five icons
  // below index 3 is the fourth, 80.
  EXPECT_EQ(four->ValueKinds(2), vkPercentile);
  EXPECT_EQ(four->Values(2), 75);
  const auto* five = dynamic_cast<const TsCFIconSetRule*>(all.GetRule(25));
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->IconSet(), is5Rating);
  EXPECT_EQ(five->Values(3), 80);
}

// Follows comments into their two parts, the comment list and the VML drawing with the note
// shapes, and back through the reader. The cells are filled out of row order on purpose of the
// check: A1, B3, then D2.
TEST_F(OoxmlFeatureWriteTest, CommentsWithTheirNotes) {
  TsWorksheet* one = Sheet1();
  one->WriteCommentAt(0, 0, "a < b", "Ann & Co");
  // The line break has to come back as both characters, carriage return and line feed.
  one->WriteCommentAt(2, 1, "two\r\nlines");
  one->WriteCommentAt(1, 3, "third", "Ann & Co");
  TsWorksheet* two = FBook.AddWorksheet("Two");
  two->WriteCommentAt(4, 4, "other sheet");
  const std::string zip = Write(FBook);
  const std::string comments = Part(zip, "xl/comments1.xml");
  // Each author once, in the order of the comments (row by row); no author is one of its own.
  EXPECT_NE(comments.find("<authors><author>Ann &amp; Co</author><author /></authors>"), std::string::npos)
      << comments;
  // Row order puts A1 and D2, both by the first author, before B3. The missing author is met last
  // and therefore has index 1.
  EXPECT_NE(comments.find(R"(<comment ref="A1" authorId="0">)"), std::string::npos) << comments;
  EXPECT_NE(comments.find(R"(<comment ref="D2" authorId="0">)"), std::string::npos) << comments;
  EXPECT_NE(comments.find(R"(<comment ref="B3" authorId="1">)"), std::string::npos) << comments;
  EXPECT_NE(Part(zip, "xl/comments2.xml").find("<authors><author /></authors>"), std::string::npos);
  EXPECT_NE(comments.find(">a &lt; b</t>"), std::string::npos) << comments;
  const std::string notes = Part(zip, "xl/drawings/vmlDrawing1.vml");
  // Shape ids start at 1024 times the block number plus one: 1025 for the first sheet and 2049 for
  // the second.
  for (const char* id : {"_x0000_s1025", "_x0000_s1026", "_x0000_s1027"})
    EXPECT_NE(notes.find(id), std::string::npos) << id;
  EXPECT_NE(notes.find("z-index:3"), std::string::npos);
  // The notes hold row and column counted from zero, so cell B3 is row 2, column 1.
  EXPECT_NE(notes.find("<x:Row>2</x:Row><x:Column>1</x:Column>"), std::string::npos) << notes;
  EXPECT_NE(Part(zip, "xl/drawings/vmlDrawing2.vml").find("_x0000_s2049"), std::string::npos);
  EXPECT_NE(Part(zip, "xl/worksheets/_rels/sheet2.xml.rels").find("vmlDrawing2.vml"), std::string::npos);

  Read(zip);
  EXPECT_EQ(Sheet().ReadComment(Sheet().FindCell(2, 1)), "two\r\nlines");
  EXPECT_EQ(Sheet().ReadComment(Sheet().FindCell(0, 0)), "a < b");
  EXPECT_EQ(Sheet(1).ReadComment(Sheet(1).FindCell(4, 4)), "other sheet");
  EXPECT_EQ(Sheet().FindComment(Sheet().FindCell(1, 3))->Author, "Ann & Co");
  EXPECT_EQ(Sheet().FindComment(Sheet().FindCell(2, 1))->Author, "");
}

// A sheet with more notes than one block of shape ids holds takes more blocks;
// no id of the package is used twice.
TEST_F(OoxmlFeatureWriteTest, ShapeIdsStayUniqueOverThePackage) {
  TsWorksheet* one = Sheet1();
  // Ids 1025 to 2047 make 1023 shapes in the first block. The other 77 notes go on at 2049 in
  // block 2, as 2048 is left out, and the second sheet begins with block 3 at 3 * 1024 + 1 = 3073.
  for (uint32_t r = 0; r < 1100; ++r) one->WriteCommentAt(r, 0, "n");
  FBook.AddWorksheet("Two")->WriteCommentAt(0, 0, "m");
  const std::string zip = Write(FBook);
  const std::string first = Part(zip, "xl/drawings/vmlDrawing1.vml");
  EXPECT_NE(first.find(R"(data="1,2")"), std::string::npos);
  // The closing quote belongs to the search, so that a longer id with the same beginning does not
  // match.
  EXPECT_NE(first.find("_x0000_s2049\""), std::string::npos);
  EXPECT_EQ(first.find("_x0000_s2048\""), std::string::npos);
  const std::string second = Part(zip, "xl/drawings/vmlDrawing2.vml");
  EXPECT_NE(second.find(R"(data="3")"), std::string::npos);
  EXPECT_NE(second.find("_x0000_s3073\""), std::string::npos);
}

// Places one embedded picture three times: plain and turned, with a web link, and with a link to
// another workbook. The test checks anchors, relationship ids and link targets, then reads
// everything back.
TEST_F(OoxmlFeatureWriteTest, PicturesAndTheirRelationships) {
  TsWorksheet* sheet = Sheet1();
  const int32_t pic = AddPicture(40, 10);
  // The offset of 2.5 mm is written in EMU, 36000 to the millimetre, hence 90000. The rotation is
  // in sixtieths of a minute of arc, 60000 to the degree, hence 2700000 for 45.
  sheet->WriteImage(1, 1, pic, 2.5, 0, 1, 1, 45);
  const int32_t linked = sheet->WriteImage(6, 0, pic, 0, 0, 0.5, 2, 0);
  sheet->GetPointerToImage(linked)->HyperlinkTarget = "https://example.invalid/x?a=1&b=2";
  sheet->GetPointerToImage(linked)->HyperlinkToolTip = "tip";
  const int32_t local = sheet->WriteImage(9, 0, pic, 0, 0, 1, 1, 0);
  // The target is relative to the workbook, but the relationship is stored for a drawing one
  // folder deeper, so "../" is put in front. Reading has to take it off again, as the last check
  // shows.
  sheet->GetPointerToImage(local)->HyperlinkTarget = "other.xlsx#Sheet1!A1";
  const std::string zip = Write(FBook);
  const std::string drawing = Part(zip, "xl/drawings/drawing1.xml");
  EXPECT_NE(drawing.find("<xdr:colOff>90000</xdr:colOff>"), std::string::npos) << drawing;
  EXPECT_NE(drawing.find(R"(<a:xfrm rot="2700000">)"), std::string::npos);
  EXPECT_NE(drawing.find(R"(<a:blip r:embed="rId1")"), std::string::npos);
  // Ids are handed out in the order of the drawing. The first picture has no link and uses rId1
  // for its image; the second takes rId2 for its link before rId3 for its image, and the third
  // continues with rId4 for its link.
  EXPECT_NE(drawing.find(R"(<a:hlinkClick r:id="rId2" tooltip="tip" />)"), std::string::npos) << drawing;
  EXPECT_NE(drawing.find(R"(<a:blip r:embed="rId3")"), std::string::npos);
  EXPECT_NE(drawing.find(R"(<a:hlinkClick r:id="rId4")"), std::string::npos);
  const std::string rels = Part(zip, "xl/drawings/_rels/drawing1.xml.rels");
  EXPECT_NE(
      rels.find(R"(Id="rId1" Type=")" + std::string(kRelTypeImage) + R"(" Target="../media/image1.png")"),
      std::string::npos)
      << rels;
  // The ampersand of the address is escaped once, as in any XML attribute.
  EXPECT_NE(rels.find(R"(Target="https://example.invalid/x?a=1&amp;b=2" TargetMode="External")"),
            std::string::npos)
      << rels;
  EXPECT_NE(rels.find(R"(Target="../other.xlsx#Sheet1!A1" TargetMode="External")"), std::string::npos);
  // Three pictures of one embedded object: one image part.
  const std::vector<std::string> names = ZipNames(zip);
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& A) { return A.starts_with("xl/media/"); }),
            1);

  Read(zip);
  ASSERT_EQ(Sheet().GetImageCount(), 3);
  // The three pictures must share one object after reading too, not get a copy each.
  EXPECT_EQ(FBook.GetEmbeddedObjCount(), 1);
  const TsImage first = Sheet().GetImage(0);
  EXPECT_EQ(first.Row, 1u);
  EXPECT_EQ(first.Col, 1u);
  EXPECT_NEAR(first.OffsetX, 2.5, 1e-4);
  EXPECT_DOUBLE_EQ(first.ScaleX, 1);
  EXPECT_DOUBLE_EQ(first.Rotation, 45);
  const TsImage second = Sheet().GetImage(1);
  EXPECT_NEAR(second.ScaleX, 0.5, 1e-4);
  EXPECT_DOUBLE_EQ(second.ScaleY, 2);
  EXPECT_EQ(second.HyperlinkTarget, "https://example.invalid/x?a=1&b=2");
  EXPECT_EQ(second.HyperlinkToolTip, "tip");
  EXPECT_EQ(Sheet().GetImage(2).HyperlinkTarget, "other.xlsx#Sheet1!A1");
}

// The reader sizes a two-cell picture from the rows' stored heights, not from
// their fonts as the placement does, so only the anchors are compared after the
// round trip.
TEST_F(OoxmlFeatureWriteTest, PicturesOverRowsOfManyHeightsEndWhereTheirSizesEnd) {
  // A book separate from FBook, so that its sheet is still there to compare with once Read has
  // filled FBook.
  TsWorkbook original;
  TsWorksheet* sheet = original.AddWorksheet("One");
  TMemoryStream png(PNGOfMillimetres(20, 10));
  FillPicturesOverRows(original, *sheet, original.AddEmbeddedObj(png, "pic.png"));
  const std::string zip = Write(original);
  const std::string drawing = Part(zip, "xl/drawings/drawing1.xml");
  // Builds the from or to element of an anchor as the writer should print it, with offsets
  // converted from millimetres and rounded to whole EMU.
  const auto marker = [](const char* AName, uint32_t ACol, double AColOffset, uint32_t ARow,
                         double ARowOffset) {
    const auto emu = [](double AMillimetres) { return std::to_string(std::llround(AMillimetres * 36000)); };
    return std::string("<xdr:") + AName + "><xdr:col>" + std::to_string(ACol) + "</xdr:col><xdr:colOff>" +
           emu(AColOffset) + "</xdr:colOff><xdr:row>" + std::to_string(ARow) + "</xdr:row><xdr:rowOff>" +
           emu(ARowOffset) + "</xdr:rowOff></xdr:" + AName + ">";
  };
  size_t at = 0;
  for (int32_t i = 0; i < sheet->GetImageCount(); ++i) {
    const TsImage image = sheet->GetImage(i);
    const TPicturePlace place = LineByLinePlace(*sheet, i);
    // Joins both markers into one search text, so a right start with a wrong end does not count.
    // The search goes on from the previous hit, which requires the anchors in the order of the
    // sheet's images.
    at = drawing.find(marker("from", image.Col, image.OffsetX, image.Row, image.OffsetY) +
                          marker("to", place.Col2, place.ColOffset2, place.Row2, place.RowOffset2),
                      at);
    ASSERT_NE(at, std::string::npos) << "picture " << i << "\n" << drawing;
  }
  Read(zip);
  ExpectPicturesWhereTheyWere(*sheet, Sheet(), 1e-4);
}

// Header and footer images use a VML drawing, as notes do. The note on the first sheet takes
// vmlDrawing1, so the images of the second sheet must land in vmlDrawing2 and be linked from
// there.
TEST_F(OoxmlFeatureWriteTest, HeaderAndFooterImages) {
  TsWorksheet* one = Sheet1();
  one->WriteCommentAt(0, 0, "note");
  TsWorksheet* two = FBook.AddWorksheet("Two");
  // At 72 points to 25.4 mm, 40 by 20 mm is 113.4 by 56.7 points, the size expected at scale 1.
  // The title keeps the folder of the name and drops the extension.
  const int32_t pic = AddPicture(40, 20, "dir/logo.png");
  two->PageLayout().AddHeaderImage(1, hfsCenter, pic, 1, 1);
  two->PageLayout().AddFooterImage(1, hfsRight, pic, 0.5, 2);
  const std::string zip = Write(FBook);
  EXPECT_NE(Part(zip, "xl/drawings/vmlDrawing1.vml").find("ObjectType=\"Note\""), std::string::npos);
  const std::string images = Part(zip, "xl/drawings/vmlDrawing2.vml");
  // The shape's id says where the image stands: CH for the centre of the header, RF for the right
  // of the footer.
  EXPECT_NE(images.find(R"(<v:shape id="CH")"), std::string::npos) << images;
  EXPECT_NE(images.find("width:113.4pt;height:56.7pt"), std::string::npos) << images;
  EXPECT_NE(images.find(R"(o:title="dir/logo")"), std::string::npos) << images;
  EXPECT_NE(images.find(R"(<v:shape id="RF")"), std::string::npos);
  const std::string rels = Part(zip, "xl/drawings/_rels/vmlDrawing2.vml.rels");
  EXPECT_NE(rels.find(R"(Target="../media/image1.png")"), std::string::npos) << rels;
  EXPECT_NE(Part(zip, "xl/worksheets/_rels/sheet2.xml.rels").find("vmlDrawing2.vml"), std::string::npos);
  EXPECT_NE(Part(zip, "xl/worksheets/sheet2.xml").find("<legacyDrawingHF r:id=\"rId1\" />"),
            std::string::npos);

  Read(zip);
  const TsPageLayout& layout = Sheet(1).PageLayout();
  // A negative index would mean that no image was found, and the scales below would tell nothing.
  ASSERT_GE(layout.GetHeaderImage(hfsCenter).ImageIndex, 0) << Log();
  EXPECT_DOUBLE_EQ(layout.GetHeaderImage(hfsCenter).ScaleX, 1);
  EXPECT_NEAR(layout.GetFooterImage(hfsRight).ScaleX, 0.5, 1e-3);
  EXPECT_DOUBLE_EQ(layout.GetFooterImage(hfsRight).ScaleY, 2);
}

TEST_F(OoxmlFeatureWriteTest, MisplacedHeaderImagesAreReportedOnce) {
  // The image is assigned to the centre section, then SetHeaders puts a text in place whose &G
  // follows &L. The writer must mention the mismatch exactly once in the book's messages.
  TsWorksheet* sheet = Sheet1();
  const int32_t pic = AddPicture(10, 10);
  sheet->PageLayout().AddHeaderImage(1, hfsCenter, pic, 1, 1);
  sheet->PageLayout().SetHeaders(1, "&Lleft &G");  // the code stands in the wrong section
  Write(FBook);
  EXPECT_EQ(CountOf(FBook.GetErrorMsg(), "Incorrect position of %G code in Header"), 1u)
      << FBook.GetErrorMsg();
}

// Covers escaping, list joining and time conversion in the core and custom properties. The time
// zone is fixed for both writing and reading, because the file holds UTC and the model local time.
TEST_F(OoxmlFeatureWriteTest, DocumentProperties) {
  // One hour east of UTC, without daylight saving.
  const char* oldZone = getenv("TZ");
  // Copied before setenv, which may invalidate the text that getenv points to.
  const std::string saved = oldZone ? oldZone : "";
  // POSIX counts zones west of Greenwich as positive, so "-1" means one hour ahead of UTC. The
  // tzset call makes the C library take the change up.
  setenv("TZ", "CET-1", 1);
  tzset();
  TsMetaData& meta = FBook.MetaData();
  Sheet1();
  meta.SetTitle("T & U");
  meta.SetAuthorsText("Ann;Bob");
  meta.Keywords().Add("x");
  meta.Keywords().Add("y z");
  meta.Comments().Add("a");
  meta.Comments().Add("b");
  // The empty last line is dropped: the description ends after "b", and two lines come back.
  meta.Comments().Add("");
  // 09:05:09 local time is 08:05:09Z in the file.
  meta.SetDateCreated(EncodeDate(2024, 1, 31) + EncodeTime(9, 5, 9, 0));
  meta.AddCustom("Project", "Q & C");
  // Holds a control character and a text that already looks like an escape. The first becomes
  // _x0001_; in the second the underscore itself is written as _x005F_, so that reading does not
  // turn _x0041_ into "A".
  meta.AddCustom("odd\x01name_x0041_", "2");
  const std::string zip = Write(FBook);
  const std::string core = Part(zip, "docProps/core.xml");
  // A keyword with a blank is put in quotes, which keeps it one entry when the list is split at
  // reading.
  EXPECT_NE(core.find("<dc:title>T &amp; U</dc:title>"), std::string::npos) << core;
  EXPECT_NE(core.find("<cp:keywords>x,&quot;y z&quot;</cp:keywords>"), std::string::npos) << core;
  EXPECT_NE(core.find("<dc:description>a_x000d_b</dc:description>"), std::string::npos) << core;
  EXPECT_NE(core.find(">2024-01-31T08:05:09Z</dcterms:created>"), std::string::npos) << core;
  const std::string custom = Part(zip, "docProps/custom.xml");
  // Custom property ids start at 2 and rise in the order of adding.
  EXPECT_NE(custom.find(R"(pid="2" name="Project"><vt:lpwstr>Q &amp; C</vt:lpwstr>)"), std::string::npos)
      << custom;
  EXPECT_NE(custom.find(R"(pid="3" name="odd_x0001_name_x005F_x0041_")"), std::string::npos) << custom;

  Read(zip);
  EXPECT_EQ(FBook.MetaData().Title(), "T & U");
  EXPECT_EQ(FBook.MetaData().Authors().Count(), 2);
  EXPECT_EQ(FBook.MetaData().Keywords()[1], "y z");
  EXPECT_EQ(FBook.MetaData().Comments().Count(), 2);
  EXPECT_NEAR(FBook.MetaData().DateCreated(), EncodeDate(2024, 1, 31) + EncodeTime(9, 5, 9, 0), 1e-6);
  ASSERT_EQ(FBook.MetaData().Custom().Count(), 2);
  EXPECT_EQ(FBook.MetaData().Custom()[0], "Project=Q & C");
  EXPECT_EQ(FBook.MetaData().Custom().Names(1), "odd\x01name_x0041_");
  // A variable that was not set is removed again, since an empty TZ is a setting of its own.
  if (oldZone)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Unset properties leave no trace. The searched text runs from the last namespace over the title
// to the closing tag, so an element between them would break the match.
TEST_F(OoxmlFeatureWriteTest, TitleOnlyAndNoCustomProperties) {
  Sheet1();
  FBook.MetaData().SetTitle("only");
  const std::string zip = Write(FBook);
  const std::string core = Part(zip, "docProps/core.xml");
  EXPECT_NE(core.find("XMLSchema-instance\"><dc:title>only</dc:title></cp:coreProperties>"),
            std::string::npos)
      << core;
  // A missing part reads as an empty string. The relationships and content types must not name it
  // either, or the package would point to a part it lacks.
  EXPECT_EQ(Part(zip, "docProps/custom.xml"), "");
  EXPECT_EQ(Part(zip, "_rels/.rels").find("custom"), std::string::npos);
  EXPECT_EQ(Part(zip, "[Content_Types].xml").find("custom"), std::string::npos);
}

}  // namespace
}  // namespace celvane::testing
