/*
 * Builds small styles.xml parts, reads them as workbooks and checks the cell formats that result.
 * ReadStyles makes a sheet whose cell in column n uses xf n, so a test reaches the format of an xf
 * through Format(n) and its font through Font(n), both of which need a read first. The last two
 * tests fill their own fixture: one needs the reader object itself for its list of differential
 * formats, the other a workbook without a styles part.
 */
#include <gtest/gtest.h>

#include "formats/ooxml/xlsxooxml_reader.h"
#include "model/dozColors.h"
#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {
namespace {

// One cell per xf of the given cellXfs, in column order.
class OoxmlStylesTest : public OoxmlTest {
 protected:
  // For i = 2 the loop writes cell C1 with s="2". The column is a single letter counted up from A,
  // so AXfCount must not go beyond 26. An empty ATheme adds no theme part.
  void ReadStyles(const std::string& AStyleChildren, int32_t AXfCount, const std::string& ATheme = "") {
    std::string row = "<row r=\"1\">";
    for (int32_t i = 0; i < AXfCount; ++i)
      row += "<c r=\"" + std::string(1, static_cast<char>('A' + i)) + "1\" s=\"" + std::to_string(i) +
             "\"><v>1</v></c>";
    row += "</row>";
    TXlsxFixture fixture;
    fixture.Sheets = {{"S", SheetDataXml(row)}};
    fixture.Parts["xl/styles.xml"] = "<styleSheet " + kMainNs + ">" + AStyleChildren + "</styleSheet>";
    if (!ATheme.empty()) fixture.Parts["xl/theme/theme1.xml"] = ATheme;
    Read(fixture.Zip());
  }
  // The pointers are followed unchecked, so ACol must be below the AXfCount of the latest
  // ReadStyles.
  const TsCellFormat& Format(uint32_t ACol) {
    return *FBook.GetPointerToCellFormat(Sheet().FindCell(0, ACol)->FormatIndex);
  }
  // This is the font the cell ends up with after style and apply flags are taken into account,
  // which may differ from the fontId written in the xf.
  const TsFont& Font(uint32_t ACol) { return *FBook.GetFont(Format(ACol).FontIndex); }
};

// The scheme lists dk1, lt1, dk2, lt2, but the theme numbers in cell styles swap each pair: 0 is
// lt1, 1 is dk1, 2 is lt2 and 3 is dk2. The dark colour dk1 is a system colour, whose value stands
// in lastClr.
const std::string kTheme =
    R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements>)"
    R"(<a:clrScheme name="t"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)"
    R"(<a:lt1><a:srgbClr val="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="1F497D"/></a:dk2>)"
    R"(<a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1>)"
    R"(</a:clrScheme></a:themeElements></a:theme>)";

TEST_F(OoxmlStylesTest, FontsWithTheirColours) {
  ReadStyles(
      "<fonts><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
      "<font><b val=\"0\"/><i/><u val=\"double\"/><strike val=\"false\"/><color indexed=\"10\"/></font>"
      "<font><b/><vertAlign val=\"superscript\"/><color theme=\"1\" tint=\"0.5\"/></font>"
      "<font><color indexed=\"64\"/></font><font><color indexed=\"65\"/></font>"
      "<font><color theme=\"0\"/></font><font><color theme=\"3\"/></font><font><color "
      "rgb=\"FF00FF00\"/></font><font><u val=\"none\"/></font></fonts>"
      "<cellXfs><xf fontId=\"0\"/><xf fontId=\"1\" applyFont=\"1\"/><xf fontId=\"2\"/><xf fontId=\"3\"/>"
      "<xf fontId=\"4\"/><xf fontId=\"5\"/><xf fontId=\"6\"/><xf fontId=\"7\"/><xf fontId=\"1\" "
      "applyFont=\"0\"/><xf fontId=\"8\"/>"
      "</cellXfs>",
      10, kTheme);
  // The first font of the list becomes the workbook's default font.
  EXPECT_EQ(FBook.GetDefaultFont()->FontName, "Calibri");
  EXPECT_EQ(FBook.GetDefaultFont()->Size, 11);
  // An element without val, like the italic one, switches its style on, while val="0" or "false"
  // leaves it off.
  EXPECT_EQ(Font(1).Style, (TsFontStyles{fssItalic, fssUnderline}));
  EXPECT_EQ(Font(1).Color, 0x0000FFu);  // palette entry 10 is red
  EXPECT_EQ(Font(2).Style, TsFontStyles{fssBold});
  EXPECT_EQ(Font(2).Position, fpSuperscript);
  // The expected value comes from TintedColor too, so this checks that the theme colour and the
  // tint are found and combined, not the tint formula.
  EXPECT_EQ(Font(2).Color, TintedColor(0x000000, 0.5));  // theme 1 is dk1
  // Indexes 64 and 65 are the system's text and background colours, here black and white.
  EXPECT_EQ(Font(3).Color, 0u);
  EXPECT_EQ(Font(4).Color, 0xFFFFFFu);
  EXPECT_EQ(Font(5).Color, 0xFFFFFFu);  // theme 0 is lt1
  // Colours are held with red in the lowest byte, so 1F497D in the file reads 0x7D491F here. The
  // leading alpha byte of an rgb value is dropped, as the next check shows.
  EXPECT_EQ(Font(6).Color, 0x7D491Fu);  // theme 3 is dk2
  EXPECT_EQ(Font(7).Color, 0x00FF00u);
  // This xf names the bold-off italic font 1 but says applyFont="0", and there is no cell style to
  // take a font from, so none is recorded.
  EXPECT_FALSE(Format(8).UsedFormattingFields.Contains(uffFont));
  EXPECT_FALSE(Font(9).Style.Contains(fssUnderline));
}

TEST_F(OoxmlStylesTest, UnderlinesOfEveryKind) {
  ReadStyles(
      "<fonts><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><u/></font>"
      "<font><u val=\"double\"/></font><font><u val=\"singleAccounting\"/></font>"
      "<font><u val=\"doubleAccounting\"/></font><font><u val=\"none\"/></font></fonts>"
      "<cellXfs><xf fontId=\"1\"/><xf fontId=\"2\"/><xf fontId=\"3\"/><xf fontId=\"4\"/><xf fontId=\"5\"/>"
      "<xf fontId=\"2\" borderId=\"0\"/></cellXfs>",
      6);
  // Column n uses font n + 1, as font 0 is the default, so the kinds follow the order of the fonts
  // in the XML. The first of them has no val, which means a single line.
  const TsUnderlineKind kinds[] = {ukSingle, ukDouble, ukSingleAccounting, ukDoubleAccounting};
  for (uint32_t col = 0; col < 4; ++col) {
    EXPECT_TRUE(Font(col).Style.Contains(fssUnderline)) << col;
    EXPECT_EQ(Font(col).Underline, kinds[col]) << col;
  }
  EXPECT_FALSE(Font(4).Style.Contains(fssUnderline));
  // Two formats of one double-underlined font share the workbook's font.
  EXPECT_EQ(Format(5).FontIndex, Format(1).FontIndex);
}

TEST_F(OoxmlStylesTest, FillsBordersAlignmentAndProtection) {
  ReadStyles(
      "<fills><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
      "patternType=\"gray125\"/></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/><bgColor "
      "indexed=\"64\"/></patternFill></fill>"
      "<fill><patternFill><fgColor rgb=\"FF00FF00\"/></patternFill></fill>"
      "<fill><patternFill patternType=\"darkGrid\"/></fill></fills>"
      "<borders><border/><border diagonalDown=\"1\"><left style=\"thick\"><color rgb=\"FF0000FF\"/></left>"
      "<right style=\"none\"/><diagonal style=\"dashed\"/></border></borders>"
      "<cellXfs><xf/><xf fillId=\"2\" borderId=\"1\"/><xf fillId=\"3\"/><xf fillId=\"4\"/>"
      "<xf applyAlignment=\"1\" applyProtection=\"1\"><alignment horizontal=\"center\" vertical=\"top\" "
      "wrapText=\"1\" textRotation=\"255\" readingOrder=\"2\"/><protection locked=\"0\" hidden=\"1\"/></xf>"
      "<xf><alignment horizontal=\"center\"/></xf><xf fillId=\"99\" borderId=\"99\" "
      "fontId=\"99\"/></cellXfs>",
      7);
  const TsCellFormat& solid = Format(1);
  EXPECT_EQ(solid.Background.Style, fsSolidFill);
  EXPECT_EQ(solid.Background.FgColor, 0x0000FFu);
  // A side with style "none" adds no border, so the right side is missing from the set. The
  // diagonal line has one style for both directions, and only diagonalDown is set, so only that
  // direction appears.
  EXPECT_EQ(solid.Border, (TsCellBorders{cbWest, cbDiagDown}));
  EXPECT_EQ(solid.BorderStyles[cbWest].LineStyle, lsThick);
  EXPECT_EQ(solid.BorderStyles[cbWest].Color, 0xFF0000u);
  EXPECT_EQ(solid.BorderStyles[cbDiagDown].LineStyle, lsDashed);
  // A pattern without type and an unknown pattern give no background.
  EXPECT_FALSE(Format(2).UsedFormattingFields.Contains(uffBackground));
  EXPECT_FALSE(Format(3).UsedFormattingFields.Contains(uffBackground));
  const TsCellFormat& aligned = Format(4);
  EXPECT_EQ(aligned.HorAlignment, haCenter);
  EXPECT_EQ(aligned.VertAlignment, vaTop);
  // A rotation of 255 is no angle but the mark for stacked letters, and readingOrder 2 means right
  // to left.
  EXPECT_EQ(aligned.TextRotation, rtStacked);
  EXPECT_EQ(aligned.BiDiMode, bdRTL);
  EXPECT_TRUE(aligned.UsedFormattingFields.Contains(uffWordWrap));
  // locked="0" takes the lock away and hidden="1" adds the hiding of formulas, so just one item is
  // left.
  EXPECT_EQ(aligned.Protection, TsCellProtections{cpHideFormulas});
  EXPECT_TRUE(aligned.UsedFormattingFields.Contains(uffProtection));
  // An alignment without applyAlignment still aligns.
  EXPECT_EQ(Format(5).HorAlignment, haCenter);
  // Ids beyond the end of the lists must not be followed. The cell falls back to format 0 and the
  // read goes on.
  EXPECT_EQ(Sheet().FindCell(0, 6)->FormatIndex, 0);
}

// A cell's xf gives the parts it names unless its flag says "0"; the others come from its cell
// style in cellStyleXfs.
TEST_F(OoxmlStylesTest, CellXfsTakeWhatTheyDoNotGiveFromTheirStyle) {
  ReadStyles(
      "<fonts><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"11\"/>"
      "<name val=\"Calibri\"/></font></fonts>"
      "<fills><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
      "</fill><fill><patternFill patternType=\"solid\"><fgColor "
      "rgb=\"FFFF0000\"/></patternFill></fill></fills>"
      "<borders><border/><border><left style=\"thin\"/></border></borders>"
      "<cellStyleXfs><xf/><xf fontId=\"1\" fillId=\"2\" borderId=\"1\"><alignment horizontal=\"center\" "
      "wrapText=\"1\"/><protection locked=\"0\"/></xf></cellStyleXfs>"
      "<cellXfs><xf xfId=\"1\"/>"
      "<xf xfId=\"1\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyFont=\"0\" applyFill=\"0\" "
      "applyBorder=\"0\" applyAlignment=\"0\"><alignment horizontal=\"right\"/></xf>"
      "<xf xfId=\"1\" fontId=\"0\" fillId=\"0\" borderId=\"0\"><alignment horizontal=\"right\"/></xf>"
      "<xf numFmtId=\"10\"><alignment vertical=\"center\" wrapText=\"1\" textRotation=\"90\"/>"
      "<protection hidden=\"1\"/></xf></cellXfs>",
      4);
  // Each case holds what one column must show. The style gives bold, a fill, a left border,
  // centred wrapped text and no lock.
  struct Case {
    bool Bold, Filled, Bordered;
    TsHorAlignment Hor;
    bool Wrapped;
    TsCellProtections Protection;
  };
  // Alignment is taken as a whole: the third xf has its own without wrapText, so the style's
  // wrapping does not come through. In the second, the same right alignment is ignored because
  // applyAlignment is "0". The last xf gives only hidden="1", and cells are locked by default, so
  // both items are expected.
  const Case cases[] = {
      {true, true, true, haCenter, true, {}},     // names nothing: all the style's
      {true, true, true, haCenter, true, {}},     // says "0" to each part
      {false, false, false, haRight, false, {}},  // its own parts, the style's protection
      {false, false, false, haDefault, true, {cpLockCell, cpHideFormulas}},  // no style
  };
  for (uint32_t col = 0; col < 4; ++col) {
    const Case& c = cases[col];
    const TsCellFormat& fmt = Format(col);
    EXPECT_EQ(Font(col).Style.Contains(fssBold), c.Bold) << col;
    EXPECT_EQ(fmt.UsedFormattingFields.Contains(uffBackground), c.Filled) << col;
    EXPECT_EQ(fmt.Border.Contains(cbWest), c.Bordered) << col;
    EXPECT_EQ(fmt.HorAlignment, c.Hor) << col;
    EXPECT_EQ(fmt.UsedFormattingFields.Contains(uffWordWrap), c.Wrapped) << col;
    EXPECT_EQ(fmt.Protection, c.Protection) << col;
  }
  EXPECT_EQ(Format(3).VertAlignment, vaCenter);
  EXPECT_EQ(Format(3).TextRotation, rt90DegreeCounterClockwiseRotation);
  // Id 10 is a built-in format and works without a numFmts entry.
  EXPECT_EQ(Format(3).NumberFormatStr, "0.00%");
}

TEST_F(OoxmlStylesTest, NumberFormatsByIdAndTheirDates) {
  // The ids are chosen to be awkward: one is very large, so ids cannot serve as positions in a
  // list, and id 2 is built in but given a new code here.
  ReadStyles(
      "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.000\"/><numFmt numFmtId=\"2000000000\" "
      "formatCode=\"yyyy-mm-dd\"/><numFmt numFmtId=\"2\" formatCode=\"0.0\"/></numFmts>"
      "<cellXfs><xf numFmtId=\"164\"/><xf numFmtId=\"2000000000\"/><xf numFmtId=\"2\"/>"
      "<xf numFmtId=\"164\" applyNumberFormat=\"0\"/><xf numFmtId=\"1000\"/></cellXfs>",
      5);
  EXPECT_EQ(Format(0).NumberFormatStr, "0.000");
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 0), "1.000");
  // The value in the file is the plain number 1. Its date format alone makes it a date cell.
  EXPECT_EQ(Sheet().FindCell(0, 1)->ContentType, cctDateTime);
  // The file's own code for id 2 wins; the built-in 0.00 would show 1.00.
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 2), "1.0");
  EXPECT_FALSE(Format(3).UsedFormattingFields.Contains(uffNumberFormat));
  // Id 1000 is neither built in nor declared, so the cell gets no number format and no error is
  // raised.
  EXPECT_FALSE(Format(4).UsedFormattingFields.Contains(uffNumberFormat));
}

TEST_F(OoxmlStylesTest, DifferentialFormatsKeepTheirPositions) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"S", SheetXml("")}};
  fixture.Parts["xl/styles.xml"] =
      "<styleSheet " + kMainNs +
      "><dxfs count=\"3\"><dxf><font><b val=\"0\"/><color rgb=\"FFFF0000\"/></font>"
      "<fill><patternFill><bgColor rgb=\"FF00FF00\"/></patternFill></fill></dxf><dxf/>"
      "<dxf><numFmt numFmtId=\"170\" formatCode=\"0.0%\"/></dxf></dxfs></styleSheet>";
  fixture.Parts["xl/worksheets/sheet1.xml"] = SheetXml("");
  TsWorkbook book;
  book.SetOptions({});
  TMemoryStream stream(fixture.Zip());
  // The reader's own list is what conditional formats will refer to.
  TsSpreadOOXMLReader probe(&book);
  probe.ReadFromStream(stream, "", {});
  const auto& list = probe.DifferentialFormatList();
  // The ASSERT ends the test on a wrong size, before the entries below are indexed.
  ASSERT_EQ(list.size(), 3u);
  const TsCellFormat& first = *book.GetPointerToCellFormat(list[0].CellFormatIndex);
  EXPECT_TRUE(book.GetFont(first.FontIndex)->Style.Contains(fssBold));
  EXPECT_EQ(first.Background.Style, fsSolidFill);
  EXPECT_EQ(first.Background.BgColor, 0x00FF00u);
  // Without a pattern type a rule's fill is its bgColor.
  EXPECT_EQ(first.Background.FgColor, 0x00FF00u);
  // An empty dxf still takes its place, with format 0. Rules refer to these formats by position,
  // so dropping it would move the percent format from 2 to 1.
  EXPECT_EQ(list[1].CellFormatIndex, 0);
  EXPECT_TRUE(
      book.GetPointerToCellFormat(list[2].CellFormatIndex)->UsedFormattingFields.Contains(uffNumberFormat));
}

TEST_F(OoxmlStylesTest, WithoutStylesIndexedColoursAreBlack) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"S", SheetXml("<sheetPr><tabColor indexed=\"10\"/></sheetPr>")}};
  Read(fixture.Zip());
  // Index 10 is red in FontsWithTheirColours, but this fixture is given no styles part, so the
  // same index yields 0.
  EXPECT_EQ(Sheet().TabColor(), 0u);
}

}  // namespace
}  // namespace celvane::testing
