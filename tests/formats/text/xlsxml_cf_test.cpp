/*
 * Checks conditional formats in Excel 2003 XML: how conditions, ranges and style strings are read,
 * what is logged when a part is missing, and what the writer puts out and can read back. The
 * reading tests go through ReadRule, which wraps the given elements in a small sheet and returns
 * the first rule. FBook is shared by the reads of a test, so it is emptied before another one;
 * otherwise index 0 could still be the format read earlier.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/package/dozXMLCommon.h"
#include "model/dozUtils.h"
#include "xlsxml_fixture.h"

namespace celvane::testing {
namespace {

class XmlCFTest : public XmlTest {
 protected:
  // Reads one ConditionalFormatting element of sheet "S"; the rule, or null.
  const TsCFCellRule* ReadRule(const std::string& AChildren) {
    Read(XmlSheet("<Row><Cell><Data ss:Type=\"Number\">1</Data></Cell></Row>",
                  "<ConditionalFormatting xmlns=\"urn:schemas-microsoft-com:office:excel\">" + AChildren +
                      "</ConditionalFormatting>"));
    // Null means that no format was made, or that its first rule is not of the cell rule type, as
    // the cast then fails.
    if (FBook.GetNumConditionalFormats() == 0) return nullptr;
    return dynamic_cast<const TsCFCellRule*>(FBook.GetConditionalFormat(0)->GetRule(0));
  }
  // The rule holds an index into the workbook's cell formats, so it must be used while FBook still
  // has the data it was read from.
  TsCellFormat RuleFormat(const TsCFCellRule* ARule) { return FBook.GetCellFormat(ARule->FormatIndex); }
};

TEST_F(XmlCFTest, ConditionsFromQualifiersAndExpressions) {
  struct Case {
    std::string Condition;
    TsCFCondition Expected;
    TVariant Operand1;
    TVariant Operand2;
  };
  // The file has plain formulas for many conditions. Those of a known shape are turned back into
  // the condition, with the text searched for as operand; others stay expressions. Operands are
  // strings, even where they are numbers.
  const std::vector<Case> cases = {
      {"<Qualifier>Between</Qualifier><Value1>1</Value1><Value2>10</Value2>", cfcBetween, TVariant("1"),
       TVariant("10")},
      {"<Value1>LEFT(RC,LEN(&quot;abc&quot;))=&quot;abc&quot;</Value1>", cfcBeginsWith, TVariant("abc"), {}},
      {"<Value1>NOT(ISERROR(SEARCH(&quot;x y&quot;,RC)))</Value1>", cfcContainsText, TVariant("x y"), {}},
      {"<Value1>ISERROR(RC)</Value1>", cfcContainsErrors, {}, {}},
      {"<Value1>AND(TODAY()-FLOOR(RC,1)&lt;=6,FLOOR(RC,1)&lt;=TODAY())</Value1>", cfcLast7Days, {}, {}},
      {"<Value1>AND(COUNTIF(R1C1:R5C1, RC)&gt;1,NOT(ISBLANK(RC)))</Value1>", cfcDuplicate, {}, {}},
      {"<Value1>RC&gt;5</Value1>", cfcExpression, TVariant("A1>5"), {}},
      {"<Value1>R[1]C&gt;5</Value1>", cfcExpression, TVariant("A2>5"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Condition);
    FBook.RemoveAllData();
    const TsCFCellRule* rule = ReadRule("<Range>R1C1:R5C1</Range><Condition>" + c.Condition + "</Condition>");
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Condition, c.Expected);
    EXPECT_EQ(rule->Operand1, c.Operand1);
    EXPECT_EQ(rule->Operand2, c.Operand2);
    // The range R1C1:R5C1 ends in row 5, which is index 4.
    EXPECT_EQ(FBook.GetConditionalFormat(0)->CellRange().Row2, 4u);
  }
}

TEST_F(XmlCFTest, FormatStyleGivesFillFontAndBorders) {
  const TsCFCellRule* rule = ReadRule(
      "<Range>R1C1</Range><Condition><Qualifier>Greater</Qualifier><Value1>5</Value1><Format "
      "Style='background:#FFFF00;mso-pattern:gray-50 #FF0000;font-weight:700;font-style:italic;color:#0000FF;"
      "border:.5pt solid #000000'/></Condition>");
  ASSERT_NE(rule, nullptr);
  TsCellFormat fmt = RuleFormat(rule);
  // The pattern brings its own colour, red, as the foreground; the background colour, yellow, lies
  // behind it. Both are held with red in the lowest byte.
  EXPECT_EQ(fmt.Background.Style, fsGray50);
  EXPECT_EQ(fmt.Background.FgColor, 0x0000FFu);
  EXPECT_EQ(fmt.Background.BgColor, 0x00FFFFu);
  const TsFont* font = FBook.GetFont(fmt.FontIndex);
  EXPECT_EQ(font->Style, (TsFontStyles{fssBold, fssItalic}));
  EXPECT_EQ(font->Color, 0xFF0000u);
  // The short "border" property sets all four sides at once, and .5pt solid is the thin line.
  EXPECT_EQ(fmt.Border, (TsCellBorders{cbNorth, cbWest, cbEast, cbSouth}));
  EXPECT_EQ(fmt.BorderStyles[cbEast].LineStyle, lsThin);

  FBook.RemoveAllData();
  rule = ReadRule(
      "<Range>R1C1</Range><Condition><Qualifier>Equal</Qualifier><Value1>1</Value1><Format "
      "Style='mso-pattern:thin-horz-stripe #FF0000;font-weight:400;border-left:.5pt dashed;"
      "border-top:.5pt dotted #00FF00'/></Condition>");
  fmt = RuleFormat(rule);
  EXPECT_EQ(fmt.Background.Style, fsThinStripeHor);
  // Weight 400 is the normal weight, so it asks for no font of its own.
  EXPECT_FALSE(fmt.UsedFormattingFields.Contains(uffFont));
  // The left side has no colour, so it is no border.
  EXPECT_EQ(fmt.Border, TsCellBorders{cbNorth});
  EXPECT_EQ(fmt.BorderStyles[cbNorth].LineStyle, lsDotted);
}

TEST_F(XmlCFTest, IncompleteFormatsAreReported) {
  EXPECT_EQ(ReadRule("<Range>R1C1</Range>"), nullptr);
  EXPECT_TRUE(Contains(Errors(), "No condition given in conditional format."));
  FBook.RemoveAllData();
  EXPECT_EQ(ReadRule("<Condition><Qualifier>Equal</Qualifier></Condition>"), nullptr);
  EXPECT_TRUE(Contains(Errors(), "Missing cell range for conditional formatting."));
  FBook.RemoveAllData();
  // The range must be in R1C1 form; A1:B2 is rejected and quoted in the message.
  EXPECT_EQ(ReadRule("<Range>A1:B2</Range><Condition><Qualifier>Equal</Qualifier></Condition>"), nullptr);
  EXPECT_TRUE(Contains(Errors(), "Conditional format range A1:B2 not readable"));
}

TEST_F(XmlCFTest, RulesAreWrittenAndReadBack) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  TsWorksheet* other = FBook.AddWorksheet("T");
  s->WriteNumber(0, 0, 1);
  TsCellFormat fmt;
  InitFormatRecord(fmt);
  fmt.SetBackgroundColor(0x00FFFF);
  fmt.SetBorders({cbNorth, cbWest, cbEast, cbSouth}, 0, lsDashed);
  fmt.SetFont(FBook.AddFont("Arial", 10, {fssBold}, 0x0000FF));
  const int32_t f = FBook.AddCellFormat(fmt);
  const TsCellRange range{0, 0, 4, 1};
  // Rules given for the same range go into one conditional format; the range B2 further down makes
  // a second one.
  s->WriteConditionalCellFormatOperand(range, cfcGreaterThan, TVariant(5), f);
  // The operand names a cell, not a text to compare with. It is written as the absolute R3C3 and
  // comes back in that form, not as C3.
  s->WriteConditionalCellFormatOperand(range, cfcLessThan, TVariant("C3"), f);
  s->WriteConditionalCellFormatOperand(range, cfcBeginsWith, TVariant("a\"b"), f);
  // The equals sign is dropped on writing. Seen from A1, the first cell of the range, A1 is RC,
  // and B$2 is R2C[1], with the row fixed and the column relative.
  s->WriteConditionalCellFormatOperand(range, cfcExpression, TVariant("=A1>B$2"), f);
  s->WriteConditionalCellFormat(range, cfcTop, f);
  s->WriteConditionalCellFormatOperands(range, cfcBetween, TVariant(1.5), TVariant(2), f);
  s->WriteConditionalCellFormat(TsCellRange{1, 1, 1, 1}, cfcAboveAverage, f);
  // The equality rule shares its range with the data bars, which this format cannot hold. Neither
  // is written, as the missing "Equal" below shows.
  other->WriteDataBars(TsCellRange{0, 0, 3, 0}, 0xFF0000, vkMin, 0, vkMax, 0);
  other->WriteConditionalCellFormatOperand(TsCellRange{0, 0, 3, 0}, cfcEqual, TVariant(1), f);
  const std::string xml = Write(FBook);
  EXPECT_TRUE(
      Contains(xml,
               "<Range>R1C1:R5C2</Range>\r\n      <Condition>\r\n        <Qualifier>Greater</Qualifier>"
               "\r\n        <Value1>5</Value1>"));
  EXPECT_TRUE(Contains(xml, "<Value1>R3C3</Value1>"));
  EXPECT_TRUE(Contains(xml, "<Value1>LEFT(RC,LEN(&quot;a&quot;b&quot;))=&quot;a&quot;b&quot;</Value1>"));
  EXPECT_TRUE(Contains(xml, "<Value1>RC&gt;R2C[1]</Value1>"));
  EXPECT_TRUE(Contains(xml,
                       "<Format Style=\"background:#FFFF00;border:0.5pt dashed #000000;font-weight:700;"
                       "color:#FF0000\"/>"));
  EXPECT_TRUE(Contains(xml, "<Range>R2C2</Range>"));
  EXPECT_TRUE(
      Contains(Errors(), "Conditional formatting rule \"top values\" not supported by Excel 2003 XML."));
  EXPECT_TRUE(
      Contains(Errors(), "Conditional formatting rule with data bars not supported by Excel 2003 XML."));
  EXPECT_EQ(xml.find("<Qualifier>Equal</Qualifier>"), std::string::npos);

  TsWorkbook back;
  Read(back, xml);
  // Both formats come from sheet "S"; nothing of sheet "T" was written.
  ASSERT_EQ(back.GetNumConditionalFormats(), 2);
  const TsConditionalFormat& cf = *back.GetConditionalFormat(0);
  // Six rules were set for the range; the "top values" rule was reported and left out, so the
  // rules after it move up by one and Between is at index 4.
  ASSERT_EQ(cf.RulesCount(), 5);
  const auto rule = [&](int32_t AIndex) { return dynamic_cast<const TsCFCellRule*>(cf.GetRule(AIndex)); };
  EXPECT_EQ(rule(0)->Condition, cfcGreaterThan);
  // The number 5 went out as text in the XML and is not turned back into a number.
  EXPECT_EQ(rule(0)->Operand1, TVariant("5"));
  EXPECT_EQ(rule(1)->Operand1, TVariant("R3C3"));
  EXPECT_EQ(rule(2)->Condition, cfcBeginsWith);
  EXPECT_EQ(rule(2)->Operand1, TVariant("a\"b"));
  EXPECT_EQ(rule(3)->Condition, cfcExpression);
  EXPECT_EQ(rule(3)->Operand1, TVariant("A1>B$2"));
  EXPECT_EQ(rule(4)->Condition, cfcBetween);
  EXPECT_EQ(rule(4)->Operand2, TVariant("2"));
  EXPECT_EQ(dynamic_cast<const TsCFCellRule*>(back.GetConditionalFormat(1)->GetRule(0))->Condition,
            cfcAboveAverage);
  const TsCellFormat read = back.GetCellFormat(rule(0)->FormatIndex);
  // The plain fill is found in the background colour: yellow, 0x00FFFF, which the XML spells
  // #FFFF00.
  EXPECT_EQ(read.Background.BgColor, 0x00FFFFu);
  EXPECT_EQ(read.BorderStyles[cbSouth].LineStyle, lsDashed);
  EXPECT_TRUE(back.GetFont(read.FontIndex)->Style.Contains(fssBold));
}

}  // namespace
}  // namespace celvane::testing
