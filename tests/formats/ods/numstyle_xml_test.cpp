/*
 * Checks the XML that a number format string turns into when it is saved as an OpenDocument number
 * style. Every test goes through StyleXML, which parses the format and returns the written text,
 * and compares that text whole or searches it for a fragment. Formats of one section are held in a
 * table; formats of several sections are tested apart, since they give several styles joined by
 * maps. The last tests cover what depends on the format settings: the short date and the
 * separators.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/ods/dozOpenDocument.h"

namespace celvane {
namespace {

// Parses AFormat under ASettings, writes the style as AName into a memory stream and returns the
// text. The writer is flushed before the stream is read, so that nothing it may still hold is
// missing from the result. AName is the name of the last style; styles of earlier sections take
// theirs from it.
std::string StyleXML(const std::string& AFormat, const std::string& AName = "N",
                     const TFormatSettings& ASettings = DefaultFormatSettings()) {
  TsSpreadOpenDocNumFormatParser parser(AFormat, ASettings);
  TMemoryStream stream;
  TXMLTextWriter out(stream);
  parser.WriteNumberStyle(out, AName);
  out.Flush();
  return stream.DataString();
}

struct TStyleCase {
  const char* Format;
  // The whole expected output, compared character by character: the order of attributes and the
  // blank before a closing slash count too, so a harmless change in the writer's layout also fails
  // here.
  const char* XML;
};

// Some numbers, traced: in "0.0,," each trailing comma divides by 1000, which gives the display
// factor 1000 * 1000 = 1000000. In the format with 3 + 3 + 4 integer places, the text after the
// first three has 7 places to its right and the dash has 4, hence positions 7 and 4. In "##0.0E+0"
// three integer positions give an exponent interval of 3, while the single 0 among them gives one
// minimum integer digit. In "#,##0.0#" two decimals are possible and one is required.
const TStyleCase kSingleSectionCases[] = {
    {"0.00",
     "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"1\" "
     "number:decimal-places=\"2\" /></number:number-style>"},
    {"",
     "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"1\" "
     "/></number:number-style>"},
    // Decimals of the "#" kind are places beyond the minimum.
    {"0.##",
     "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"1\" "
     "number:decimal-places=\"2\" number:min-decimal-places=\"0\" /></number:number-style>"},
    {"#0.#",
     "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"1\" "
     "number:decimal-places=\"1\" number:min-decimal-places=\"0\" /></number:number-style>"},
    {"#,##0.0#",
     "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"1\" "
     "number:grouping=\"true\" number:decimal-places=\"2\" number:min-decimal-places=\"1\" />"
     "</number:number-style>"},
    // Without integer places a zero shows no integer digit.
    {".00",
     "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"0\" "
     "number:decimal-places=\"2\" /></number:number-style>"},
    {"#,###",
     "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"0\" "
     "number:grouping=\"true\" number:decimal-places=\"0\" /></number:number-style>"},
    // Literals among the integer digits are embedded at the places to their right.
    {"\"(\"###\")\"\" \"###\"-\"####",
     "<number:number-style style:name=\"N\"><number:text>(</number:text><number:number "
     "number:decimal-places=\"0\" number:min-integer-digits=\"0\"><number:embedded-text "
     "number:position=\"7\">) </number:embedded-text><number:embedded-text number:position=\"4\">-"
     "</number:embedded-text></number:number></number:number-style>"},
    {"00-00.0",
     "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"4\" "
     "number:decimal-places=\"1\"><number:embedded-text number:position=\"2\">-</number:embedded-text>"
     "</number:number></number:number-style>"},
    {"#,##0",
     "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"1\" "
     "number:grouping=\"true\" "
     "number:decimal-places=\"0\" /></number:number-style>"},
    {"#,##0.00",
     "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"1\" "
     "number:grouping=\"true\" "
     "number:decimal-places=\"2\" /></number:number-style>"},
    {"0.0,,",
     "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"1\" "
     "number:decimal-places=\"1\" number:display-factor=\"1000000\" /></number:number-style>"},
    {"0.0%",
     "<number:percentage-style style:name=\"N\"><number:number number:min-integer-digits=\"1\" "
     "number:decimal-places=\"1\" /><number:text>%</number:text></number:percentage-style>"},
    {"0.00E+00",
     "<number:number-style style:name=\"N\"><number:scientific-number number:min-integer-digits=\"1\" "
     "number:decimal-places=\"2\" number:min-exponent-digits=\"2\" /></number:number-style>"},
    {"0E+0",
     "<number:number-style style:name=\"N\"><number:scientific-number number:decimal-places=\"0\" "
     "number:min-integer-digits=\"1\" number:min-exponent-digits=\"1\" /></number:number-style>"},
    // Engineering notation: the exponent moves in steps of the integer positions.
    {"##0.0E+0",
     "<number:number-style style:name=\"N\"><number:scientific-number number:min-integer-digits=\"1\" "
     "number:decimal-places=\"1\" number:min-exponent-digits=\"1\" number:exponent-interval=\"3\" />"
     "</number:number-style>"},
    {"0.00E-00",
     "<number:number-style style:name=\"N\"><number:scientific-number number:min-integer-digits=\"1\" "
     "number:decimal-places=\"2\" number:min-exponent-digits=\"2\" number:forced-exponent-sign=\"false\" />"
     "</number:number-style>"},
    // Integer positions of several kinds are one number.
    {"#0.00",
     "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"1\" "
     "number:decimal-places=\"2\" /></number:number-style>"},
    // Escaped characters are literal text; the room of a character is a blank.
    {"mmm\\ d\\,\\ yyyy",
     "<number:date-style style:name=\"N\"><number:month number:textual=\"true\" /><number:text><![CDATA[ ]]>"
     "</number:text><number:day /><number:text>,</number:text><number:text><![CDATA[ ]]></number:text>"
     "<number:year number:style=\"long\" /></number:date-style>"},
    {"0_)",
     "<number:number-style style:name=\"N\"><number:number number:decimal-places=\"0\" "
     "number:min-integer-digits=\"1\" /><number:text><![CDATA[ ]]></number:text></number:number-style>"},
    {"# ?/?",
     "<number:number-style style:name=\"N\"><number:fraction number:min-integer-digits=\"0\" "
     "number:min-numerator-digits=\"1\" number:min-denominator-digits=\"1\" /></number:number-style>"},
    {"?/?",
     "<number:number-style style:name=\"N\"><number:fraction number:min-numerator-digits=\"1\" "
     "number:min-denominator-digits=\"1\" /></number:number-style>"},
    {"# ?/8",
     "<number:number-style style:name=\"N\"><number:fraction number:min-integer-digits=\"0\" "
     "number:min-numerator-digits=\"1\" number:min-denominator-digits=\"1\" number:denominator-value=\"8\" />"
     "</number:number-style>"},
    {"0 \"a&b\"",
     "<number:number-style style:name=\"N\"><number:number number:decimal-places=\"0\" "
     "number:min-integer-digits=\"1\" /><number:text><![CDATA[ "
     "]]></number:text><number:text>a&amp;b</number:text>"
     "</number:number-style>"},
    {"@", "<number:text-style style:name=\"N\"><number:text-content /></number:text-style>"},
    // The placeholder behind a colour is a number style.
    {"[Red]@",
     "<number:number-style style:name=\"N\"><style:text-properties fo:color=\"#ff0000\" "
     "/><number:text-content />"
     "</number:number-style>"},
    {"yyyy-mm-dd",
     "<number:date-style style:name=\"N\"><number:year number:style=\"long\" /><number:text>-</number:text>"
     "<number:month number:style=\"long\" /><number:text>-</number:text><number:day number:style=\"long\" />"
     "</number:date-style>"},
    {"d mmm yy",
     "<number:date-style style:name=\"N\"><number:day /><number:text><![CDATA[ ]]></number:text>"
     "<number:month number:textual=\"true\" /><number:text><![CDATA[ ]]></number:text><number:year />"
     "</number:date-style>"},
    {"[h]:mm:ss",
     "<number:time-style style:name=\"N\" number:truncate-on-overflow=\"false\"><number:hours />"
     "<number:text>:</number:text><number:minutes number:style=\"long\" /><number:text>:</number:text>"
     "<number:seconds number:style=\"long\" /></number:time-style>"},
    {"hh:mm:ss.000",
     "<number:time-style style:name=\"N\"><number:hours number:style=\"long\" /><number:text>:</number:text>"
     "<number:minutes number:style=\"long\" /><number:text>:</number:text>"
     "<number:seconds number:style=\"long\" number:decimal-places=\"3\"/></number:time-style>"},
    {"h:mm AM/PM",
     "<number:time-style style:name=\"N\"><number:hours /><number:text>:</number:text>"
     "<number:minutes number:style=\"long\" /><number:text><![CDATA[ ]]></number:text><number:am-pm />"
     "</number:time-style>"},
};

// The same letters can give different elements: mm is a month in "yyyy-mm-dd" but minutes in
// "[h]:mm:ss", so neighbouring elements decide. Brackets around the hour switch off truncation, so
// that 26 hours stay 26 instead of becoming 2. Text made of a blank is wrapped in CDATA. With one
// section there is no map, and the style bears the given name unchanged. The format is printed on
// failure, as the XML alone does not tell which case broke.
TEST(OdsNumberStyle, EachElementKindBecomesItsNumberStyleElement) {
  for (const TStyleCase& c : kSingleSectionCases) EXPECT_EQ(StyleXML(c.Format), c.XML) << c.Format;
}

// With one section the name goes straight into style:name, without the P0 or P1 that earlier
// sections get.
TEST(OdsNumberStyle, NamedFormatGivesTheStyleOfThatName) {
  EXPECT_EQ(StyleXML("0.00", "N3"),
            "<number:number-style style:name=\"N3\"><number:number number:min-integer-digits=\"1\" "
            "number:decimal-places=\"2\" /></number:number-style>");
}

// The last section takes the plain name and holds the maps; the sections before it are written
// first, named with P0 and P1, so that the maps refer to styles already defined. With two sections
// the first also takes zero, hence the condition >=0: 2.5 goes to N5P0, while -2.5 fails the
// condition and stays with N5 and its literal minus.
TEST(OdsNumberStyle, SectionsBecomeStylesChosenByMapsOfTheLast) {
  EXPECT_EQ(StyleXML("0.00;-0.00", "N5"),
            "<number:number-style style:name=\"N5P0\"><number:number number:min-integer-digits=\"1\" "
            "number:decimal-places=\"2\" /></number:number-style>"
            "<number:number-style style:name=\"N5\"><number:text>-</number:text><number:number "
            "number:min-integer-digits=\"1\" number:decimal-places=\"2\" /><style:map "
            "style:apply-style-name=\"N5P0\" "
            "style:condition=\"value()&gt;=0\" /></number:number-style>");
  // With three sections zero has a style of its own, so the first condition narrows to >0 and the
  // second is <0: 5 takes N6P0, -5 takes N6P1, and 0 matches neither map and shows the text of N6.
  // The result is kept for the comparison with four sections below.
  const std::string three = StyleXML("0;-0;\"zero\"", "N6");
  EXPECT_EQ(
      three,
      "<number:number-style style:name=\"N6P0\"><number:number number:decimal-places=\"0\" "
      "number:min-integer-digits=\"1\" /></number:number-style>"
      "<number:number-style style:name=\"N6P1\"><number:text>-</number:text><number:number "
      "number:decimal-places=\"0\" number:min-integer-digits=\"1\" /></number:number-style>"
      "<number:number-style style:name=\"N6\"><number:text>zero</number:text>"
      "<style:map style:apply-style-name=\"N6P0\" style:condition=\"value()&gt;0\" />"
      "<style:map style:apply-style-name=\"N6P1\" style:condition=\"value()&lt;0\" /></number:number-style>");
  // A fourth section (text) has no place among the styles.
  EXPECT_EQ(StyleXML("0;-0;\"zero\";@", "N6"), three);
}

// A section's own condition is its map's condition; a section without one
// keeps the condition of its place.
TEST(OdsNumberStyle, ExplicitConditionsBecomeTheMapsConditions) {
  // 0 takes the first style, 2 the second, and 5 satisfies neither condition and falls to the
  // last. The fragment runs on to the closing time-style tag, which pins the maps as the last
  // children of the last style, in the order of their sections.
  const std::string maps = StyleXML("[=0]?;[<4.16666666666667][hh]:mm:ss;[hh]:mm", "N7");
  EXPECT_NE(
      maps.find("<style:map style:apply-style-name=\"N7P0\" style:condition=\"value()=0\" />"
                "<style:map style:apply-style-name=\"N7P1\" style:condition=\"value()&lt;4.16666666666667\" "
                "/></number:time-style>"),
      std::string::npos)
      << maps;
  // The condition in brackets replaces the >=0 that a first section of two would otherwise get.
  EXPECT_NE(StyleXML("[>100]0;0.00", "N8").find("style:condition=\"value()&gt;100\" />"), std::string::npos);
  // The format's <> has to become !=, the spelling used in style conditions.
  EXPECT_NE(StyleXML("[<>1]0;0.00", "N8").find("style:condition=\"value()!=1\" />"), std::string::npos);
  // The first section has no condition of its own and keeps the >0 of three sections, though the
  // second brings one. So -7 takes N9P1, while -3 matches neither map and is shown by N9 itself.
  const std::string second = StyleXML("0;[<-5]0.0;0.00", "N9");
  EXPECT_NE(second.find("style:apply-style-name=\"N9P0\" style:condition=\"value()&gt;0\" />"
                        "<style:map style:apply-style-name=\"N9P1\" style:condition=\"value()&lt;-5\" />"),
            std::string::npos)
      << second;
}

// The built-in short date is the reader's: in its order and unpadded.
TEST(OdsNumberStyle, TheShortDateOfTheSettingsIsTheLocalesShortDate) {
  // The automatic order tells the reading program to arrange the parts by its own locale; month
  // and day carry no long style, which leaves them unpadded.
  const char* expected =
      "<number:date-style style:name=\"N\" number:automatic-order=\"true\"><number:month />"
      "<number:text>/</number:text><number:day /><number:text>/</number:text>"
      "<number:year number:style=\"long\" /></number:date-style>";
  // The format is recognised by being the ShortDateFormat of the settings handed to the parser,
  // here the default ones.
  EXPECT_EQ(StyleXML(DefaultFormatSettings().ShortDateFormat), expected);
  TFormatSettings settings = DefaultFormatSettings();
  settings.ShortDateFormat = "m/d/yyyy";
  // The changed settings have to be passed along, since StyleXML would otherwise parse with the
  // defaults.
  EXPECT_EQ(StyleXML("m/d/yyyy", "N", settings), expected);
  // Another date keeps its padding and its order.
  EXPECT_EQ(StyleXML("dd/mm/yyyy"),
            "<number:date-style style:name=\"N\"><number:day number:style=\"long\" />"
            "<number:text>/</number:text><number:month number:style=\"long\" /><number:text>/</number:text>"
            "<number:year number:style=\"long\" /></number:date-style>");
}

// The slash and the colon in a format stand for the separators of the settings and are not literal
// text: "dd/mm hh:nn" is written with a dot in the date and a dash in the time. The blank between
// the two parts stays as it is, and nn gives minutes.
TEST(OdsNumberStyle, DateAndTimeSeparatorsComeFromTheSettings) {
  TFormatSettings settings = DefaultFormatSettings();
  // The two characters differ from each other and from the slash and the colon, so a separator
  // that was swapped or copied from the format would show.
  settings.DateSeparator = '.';
  settings.TimeSeparator = '-';
  EXPECT_EQ(
      StyleXML("dd/mm hh:nn", "N", settings),
      "<number:date-style style:name=\"N\"><number:day number:style=\"long\" /><number:text>.</number:text>"
      "<number:month number:style=\"long\" /><number:text><![CDATA[ ]]></number:text>"
      "<number:hours number:style=\"long\" /><number:text>-</number:text>"
      "<number:minutes number:style=\"long\" /></number:date-style>");
}

}  // namespace
}  // namespace celvane
