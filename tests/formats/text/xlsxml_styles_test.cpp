/*
 * Checks that styles in Excel 2003 XML become the right cell formats on reading and that formats
 * become the right elements on writing. Most reading tests pass style markup to StyleOf, which
 * runs it through a one-cell workbook and returns that cell's format, leaving font results in
 * fields of the test class. The test of named number formats compares displayed texts instead, and
 * the last test writes formats, checks the markup and reads it back. Colours are 0xBBGGRR in the
 * model and #RRGGBB in the markup, so red is 0x0000FF here and #FF0000 there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dozUtils.h"
#include "xlsxml_fixture.h"

namespace celvane::testing {
namespace {

// The cell format of a cell at column ACol of row 0 whose style is AStyles' "c".
class XmlStyleTest : public XmlTest {
 protected:
  // The returned format refers to its font by an index into the local workbook, which is gone
  // after the call. The font is therefore copied into FFont while the workbook still exists.
  TsCellFormat StyleOf(const std::string& AStyles, const std::string& AStyleID = "c") {
    TsWorkbook book;
    Read(book,
         XmlDoc("<Styles>" + AStyles + "</Styles><Worksheet ss:Name=\"S\"><Table><Row><Cell ss:StyleID=\"" +
                AStyleID + "\"><Data ss:Type=\"Number\">1</Data></Cell></Row></Table></Worksheet>"));
    TsCellFormat fmt = book.GetCellFormat(book.GetFirstWorksheet()->FindCell(0, 0)->FormatIndex);
    // A format that does not use a font of its own leaves FFont untouched, so after several calls
    // in one test it can still hold the font of an earlier call.
    if (fmt.UsedFormattingFields.Contains(uffFont)) FFont = *book.GetFont(fmt.FontIndex);
    FFontCount = book.GetFontCount();
    return fmt;
  }
  TsFont FFont;
  // Includes the fonts a new workbook already has, so it means something only against the count of
  // an empty workbook.
  int32_t FFontCount = 0;
};

TEST_F(XmlStyleTest, ParentStyleIsInheritedAndOverridden) {
  const TsCellFormat fmt = StyleOf(
      "<Style ss:ID=\"p\"><Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Top\"/><Interior "
      "ss:Color=\"#FF0000\" "
      "ss:Pattern=\"Solid\"/></Style><Style ss:ID=\"c\" ss:Parent=\"p\"><Alignment "
      "ss:Horizontal=\"Left\"/></Style>");
  // The child's Alignment replaces just the attribute it states: Horizontal changes from Right to
  // Left, while Vertical and the solid fill still come from p.
  EXPECT_EQ(fmt.HorAlignment, haLeft);
  EXPECT_EQ(fmt.VertAlignment, vaTop);
  EXPECT_EQ(fmt.Background.Style, fsSolidFill);
  // The style carries no ss:Name, so its ss:ID is what arrives as the name.
  EXPECT_EQ(fmt.Name, "c");
}

TEST_F(XmlStyleTest, InteriorColoursAndPatterns) {
  struct Case {
    std::string Interior;
    TsFillStyle Style;
    TsColor Pattern;
    TsColor Background;
  };
  // ss:PatternColor is expected as the foreground and ss:Color as the background: in the Gray50
  // case #0000FF gives 0xFF0000 in front and #FFFF00 gives 0x00FFFF behind. A solid fill has one
  // visible colour, so whichever attribute is given fills both. With neither given, the pattern is
  // black on white.
  const std::vector<Case> cases = {
      {"ss:Pattern=\"Solid\" ss:Color=\"#FF0000\"", fsSolidFill, 0x0000FF, 0x0000FF},
      {"ss:Pattern=\"Solid\" ss:PatternColor=\"#00FF00\"", fsSolidFill, 0x00FF00, 0x00FF00},
      {"ss:Pattern=\"Gray50\" ss:Color=\"#FFFF00\" ss:PatternColor=\"#0000FF\"", fsGray50, 0xFF0000,
       0x00FFFF},
      {"ss:Pattern=\"ThinHorzStripe\"", fsThinStripeHor, 0, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Interior);
    const TsCellFormat fmt = StyleOf("<Style ss:ID=\"c\"><Interior " + c.Interior + "/></Style>");
    EXPECT_TRUE(fmt.UsedFormattingFields.Contains(uffBackground));
    EXPECT_EQ(fmt.Background.Style, c.Style);
    EXPECT_EQ(fmt.Background.FgColor, c.Pattern);
    EXPECT_EQ(fmt.Background.BgColor, c.Background);
  }
  // A colour without ss:Pattern makes no fill, so the background field must stay unused.
  EXPECT_FALSE(StyleOf("<Style ss:ID=\"c\"><Interior ss:Color=\"#FF0000\"/></Style>")
                   .UsedFormattingFields.Contains(uffBackground));
}

TEST_F(XmlStyleTest, BorderLineStylesFollowStyleAndWeight) {
  struct Case {
    std::string Attrs;
    TsLineStyle Line;
  };
  // For a continuous line the weight picks the style: none gives hair, 1 thin, 2 medium, 3 thick.
  // A dash of weight 2 becomes the medium dash, while Double keeps its style at weight 3.
  const std::vector<Case> cases = {
      {"ss:LineStyle=\"Continuous\" ss:Weight=\"1\"", lsThin},
      {"ss:LineStyle=\"Continuous\"", lsHair},
      {"ss:LineStyle=\"Continuous\" ss:Weight=\"2\"", lsMedium},
      {"ss:LineStyle=\"Continuous\" ss:Weight=\"3\"", lsThick},
      {"ss:LineStyle=\"Dash\" ss:Weight=\"2\"", lsMediumDash},
      {"ss:LineStyle=\"DashDot\"", lsDashDot},
      {"ss:LineStyle=\"Double\" ss:Weight=\"3\"", lsDouble},
      {"ss:LineStyle=\"SlantDashDot\" ss:Weight=\"2\"", lsSlantDashDot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Attrs);
    const TsCellFormat fmt = StyleOf("<Style ss:ID=\"c\"><Borders><Border ss:Position=\"Bottom\" " + c.Attrs +
                                     " ss:Color=\"#0000FF\"/></Borders></Style>");
    // Comparing the whole set also proves that no side other than the bottom one was switched on.
    EXPECT_EQ(fmt.Border, TsCellBorders{cbSouth});
    EXPECT_EQ(fmt.BorderStyles[cbSouth].LineStyle, c.Line);
    EXPECT_EQ(fmt.BorderStyles[cbSouth].Color, 0xFF0000u);
  }
  // A weight the format does not know keeps the side's earlier line style.
  const TsCellFormat kept = StyleOf(
      "<Style ss:ID=\"p\"><Borders><Border ss:Position=\"Left\" ss:LineStyle=\"Dot\"/></Borders></Style>"
      "<Style ss:ID=\"c\" ss:Parent=\"p\"><Borders><Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" "
      "ss:Weight=\"4\"/></Borders></Style>");
  EXPECT_EQ(kept.BorderStyles[cbWest].LineStyle, lsDotted);
}

// The formats the format names instead of giving a code, as LibreOffice shows
// them (those of dates and times in the workbook's settings, en-US here), and
// a code given as such.
TEST_F(XmlStyleTest, NamedNumberFormatsShowWhatTheyName) {
  // The three values are serials counted in days from 1899-12-30. 1234.5678 is thus May 18, 1903,
  // and its fraction .5678 is 13:37:37.9, shown as 13:37:37 because the seconds are not rounded
  // up. The date is 45356.5882986, since 14:07:09 is 50829 of 86400 seconds. Zero shows the first
  // day itself at midnight, and it is also the value that turns Yes, True and On into their
  // opposites.
  const struct {
    const char* Name;
    const char* Number;  // 1234.5678
    const char* Date;    // 2024-03-05 14:07:09
    const char* Zero;
  } cases[] = {
      {"Currency", "$1,234.57 ", "$45,356.59 ", "$0.00 "},
      {"Euro Currency", "\u20ac 1,234.57 ", "\u20ac 45,356.59 ", "\u20ac 0.00 "},
      {"Fixed", "1234.57", "45356.59", "0.00"},
      {"Standard", "1,234.57", "45,356.59", "0.00"},
      {"Percent", "123456.78%", "4535658.83%", "0.00%"},
      {"Scientific", "1.23E+03", "4.54E+04", "0.00E+00"},
      {"General Number", "1234.5678", "45356.5882986111", "0"},
      {"General Date", "05/18/1903 13:37", "03/05/2024 14:07", "12/30/1899 00:00"},
      {"Long Date", "Monday, May 18, 1903", "Tuesday, March 05, 2024", "Saturday, December 30, 1899"},
      {"Medium Date", "18-May-03", "05-Mar-24", "30-Dec-99"},
      {"Short Date", "05/18/1903", "03/05/2024", "12/30/1899"},
      {"Long Time", "01:37:37 PM", "02:07:09 PM", "12:00:00 AM"},
      {"Medium Time", "01:37 PM", "02:07 PM", "12:00 AM"},
      {"Short Time", "13:37", "14:07", "00:00"},
      {"Yes/No", "Yes", "Yes", "No"},
      {"True/False", "True", "True", "False"},
      {"On/Off", "On", "On", "Off"},
      {"0", "1235", "45357", "0"},
      {"0.00", "1234.57", "45356.59", "0.00"},
      {"#,##0", "1,235", "45,357", "0"},
  };
  // Case i gets the style "s" plus i and the row i, whose three cells all use that style. The
  // checks below rely on this order to find a case by its row and a value by its column.
  std::string styles, rows;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string id = "s" + std::to_string(i);
    styles += "<Style ss:ID=\"" + id + "\"><NumberFormat ss:Format=\"" + cases[i].Name + "\"/></Style>";
    const std::string cell = "<Cell ss:StyleID=\"" + id + "\">";
    rows += "<Row>" + cell + "<Data ss:Type=\"Number\">1234.5678</Data></Cell>" + cell +
            "<Data ss:Type=\"DateTime\">2024-03-05T14:07:09.000</Data></Cell>" + cell +
            "<Data ss:Type=\"Number\">0</Data></Cell></Row>";
  }
  TsWorkbook book;
  Read(book, XmlDoc("<Styles>" + styles + "</Styles><Worksheet ss:Name=\"S\"><Table>" + rows +
                    "</Table></Worksheet>"));
  TsWorksheet& sheet = *book.GetFirstWorksheet();
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(sheet.ReadAsTextAt(i, 0), cases[i].Number);
    EXPECT_EQ(sheet.ReadAsTextAt(i, 1), cases[i].Date);
    EXPECT_EQ(sheet.ReadAsTextAt(i, 2), cases[i].Zero);
  }
}

TEST_F(XmlStyleTest, AlignmentFontNumberFormatAndProtection) {
  TsCellFormat fmt = StyleOf(
      "<Style ss:ID=\"c\"><Alignment ss:Rotate=\"45\" ss:WrapText=\"1\" "
      "ss:ReadingOrder=\"RightToLeft\"/><NumberFormat ss:Format=\"0.000\"/>"
      "<Protection ss:Protected=\"0\" x:HideFormula=\"1\"/></Style>");
  EXPECT_FALSE(fmt.UsedFormattingFields.Contains(uffTextRotation));
  EXPECT_TRUE(fmt.UsedFormattingFields.Contains(uffWordWrap));
  EXPECT_EQ(fmt.BiDiMode, bdRTL);
  EXPECT_EQ(fmt.NumberFormatStr, "0.000");
  EXPECT_EQ(fmt.NumberFormat, nfGeneral);
  // Protected 0 takes the lock away and HideFormula 1 adds the hiding of formulas, so just the
  // second flag may remain in the set.
  EXPECT_EQ(fmt.Protection, TsCellProtections{cpHideFormulas});
  EXPECT_TRUE(fmt.UsedFormattingFields.Contains(uffProtection));

  fmt = StyleOf(
      "<Style ss:ID=\"c\"><Alignment ss:VerticalText=\"0\"/><NumberFormat ss:Format=\"Percent\"/></Style>");
  EXPECT_EQ(fmt.TextRotation, rtStacked);
  EXPECT_EQ(fmt.NumberFormat, nfPercentage);
  // The name is replaced by the code it stands for, so the format string is 0.00% and no longer
  // the word Percent.
  EXPECT_EQ(fmt.NumberFormatStr, "0.00%");

  fmt = StyleOf("<Style ss:ID=\"c\"><NumberFormat ss:Format=\"General Date\"/></Style>");
  EXPECT_EQ(fmt.NumberFormat, nfShortDateTime);

  // Two styles with the same font element give two fonts.
  const int32_t before = TsWorkbook().GetFontCount();
  fmt = StyleOf(
      "<Style ss:ID=\"d\"><Font ss:Bold=\"1\"/></Style><Style ss:ID=\"c\"><Font ss:FontName=\"Courier\" "
      "ss:Size=\"12.5\" ss:Color=\"#00FF00\" ss:Italic=\"1\" ss:Underline=\"Single\"/></Style>");
  // Both styles add a font, including d, which no cell uses, hence two more than in an empty
  // workbook.
  EXPECT_EQ(FFontCount, before + 2);
  EXPECT_EQ(FFont.FontName, "Courier");
  EXPECT_FLOAT_EQ(FFont.Size, 12.5f);
  EXPECT_EQ(FFont.Color, 0x00FF00u);
  EXPECT_EQ(FFont.Style, (TsFontStyles{fssItalic, fssUnderline}));
}

TEST_F(XmlTest, StylesAreWrittenAsTheFormatSaysAndReadBack) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  TsCellFormat bold;
  InitFormatRecord(bold);
  // Name and size are those of the default font, so boldness is the one difference. That is why
  // the Font element expected below has ss:Bold and nothing else.
  bold.SetFont(FBook.AddFont(FBook.GetDefaultFont()->FontName, FBook.GetDefaultFont()->Size, {fssBold}, 0));
  TsCellFormat fill;
  InitFormatRecord(fill);
  fill.SetBackgroundColor(0x0000FF);
  TsCellFormat border;
  InitFormatRecord(border);
  // The second call adds to the first: the bottom and the top side are both expected in the
  // markup, each with its own colour and line style.
  border.SetBorders({cbSouth}, 0, lsThin);
  border.SetBorders({cbNorth}, 0x00FF00, lsHair);
  TsCellFormat open;
  InitFormatRecord(open);
  // An empty set means the cell is not locked. The field is set directly, without including
  // uffProtection, which matters for the comparison after reading back.
  open.Protection = {};
  open.HorAlignment = haRight;
  open.UsedFormattingFields.Include(uffHorAlign);
  // The cell count is taken before GetCell adds the new cell, so the formats land in columns 0 to
  // 3 in the order of this list. The checks after reading back use these column numbers.
  for (const TsCellFormat& f : {bold, fill, border, open})
    s->WriteCellFormat(s->GetCell(0, s->GetCellCount()), FBook.AddCellFormat(f));
  const std::string xml = Write(FBook);
  // Style IDs are the format index plus 61, so s62 is the first format added after the default one
  // at index 0.
  EXPECT_TRUE(Contains(xml,
                       "    <Style ss:ID=\"s62\">\r\n      <Alignment />\r\n      <Font ss:Bold=\"1\" />\r\n"
                       "    </Style>\r\n"));
  EXPECT_TRUE(Contains(xml, "<Interior ss:Color=\"#FF0000\" ss:Pattern=\"Solid\" />"));
  EXPECT_TRUE(Contains(xml,
                       "<Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\" "
                       "ss:Color=\"#000000\"/>"));
  // A hair line is written as Continuous without ss:Weight, the same form the reading test takes
  // as hair.
  EXPECT_TRUE(
      Contains(xml, "<Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Color=\"#00FF00\"/>"));
  EXPECT_TRUE(
      Contains(xml, "<Alignment ss:Horizontal=\"Right\" />\r\n      <Protection ss:Protected=\"0\" />"));
  // The first and last match being the same means one Protection element in the whole text:
  // formats with the default protection write none.
  EXPECT_EQ(xml.find("<Protection ss"), xml.rfind("<Protection ss"));

  TsWorkbook back;
  Read(back, xml);
  TsWorksheet& b = *back.GetFirstWorksheet();
  for (uint32_t col = 0; col < 4; ++col) {
    SCOPED_TRACE(col);
    TsCellFormat written = FBook.GetCellFormat(s->FindCell(0, col)->FormatIndex);
    TsCellFormat read = back.GetCellFormat(b.FindCell(0, col)->FormatIndex);
    // uffProtection is left out on both sides because reading a Protection element sets it, while
    // the format open was built without it. The protection itself is compared separately below.
    EXPECT_EQ(read.UsedFormattingFields - TsUsedFormattingFields{uffProtection},
              written.UsedFormattingFields - TsUsedFormattingFields{uffProtection});
    EXPECT_EQ(read.Border, written.Border);
    EXPECT_EQ(read.Background.FgColor, written.Background.FgColor);
    EXPECT_EQ(read.Protection, written.Protection);
    EXPECT_EQ(read.HorAlignment, written.HorAlignment);
  }
  // The font is looked up through the cell, as font indexes of two workbooks need not agree.
  EXPECT_TRUE(b.ReadCellFont(b.FindCell(0, 0))->Style.Contains(fssBold));
  EXPECT_EQ(b.ReadCellBorderStyle(b.FindCell(0, 2), cbNorth).LineStyle, lsHair);
}

}  // namespace
}  // namespace celvane::testing
