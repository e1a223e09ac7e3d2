/*
 * Tests the small helpers that reading and writing OOXML rest on: resolving part paths, reading
 * flags and names, name tables, the text of colours and conditional format values, relationship
 * lookup and sheet limits. The tests are independent and call functions or a local object
 * directly, without a workbook. Several of them pin down what comes back for empty or unknown
 * input, which is a fallback value and not an error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/package/dozXMLCommon.h"
#include "tests/support/ProcessorTime.h"

namespace celvane {
namespace {

// A target is resolved against the folder of its source part, or against the package root if it
// starts with a slash or the source is empty. "../media/image1.png" seen from
// "xl/worksheets/sheet1.xml" drops "worksheets" and gives "xl/media/image1.png". Surplus ".."
// steps stop at the root, so "../../../x.xml" ends as "x.xml".
TEST(OoxmlPaths, RelationshipTargetsBecomePackagePaths) {
  const struct {
    const char* Source;
    const char* Target;
    const char* Path;
  } cases[] = {
      {"xl/worksheets/sheet1.xml", "../media/image1.png", "xl/media/image1.png"},
      {"xl/worksheets/sheet1.xml", "../comments1.xml", "xl/comments1.xml"},
      {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"book/main.xml", "./sheets/s1.xml", "book/sheets/s1.xml"},
      {"", "xl/workbook.xml", "xl/workbook.xml"},
      {"", "/wb.xml", "wb.xml"},
      {"xl/workbook.xml", "/xl/worksheets/sheet2.xml", "xl/worksheets/sheet2.xml"},
      {"xl/workbook.xml", "../../../x.xml", "x.xml"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePartTarget(c.Source, c.Target), c.Path) << c.Target;
  EXPECT_EQ(MakeRelsPath("xl/worksheets/sheet1.xml"), "xl/worksheets/_rels/sheet1.xml.rels");
  EXPECT_EQ(MakeRelsPath("xl/drawings/drawing1.xml"), "xl/drawings/_rels/drawing1.xml.rels");
  EXPECT_EQ(MakeRelsPath("sheet1.xml"), "_rels/sheet1.xml.rels");
}

TEST(OoxmlAttributes, FlagsAndNamesReadAsTheFormatWritesThem) {
  EXPECT_TRUE(StrIsTrue("TRUE"));
  EXPECT_TRUE(StrIsTrue("1"));
  EXPECT_FALSE(StrIsTrue("yes"));
  // An empty string is neither true nor false, so a caller can apply its own default to a missing
  // attribute.
  EXPECT_FALSE(StrIsTrue(""));
  EXPECT_TRUE(StrIsFalse("False"));
  EXPECT_TRUE(StrIsFalse("0"));
  EXPECT_FALSE(StrIsFalse(""));

  // Empty means solid, while an unknown name means no fill. Unlike the flags above, these names
  // are case-sensitive, so "Solid" counts as unknown.
  EXPECT_EQ(StrToFillStyle(""), fsSolidFill);
  EXPECT_EQ(StrToFillStyle("darkGrid"), fsNoFill);
  EXPECT_EQ(StrToFillStyle("Solid"), fsNoFill);
  EXPECT_EQ(StrToFillStyle("lightGrid"), fsThinHatchHor);
  EXPECT_EQ(StrToLineStyle("none"), lsThin);
  EXPECT_EQ(StrToLineStyle("slantDashDot"), lsSlantDashDot);
  EXPECT_EQ(StrToCFValueKind("formula"), vkMin);
  EXPECT_EQ(StrToCFValueKind("automax"), vkMax);
  EXPECT_EQ(StrToCFValueKind("num"), vkValue);
}

TEST(OoxmlAttributes, NameTablesFollowTheEnumerations) {
  // The tables are indexed by enumerator, so an entry added to an enumeration needs one at the
  // same place in its tables.
  EXPECT_STREQ(FillPatternNames[fsGray12], "gray125");
  EXPECT_STREQ(BorderStyleNames[lsMediumDashDotDot], "mediumDashDotDot");
  EXPECT_STREQ(CFTypeNames[cfcNotContainsText], "notContainsText");
  // Type and operator tables share an index but not always the text: "notContainsText" against
  // "notContains".
  EXPECT_STREQ(CFOperatorNames[cfcNotContainsText], "notContains");
  EXPECT_STREQ(CFOperatorNames[cfcNextMonth], "nextMonth");
  EXPECT_STREQ(CFTypeNames[cfcExpression], "expression");
  EXPECT_STREQ(CFIconSetNames[is3Stars], "3Signs");
  EXPECT_STREQ(CFIconSetNames[is5Boxes], "5Quarters");
}

TEST(OoxmlText, ColoursAndValueObjects) {
  EXPECT_EQ(ColorToExcelStr(0x0000FF), "FFFF0000");
  // The bytes are reversed behind a fixed FF for alpha: 0x123456 holds 56 in its low byte and
  // becomes FF 56 34 12.
  EXPECT_EQ(ColorToExcelStr(0x123456), "FF563412");
  TMemoryStream stream;
  TXMLTextWriter out(stream);
  WriteColorElement(out, 0xFF0000);
  WriteCFValueObject(out, vkPercent, 50);
  WriteCFValueObject(out, vkValue, 0.25);
  // A minimum has no number of its own, so the 7 is dropped; vkNone loses the type as well.
  WriteCFValueObject(out, vkMin, 7);
  WriteCFValueObject(out, vkNone, 0);
  // The writer may still hold text back, so flush before reading the stream.
  out.Flush();
  EXPECT_EQ(stream.DataString(),
            "<color rgb=\"FF0000FF\" /><cfvo type=\"percent\" val=\"50\" /><cfvo type=\"num\" val=\"0.25\" />"
            "<cfvo type=\"min\" /><cfvo />");
}

TEST(OoxmlText, ConditionalFormatOperands) {
  TFormatSettings settings = DefaultFormatSettings();
  // Set here so that 0.5 does not depend on the default settings.
  settings.DecimalSeparator = '.';
  EXPECT_EQ(CFOperandToStr(TVariant(0.5), settings), "0.5");
  EXPECT_EQ(CFOperandToStr(TVariant("abc"), settings), "\"abc\"");
  EXPECT_EQ(CFOperandToStr(TVariant("\"abc\""), settings), "\"abc\"");
  // Text is put in quotes and inner quotes are doubled, but text already in quotes stays as it is.
  // Cell references and formulas remain bare, a formula without its "=". "a<b" has no leading "=",
  // so it counts as text.
  EXPECT_EQ(CFOperandToStr(TVariant("say \"hi\""), settings), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CFOperandToStr(TVariant("A1"), settings), "A1");
  EXPECT_EQ(CFOperandToStr(TVariant("$B$2"), settings), "$B$2");
  EXPECT_EQ(CFOperandToStr(TVariant("=SUM(A1:A3)"), settings), "SUM(A1:A3)");
  EXPECT_EQ(CFOperandToStr(TVariant("a<b"), settings), "\"a<b\"");
  EXPECT_EQ(CFOperandToStr(TVariant(int64_t{7}), settings), "7");
  EXPECT_EQ(CFOperandToStr(TVariant(), settings), "");
}

TEST(OoxmlRelationships, FindTargetMatchesTheIdExactly) {
  TXlsxRelationshipList list;
  EXPECT_EQ(list.FindTarget("rId1"), "");
  // Differs from the next id in case alone. Both entries are kept, and a lookup in a third
  // spelling finds neither and returns an empty string.
  list.Add("RID1", "t", "upper.xml");
  list.Add("rId1", "t", "lower.xml");
  EXPECT_EQ(list.FindTarget("rId1"), "lower.xml");
  EXPECT_EQ(list.FindTarget("rid1"), "");
  EXPECT_EQ(list.Count(), 2);
}

// A drawing may give each of a hundred thousand pictures its own relationship.
TEST(OoxmlRelationships, ManyRelationshipsAreFoundWithoutASearch) {
  constexpr int kRels = 100000;
  TXlsxRelationshipList list;
  for (int i = 0; i < kRels; ++i) list.Add("rId" + std::to_string(i), "t", "image" + std::to_string(i));
  // A repeated id must not replace the first one: the loop still expects "image5" for rId5.
  list.Add("rId5", "t", "second.png");
  const testing::TProcessorTime started;
  for (int i = 0; i < kRels; ++i)
    ASSERT_EQ(list.FindTarget("rId" + std::to_string(i)), "image" + std::to_string(i));
  // Scanning the list from the front would take about 100000 * 100000 / 2, or 5 billion,
  // comparisons here.
  EXPECT_LT(started.Elapsed(), std::chrono::seconds(5));
}

TEST(OoxmlLimits, SheetLimitsOfTheFormat) {
  TsSpreadsheetFormatLimitations limits;
  // Remembered before the call, because the format sets no palette limit and must leave the
  // existing one alone.
  const int32_t palette = limits.MaxPaletteSize;
  InitOOXMLLimitations(limits);
  EXPECT_EQ(limits.MaxRowCount, 1048576);
  EXPECT_EQ(limits.MaxColCount, 16384);
  EXPECT_EQ(limits.MaxSheetNameLength, 31);
  EXPECT_EQ(limits.MaxCharsInTextCell, 32767);
  EXPECT_EQ(limits.MaxPaletteSize, palette);
}

}  // namespace
}  // namespace celvane
