/*
 * Turns one ConditionalFormatting element into rules on a worksheet. The ranges are collected
 * first, since all conditions of the element share them; then each condition is read into an
 * operator, up to two operands and a style. The style goes from CSS text into TXMLCFStyle, which
 * gathers the declarations in any order, and from there into a cell format added to the workbook.
 * Input that gives no range or no condition leaves a message in the workbook's error list and
 * writes no rule.
 */
#include "formats/text/textstrings.h"
#include "formats/text/xlsxml.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// A border declaration's line style and colour; widths ("0.5pt") are not read.
TsCellBorderStyle ReadCSSBorder(std::string_view AValue) {
  TsCellBorderStyle style{lsThin, scNotDefined};
  bool lineFound = false;
  bool colorFound = false;
  for (const std::string& part : SplitStr(AValue, ' ')) {
    const std::string word = Trim(part);
    if (word.empty() || word.find("pt") != std::string::npos) continue;
    TsLineStyle line;
    if (!lineFound && FindCSSLineStyle(word, line)) {
      style.LineStyle = line;
      lineFound = true;
    } else if (!colorFound) {
      style.Color = HTMLColorStrToColor(word);
      colorFound = true;
    }
  }
  return style;
}

// A border side that a declaration did not name.
constexpr TsCellBorderStyle kXMLCFThinBorder{lsThin, scNotDefined};

// What the CSS declarations of a condition's Format element set.
struct TXMLCFStyle {
  // scNotDefined marks a colour that no declaration set, which XMLCFStyleFormat needs to tell
  // apart from a real one.
  TsColor BgColor = scNotDefined;
  TsColor PatternColor = scNotDefined;
  TsColor FontColor = scNotDefined;
  TsFillStyle Fill = fsNoFill;
  TsFontStyles FontStyle;
  TsCellBorders Borders;
  // Indexed by TsCellBorder. An entry counts only if its side is also in Borders.
  std::array<TsCellBorderStyle, 6> SideStyles{kXMLCFThinBorder, kXMLCFThinBorder, kXMLCFThinBorder,
                                              kXMLCFThinBorder, kXMLCFThinBorder, kXMLCFThinBorder};
  TsCellBorderStyle Shorthand = kXMLCFThinBorder;
};

void ReadXMLCFDeclaration(const std::string& AKey, const std::string& AValue, TXMLCFStyle& AStyle) {
  TsCellBorder side;
  if (AKey == "background") {
    AStyle.BgColor = HTMLColorStrToColor(AValue);
  } else if (AKey == "mso-pattern") {
    std::string rest;
    // Words that name a pattern set the fill. The others are joined again, so that a colour with
    // blanks in it, such as "rgb(0, 0, 255)", is put back together after the split.
    for (const std::string& word : SplitStr(AValue, ' ')) {
      // Starts at 1 because entry 0 is not looked for; the index found is the TsFillStyle value,
      // so the table has to keep the order of that enum.
      size_t i = 1;
      while (i < CSSFillPatternNames.size() && CSSFillPatternNames[i] != word) ++i;
      if (i < CSSFillPatternNames.size()) {
        AStyle.Fill = static_cast<TsFillStyle>(i);
      } else {
        if (!rest.empty()) rest += ' ';
        rest += word;
      }
    }
    AStyle.PatternColor = HTMLColorStrToColor(Trim(rest));
  } else if (AKey == "font-style") {
    if (AValue == "italic") AStyle.FontStyle.Include(fssItalic);
  } else if (AKey == "font-weight") {
    // Weights are numbers here: 700 gives bold, 400 does not.
    if (StrToInt(AValue) > 500) AStyle.FontStyle.Include(fssBold);
  } else if (AKey == "text-line-through") {
    AStyle.FontStyle.Include(fssStrikeOut);
  } else if (AKey == "color") {
    AStyle.FontColor = HTMLColorStrToColor(AValue);
  } else if (AKey == "border") {
    AStyle.Borders = TsCellBorders{cbNorth, cbWest, cbEast, cbSouth};
    // The shorthand stands for the four outer sides and is kept apart from the styles that single
    // sides bring.
    AStyle.Shorthand = ReadCSSBorder(AValue);
  } else if (AKey != "border-diagonal-right" && AKey != "border-diagonal-left" &&
             CSSBorderNameToCellBorder(AKey, side)) {
    // "none" leaves the side out of Borders, so no line is written for it.
    if (AValue == "none") return;
    AStyle.Borders.Include(side);
    AStyle.SideStyles[side] = ReadCSSBorder(AValue);
  }
}

// The cell format of a rule, with a font of its own when the style sets one.
TsCellFormat XMLCFStyleFormat(const TXMLCFStyle& AStyle, TsWorkbook& AWorkbook) {
  TsCellFormat fmt;
  InitFormatRecord(fmt);
  // A style without any fill declaration leaves the fresh record's background untouched.
  if (AStyle.BgColor != scNotDefined || AStyle.PatternColor != scNotDefined || AStyle.Fill != fsNoFill) {
    if (AStyle.PatternColor != scNotDefined)
      fmt.SetBackground(AStyle.Fill, AStyle.PatternColor, AStyle.BgColor);
    else
      fmt.SetBackgroundColor(AStyle.BgColor);
  }
  if (!AStyle.FontStyle.Empty() || AStyle.FontColor != scNotDefined) {
    // The rule changes a copy of the font, never the workbook's own, and starts from a new font if
    // there is none to copy. What the style does not set, such as the size, stays as in the copy.
    std::unique_ptr<TsFont> font = AWorkbook.CloneFont(fmt.FontIndex);
    if (!font) font = std::make_unique<TsFont>();
    if (!AStyle.FontStyle.Empty()) font->Style = AStyle.FontStyle;
    if (AStyle.FontColor != scNotDefined) font->Color = AStyle.FontColor;
    fmt.SetFont(AWorkbook.AddFontObject(std::move(font)));
  }
  if (AStyle.Shorthand.Color == scNotDefined) {
    // The loop runs over enum values that also index SideStyles, so the enum from cbNorth to
    // cbDiagDown has to fit its six entries.
    for (int32_t i = cbNorth; i <= cbDiagDown; ++i) {
      const auto side = static_cast<TsCellBorder>(i);
      if (AStyle.Borders.Contains(side))
        fmt.SetBorders({side}, AStyle.SideStyles[i].Color, AStyle.SideStyles[i].LineStyle);
    }
  } else {
    fmt.SetBorders({cbNorth, cbWest, cbEast, cbSouth}, AStyle.Shorthand.Color, AStyle.Shorthand.LineStyle);
  }
  return fmt;
}

}  // namespace

void TsSpreadExcelXMLReader::ReadConditionalFormatting(TDOMNode ANode, TsWorksheet* AWorksheet) {
  // A Range lists one or more ranges, separated by commas, that share the rules.
  TsCellRangeArray ranges;
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element || !IsExcelXMLElement(child.name(), "Range")) continue;
    const std::string text = GetNodeTextContent(child);
    // Emptied for each Range element, so with several of them the last one counts.
    ranges.clear();
    // "R1C1:R5C2,R8C1" gives two entries, a block and a single cell.
    for (const std::string& item : SplitStr(text, ',')) {
      uint32_t r1 = NoRowCol, c1 = NoRowCol, r2 = NoRowCol, c2 = NoRowCol;
      TsRelFlags flags;
      std::string sheet1, sheet2;
      if (!ParseCellRangeString3d_R1C1(Trim(item), 0, 0, sheet1, sheet2, r1, c1, r2, c2, flags) ||
          r1 == NoRowCol || c1 == NoRowCol) {
        FWorkbook->AddErrorMsgFmt(rsXMLCFRangeUnreadable, text);
        // One unreadable item drops the whole element, as rules on part of the ranges would format
        // the wrong set of cells.
        return;
      }
      // A single cell has no second corner, so the first one is used for both.
      if (r2 == NoRowCol || c2 == NoRowCol) {
        r2 = r1;
        c2 = c1;
      }
      ranges.push_back(InitCellRange(r1, c1, r2, c2));
    }
  }
  if (ranges.empty()) {
    FWorkbook->AddErrorMsg(rsXMLCFNoRange);
    return;
  }
  // Built once and passed to each condition; ranges is moved from and must not be used after this.
  const TsCFRanges target(std::move(ranges));
  bool anyCondition = false;
  // Every Condition is a rule of its own, with the format its own Format element gives.
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element || !IsExcelXMLElement(child.name(), "Condition")) continue;
    anyCondition = true;
    ReadCFCondition(child, AWorksheet, target);
  }
  if (!anyCondition) FWorkbook->AddErrorMsg(rsXMLCFNoCondition);
}

void TsSpreadExcelXMLReader::ReadCFCondition(TDOMNode ANode, TsWorksheet* AWorksheet,
                                             const TsCFRanges& ARanges) {
  // Needed because condition starts as cfcEqual, which alone would look like a condition that was
  // read.
  bool hasCondition = false;
  bool qualified = false;
  TsCFCondition condition = cfcEqual;
  TVariant operand1, operand2;
  TXMLCFStyle style;

  for (TDOMNode item = ANode.first_child(); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element) continue;
    const std::string_view itemName = item.name();
    if (IsExcelXMLElement(itemName, "Qualifier")) {
      const std::string text = GetNodeTextContent(item);
      // Empty text is kept from matching an empty template. The index of the match is the
      // TsCFCondition value, so the templates have to follow the order of that enum.
      for (size_t i = 0; i <= cfcNotBetween && !text.empty(); ++i) {
        if (ExcelXMLConditionTemplates[i] != text) continue;
        condition = static_cast<TsCFCondition>(i);
        hasCondition = qualified = true;
      }
    } else if (IsExcelXMLElement(itemName, "Value1") || IsExcelXMLElement(itemName, "Value2")) {
      const std::string text = GetNodeTextContent(item);
      if (!text.empty()) (IsExcelXMLElement(itemName, "Value1") ? operand1 : operand2) = text;
    } else if (IsExcelXMLElement(itemName, "Format")) {
      for (const std::string& decl : SplitStr(GetAttrValue(item, "Style"), ';')) {
        // Cut at the first colon, so later ones stay in the value; a piece without a colon, like
        // the one after a final ";", is passed over.
        const size_t colon = decl.find(':');
        if (colon == std::string::npos) continue;
        ReadXMLCFDeclaration(Trim(decl.substr(0, colon)), Trim(decl.substr(colon + 1)), style);
      }
    }
  }
  // Done after the loop, because Qualifier may follow Value1. Without a qualifier, Value1 holds an
  // expression that names the condition itself, and it is split here into a condition and its
  // operand.
  if (!qualified && operand1.IsString() && !operand1.AsString().empty()) {
    std::string operand;
    CFExpressionToCondition(operand1.AsString(), condition, operand);
    hasCondition = true;
    if (operand.empty()) {
      // The condition needs no operand, so the expression text must not be left in its place.
      operand1 = TVariant();
    } else if (condition != cfcExpression) {
      operand1 = operand;
    } else {
      // Relative references count from the range's first cell, as they were written.
      try {
        TsSpreadsheetParser parser(AWorksheet, 0, 0);
        TCell base;
        // The base cell decides what a relative reference means: with a range that starts at R2C3,
        // RC[-1] becomes a reference to B2.
        InitCellAt(ARanges.Ranges().front().Row1, ARanges.Ranges().front().Col1, base);
        parser.SetR1C1Expression(&base, operand);
        operand1 = parser.GetExpression(fdExcelA1);
      } catch (const std::exception&) {
        // A formula the parser refuses costs the operand; the exception does not end the reading
        // of the file.
        operand1 = TVariant();
      }
    }
  }
  if (!hasCondition) {
    FWorkbook->AddErrorMsg(rsXMLCFNoCondition);
    return;
  }
  AWorksheet->WriteConditionalCellFormatOperands(
      ARanges, condition, operand1, operand2, FWorkbook->AddCellFormat(XMLCFStyleFormat(style, *FWorkbook)));
}

}  // namespace celvane
