/*
 * Reads and writes the formatting of single cells. A cell holds no attributes itself, only a
 * FormatIndex into the workbook's list of shared format records. A reader follows that index and
 * falls back to a default when the cell or workbook is null or, for attributes with a flag it
 * checks, when the flag in UsedFormattingFields is off. A writer alters a copy of the record, has
 * the workbook give the index of the result, stores that in the cell and then reports the change;
 * without a cell or workbook it does nothing. Number formats take a second step through the
 * workbook's own list and may also rewrite the cell's content.
 */
#include <algorithm>

#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_formats.h"
#include "model/strings/dozstrings_structure.h"

namespace celvane {

namespace {

// Every attribute writer changes a copy of the cell's format and stores the
// index of the equal shared format, added when new.
template <class TChange>
void ChangeCellFormat(TsWorkbook& ABook, PCell ACell, TChange AChange) {
  // Other cells may use the same index, so the record must not be edited in place: that would
  // reformat all of them.
  TsCellFormat fmt = *ABook.GetPointerToCellFormat(ACell->FormatIndex);
  AChange(fmt);
  ACell->FormatIndex = ABook.AddCellFormat(fmt);
}

// The flag decides whether the attribute counts. Clearing it leaves the stored value in the
// record, so readers have to test the flag before they use the value.
void SetFlag(TsCellFormat& AFormat, TsUsedFormattingField AField, bool AOn) {
  if (AOn)
    AFormat.UsedFormattingFields.Include(AField);
  else
    AFormat.UsedFormattingFields.Exclude(AField);
}

bool IsTextFormatString(std::string_view AFormatStr) {
  return AFormatStr == "@";
}

}  // namespace

// ---------------------------------------------------------------- readers

void TsWorksheet::ReadCellFormat(const TCell* ACell, TsCellFormat& AFormat) const {
  // Without a workbook there is no format list, so the caller gets a freshly initialised record.
  if (!FWorkbook) {
    AFormat = TsCellFormat();
    InitFormatRecord(AFormat);
    return;
  }
  // A null cell reads as format 0, the same index that WriteCellFormat stores for a negative one.
  AFormat = *FWorkbook->GetPointerToCellFormat(ACell ? ACell->FormatIndex : 0);
}

TsUsedFormattingFields TsWorksheet::ReadUsedFormatting(const TCell* ACell) const {
  if (!ACell || !FWorkbook) return {};
  return FWorkbook->GetPointerToCellFormat(ACell->FormatIndex)->UsedFormattingFields;
}

TsColor TsWorksheet::ReadBackgroundColor(const TCell* ACell) const {
  return ACell ? ReadFormatBackgroundColor(ACell->FormatIndex) : scTransparent;
}

// Takes an index instead of a cell, and a negative index means no format, hence transparent. A
// solid fill keeps its visible colour in FgColor, while for other patterns the colour behind the
// pattern, BgColor, is returned.
TsColor TsWorksheet::ReadFormatBackgroundColor(int32_t AFormatIndex) const {
  if (AFormatIndex < 0 || !FWorkbook) return scTransparent;
  const TsCellFormat& fmt = *FWorkbook->GetPointerToCellFormat(AFormatIndex);
  if (!fmt.UsedFormattingFields.Contains(uffBackground)) return scTransparent;
  return fmt.Background.Style == fsSolidFill ? fmt.Background.FgColor : fmt.Background.BgColor;
}

TsBiDiMode TsWorksheet::ReadBiDiMode(const TCell* ACell) const {
  if (!ACell || !FWorkbook) return bdDefault;
  const TsCellFormat& fmt = *FWorkbook->GetPointerToCellFormat(ACell->FormatIndex);
  return fmt.UsedFormattingFields.Contains(uffBiDi) ? fmt.BiDiMode : bdDefault;
}

TsCellBorders TsWorksheet::ReadCellBorders(const TCell* ACell) const {
  if (!ACell || !FWorkbook) return {};
  const TsCellFormat& fmt = *FWorkbook->GetPointerToCellFormat(ACell->FormatIndex);
  return fmt.UsedFormattingFields.Contains(uffBorder) ? fmt.Border : TsCellBorders();
}

// Gives the stored line style without testing uffBorder, so a result does not mean that the border
// is set; ReadCellBorders tells that.
TsCellBorderStyle TsWorksheet::ReadCellBorderStyle(const TCell* ACell, TsCellBorder ABorder) const {
  const TsCellBorderStyle none{lsThin, 0};
  // cbDiagDown is the last border accepted, which keeps the index into BorderStyles in range.
  if (!ACell || !FWorkbook || ABorder > cbDiagDown) return none;
  return FWorkbook->GetPointerToCellFormat(ACell->FormatIndex)->BorderStyles[ABorder];
}

// Needs no flag test: WriteCellProtection stores the value in the record even when it clears the
// flag. A missing cell counts as locked.
TsCellProtections TsWorksheet::ReadCellProtection(const TCell* ACell) const {
  if (!ACell || !FWorkbook) return {cpLockCell};
  return FWorkbook->GetPointerToCellFormat(ACell->FormatIndex)->Protection;
}

TsHorAlignment TsWorksheet::ReadHorAlignment(const TCell* ACell) const {
  if (!ACell || !FWorkbook) return haDefault;
  const TsCellFormat& fmt = *FWorkbook->GetPointerToCellFormat(ACell->FormatIndex);
  return fmt.UsedFormattingFields.Contains(uffHorAlign) ? fmt.HorAlignment : haDefault;
}

TsVertAlignment TsWorksheet::ReadVertAlignment(const TCell* ACell) const {
  if (!ACell || !FWorkbook) return vaDefault;
  const TsCellFormat& fmt = *FWorkbook->GetPointerToCellFormat(ACell->FormatIndex);
  return fmt.UsedFormattingFields.Contains(uffVertAlign) ? fmt.VertAlignment : vaDefault;
}

TsTextRotation TsWorksheet::ReadTextRotation(const TCell* ACell) const {
  if (!ACell || !FWorkbook) return trHorizontal;
  const TsCellFormat& fmt = *FWorkbook->GetPointerToCellFormat(ACell->FormatIndex);
  return fmt.UsedFormattingFields.Contains(uffTextRotation) ? fmt.TextRotation : trHorizontal;
}

// Word wrap has no value field in the record; the flag itself is the value.
bool TsWorksheet::ReadWordwrap(const TCell* ACell) const {
  return ReadUsedFormatting(ACell).Contains(uffWordWrap);
}

int32_t TsWorksheet::ReadCellFontIndex(const TCell* ACell) const {
  if (!ACell || !FWorkbook) return 0;
  return FWorkbook->GetPointerToCellFormat(ACell->FormatIndex)->FontIndex;
}

void TsWorksheet::ReadNumFormat(const TCell* ACell, TsNumberFormat& ANumFormat,
                                std::string& ANumFormatStr) const {
  // Both results are set first, so every early return, and a format index the workbook does not
  // know, leaves a general format with an empty string.
  ANumFormat = nfGeneral;
  ANumFormatStr.clear();
  if (!ACell || !FWorkbook) return;
  const TsCellFormat& fmt = *FWorkbook->GetPointerToCellFormat(ACell->FormatIndex);
  if (!fmt.UsedFormattingFields.Contains(uffNumberFormat)) return;
  if (const TsNumFormatParams* params = FWorkbook->GetNumberFormat(fmt.NumberFormatIndex)) {
    ANumFormat = params->GetNumFormat();
    ANumFormatStr = params->GetNumFormatStr();
  }
}

// Returns false, with 0 decimals and no symbol, when there is no cell or workbook or the format
// string cannot be parsed.
bool TsWorksheet::GetNumberFormatAttributes(const TCell* ACell, uint8_t& ADecimals,
                                            std::string& ACurrencySymbol) const {
  ADecimals = 0;
  ACurrencySymbol.clear();
  if (!ACell || !FWorkbook) return false;
  TsNumberFormat kind;
  std::string formatStr;
  ReadNumFormat(ACell, kind, formatStr);
  const TsNumFormatParser parser(formatStr, FWorkbook->FormatSettings());
  if (parser.Status() != psOK) return false;
  // A general format fixes no decimals, so for a number they are counted from what the cell
  // displays.
  if (kind == nfGeneral && ACell->ContentType == cctNumber) {
    const int32_t shown = GetDisplayedDecimals(ACell);
    // The clamp has to come before the narrowing: 300 becomes 255, where the bare cast would wrap
    // to 44.
    ADecimals = static_cast<uint8_t>(std::clamp(shown, 0, 255));
  } else if (IsDateTimeFormat(kind)) {
    // Date and time formats report these fixed values instead of anything taken from the parser.
    ADecimals = 2;
    ACurrencySymbol.assign(1, '?');  // assigning the literal trips a false -Wrestrict in g++ 12
  } else {
    ADecimals = parser.GetDecimals();
    ACurrencySymbol = parser.GetCurrencySymbol();
  }
  return true;
}

// ---------------------------------------------------------------- writers

void TsWorksheet::WriteBorders(PCell ACell, TsCellBorders ABorders) {
  if (!ACell || !FWorkbook) return;
  ChangeCellFormat(*FWorkbook, ACell, [&](TsCellFormat& fmt) {
    fmt.Border = ABorders;
    // An empty set switches the attribute off. The line styles stay in the record, untouched.
    SetFlag(fmt, uffBorder, !ABorders.Empty());
  });
  ChangedCell(ACell->Row, ACell->Col);
}

void TsWorksheet::WriteHorAlignment(PCell ACell, TsHorAlignment AValue) {
  if (!ACell || !FWorkbook) return;
  ChangeCellFormat(*FWorkbook, ACell, [&](TsCellFormat& fmt) {
    fmt.HorAlignment = AValue;
    // Writing the default clears the flag, so the cell reads as having no alignment of its own.
    SetFlag(fmt, uffHorAlign, AValue != haDefault);
  });
  ChangedCell(ACell->Row, ACell->Col);
}

void TsWorksheet::WriteVertAlignment(PCell ACell, TsVertAlignment AValue) {
  if (!ACell || !FWorkbook) return;
  ChangeCellFormat(*FWorkbook, ACell, [&](TsCellFormat& fmt) {
    fmt.VertAlignment = AValue;
    SetFlag(fmt, uffVertAlign, AValue != vaDefault);
  });
  ChangedCell(ACell->Row, ACell->Col);
}

void TsWorksheet::WriteTextRotation(PCell ACell, TsTextRotation AValue) {
  if (!ACell || !FWorkbook) return;
  ChangeCellFormat(*FWorkbook, ACell, [&](TsCellFormat& fmt) {
    fmt.TextRotation = AValue;
    // Set for every value, trHorizontal included, unlike the alignment writers, which clear their
    // flag for the default.
    fmt.UsedFormattingFields.Include(uffTextRotation);
  });
  ChangedFont(ACell->Row, ACell->Col);
}

void TsWorksheet::WriteWordwrap(PCell ACell, bool AValue) {
  if (!ACell || !FWorkbook) return;
  ChangeCellFormat(*FWorkbook, ACell, [&](TsCellFormat& fmt) { SetFlag(fmt, uffWordWrap, AValue); });
  ChangedCell(ACell->Row, ACell->Col);
}

void TsWorksheet::WriteCellProtection(PCell ACell, TsCellProtections AValue) {
  if (!ACell || !FWorkbook) return;
  ChangeCellFormat(*FWorkbook, ACell, [&](TsCellFormat& fmt) {
    fmt.Protection = AValue;
    // Only the plain locked state counts as default. An empty set, meaning an unlocked cell, is a
    // real setting and turns the flag on.
    SetFlag(fmt, uffProtection, !(AValue == TsCellProtections{cpLockCell}));
  });
  ChangedCell(ACell->Row, ACell->Col);
}

void TsWorksheet::WriteFontIndex(PCell ACell, int32_t AFontIndex) {
  if (!ACell || !FWorkbook) return;
  // Valid indexes run from 0 to GetFontCount() - 1; anything else raises before the cell is
  // touched.
  if (AFontIndex < 0 || AFontIndex >= FWorkbook->GetFontCount()) throw ERoDadovedirad(rsInvalidFontIndex);
  ChangeCellFormat(*FWorkbook, ACell, [&](TsCellFormat& fmt) {
    fmt.FontIndex = AFontIndex;
    fmt.UsedFormattingFields.Include(uffFont);
  });
  ChangedFont(ACell->Row, ACell->Col);
}

// Returns the index of the font used, or -1 when there is no cell or workbook.
int32_t TsWorksheet::WriteFont(PCell ACell, const std::string& AFontName, float AFontSize,
                               TsFontStyles AFontStyle, TsColor AFontColor, TsFontPosition APosition) {
  if (!ACell || !FWorkbook) return -1;
  // An equal font already in the list is reused; a negative index means none was found and one is
  // added.
  int32_t index = FWorkbook->FindFont(AFontName, AFontSize, AFontStyle, AFontColor, APosition);
  if (index < 0) index = FWorkbook->AddFont(AFontName, AFontSize, AFontStyle, AFontColor, APosition);
  ChangeCellFormat(*FWorkbook, ACell, [&](TsCellFormat& fmt) {
    fmt.FontIndex = index;
    fmt.UsedFormattingFields.Include(uffFont);
  });
  ChangedFont(ACell->Row, ACell->Col);
  return index;
}

int32_t TsWorksheet::WriteFontStyle(PCell ACell, TsFontStyles AStyle) {
  if (!ACell || !FWorkbook) return -1;
  const TsFont* font = ReadCellFont(ACell);
  if (!font) return -1;
  // Copies: WriteFont may grow the font list.
  const std::string name = font->FontName;
  const float size = font->Size;
  const TsColor color = font->Color;
  return WriteFont(ACell, name, size, AStyle, color, fpNormal);
}

int32_t TsWorksheet::WriteFontStyleAt(uint32_t ARow, uint32_t ACol, TsFontStyles AStyle) {
  return WriteFontStyle(GetCell(ARow, ACol), AStyle);
}

// Touches no cell: it takes a format index and returns the one with the new background, which the
// caller has to store. Without a workbook the index comes back unchanged.
int32_t TsWorksheet::ChangeBackground(int32_t AFormatIndex, TsFillStyle AStyle, TsColor APatternColor,
                                      TsColor ABgColor) {
  if (!FWorkbook) return AFormatIndex;
  TsCellFormat fmt = *FWorkbook->GetPointerToCellFormat(AFormatIndex);
  // Two transparent colours leave nothing to paint, so they remove the background just as fsNoFill
  // does.
  if (AStyle == fsNoFill || (APatternColor == scTransparent && ABgColor == scTransparent)) {
    fmt.UsedFormattingFields.Exclude(uffBackground);
  } else {
    fmt.UsedFormattingFields.Include(uffBackground);
    fmt.Background.Style = AStyle;
    fmt.Background.FgColor = APatternColor;
    // ReadFormatBackgroundColor takes a solid fill's colour from FgColor. With a transparent
    // pattern colour and a red background, red therefore goes to FgColor, or the cell would read
    // as transparent.
    if (AStyle == fsSolidFill && APatternColor == scTransparent)
      fmt.Background.FgColor = ABgColor;
    else
      fmt.Background.BgColor = ABgColor;
  }
  return FWorkbook->AddCellFormat(fmt);
}

void TsWorksheet::WriteBackground(PCell ACell, TsFillStyle AStyle, TsColor APatternColor, TsColor ABgColor) {
  if (!ACell || !FWorkbook) return;
  ACell->FormatIndex = ChangeBackground(ACell->FormatIndex, AStyle, APatternColor, ABgColor);
  ChangedCell(ACell->Row, ACell->Col);
}

void TsWorksheet::WriteBackgroundColor(PCell ACell, TsColor AColor) {
  if (AColor == scTransparent)
    WriteBackground(ACell, fsNoFill, scTransparent, scTransparent);
  else
    WriteBackground(ACell, fsSolidFill, AColor, AColor);
}

PCell TsWorksheet::WriteBackgroundColorAt(uint32_t ARow, uint32_t ACol, TsColor AColor) {
  PCell cell = GetCell(ARow, ACol);
  WriteBackgroundColor(cell, AColor);
  return cell;
}

void TsWorksheet::WriteCellFormat(PCell ACell, int32_t AFormatIndex) {
  if (!ACell || !FWorkbook) return;
  // An index past the list raises, while a negative one resets the cell to format 0.
  if (AFormatIndex >= FWorkbook->GetNumCellFormats()) throw ERoDadovedirad(rsInvalidCellFormatIndex);
  ACell->FormatIndex = AFormatIndex < 0 ? 0 : AFormatIndex;
  ChangedCell(ACell->Row, ACell->Col);
}

void TsWorksheet::WriteCellFormatRecord(PCell ACell, const TsCellFormat& AFormat) {
  if (!ACell || !FWorkbook) return;
  WriteCellFormat(ACell, FWorkbook->AddCellFormat(AFormat));
}

// ---------------------------------------------------------------- number formats

namespace {

// Tells WriteNumFormatOf which builder makes a missing format string, and whether the kind and
// string are also stored in the format record itself.
enum class TNumFormatWriter : uint8_t { Number, DateTime };

// Shared by WriteNumberFormat and WriteDateTimeFormat. A switch to or from the
// text format re-types the content; a formula cell keeps its formula, whose
// result is shown through the new format at the next calculation.
void WriteNumFormatOf(TsWorksheet& ASheet, TsWorkbook& ABook, PCell ACell, TsNumberFormat ANumFormat,
                      const std::string& ANumFormatStr, TNumFormatWriter AWriter) {
  TsCellFormat fmt = *ABook.GetPointerToCellFormat(ACell->FormatIndex);
  // Has to be known before the number format is replaced below, because it decides whether the
  // content is typed again.
  const bool wasText = fmt.UsedFormattingFields.Contains(uffNumberFormat) &&
                       IsTextParams(ABook.GetNumberFormat(fmt.NumberFormatIndex));
  std::string formatStr;
  std::string shownText;
  if (ANumFormat != nfGeneral) {
    // Read while the cell still has its old format. A cell showing 50% that is switched to text
    // thus becomes the text 50%, not the bare number behind it.
    shownText = ASheet.ReadAsText(ACell);
    formatStr = ANumFormatStr;
    if (formatStr.empty())
      formatStr = AWriter == TNumFormatWriter::DateTime
                      ? BuildDateTimeFormatString(ANumFormat, ABook.FormatSettings())
                      : BuildNumberFormatString(ANumFormat, ABook.FormatSettings());
    fmt.UsedFormattingFields.Include(uffNumberFormat);
    fmt.NumberFormatIndex = ABook.AddNumberFormat(formatStr);
  } else {
    // General is the absence of a number format: the flag goes off and the index becomes -1.
    // formatStr stays empty, so the text test below fails and a former text cell can be typed
    // again.
    fmt.UsedFormattingFields.Exclude(uffNumberFormat);
    fmt.NumberFormatIndex = -1;
  }
  if (AWriter == TNumFormatWriter::DateTime) {
    fmt.NumberFormat = ANumFormat;
    fmt.NumberFormatStr = formatStr;
  }
  // The new format must be in the cell before its content is rewritten below, so that those writes
  // meet the new format and not the old one.
  ACell->FormatIndex = ABook.AddCellFormat(fmt);

  if (!HasFormula(ACell)) {
    if (IsTextFormatString(formatStr)) {
      // An empty cell only takes the format; writing its shown text would give it content.
      if (ACell->ContentType != cctEmpty) ASheet.WriteText(ACell, shownText);
    } else if (wasText && ACell->ContentType == cctUTF8String) {
      // A copy of its own, since the write that follows replaces the content it was read from.
      const std::string text = ACell->Text().Str();
      ASheet.WriteCellValueAsString(ACell, text);
    }
  }
  ASheet.ChangedCell(ACell->Row, ACell->Col);
}

}  // namespace

void TsWorksheet::WriteNumberFormat(PCell ACell, TsNumberFormat ANumFormat,
                                    const std::string& ANumFormatStr) {
  if (!ACell || !FWorkbook) return;
  WriteNumFormatOf(*this, *FWorkbook, ACell, ANumFormat, ANumFormatStr, TNumFormatWriter::Number);
}

void TsWorksheet::WriteDateTimeFormat(PCell ACell, TsNumberFormat ANumFormat,
                                      const std::string& ANumFormatStr) {
  // General passes because it removes the format, and custom because its string is the caller's.
  // This test comes before the null test, so a wrong kind raises even without a cell.
  if (ANumFormat != nfGeneral && ANumFormat != nfCustom && !IsDateTimeFormat(ANumFormat))
    throw ERoDadovedirad(rsWriteDateTimeFormatNoDate);
  if (!ACell || !FWorkbook) return;
  WriteNumFormatOf(*this, *FWorkbook, ACell, ANumFormat, ANumFormatStr, TNumFormatWriter::DateTime);
}

void TsWorksheet::WriteDecimals(PCell ACell, uint8_t ADecimals) {
  // Applies to number cells only; text, empty and other content is left as it is.
  if (!ACell || !FWorkbook || ACell->ContentType != cctNumber) return;
  TsNumberFormat kind;
  std::string formatStr;
  ReadNumFormat(ACell, kind, formatStr);
  // A general format has an empty string with no decimals to change, so it starts from a plain
  // two-decimal format.
  if (formatStr.empty()) formatStr = "0.00";
  TsNumFormatParser parser(formatStr, FWorkbook->FormatSettings());
  parser.ApplyDecimals(ADecimals);
  const std::string newStr = parser.GetFormatString();
  ChangeCellFormat(*FWorkbook, ACell, [&](TsCellFormat& fmt) {
    fmt.NumberFormatIndex = FWorkbook->AddNumberFormat(newStr);
    fmt.UsedFormattingFields.Include(uffNumberFormat);
  });
  ChangedCell(ACell->Row, ACell->Col);
}

// Changes the format alone; the content is not typed again as it can be in WriteNumFormatOf.
void TsWorksheet::WriteFractionFormat(PCell ACell, bool AMixedFraction, int32_t ANumeratorDigits,
                                      int32_t ADenominatorDigits) {
  if (!ACell || !FWorkbook) return;
  const std::string formatStr =
      BuildFractionFormatString(AMixedFraction, ANumeratorDigits, ADenominatorDigits);
  ChangeCellFormat(*FWorkbook, ACell, [&](TsCellFormat& fmt) {
    fmt.NumberFormatIndex = FWorkbook->AddNumberFormat(formatStr);
    fmt.UsedFormattingFields.Include(uffNumberFormat);
  });
  ChangedCell(ACell->Row, ACell->Col);
}

}  // namespace celvane
