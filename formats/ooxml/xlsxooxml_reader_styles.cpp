/*
 * Turns the theme's colour scheme and the styles part of a workbook into the reader's lists and
 * the workbook's formats. Palette, fonts, fills, borders and number formats are gathered first,
 * because each xf in cellXfs refers to them by id. ReadCellXfs resolves those ids into complete
 * cell formats, and ReadDifferentialFormats builds partial formats from the dxf elements, which
 * carry their settings inline. Colours pass through ReadColor, which looks into the palette and
 * the theme list, so both must be filled before an element that uses them is read.
 */
#include <algorithm>
#include <cstdint>

#include "formats/ooxml/xlsxooxml_dom.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxstrings.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// The twelve colours of a theme's scheme.
constexpr const char* kThemeColorSlots[] = {"a:dk1",     "a:lt1",     "a:dk2",     "a:lt2",
                                            "a:accent1", "a:accent2", "a:accent3", "a:accent4",
                                            "a:accent5", "a:accent6", "a:hlink",   "a:folHlink"};

// Gives the colour parser one form of input: "FF0000" becomes "#FF0000", while "#FF0000" is
// returned as it is. Empty text becomes a lone "#", so callers that must tell a missing colour
// apart have to test for it first, as ReadThemeColors does.
std::string HashColorText(const std::string& AText) {
  if (AText.starts_with('#')) return AText;
  std::string text(1, '#');
  return text.append(AText);
}

// The attribute flags of an xf: absent counts as "not false".
bool AppliesUnlessFalse(TDOMNode ANode, const char* AName) {
  return !StrIsFalse(GetAttrValue(ANode, AName));
}

}  // namespace

// ------------------------------------------------------------ theme

void TsSpreadOOXMLReader::ReadThemeElements(TDOMNode ANode) {
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling())
    if (std::string_view(node.name()) == "a:clrScheme") ReadThemeColors(node);
}

// Rebuilds the theme list from one scheme. Entries are appended in the order the file lists them,
// not in the order of kThemeColorSlots, and ReadColor later picks them by position. The slot table
// just decides which element names count.
void TsSpreadOOXMLReader::ReadThemeColors(TDOMNode ANode) {
  FThemeColors.clear();
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    const std::string_view name = node.name();
    for (const char* slot : kThemeColorSlots) {
      if (name != slot) continue;
      for (TDOMNode clr = node.first_child(); clr; clr = clr.next_sibling()) {
        const std::string_view kind = clr.name();
        if (kind != "a:sysClr" && kind != "a:srgbClr") continue;
        // A system colour keeps its value in lastClr, an RGB colour in val, whichever slot it fills.
        const std::string text = GetAttrValue(clr, kind == "a:sysClr" ? "lastClr" : "val");
        if (!text.empty())
          FThemeColors.push_back({std::string(name), HTMLColorStrToColor(HashColorText(text))});
        // The first sysClr or srgbClr child settles the slot, even when its value is empty and
        // nothing was added.
        break;
      }
    }
  }
}

// Takes the name without its prefix: "accent1" is looked up as "a:accent1", the form
// ReadThemeColors stores. A name that is not in the list gives scNotDefined, not black.
TsColor TsSpreadOOXMLReader::FindThemeColor(std::string_view AName) const {
  const std::string name = "a:" + std::string(AName);
  for (const TThemeColor& color : FThemeColors)
    if (SameText(color.Name, name)) return color.Color;
  return scNotDefined;
}

// ------------------------------------------------------------ colours

TsColor TsSpreadOOXMLReader::ReadColor(TDOMNode ANode) const {
  // Callers pass the result of a child lookup straight in, so a border side without a color child
  // arrives here as a null node and becomes black.
  if (!ANode) return 0;
  const std::string autoText = LowerCase(GetAttrValue(ANode, "auto"));
  // An automatic colour depends on the element's role: 0 for fgColor, scTransparent for the
  // others, such as bgColor or a font's color.
  if (autoText == "1" || autoText == "true") return NodeNameIs(ANode, "fgColor") ? 0 : scTransparent;
  if (HasAttr(ANode, "rgb")) return HTMLColorStrToColor(HashColorText(GetAttrValue(ANode, "rgb")));
  if (HasAttr(ANode, "indexed")) {
    const int32_t n = AttrToInt(ANode, "indexed");
    // Both limits are needed: numbers above 63 are not palette entries even if the palette has
    // grown past 64 colours, and a shorter palette must not be read beyond its end.
    if (n >= 0 && n <= 63 && n < FPalette.Count()) return FPalette.GetColor(n);
    if (n == 65) return 0xFFFFFF;
    if (n == 67 || n == 78) return 0x808080;
    return 0;
  }
  if (HasAttr(ANode, "theme")) {
    int32_t n = AttrToInt(ANode, "theme");
    // The list is empty when no theme was read, so each theme colour then falls back to black.
    if (n < 0 || n >= static_cast<int32_t>(FThemeColors.size())) return 0;
    // Light and dark swap places between the theme's list and the colour numbers.
    if (n <= 3) n ^= 1;
    // The swap can raise the index, so it is checked again. With three entries, 2 passes the first
    // check, becomes 3 and would read past the end.
    if (n >= static_cast<int32_t>(FThemeColors.size())) return 0;
    // With the list dk1, lt1, dk2, lt2, theme 0 has become 1 and finds lt1, and theme 3 has become
    // 2 and finds dk2. From 4 on the number is the position itself.
    TsColor color = FThemeColors[static_cast<size_t>(n)].Color;
    if (HasAttr(ANode, "tint")) color = TintedColor(color, AttrToFloat(ANode, "tint"));
    return color;
  }
  return 0;
}

// ------------------------------------------------------------ styles part

void TsSpreadOOXMLReader::ReadStyles() {
  const std::unique_ptr<TXMLDocument> doc = ReadPart(WorkbookPartOfType("styles", kPartStyles));
  if (!doc) return;
  const TDOMNode root = doc->document_element();
  ReadPalette(ChildNode(root, "colors"));
  ReadFonts(ChildNode(root, "fonts"));
  ReadFills(ChildNode(root, "fills"));
  ReadBorders(ChildNode(root, "borders"));
  ReadNumFormats(ChildNode(root, "numFmts"));
  ReadCellXfs(ChildNode(root, "cellXfs"));
  ReadDifferentialFormats(ChildNode(root, "dxfs"));
}

// Sets up the standard colours even when the part has no colors element, since the loops then find
// nothing and the defaults stay.
void TsSpreadOOXMLReader::ReadPalette(TDOMNode ANode) {
  FPalette.Clear();
  FPalette.AddBuiltinColors(false);
  FPalette.AddExcelColors();
  // Counts rgbColor elements across the whole section. Colours in the file replace the defaults
  // from position 0 on, and those past the end are appended. Ten elements thus change entries 0 to
  // 9 and leave the rest standing.
  int32_t position = 0;
  for (TDOMNode indexed = ANode.first_child(); indexed; indexed = indexed.next_sibling()) {
    if (!NodeNameIs(indexed, "indexedColors")) continue;
    for (TDOMNode rgb = indexed.first_child(); rgb; rgb = rgb.next_sibling()) {
      if (!NodeNameIs(rgb, "rgbColor")) continue;
      const TsColor color = HTMLColorStrToColor(HashColorText(GetAttrValue(rgb, "rgb")));
      if (position < FPalette.Count())
        FPalette.SetColor(position, color);
      else
        FPalette.AddColor(color);
      ++position;
    }
  }
}

void TsSpreadOOXMLReader::ReadFonts(TDOMNode ANode) {
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling())
    if (NodeNameIs(node, "font")) ReadFont(node);
}

// Reads a font from the styles part or from a run of rich text and returns its position in
// FFontList. The two are told apart by the name element: rFont marks a run.
int32_t TsSpreadOOXMLReader::ReadFont(TDOMNode ANode) {
  auto font = std::make_unique<TsFont>("Arial", 10.0f, TsFontStyles(), 0, fpNormal);
  // Properties the element doesn't mention keep the values of the workbook's font 0; the Arial
  // font above serves when there is none.
  if (const TsFont* base = FWorkbook->GetFont(0)) font->CopyOf(*base);
  bool richText = false;
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string val = GetAttrValue(child, "val");
    if (NodeNameIs(child, "name") || NodeNameIs(child, "rFont")) {
      if (!val.empty()) font->FontName = val;
      if (NodeNameIs(child, "rFont")) richText = true;
    } else if (NodeNameIs(child, "sz")) {
      font->Size = static_cast<float>(AttrToFloat(child, "val"));
    } else if (NodeNameIs(child, "b")) {
      if (!HasAttr(child, "val") || StrIsTrue(val)) font->Style.Include(fssBold);
    } else if (NodeNameIs(child, "i")) {
      if (!HasAttr(child, "val") || StrIsTrue(val)) font->Style.Include(fssItalic);
    } else if (NodeNameIs(child, "u")) {
      if (!StrIsFalse(val)) font->Style.Include(fssUnderline);
    } else if (NodeNameIs(child, "strike")) {
      if (!StrIsFalse(val)) font->Style.Include(fssStrikeOut);
    } else if (NodeNameIs(child, "vertAlign")) {
      font->Position = val == "superscript" ? fpSuperscript : val == "subscript" ? fpSubscript : fpNormal;
    } else if (NodeNameIs(child, "color")) {
      font->Color = ReadColor(child);
    }
  }
  // Runs repeat the same few fonts, so an equal entry is reused. A font from the styles part must
  // be appended even when it is a duplicate, because xf elements address fonts by position and a
  // dropped entry would shift the ids after it.
  if (richText) {
    for (size_t i = 0; i < FFontList.size(); ++i) {
      const TsFont* f = FFontList[i].get();
      if (f && SameText(f->FontName, font->FontName) && f->Size == font->Size && f->Style == font->Style &&
          f->Color == font->Color && f->Position == font->Position)
        return static_cast<int32_t>(i);
    }
  }
  // The first font appended also becomes the workbook's default font; the flag keeps later ones
  // from replacing it.
  if (!FAddedFont) {
    FAddedFont = true;
    FWorkbook->SetDefaultFont(font->FontName, font->Size);
  }
  FFontList.push_back(std::move(font));
  return static_cast<int32_t>(FFontList.size() - 1);
}

void TsSpreadOOXMLReader::ReadFills(TDOMNode ANode) {
  for (TDOMNode fill = ANode.first_child(); fill; fill = fill.next_sibling()) {
    if (fill.type() != pugi::node_element) continue;
    bool added = false;
    for (TDOMNode node = fill.first_child(); node; node = node.next_sibling()) {
      if (node.type() != pugi::node_element) continue;
      added = true;
      TFillListData data;
      if (NodeNameIs(node, "patternFill")) {
        data.PatternName = GetAttrValue(node, "patternType");
        // These colours stand when the pattern has no fgColor or bgColor child: white in front,
        // black behind.
        data.FgColor = 0xFFFFFF;
        data.BgColor = 0;
        for (TDOMNode color = node.first_child(); color; color = color.next_sibling()) {
          if (NodeNameIs(color, "fgColor")) data.FgColor = ReadColor(color);
          if (NodeNameIs(color, "bgColor")) data.BgColor = ReadColor(color);
        }
      } else if (NodeNameIs(node, "gradientFill")) {
        data.PatternName = "GradientFill " + std::to_string(FFillList.size());
        // The format holds no gradient, so the colour of one stop stands for both colours. The
        // numbered pattern name keeps the entry distinct: the fourth entry is called "GradientFill
        // 3".
        data.FgColor = data.BgColor = ReadColor(ChildNode(ChildNode(node, "stop"), "color"));
      } else {
        // An unsupported node is reported but still gets an entry, so that later fills keep their
        // ids.
        data.PatternName = "non";
        FWorkbook->AddErrorMsgFmt(rsUnsupportedPatternNode, node.name());
      }
      FFillList.push_back(data);
    }
    // An empty fill element keeps its place, so that the fills after it keep their ids.
    if (!added) FFillList.push_back({"none", 0xFFFFFF, 0});
  }
}

// Adds one entry for each border element, even one without visible sides, because borderId counts
// them by position.
void TsSpreadOOXMLReader::ReadBorders(TDOMNode ANode) {
  for (TDOMNode border = ANode.first_child(); border; border = border.next_sibling()) {
    if (!NodeNameIs(border, "border")) continue;
    TBorderListData data;
    data.BorderStyles = DefaultBorderStyles;
    // Whether a diagonal is drawn comes from these attributes alone; the diagonal element below
    // supplies just the line style and colour.
    if (StrIsTrue(GetAttrValue(border, "diagonalUp"))) data.Borders.Include(cbDiagUp);
    if (StrIsTrue(GetAttrValue(border, "diagonalDown"))) data.Borders.Include(cbDiagDown);
    for (TDOMNode side = border.first_child(); side; side = side.next_sibling()) {
      TsCellBorder which;
      if (NodeNameIs(side, "left"))
        which = cbWest;
      else if (NodeNameIs(side, "right"))
        which = cbEast;
      else if (NodeNameIs(side, "top"))
        which = cbNorth;
      else if (NodeNameIs(side, "bottom"))
        which = cbSouth;
      else if (NodeNameIs(side, "diagonal"))
        which = cbDiagUp;
      else
        continue;
      const bool present = ReadBorderStyle(side, data.BorderStyles[which]);
      if (which == cbDiagUp) {
        // The file has one diagonal element for both directions. It is read into cbDiagUp and
        // copied, so a border with diagonalDown alone still finds its style.
        if (present) data.BorderStyles[cbDiagDown] = data.BorderStyles[cbDiagUp];
      } else if (present) {
        data.Borders.Include(which);
      }
    }
    FBorderList.push_back(data);
  }
}

// Returns whether the side has a line at all. AStyle is overwritten in either case: without a
// style, or with "none", it is left thin and black and the caller must not include the side.
bool TsSpreadOOXMLReader::ReadBorderStyle(TDOMNode ANode, TsCellBorderStyle& AStyle) const {
  AStyle = {lsThin, 0};
  const std::string style = GetAttrValue(ANode, "style");
  if (!HasAttr(ANode, "style") || style == "none") return false;
  AStyle.LineStyle = StrToLineStyle(style);
  AStyle.Color = ReadColor(ChildNode(ANode, "color"));
  return true;
}

void TsSpreadOOXMLReader::ReadNumFormats(TDOMNode ANode) {
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (!NodeNameIs(node, "numFmt")) continue;
    FNumFormatsById[AttrToInt(node, "numFmtId")] = GetAttrValue(node, "formatCode");
  }
}

// A code defined in the file wins over the entry of the same id in FNumFormatList. An id found in
// neither gives empty text.
std::string TsSpreadOOXMLReader::NumFormatText(int32_t AID) const {
  const auto it = FNumFormatsById.find(AID);
  if (it != FNumFormatsById.end()) return it->second;
  if (AID >= 0 && AID < FNumFormatList.Count()) return FNumFormatList[AID];
  return "";
}

// Reads an index so that an unusable one fails the later range check: "7" gives 7, while
// "99999999999" does not fit 32 bits and gives INT32_MAX instead of some small number that might
// name a real entry.
int32_t TsSpreadOOXMLReader::StyleIndexAttr(TDOMNode ANode, std::string_view AName) {
  const std::string text = GetAttrValue(ANode, AName);
  int32_t value = 0;
  if (TryStrToInt(text, value)) return value;
  // An index of too many digits lies beyond every list, as a large one does.
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return INT32_MAX;
  return AttrToInt(ANode, AName);
}

// Checks an index before a list is accessed and reports the first bad one of each kind, so a file
// with thousands of bad xf elements yields at most one message per kind.
bool TsSpreadOOXMLReader::StyleIndexFits(int32_t AIndex, size_t ACount, TsStyleIndexKind AKind) {
  if (AIndex >= 0 && static_cast<size_t>(AIndex) < ACount) return true;
  static constexpr const char* kKinds[] = {"font", "fill", "border", "number format"};
  // AKind is both the bit number and the position in kKinds: 2 gives the mask 4 and the text
  // "border". The enum's order must match the table, and the 8-bit mask has room for eight kinds.
  const auto bit = static_cast<uint8_t>(1u << AKind);
  if (!(FReportedStyleIndexes & bit)) {
    FReportedStyleIndexes |= bit;
    FWorkbook->AddErrorMsgFmt(rsStylesUndefinedIndex, kKinds[AKind], static_cast<int64_t>(AIndex));
  }
  return false;
}

// Builds one complete cell format for each xf. The ids are checked one by one, so a bad font index
// costs the font but not the fill or border of the same xf.
void TsSpreadOOXMLReader::ReadCellXfs(TDOMNode ANode) {
  for (TDOMNode xf = ANode.first_child(); xf; xf = xf.next_sibling()) {
    if (!NodeNameIs(xf, "xf")) continue;
    TsCellFormat fmt;
    InitFormatRecord(fmt);
    fmt.ID = FCellFormatList->Count();

    if (HasAttr(xf, "numFmtId") && AppliesUnlessFalse(xf, "applyNumberFormat")) {
      const int32_t id = StyleIndexAttr(xf, "numFmtId");
      // The map is asked first, since an id defined in the file may lie far beyond the built-in
      // list and must not be reported. The max keeps a negative count from turning into a huge
      // size_t.
      const bool known =
          FNumFormatsById.contains(id) ||
          StyleIndexFits(id, static_cast<size_t>(std::max(FNumFormatList.Count(), 0)), sikNumberFormat);
      const std::string text = known ? NumFormatText(id) : std::string("General");
      // General is the absence of a number format, so it takes -1 and shares the branch for a
      // format the workbook did not accept.
      const int32_t index = SameText(text, "General") ? -1 : FWorkbook->AddNumberFormat(text);
      if (index < 0) {
        fmt.UsedFormattingFields.Exclude(uffNumberFormat);
        fmt.NumberFormat = nfGeneral;
        fmt.NumberFormatStr.clear();
      } else {
        const TsNumFormatParams* params = FWorkbook->GetNumberFormat(index);
        fmt.NumberFormatIndex = index;
        fmt.NumberFormat =
            params ? FileNumFormatKind(params->GetNumFormat(),
                                       id == BuiltinShortDateFormatIndex && !FNumFormatsById.contains(id))
                   : nfCustom;
        fmt.NumberFormatStr = params ? params->GetNumFormatStr() : text;
        fmt.UsedFormattingFields.Include(uffNumberFormat);
      }
    }

    if (HasAttr(xf, "fontId") && !StrIsFalse(LowerCase(GetAttrValue(xf, "applyFont")))) {
      const int32_t id = StyleIndexAttr(xf, "fontId");
      if (StyleIndexFits(id, FFontList.size(), sikFont) && FFontList[static_cast<size_t>(id)]) {
        const TsFont* font = FFontList[static_cast<size_t>(id)].get();
        // The id is a position in the file's list, while the format needs the workbook's own font
        // index. An equal font is looked up first so that duplicates in the file share one index.
        int32_t index =
            FWorkbook->FindFont(font->FontName, font->Size, font->Style, font->Color, font->Position);
        if (index < 0)
          index = FWorkbook->AddFont(font->FontName, font->Size, font->Style, font->Color, font->Position);
        fmt.FontIndex = index;
        if (index >= 1) fmt.UsedFormattingFields.Include(uffFont);
      }
    }

    if (HasAttr(xf, "fillId") && AppliesUnlessFalse(xf, "applyFill")) {
      const int32_t id = StyleIndexAttr(xf, "fillId");
      if (StyleIndexFits(id, FFillList.size(), sikFill)) {
        const TFillListData& fill = FFillList[static_cast<size_t>(id)];
        if (fill.PatternName != "none") {
          for (size_t i = 0; i < FillPatternNames.size(); ++i) {
            if (!SameText(fill.PatternName, FillPatternNames[i])) continue;
            // The position of the name is cast to the fill style, so FillPatternNames must keep
            // the order of TsFillStyle. A name without a match sets no background.
            fmt.SetBackground(static_cast<TsFillStyle>(i), fill.FgColor, fill.BgColor);
            break;
          }
        }
      }
    }

    if (HasAttr(xf, "borderId") && AppliesUnlessFalse(xf, "applyBorder")) {
      const int32_t id = StyleIndexAttr(xf, "borderId");
      if (StyleIndexFits(id, FBorderList.size(), sikBorder)) {
        const TBorderListData& border = FBorderList[static_cast<size_t>(id)];
        fmt.Border = border.Borders;
        fmt.BorderStyles = border.BorderStyles;
        if (!fmt.Border.Empty()) fmt.UsedFormattingFields.Include(uffBorder);
      }
    }

    // Unlike the font, fill and border flags above, this one must be present and true; alignment
    // without it is ignored.
    if (StrIsTrue(LowerCase(GetAttrValue(xf, "applyAlignment")))) {
      const TDOMNode alignment = ChildNode(xf, "alignment");
      const std::string horizontal = GetAttrValue(alignment, "horizontal");
      fmt.HorAlignment = horizontal == "left"          ? haLeft
                         : horizontal == "center"      ? haCenter
                         : horizontal == "right"       ? haRight
                         : horizontal == "justify"     ? haJustified
                         : horizontal == "distributed" ? haDistributed
                         : horizontal == "fill"        ? haFilled
                                                       : haDefault;
      const std::string vertical = GetAttrValue(alignment, "vertical");
      fmt.VertAlignment = vertical == "top"      ? vaTop
                          : vertical == "center" ? vaCenter
                          : vertical == "bottom" ? vaBottom
                                                 : vaDefault;
      const std::string order = GetAttrValue(alignment, "readingOrder");
      if (order == "1") fmt.BiDiMode = bdLTR;
      if (order == "2") fmt.BiDiMode = bdRTL;
      if (StrIsTrue(GetAttrValue(alignment, "wrapText"))) fmt.UsedFormattingFields.Include(uffWordWrap);
      const std::string rotation = GetAttrValue(alignment, "textRotation");
      // Just three values are told apart; any other angle, such as 45, is read as horizontal.
      fmt.TextRotation = rotation == "90"    ? rt90DegreeCounterClockwiseRotation
                         : rotation == "180" ? rt90DegreeClockwiseRotation
                         : rotation == "255" ? rtStacked
                                             : trHorizontal;
    }

    if (StrIsTrue(LowerCase(GetAttrValue(xf, "applyProtection")))) {
      const TDOMNode protection = ChildNode(xf, "protection");
      // Cells start out locked, so a protection element with only hidden set gives both cpLockCell
      // and cpHideFormulas.
      fmt.Protection = {cpLockCell};
      if (StrIsFalse(GetAttrValue(protection, "locked"))) fmt.Protection.Exclude(cpLockCell);
      if (StrIsTrue(GetAttrValue(protection, "hidden"))) fmt.Protection.Include(cpHideFormulas);
    }

    // The flags are derived from the final values, so a setting that equals its default is not
    // marked as used.
    if (fmt.HorAlignment != haDefault) fmt.UsedFormattingFields.Include(uffHorAlign);
    if (fmt.VertAlignment != vaDefault) fmt.UsedFormattingFields.Include(uffVertAlign);
    if (fmt.TextRotation != trHorizontal) fmt.UsedFormattingFields.Include(uffTextRotation);
    if (fmt.BiDiMode != bdDefault) fmt.UsedFormattingFields.Include(uffBiDi);
    if (fmt.Protection != TsCellProtections{cpLockCell}) fmt.UsedFormattingFields.Include(uffProtection);
    FCellFormatList->Add(fmt);
  }
}

// Keeps one entry per dxf, in file order. The settings are held twice: as raw data in the entry,
// and as a cell format in the workbook that the entry points to.
void TsSpreadOOXMLReader::ReadDifferentialFormats(TDOMNode ANode) {
  for (TDOMNode dxf = ANode.first_child(); dxf; dxf = dxf.next_sibling()) {
    if (std::string_view(dxf.name()) != "dxf") continue;
    TDifferentialFormatData data;
    TsCellFormat fmt;
    InitFormatRecord(fmt);
    if (const TDOMNode font = PlainChildNode(dxf, "font")) {
      fmt.UsedFormattingFields.Include(uffFont);
      if (PlainChildNode(font, "b")) data.FontStyle.Include(fssBold);
      if (PlainChildNode(font, "i")) data.FontStyle.Include(fssItalic);
      if (PlainChildNode(font, "strike")) data.FontStyle.Include(fssStrikeOut);
      if (const TDOMNode color = PlainChildNode(font, "color")) data.FontColor = ReadColor(color);
      fmt.FontIndex = FWorkbook->AddFont("", -1, data.FontStyle, data.FontColor, fpNormal);
    }
    if (const TDOMNode border = PlainChildNode(dxf, "border")) {
      fmt.UsedFormattingFields.Include(uffBorder);
      data.BorderStyles = DefaultBorderStyles;
      const std::pair<const char*, TsCellBorder> sides[] = {
          {"left", cbWest}, {"right", cbEast}, {"top", cbNorth}, {"bottom", cbSouth}};
      for (const auto& [name, which] : sides)
        if (const TDOMNode side = PlainChildNode(border, name))
          if (ReadBorderStyle(side, data.BorderStyles[which])) data.Borders.Include(which);
      fmt.Border = data.Borders;
      fmt.BorderStyles = data.BorderStyles;
    }
    if (const TDOMNode fill = PlainChildNode(dxf, "fill")) {
      const TDOMNode pattern = PlainChildNode(fill, "patternFill");
      data.FillPatternType = StrToFillStyle(GetAttrValue(pattern, "patternType"));
      if (const TDOMNode fg = PlainChildNode(pattern, "fgColor")) data.FillFgColor = ReadColor(fg);
      if (const TDOMNode bg = PlainChildNode(pattern, "bgColor")) data.FillBgColor = ReadColor(bg);
      fmt.SetBackground(data.FillPatternType, data.FillFgColor, data.FillBgColor);
    }
    if (const TDOMNode numFmt = PlainChildNode(dxf, "numFmt")) {
      const int32_t index = FWorkbook->AddNumberFormat(GetAttrValue(numFmt, "formatCode"));
      if (index >= 0) {
        const TsNumFormatParams* params = FWorkbook->GetNumberFormat(index);
        fmt.UsedFormattingFields.Include(uffNumberFormat);
        fmt.NumberFormatIndex = index;
        fmt.NumberFormat = params ? params->GetNumFormat() : nfCustom;
        fmt.NumberFormatStr = params ? params->GetNumFormatStr() : GetAttrValue(numFmt, "formatCode");
      }
    }
    // Must follow the branches above, since each of them may add a flag.
    data.UsedFormatting = fmt.UsedFormattingFields;
    data.CellFormatIndex = FWorkbook->AddCellFormat(fmt);
    FDifferentialFormatList.push_back(data);
  }
}

}  // namespace celvane
