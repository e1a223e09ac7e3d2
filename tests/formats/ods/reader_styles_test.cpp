/*
 * Checks how styles of an ODS document become cell formats, fonts and sheet options. The fixture
 * reads a sheet whose only cell, A1, has the style ce1, then follows the cell's format index into
 * the workbook and the format's font index into its fonts. A test of cell styles therefore varies
 * just the definition of ce1, and of a parent style where inheritance matters. Colours are written
 * as #rrggbb but held with red in the lowest byte, so #ff0000 is 0x0000FF.
 */
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

// FBook holds the workbook of the latest read, since an index means something only in the workbook
// it comes from. The helpers return copies, so a format or font outlives the next read, which
// replaces FBook.
class OdsReaderStyles : public testing::OdsTest {
 protected:
  // The format of A1, a number cell of style ce1 defined by AAutomaticStyles.
  TsCellFormat FormatOfA1(const std::string& AAutomaticStyles, const std::string& AStyles = "") {
    FBook = ReadTable(
        "<table:table-row><table:table-cell table:style-name=\"ce1\" office:value-type=\"float\" "
        "office:value=\"1\"/></table:table-row>",
        AAutomaticStyles, AStyles);
    return *FBook->GetPointerToCellFormat(FBook->GetFirstWorksheet()->FindCell(0, 0)->FormatIndex);
  }
  TsFont FontOfA1(const std::string& AAutomaticStyles, const std::string& AStyles = "") {
    const int32_t index = FormatOfA1(AAutomaticStyles, AStyles).FontIndex;
    return *FBook->GetFont(index);
  }
  // AAttributes follows a closing quote directly and has to begin with a space.
  static std::string CellStyle(const std::string& AChildren, const std::string& AAttributes = "") {
    return "<style:style style:name=\"ce1\" style:family=\"table-cell\"" + AAttributes + ">" + AChildren +
           "</style:style>";
  }
  std::unique_ptr<TsWorkbook> FBook;
};

const char* const kDefaultStyle =
    "<style:style style:name=\"Default\" style:family=\"table-cell\"><style:text-properties "
    "style:font-name=\"Liberation Sans\" fo:font-size=\"11pt\"/></style:style>";

TEST_F(OdsReaderStyles, FontsBuildOnTheStyleTheyInheritFrom) {
  const std::string faces =
      "<office:font-face-decls><style:font-face style:name=\"Liberation Sans\" "
      "svg:font-family=\"&apos;Liberation Sans&apos;\"/></office:font-face-decls>";
  FBook = Read(Package(ContentXML("<table:table table:name=\"S\"/>"),
                       "<office:document-styles>" + faces + "<office:styles>" + kDefaultStyle +
                           "</office:styles></office:document-styles>"));
  // The style "Default" is the workbook's default font, its family without quotes.
  EXPECT_EQ(FBook->GetDefaultFont()->FontName, "Liberation Sans");
  EXPECT_EQ(FBook->GetDefaultFont()->Size, 11);

  // ce1 sets only the weight; the family comes from its parent.
  const TsFont bold = FontOfA1(
      CellStyle("<style:text-properties fo:font-weight=\"bold\"/>", " style:parent-style-name=\"Default\""),
      kDefaultStyle);
  EXPECT_TRUE(bold.Style.Contains(fssBold));
  EXPECT_EQ(bold.FontName, "Liberation Sans");
  // Without a parent, and without a style Default in the document, the family is Arial; just the
  // size is from ce1.
  const TsFont sized = FontOfA1(CellStyle("<style:text-properties fo:font-size=\"14pt\"/>"));
  EXPECT_EQ(sized.Size, 14);
  EXPECT_EQ(sized.FontName, "Arial");
  // "normal" clears what the parent style had.
  const std::string boldParent =
      "<style:style style:name=\"B\" style:family=\"table-cell\"><style:text-properties "
      "fo:font-weight=\"bold\" fo:font-style=\"italic\"/></style:style>";
  const TsFont normal = FontOfA1(
      CellStyle("<style:text-properties fo:font-weight=\"normal\"/>", " style:parent-style-name=\"B\""),
      boldParent);
  EXPECT_FALSE(normal.Style.Contains(fssBold));
  // The parent is bold and italic; ce1 speaks of the weight only, so italic stays.
  EXPECT_TRUE(normal.Style.Contains(fssItalic));
}

TEST_F(OdsReaderStyles, TextPositionsAndColours) {
  // The position may be a word or a percentage, whose sign decides: -33% is below the line and 0%
  // on it. The size after it may be left out, as in "sub".
  const std::pair<const char*, TsFontPosition> cases[] = {
      {"super 58%", fpSuperscript}, {"-33% 58%", fpSubscript}, {"0% 100%", fpNormal}, {"sub", fpSubscript}};
  for (const auto& [position, expected] : cases) {
    const TsFont font =
        FontOfA1(CellStyle(std::string("<style:text-properties style:text-position=\"") + position +
                           "\" fo:color=\"#ff0000\" style:text-underline-style=\"solid\" "
                           "style:text-line-through-style=\"none\"/>"));
    EXPECT_EQ(font.Position, expected) << position;
    EXPECT_EQ(font.Color, 0x0000FFu);
    EXPECT_TRUE(font.Style.Contains(fssUnderline));
    // The attribute is there, but none means no line.
    EXPECT_FALSE(font.Style.Contains(fssStrikeOut));
  }
}

TEST_F(OdsReaderStyles, BordersByWidthWordAndColour) {
  // A solid or dashed border gets its line style from width and word together: solid is thin at
  // 0.74pt and thick at 2.49pt, and dashed at 1.76pt is a medium dash. The left width is in cm to
  // cover a second unit.
  const TsCellFormat format = FormatOfA1(
      CellStyle("<style:table-cell-properties fo:border-top=\"0.74pt solid #000000\" "
                "fo:border-bottom=\"2.49pt solid #ff0000\" fo:border-left=\"0.06cm dotted\" "
                "fo:border-right=\"0.000cm none #c7c7c7\" style:diagonal-tl-br=\"1.76pt dashed #0000ff\"/>"));
  // The right border is left out: none means no border, even with a width and a colour given.
  EXPECT_EQ(format.Border, (TsCellBorders{cbNorth, cbSouth, cbWest, cbDiagDown}));
  EXPECT_EQ(format.BorderStyles[cbNorth].LineStyle, lsThin);
  EXPECT_EQ(format.BorderStyles[cbNorth].Color, 0u);
  EXPECT_EQ(format.BorderStyles[cbSouth].LineStyle, lsThick);
  EXPECT_EQ(format.BorderStyles[cbSouth].Color, 0x0000FFu);
  // 0.06cm is about 1.7pt, yet dotted gives a hair line: here the word decides.
  EXPECT_EQ(format.BorderStyles[cbWest].LineStyle, lsHair);
  EXPECT_EQ(format.BorderStyles[cbDiagDown].LineStyle, lsMediumDash);

  const TsCellFormat all =
      FormatOfA1(CellStyle("<style:table-cell-properties fo:border=\"0.06pt double #00ff00\"/>"));
  // fo:border stands for the four sides and leaves the diagonals alone.
  EXPECT_EQ(all.Border, (TsCellBorders{cbNorth, cbWest, cbEast, cbSouth}));
  EXPECT_EQ(all.BorderStyles[cbEast].LineStyle, lsDouble);
}

TEST_F(OdsReaderStyles, CellPropertiesAndAlignment) {
  const TsCellFormat format = FormatOfA1(
      CellStyle("<style:table-cell-properties fo:background-color=\"#00ff00\" fo:wrap-option=\"wrap\" "
                "style:rotation-angle=\"90\" style:vertical-align=\"middle\" style:cell-protect=\"protected "
                "formula-hidden\" "
                "style:print-content=\"false\" style:repeat-content=\"true\"/><style:paragraph-properties "
                "fo:text-align=\"center\" style:writing-mode=\"rl-tb\"/>"));
  EXPECT_EQ(format.Background.Style, fsSolidFill);
  EXPECT_EQ(format.Background.BgColor, 0x00FF00u);
  EXPECT_EQ(format.TextRotation, rt90DegreeCounterClockwiseRotation);
  EXPECT_EQ(format.VertAlignment, vaCenter);
  EXPECT_EQ(format.Protection, (TsCellProtections{cpLockCell, cpHideFormulas}));
  // Repeated content makes the alignment "filled" whatever the paragraph says.
  EXPECT_EQ(format.HorAlignment, haFilled);
  EXPECT_EQ(format.BiDiMode, bdRTL);
  // The intersection drops fields not listed, so the check asks for these eight at least and lets
  // others pass.
  EXPECT_TRUE((format.UsedFormattingFields *
               TsUsedFormattingFields{uffBackground, uffWordWrap, uffTextRotation, uffVertAlign,
                                      uffProtection, uffDoNotPrint, uffHorAlign, uffBiDi}) ==
              (TsUsedFormattingFields{uffBackground, uffWordWrap, uffTextRotation, uffVertAlign,
                                      uffProtection, uffDoNotPrint, uffHorAlign, uffBiDi}));

  const TsCellFormat locked = FormatOfA1(CellStyle("<style:table-cell-properties fo:wrap-option=\"wrap\"/>"));
  // A style that does not mention protection leaves the field unused, while the cell still has the
  // default of being locked.
  EXPECT_FALSE(locked.UsedFormattingFields.Contains(uffProtection));
  EXPECT_EQ(locked.Protection, TsCellProtections{cpLockCell});
}

TEST_F(OdsReaderStyles, TableStylesGiveDirectionVisibilityAndTabColour) {
  FBook = Read(Package(
      ContentXML("<table:table table:name=\"A\" table:style-name=\"ta1\"/>"
                 "<table:table table:name=\"B\" table:style-name=\"ta2\"/>",
                 "<style:style style:name=\"ta1\" style:family=\"table\"><style:table-properties "
                 "table:display=\"false\" tableooo:tab-color=\"#ff0000\" style:writing-mode=\"rl-tb\"/>"
                 "</style:style><style:style style:name=\"ta2\" style:family=\"table\">"
                 "<style:table-properties/></style:style>")));
  const TsWorksheet* a = FBook->GetWorksheetByIndex(0);
  const TsWorksheet* b = FBook->GetWorksheetByIndex(1);
  EXPECT_TRUE(a->Options().Contains(soHidden));
  EXPECT_EQ(a->TabColor(), 0x0000FFu);
  EXPECT_EQ(a->BiDiMode(), bdRTL);
  // ta2 has no properties, so B shows the defaults, and nothing of A's style may reach it.
  EXPECT_FALSE(b->Options().Contains(soHidden));
  EXPECT_EQ(b->TabColor(), scNotDefined);
  EXPECT_EQ(b->BiDiMode(), bdLTR);
}

}  // namespace
}  // namespace celvane
