/*
 * Writes values into cells: texts, numbers, currency amounts, dates, booleans, errors and blanks.
 * Writers that take a PCell do nothing to a null cell; otherwise they drop the formula unless told
 * to keep it, set the content type together with its value, adjust the format where asked and call
 * ChangedCell last, when the cell is complete. Overloads with row and column get the cell through
 * WriteAt and forward to these. A cell holds only an index into the workbook's formats, so a
 * format change means copying the format, editing the copy and handing it to AddCellFormat.
 */
#include <cmath>

#include "model/dozCurrency.h"
#include "model/numformat/dozNumFormat.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_writers.h"
#include "model/worksheet_hyperlinktext.h"
#include "runtime/Format.h"
#include "runtime/ReadBudget.h"

namespace celvane {

namespace {

// Returned by value: editing the workbook's own entry would change other cells with the same
// index. Without a workbook the copy is a default format.
TsCellFormat FormatCopy(const TsWorkbook* AWorkbook, const TCell* ACell) {
  return AWorkbook ? *AWorkbook->GetPointerToCellFormat(ACell->FormatIndex) : TsCellFormat{};
}

// Without a workbook the cell keeps its old FormatIndex and the edited copy is dropped.
void CommitFormat(TsWorkbook* AWorkbook, PCell ACell, const TsCellFormat& AFormat) {
  if (AWorkbook) ACell->FormatIndex = AWorkbook->AddCellFormat(AFormat);
}

int32_t NumberFormatIndexOf(TsWorkbook* AWorkbook, std::string_view AFormatStr) {
  return AWorkbook ? AWorkbook->AddNumberFormat(AFormatStr) : -1;
}

// Sets type and value only; the caller deletes the formula before and calls ChangedCell after.
void SetNumberContent(PCell ACell, double ANumber) {
  ACell->ContentType = cctNumber;
  ACell->SetNumber(ANumber);
}

// The positional writers: the cell is created when missing.
template <typename WriteFn>
PCell WriteAt(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol, WriteFn AWrite) {
  PCell cell = ASheet.GetCell(ARow, ACol);
  AWrite(cell);
  return cell;
}

// Relies on the order of TsNumberFormat: a date or time kind placed outside this range would get
// past the check in WriteNumberWithFormat.
bool IsDateTimeKind(TsNumberFormat AFormat) {
  return AFormat >= nfShortDateTime && AFormat <= nfTimeInterval;
}

}  // namespace

// ---------------------------------------------------------------- text

void TsWorksheet::WriteText(PCell ACell, std::string_view AText, const TsRichTextParams& ARichTextParams) {
  StoreText(ACell, AText, ARichTextParams, nullptr);
}

void TsWorksheet::WriteText(PCell ACell, const TsCellText& AText) {
  StoreText(ACell, AText.View(), {}, &AText);
}

void TsWorksheet::StoreText(PCell ACell, std::string_view AText, const TsRichTextParams& ARichTextParams,
                            const TsCellText* AShared) {
  if (!ACell) return;
  DeleteFormula(ACell);
  SetTextContent(ACell, AText, ARichTextParams, AShared);
  ChangedCell(ACell->Row, ACell->Col);
}

// Expects a cell that is not null, and leaves the formula and the ChangedCell call to StoreText.
void TsWorksheet::SetTextContent(PCell ACell, std::string_view AText, const TsRichTextParams& ARichTextParams,
                                 const TsCellText* AShared) {
  CheckReadMemory();
  // An empty text shows the cell's link; the text is stored without a copy of its own.
  std::string linkText;
  // text views either AText or linkText, which is declared outside the branch so that it lives
  // until SetText.
  std::string_view text = AText;
  if (text.empty()) {
    if (const TsHyperlink* link = FindHyperlink(ACell))
      linkText = IsFileHyperlink(link->Target) ? FileHyperlinkDisplayText(link->Target) : link->Target;
    text = linkText;
  }
  // Both are read before SetText, since AText could be a view of the cell's old text, which
  // SetText replaces.
  const bool empty = text.empty();
  const bool lineBreak = text.find('\n') != std::string_view::npos;
  // Equal pointers mean that no link text stepped in. When the shared text is empty and a link
  // supplies the words, the pointers differ and the link text is stored.
  if (AShared && text.data() == AShared->data())
    ACell->SetText(*AShared);
  else
    ACell->SetText(text);
  if (empty) {
    ACell->ContentType = cctEmpty;
  } else {
    ACell->ContentType = cctUTF8String;
    // Most sheets hold no runs at all: then plain texts have none to drop.
    if (!ARichTextParams.empty() || Cells().RichTextCount() != 0)
      Cells().SetRichTextParams(*ACell, ARichTextParams);
    // A line break turns word wrap on; nothing here turns it off again when a later text has none.
    if (lineBreak && FWorkbook) {
      TsCellFormat fmt = FormatCopy(FWorkbook, ACell);
      fmt.UsedFormattingFields.Include(uffWordWrap);
      CommitFormat(FWorkbook, ACell, fmt);
    }
  }
}

// Unlike WriteText with an empty text, this keeps the content type a text and does not look for a
// link to show.
void TsWorksheet::WriteEmptyTextResult(PCell ACell) {
  if (!ACell) return;
  DeleteFormula(ACell);
  ACell->SetText(std::string_view{});
  ACell->ContentType = cctUTF8String;
  ChangedCell(ACell->Row, ACell->Col);
}

PCell TsWorksheet::WriteTextAt(uint32_t ARow, uint32_t ACol, const std::string& AText,
                               const TsRichTextParams& ARichTextParams) {
  return WriteAt(*this, ARow, ACol, [&](PCell ACell) { WriteText(ACell, AText, ARichTextParams); });
}

// ---------------------------------------------------------------- numbers

void TsWorksheet::WriteNumber(PCell ACell, double ANumber) {
  // The format stays as it was, so a cell formatted as a percentage shows the new number as one.
  if (!ACell) return;
  DeleteFormula(ACell);
  SetNumberContent(ACell, ANumber);
  ChangedCell(ACell->Row, ACell->Col);
}

PCell TsWorksheet::WriteNumber(uint32_t ARow, uint32_t ACol, double ANumber) {
  return WriteAt(*this, ARow, ACol, [&](PCell ACell) { WriteNumber(ACell, ANumber); });
}

// The kind is checked and the format string built before the first change, so an exception from
// either leaves the cell untouched. The kind check comes before the null test and throws for a
// null cell too.
void TsWorksheet::WriteNumberWithFormat(PCell ACell, double ANumber, TsNumberFormat ANumFormat,
                                        uint8_t ADecimals, int32_t AMinIntDigits) {
  if (IsDateTimeKind(ANumFormat) || IsCurrencyFormat(ANumFormat)) throw ERoDadovedirad(rsInvalidNumberFormat);
  if (!ACell) return;
  // Built before the cell changes: the builder raises for kinds it cannot make.
  std::string formatStr;
  if (ANumFormat == nfFraction) {
    const std::string marks(ADecimals == 0 ? 1 : ADecimals, '?');
    formatStr = "# " + marks + "/" + marks;
  } else if (ANumFormat != nfGeneral) {
    formatStr = BuildNumberFormatString(ANumFormat, GetFormatSettings(), ADecimals, AMinIntDigits);
  }
  DeleteFormula(ACell);
  SetNumberContent(ACell, ANumber);
  TsCellFormat fmt = FormatCopy(FWorkbook, ACell);
  fmt.NumberFormat = ANumFormat;
  // General is stored as the absence of a number format: no flag and index -1.
  if (ANumFormat == nfGeneral) {
    fmt.UsedFormattingFields.Exclude(uffNumberFormat);
    fmt.NumberFormatIndex = -1;
  } else {
    fmt.UsedFormattingFields.Include(uffNumberFormat);
    fmt.NumberFormatIndex = NumberFormatIndexOf(FWorkbook, formatStr);
  }
  CommitFormat(FWorkbook, ACell, fmt);
  ChangedCell(ACell->Row, ACell->Col);
}

PCell TsWorksheet::WriteNumberWithFormat(uint32_t ARow, uint32_t ACol, double ANumber,
                                         TsNumberFormat ANumFormat, uint8_t ADecimals,
                                         int32_t AMinIntDigits) {
  return WriteAt(*this, ARow, ACol, [&](PCell ACell) {
    WriteNumberWithFormat(ACell, ANumber, ANumFormat, ADecimals, AMinIntDigits);
  });
}

// What the number looks like comes from AFormatString; ANumFormat only decides between general and
// a format of its own. Date and time strings are refused even though they parse.
void TsWorksheet::WriteNumberWithFormatString(PCell ACell, double ANumber, TsNumberFormat ANumFormat,
                                              const std::string& AFormatString) {
  // The text is checked before the cell is touched, so a bad format leaves the cell as it was.
  {
    const TsNumFormatParser parser(AFormatString, GetFormatSettings());
    if (parser.Status() != psOK) throw ERoDadovedirad(Format(rsNoValidNumberFormatString, AFormatString));
    if (parser.IsDateTimeFormat()) throw ERoDadovedirad(rsInvalidNumberFormat);
  }
  if (!ACell) return;
  DeleteFormula(ACell);
  SetNumberContent(ACell, ANumber);
  TsCellFormat fmt = FormatCopy(FWorkbook, ACell);
  if (ANumFormat == nfGeneral) {
    fmt.UsedFormattingFields.Exclude(uffNumberFormat);
    fmt.NumberFormatIndex = -1;
  } else {
    fmt.UsedFormattingFields.Include(uffNumberFormat);
    fmt.NumberFormatIndex = NumberFormatIndexOf(FWorkbook, AFormatString);
  }
  CommitFormat(FWorkbook, ACell, fmt);
  ChangedCell(ACell->Row, ACell->Col);
}

PCell TsWorksheet::WriteNumberWithFormatString(uint32_t ARow, uint32_t ACol, double ANumber,
                                               TsNumberFormat ANumFormat, const std::string& AFormatString) {
  return WriteAt(*this, ARow, ACol, [&](PCell ACell) {
    WriteNumberWithFormatString(ACell, ANumber, ANumFormat, AFormatString);
  });
}

// ANumFormat serves as a check only; the cell gets the number format of AFormatString. Symbol,
// decimals and sign placement must therefore be in that string already, as WriteCurrencyWithSymbol
// arranges.
void TsWorksheet::WriteCurrency(PCell ACell, double AValue, TsNumberFormat ANumFormat,
                                const std::string& AFormatString) {
  if (!IsCurrencyFormat(ANumFormat)) throw ERoDadovedirad(rsInvalidCurrencyFormat);
  if (!ACell) return;
  DeleteFormula(ACell);
  SetNumberContent(ACell, AValue);
  TsCellFormat fmt = FormatCopy(FWorkbook, ACell);
  fmt.UsedFormattingFields.Include(uffNumberFormat);
  fmt.NumberFormatIndex = NumberFormatIndexOf(FWorkbook, AFormatString);
  CommitFormat(FWorkbook, ACell, fmt);
  ChangedCell(ACell->Row, ACell->Col);
}

PCell TsWorksheet::WriteCurrency(uint32_t ARow, uint32_t ACol, double AValue, TsNumberFormat ANumFormat,
                                 const std::string& AFormatString) {
  return WriteAt(*this, ARow, ACol,
                 [&](PCell ACell) { WriteCurrency(ACell, AValue, ANumFormat, AFormatString); });
}

// Fills in what the caller left open, builds the format string and leaves the writing to
// WriteCurrency. Negative numbers ask for the settings' value: with CurrencyDecimals 2, an
// ADecimals of -1 becomes 2, while 0 stays 0.
void TsWorksheet::WriteCurrencyWithSymbol(PCell ACell, double AValue, TsNumberFormat ANumFormat,
                                          int32_t ADecimals, const std::string& ACurrencySymbol,
                                          int32_t APosCurrFormat, int32_t ANegCurrFormat) {
  if (!IsCurrencyFormat(ANumFormat)) throw ERoDadovedirad(rsInvalidCurrencyFormat);
  if (!ACell) return;
  const TFormatSettings settings = GetFormatSettings();
  const int32_t decimals = ADecimals < 0 ? settings.CurrencyDecimals : ADecimals;
  const int32_t pos = APosCurrFormat < 0 ? settings.CurrencyFormat : APosCurrFormat;
  const int32_t neg = ANegCurrFormat < 0 ? settings.NegCurrFormat : ANegCurrFormat;
  // Only "?" asks for the settings' symbol; an empty one is passed on as given.
  const std::string symbol = ACurrencySymbol == "?" ? settings.CurrencyString : ACurrencySymbol;
  RegisterCurrency(symbol);
  WriteCurrency(ACell, AValue, ANumFormat,
                BuildCurrencyFormatString(ANumFormat, settings, decimals, pos, neg, symbol));
}

PCell TsWorksheet::WriteCurrencyWithSymbol(uint32_t ARow, uint32_t ACol, double AValue,
                                           TsNumberFormat ANumFormat, int32_t ADecimals,
                                           const std::string& ACurrencySymbol, int32_t APosCurrFormat,
                                           int32_t ANegCurrFormat) {
  return WriteAt(*this, ARow, ACol, [&](PCell ACell) {
    WriteCurrencyWithSymbol(ACell, AValue, ANumFormat, ADecimals, ACurrencySymbol, APosCurrFormat,
                            ANegCurrFormat);
  });
}

// ---------------------------------------------------------------- dates and times

void TsWorksheet::WriteDateTime(PCell ACell, double AValue) {
  // The value counts days, with the time of day as the fraction: 0.5 is noon. The cell's format is
  // left alone.
  if (!ACell) return;
  DeleteFormula(ACell);
  ACell->ContentType = cctDateTime;
  ACell->SetDateTime(AValue);
  ChangedCell(ACell->Row, ACell->Col);
}

PCell TsWorksheet::WriteDateTime(uint32_t ARow, uint32_t ACol, double AValue) {
  return WriteAt(*this, ARow, ACol, [&](PCell ACell) { WriteDateTime(ACell, AValue); });
}

// A kind of nfGeneral is settled from the value where possible, an empty string is built from the
// kind, and a resulting string must parse as a date or time format. The parser may then replace
// nfCustom by the kind it recognized, so the stored kind can differ from ANumFormat.
void TsWorksheet::WriteDateTimeWithFormat(PCell ACell, double AValue, TsNumberFormat ANumFormat,
                                          const std::string& AFormatStr) {
  if (!ACell) return;
  DeleteFormula(ACell);
  ACell->ContentType = cctDateTime;
  ACell->SetDateTime(AValue);

  TsNumberFormat kind = ANumFormat;
  if (kind == nfGeneral) {
    double intPart = 0;
    const double frac = std::modf(AValue, &intPart);
    // 0.75 has no whole days and becomes a time, 45368 has no fraction and becomes a date; 0
    // counts as a time. 45368.5 has both parts and stays nfGeneral for BuildDateTimeFormatString.
    if (intPart == 0)
      kind = nfLongTime;
    else if (frac == 0)
      kind = nfShortDate;
  }
  const TFormatSettings settings = GetFormatSettings();
  std::string formatStr = AFormatStr;
  // A given string is used as it stands, except that a time interval gets its brackets.
  if (formatStr.empty())
    formatStr = BuildDateTimeFormatString(kind, settings, formatStr);
  else if (kind == nfTimeInterval)
    formatStr = AddIntervalBrackets(formatStr);
  if (!formatStr.empty()) {
    const TsNumFormatParser parser(formatStr, settings);
    if (parser.Status() != psOK) throw ERoDadovedirad(Format(rsNoValidNumberFormatString, formatStr));
    if (!parser.IsDateTimeFormat()) throw ERoDadovedirad(Format(rsInvalidDateTimeFormat, formatStr));
    // A text given as it stands stays a code of its own even where it reads as
    // the short date, which the Excel formats save as their built-in one.
    if (kind == nfCustom && parser.GetNumFormat() != nfShortDate) kind = parser.GetNumFormat();
  }

  TsCellFormat fmt = FormatCopy(FWorkbook, ACell);
  fmt.UsedFormattingFields.Include(uffNumberFormat);
  fmt.NumberFormat = kind;
  fmt.NumberFormatStr = formatStr;
  fmt.NumberFormatIndex = NumberFormatIndexOf(FWorkbook, formatStr);
  CommitFormat(FWorkbook, ACell, fmt);
  ChangedCell(ACell->Row, ACell->Col);
}

PCell TsWorksheet::WriteDateTimeWithFormat(uint32_t ARow, uint32_t ACol, double AValue,
                                           TsNumberFormat ANumFormat, const std::string& AFormatStr) {
  return WriteAt(*this, ARow, ACol,
                 [&](PCell ACell) { WriteDateTimeWithFormat(ACell, AValue, ANumFormat, AFormatStr); });
}

// ---------------------------------------------------------------- other values

void TsWorksheet::WriteBoolValue(PCell ACell, bool AValue) {
  if (!ACell) return;
  DeleteFormula(ACell);
  ACell->ContentType = cctBool;
  ACell->SetBool(AValue);
  ChangedCell(ACell->Row, ACell->Col);
}

PCell TsWorksheet::WriteBoolValue(uint32_t ARow, uint32_t ACol, bool AValue) {
  return WriteAt(*this, ARow, ACol, [&](PCell ACell) { WriteBoolValue(ACell, AValue); });
}

void TsWorksheet::WriteErrorValue(PCell ACell, TsErrorValue AValue) {
  if (!ACell) return;
  DeleteFormula(ACell);
  ACell->ContentType = cctError;
  ACell->SetError(AValue);
  ChangedCell(ACell->Row, ACell->Col);
}

PCell TsWorksheet::WriteErrorValue(uint32_t ARow, uint32_t ACol, TsErrorValue AValue) {
  return WriteAt(*this, ARow, ACol, [&](PCell ACell) { WriteErrorValue(ACell, AValue); });
}

void TsWorksheet::WriteBlank(PCell ACell, bool AKeepFormula) {
  if (!ACell) return;
  if (!AKeepFormula) DeleteFormula(ACell);
  // A cell with a link is not simply blanked: the empty text makes SetTextContent show the link's
  // text. WriteText calls ChangedCell itself, hence the early return.
  if (HasHyperlink(ACell)) {
    // The text writer drops formulas; the formula lock makes it keep the one asked for.
    const TsFormulaLockScope lock(AKeepFormula ? FWorkbook : nullptr);
    WriteText(ACell, "");
    return;
  }
  // Only the type changes; the format index stays, so a blank cell keeps its look.
  ACell->ContentType = cctEmpty;
  ChangedCell(ACell->Row, ACell->Col);
}

PCell TsWorksheet::WriteBlank(uint32_t ARow, uint32_t ACol, bool AKeepFormula) {
  return WriteAt(*this, ARow, ACol, [&](PCell ACell) { WriteBlank(ACell, AKeepFormula); });
}

}  // namespace celvane
