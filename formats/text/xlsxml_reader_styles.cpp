/*
 * Turns the Style elements of an Excel 2003 XML workbook into cell format records that the cell
 * readers later look up by style id. Each style starts as a copy of its parent, or as a fresh
 * record, and its child elements then overwrite single fields and set the matching flag in
 * UsedFormattingFields. Finished records go into FCellFormatList, with FStyleIndex leading from id
 * to list position. Fonts and number formats are registered in the workbook at once, while the
 * record itself is not added to the workbook here.
 */
#include "formats/text/xlsxml.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/FloatText.h"

namespace celvane {

// Styles are taken in document order, and a style can inherit only from one that was read before
// it, since ReadStyle looks the parent up among the ids stored so far.
void TsSpreadExcelXMLReader::ReadStyles(TDOMNode ANode) {
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && IsExcelXMLElement(child.name(), "Style")) ReadStyle(child);
}

void TsSpreadExcelXMLReader::ReadStyle(TDOMNode ANode) {
  TsCellFormat fmt;
  // An id that is not found, including that of a parent further down the document, gives a record
  // with the initial values instead of an error.
  const auto parent = FStyleIndex.find(GetAttrValue(ANode, "ss:Parent"));
  if (parent != FStyleIndex.end())
    fmt = *FCellFormatList->GetItem(parent->second);
  else
    InitFormatRecord(fmt);
  // Set after the parent's record was copied, because the copy brings the parent's name along and
  // the name is the key stored below.
  fmt.Name = GetAttrValue(ANode, "ss:ID");
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (IsExcelXMLElement(name, "Alignment"))
      ReadAlignment(child, fmt);
    else if (IsExcelXMLElement(name, "Borders"))
      ReadBorders(child, fmt);
    else if (IsExcelXMLElement(name, "Interior"))
      ReadInterior(child, fmt);
    else if (IsExcelXMLElement(name, "Font"))
      ReadFont(child, fmt);
    else if (IsExcelXMLElement(name, "NumberFormat"))
      ReadNumFormat(child, fmt);
    else if (IsExcelXMLElement(name, "Protection"))
      ReadCellProtection(child, fmt);
  }
  const int32_t index = FCellFormatList->Add(fmt);
  // emplace keeps an existing entry, so of two styles with the same id the first stays the one
  // that cells find.
  FStyleIndex.emplace(fmt.Name, index);
  // Keeps one slot for each list entry. -1 means that the format has not been added to the
  // workbook yet; StyleFormatIndex fills the slot on first use. Slots already there keep their
  // values.
  FStyleFormats.resize(static_cast<size_t>(FCellFormatList->Count()), -1);
}

// Attributes that are absent leave what the parent style gave. A vertical or horizontal value
// outside the known names clears the flag, so that an inherited alignment stops applying too.
void TsSpreadExcelXMLReader::ReadAlignment(TDOMNode ANode, TsCellFormat& AFormat) {
  if (HasAttr(ANode, "ss:Vertical")) {
    const std::string v = GetAttrValue(ANode, "ss:Vertical");
    AFormat.UsedFormattingFields.Include(uffVertAlign);
    if (v == "Top")
      AFormat.VertAlignment = vaTop;
    else if (v == "Center")
      AFormat.VertAlignment = vaCenter;
    else if (v == "Bottom")
      AFormat.VertAlignment = vaBottom;
    else
      AFormat.UsedFormattingFields.Exclude(uffVertAlign);
  }
  if (HasAttr(ANode, "ss:Horizontal")) {
    static constexpr struct {
      std::string_view Name;
      TsHorAlignment Value;
    } kNames[] = {{"Left", haLeft},
                  {"Center", haCenter},
                  {"Right", haRight},
                  {"Justify", haJustified},
                  {"Distributed", haDistributed},
                  {"Filled", haFilled},
                  {"CenterAcrossSelection", haCenterAcross}};
    const std::string h = GetAttrValue(ANode, "ss:Horizontal");
    // Cleared first and set again only on a match: a child style with an unlisted name under a
    // parent with "Center" ends up with no horizontal alignment in use.
    AFormat.UsedFormattingFields.Exclude(uffHorAlign);
    for (const auto& n : kNames) {
      if (n.Name != h) continue;
      AFormat.HorAlignment = n.Value;
      AFormat.UsedFormattingFields.Include(uffHorAlign);
    }
  }
  // The angle is compared as text and only the two quarter turns are taken: "90" reads upwards,
  // "-90" downwards. Another angle such as "45" leaves the rotation as it was.
  const std::string rotate = GetAttrValue(ANode, "ss:Rotate");
  if (rotate == "90" || rotate == "-90") {
    AFormat.TextRotation = rotate == "90" ? rt90DegreeCounterClockwiseRotation : rt90DegreeClockwiseRotation;
    AFormat.UsedFormattingFields.Include(uffTextRotation);
  }
  // Comes after the angle, so that stacked text wins when an element carries both attributes.
  if (HasAttr(ANode, "ss:VerticalText")) {
    AFormat.TextRotation = rtStacked;
    AFormat.UsedFormattingFields.Include(uffTextRotation);
  }
  if (GetAttrValue(ANode, "ss:WrapText") == "1") AFormat.UsedFormattingFields.Include(uffWordWrap);
  if (HasAttr(ANode, "ss:ReadingOrder")) {
    const std::string order = GetAttrValue(ANode, "ss:ReadingOrder");
    if (order == "RightToLeft")
      AFormat.BiDiMode = bdRTL;
    else if (order == "LeftToRight")
      AFormat.BiDiMode = bdLTR;
    AFormat.UsedFormattingFields.Include(uffBiDi);
  }
}

void TsSpreadExcelXMLReader::ReadBorders(TDOMNode ANode, TsCellFormat& AFormat) {
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && IsExcelXMLElement(child.name(), "Border"))
      ReadBorder(child, AFormat);
}

// Adds one side to the format's border set and fills in that side's colour and line. Sides without
// a Border element keep what the parent style gave.
void TsSpreadExcelXMLReader::ReadBorder(TDOMNode ANode, TsCellFormat& AFormat) {
  AFormat.UsedFormattingFields.Include(uffBorder);
  const std::string position = GetAttrValue(ANode, "ss:Position");
  // The place of the name in the table is also the value of TsCellBorder and the index into
  // BorderStyles: "Right" is found at 2 and so writes BorderStyles[2]. The table and the enum must
  // keep the same order.
  size_t side = 0;
  while (side < ExcelXMLBorderPositionNames.size() && ExcelXMLBorderPositionNames[side] != position) ++side;
  if (side >= ExcelXMLBorderPositionNames.size()) return;
  const auto border = static_cast<TsCellBorder>(side);
  AFormat.Border.Include(border);
  TsCellBorderStyle& style = AFormat.BorderStyles[side];
  // A side without a colour is set to 0, black, even if the parent style had coloured it.
  style.Color = HasAttr(ANode, "ss:Color") ? HTMLColorStrToColor(GetAttrValue(ANode, "ss:Color")) : 0;
  const std::string line = GetAttrValue(ANode, "ss:LineStyle");
  const bool hasWeight = HasAttr(ANode, "ss:Weight");
  const std::string weight = GetAttrValue(ANode, "ss:Weight");
  // For a continuous line the weight alone chooses the style: none gives a hairline, 1 thin, 2
  // medium and 3 thick. A different weight leaves the line style the record already had.
  if (line == "Continuous") {
    if (!hasWeight)
      style.LineStyle = lsHair;
    else if (weight == "1")
      style.LineStyle = lsThin;
    else if (weight == "2")
      style.LineStyle = lsMedium;
    else if (weight == "3")
      style.LineStyle = lsThick;
  } else if (line == "Double") {
    style.LineStyle = lsDouble;
  } else if (line == "Dot") {
    style.LineStyle = lsDotted;
  } else if (line == "Dash") {
    // Weight 2 selects the medium variant of the dashed styles; other weights, or none, give the
    // ordinary one.
    style.LineStyle = weight == "2" ? lsMediumDash : lsDashed;
  } else if (line == "DashDot") {
    style.LineStyle = weight == "2" ? lsMediumDashDot : lsDashDot;
  } else if (line == "DashDotDot") {
    style.LineStyle = weight == "2" ? lsMediumDashDotDot : lsDashDotDot;
  } else if (line == "SlantDashDot") {
    style.LineStyle = lsSlantDashDot;
  }
}

// Without a pattern the whole element is passed over, its colours included, and an inherited
// background stays.
void TsSpreadExcelXMLReader::ReadInterior(TDOMNode ANode, TsCellFormat& AFormat) {
  if (!HasAttr(ANode, "ss:Pattern")) return;
  const std::string pattern = GetAttrValue(ANode, "ss:Pattern");
  // Starts at 1 because entry 0 is the empty name. The index found is the TsFillStyle value; a
  // name that is not in the table leaves the style unchanged.
  for (size_t i = 1; i < ExcelXMLFillPatternNames.size(); ++i)
    if (ExcelXMLFillPatternNames[i] == pattern) AFormat.Background.Style = static_cast<TsFillStyle>(i);
  const bool hasPatternColor = HasAttr(ANode, "ss:PatternColor");
  const bool hasColor = HasAttr(ANode, "ss:Color");
  AFormat.Background.FgColor =
      hasPatternColor ? HTMLColorStrToColor(GetAttrValue(ANode, "ss:PatternColor")) : 0;
  AFormat.Background.BgColor = hasColor ? HTMLColorStrToColor(GetAttrValue(ANode, "ss:Color")) : 0xFFFFFF;
  // A solid fill has one colour, so both fields are made equal, with the pattern colour taking
  // precedence. With Color="#FFFF00" alone, BgColor is read as yellow and copied over the FgColor
  // of 0. With neither attribute, black on white remains.
  if (AFormat.Background.Style == fsSolidFill) {
    if (hasPatternColor)
      AFormat.Background.BgColor = AFormat.Background.FgColor;
    else if (hasColor)
      AFormat.Background.FgColor = AFormat.Background.BgColor;
  }
  AFormat.UsedFormattingFields.Include(uffBackground);
}

// Builds a complete font and registers it. Attributes that are missing are filled from the
// workbook's default font, not from the font of a parent style, and size 10 with colour 0 serves
// if there is no default font.
void TsSpreadExcelXMLReader::ReadFont(TDOMNode ANode, TsCellFormat& AFormat) {
  const TsFont* defaultFont = FWorkbook->GetDefaultFont();
  std::string name = defaultFont ? defaultFont->FontName : std::string();
  float size = defaultFont ? defaultFont->Size : 10;
  TsColor color = defaultFont ? defaultFont->Color : 0;
  if (HasAttr(ANode, "ss:FontName")) name = GetAttrValue(ANode, "ss:FontName");
  double x;
  // Text that is no number, and sizes of 0, below 0 or from 10000 up, keep the default size. The
  // range is tested only after the conversion succeeded, since x has no value before.
  if (TryStrToFloat(GetAttrValue(ANode, "ss:Size"), x, FPointSeparatorSettings) && x > 0 && x < 1e4)
    size = static_cast<float>(x);
  if (HasAttr(ANode, "ss:Color")) color = HTMLColorStrToColor(GetAttrValue(ANode, "ss:Color"));
  TsFontStyles style;
  if (GetAttrValue(ANode, "ss:Bold") == "1") style.Include(fssBold);
  if (GetAttrValue(ANode, "ss:Italic") == "1") style.Include(fssItalic);
  if (HasAttr(ANode, "ss:Underline")) style.Include(fssUnderline);
  if (GetAttrValue(ANode, "ss:StrikeThrough") == "1") style.Include(fssStrikeOut);
  AFormat.FontIndex = FWorkbook->AddFont(name, size, style, color, fpNormal);
  AFormat.UsedFormattingFields.Include(uffFont);
}

namespace {

// A format that Excel 2003 XML names instead of giving its code, as Excel
// means it; the dates and times follow the workbook's format settings. False
// for a name that is a format code itself ("0.00").
bool NamedExcelXMLFormat(std::string_view AName, const TFormatSettings& AFormatSettings,
                         TsNumberFormat& AKind, std::string& AText) {
  struct TNamed {
    std::string_view Name;
    TsNumberFormat Kind;
    const char* Code;  // nullptr: the kind's code in the format settings
  };
  // The empty code of "General" makes ReadNumFormat return without touching the format, whereas
  // "General Number" has a text and so sets the number format flag. In the three-part codes the
  // sections stand for positive, negative and zero, which is why "Yes" appears twice before "No".
  static constexpr TNamed kNamed[] = {
      {"General", nfGeneral, ""},
      {"General Number", nfGeneral, "General"},  // a date under it shows its serial
      {"General Date", nfShortDateTime, nullptr},
      {"Long Date", nfLongDate, nullptr},
      {"Medium Date", nfCustom, "dd-mmm-yy"},
      {"Short Date", nfShortDate, nullptr},
      {"Long Time", nfLongTimeAM, nullptr},
      {"Medium Time", nfShortTimeAM, nullptr},
      {"Short Time", nfShortTime, nullptr},
      {"Fixed", nfFixed, "0.00"},
      {"Standard", nfFixedTh, "#,##0.00"},
      {"Percent", nfPercentage, "0.00%"},
      {"Scientific", nfExp, "0.00E+00"},
      {"Euro Currency", nfCustom, "[$\u20ac-2]\\ #,##0.00_);[Red]\\([$\u20ac-2]\\ #,##0.00\\)"},
      {"Yes/No", nfCustom, "\"Yes\";\"Yes\";\"No\""},
      {"True/False", nfCustom, "\"True\";\"True\";\"False\""},
      {"On/Off", nfCustom, "\"On\";\"On\";\"Off\""},
  };
  // Handled apart from the table because the code contains the workbook's currency string. The
  // symbol is put in quotes so that its characters are taken literally: with $ the text becomes
  // "$"#,##0.00_);[Red]\("$"#,##0.00\), which shows negative amounts red and in parentheses.
  if (AName == "Currency") {
    const std::string symbol = "\"" + AFormatSettings.CurrencyString + "\"";
    AKind = nfCurrencyRed;
    AText = symbol + "#,##0.00_);[Red]\\(" + symbol + "#,##0.00\\)";
    return true;
  }
  for (const TNamed& named : kNamed) {
    if (named.Name != AName) continue;
    AKind = named.Kind;
    // Kinds without a fixed code get theirs from the format settings, so the same name can give
    // different texts in different workbooks.
    AText = named.Code ? named.Code : BuildDateTimeFormatString(named.Kind, AFormatSettings);
    return true;
  }
  return false;
}

}  // namespace

// Sets the index, the text and the kind together, as they describe the same format. The flag set
// at the end also tells GiveDateFormat to leave a date's format alone.
void TsSpreadExcelXMLReader::ReadNumFormat(TDOMNode ANode, TsCellFormat& AFormat) {
  const std::string format = GetAttrValue(ANode, "ss:Format");
  TsNumberFormat kind = nfGeneral;
  std::string text;
  if (!NamedExcelXMLFormat(format, FWorkbook->FormatSettings(), kind, text)) text = format;
  // Reached with an empty text for "General" and for an empty ss:Format; a number format inherited
  // from the parent then stays in force.
  if (text.empty()) return;
  AFormat.NumberFormatIndex = FWorkbook->AddNumberFormat(text);
  AFormat.NumberFormatStr = text;
  AFormat.NumberFormat = kind;
  AFormat.UsedFormattingFields.Include(uffNumberFormat);
}

void TsSpreadExcelXMLReader::ReadCellProtection(TDOMNode ANode, TsCellFormat& AFormat) {
  if (GetAttrValue(ANode, "ss:Protected") == "0") AFormat.Protection.Exclude(cpLockCell);
  if (GetAttrValue(ANode, "x:HideFormula") == "1") AFormat.Protection.Include(cpHideFormulas);
  // A locked cell with visible formulas is the normal state and needs no flag. Hiding the formulas
  // of a locked cell gives a set of two members, which differs from the normal one and so is
  // marked.
  if (AFormat.Protection != TsCellProtections{cpLockCell})
    AFormat.UsedFormattingFields.Include(uffProtection);
}

}  // namespace celvane
