/*
 * Reads conditional formats from ODS documents and checks the ranges, rules, operands and cell
 * formats the workbook holds afterwards. The formats come from one of two places: the
 * calcext:conditional-formats element of a table, or the style:map conditions of the cell styles,
 * which count only when the table has no such element. Tests of the first kind build the element
 * with Format and ReadRules; tests of the second kind pass styles to ReadTable, and two tests read
 * files from the test data. A rule points to its look by FormatIndex, which leads to a cell format
 * and from there to a font. Rows and columns count from 0.
 */
#include "model/dozAddress.h"
#include "model/dozConditionalFormat.h"
#include "runtime/FloatText.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

// Builds the markup of conditional formats and reads it. Rule pointers taken from a workbook
// belong to it, so tests keep the workbook in a local for as long as they use its rules.
class OdsReaderCondFormats : public testing::OdsTest {
 protected:
  // A workbook whose sheet "Sheet1" carries the given calcext:conditional-format elements.
  std::unique_ptr<TsWorkbook> ReadRules(const std::string& AFormats, const std::string& AStyles = "") {
    // The formats stand inside the table, after its only row. The ranges may reach far beyond that
    // one cell, since a format does not need its cells to exist.
    return ReadTable("<table:table-row><table:table-cell/></table:table-row><calcext:conditional-formats>" +
                         AFormats + "</calcext:conditional-formats>",
                     "", AStyles);
  }
  // ARange and ARules go into the markup unchanged, so callers write ">" and quotes inside
  // conditions as entities. An empty ARange is allowed and gives a format without a target.
  static std::string Format(const std::string& ARange, const std::string& ARules) {
    return "<calcext:conditional-format calcext:target-range-address=\"" + ARange + "\">" + ARules +
           "</calcext:conditional-format>";
  }
  // Returns null when there is not exactly one format, so callers check the result first. EXPECT
  // is used because the ASSERT macros of GoogleTest work only in functions that return void.
  static const TsCFRule* OnlyRule(const TsWorkbook& ABook) {
    EXPECT_EQ(ABook.GetNumConditionalFormats(), 1);
    if (ABook.GetNumConditionalFormats() != 1) return nullptr;
    EXPECT_EQ(ABook.GetConditionalFormat(0)->RulesCount(), 1);
    return ABook.GetConditionalFormat(0)->GetRule(0);
  }
};

// Several target ranges share one format. A condition counts its relative
// references from its base cell; the format counts them from the first cell of
// its first range, so a base elsewhere moves them (LibreOffice writes the
// leftmost range's first cell as the base, whatever the order of the ranges).
TEST_F(OdsReaderCondFormats, SeveralRangesShareOneFormat) {
  // In the last case the first range starts at C5 while the base is A1. Relative references move
  // by that distance, 4 rows and 2 columns: A1 becomes C5 and B1 becomes D5, while $D$1 stays. In
  // the other two cases the base is the first cell or is missing, and nothing moves.
  const struct {
    const char* Target;
    const char* Base;  // "" for none
    const char* Expression;
    const char* Equal;
  } cases[] = {
      {"Sheet1.A1:Sheet1.A2 Sheet1.C5:Sheet1.C6", "", "A1>5", "=B1+$D$1"},
      {"Sheet1.A1:Sheet1.A2 Sheet1.C5:Sheet1.C6", "Sheet1.A1", "A1>5", "=B1+$D$1"},
      {"Sheet1.C5:Sheet1.C6 Sheet1.A1:Sheet1.A2", "Sheet1.A1", "C5>5", "=D5+$D$1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Target) + " / " + c.Base);
    // Without a base the attribute is left out altogether and not written empty.
    const std::string base = *c.Base ? std::string(" calcext:base-cell-address=\"") + c.Base + "\"" : "";
    // One format with three rules: an expression, an equality and a data bar. The first two have
    // references to move; the bar has none but must still cover the same ranges.
    auto book =
        ReadRules(Format(c.Target, "<calcext:condition calcext:value=\"formula-is([.A1]&gt;5)\"" + base +
                                       "/><calcext:condition calcext:value=\"=[.B1]+[.$D$1]\"" + base +
                                       "/><calcext:data-bar><calcext:formatting-entry calcext:value="
                                       "\"0\" calcext:type=\"minimum\"/><calcext:formatting-entry "
                                       "calcext:value=\"0\" calcext:type=\"maximum\"/></calcext:data-bar>"));
    ASSERT_EQ(book->GetNumConditionalFormats(), 1);
    const TsConditionalFormat* format = book->GetConditionalFormat(0);
    // The ranges are written back in the form of the target attribute, so one comparison checks
    // their number, their corners and their order.
    std::string ranges;
    for (const TsCellRange& r : format->CellRanges())
      ranges += (ranges.empty() ? "Sheet1." : " Sheet1.") + GetCellString(r.Row1, r.Col1) + ":Sheet1." +
                GetCellString(r.Row2, r.Col2);
    EXPECT_EQ(ranges, c.Target);
    ASSERT_EQ(format->RulesCount(), 3);
    EXPECT_EQ(dynamic_cast<const TsCFCellRule*>(format->GetRule(0))->Operand1.AsString(), c.Expression);
    EXPECT_EQ(dynamic_cast<const TsCFCellRule*>(format->GetRule(1))->Operand1.AsString(), c.Equal);
    TsWorksheet* sheet = book->GetFirstWorksheet();
    // These are the corners of both ranges: A1, A2, C5 and C6. Each lists the format once for each
    // of its three rules, hence three zeros for format 0.
    for (const auto& [row, col] : {std::pair{0u, 0u}, {1u, 0u}, {4u, 2u}, {5u, 2u}})
      EXPECT_EQ(sheet->ConditionalFormatIndexAt(row, col), (std::vector<int32_t>{0, 0, 0}))
          << row << "/" << col;
    // A3 lies between the two ranges and belongs to neither.
    EXPECT_EQ(sheet->ConditionalFormatIndexAt(2, 0), std::vector<int32_t>{});
  }
}

// A blank inside a quoted sheet name parts no ranges.
TEST_F(OdsReaderCondFormats, RangesOnAQuotedSheetNameWithABlankAreWhole) {
  // Splitting at every blank would cut 'A B' in two. The second name holds a doubled quote, which
  // stands for one quote and does not end the name.
  auto book = ReadRules(Format("$'A B'.D10:$'A B'.F26 $'It''s 2'.B2",
                               "<calcext:condition calcext:value=\"formula-is([.A1]&gt;5)\"/>"));
  ASSERT_EQ(book->GetNumConditionalFormats(), 1);
  std::string ranges;
  for (const TsCellRange& r : book->GetConditionalFormat(0)->CellRanges())
    ranges += GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2, rfAllRel, true) + " ";
  // The blank outside the quotes does part the ranges, and a target of a single cell becomes a
  // range of one cell.
  EXPECT_EQ(ranges, "D10:F26 B2 ");
}

TEST_F(OdsReaderCondFormats, CellRulesTakeTheirConditionAndOperands) {
  const struct {
    // Written as it stands in the XML attribute, so "<", ">" and quotes appear as entities.
    const char* Value;
    // The rule expected for this text. Conditions that look for text, errors or duplicates are
    // rules of the same class as the comparisons.
    TsCFCondition Condition;
    // Operands as texts; numbers are kept as numbers, cells as formulas.
    const char* Operand1;
    // Empty for conditions with a single operand or none.
    const char* Operand2;
    // Tells whether Operand1 must be kept as a number. The cell operand keeps its "=" to mark it
    // as a formula, "=$D$1", while the expression of formula-is is stored without one. As no base
    // is given, [.A1] stays A1 although the range starts at B2.
    bool Numbers;
  } cases[] = {
      {"between(1,10)", cfcBetween, "1", "10", true},
      {"not-between(2.5,3)", cfcNotBetween, "2.5", "3", true},
      {"&gt;=5", cfcGreaterEqual, "5", "", true},
      {"&lt;5", cfcLessThan, "5", "", true},
      {"!=&quot;x&quot;", cfcNotEqual, "x", "", false},
      {"=[.$D$1]", cfcEqual, "=$D$1", "", false},
      {"begins-with(&quot;ab c&quot;)", cfcBeginsWith, "ab c", "", false},
      {"top-percent(10)", cfcTopPercent, "10", "", true},
      {"above-average", cfcAboveAverage, "", "", false},
      {"is-no-error", cfcNotContainsErrors, "", "", false},
      {"duplicate", cfcDuplicate, "", "", false},
      {"formula-is([.A1]&gt;5)", cfcExpression, "A1>5", "", false},
  };
  // Turns numbers back into text, so that one expected column serves both kinds of operand: the
  // number 2.5 compares equal to "2.5". Whether it was a number is checked separately.
  const auto text = [](const TVariant& AValue) {
    return AValue.IsNumeric() ? FloatToStr(AValue.AsDouble()) : AValue.AsString();
  };
  const std::string styles =
      "<style:style style:name=\"Good\" style:family=\"table-cell\"><style:text-properties "
      "fo:font-weight=\"bold\"/></style:style>";
  for (const auto& c : cases) {
    // Each condition is read in a workbook of its own, so OnlyRule finds exactly the rule under
    // test.
    auto book =
        ReadRules(Format("Sheet1.B2:Sheet1.C5", std::string("<calcext:condition calcext:value=\"") + c.Value +
                                                    "\" calcext:apply-style-name=\"Good\"/>"),
                  styles);
    const auto* rule = dynamic_cast<const TsCFCellRule*>(OnlyRule(*book));
    ASSERT_NE(rule, nullptr) << c.Value;
    EXPECT_EQ(rule->Condition, c.Condition) << c.Value;
    // "" in the table means no operand at all, which is not the same as an operand holding an
    // empty text.
    EXPECT_EQ(rule->Operand1.IsEmpty(), *c.Operand1 == '\0') << c.Value;
    EXPECT_EQ(rule->Operand1.IsNumeric(), c.Numbers) << c.Value;
    EXPECT_EQ(text(rule->Operand1), c.Operand1) << c.Value;
    EXPECT_EQ(text(rule->Operand2), c.Operand2) << c.Value;
    const TsCellRange& range = book->GetConditionalFormat(0)->CellRange();
    // B2:C5 counted from 0 is rows 1 to 4 and columns 1 to 2.
    EXPECT_EQ(range.Row1, 1u);
    EXPECT_EQ(range.Col1, 1u);
    EXPECT_EQ(range.Row2, 4u);
    EXPECT_EQ(range.Col2, 2u);
    // The bold font shows that the style named by apply-style-name reached the rule by way of its
    // cell format.
    const TsFont* font = book->GetFont(book->GetPointerToCellFormat(rule->FormatIndex)->FontIndex);
    EXPECT_TRUE(font->Style.Contains(fssBold)) << c.Value;
  }
}

// A rule that cannot be read is left out with a line in the log; the others and the cells stay.
TEST_F(OdsReaderCondFormats, UnreadableRulesAreLeftOut) {
  // Only the last rule of the first format can be read: the others are empty, lack the closing
  // bracket or have an operator without an operand. The second format has a sound rule but no
  // range, so it is left out as a whole and OnlyRule still finds one format.
  auto book = ReadRules(Format("Sheet1.A1:Sheet1.A3",
                               "<calcext:condition calcext:value=\"\"/>"
                               "<calcext:condition calcext:value=\"between(1\"/>"
                               "<calcext:condition calcext:value=\"!\"/>"
                               "<calcext:condition calcext:value=\"&gt;2\"/>") +
                        Format("", "<calcext:condition calcext:value=\"&gt;2\"/>"));
  const auto* rule = dynamic_cast<const TsCFCellRule*>(OnlyRule(*book));
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->Condition, cfcGreaterThan);
  const std::string log = book->GetErrorMsg();
  // The log quotes the condition as it was written, which lets a user find it in the file.
  EXPECT_NE(log.find("\"between(1\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"\" cannot be read"), std::string::npos) << log;
}

// Programs without the table's own formats keep theirs as maps of cell styles,
// which become the rules of the cells that use them; when the table holds the
// formats as well, only those are read.
TEST_F(OdsReaderCondFormats, StyleMapsAloneAreReadAsRules) {
  // ce1 carries two conditions and ce2 one, and each style is used by one cell, A1 and B1.
  const std::string styles =
      "<style:style style:name=\"Good\" style:family=\"table-cell\"/>"
      "<style:style style:name=\"ce1\" style:family=\"table-cell\">"
      "<style:map style:condition=\"cell-content()&gt;5\" style:apply-style-name=\"Good\"/>"
      "<style:map style:condition=\"cell-content()&lt;0\" style:apply-style-name=\"Good\"/></style:style>"
      "<style:style style:name=\"ce2\" style:family=\"table-cell\">"
      "<style:map style:condition=\"cell-content()=1\" style:apply-style-name=\"Good\"/></style:style>";
  const std::string rows =
      "<table:table-row><table:table-cell table:style-name=\"ce1\"/>"
      "<table:table-cell table:style-name=\"ce2\"/></table:table-row>";
  auto mapsOnly = ReadTable(rows, styles);
  // The maps are grouped by style: the two conditions of ce1 form one format on A1, and that of
  // ce2 a second one on B1, column index 1.
  ASSERT_EQ(mapsOnly->GetNumConditionalFormats(), 2);
  EXPECT_EQ(mapsOnly->GetConditionalFormat(0)->RulesCount(), 2);
  EXPECT_EQ(mapsOnly->GetConditionalFormat(1)->CellRange().Col1, 1u);
  EXPECT_EQ(mapsOnly->GetErrorMsg(), "");
  // The same styles and cells again, now with a format in the table. Reading both would give three
  // formats, and A1 would get the rule for values over 5 twice.
  auto both = ReadTable(rows + "<calcext:conditional-formats>" +
                            Format("Sheet1.A1:Sheet1.A1",
                                   "<calcext:condition calcext:value=\"&gt;5\" "
                                   "calcext:apply-style-name=\"Good\"/>") +
                            "</calcext:conditional-formats>",
                        styles);
  EXPECT_EQ(both->GetNumConditionalFormats(), 1);
  EXPECT_EQ(both->GetErrorMsg().find("not read"), std::string::npos) << both->GetErrorMsg();
}

TEST_F(OdsReaderCondFormats, DatesScalesBarsAndIconSets) {
  // Five formats, one for each kind of rule plus an icon set that cannot be used. Each has a
  // column of its own, so a rule can be told by its place in the list.
  auto book = ReadRules(
      Format("Sheet1.A1:Sheet1.A1048576", "<calcext:date-is calcext:date=\"today\"/>") +
      Format("Sheet1.B1:Sheet1.B9",
             "<calcext:color-scale><calcext:color-scale-entry calcext:value=\"0\" calcext:type=\"minimum\" "
             "calcext:color=\"#ff0000\"/><calcext:color-scale-entry calcext:value=\"50\" "
             "calcext:type=\"percentile\" "
             "calcext:color=\"#00ff00\"/><calcext:color-scale-entry calcext:value=\"0\" "
             "calcext:type=\"maximum\"/></calcext:color-scale>") +
      Format("Sheet1.C1:Sheet1.C9",
             "<calcext:data-bar calcext:show-value=\"false\" calcext:negative-color=\"#0000ff\">"
             "<calcext:formatting-entry "
             "calcext:value=\"0\" "
             "calcext:type=\"minimum\"/><calcext:formatting-entry calcext:value=\"90\" "
             "calcext:type=\"percent\"/></calcext:data-bar>") +
      Format(
          "Sheet1.D1:Sheet1.D9",
          "<calcext:icon-set calcext:icon-set-type=\"3Arrows\"><calcext:formatting-entry calcext:value=\"0\" "
          "calcext:type=\"percent\"/><calcext:formatting-entry calcext:value=\"33\" "
          "calcext:type=\"percent\"/><calcext:formatting-entry calcext:value=\"67\" "
          "calcext:type=\"number\"/></calcext:icon-set>") +
      Format(
          "Sheet1.E1:Sheet1.E9",
          "<calcext:icon-set calcext:icon-set-type=\"4Arrows\"><calcext:formatting-entry calcext:value=\"0\" "
          "calcext:type=\"percent\"/></calcext:icon-set>"));
  // The fifth format asks for four icons but brings a single entry, so it is left out.
  ASSERT_EQ(book->GetNumConditionalFormats(), 4);

  const TsConditionalFormat* whole = book->GetConditionalFormat(0);
  // The range reaches the last row of the sheet: row 1048576 is index 1048575.
  EXPECT_EQ(whole->CellRange().Row2, 1048575u);
  const auto* date = dynamic_cast<const TsCFCellRule*>(whole->GetRule(0));
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->Condition, cfcToday);

  // Three entries of which two carry a colour: a two-colour scale.
  const auto* scale = dynamic_cast<const TsCFColorRangeRule*>(book->GetConditionalFormat(1)->GetRule(0));
  ASSERT_NE(scale, nullptr);
  EXPECT_FALSE(scale->ThreeColors);
  // Colours are kept with red in the lowest byte, so "#ff0000" becomes 0x0000FF. The third entry
  // has no colour, so the scale ends at the second one, the 50th percentile.
  EXPECT_EQ(scale->StartColor, 0x0000FFu);
  EXPECT_EQ(scale->EndValueKind, vkPercentile);
  EXPECT_EQ(scale->EndValue, 50);

  const auto* bar = dynamic_cast<const TsCFDatabarRule*>(book->GetConditionalFormat(2)->GetRule(0));
  ASSERT_NE(bar, nullptr);
  // Blue, "#0000ff" in the markup's notation, is 0xFF0000 in this byte order.
  EXPECT_EQ(bar->BarColor, 0xFF0000u);
  // The second entry of the bar gives its upper end, with the kind and the value taken together.
  EXPECT_EQ(bar->EndValueKind, vkPercent);
  EXPECT_EQ(bar->EndValue, 90);
  EXPECT_FALSE(bar->ShowValue);

  const auto* icons = dynamic_cast<const TsCFIconSetRule*>(book->GetConditionalFormat(3)->GetRule(0));
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(icons->IconSet(), is3Arrows);
  ASSERT_EQ(icons->GetIconCount(), 3);
  // Three icons need only two limits between them. The first entry, 0 percent, is therefore not
  // kept, and Values(0) is the second entry, 33.
  EXPECT_EQ(icons->Values(0), 33);
  // The kind is kept for each limit, so one set can mix percentages and plain numbers.
  EXPECT_EQ(icons->ValueKinds(1), vkValue);
  EXPECT_EQ(icons->Values(1), 67);
}

// Saved by LibreOffice (tests/data/ods/make_condformats.py).
TEST_F(OdsReaderCondFormats, LibreOfficeFileKeepsItsRules) {
  auto book = ReadFile("lo_condformats.ods");
  // An empty log means that nothing in the file was skipped.
  EXPECT_EQ(book->GetErrorMsg(), "");
  ASSERT_EQ(book->GetNumConditionalFormats(), 4);
  const auto* between = dynamic_cast<const TsCFCellRule*>(book->GetConditionalFormat(0)->GetRule(0));
  ASSERT_NE(between, nullptr);
  EXPECT_EQ(between->Condition, cfcBetween);
  EXPECT_EQ(between->Operand1.AsDouble(), 3);
  EXPECT_EQ(between->Operand2.AsDouble(), 6);
  // The rule's style is followed down to the font, so this also covers the styles as LibreOffice
  // writes them.
  const TsCellFormat* alert = book->GetPointerToCellFormat(between->FormatIndex);
  EXPECT_TRUE(book->GetFont(alert->FontIndex)->Style.Contains(fssBold));
  const auto* scale = dynamic_cast<const TsCFColorRangeRule*>(book->GetConditionalFormat(1)->GetRule(0));
  ASSERT_NE(scale, nullptr);
  EXPECT_TRUE(scale->ThreeColors);
  EXPECT_NE(dynamic_cast<const TsCFIconSetRule*>(book->GetConditionalFormat(2)->GetRule(0)), nullptr);
  const auto* today = dynamic_cast<const TsCFCellRule*>(book->GetConditionalFormat(3)->GetRule(0));
  ASSERT_NE(today, nullptr);
  EXPECT_EQ(today->Condition, cfcToday);
  // Both rules name the same style, so they share one cell format instead of getting a copy each.
  EXPECT_EQ(today->FormatIndex, between->FormatIndex);
}

// LibreOffice's file with its calcext:conditional-formats taken out, as other producers write it
// (tests/data/ods/make_stylemap_condformats.py): the style:map conditions of the cell styles become
// the same rules, over the cells that use those styles.
TEST_F(OdsReaderCondFormats, ConditionsOfCellStylesWithoutCalcExtensions) {
  auto book = ReadFile("lo_stylemap_condformats.ods");
  EXPECT_EQ(book->GetErrorMsg(), "");
  // One entry for each rule and not for each format: B1:B10 appears twice because its style has
  // two conditions. The order is that of the formats, then of the rules within each.
  const struct {
    const char* Range;
    TsCFCondition Condition;
    const char* Operand1;
    const char* Operand2;
    bool Bold;  // the style Alert, else Calm (italic)
  } expected[] = {{"A1:A10", cfcBetween, "3", "6", true},
                  {"B1:B10", cfcLessThan, "30", "", true},
                  {"B1:B10", cfcGreaterEqual, "80", "", false},
                  {"C1:C5", cfcExpression, "C1>A1+1", "", false},
                  {"D1:D10", cfcNotBetween, "2", "4", true}};
  // Flattens the formats into pairs of range and rule, to match the table above. The rules still
  // belong to the workbook; an entry is null if a rule is of another class.
  std::vector<std::pair<std::string, const TsCFCellRule*>> rules;
  for (int32_t i = 0; i < book->GetNumConditionalFormats(); ++i) {
    const TsConditionalFormat& format = *book->GetConditionalFormat(i);
    const TsCellRange& r = format.CellRange();
    for (int32_t k = 0; k < format.RulesCount(); ++k)
      rules.emplace_back(GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2),
                         dynamic_cast<const TsCFCellRule*>(format.GetRule(k)));
  }
  // The loop below indexes expected by the same i, so the two lengths must match before it starts.
  ASSERT_EQ(rules.size(), std::size(expected));
  const auto text = [](const TVariant& AValue) {
    return AValue.IsNumeric() ? FloatToStr(AValue.AsDouble()) : AValue.AsString();
  };
  for (size_t i = 0; i < rules.size(); ++i) {
    const auto& e = expected[i];
    EXPECT_EQ(rules[i].first, e.Range) << i;
    const TsCFCellRule* rule = rules[i].second;
    ASSERT_NE(rule, nullptr) << i;
    EXPECT_EQ(rule->Condition, e.Condition) << i;
    EXPECT_EQ(text(rule->Operand1), e.Operand1) << i;
    EXPECT_EQ(text(rule->Operand2), e.Operand2) << i;
    const TsFont* font = book->GetFont(book->GetPointerToCellFormat(rule->FormatIndex)->FontIndex);
    // Both properties are checked, so a rule that got no style at all fails as well, being neither
    // bold nor italic.
    EXPECT_EQ(font->Style.Contains(fssBold), e.Bold) << i;
    EXPECT_EQ(font->Style.Contains(fssItalic), !e.Bold) << i;
  }
}

// Cells of a mapped style in runs and repeated rows make one range; a condition that no rule
// stands for is counted as not read; with calcext:conditional-formats the maps are not read twice.
TEST_F(OdsReaderCondFormats, ConditionsOfCellStylesOverTheirCells) {
  // The first condition can become a rule; the second, a test for whole numbers, has none to stand
  // for it.
  const std::string styles =
      "<style:style style:name=\"ce1\" style:family=\"table-cell\"><style:map "
      "style:condition=\"cell-content()=2\" style:apply-style-name=\"Default\"/><style:map "
      "style:condition=\"cell-content-is-whole-number()\" style:apply-style-name=\"Default\"/></style:style>";
  // The first row styles B1:C1 by a repeat and D1 by a separate cell, and the next two rows come
  // from one repeated row with B to D styled. Together these pieces fill B1:D3 without a gap.
  const std::string rows =
      "<table:table-row><table:table-cell/><table:table-cell table:style-name=\"ce1\" "
      "table:number-columns-repeated=\"2\" office:value-type=\"float\" office:value=\"2\"/>"
      "<table:table-cell table:style-name=\"ce1\" office:value-type=\"float\" "
      "office:value=\"1\"/></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/><table:table-cell "
      "table:style-name=\"ce1\" table:number-columns-repeated=\"3\" office:value-type=\"float\" "
      "office:value=\"3\"/></table:table-row>";
  auto book = ReadTable(rows, styles);
  // The pieces are joined into one rectangle, whatever cells and repeats they came from; otherwise
  // there would be several ranges or formats for one style.
  ASSERT_EQ(book->GetNumConditionalFormats(), 1);
  const TsCellRange& range = book->GetConditionalFormat(0)->CellRange();
  EXPECT_EQ(GetCellRangeString(range.Row1, range.Col1, range.Row2, range.Col2), "B1:D3");
  ASSERT_EQ(book->GetConditionalFormat(0)->RulesCount(), 1);
  // The condition that was left out is reported once, although nine cells use the style.
  EXPECT_EQ(book->GetErrorMsg(),
            "This workbook holds a conditional format that is not read; saving will not keep it.");

  // With formats in the table the maps are not looked at, so the whole-number condition is not
  // reported either and the log stays empty.
  book = ReadTable(rows + "<calcext:conditional-formats>" +
                       Format("Sheet1.A1:Sheet1.A2", "<calcext:condition calcext:value=\"=5\"/>") +
                       "</calcext:conditional-formats>",
                   styles);
  ASSERT_EQ(book->GetNumConditionalFormats(), 1);
  // Column 0 shows that the format is the table's own on A1:A2, not the one of the style, which
  // would start at column B.
  EXPECT_EQ(book->GetConditionalFormat(0)->CellRange().Col1, 0u);
  EXPECT_EQ(book->GetErrorMsg(), "");
}

}  // namespace
}  // namespace celvane
