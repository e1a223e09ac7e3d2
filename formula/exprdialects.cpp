// The four formula dialects: which separators and number settings a parser
// reads and renders with, the R1C1 entry points, and conversion of a text
// between dialects.
#include "formula/dozExprNodes.h"
#include "formula/dozSheetNameText.h"
#include "formula/exprstrings.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// The separators are fixed here, whatever the default settings hold, because formula text in the
// file dialects must not depend on the locale.
TFormatSettings MakeExprFormatSettings() {
  TFormatSettings fs = DefaultFormatSettings();
  fs.DecimalSeparator = '.';
  fs.ThousandSeparator = ',';
  fs.ListSeparator = ',';
  return fs;
}

// Bytes from 0x80 up are parts of multi-byte UTF-8 characters, so accented and non-Latin letters
// pass without being decoded.
bool IsPlainNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// A name that the scanner reads back as one piece without quotes.
bool IsPlainSheetName(std::string_view AName, TsFormulaDialect ADialect) {
  if (AName.empty() || SheetNameNeedsQuotes(AName)) return false;
  const unsigned char first = static_cast<unsigned char>(AName[0]);
  // A leading digit forces quotes, so a sheet called 2024 is written '2024' and cannot be taken
  // for a number.
  if ((first >= '0' && first <= '9')) return false;
  for (const char ch : AName) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // The OpenDocument form ends the sheet part at the first dot.
    if (c == '.' && ADialect != fdOpenDocument) continue;
    if (!IsPlainNameChar(c)) return false;
  }
  return true;
}

}  // namespace

namespace {

// Built on first use, so static initialisers elsewhere may call it. Parsers keep a pointer to this
// one object.
TFormatSettings& WritableExprFormatSettings() {
  static TFormatSettings settings = MakeExprFormatSettings();
  return settings;
}

}  // namespace

const TFormatSettings& ExprFormatSettings() {
  return WritableExprFormatSettings();
}

// Assigns into the shared object, so parsers already pointing at it see the new values at once.
void SetExprFormatSettings(const TFormatSettings& ASettings) {
  WritableExprFormatSettings() = ASettings;
}

void InitExprFormatSettings() {
  SetExprFormatSettings(MakeExprFormatSettings());
}

// My Sheet becomes 'My Sheet', or $'My Sheet' in OpenDocument; Bob's becomes 'Bob''s'. An empty
// name gives two quotes, so the result is never empty.
std::string FormulaSheetName(std::string_view ASheetName, TsFormulaDialect ADialect) {
  if (IsPlainSheetName(ASheetName, ADialect)) return std::string(ASheetName);
  std::string s;
  // Room for the dollar sign and two quotes; doubled apostrophes may make the string grow further.
  s.reserve(ASheetName.size() + 3);
  if (ADialect == fdOpenDocument) s += '$';
  s += '\'';
  for (const char c : ASheetName) {
    s += c;
    if (c == '\'') s += '\'';
  }
  s += '\'';
  return s;
}

namespace {

constexpr std::string_view kNewFunctionPrefix = "_xlfn.";
constexpr std::string_view kNewFunctionPrefixODS = "COM.MICROSOFT.";

// The text must be longer than the prefix, so what remains after cutting it off is never empty.
bool StartsWithText(std::string_view AText, std::string_view APrefix) {
  return AText.size() > APrefix.size() && SameText(AText.substr(0, APrefix.size()), APrefix);
}

}  // namespace

// Writing direction: _xlfn.CONCAT becomes COM.MICROSOFT.CONCAT in OpenDocument. Other names and
// dialects pass unchanged.
std::string FormulaFunctionName(std::string_view AName, TsFormulaDialect ADialect) {
  if (ADialect != fdOpenDocument || !StartsWithText(AName, kNewFunctionPrefix)) return std::string(AName);
  return std::string(kNewFunctionPrefixODS).append(AName.substr(kNewFunctionPrefix.size()));
}

// The reverse of FormulaFunctionName, giving the _xlfn. form back.
std::string FunctionNameOfDialect(std::string_view AName, TsFormulaDialect ADialect) {
  if (ADialect != fdOpenDocument || !StartsWithText(AName, kNewFunctionPrefixODS)) return std::string(AName);
  return std::string(kNewFunctionPrefix).append(AName.substr(kNewFunctionPrefixODS.size()));
}

std::string AbsoluteSheetNameODS(std::string_view ASheetName) {
  std::string s = FormulaSheetName(ASheetName, fdOpenDocument);
  // FormulaSheetName puts the dollar sign only before a quoted name, so a plain one gets it here.
  // A plain name cannot start with a dollar sign itself, which makes the first character a sure
  // test.
  return s.front() == '$' ? s : "$" + s;
}

// Sets the list separator and number settings together. The localized dialect without a workbook
// has no settings of its own and falls through to the fixed ones, with a comma between arguments.
void TsExpressionParser::SetDialect(TsFormulaDialect ADialect) {
  if (ADialect == FDialect) return;
  FDialect = ADialect;
  TsWorkbook* book = Workbook();
  if (ADialect == fdLocalized && book) {
    // The workbook's own record, so that later changes there take effect.
    FFormatSettings = &book->FormatSettings();
    FListSeparator = book->FormatSettings().ListSeparator;
    return;
  }
  FListSeparator = ADialect == fdOpenDocument ? ';' : ',';
  FFormatSettings = &ExprFormatSettings();
}

void TsExpressionParser::SetExpression(TsFormulaDialect ADialect, std::string_view AText) {
  // R1C1 references are relative to a cell, which this call does not have; SetR1C1Expression takes
  // one.
  if (ADialect == fdExcelR1C1) throw Exception(std::string(rsUseR1C1Expression));
  ParseExpression(ADialect, AText);
}

// Renders the parsed tree in another dialect by switching the parser for the length of AsString.
// The old dialect is put back on failure too, or later texts would come out in the wrong one.
std::string TsExpressionParser::GetExpression(TsFormulaDialect ADialect) {
  if (ADialect == fdExcelR1C1) throw Exception(std::string(rsUseR1C1Expression));
  const TsFormulaDialect old = FDialect;
  SetDialect(ADialect);
  std::string text;
  try {
    text = AsString();
  } catch (...) {
    SetDialect(old);
    throw;
  }
  SetDialect(old);
  return text;
}

// The cell is set as both source and destination for the parse alone and is cleared on either way
// out, so that no later work is taken relative to it.
void TsExpressionParser::SetR1C1Expression(PCell ACell, std::string_view AText) {
  SetCopyCells(ACell, ACell);
  try {
    ParseExpression(fdExcelR1C1, AText);
  } catch (...) {
    SetCopyCells(nullptr, nullptr);
    throw;
  }
  SetCopyCells(nullptr, nullptr);
}

// Needs both the dialect and the cell switched while rendering. The dialect is restored, while the
// copy cells end up null, whatever they were before.
std::string TsExpressionParser::GetR1C1Expression(PCell ACell) {
  const TsFormulaDialect old = FDialect;
  SetDialect(fdExcelR1C1);
  SetCopyCells(ACell, ACell);
  std::string text;
  try {
    text = AsString();
  } catch (...) {
    SetCopyCells(nullptr, nullptr);
    SetDialect(old);
    throw;
  }
  SetCopyCells(nullptr, nullptr);
  SetDialect(old);
  return text;
}

std::string ConvertFormulaDialect(const std::string& AFormula, TsFormulaDialect ASrcDialect,
                                  TsFormulaDialect ADestDialect, TsWorksheet* AWorksheet) {
  if (ASrcDialect == ADestDialect) return AFormula;
  // Stands outside the try block, so this error reaches the caller, unlike a parse failure. R1C1
  // to R1C1 has already returned the text above.
  if (ASrcDialect == fdExcelR1C1 || ADestDialect == fdExcelR1C1) throw Exception(std::string(rsConvertR1C1));
  try {
    TsSpreadsheetParser parser(AWorksheet, -1, -1);
    parser.SetExpression(ASrcDialect, AFormula);
    return parser.GetExpression(ADestDialect);
  } catch (const std::exception&) {
    // A text that cannot be converted comes back unchanged. The only sign of it is the workbook's
    // error message, and without a worksheet there is none.
    if (AWorksheet && AWorksheet->Workbook())
      AWorksheet->Workbook()->AddErrorMsg(Format(rsErrorConverting, AFormula));
    return AFormula;
  }
}

}  // namespace celvane
