/*
 * Checks how cell formats and fonts turn into the automatic styles of content.xml, and how the
 * default style and the font faces are written. A test fills in a format and adds it to the
 * workbook, and the index it gets makes the name of the style to look for. The workbook is written
 * anew for each look-up, so formats added in between are included. Expected strings are pieces of
 * XML, in which the order of the attributes matters.
 */
#include "model/dozUtils.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

class OdsWriterStyles : public testing::OdsTest {
 protected:
  OdsWriterStyles() { FSheet = FBook.AddWorksheet("Sheet1"); }
  // The automatic style of content.xml named AName.
  std::string Style(const std::string& AName) {
    const std::string content = Content(FBook);
    // The closing quote belongs to the search, or "ce1" would also find "ce10".
    const size_t start = content.find("<style:style style:name=\"" + AName + "\"");
    if (start == std::string::npos) return {};
    // 14 is the length of "</style:style>", so the end tag is part of the result.
    return content.substr(start, content.find("</style:style>", start) + 14 - start);
  }
  // The style is expected even though no cell uses the format. The format is taken by value, so a
  // test can go on changing its own and add it again as another one.
  std::string StyleOfFormat(TsCellFormat AFormat) {
    return Style("ce" + std::to_string(FBook.AddCellFormat(AFormat)));
  }
  static TsCellFormat Plain() {
    TsCellFormat format;
    // Gives the record a defined start, so that a test only sets the fields it is about.
    InitFormatRecord(format);
    return format;
  }

  TsWorkbook FBook;
  TsWorksheet* FSheet;
};

TEST_F(OdsWriterStyles, TheDefaultFormatIsACellStyleToo) {
  // No format has been added here: ce0 is there from the start, and states its cell protection
  // outright.
  EXPECT_EQ(Style("ce0"),
            "<style:style style:name=\"ce0\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
            "<style:table-cell-properties style:cell-protect=\"protected\" /></style:style>");
  EXPECT_NE(
      Part(Write(FBook), "styles.xml")
          .find("<style:style style:name=\"Default\" style:family=\"table-cell\"><style:text-properties "
                "style:font-name=\"Arial\" fo:font-size=\"10.0pt\" /></style:style>"),
      std::string::npos);
}

TEST_F(OdsWriterStyles, BordersBySideWithTheLineWidthsOfDoubleLines) {
  TsCellFormat format = Plain();
  format.UsedFormattingFields.Include(uffBorder);
  format.Border = {cbNorth, cbSouth, cbDiagUp};
  // Colours hold red in the lowest byte, so 0x0000FF is written as #ff0000.
  format.BorderStyles[cbNorth] = {lsDouble, 0x0000FF};
  format.BorderStyles[cbSouth] = {lsMediumDash, 0};
  format.BorderStyles[cbDiagUp] = {lsHair, 0x00FF00};
  // The sides come in the order bottom, left, right, top, and those without a border say "none".
  // Only the double line has the extra attribute with its three widths: line, gap, line. The
  // rising diagonal runs from bottom left to top right, hence bl-tr.
  EXPECT_NE(
      StyleOfFormat(format).find(
          "<style:table-cell-properties fo:border-bottom=\"1.76pt dashed #000000\" fo:border-left=\"none\" "
          "fo:border-right=\"none\" fo:border-top=\"0.74pt double-thin #ff0000\" "
          "style:border-linewidth-top=\"0.002cm 0.035cm 0.002cm\" style:diagonal-bl-tr=\"0.74pt dotted "
          "#00ff00\" "),
      std::string::npos);
}

TEST_F(OdsWriterStyles, PatternedFillsBecomeTheirMixedColour) {
  TsCellFormat gray = Plain();
  gray.UsedFormattingFields.Include(uffBackground);
  // The pattern is written as a single colour. Half black on a transparent ground, which counts as
  // white, gives 255 / 2 = 127.5, rounded up to 128 or 80 in hexadecimal.
  gray.Background = {fsGray50, 0x000000, scTransparent};
  EXPECT_NE(StyleOfFormat(gray).find("fo:background-color=\"#808080\" "), std::string::npos);
  TsCellFormat solid = Plain();
  solid.UsedFormattingFields.Include(uffBackground);
  // A solid fill takes its foreground colour unmixed. Red and green are full and blue is zero, so
  // the bytes turn round to #ffff00.
  solid.Background = {fsSolidFill, 0x00FFFF, scTransparent};
  EXPECT_NE(StyleOfFormat(solid).find("fo:background-color=\"#ffff00\" "), std::string::npos);
}

TEST_F(OdsWriterStyles, AlignmentRotationWrapProtectionAndPrintPieces) {
  TsCellFormat format = Plain();
  format.UsedFormattingFields = {uffHorAlign,     uffVertAlign,  uffWordWrap,
                                 uffTextRotation, uffDoNotPrint, uffBiDi};
  // There is no text-align value for filling: it becomes repeat-content, with the text aligned to
  // the start.
  format.HorAlignment = haFilled;
  format.VertAlignment = vaCenter;
  // The file counts angles anticlockwise, so 90 degrees clockwise is 360 - 90 = 270.
  format.TextRotation = rt90DegreeClockwiseRotation;
  format.BiDiMode = bdRTL;
  // Protection is written although the set of used fields above has no entry for it. The
  // print-content attribute is the other way round: its flag alone is enough, with no value to
  // set.
  format.Protection = {cpLockCell, cpHideFormulas};
  EXPECT_NE(
      StyleOfFormat(format).find(
          "<style:table-cell-properties fo:wrap-option=\"wrap\" style:rotation-angle=\"270\" "
          "style:vertical-align=\"middle\" style:print-content=\"false\" style:cell-protect=\"protected "
          "formula-hidden\" style:repeat-content=\"true\" /><style:paragraph-properties "
          "fo:text-align=\"start\" "
          "style:writing-mode=\"rl-tb\" />"),
      std::string::npos);
  format.HorAlignment = haDistributed;
  // An empty set is written as "none", not left out.
  format.Protection = {};
  EXPECT_NE(StyleOfFormat(format).find("fo:text-align=\"justify\" css3t:text-justify=\"distribute\" "),
            std::string::npos);
  EXPECT_NE(StyleOfFormat(format).find("style:cell-protect=\"none\" "), std::string::npos);
}

TEST_F(OdsWriterStyles, FontPropertiesAndFontFaces) {
  // The lower-case name is on purpose: it differs from the default font's "Arial" only in case,
  // which the font faces at the end rely on.
  const int32_t fancy =
      FBook.AddFont("arial", 12, {fssBold, fssItalic, fssUnderline, fssStrikeOut}, 0x0000FF, fpSuperscript);
  const int32_t plain = FBook.AddFont("Courier", 9, {}, 0);
  TsCellFormat format = Plain();
  format.UsedFormattingFields.Include(uffFont);
  format.FontIndex = fancy;
  EXPECT_NE(
      StyleOfFormat(format).find(
          "<style:text-properties style:font-name=\"arial\" fo:font-size=\"12.0pt\" "
          "style:font-size-asian=\"12.0pt\" style:font-size-complex=\"12.0pt\" fo:font-weight=\"bold\" "
          "style:font-weight-asian=\"bold\" style:font-weight-complex=\"bold\" fo:font-style=\"italic\" "
          "style:font-style-asian=\"italic\" style:font-style-complex=\"italic\" "
          "style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
          "style:text-underline-color=\"font-color\" style:text-line-through-style=\"solid\" "
          "style:text-position=\"super 58%\" fo:color=\"#ff0000\" />"),
      std::string::npos);
  // The default font's colour is not repeated.
  format.FontIndex = plain;
  // Courier has colour 0 like the default font, so a different name and size alone must not bring
  // in a colour.
  EXPECT_EQ(StyleOfFormat(format).find("fo:color"), std::string::npos);
  // "Arial" (the default font) and "arial" are one face.
  const std::string content = Content(FBook);
  EXPECT_NE(content.find("<style:font-face style:name=\"Arial\" svg:font-family=\"Arial\" />"),
            std::string::npos);
  // Only the list of faces is meant. The cell style keeps its own spelling in style:font-name,
  // which this search does not match.
  EXPECT_EQ(content.find("style:name=\"arial\""), std::string::npos);
}

}  // namespace
}  // namespace celvane
