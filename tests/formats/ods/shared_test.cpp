/*
 * Checks the OpenDocument limits, the name tables, the conversion of rule operands and the
 * header/footer parser, all without saving a file. The header/footer cases run in both directions:
 * code text such as "&LLeft" is parsed into sections and written as region XML, and CreateFromNode
 * turns region XML back into sections. Both directions share the font list of the fixture, where a
 * section element refers to its font by index while the XML refers to it by style name. The style
 * names therefore have to be set before regions are written or read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/ods/dozOpenDocument.h"
#include "model/roDadovedirad.h"
#include "runtime/DateTime.h"
#include "runtime/DateTimeISO.h"

namespace celvane {
namespace {

TEST(OdsShared, LimitsAreThoseOfTheFormat) {
  TsSpreadsheetFormatLimitations limits;
  InitODSLimitations(limits);
  // These are counts, not last indexes: rows are numbered from 0, so the last row is 1048575.
  EXPECT_EQ(limits.MaxRowCount, 1048576);
  EXPECT_EQ(limits.MaxColCount, 1024);
  EXPECT_EQ(limits.MaxCharsInTextCell, 65535);
}

TEST(OdsShared, ConditionAndKindNamesFollowTheirEnumerations) {
  // The enumeration value is the index into the table, so a value inserted in one but not in the
  // other shifts every entry behind it. The picks lie at different places in the tables to notice
  // that.
  EXPECT_STREQ(ODSCFConditionNames[cfcGreaterEqual], ">=%s");
  EXPECT_STREQ(ODSCFConditionNames[cfcNotBetween], "not-between(%s,%s)");
  EXPECT_STREQ(ODSCFConditionNames[cfcLast7Days], "last-7-days");
  EXPECT_STREQ(ODSCFConditionNames[cfcExpression], "formula-is(%s)");
  EXPECT_STREQ(ODSCFIconSetNames[is3TrafficLights2], "3TrafficLights2");
  EXPECT_STREQ(ODSCFIconSetNames[is5Boxes], "5Boxes");
  // The comparison is case-sensitive, so "Number" is no match for "number". Text that matches
  // nothing, the empty string included, gives vkNone.
  const std::pair<const char*, TsCFValueKind> kinds[] = {
      {"minimum", vkMin},  {"maximum", vkMax}, {"percent", vkPercent}, {"percentile", vkPercentile},
      {"number", vkValue}, {"Number", vkNone}, {"", vkNone},           {"formula", vkNone}};
  for (const auto& [text, kind] : kinds) EXPECT_EQ(ODSTextToCFValueKind(text), kind) << text;
}

TEST(OdsShared, OperandsBecomeConditionText) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  TFormatSettings point = DefaultFormatSettings();
  // Set explicitly so that "5.5" does not depend on the default settings.
  point.DecimalSeparator = '.';
  // A text operand is told apart by its content. One that reads as a cell address becomes an
  // absolute reference (B3 gives [.$B$3]), one that starts with "=" is converted as a formula and
  // keeps its relative references, and other text is put in quotes. The empty text stays empty
  // instead of becoming a pair of quotes.
  const std::pair<TVariant, const char*> cases[] = {{TVariant(5.5), "5.5"},
                                                    {TVariant("B3"), "[.$B$3]"},
                                                    {TVariant("abc"), "\"abc\""},
                                                    {TVariant("=A1*2"), "[.A1]*2"},
                                                    {TVariant(int64_t{7}), "7"},
                                                    {TVariant(""), ""},
                                                    // The writer escapes the text where it writes it.
                                                    {TVariant("=A1<\"x\""), "[.A1]<\"x\""}};
  for (const auto& [value, text] : cases) {
    std::string result;
    CFOperandToODSText(result, value, sheet, point);
    EXPECT_EQ(result, text);
  }
}

class OdsHeaderFooter : public ::testing::Test {
 protected:
  static std::string Regions(const TsSpreadOpenDocHeaderFooterParser& AParser) {
    TMemoryStream stream;
    TXMLTextWriter out(stream);
    AParser.WriteHeaderFooterRegions(out);
    out.Flush();
    return stream.DataString();
  }
  // Parsers get the address of this list and add the fonts they meet, so parsers created one after
  // the other in a test see each other's fonts.
  TsHeaderFooterFontList FFonts;
  TsHeaderFooterFont FDefault{"Arial", 10, {}, 0};
};

TEST_F(OdsHeaderFooter, CodeTextBecomesThreeRegions) {
  TsSpreadOpenDocHeaderFooterParser parser("&LLeft&CPage &P of &N&RRight", &FFonts, &FDefault);
  ASSERT_EQ(FFonts.size(), 1u);
  auto* font = dynamic_cast<TXMLHeaderFooterFont*>(FFonts[0].get());
  ASSERT_NE(font, nullptr);
  // The parser creates the font without the name the test needs. Setting it after parsing is early
  // enough, because the style name is looked up when the regions are written.
  font->StyleName = "MT1";
  EXPECT_EQ(
      Regions(parser),
      "<style:region-left><text:p><text:span text:style-name=\"MT1\">Left</text:span></text:p>"
      "</style:region-left><style:region-center><text:p><text:span text:style-name=\"MT1\">Page </text:span>"
      "<text:span text:style-name=\"MT1\"><text:page-number>1</text:page-number></text:span>"
      "<text:span text:style-name=\"MT1\"> of </text:span>"
      "<text:span text:style-name=\"MT1\"><text:page-count>1</text:page-count></text:span></text:p>"
      "</style:region-center><style:region-right><text:p>"
      "<text:span text:style-name=\"MT1\">Right</text:span></text:p></style:region-right>");

  // Empty code still gives the three region elements, each without a paragraph.
  TsSpreadOpenDocHeaderFooterParser empty("", &FFonts, &FDefault);
  EXPECT_EQ(Regions(empty), "<style:region-left /><style:region-center /><style:region-right />");
}

TEST_F(OdsHeaderFooter, FieldsLineBreaksAndPictureOnlyRegions) {
  TsSpreadOpenDocHeaderFooterParser parser("&L&A\nline 2&C&Z&F&R&G", &FFonts, &FDefault);
  ASSERT_EQ(FFonts.size(), 1u);
  dynamic_cast<TXMLHeaderFooterFont&>(*FFonts[0]).StyleName = "MT1";
  EXPECT_EQ(
      Regions(parser),
      "<style:region-left><text:p><text:span text:style-name=\"MT1\"><text:sheet-name>??\?</text:sheet-name>"
      "</text:span></text:p><text:p>"
      "<text:span text:style-name=\"MT1\">line 2</text:span></text:p></style:region-left>"
      "<style:region-center><text:p><text:span text:style-name=\"MT1\"><text:file-name "
      "text:display=\"path\">??\?</text:file-name></text:span><text:span text:style-name=\"MT1\">"
      "<text:file-name text:display=\"name-and-extension\">??\?</text:file-name></text:span></text:p>"
      "</style:region-center><style:region-right />");

  // The date field holds today's date as its value and as its text; a code
  // without a region goes to the centre one.
  const std::string dated = Regions(TsSpreadOpenDocHeaderFooterParser("&D", &FFonts, &FDefault));
  const TDateTime today = Date();
  EXPECT_EQ(dated,
            "<style:region-left /><style:region-center><text:p><text:span text:style-name=\"MT1\">"
            "<text:date style:data-style-name=\"N2\" text:date-value=\"" +
                DateTimeToISO8601(today, idfDateOrDateTime) + "\">" + DateToStr(today) +
                "</text:date></text:span></text:p></style:region-center><style:region-right />");
}

// The underline and colour of the centre's last text stay there: a field of
// the right region keeps the font it has.
TEST_F(OdsHeaderFooter, EachRegionKeepsItsOwnFonts) {
  const std::string code = "&C&U&K0070C0Title&R&8&P/&N";
  TsSpreadOpenDocHeaderFooterParser written(code, &FFonts, &FDefault);
  // Each font needs a name of its own here: the way back finds the font by the style name of the
  // span, and equal names would merge the fonts of the two regions.
  for (size_t i = 0; i < FFonts.size(); ++i)
    dynamic_cast<TXMLHeaderFooterFont&>(*FFonts[i]).StyleName = "MT" + std::to_string(i + 1);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(("<style:header>" + Regions(written) + "</style:header>").c_str(),
                              pugi::parse_default | pugi::parse_ws_pcdata));
  // The first child of the document is the header and its first child the left region; the parser
  // goes on from that node to its siblings.
  auto back =
      TsSpreadOpenDocHeaderFooterParser::CreateFromNode(doc.first_child().first_child(), &FFonts, &FDefault);
  std::string text;
  back->BuildHeaderFooter(text);
  EXPECT_EQ(text, code);
}

TEST_F(OdsHeaderFooter, RegionXMLBecomesSectionsWithTheFontsOfTheirSpans) {
  // The list is filled before reading, so this font has index 0. The span spells its style "mt2",
  // which has to find "MT2" regardless of case.
  auto bold = std::make_unique<TXMLHeaderFooterFont>("Arial", 12, TsHeaderFooterFontStyles{hffsBold}, 0);
  bold->StyleName = "MT2";
  FFonts.push_back(std::move(bold));
  pugi::xml_document doc;
  // By default pugixml drops text nodes made of blanks. parse_ws_pcdata keeps the single space
  // between the date and the page number, which is expected below as an element of its own.
  ASSERT_TRUE(doc.load_string(
      "<style:header><style:region-left><text:p><text:span text:style-name=\"mt2\">Sheet </text:span>"
      "<text:sheet-name>x</text:sheet-name></text:p><text:p><text:file-name text:display=\"full\"/></text:p>"
      "</style:region-left><style:region-right><text:p><text:date/> "
      "<text:page-number/></text:p></style:region-right>"
      "</style:header>",
      pugi::parse_default | pugi::parse_ws_pcdata));
  auto parser =
      TsSpreadOpenDocHeaderFooterParser::CreateFromNode(doc.first_child().first_child(), &FFonts, &FDefault);
  const TsHeaderFooterSection& left = parser->Section(hfsLeft);
  // Five elements from two paragraphs: text, sheet name, a line break for the second paragraph,
  // and then two tokens for one text:file-name, as the display "full" means path plus name.
  ASSERT_EQ(left.size(), 5u);
  EXPECT_EQ(left[0].Token, hftText);
  EXPECT_EQ(left[0].TextValue, "Sheet ");
  EXPECT_EQ(left[0].FontIndex, 0);
  EXPECT_EQ(left[1].Token, hftSheetName);
  EXPECT_EQ(left[2].Token, hftNewLine);
  EXPECT_EQ(left[3].Token, hftPath);
  EXPECT_EQ(left[4].Token, hftFileName);
  const TsHeaderFooterSection& right = parser->Section(hfsRight);
  ASSERT_EQ(right.size(), 3u);
  EXPECT_EQ(right[0].Token, hftDate);
  EXPECT_EQ(right[1].TextValue, " ");
  EXPECT_EQ(right[2].Token, hftPage);
  EXPECT_TRUE(parser->Section(hfsCenter).empty());

  // Paragraphs without a region (a header of one region, as LibreOffice writes it) go to the
  // centre; collapsed spaces keep their count.
  pugi::xml_document bare;
  ASSERT_TRUE(
      bare.load_string("<style:header><text:p>Page<text:s text:c=\"2\"/><text:page-number/></text:p>"
                       "<text:p>two</text:p></style:header>"));
  auto plain =
      TsSpreadOpenDocHeaderFooterParser::CreateFromNode(bare.first_child().first_child(), &FFonts, &FDefault);
  EXPECT_TRUE(plain->Section(hfsLeft).empty());
  EXPECT_TRUE(plain->Section(hfsRight).empty());
  const TsHeaderFooterSection& centre = plain->Section(hfsCenter);
  ASSERT_EQ(centre.size(), 5u);
  EXPECT_EQ(centre[0].TextValue, "Page");
  // The count of text:s is expanded, so text:c="2" gives two spaces.
  EXPECT_EQ(centre[1].TextValue, "  ");
  EXPECT_EQ(centre[2].Token, hftPage);
  EXPECT_EQ(centre[3].Token, hftNewLine);
  EXPECT_EQ(centre[4].TextValue, "two");
}

}  // namespace
}  // namespace celvane
