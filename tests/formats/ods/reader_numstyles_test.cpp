/*
 * Checks how number styles in the file turn into number format strings. Each row of a table pairs
 * the XML of a style with the format expected from it. The XML is read into a workbook through a
 * cell that uses the style, and the format text is taken from that cell. The expected text is then
 * passed through the same workbook, so both sides are compared in the spelling the workbook uses.
 * That makes the order fixed: read first, then look up the expectation.
 */
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

// Keeps the workbook of the latest read, because the test needs it again after FormatOf has
// returned.
class OdsReaderNumberStyles : public testing::OdsTest {
 protected:
  // The number format text of a cell whose style names the number style S.
  std::string FormatOf(const std::string& AStyles) {
    // The link runs from the cell to ce1 and from ce1 to S, so the styles passed in must define S.
    // They are placed before ce1, and helper styles such as S0, P and N stand before S in the rows
    // that use them. The assignment destroys the previous workbook, and pointers taken from it
    // become invalid.
    FBook = ReadTable(
        "<table:table-row><table:table-cell table:style-name=\"ce1\" office:value-type=\"float\" "
        "office:value=\"1\"/></table:table-row>",
        AStyles +
            "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
            "style:data-style-name=\"S\"/>");
    // The cell needs a value so that it exists when it is looked up here. The text is returned as
    // a string of its own and outlives the next read.
    return FBook->GetPointerToCellFormat(FBook->GetFirstWorksheet()->FindCell(0, 0)->FormatIndex)
        ->NumberFormatStr;
  }
  // Empty until the first FormatOf call, so that call has to come before other use of it.
  std::unique_ptr<TsWorkbook> FBook;
};

// Both members point to string literals, so the rows own nothing and stay valid for the whole run.
struct TNumberStyleCase {
  // One or more complete style elements; the one under test is named S.
  const char* XML;
  // The format in readable form. It need not match the workbook's spelling, since the test
  // converts it before comparing.
  const char* Format;
};

// A display factor of 1000000 gives two commas, one for each division by 1000. In a style with
// maps, the mapped styles supply the leading sections and the style's own content the last: S0 for
// value()>=0 comes first in 0.00;-0.00. An embedded text's position counts the digits to its
// right: positions 7 and 4 give (#) ###-####, where four digits follow the hyphen and seven follow
// the bracket, even though the minimum is 0 digits. With truncate-on-overflow false, the hours
// become [hh] and can run past a day.
const TNumberStyleCase kCases[] = {
    {"<number:number-style style:name=\"S\"><number:number number:decimal-places=\"2\" "
     "number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:number-style>",
     "#,##0.00"},
    {"<number:number-style style:name=\"S\"><number:number number:decimal-places=\"0\" "
     "number:min-integer-digits=\"1\" number:display-factor=\"1000000\"/></number:number-style>",
     "0,,"},
    {"<number:currency-style style:name=\"S\"><number:number number:decimal-places=\"2\" "
     "number:min-integer-digits=\"1\" number:grouping=\"true\"/><number:text> </number:text>"
     "<number:currency-symbol>\xE2\x82\xAC</number:currency-symbol></number:currency-style>",
     "#,##0.00 \"\xE2\x82\xAC\""},
    {"<number:percentage-style style:name=\"S\"><number:number number:decimal-places=\"0\" "
     "number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>",
     "0%"},
    {"<number:number-style style:name=\"S\"><number:scientific-number number:decimal-places=\"2\" "
     "number:min-integer-digits=\"1\" number:min-exponent-digits=\"3\"/></number:number-style>",
     "0.00E+000"},
    {"<number:number-style style:name=\"S\"><number:fraction number:min-integer-digits=\"0\" "
     "number:min-numerator-digits=\"1\" number:min-denominator-digits=\"2\"/></number:number-style>",
     "# ?/??"},
    {"<number:number-style style:name=\"S\"><number:fraction number:min-numerator-digits=\"1\" "
     "number:denominator-value=\"8\"/></number:number-style>",
     "?/8"},
    {"<number:number-style style:name=\"S\"><style:text-properties fo:color=\"#FF0000\"/>"
     "<number:number number:decimal-places=\"1\" number:min-integer-digits=\"1\"/></number:number-style>",
     "[red]0.0"},
    {"<number:number-style style:name=\"S\"><number:number/></number:number-style>", "General"},
    // A literal that reads like a code stays a literal.
    {"<number:number-style style:name=\"S\"><number:number number:decimal-places=\"0\" "
     "number:min-integer-digits=\"1\"/><number:text> h</number:text></number:number-style>",
     "0\" h\""},
    {"<number:date-style style:name=\"S\"><number:year number:style=\"long\"/><number:text>-</number:text>"
     "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
     "</number:date-style>",
     "yyyy-mm-dd"},
    {"<number:date-style style:name=\"S\"><number:day-of-week/><number:text>, </number:text>"
     "<number:month number:textual=\"true\" number:style=\"long\"/><number:text> of "
     "</number:text><number:year/>"
     "</number:date-style>",
     "ddd, mmmm\" of \"yy"},
    {"<number:time-style style:name=\"S\"><number:hours number:style=\"long\"/><number:text>:</number:text>"
     "<number:minutes number:style=\"long\"/><number:text> Uhr</number:text></number:time-style>",
     "hh:nn\" Uhr\""},
    {"<number:time-style style:name=\"S\" number:truncate-on-overflow=\"false\"><number:hours "
     "number:style=\"long\"/><number:text>:</number:text><number:minutes number:style=\"long\"/>"
     "</number:time-style>",
     "[hh]:nn"},
    {"<number:time-style style:name=\"S\"><number:hours/><number:text>:</number:text><number:minutes "
     "number:style=\"long\"/><number:text>:</number:text><number:seconds number:style=\"long\" "
     "number:decimal-places=\"2\"/><number:text> </number:text><number:am-pm/></number:time-style>",
     "h:nn:ss.00 AM/PM"},
    {"<number:text-style style:name=\"S\"><number:text>Note: </number:text><number:text-content/>"
     "</number:text-style>",
     "\"Note: \"@"},
    {"<number:number-style style:name=\"S0\"><number:number number:decimal-places=\"2\" "
     "number:min-integer-digits=\"1\"/></number:number-style><number:number-style style:name=\"S\">"
     "<number:text>-</number:text><number:number number:decimal-places=\"2\" "
     "number:min-integer-digits=\"1\"/>"
     "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"S0\"/></number:number-style>",
     "0.00;-0.00"},
    {"<number:number-style style:name=\"P\"><number:number number:decimal-places=\"1\" "
     "number:min-integer-digits=\"1\"/></number:number-style><number:number-style style:name=\"N\">"
     "<number:text>(</number:text><number:number number:decimal-places=\"1\" "
     "number:min-integer-digits=\"1\"/>"
     "<number:text>)</number:text></number:number-style><number:number-style style:name=\"S\">"
     "<number:text>zero</number:text><style:map style:condition=\"value()&gt;0\" "
     "style:apply-style-name=\"P\"/>"
     "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"N\"/></number:number-style>",
     "0.0;(0.0);\"zero\""},
    // Decimals beyond the minimum are optional; a number without integer digits shows none.
    {"<number:number-style style:name=\"S\"><number:number number:decimal-places=\"1\" "
     "number:min-decimal-places=\"0\" number:min-integer-digits=\"1\" "
     "number:decimal-replacement=\"\"/></number:number-style>",
     "0.#"},
    {"<number:number-style style:name=\"S\"><number:number number:decimal-places=\"2\" "
     "number:min-decimal-places=\"1\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
     "</number:number-style>",
     "#,##0.0#"},
    {"<number:number-style style:name=\"S\"><number:number number:decimal-places=\"2\" "
     "number:min-decimal-places=\"2\" number:min-integer-digits=\"0\"/></number:number-style>",
     "#.00"},
    {"<number:number-style style:name=\"S\"><number:number number:decimal-places=\"0\" "
     "number:min-decimal-places=\"0\" number:min-integer-digits=\"0\" number:grouping=\"true\"/>"
     "</number:number-style>",
     "#,###"},
    // Embedded texts stand among the integer digits, counted from the decimal separator.
    {"<number:number-style style:name=\"S\"><number:text>(</number:text><number:number "
     "number:decimal-places=\"0\" number:min-integer-digits=\"1\" number:grouping=\"true\">"
     "<number:embedded-text number:position=\"0\">)</number:embedded-text></number:number>"
     "</number:number-style>",
     "(#,##0)"},
    {"<number:number-style style:name=\"S\"><number:text>(</number:text><number:number "
     "number:decimal-places=\"2\" number:min-integer-digits=\"0\"><number:embedded-text "
     "number:position=\"7\">) </number:embedded-text><number:embedded-text number:position=\"4\">-"
     "</number:embedded-text></number:number></number:number-style>",
     "(#) ###-####.00"},
    {"<number:number-style style:name=\"S\"><number:number number:decimal-places=\"0\" "
     "number:min-integer-digits=\"2\"><number:embedded-text number:position=\"1\">h</number:embedded-text>"
     "</number:number></number:number-style>",
     "0\"h\"0"},
    // The locale's short date, in the order and with the separator of the workbook's settings.
    {"<number:date-style style:name=\"S\" number:automatic-order=\"true\"><number:month/>"
     "<number:text>/</number:text><number:day/><number:text>/</number:text><number:year "
     "number:style=\"long\"/></number:date-style>",
     "mm/dd/yyyy"},
    {"<number:date-style style:name=\"S\"><number:month/><number:text>/</number:text><number:day/>"
     "<number:text>/</number:text><number:year number:style=\"long\"/></number:date-style>",
     "m/d/yyyy"},
    // A Boolean style gives no entry: its cells are General.
    {"<number:boolean-style style:name=\"S\"><number:boolean/></number:boolean-style>", ""},
};

// One failing row does not end the loop, and the XML printed with the failure tells which row it
// was.
TEST_F(OdsReaderNumberStyles, EachStyleBecomesAFormatString) {
  // The rows are independent of each other, since every one is read into a new workbook.
  for (const TNumberStyleCase& c : kCases) {
    // Has to run before the lookup below, which works on the workbook created here. It also means
    // the result is already copied when the expected format is added, so that addition cannot
    // influence it.
    const std::string format = FormatOf(c.XML);
    // The workbook keeps formats in its own spelling of them.
    const TsNumFormatParams* expected = FBook->GetNumberFormat(FBook->AddNumberFormat(c.Format));
    // A null entry is compared as empty text, so a format without an entry of its own must come
    // back empty from the cell too.
    EXPECT_EQ(format, expected ? expected->GetNumFormatStr() : "") << c.XML;
  }
}

}  // namespace
}  // namespace celvane
