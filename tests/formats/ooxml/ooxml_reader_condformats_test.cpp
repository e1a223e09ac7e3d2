/*
 * Builds small xlsx packages in memory, reads them into a workbook and checks which conditional
 * formats, rules and log messages come out. A test writes cfRule elements as text, Rule wraps them
 * in a conditionalFormatting element with its ranges, and ReadFormats packs the sheet and reads
 * it. The results are then looked at through Formats, CellRule, Sheet and Log, which share the
 * workbook in FCase. ReadFormats has to run first, and a second call replaces the workbook, so
 * rule pointers taken before it are no longer valid.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/dozAddress.h"
#include "model/dozConditionalFormat.h"
#include "model/worksheet_bulk.h"
#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {
namespace {

// FCase is empty until ReadFormats has run, so the accessors below may be used after that call and
// not before. They hand out references and pointers into the workbook that FCase owns.
class OoxmlCFReadTest : public OoxmlTest {
 protected:
  // One sheet with cells and the given conditionalFormatting elements; the
  // styles hold two differential formats (bold, italic).
  void ReadFormats(const std::string& AFormats) {
    TXlsxFixture fixture;
    // The formats go behind sheetData because the worksheet schema fixes that order of elements.
    // The single cell A1 = 1 lets a test see that a refused rule does not cost the cell data.
    fixture.Sheets = {
        {"S", SheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>" + AFormats)}};
    // A dxfId counts from zero in this list, so dxfId 0 is the bold format and dxfId 1 the italic
    // one. An id of 2 or more names nothing here.
    fixture.Parts["xl/styles.xml"] = "<styleSheet " + kMainNs +
                                     "><dxfs count=\"2\"><dxf><font><b/></font></dxf><dxf><font><i/></font>"
                                     "</dxf></dxfs></styleSheet>";
    // A new workbook for each read keeps formats and messages of an earlier call out of the
    // checks. The old workbook is destroyed here, and the rules it owned go with it.
    FCase = std::make_unique<TsWorkbook>();
    // The options steer the reading, so they have to be set before ReadFromStream.
    FCase->SetOptions({boReadFormulas});
    TMemoryStream stream(fixture.Zip());
    FCase->ReadFromStream(stream, OOXMLFormatID());
  }
  const TsConditionalFormatList& Formats() const { return FCase->ConditionalFormats(); }
  TsWorksheet& Sheet() { return *FCase->GetWorksheetByIndex(0); }
  std::string Log() const { return FCase->GetErrorMsg(); }

  std::unique_ptr<TsWorkbook> FCase;
  // The result is null when the rule is of another kind, such as a data bar, so tests can check
  // the kind with ASSERT_NE. The format itself is dereferenced unchecked: assert the count of
  // formats before calling this.
  const TsCFCellRule* CellRule(int32_t AFormat = 0, int32_t ARule = 0) const {
    return dynamic_cast<const TsCFCellRule*>(Formats().GetItem(AFormat)->GetRule(ARule));
  }
};

// The ranges of a format as "A1:A2 C5:C6".
std::string RangesText(const TsConditionalFormat& AFormat) {
  std::string text;
  // Corners are zero-based in the model and come out as cell names. Both corners are written even
  // for a single cell, so a sqref of G2 reads back as "G2:G2".
  for (const TsCellRange& r : AFormat.CellRanges())
    text += (text.empty() ? "" : " ") + GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2);
  return text;
}

// ARule may hold several cfRule elements, which then share the ranges and end up in one format.
// The text goes in as it is, so the caller has to escape it for XML, for example &gt; in a
// formula.
std::string Rule(const std::string& ASqref, const std::string& ARule) {
  return "<conditionalFormatting sqref=\"" + ASqref + "\">" + ARule + "</conditionalFormatting>";
}

// Shows how the text of a rule becomes a condition and typed operands. A top10 rule without a rank
// falls back to 10, and its bottom and percent flags select the condition. YEAR(B2)=YEAR(TODAY())
// is recognised as "this year" on B2:B9, where B2 is the first cell, but stays a plain expression
// on C2:C9, where B2 is a neighbour. The beginsWith rule takes its operand from the text attribute
// and ignores the formula x.
TEST_F(OoxmlCFReadTest, CellRulesAndTheirOperands) {
  const struct {
    const char* Sqref;
    const char* Rule;
    TsCFCondition Condition;
    // The operand's form depends on the formula: 10 becomes an integer and 2.5 a floating-point
    // number, a lone reference stays "A1", a larger formula gains an equals sign as in
    // "=SUM(A1:A3)", and a string literal keeps its quotes. An empty variant means the rule has no
    // such operand.
    TVariant Operand1;
    TVariant Operand2;
  } cases[] = {
      {"A1:A5",
       R"(<cfRule type="cellIs" operator="between" priority="1"><formula>1</formula>)"
       R"(<formula>10</formula></cfRule>)",
       cfcBetween, TVariant(1), TVariant(10)},
      {"A1:A5", R"(<cfRule type="cellIs" operator="equal"><formula>A1</formula></cfRule>)", cfcEqual,
       TVariant("A1"), TVariant()},
      {"A1:A5", R"(<cfRule type="cellIs" operator="lessThan"><formula>SUM(A1:A3)</formula></cfRule>)",
       cfcLessThan, TVariant("=SUM(A1:A3)"), TVariant()},
      {"A1:A5", R"(<cfRule type="cellIs" operator="notEqual"><formula>2.5</formula></cfRule>)", cfcNotEqual,
       TVariant(2.5), TVariant()},
      {"A1:A5", R"(<cfRule type="cellIs" operator="equal"><formula>"ab"</formula></cfRule>)", cfcEqual,
       TVariant("\"ab\""), TVariant()},
      {"A1:A5", R"(<cfRule type="top10" bottom="1" percent="1"/>)", cfcBottomPercent, TVariant(10),
       TVariant()},
      {"A1:A5", R"(<cfRule type="top10" rank="3"/>)", cfcTop, TVariant(3), TVariant()},
      {"A1:A5", R"(<cfRule type="aboveAverage" aboveAverage="0" equalAverage="1" stdDev="2"/>)",
       cfcBelowEqualAverage, TVariant(2.0), TVariant()},
      {"A1:A5", R"(<cfRule type="aboveAverage"/>)", cfcAboveAverage, TVariant(), TVariant()},
      {"A1:A5", R"(<cfRule type="duplicateValues"/>)", cfcDuplicate, TVariant(), TVariant()},
      {"A1:A5", R"(<cfRule type="beginsWith" text="ab" operator="beginsWith"><formula>x</formula></cfRule>)",
       cfcBeginsWith, TVariant("ab"), TVariant()},
      {"A1:A5", R"(<cfRule type="notContainsErrors"/>)", cfcNotContainsErrors, TVariant(), TVariant()},
      {"A1:A5", R"(<cfRule type="timePeriod" timePeriod="lastWeek"/>)", cfcLastWeek, TVariant(), TVariant()},
      {"B2:B9", R"(<cfRule type="expression"><formula>YEAR(B2)=YEAR(TODAY())</formula></cfRule>)",
       cfcThisYear, TVariant(), TVariant()},
      {"C2:C9", R"(<cfRule type="expression"><formula>YEAR(B2)=YEAR(TODAY())</formula></cfRule>)",
       cfcExpression, TVariant("YEAR(B2)=YEAR(TODAY())"), TVariant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rule);
    ReadFormats(Rule(c.Sqref, c.Rule));
    // Fatal on purpose: CellRule reaches into format 0 and would have nothing to dereference if
    // the rule had been refused.
    ASSERT_EQ(Formats().Count(), 1);
    const TsCFCellRule* rule = CellRule();
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Condition, c.Condition);
    // The type is compared apart from the value, so that an integer 10 and a floating-point 10
    // count as different results, whatever the comparison of the values makes of them.
    EXPECT_EQ(rule->Operand1.VarType(), c.Operand1.VarType());
    EXPECT_EQ(rule->Operand1, c.Operand1);
    EXPECT_EQ(rule->Operand2.VarType(), c.Operand2.VarType());
    EXPECT_EQ(rule->Operand2, c.Operand2);
  }
}

// Rules the reader has to refuse: cellIs without an operator or with a text operator, three
// formulas where "between" takes two, an unknown time period, an expression without a formula, an
// unknown icon set and an unknown rule type.
TEST_F(OoxmlCFReadTest, RulesThatMakeNothing) {
  for (const char* rule :
       {R"(<cfRule type="cellIs"><formula>1</formula></cfRule>)",
        R"(<cfRule type="cellIs" operator="containsText"><formula>1</formula></cfRule>)",
        R"(<cfRule type="cellIs" operator="between"><formula>1</formula><formula>2</formula>)"
        R"(<formula>3</formula></cfRule>)",
        R"(<cfRule type="timePeriod" timePeriod="someday"/>)", R"(<cfRule type="expression"/>)",
        R"(<cfRule type="iconSet"><iconSet iconSet="9Moons"/>)"
        R"(</cfRule>)",
        R"(<cfRule type="unknownKind"/>)"}) {
    SCOPED_TRACE(rule);
    // The second element turns the case around: its rule is valid, but its sqref "A1:" is not a
    // range. A count of 0 therefore shows that both a bad rule and a bad range leave no format
    // behind, not even an empty one.
    ReadFormats(Rule("A1:A3", rule) + Rule("A1:", R"(<cfRule type="duplicateValues"/>)"));
    EXPECT_EQ(Formats().Count(), 0);
    // The cell is still there after the refused rules, so the reader went on instead of giving up
    // on the sheet.
    EXPECT_EQ(Sheet().ReadAsNumberAt(0, 0), 1);
  }
}

// The rule's dxfId names the workbook format made of that differential format.
TEST_F(OoxmlCFReadTest, DifferentialFormatsAndUnknownIds) {
  ReadFormats(Rule("A1:A3",
                   R"(<cfRule type="duplicateValues" dxfId="1"/><cfRule type="uniqueValues" dxfId="7"/>)"
                   R"(<cfRule type="cellIs" operator="equal" dxfId="0"><formula>1</formula></cfRule>)"));
  ASSERT_EQ(Formats().Count(), 1);
  // Three rules go in and two come out. The one with dxfId 7 is dropped because the styles hold
  // just two formats, and the cellIs rule moves up to position 1.
  ASSERT_EQ(Formats().GetItem(0)->RulesCount(), 2);
  // A rule holds no font itself. Its FormatIndex leads to a cell format of the workbook, whose
  // FontIndex leads to the font, so this chain also proves that the differential format was turned
  // into a workbook format.
  const auto fontOf = [&](const TsCFCellRule* ARule) {
    return FCase->GetFont(FCase->GetPointerToCellFormat(ARule->FormatIndex)->FontIndex)->Style;
  };
  EXPECT_TRUE(fontOf(CellRule(0, 0)).Contains(fssItalic));
  EXPECT_EQ(CellRule(0, 1)->Condition, cfcEqual);
  EXPECT_TRUE(fontOf(CellRule(0, 1)).Contains(fssBold));
  // The dropped rule has to be reported with the id it asked for, so that a user can find it in
  // the file.
  EXPECT_NE(Log().find("differential format 7"), std::string::npos) << Log();
}

// The ranges of a sqref share one format; relative references count from the
// first cell of the first range, so C5 compares C5 (LibreOffice shows the same).
TEST_F(OoxmlCFReadTest, SeveralRangesShareOneFormat) {
  // Two elements make two formats. The first has two ranges and two rules; the second joins a
  // whole column with a single cell.
  ReadFormats(Rule("A1:A2 C5:C6", R"(<cfRule type="expression" dxfId="0"><formula>A1&gt;5</formula></cfRule>)"
                                  R"(<cfRule type="cellIs" operator="lessThan" dxfId="1"><formula>B1+$D$1)"
                                  R"(</formula></cfRule>)") +
              Rule("E:E G2", R"(<cfRule type="uniqueValues"/>)"));
  ASSERT_EQ(Formats().Count(), 2);
  const TsConditionalFormat& format = *Formats().GetItem(0);
  EXPECT_EQ(RangesText(format), "A1:A2 C5:C6");
  ASSERT_EQ(format.RulesCount(), 2);
  // The two kinds of rule store formulas differently: an expression keeps its bare text, while a
  // cellIs operand that is a formula gets an equals sign, which sets it apart from a plain
  // reference or a text.
  EXPECT_EQ(CellRule(0, 0)->Operand1, TVariant("A1>5"));
  EXPECT_EQ(CellRule(0, 1)->Operand1, TVariant("=B1+$D$1"));
  // Each covered cell is covered once, with both rules; the cells between are not.
  const struct {
    uint32_t Row, Col;
    // The index of the covering format, once for each of its rules. Format 0 has two rules and
    // gives {0, 0}, format 1 has one and gives {1}, and an uncovered cell gives an empty list.
    std::vector<int32_t> Formats;
    const char* Compares;  // the expression as that cell sees it
  } cells[] = {{0, 0, {0, 0}, "A1>5"}, {1, 0, {0, 0}, "A2>5"}, {4, 2, {0, 0}, "C5>5"}, {5, 2, {0, 0}, "C6>5"},
               {2, 1, {}, ""},         {4, 1, {}, ""},         {1, 6, {1}, ""}};
  for (const auto& c : cells) {
    SCOPED_TRACE(GetCellString(c.Row, c.Col));
    EXPECT_EQ(Sheet().ConditionalFormatIndexAt(c.Row, c.Col), c.Formats);
    if (*c.Compares) {
      // Moves the expression from the first cell of the first range, A1, to the cell under test.
      // For C5, at row 4 and column 2, A1 shifts by four rows and two columns and becomes C5.
      // Counting from C5 as the start of its own range would leave it at A1.
      EXPECT_EQ(RebaseFormulaText(&Sheet(), "A1>5", 0, 0, c.Row, c.Col), c.Compares);
    }
  }
  // A whole column stays one range and makes no cells.
  EXPECT_EQ(RangesText(*Formats().GetItem(1)), "E1:E1048576 G2:G2");
  // Column E has 1048576 rows, so a reader that made a cell for each covered position would go far
  // past this limit. The bound leaves room for a few cells without fixing their exact number.
  EXPECT_LT(Sheet().GetCellCount(), 20u);
}

TEST_F(OoxmlCFReadTest, ColourScales) {
  // Two scales in one element: the first with three points and three colours, the second with two
  // of each. The number of points decides ThreeColors.
  ReadFormats(Rule("A1:A9",
                   R"(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/>)"
                   R"(<cfvo type="percentile" val="50"/><cfvo type="max"/><color rgb="FFF8696B"/>)"
                   R"(<color rgb="FFFFEB84"/><color rgb="FF63BE7B"/></colorScale></cfRule>)"
                   R"(<cfRule type="colorScale"><colorScale><cfvo type="num" val="1"/><cfvo type="max"/>)"
                   R"(<color rgb="FF000000"/><color rgb="FFFFFFFF"/></colorScale></cfRule>)"));
  ASSERT_EQ(Formats().Count(), 1);
  const auto* three = dynamic_cast<const TsCFColorRangeRule*>(Formats().GetItem(0)->GetRule(0));
  ASSERT_NE(three, nullptr);
  EXPECT_TRUE(three->ThreeColors);
  // The file writes a colour as alpha, red, green, blue, while the model keeps red in the lowest
  // byte and drops the alpha. FFF8696B has red F8, green 69 and blue 6B and so becomes 0x6B69F8.
  EXPECT_EQ(three->StartColor, 0x6B69F8u);
  EXPECT_EQ(three->CenterValueKind, vkPercentile);
  EXPECT_EQ(three->CenterValue, 50);
  EXPECT_EQ(three->EndValueKind, vkMax);
  const auto* two = dynamic_cast<const TsCFColorRangeRule*>(Formats().GetItem(0)->GetRule(1));
  ASSERT_NE(two, nullptr);
  EXPECT_FALSE(two->ThreeColors);
  EXPECT_EQ(two->StartValueKind, vkValue);
  EXPECT_EQ(two->StartValue, 1);
  EXPECT_EQ(two->EndColor, 0xFFFFFFu);

  // Three colours for two points cannot be paired up, so the rule is refused as a whole and no
  // colour is guessed. As it was the sole rule, no format is made either. The pointers three and
  // two belong to the workbook that this call replaces.
  ReadFormats(Rule("A1:A9", R"(<cfRule type="colorScale"><colorScale><cfvo type="min"/><cfvo type="max"/>)"
                            R"(<color rgb="FFF8696B"/><color rgb="FFFFEB84"/><color rgb="FF63BE7B"/>)"
                            R"(</colorScale></cfRule>)"));
  EXPECT_EQ(Formats().Count(), 0);
  EXPECT_NE(Log().find("The colour scale of A1:A9 has 3 colours for 2 points; it is left out."),
            std::string::npos)
      << Log();
}

// A point given by a formula: a number stands for itself; any other formula is not kept, and the
// point takes the place that fits it, which the reader says in words.
TEST_F(OoxmlCFReadTest, PointsGivenByFormulas) {
  // Four rules mix numbers and real formulas as points. The second line of the text uses the raw
  // string delimiter x because MAX($C:$C) is followed by a quote, and a bracket with a quote would
  // end an ordinary raw string early.
  ReadFormats(
      Rule("A1:A9",
           R"(<cfRule type="colorScale"><colorScale><cfvo type="formula" val="=5"/>)"
           R"x(<cfvo type="formula" val="$B$1*2"/><cfvo type="formula" val="MAX($C:$C)"/>)x"
           R"(<color rgb="FF000000"/><color rgb="FF808080"/><color rgb="FFFFFFFF"/></colorScale></cfRule>)"
           R"(<cfRule type="colorScale"><colorScale><cfvo type="min"/><cfvo type="formula" val="$B$1"/>)"
           R"(<color rgb="FF000000"/><color rgb="FFFFFFFF"/></colorScale></cfRule>)"
           R"(<cfRule type="dataBar"><dataBar><cfvo type="formula" val="B1"/><cfvo type="formula" val="90"/>)"
           R"(<color rgb="FF638EC6"/></dataBar></cfRule>)"
           R"(<cfRule type="iconSet"><iconSet><cfvo type="percent" val="0"/><cfvo type="formula" val="B1"/>)"
           R"(<cfvo type="formula" val="7.5"/></iconSet></cfRule>)"));
  ASSERT_EQ(Formats().Count(), 1);
  ASSERT_EQ(Formats().GetItem(0)->RulesCount(), 4);
  const auto* three = dynamic_cast<const TsCFColorRangeRule*>(Formats().GetItem(0)->GetRule(0));
  ASSERT_NE(three, nullptr);
  // The formula "=5" is just a number, so its equals sign is dropped and the point becomes the
  // fixed value 5.
  EXPECT_EQ(three->StartValueKind, vkValue);
  EXPECT_EQ(three->StartValue, 5);
  // A lost middle point goes to percentile 50, the median, and a lost end point to the maximum.
  // The scale keeps three points in rising order this way.
  EXPECT_EQ(three->CenterValueKind, vkPercentile);
  EXPECT_EQ(three->CenterValue, 50);
  EXPECT_EQ(three->EndValueKind, vkMax);
  const auto* two = dynamic_cast<const TsCFColorRangeRule*>(Formats().GetItem(0)->GetRule(1));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->EndValueKind, vkMax);
  const auto* bar = dynamic_cast<const TsCFDatabarRule*>(Formats().GetItem(0)->GetRule(2));
  ASSERT_NE(bar, nullptr);
  // The start of the bar was the formula B1 and falls back to the minimum. Its end was the formula
  // 90, a plain number, and is kept as a value.
  EXPECT_EQ(bar->StartValueKind, vkMin);
  EXPECT_EQ(bar->EndValueKind, vkValue);
  EXPECT_EQ(bar->EndValue, 90);
  const auto* icons = dynamic_cast<const TsCFIconSetRule*>(Formats().GetItem(0)->GetRule(3));
  ASSERT_NE(icons, nullptr);
  // The model leaves out the first point of an icon set, so index 0 is the second cfvo. Its
  // formula B1 is lost, and it takes the first even step for three icons: 100 / 3, cut to 33
  // percent.
  EXPECT_EQ(icons->ValueKinds(0), vkPercent);
  EXPECT_EQ(icons->Values(0), 33);
  EXPECT_EQ(icons->ValueKinds(1), vkValue);
  EXPECT_EQ(icons->Values(1), 7.5);
  // One message for each of the five lost formulas, naming the formula and the place the point
  // takes instead. Some entries are just the tail of a message, which is enough because the
  // formula text tells them apart.
  for (const char* said : {"The colour scale of A1:A9 has a point given by the formula $B$1*2, which is not "
                           "kept; it stands at the "
                           "median instead.",
                           "formula MAX($C:$C), which is not kept; it stands at the highest number instead.",
                           "formula $B$1, which is not kept; it stands at the highest number instead.",
                           "The data bar of A1:A9 has a point given by the formula B1, which is not kept; it "
                           "stands at the lowest "
                           "number instead.",
                           "The icon set of A1:A9 has a point given by the formula B1, which is not kept; it "
                           "stands at an even step "
                           "of the range instead."})
    EXPECT_NE(Log().find(said), std::string::npos) << said << "\n" << Log();
}

TEST_F(OoxmlCFReadTest, DataBars) {
  // The first bar has complete points and a colour. The second has number points without values
  // and no colour, so it shows the defaults.
  ReadFormats(Rule("A1:A9",
                   R"(<cfRule type="dataBar"><dataBar><cfvo type="percent" val="10"/>)"
                   R"(<cfvo type="num" val="90"/><color rgb="FF638EC6"/></dataBar></cfRule>)"
                   R"(<cfRule type="dataBar"><dataBar showValue="0"><cfvo type="num"/><cfvo type="num"/>)"
                   R"(</dataBar></cfRule>)"));
  ASSERT_EQ(Formats().Count(), 1);
  const auto* bar = dynamic_cast<const TsCFDatabarRule*>(Formats().GetItem(0)->GetRule(0));
  ASSERT_NE(bar, nullptr);
  // Same byte order as for colour scales: FF638EC6 has red 63, green 8E and blue C6 and is stored
  // as 0xC68E63.
  EXPECT_EQ(bar->BarColor, 0xC68E63u);
  EXPECT_EQ(bar->StartValueKind, vkPercent);
  EXPECT_EQ(bar->StartValue, 10);
  EXPECT_EQ(bar->EndValueKind, vkValue);
  EXPECT_EQ(bar->EndValue, 90);
  EXPECT_TRUE(bar->ShowValue);
  const auto* fallback = dynamic_cast<const TsCFDatabarRule*>(Formats().GetItem(0)->GetRule(1));
  ASSERT_NE(fallback, nullptr);
  // A number point without a value cannot be placed, so the start falls back to the minimum and
  // the end to the maximum; the bar itself is kept.
  EXPECT_EQ(fallback->StartValueKind, vkMin);
  EXPECT_EQ(fallback->EndValueKind, vkMax);
  // The default colour of a bar is blue, since blue sits in the highest of the three colour bytes.
  EXPECT_EQ(fallback->BarColor, 0xFF0000u);
  EXPECT_FALSE(fallback->ShowValue);
  EXPECT_NE(
      Log().find("The data bar of A1:A9 has a minimum of a number, percent or percentile without a value"),
      std::string::npos)
      << Log();
}

TEST_F(OoxmlCFReadTest, IconSets) {
  // Three sets in one element: five icons with mixed kinds of points, a reversed set that hides
  // its values, and a set that does not name its icons.
  ReadFormats(Rule("A1:A9",
                   R"(<cfRule type="iconSet"><iconSet iconSet="5Quarters"><cfvo type="percent" val="0"/>)"
                   R"(<cfvo type="percent" val="20"/><cfvo type="num" val="40"/>)"
                   R"(<cfvo type="percentile" val="60"/><cfvo type="percent" val="80"/></iconSet>)"
                   R"(</cfRule><cfRule type="iconSet"><iconSet iconSet="3Stars" reverse="1" showValue="0">)"
                   R"(<cfvo type="percent" val="0"/><cfvo type="percent" val="33"/>)"
                   R"(<cfvo type="percent" val="67"/></iconSet></cfRule>)"
                   // Without its attribute the set is the schema's three traffic lights.
                   R"(<cfRule type="iconSet"><iconSet><cfvo type="percent" val="0"/>)"
                   R"(<cfvo type="percent" val="30"/><cfvo type="percent" val="70"/></iconSet></cfRule>)"));
  ASSERT_EQ(Formats().Count(), 1);
  ASSERT_EQ(Formats().GetItem(0)->RulesCount(), 3);
  const auto* quarters = dynamic_cast<const TsCFIconSetRule*>(Formats().GetItem(0)->GetRule(0));
  ASSERT_NE(quarters, nullptr);
  EXPECT_EQ(quarters->IconSet(), is5Quarters);
  // Kinds of the second to fifth cfvo. The first one, at 0 percent, has no entry because the model
  // stores the limits between icons: five icons need four limits.
  const TsCFValueKind kinds[] = {vkPercent, vkValue, vkPercentile, vkPercent};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(quarters->ValueKinds(i), kinds[i]) << i;
    // The stored limits are 20, 40, 60 and 80, so index 0 gives 20 * (0 + 1) = 20 and index 3
    // gives 20 * 4 = 80.
    EXPECT_EQ(quarters->Values(i), 20.0 * (i + 1)) << i;
  }
  const auto* stars = dynamic_cast<const TsCFIconSetRule*>(Formats().GetItem(0)->GetRule(1));
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(stars->IconSet(), is3Stars);
  EXPECT_TRUE(stars->Reverse);
  EXPECT_FALSE(stars->ShowValue);
  // The first set has neither attribute, so it shows the defaults: not reversed, values shown.
  EXPECT_FALSE(quarters->Reverse);
  EXPECT_TRUE(quarters->ShowValue);
  // Index 1 is the third cfvo, at 67. Reversing the icons is kept as a flag and leaves the limits
  // in their order.
  EXPECT_EQ(stars->Values(1), 67);
  const auto* lights = dynamic_cast<const TsCFIconSetRule*>(Formats().GetItem(0)->GetRule(2));
  ASSERT_NE(lights, nullptr);
  EXPECT_EQ(lights->IconSet(), is3TrafficLights1);
  EXPECT_EQ(lights->Values(0), 30);
  EXPECT_EQ(lights->Values(1), 70);
}

// Rules kept only in the 2009 extension: its icon sets and data bars are read,
// a data bar the sheet's own rule gave is not read twice, and what the model
// cannot hold (icons picked one by one, rules with formats of their own) is counted.
TEST_F(OoxmlCFReadTest, RulesOfTheExtension) {
  // In the extension the ranges are a child element behind the rules, not an attribute. The xm
  // prefix is declared here, while x14 has to come from the ext element around it.
  const auto x14 = [](const std::string& ASqref, const std::string& ARule) {
    return "<x14:conditionalFormatting xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">" +
           ARule + "<xm:sqref>" + ASqref + "</xm:sqref></x14:conditionalFormatting>";
  };
  // The value of an extension point is a child element too. Without AValue the element is left
  // out, as the automatic points autoMin and autoMax carry no value.
  const auto cfvo = [](const std::string& AType, const std::string& AValue = "") {
    return "<x14:cfvo type=\"" + AType + "\">" + (AValue.empty() ? "" : "<xm:f>" + AValue + "</xm:f>") +
           "</x14:cfvo>";
  };
  const std::string percents = cfvo("percent", "0") + cfvo("percent", "33") + cfvo("percent", "67");
  // The sheet's own bar on A1:A9 names the id {B1}, and the first extension rule has the same id,
  // so the two describe one bar. The five further extension rules stand alone: three can be read,
  // while E1:E9 picks its icons singly and G1:G9 brings its own format.
  ReadFormats(
      Rule(
          "A1:A9",
          R"(<cfRule type="dataBar" priority="1"><dataBar><cfvo type="min"/><cfvo type="max"/>)"
          R"(<color rgb="FF638EC6"/></dataBar><extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" )"
          R"(xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"><x14:id>{B1}</x14:id>)"
          R"(</ext></extLst></cfRule>)") +
      "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/"
      "main\"><x14:conditionalFormattings>" +
      x14("A1:A9", "<x14:cfRule type=\"dataBar\" id=\"{B1}\"><x14:dataBar>" + cfvo("autoMin") +
                       cfvo("autoMax") +
                       "<x14:negativeFillColor rgb=\"FFFF0000\"/></x14:dataBar></x14:cfRule>") +
      x14("B1:B9",
          "<x14:cfRule type=\"iconSet\" priority=\"2\" id=\"{I1}\"><x14:iconSet iconSet=\"3Triangles\">" +
              cfvo("percent", "0") + cfvo("num", "5") + cfvo("percentile", "70") +
              "</x14:iconSet></x14:cfRule>") +
      x14("C1:C9 D1:D9", "<x14:cfRule type=\"iconSet\" id=\"{I2}\"><x14:iconSet iconSet=\"5Boxes\">" +
                             cfvo("percent", "0") + cfvo("percent", "20") + cfvo("percent", "40") +
                             cfvo("percent", "60") + cfvo("percent", "80") + "</x14:iconSet></x14:cfRule>") +
      x14("E1:E9",
          "<x14:cfRule type=\"iconSet\" id=\"{I3}\"><x14:iconSet iconSet=\"3Stars\" custom=\"1\">" +
              percents +
              "<x14:cfIcon iconSet=\"3Flags\" iconId=\"0\"/><x14:cfIcon iconSet=\"3Stars\" iconId=\"1\"/>"
              "<x14:cfIcon iconSet=\"3Stars\" iconId=\"2\"/></x14:iconSet></x14:cfRule>") +
      x14("F1:F9", "<x14:cfRule type=\"dataBar\" id=\"{B2}\"><x14:dataBar>" + cfvo("autoMin") +
                       cfvo("autoMax") + "<x14:fillColor rgb=\"FF00FF00\"/></x14:dataBar></x14:cfRule>") +
      x14("G1:G9",
          "<x14:cfRule type=\"expression\" id=\"{E1}\"><xm:f>Other!A1&gt;2</xm:f><x14:dxf><font><b/>"
          "</font></x14:dxf></x14:cfRule>") +
      "</x14:conditionalFormattings></ext></extLst>");

  // Keyed by the range text, so the checks do not depend on the order in which sheet rules and
  // extension rules are added.
  std::map<std::string, const TsCFRule*> rules;
  for (int32_t i = 0; i < Formats().Count(); ++i) {
    const TsConditionalFormat& format = *Formats().GetItem(i);
    // One rule per format also shows that the bar on A1:A9 did not receive its extension twin as a
    // second rule.
    ASSERT_EQ(format.RulesCount(), 1) << i;
    rules[RangesText(format)] = format.GetRule(0);
  }
  ASSERT_EQ(rules.size(), 4u) << Log();
  // Looking up absent ranges in the map inserts a null pointer. The cast passes null on, and the
  // assertion below reports it without a crash.
  const auto* bar = dynamic_cast<const TsCFDatabarRule*>(rules["A1:A9"]);
  ASSERT_NE(bar, nullptr);
  // The fill colour comes from the sheet's own rule, because its extension twin gives just a
  // colour for negative values.
  EXPECT_EQ(bar->BarColor, 0xC68E63u);
  const auto* triangles = dynamic_cast<const TsCFIconSetRule*>(rules["B1:B9"]);
  ASSERT_NE(triangles, nullptr);
  EXPECT_EQ(triangles->IconSet(), is3Triangles);
  // The point at 0 percent is dropped here as in the ordinary icon sets, so the number 5 moves to
  // index 0.
  EXPECT_EQ(triangles->ValueKinds(0), vkValue);
  EXPECT_EQ(triangles->Values(0), 5);
  EXPECT_EQ(triangles->ValueKinds(1), vkPercentile);
  EXPECT_EQ(triangles->Values(1), 70);
  // Both ranges of the sqref share one format.
  const auto* boxes = dynamic_cast<const TsCFIconSetRule*>(rules["C1:C9 D1:D9"]);
  ASSERT_NE(boxes, nullptr);
  EXPECT_EQ(boxes->IconSet(), is5Boxes);
  EXPECT_EQ(boxes->Values(3), 80);
  const auto* green = dynamic_cast<const TsCFDatabarRule*>(rules["F1:F9"]);
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->BarColor, 0x00FF00u);
  // The automatic points of the extension are stored as plain minimum and maximum.
  EXPECT_EQ(green->StartValueKind, vkMin);
  EXPECT_EQ(green->EndValueKind, vkMax);
  // The whole log is compared, so further messages would fail the test. The negative colour is
  // reported for the bar on A1:A9, and the count of 2 stands for E1:E9 and G1:G9.
  EXPECT_EQ(Log(),
            "Data bars keep one colour: their colours for negative values are not read.\n"
            "This workbook holds 2 conditional formats that are not read; saving will not keep them.");
}

}  // namespace
}  // namespace celvane::testing
