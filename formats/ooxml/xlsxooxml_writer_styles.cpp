/*
 * Builds the styles part of an xlsx package from the workbook's cell formats, fonts and number
 * formats. The list methods first gather the distinct fills, the distinct borders and the formats
 * used by conditional cell rules. WriteStyles then writes these tables, and the xf records refer
 * to their entries by position. The place of an entry in a list is therefore its id in the file,
 * and each writer has to keep list order. The lists must be filled before WriteStyles runs and the
 * cell formats must not change in between, because WriteStyle looks its ids up again in the same
 * lists.
 */
#include <algorithm>

#include "formats/ooxml/xlsxooxml_writer.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// A fgColor or bgColor element.
void WriteFillColor(TXMLTextWriter& AOut, std::string_view AName, TsColor AColor) {
  AOut.StartElement(AName);
  // A transparent colour has no rgb value to write, so it becomes the automatic colour.
  if (AColor == scTransparent)
    AOut.AttributeRaw("auto", "1");
  else
    AOut.AttributeRaw("rgb", TsWriterText(ColorToExcelStr(AColor)));
  AOut.EndElement();
}

// The patternFill element of a fill.
void WritePatternFill(TXMLTextWriter& AOut, const TsFillPattern& AFill) {
  // SpreadsheetML expects fgColor before bgColor, so the two calls keep this order.
  AOut.StartElement("patternFill");
  AOut.AttributeRaw("patternType", FillPatternNames[AFill.Style]);
  WriteFillColor(AOut, "fgColor", AFill.FgColor);
  WriteFillColor(AOut, "bgColor", AFill.BgColor);
  AOut.EndElement();
}

}  // namespace

// ------------------------------------------------------------ lists

void TsSpreadOOXMLWriter::ListAllFills() {
  // The two null slots stand for the fills none and gray125, which WriteFillList writes as fixed
  // text. They keep list index and fillId equal: the first background found in the workbook lands
  // in slot 2 and gets fillId 2.
  FFillList.assign(2, nullptr);
  for (int32_t i = 0; i < FWorkbook->GetNumCellFormats(); ++i) {
    const TsCellFormat* fmt = FWorkbook->GetPointerToCellFormat(i);
    // Formats without a background yield 0 here and so add nothing; only -1, a background not yet
    // listed, adds an entry.
    if (FindFillInList(fmt) == -1) FFillList.push_back(fmt);
  }
}

// Works like ListAllFills with one reserved slot: the null entry 0 is the empty border that
// WriteBorderList writes first, so the first real border gets borderId 1.
void TsSpreadOOXMLWriter::ListAllBorders() {
  FBorderList.assign(1, nullptr);
  for (int32_t i = 0; i < FWorkbook->GetNumCellFormats(); ++i) {
    const TsCellFormat* fmt = FWorkbook->GetPointerToCellFormat(i);
    if (FindBorderInList(fmt) == -1) FBorderList.push_back(fmt);
  }
}

// Collects cell format indexes in the order in which the rules first use them. The position in
// this list, not the cell format index, is the number of the dxf record: rules with the formats 7,
// 4, 7 give the list 7, 4, and format 4 becomes dxf 1.
void TsSpreadOOXMLWriter::ListAllDifferentialFormats() {
  FDifferentialFormatIndexList.clear();
  for (int32_t i = 0; i < FWorkbook->GetNumConditionalFormats(); ++i) {
    const TsConditionalFormat* cf = FWorkbook->GetConditionalFormat(i);
    for (int32_t r = 0; r < cf->RulesCount(); ++r) {
      // Rules of other classes give a null pointer here and are passed over.
      const auto* rule = dynamic_cast<const TsCFCellRule*>(cf->GetRule(r));
      if (!rule) continue;
      if (std::find(FDifferentialFormatIndexList.begin(), FDifferentialFormatIndexList.end(),
                    rule->FormatIndex) == FDifferentialFormatIndexList.end())
        FDifferentialFormatIndexList.push_back(rule->FormatIndex);
    }
  }
}

// Returns the fillId for a format: 0 if it uses no background, the index of an entry with the same
// style and both colours, or -1 if there is none. ListAllFills relies on -1 to add an entry, while
// WriteStyle turns it into 0.
int32_t TsSpreadOOXMLWriter::FindFillInList(const TsCellFormat* AFormat) const {
  if (!AFormat->UsedFormattingFields.Contains(uffBackground)) return 0;
  for (size_t i = 1; i < FFillList.size(); ++i) {
    const TsCellFormat* entry = FFillList[i];
    // The reserved slots are null, so this test has to come before the entry's background is read.
    if (!entry || !entry->UsedFormattingFields.Contains(uffBackground)) continue;
    if (entry->Background.Style == AFormat->Background.Style &&
        entry->Background.FgColor == AFormat->Background.FgColor &&
        entry->Background.BgColor == AFormat->Background.BgColor)
      return static_cast<int32_t>(i);
  }
  return -1;
}

// Returns the borderId, with 0 for a format that uses no border and -1 for a border not listed.
// The search starts at slot 0, so SameCellBorders gets a null first argument there and has to cope
// with it.
int32_t TsSpreadOOXMLWriter::FindBorderInList(const TsCellFormat* AFormat) const {
  if (!AFormat->UsedFormattingFields.Contains(uffBorder)) return 0;
  for (size_t i = 0; i < FBorderList.size(); ++i)
    if (SameCellBorders(FBorderList[i], AFormat)) return static_cast<int32_t>(i);
  return -1;
}

// ------------------------------------------------------------ styles.xml

namespace {

// An element such as b or i without a val attribute means that the property is on.
void WriteEmptyElement(TXMLTextWriter& AOut, std::string_view AName) {
  AOut.StartElement(AName);
  AOut.EndElement();
}

// The value goes out through AttributeRaw. The callers here pass number text or fixed words only;
// the font name, which is free text, is written with Attribute instead.
void WriteValElement(TXMLTextWriter& AOut, std::string_view AName, std::string_view AValue) {
  AOut.StartElement(AName);
  AOut.AttributeRaw("val", TsWriterText(AValue));
  AOut.EndElement();
}

}  // namespace

// The order of the calls is the order in which the SpreadsheetML schema wants the children of
// styleSheet, so a new section has to go in at its schema place. The single cellStyleXfs record is
// the one that each xf names with xfId 0.
void TsSpreadOOXMLWriter::WriteStyles() {
  TXMLTextWriter out(*FSStyles);
  out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
  out.StartElement("styleSheet");
  out.AttributeRaw("xmlns", kNsSpreadsheetML);
  WriteNumFormatList(out);
  WriteFontList(out);
  WriteFillList(out);
  WriteBorderList(out);
  out << "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
         "/></cellStyleXfs>";
  WriteStyleList(out, "cellXfs");
  out << "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\" /></cellStyles>";
  WriteDifferentialFormats(out);
  out << "<tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
         "defaultPivotStyle=\"PivotStyleLight16\" />";
  WritePalette(out);
  out.EndElement();
  out.Flush();
}

void TsSpreadOOXMLWriter::WriteNumFormatList(TXMLTextWriter& AOut) {
  // Entries below FFirstNumFormatIndexInFile are not written, but they still count in the ids, as
  // the list index is the numFmtId. With a first index of 164 and 166 entries, the count is 2 and
  // the ids are 164 and 165. With nothing to write, the whole element is left out.
  const int32_t count = FNumFormatList.Count() - FFirstNumFormatIndexInFile;
  if (count <= 0) return;
  AOut.StartElement("numFmts");
  AOut.AttributeInt("count", count);
  for (int32_t i = FFirstNumFormatIndexInFile; i < FNumFormatList.Count(); ++i) {
    const TsExcelNumFormatParser parser(FNumFormatList[i], FWorkbook->FormatSettings());
    AOut.StartElement("numFmt");
    AOut.AttributeInt("numFmtId", i);
    AOut.Attribute("formatCode", parser.GetFormatString());
    AOut.EndElement();
  }
  AOut.EndElement();
}

// Writes every font of the workbook without dropping duplicates, because WriteStyle puts the
// workbook's font index into fontId unchanged. Skipping one would shift all later ids.
void TsSpreadOOXMLWriter::WriteFontList(TXMLTextWriter& AOut) {
  AOut.StartElement("fonts");
  AOut.AttributeInt("count", FWorkbook->GetFontCount());
  for (int32_t i = 0; i < FWorkbook->GetFontCount(); ++i) WriteFont(AOut, FWorkbook->GetFont(i), true);
  AOut.EndElement();
}

// Serves two places with different element names: font and name in the styles, rPr and rFont for
// text runs. A null font still gives an empty element, which keeps the positions in the font list
// intact.
void TsSpreadOOXMLWriter::WriteFont(TXMLTextWriter& AOut, const TsFont* AFont, bool AUseInFontNode) {
  AOut.StartElement(AUseInFontNode ? "font" : "rPr");
  AOut.CloseStartTag();
  if (AFont) {
    if (AFont->Size > 0) WriteValElement(AOut, "sz", FloatToShortestStr(AFont->Size));
    if (!AFont->FontName.empty()) {
      AOut.StartElement(AUseInFontNode ? "name" : "rFont");
      AOut.Attribute("val", AFont->FontName);
      AOut.EndElement();
    }
    if (AFont->Style.Contains(fssBold)) WriteEmptyElement(AOut, "b");
    if (AFont->Style.Contains(fssItalic)) WriteEmptyElement(AOut, "i");
    if (AFont->Style.Contains(fssUnderline)) WriteEmptyElement(AOut, "u");
    if (AFont->Style.Contains(fssStrikeOut)) WriteEmptyElement(AOut, "strike");
    // A colour value of 0 is not written here, unlike in WriteDifferentialFormat.
    if (AFont->Color != 0) WriteColorElement(AOut, AFont->Color);
    if (AFont->Position == fpSuperscript) WriteValElement(AOut, "vertAlign", "superscript");
    if (AFont->Position == fpSubscript) WriteValElement(AOut, "vertAlign", "subscript");
  }
  AOut.EndElement();
}

void TsSpreadOOXMLWriter::WriteFillList(TXMLTextWriter& AOut) {
  AOut.StartElement("fills");
  AOut.AttributeInt("count", static_cast<int64_t>(FFillList.size()));
  // The fixed markup that follows is content, so the start tag with its count has to be finished
  // first.
  AOut.CloseStartTag();
  AOut << "<fill><patternFill patternType=\"none\" /></fill><fill><patternFill patternType=\"gray125\" "
          "/></fill>";
  // Starts behind the two reserved slots; they are null and their fills are already written above.
  // The count attribute includes them, so a list of 5 gives 2 fixed and 3 written fills.
  for (size_t i = 2; i < FFillList.size(); ++i) {
    AOut.StartElement("fill");
    WritePatternFill(AOut, FFillList[i]->Background);
    AOut.EndElement();
  }
  AOut.EndElement();
}

void TsSpreadOOXMLWriter::WriteBorderList(TXMLTextWriter& AOut) {
  AOut.StartElement("borders");
  AOut.AttributeInt("count", static_cast<int64_t>(FBorderList.size()));
  AOut.CloseStartTag();
  AOut << "<border><left /><right /><top /><bottom /><diagonal /></border>";
  // Slot 0 is null and stands for the empty border just written, so the loop must not reach it.
  for (size_t i = 1; i < FBorderList.size(); ++i) WriteBorder(AOut, FBorderList[i]);
  AOut.EndElement();
}

// Used for the border list and for differential formats. The diagonal flags are attributes of the
// border element and must be written before its start tag is closed; the sides follow in schema
// order.
void TsSpreadOOXMLWriter::WriteBorder(TXMLTextWriter& AOut, const TsCellFormat* AFormat) {
  AOut.StartElement("border");
  if (AFormat->Border.Contains(cbDiagUp)) AOut.AttributeRaw("diagonalUp", "1");
  if (AFormat->Border.Contains(cbDiagDown)) AOut.AttributeRaw("diagonalDown", "1");
  AOut.CloseStartTag();
  WriteBorderStyle(AOut, AFormat, cbWest, "left");
  WriteBorderStyle(AOut, AFormat, cbEast, "right");
  WriteBorderStyle(AOut, AFormat, cbNorth, "top");
  WriteBorderStyle(AOut, AFormat, cbSouth, "bottom");
  WriteBorderStyle(AOut, AFormat, cbDiagUp, "diagonal");
  AOut.EndElement();
}

// A side that is not set still gets its element, only empty. The style is an attribute and so
// comes before the colour, which is a child element.
void TsSpreadOOXMLWriter::WriteBorderStyle(TXMLTextWriter& AOut, const TsCellFormat* AFormat,
                                           TsCellBorder ABorder, std::string_view ANodeName) {
  AOut.StartElement(ANodeName);
  if (AFormat->Border.Contains(ABorder)) {
    const TsCellBorderStyle& style = AFormat->BorderStyles[ABorder];
    AOut.AttributeRaw("style", BorderStyleNames[style.LineStyle]);
    WriteColorElement(AOut, style.Color);
  }
  AOut.EndElement();
}

// Writes one xf for each cell format, duplicates included, so that xf number i is the workbook's
// cell format i.
void TsSpreadOOXMLWriter::WriteStyleList(TXMLTextWriter& AOut, std::string_view ANodeName) {
  AOut.StartElement(ANodeName);
  AOut.AttributeInt("count", FWorkbook->GetNumCellFormats());
  for (int32_t i = 0; i < FWorkbook->GetNumCellFormats(); ++i)
    WriteStyle(AOut, *FWorkbook->GetPointerToCellFormat(i), "xf");
  AOut.EndElement();
}

// Writes all attributes of the xf first and only then the alignment and protection elements, in
// that order, since no attribute can follow once a child element has begun.
void TsSpreadOOXMLWriter::WriteStyle(TXMLTextWriter& AOut, const TsCellFormat& AFormat,
                                     std::string_view ANodeName) {
  const TsUsedFormattingFields used = AFormat.UsedFormattingFields;
  AOut.StartElement(ANodeName);
  if (used.Contains(uffNumberFormat)) {
    // The id stays 0, the General format, if there are no parameters. The built-in short date is
    // tested first, so it gets its fixed id instead of a place in the list; a negative search
    // result also falls back to 0.
    int32_t id = 0;
    const TsNumFormatParams* params = FWorkbook->GetNumberFormat(AFormat.NumberFormatIndex);
    if (IsBuiltinShortDate(AFormat, params, FWorkbook->FormatSettings()))
      id = BuiltinShortDateFormatIndex;
    else if (params)
      id = std::max(0, FindNumFormatInList(params->GetNumFormatStr()));
    AOut.AttributeInt("numFmtId", id);
    AOut.AttributeRaw("applyNumberFormat", "1");
  } else {
    AOut.AttributeRaw("numFmtId", "0");
  }
  const int32_t fontId = used.Contains(uffFont) ? AFormat.FontIndex : 0;
  AOut.AttributeInt("fontId", fontId);
  if (fontId > 0) AOut.AttributeRaw("applyFont", "1");
  AOut.AttributeRaw("xfId", "0");
  const bool alignment = HasStyleAlignment(AFormat);
  if (alignment) AOut.AttributeRaw("applyAlignment", "1");
  if (used.Contains(uffBackground)) {
    // A fill that is not in the list would give -1, which is no valid id, so it falls back to fill
    // 0. Borders are treated alike below.
    AOut.AttributeInt("fillId", std::max(0, FindFillInList(&AFormat)));
    AOut.AttributeRaw("applyFill", "1");
  }
  if (used.Contains(uffBorder)) {
    AOut.AttributeInt("borderId", std::max(0, FindBorderInList(&AFormat)));
    AOut.AttributeRaw("applyBorder", "1");
  }
  // Cells are locked and their formulas visible by default in SpreadsheetML, so only a deviation
  // is written. A set holding just cpLockCell writes nothing; an empty set writes locked as 0.
  const bool protection =
      !AFormat.Protection.Contains(cpLockCell) || AFormat.Protection.Contains(cpHideFormulas);
  if (protection) AOut.AttributeRaw("applyProtection", "1");
  if (alignment) WriteStyleAlignment(AOut, AFormat);
  if (protection) {
    AOut.StartElement("protection");
    if (!AFormat.Protection.Contains(cpLockCell)) AOut.AttributeRaw("locked", "0");
    if (AFormat.Protection.Contains(cpHideFormulas)) AOut.AttributeRaw("hidden", "1");
    AOut.EndElement();
  }
  AOut.EndElement();
}

namespace {

// Gives the textRotation value, or an empty view for no rotation. The format counts 0 to 90
// degrees counter-clockwise and adds clockwise degrees to 90, so 90 degrees clockwise is 90 + 90 =
// 180; 255 means stacked letters.
std::string_view TextRotationValue(const TsCellFormat& AFormat) {
  if (!AFormat.UsedFormattingFields.Contains(uffTextRotation)) return {};
  switch (AFormat.TextRotation) {
    case rt90DegreeClockwiseRotation:
      return "180";
    case rt90DegreeCounterClockwiseRotation:
      return "90";
    case rtStacked:
      return "255";
    default:
      return {};
  }
}

}  // namespace

// Tells whether WriteStyleAlignment would write at least one attribute. Its conditions must match
// the ones there: a property tested only there would be lost whenever it is the only one set.
bool TsSpreadOOXMLWriter::HasStyleAlignment(const TsCellFormat& AFormat) {
  const TsUsedFormattingFields used = AFormat.UsedFormattingFields;
  return !TextRotationValue(AFormat).empty() ||
         (used.Contains(uffHorAlign) && AFormat.HorAlignment != haDefault) ||
         (used.Contains(uffVertAlign) && AFormat.VertAlignment != vaDefault) || used.Contains(uffWordWrap) ||
         (used.Contains(uffBiDi) && AFormat.BiDiMode != bdDefault);
}

void TsSpreadOOXMLWriter::WriteStyleAlignment(TXMLTextWriter& AOut, const TsCellFormat& AFormat) {
  const TsUsedFormattingFields used = AFormat.UsedFormattingFields;
  AOut.StartElement("alignment");
  if (const std::string_view rotation = TextRotationValue(AFormat); !rotation.empty())
    AOut.AttributeRaw("textRotation", TsWriterText(rotation));
  // Indexed by the enum value, so the order must follow the enum, and a new alignment needs an
  // entry here or the read runs past the end. The empty first entry is for haDefault, which the
  // test below keeps out.
  static constexpr std::string_view kHorizontal[] = {"",        "left",        "center", "right",
                                                     "justify", "distributed", "fill"};
  if (used.Contains(uffHorAlign) && AFormat.HorAlignment != haDefault)
    AOut.AttributeRaw("horizontal", TsWriterText(kHorizontal[AFormat.HorAlignment]));
  // Bound to the order of the vertical alignment enum in the same way.
  static constexpr std::string_view kVertical[] = {"", "top", "center", "bottom"};
  if (used.Contains(uffVertAlign) && AFormat.VertAlignment != vaDefault)
    AOut.AttributeRaw("vertical", TsWriterText(kVertical[AFormat.VertAlignment]));
  if (used.Contains(uffWordWrap)) AOut.AttributeRaw("wrapText", "1");
  // The value 1 means left to right and 2 right to left; a mode that is neither bdDefault nor
  // bdLTR is written as 2.
  if (used.Contains(uffBiDi) && AFormat.BiDiMode != bdDefault)
    AOut.AttributeRaw("readingOrder", AFormat.BiDiMode == bdLTR ? "1" : "2");
  AOut.EndElement();
}

// Keeps the order of the index list, because a conditional format refers to a dxf by its position.
void TsSpreadOOXMLWriter::WriteDifferentialFormats(TXMLTextWriter& AOut) {
  AOut.StartElement("dxfs");
  AOut.AttributeInt("count", static_cast<int64_t>(FDifferentialFormatIndexList.size()));
  for (const int32_t index : FDifferentialFormatIndexList)
    WriteDifferentialFormat(AOut, *FWorkbook->GetPointerToCellFormat(index));
  AOut.EndElement();
}

// Unlike an xf, a dxf holds its font, number format, fill and border in full instead of ids into
// the tables. The four parts follow the schema order, and those the format does not use are left
// out, so the cell's own formatting shows through.
void TsSpreadOOXMLWriter::WriteDifferentialFormat(TXMLTextWriter& AOut, const TsCellFormat& AFormat) {
  const TsUsedFormattingFields used = AFormat.UsedFormattingFields;
  AOut.StartElement("dxf");
  AOut.CloseStartTag();
  if (used.Contains(uffFont)) {
    if (const TsFont* font = FWorkbook->GetFont(AFormat.FontIndex)) {
      AOut.StartElement("font");
      AOut.CloseStartTag();
      // Only scNotDefined is left out. A colour of 0 has to be written here, as it may replace
      // another colour of the cell.
      if (font->Color != scNotDefined) WriteColorElement(AOut, font->Color);
      if (font->Style.Contains(fssBold)) WriteEmptyElement(AOut, "b");
      if (font->Style.Contains(fssItalic)) WriteEmptyElement(AOut, "i");
      if (font->Style.Contains(fssStrikeOut)) WriteEmptyElement(AOut, "strike");
      AOut.EndElement();
    }
  }
  if (used.Contains(uffNumberFormat)) {
    std::string text;
    if (const TsNumFormatParams* params = FWorkbook->GetNumberFormat(AFormat.NumberFormatIndex))
      text = params->GetNumFormatStr();
    const int32_t id = FindNumFormatInList(text);
    AOut.StartElement("numFmt");
    if (id >= 0) AOut.AttributeInt("numFmtId", id);
    AOut.Attribute("formatCode", text);
    AOut.EndElement();
  }
  if (used.Contains(uffBackground)) {
    AOut.StartElement("fill");
    WritePatternFill(AOut, AFormat.Background);
    AOut.EndElement();
  }
  if (used.Contains(uffBorder)) WriteBorder(AOut, &AFormat);
  AOut.EndElement();
}

}  // namespace celvane
