/*
 * Turns the style elements of an OpenDocument spreadsheet into cell formats, fonts and table,
 * column and row records that are looked up by name. ReadFontFaces fills the list in which
 * ReadFont resolves font names, so font faces have to be read before styles. ReadStyles walks the
 * nodes in document order and hands each one to the reader for its family. A cell style copies its
 * parent at that moment, so the parent must already be stored. When a name is read again, its map
 * entry points to the newer record. ApplyTableStyle puts a stored table style on a sheet.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// "none", or a border whose line style is none or hidden ("0.000cm none #c7c7c7").
bool IsNoBorder(std::string_view AText) {
  // Whole words are compared, so a word that merely contains "none" does not count. Trailing
  // blanks give an empty last word, which matches nothing and ends the loop.
  for (size_t i = 0; i < AText.size();) {
    while (i < AText.size() && AText[i] == ' ') ++i;
    size_t j = i;
    while (j < AText.size() && AText[j] != ' ') ++j;
    const std::string_view word = AText.substr(i, j - i);
    if (word == "none" || word == "hidden") return true;
    i = j;
  }
  return false;
}

}  // namespace

// ------------------------------------------------------------ fonts

void TsSpreadOpenDocReader::ReadFontFaces(TDOMNode ANode) {
  for (TDOMNode face = ANode.first_child(); face; face = face.next_sibling()) {
    if (!IsNamed(face, "style:font-face")) continue;
    // Name and family are joined with a bar, as in "Arial1|'Arial Narrow'", because ReadFont
    // searches the list by the part up to the bar. A pair that is already listed is not added
    // again.
    const std::string entry = GetAttrValue(face, "style:name") + "|" + GetAttrValue(face, "svg:font-family");
    if (FFontFaces.IndexOf(entry) < 0) FFontFaces.Add(entry);
  }
}

// Overwrites only what ANode states. The caller passes in the inherited or default font and gets
// the merged one back; a null node changes nothing.
void TsSpreadOpenDocReader::ReadFont(TDOMNode ANode, std::string& AFontName, float& ASize,
                                     TsFontStyles& AStyle, TsColor& AColor, TsFontPosition& APosition) const {
  if (!ANode) return;
  if (const pugi::xml_attribute fontName = ANode.attribute("style:font-name")) {
    // A face that is not declared is taken to be named like its family.
    const std::string prefix = std::string(fontName.value()) + "|";
    AFontName = fontName.value();
    // The bar at the end of the prefix keeps "Arial1" from matching the entry of "Arial10". The
    // first matching entry wins.
    for (int32_t i = 0; i < FFontFaces.Count(); ++i)
      if (FFontFaces[i].compare(0, prefix.size(), prefix) == 0) {
        // The family is written as CSS, quotes included; the font's name has none.
        AFontName = UnquoteStr(std::string_view(FFontFaces[i]).substr(prefix.size()));
        break;
      }
  } else if (const pugi::xml_attribute family = ANode.attribute("fo:font-family")) {
    AFontName = UnquoteStr(family.value());
  }
  if (const pugi::xml_attribute size = ANode.attribute("fo:font-size")) {
    try {
      ASize = static_cast<float>(HTMLLengthStrToPts(size.value(), "pt"));
    } catch (const Exception&) {
      // A relative size ("120%") leaves the size as it was.
    }
  }
  const std::string style = GetAttrValue(ANode, "fo:font-style");
  if (style == "italic") AStyle.Include(fssItalic);
  if (style == "normal") AStyle.Exclude(fssItalic);
  const std::string weight = GetAttrValue(ANode, "fo:font-weight");
  if (weight == "bold") AStyle.Include(fssBold);
  // A style that says "normal" clears the bold of the style it is based on.
  if (weight == "normal") AStyle.Exclude(fssBold);
  if (const pugi::xml_attribute underline = ANode.attribute("style:text-underline-style"))
    if (std::strcmp(underline.value(), "none") != 0) AStyle.Include(fssUnderline);
  pugi::xml_attribute strike = ANode.attribute("style:text-line-through-style");
  // The type attribute is consulted only when the style attribute is absent.
  if (!strike) strike = ANode.attribute("style:text-line-through-type");
  if (strike && std::strcmp(strike.value(), "none") != 0) AStyle.Include(fssStrikeOut);
  if (const pugi::xml_attribute position = ANode.attribute("style:text-position")) {
    const std::string_view text = position.value();
    const size_t blank = text.find(' ');
    // Only the part before the first blank counts, or the whole text if there is none. "-33% 58%"
    // is cut to -33 and gives fpSubscript, and "0% 100%" gives fpNormal.
    std::string first = Trim(text.substr(0, blank));
    if (!first.empty() && first.back() == '%') first.pop_back();
    double value = 0;
    if (first == "super")
      APosition = fpSuperscript;
    else if (first == "sub")
      APosition = fpSubscript;
    else if (TryStrToFloat(first, value, FPointSettings)) {
      if (std::fabs(value) < 1e-6)
        APosition = fpNormal;
      else if (value < 0)
        APosition = fpSubscript;
    }
  }
  if (const pugi::xml_attribute color = ANode.attribute("fo:color")) {
    const TsColor c = HTMLColorStrToColor(color.value());
    // A colour that cannot be determined must not overwrite the one passed in.
    if (c != scNotDefined) AColor = c;
  }
}

void TsSpreadOpenDocReader::ReadFont(TDOMNode ANode, TsFont& AFont) const {
  ReadFont(ANode, AFont.FontName, AFont.Size, AFont.Style, AFont.Color, AFont.Position);
}

// ------------------------------------------------------------ styles

double TsSpreadOpenDocReader::LengthToUnits(std::string_view AText) const {
  // The length is read in points and then converted to the workbook's units. A result of -1 marks
  // text that could not be read, so callers have to allow for it.
  try {
    return FWorkbook->ConvertUnits(HTMLLengthStrToPts(AText, "pt"), suPoints, FWorkbook->Units());
  } catch (const Exception&) {
    return -1;
  }
}

// AFormat.Name must be set before the call, since it becomes the key. For a name that is already
// known, the map takes the index returned last.
void TsSpreadOpenDocReader::AddCellStyle(const TsCellFormat& AFormat) {
  const int32_t index = FCellFormatList->Add(AFormat);
  FCellStyleByName[AFormat.Name] = index;
}

// Gives -1 for an unknown name, which ReadCellStyle takes as having no base style.
int32_t TsSpreadOpenDocReader::CellStyleIndexOfName(std::string_view AName) const {
  const auto it = FCellStyleByName.find(std::string(AName));
  return it == FCellStyleByName.end() ? -1 : it->second;
}

void TsSpreadOpenDocReader::ReadStyles(TDOMNode ANode) {
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (IsNamed(node, "style:default-style")) {
      if (GetAttrValue(node, "style:family") != "table-cell") continue;
      TsCellFormat format;
      InitFormatRecord(format);
      // A default style has no name of its own in the file, so it is stored under a fixed one.
      // ReadCellStyle does not fall back on it; it looks up only the parent's name or the style's
      // own.
      format.Name = "DefaultStyle";
      TsFont font;
      // Attributes that the default style leaves out keep the values of workbook font 0.
      if (const TsFont* f = FWorkbook->GetFont(0)) font.CopyOf(*f);
      for (TDOMNode child = node.first_child(); child; child = child.next_sibling())
        if (IsNamed(child, "style:text-properties")) {
          ReadFont(child, font);
          break;
        }
      int32_t index = FWorkbook->FindFont(font.FontName, font.Size, font.Style, font.Color, font.Position);
      if (index < 0)
        index = FWorkbook->AddFont(font.FontName, font.Size, font.Style, font.Color, font.Position);
      format.FontIndex = index;
      // Font 0 is what a cell has without a font of its own, so only a higher index needs the
      // flag.
      if (index > 0) format.UsedFormattingFields.Include(uffFont);
      AddCellStyle(format);
      continue;
    }
    if (!IsNamed(node, "style:style")) continue;
    const std::string family = GetAttrValue(node, "style:family");
    if (family == "table")
      ReadTableStyle(node);
    else if (family == "table-column")
      ReadColumnStyle(node);
    else if (family == "table-row")
      ReadRowStyle(node);
    else if (family == "table-cell")
      ReadCellStyle(node);
    else if (family == "text")
      ReadTextStyle(node);
  }
}

// Copies the base style and lays the node's number format, font, cell and paragraph properties
// over it. The children are handled in document order, and each step changes the same format
// record before it is stored.
void TsSpreadOpenDocReader::ReadCellStyle(TDOMNode AStyleNode) {
  TsCellFormat format;
  InitFormatRecord(format);
  const std::string name = GetAttrValue(AStyleNode, "style:name");
  const pugi::xml_attribute parent = AStyleNode.attribute("style:parent-style-name");
  // Without a parent attribute the style's own name is looked up, so a style that is read twice
  // builds on its earlier reading. A parent that has not been read yet gives -1, and the format
  // stays as initialised.
  const int32_t base =
      CellStyleIndexOfName(parent ? std::string_view(parent.value()) : std::string_view(name));
  if (base >= 0) format = *FCellFormatList->GetItem(base);
  // The copy brought the base style's name along, so the name has to be set after it.
  format.Name = name;

  if (const pugi::xml_attribute dataStyle = AStyleNode.attribute("style:data-style-name")) {
    const int32_t entry = FindNumFormatByName(dataStyle.value());
    if (entry >= 0) {
      const std::string& s = FNumFormatList[entry];
      // An entry is a name, a colon and the format string. Everything after the first colon is
      // registered, so "N2:0.00" passes on "0.00".
      const int32_t index = FWorkbook->AddNumberFormat(std::string_view(s).substr(s.find(':') + 1));
      format.NumberFormatIndex = index;
      if (const TsNumFormatParams* params = FWorkbook->GetNumberFormat(index)) {
        format.NumberFormat = params->GetNumFormat();
        format.NumberFormatStr = params->GetNumFormatStr();
        format.UsedFormattingFields.Include(uffNumberFormat);
      } else {
        // The format may have been copied from a base style, so its number format is reset
        // together with the flag.
        format.NumberFormat = nfGeneral;
        format.NumberFormatStr.clear();
        format.UsedFormattingFields.Exclude(uffNumberFormat);
      }
    }
  }
  // The flag is a member and would otherwise carry over from the preceding style.
  // ReadCellProperties sets it and ReadParagraphProperties reads it, so it takes effect there only
  // when the cell properties come first in the node.
  FRepeatContent = false;
  for (TDOMNode child = AStyleNode.first_child(); child; child = child.next_sibling()) {
    if (IsNamed(child, "style:text-properties"))
      ReadCellStyleFont(child, name, format);
    else if (IsNamed(child, "style:table-cell-properties"))
      ReadCellProperties(child, format);
    else if (IsNamed(child, "style:paragraph-properties"))
      ReadParagraphProperties(child, format);
  }
  AddCellStyle(format);
  std::vector<TStyleMapRule> maps;
  for (TDOMNode child = AStyleNode.first_child(); child; child = child.next_sibling())
    if (IsNamed(child, "style:map"))
      maps.push_back({GetAttrValue(child, "style:condition"), GetAttrValue(child, "style:apply-style-name")});
  // The key is the index of the format just stored, so this has to follow AddCellStyle. A style
  // without maps gets no entry.
  if (!maps.empty()) FStyleMaps[CellStyleIndexOfName(name)] = std::move(maps);
}

// Fonts of text styles live in FTextFonts, apart from the workbook's fonts, so the FontIndex
// stored here is a position in that list. Equal fonts share one entry. A style without text
// properties is not stored at all.
void TsSpreadOpenDocReader::ReadTextStyle(TDOMNode AStyleNode) {
  for (TDOMNode child = AStyleNode.first_child(); child; child = child.next_sibling()) {
    if (!IsNamed(child, "style:text-properties")) continue;
    // The empty name and the size -1 remain where the style gives no name or size, which keeps
    // "not given" apart from a real value.
    TsFont font("", -1, {}, 0, fpNormal);
    ReadFont(child, font);
    int32_t index =
        FindFontInList(FTextFonts, font.FontName, font.Size, font.Style, font.Color, font.Position);
    if (index < 0) {
      FTextFonts.push_back(std::make_unique<TsFont>(font));
      index = static_cast<int32_t>(FTextFonts.size()) - 1;
    }
    TsCellFormat format;
    InitFormatRecord(format);
    format.Name = GetAttrValue(AStyleNode, "style:name");
    format.FontIndex = index;
    FTextStyleFont[format.Name] = index;
    format.UsedFormattingFields.Include(uffFont);
    AddCellStyle(format);
  }
}

// Merges the node into the font that the format already has, then finds or adds the result in the
// workbook. The two style names tested here replace workbook font 0 or 1 in place instead, so a
// format that refers to that index follows the change.
void TsSpreadOpenDocReader::ReadCellStyleFont(TDOMNode ANode, const std::string& AStyleName,
                                              TsCellFormat& AFormat) {
  TsFont font;
  if (const TsFont* f = FWorkbook->GetFont(AFormat.FontIndex)) font.CopyOf(*f);
  ReadFont(ANode, font);
  int32_t index;
  if (SameText(AStyleName, "Default")) {
    FWorkbook->ReplaceFont(0, font.FontName, font.Size, font.Style, font.Color, font.Position);
    index = 0;
  } else if (AStyleName == "Excel_20_Built-in_20_Hyperlink") {
    FWorkbook->ReplaceFont(1, font.FontName, font.Size, font.Style, font.Color, font.Position);
    index = 1;
  } else {
    index = FWorkbook->FindFont(font.FontName, font.Size, font.Style, font.Color, font.Position);
    if (index < 0)
      index = FWorkbook->AddFont(font.FontName, font.Size, font.Style, font.Color, font.Position);
  }
  AFormat.FontIndex = index;
  // The flag may have been copied from the base style, so it is removed when the result is font 0.
  if (index > 0)
    AFormat.UsedFormattingFields.Include(uffFont);
  else
    AFormat.UsedFormattingFields.Exclude(uffFont);
}

void TsSpreadOpenDocReader::ReadCellProperties(TDOMNode ANode, TsCellFormat& AFormat) {
  const std::string background = GetAttrValue(ANode, "fo:background-color");
  if (!background.empty() && background != "transparent") {
    TsColor c = HTMLColorStrToColor(background);
    // An unreadable colour counts as transparent. Both colours are then set, but the fill style
    // and the flag stay as they were.
    if (c == scNotDefined) c = scTransparent;
    AFormat.Background.BgColor = c;
    AFormat.Background.FgColor = c;
    if (c != scTransparent) {
      AFormat.Background.Style = fsSolidFill;
      AFormat.UsedFormattingFields.Include(uffBackground);
    }
  }
  // The shorthand for all four sides comes first so that a single side can override it. With
  // fo:border "0.06pt solid #000000" and fo:border-top "2.5pt solid #ff0000", the top becomes
  // thick and red while the other three sides stay thin and black.
  static constexpr struct {
    const char* Attribute;
    TsCellBorders Sides;
  } borders[] = {{"fo:border", {cbNorth, cbWest, cbEast, cbSouth}},
                 {"fo:border-top", {cbNorth}},
                 {"fo:border-right", {cbEast}},
                 {"fo:border-bottom", {cbSouth}},
                 {"fo:border-left", {cbWest}},
                 {"style:diagonal-bl-tr", {cbDiagUp}},
                 {"style:diagonal-tl-br", {cbDiagDown}}};
  for (const auto& border : borders) {
    const pugi::xml_attribute attr = ANode.attribute(border.Attribute);
    if (!attr || IsNoBorder(attr.value())) continue;
    // The sides are found by counting through the enum, so a border value outside cbNorth to
    // cbDiagDown would not be visited.
    for (int side = cbNorth; side <= cbDiagDown; ++side) {
      if (!border.Sides.Contains(static_cast<TsCellBorder>(side))) continue;
      AFormat.Border.Include(static_cast<TsCellBorder>(side));
      ReadBorderStyle(AFormat, static_cast<TsCellBorder>(side), attr.value());
    }
    AFormat.UsedFormattingFields.Include(uffBorder);
  }
  if (GetAttrValue(ANode, "fo:wrap-option") == "wrap") AFormat.UsedFormattingFields.Include(uffWordWrap);
  // Only quarter turns are mapped; an angle such as 45 leaves the rotation as it was. Angles run
  // counter-clockwise, which makes 270 a clockwise quarter turn.
  const std::string angle = GetAttrValue(ANode, "style:rotation-angle");
  bool rotated = false;
  if (angle == "90") {
    AFormat.TextRotation = rt90DegreeCounterClockwiseRotation;
    rotated = true;
  } else if (angle == "270") {
    AFormat.TextRotation = rt90DegreeClockwiseRotation;
    rotated = true;
  }
  // Tested after the angle, so stacked text wins when both are given.
  if (GetAttrValue(ANode, "style:direction") == "ttb") {
    AFormat.TextRotation = rtStacked;
    rotated = true;
  }
  if (rotated) AFormat.UsedFormattingFields.Include(uffTextRotation);
  const std::string vertical = GetAttrValue(ANode, "style:vertical-align");
  const TsVertAlignment va = vertical == "top"      ? vaTop
                             : vertical == "middle" ? vaCenter
                             : vertical == "bottom" ? vaBottom
                                                    : vaDefault;
  // An absent or unlisted value keeps the alignment and flag of the base style.
  if (va != vaDefault) {
    AFormat.VertAlignment = va;
    AFormat.UsedFormattingFields.Include(uffVertAlign);
  }
  // The two protection words are accepted in either order. A value that is not listed leaves the
  // protection unchanged.
  if (const pugi::xml_attribute protect = ANode.attribute("style:cell-protect")) {
    const std::string_view p = protect.value();
    if (p == "none")
      AFormat.Protection = {};
    else if (p == "protected formula-hidden" || p == "formula-hidden protected" ||
             p == "hidden-and-protected")
      AFormat.Protection = {cpLockCell, cpHideFormulas};
    else if (p == "protected")
      AFormat.Protection = {cpLockCell};
    else if (p == "formula-hidden")
      AFormat.Protection = {cpHideFormulas};
  }
  // Locked with visible formulas is the one state that sets no flag. The comparison also runs
  // without the attribute, so a protection copied from the base style is taken into account.
  if (AFormat.Protection != TsCellProtections{cpLockCell})
    AFormat.UsedFormattingFields.Include(uffProtection);
  // Remembered for ReadParagraphProperties, where filling outranks fo:text-align.
  if (GetAttrValue(ANode, "style:repeat-content") == "true") {
    AFormat.HorAlignment = haFilled;
    FRepeatContent = true;
  } else {
    FRepeatContent = false;
  }
  if (GetAttrValue(ANode, "style:print-content") == "false")
    AFormat.UsedFormattingFields.Include(uffDoNotPrint);
}

// Splits the text at blanks and sorts each word by its form, so their order does not matter: a
// line word, a length, or else a colour. In "0.06cm solid #ff0000" the width comes to about 1.7pt,
// which makes the line lsMedium.
void TsSpreadOpenDocReader::ReadBorderStyle(TsCellFormat& AFormat, TsCellBorder ABorder,
                                            std::string_view AText) const {
  double width = 0;
  TsColor color = scNotDefined;
  std::string word;
  size_t i = 0;
  while (i < AText.size()) {
    while (i < AText.size() && AText[i] == ' ') ++i;
    size_t j = i;
    while (j < AText.size() && AText[j] != ' ') ++j;
    const std::string_view w = AText.substr(i, j - i);
    i = j;
    if (w.empty()) continue;
    static constexpr std::string_view lineWords[] = {"solid",  "dashed",   "fine-dashed",  "dotted",
                                                     "double", "dash-dot", "dash-dot-dot", "double-thin"};
    // Line words have to be picked out first, or they would reach the last branch below and be
    // read as colours.
    if (std::find(std::begin(lineWords), std::end(lineWords), w) != std::end(lineWords)) {
      word = w;
      continue;
    }
    double v = 0;
    // Cuts off the unit and scales the number to points. A number that cannot be parsed leaves the
    // width as it was.
    const auto number = [&](size_t AUnitLength, double AFactor) {
      if (TryStrToFloat(w.substr(0, w.size() - AUnitLength), v, FPointSettings)) width = v * AFactor;
    };
    if (EndsText("pt", w))
      number(2, 1);
    else if (EndsText("mm", w))
      number(2, 72 / 25.4);
    else if (EndsText("cm", w))
      number(2, 72 / 2.54);
    else
      color = HTMLColorStrToColor(w);
  }
  TsLineStyle style = lsThin;
  // This is the double just below 1.6, so a width of 1.6 that lost its last bit in the conversion
  // to points still counts as medium.
  constexpr double kMedium = 1.5999999999999999;
  constexpr double kThick = 2.3;
  // The width matters only for solid, dashed, dash-dot and dash-dot-dot; the other words have one
  // style each. Without a line word the border stays lsThin.
  if (word == "solid")
    style = width >= kThick ? lsThick : width >= kMedium ? lsMedium : lsThin;
  else if (word == "dashed")
    style = width >= kMedium ? lsMediumDash : lsDashed;
  else if (word == "dash-dot")
    style = width >= kMedium ? lsMediumDashDot : lsDashDot;
  else if (word == "dash-dot-dot")
    style = width >= kMedium ? lsMediumDashDotDot : lsDashDotDot;
  else if (word == "dotted")
    style = lsHair;
  else if (word == "fine-dashed")
    style = lsDotted;
  else if (word == "double" || word == "double-thin")
    style = lsDouble;
  AFormat.BorderStyles[ABorder].LineStyle = style;
  // Without a usable colour word the border gets colour 0, so scNotDefined is not stored.
  AFormat.BorderStyles[ABorder].Color = color == scNotDefined ? 0 : color;
}

void TsSpreadOpenDocReader::ReadParagraphProperties(TDOMNode ANode, TsCellFormat& AFormat) const {
  const std::string align = GetAttrValue(ANode, "fo:text-align");
  TsHorAlignment ha = haDefault;
  // "start" and "end" are taken as left and right whatever the writing mode is.
  if (align == "start" || align == "left")
    ha = haLeft;
  else if (align == "end" || align == "right")
    ha = haRight;
  else if (align == "center")
    ha = haCenter;
  else if (align == "justify")
    ha = GetAttrValue(ANode, "css3t:text-justify") == "distribute" ? haDistributed : haJustified;
  if (FRepeatContent) ha = haFilled;
  // Without an alignment of its own the style keeps the one it is based on.
  if (ANode.attribute("fo:text-align") || FRepeatContent) {
    AFormat.HorAlignment = ha;
    // An alignment that is given but not listed above ends up as haDefault, which also clears a
    // flag copied from the base style.
    if (ha != haDefault)
      AFormat.UsedFormattingFields.Include(uffHorAlign);
    else
      AFormat.UsedFormattingFields.Exclude(uffHorAlign);
  }
  const std::string mode = GetAttrValue(ANode, "style:writing-mode");
  if (mode == "lr-tb" || mode == "rl-tb") {
    AFormat.BiDiMode = mode == "lr-tb" ? bdLTR : bdRTL;
    AFormat.UsedFormattingFields.Include(uffBiDi);
  }
}

// ------------------------------------------------------------ table, column and row styles

void TsSpreadOpenDocReader::ReadTableStyle(TDOMNode AStyleNode) {
  TTableStyleData data;
  data.Name = GetAttrValue(AStyleNode, "style:name");
  data.MasterPageName = GetAttrValue(AStyleNode, "style:master-page-name");
  for (TDOMNode child = AStyleNode.first_child(); child; child = child.next_sibling()) {
    if (!IsNamed(child, "style:table-properties")) continue;
    // Only "rl-tb" means right to left; another value, or none, counts as left to right.
    data.BiDiMode = GetAttrValue(child, "style:writing-mode") == "rl-tb" ? bdRTL : bdLTR;
    data.Hidden = GetAttrValue(child, "table:display") == "false";
    const pugi::xml_attribute tab = child.attribute("tableooo:tab-color");
    data.TabColor = tab ? HTMLColorStrToColor(tab.value()) : scNotDefined;
  }
  // The size before push_back is the position the record will get. The name has to be used here,
  // before the record is moved from.
  FTableStyleByName[data.Name] = static_cast<int32_t>(FTableStyles.size());
  FTableStyles.push_back(std::move(data));
}

void TsSpreadOpenDocReader::ReadColumnStyle(TDOMNode AStyleNode) {
  TColumnStyleData data;
  data.Name = GetAttrValue(AStyleNode, "style:name");
  for (TDOMNode child = AStyleNode.first_child(); child; child = child.next_sibling()) {
    if (!IsNamed(child, "style:table-column-properties")) continue;
    // An unreadable width is stored as -1, whereas ReadRowStyle raises an unreadable height to 0.
    if (const pugi::xml_attribute width = child.attribute("style:column-width"))
      data.ColWidth = LengthToUnits(width.value());
    data.PageBreak = GetAttrValue(child, "fo:break-before") == "page";
  }
  FColStyleByName[data.Name] = static_cast<int32_t>(FColumnStyles.size());
  FColumnStyles.push_back(std::move(data));
}

void TsSpreadOpenDocReader::ReadRowStyle(TDOMNode AStyleNode) {
  TRowStyleData data;
  data.Name = GetAttrValue(AStyleNode, "style:name");
  for (TDOMNode child = AStyleNode.first_child(); child; child = child.next_sibling()) {
    if (!IsNamed(child, "style:table-row-properties")) continue;
    if (const pugi::xml_attribute height = child.attribute("style:row-height"))
      data.RowHeight = std::max(0.0, LengthToUnits(height.value()));
    // A row without this attribute counts as having a custom height.
    data.RowHeightType = GetAttrValue(child, "style:use-optimal-row-height") == "true" ? rhtAuto : rhtCustom;
    data.PageBreak = GetAttrValue(child, "fo:break-before") == "page";
  }
  FRowStyleByName[data.Name] = static_cast<int32_t>(FRowStyles.size());
  FRowStyles.push_back(std::move(data));
}

// Returns a position in FTableStyles, or -1 for an unknown name. The column and row lookups below
// work the same way on their own lists.
int32_t TsSpreadOpenDocReader::FindTableStyleByName(std::string_view AName) const {
  const auto it = FTableStyleByName.find(std::string(AName));
  return it == FTableStyleByName.end() ? -1 : it->second;
}

int32_t TsSpreadOpenDocReader::FindColStyleByName(std::string_view AName) const {
  const auto it = FColStyleByName.find(std::string(AName));
  return it == FColStyleByName.end() ? -1 : it->second;
}

int32_t TsSpreadOpenDocReader::FindRowStyleByName(std::string_view AName) const {
  const auto it = FRowStyleByName.find(std::string(AName));
  return it == FRowStyleByName.end() ? -1 : it->second;
}

// Returns false and leaves the sheet untouched when the sheet is null or the name is empty or
// unknown. The stored MasterPageName is not applied here.
bool TsSpreadOpenDocReader::ApplyTableStyle(TsWorksheet* ASheet, std::string_view AStyleName) {
  if (!ASheet || AStyleName.empty()) return false;
  const int32_t index = FindTableStyleByName(AStyleName);
  if (index < 0) return false;
  const TTableStyleData& style = FTableStyles[static_cast<size_t>(index)];
  if (style.BiDiMode == bdLTR || style.BiDiMode == bdRTL) ASheet->SetBiDiMode(style.BiDiMode);
  // A style that is not hidden does not remove soHidden from the sheet. The options are changed on
  // a copy and set back whole, so the others survive.
  if (style.Hidden) {
    TsSheetOptions options = ASheet->Options();
    options.Include(soHidden);
    ASheet->SetOptions(options);
  }
  ASheet->SetTabColor(style.TabColor);
  return true;
}

}  // namespace celvane
