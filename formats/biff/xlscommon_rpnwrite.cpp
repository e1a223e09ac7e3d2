// Token formulas written from the formula engine's token lists: the FORMULA
// record, its cached result, the token array and the BIFF5 operand layouts.
#include <algorithm>
#include <cmath>

#include "formats/biff/xlscommon_writer.h"
#include "formats/biff/xlsstrings.h"
#include "formula/dozFuncRegistry.h"
#include "model/dozAddress.h"
#include "model/strings/dozstrings_writers.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Packs a row and two flags into one word: the row in the low 14 bits, the column flag in bit 14,
// the row flag in bit 15. Row 9 with both flags set gives 0xC009. A higher row loses its upper
// bits in the mask without notice, so FormulaSupported has to test rows before this runs.
uint16_t RowWord14(uint32_t ARow, TsRelFlags AFlags, TsRelFlag ARowFlag, TsRelFlag AColFlag) {
  uint16_t word = static_cast<uint16_t>(ARow & 0x3FFF);
  if (AFlags.Contains(AColFlag)) word |= 0x4000;
  if (AFlags.Contains(ARowFlag)) word |= 0x8000;
  return word;
}

// The limits are counts and the indices start at 0, so with 256 columns the last one inside is
// 255. The signed parameters let a negative index fail here too.
bool RowColInside(int32_t ARow, int32_t ACol, int32_t AMaxRows, int32_t AMaxCols) {
  return ARow >= 0 && ACol >= 0 && ARow < AMaxRows && ACol < AMaxCols;
}

}  // namespace

// ---------------------------------------------------------------- operand layouts (BIFF5)

size_t TsSpreadBIFFWriter::WriteRPNCellAddress(TsBIFFRecordBuffer& ABuffer, uint32_t ARow, uint32_t ACol,
                                               TsRelFlags AFlags) {
  ABuffer.Word(RowWord14(ARow, AFlags, rfRelRow, rfRelCol)).Byte(static_cast<uint8_t>(ACol));
  return 3;
}

// Negative offsets keep their two's complement bits, cut to the field: a row offset of -1 becomes
// 0x3FFF, a column offset of -1 becomes 0xFF.
size_t TsSpreadBIFFWriter::WriteRPNCellOffset(TsBIFFRecordBuffer& ABuffer, int32_t ARowOffset,
                                              int32_t AColOffset, TsRelFlags AFlags) {
  ABuffer.Word(RowWord14(static_cast<uint32_t>(ARowOffset), AFlags, rfRelRow, rfRelCol))
      .Byte(static_cast<uint8_t>(AColOffset));
  return 3;
}

size_t TsSpreadBIFFWriter::WriteRPNCellRangeAddress(TsBIFFRecordBuffer& ABuffer, uint32_t ARow1,
                                                    uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                                                    TsRelFlags AFlags) {
  // Both row words come before both column bytes, so this is not two cell addresses in a row. The
  // second corner has relative flags of its own, rfRelRow2 and rfRelCol2.
  ABuffer.Word(RowWord14(ARow1, AFlags, rfRelRow, rfRelCol))
      .Word(RowWord14(ARow2, AFlags, rfRelRow2, rfRelCol2));
  ABuffer.Byte(static_cast<uint8_t>(ACol1)).Byte(static_cast<uint8_t>(ACol2));
  return 6;
}

size_t TsSpreadBIFFWriter::WriteRPNFunc(TsBIFFRecordBuffer& ABuffer, uint16_t AIdentifier) {
  ABuffer.Word(AIdentifier);
  return 2;
}

// Writes no bytes and reports that sheet references have no token here; WriteRPNSheetOperands
// turns that answer into a problem text, and the cell is then written as its value.
int32_t TsSpreadBIFFWriter::WriteRPNSheetIndex(TsBIFFRecordBuffer&, const std::string&, int32_t, int32_t) {
  return RPNSheetIndexNotSupported;
}

// The length byte counts bytes after the code page conversion, not characters of AText. The cut at
// 255 keeps that byte and the data in step; formulas that went through FormulaSupported have no
// text that long.
size_t TsSpreadBIFFWriter::WriteRPNString(TsBIFFRecordBuffer& ABuffer, std::string_view AText) {
  const std::string text = ConvertToCodePage(AText);
  const size_t len = std::min<size_t>(text.size(), 255);
  ABuffer.Byte(static_cast<uint8_t>(len)).Bytes(text.data(), len);
  return len + 1;
}

// Measures the same converted bytes that WriteRPNString counts, so the two must keep using the
// same conversion.
bool TsSpreadBIFFWriter::RPNStringFits(std::string_view AText) {
  return ConvertToCodePage(AText).size() <= 255;
}

void TsSpreadBIFFWriter::WriteSTRINGRecord(TStream&, std::string_view) {}

void TsSpreadBIFFWriter::WriteFormulaHead(TStream&, TsBIFFRecordBuffer& ABuffer, uint32_t ARow, uint32_t ACol,
                                          PCell ACell) {
  ABuffer.Word(static_cast<uint16_t>(ARow)).Word(static_cast<uint16_t>(ACol)).Word(XFOfCell(ACell));
}

void TsSpreadBIFFWriter::WriteFormulaOptions(TsBIFFRecordBuffer& ABuffer) {
  ABuffer.Word(1).Zeros(4);  // recalculate always
}

// ---------------------------------------------------------------- the FORMULA record

const TsBuiltInExprIdentifierDef* TsSpreadBIFFWriter::FunctionDef(const std::string& AName) {
  // The registry searches its list by name; a sheet of formulas names the same few functions.
  const auto it = FFunctionDefs.find(AName);
  // A null definition is kept as well, so a name the registry doesn't know is looked up there once
  // and stays unknown to this writer.
  if (it != FFunctionDefs.end()) return it->second;
  const TsBuiltInExprIdentifierDef* def = GetBuiltInExpressionManager()->FindIdentifier(AName);
  FFunctionDefs.emplace(AName, def);
  return def;
}

// Gathers the problems of the whole formula instead of stopping at the first, so the user sees
// them together. Each piece is added with a leading ", " and the first two characters are erased
// at the end: ", FOO(), BAR()" becomes "FOO(), BAR()".
bool TsSpreadBIFFWriter::FormulaSupported(const TsRPNFormula& AFormula, std::string& AUnsupported) {
  AUnsupported.clear();
  // A row must fit both the sheet and the row field of the tokens, so the smaller count decides.
  const int32_t rows = std::min(FLimitations.MaxRowCount, static_cast<int32_t>(RPNRowCount()));
  const int32_t cols = FLimitations.MaxColCount;
  bool beyond = false;
  bool longText = false;
  for (const TsFormulaElement& e : AFormula) {
    switch (e.Kind) {
      case fekFunc: {
        const TsBuiltInExprIdentifierDef* def = FunctionDef(e.FunctionName);
        // A defined name arrives from the parser looking like a function without arguments.
        // WriteRPNToken repeats this test to write it as btName, so the two conditions must stay
        // alike.
        if (!def && e.ArgCount == 0 && DefinedNameIndex(e.FunctionName, FWorksheet) != 0) break;
        if (!def || !FunctionSupported(def->ExcelCode(), e.FunctionName))
          AUnsupported += ", " + e.FunctionName + "()";
        break;
      }
      case fekCell:
      case fekCellRef:
      case fekCell3d:
      case fekCellRef3d:
        beyond = beyond || !RowColInside(e.Row, e.Col, rows, cols);
        break;
      case fekCellRange:
      case fekCellRange3d:
        // Both corners are tested, since either one alone can lie outside.
        beyond =
            beyond || !RowColInside(e.Row, e.Col, rows, cols) || !RowColInside(e.Row2, e.Col2, rows, cols);
        break;
      case fekString:
        longText = longText || !RPNStringFits(e.TextData);
        break;
      default:
        break;
    }
  }
  // Reported once however many addresses are outside, unlike the functions, which are listed one
  // by one.
  if (beyond) AUnsupported += std::string(", ") + rsRPNReferencesBeyond;
  if (longText) AUnsupported += ", texts longer than 255 characters";
  if (AUnsupported.empty()) return true;
  AUnsupported.erase(0, 2);
  return false;
}

namespace {

// A formula cell that shows nothing holds the empty text as its result (an
// empty cell, whatever text its record keeps, or the empty text itself).
bool IsEmptyTextResult(const TCell* ACell) {
  return ACell->ContentType == cctEmpty || (ACell->ContentType == cctUTF8String && ACell->Text().empty());
}

}  // namespace

// Fills the eight result bytes. A number takes all of them as a double; the other kinds put a type
// code in byte 0, a value in byte 2 and 0xFFFF in the last word, which marks the result as not a
// number. TRUE becomes 01 00 01 00 00 00 FF FF.
void TsSpreadBIFFWriter::WriteFormulaResult(uint8_t* AResult, const TCell* ACell) {
  std::fill(AResult, AResult + 8, 0);
  switch (ACell->ContentType) {
    case cctNumber:
    case cctDateTime:
      StoreDoubleLE(AResult, ACell->NumberValue);
      return;
    case cctEmpty:  // a formula cell shows nothing: its result is the empty text
    case cctUTF8String:
      // Code 3 says by itself that the text is empty. With code 0 the text is left to
      // WriteSTRINGRecord, which FinishFormulaRecord calls under the matching condition.
      AResult[0] = IsEmptyTextResult(ACell) && HasEmptyTextResultCode() ? 3 : 0;
      break;
    case cctBool:
      AResult[0] = 1;
      AResult[2] = ACell->BoolValue ? 1 : 0;
      break;
    case cctError:
      AResult[0] = 2;
      AResult[2] = ConvertToExcelError(ACell->ErrorValue);
      break;
    // Other content types leave eight zero bytes without the marker, which read as the number 0.
    default:
      return;
  }
  AResult[6] = 0xFF;
  AResult[7] = 0xFF;
}

// Replaces names in place and returns whether it changed anything. A name that is a built-in
// function or has an index from DefinedNameIndex stays as it is, because WriteRPNToken can write
// it directly.
bool TsSpreadBIFFWriter::NamesAsRanges(TsRPNFormula& AFormula, const TsWorksheet* ASheet) {
  bool changed = false;
  for (TsFormulaElement& e : AFormula) {
    if (e.Kind != fekFunc || e.ArgCount != 0 || FunctionDef(e.FunctionName)) continue;
    if (DefinedNameIndex(e.FunctionName, ASheet) != 0) continue;
    // The sheet's own name hides the workbook's of the same spelling.
    const TsDefinedNames* lists[] = {ASheet ? &ASheet->DefinedNames() : nullptr, &FWorkbook->DefinedNames()};
    for (const TsDefinedNames* names : lists) {
      const int32_t i = names ? names->IndexOfName(e.FunctionName) : -1;
      if (i < 0 || names->GetItem(i)->IsFormula()) continue;
      const TsDefinedName* name = names->GetItem(i);
      TsFormulaElement range;
      // A name whose range is gone becomes the illegal reference error, so the formula can still
      // be written as tokens.
      if (name->IsRefError()) {
        range.Kind = fekErr;
        range.IntData = errIllegalRef;
      } else {
        const TsCellRange3d& r = name->Range;
        const bool cell = r.Sheet1 == r.Sheet2 && r.Row1 == r.Row2 && r.Col1 == r.Col2;
        // A range on the formula's own sheet takes the kinds without a sheet. That matters where
        // WriteRPNSheetIndex refuses sheet references: the formula survives there instead of
        // falling back to its value.
        const bool own = ASheet && r.Sheet1 == r.Sheet2 && r.Sheet1 == FWorkbook->GetWorksheetIndex(ASheet);
        range.Kind = own ? (cell ? fekCellRef : fekCellRange) : (cell ? fekCellRef3d : fekCellRange3d);
        range.Sheet = r.Sheet1;
        range.Sheet2 = cell ? -1 : r.Sheet2;
        range.Row = static_cast<int32_t>(r.Row1);
        range.Col = static_cast<int32_t>(r.Col1);
        range.Row2 = static_cast<int32_t>(r.Row2);
        range.Col2 = static_cast<int32_t>(r.Col2);
      }
      e = range;
      changed = true;
      break;
    }
  }
  return changed;
}

// Pulls the far end of whole columns and whole rows back to the last line the file can hold. With
// a limit of 16384 rows, Row2 becomes 16383. It has to run before FormulaSupported, which would
// otherwise refuse an end beyond the limits.
void TsSpreadBIFFWriter::NarrowWholeLines(TsRPNFormula& AFormula) const {
  const int32_t lastRow = std::min(FLimitations.MaxRowCount, static_cast<int32_t>(RPNRowCount())) - 1;
  const int32_t lastCol = FLimitations.MaxColCount - 1;
  for (TsFormulaElement& e : AFormula) {
    if (!IsCellRangeKind(e.Kind)) continue;
    if (IsWholeColumnRange(static_cast<uint32_t>(e.Row), static_cast<uint32_t>(e.Row2))) e.Row2 = lastRow;
    if (IsWholeRowRange(static_cast<uint32_t>(e.Col), static_cast<uint32_t>(e.Col2))) e.Col2 = lastCol;
  }
}

// Writes one formula cell: names and whole lines are adapted first, then the result is checked,
// encoded and written, with the cell's value as the fallback. A position outside the limits, an
// empty formula or a null cell writes nothing at all.
void TsSpreadBIFFWriter::WriteRPNFormula(TStream& AStream, uint32_t ARow, uint32_t ACol,
                                         const TsRPNFormula& AFormula, PCell ACell) {
  if (!InsideLimits(ARow, ACol) || AFormula.empty() || !ACell) return;
  // A name without a NAME record of its own goes in as the range it stands for.
  TsRPNFormula withRanges;
  // Looks first for elements that could be names, so that most formulas avoid the copy of the
  // token list.
  const bool names = std::any_of(AFormula.begin(), AFormula.end(), [](const TsFormulaElement& e) {
    return e.Kind == fekFunc && e.ArgCount == 0;
  });
  if (names) {
    withRanges = AFormula;
    // An empty withRanges stands for "use AFormula". This is unambiguous because an empty AFormula
    // has already returned.
    if (!NamesAsRanges(withRanges, FWorksheet)) withRanges.clear();
  }
  const auto whole = [](const TsFormulaElement& e) {
    return IsCellRangeKind(e.Kind) &&
           (IsWholeColumnRange(static_cast<uint32_t>(e.Row), static_cast<uint32_t>(e.Row2)) ||
            IsWholeRowRange(static_cast<uint32_t>(e.Col), static_cast<uint32_t>(e.Col2)));
  };
  // The replaced list is tested too, since a name may itself stand for a whole column or row.
  if (std::any_of(AFormula.begin(), AFormula.end(), whole) ||
      std::any_of(withRanges.begin(), withRanges.end(), whole)) {
    if (withRanges.empty()) withRanges = AFormula;
    NarrowWholeLines(withRanges);
  }
  const TsRPNFormula& formula = withRanges.empty() ? AFormula : withRanges;
  std::string problem;
  bool ok = FormulaSupported(formula, problem);
  // The record is built in memory and reaches the stream in FinishFormulaRecord, so a failure
  // among the tokens or a body that is too long can still be answered with a plain value.
  TsBIFFRecordBuffer rec(ridFormula);
  if (ok) {
    StartFormulaRecord(AStream, rec, ARow, ACol, ACell);
    ok = WriteRPNTokenArray(rec, formula, problem);
    if (ok && rec.BodySize() > MaxBIFFRecordBody) {
      ok = false;
      problem = rsRPNFormulaTooLong;
    }
  }
  if (!ok) {
    WriteFormulaAsValue(AStream, ARow, ACol, ACell, problem);
    return;
  }
  FinishFormulaRecord(AStream, rec, ACell);
}

void TsSpreadBIFFWriter::WriteFormulaAsValue(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell,
                                             const std::string& AProblem) {
  // What cannot be written as tokens keeps at least its value.
  const std::string cell = GetCellString(ARow, ACol, rfAllRel);
  // The problem is filed under the cell's place, with the sheet name in front when there is a
  // current sheet: row 2, column 1 of a sheet Data is reported as Data!B3.
  FWorkbook->AddCellProblem(Format(rsFormulaSavedAsValue, AProblem),
                            FWorksheet ? FWorksheet->Name() + "!" + cell : cell);
  WriteCellValue(AStream, ACell);
}

// Lays down all that precedes the token array: head, eight result bytes, options.
// WriteSharedTextFormula starts its records here as well, so both ways of writing share one
// layout, and the caller must append the size field next.
void TsSpreadBIFFWriter::StartFormulaRecord(TStream& AStream, TsBIFFRecordBuffer& ABuffer, uint32_t ARow,
                                            uint32_t ACol, PCell ACell) {
  WriteFormulaHead(AStream, ABuffer, ARow, ACol, ACell);
  uint8_t result[8];
  WriteFormulaResult(result, ACell);
  ABuffer.Bytes(result, 8);
  WriteFormulaOptions(ABuffer);
}

// The text of a result belongs directly behind its formula record, so the buffer goes out first.
// An empty text needs that extra record just where the format has no result code for it.
void TsSpreadBIFFWriter::FinishFormulaRecord(TStream& AStream, TsBIFFRecordBuffer& ABuffer, PCell ACell) {
  ABuffer.WriteTo(AStream);
  if (IsEmptyTextResult(ACell)) {
    if (!HasEmptyTextResultCode()) WriteSTRINGRecord(AStream, {});
  } else if (ACell->ContentType == cctUTF8String) {
    WriteSTRINGRecord(AStream, ACell->Text().View());
  }
}

// Reserves the size field, writes the tokens and patches the size afterwards, as it isn't known
// before. Offsets handed back count from the first token byte, after the size field, which is how
// PrepareSharedTokens stores the tokens. Elements without a patchable address keep npos. On false
// the buffer holds a partial array and must be dropped.
bool TsSpreadBIFFWriter::WriteRPNTokenArray(TsBIFFRecordBuffer& ABuffer, const TsRPNFormula& AFormula,
                                            std::string& AProblem, std::vector<size_t>* AAddressOffsets) {
  const size_t sizeOffset = ABuffer.BodySize();
  ABuffer.Zeros(RPNTokenArraySizeBytes());
  const size_t start = ABuffer.BodySize();
  if (AAddressOffsets) AAddressOffsets->assign(AFormula.size(), std::string::npos);
  for (size_t i = 0; i < AFormula.size(); ++i) {
    // ROW() arrives as a missing argument followed by a call with one argument. The first is
    // skipped here and the second is written below with a count of 0; dropping one without the
    // other would unbalance the operand stack.
    if (AFormula[i].Kind == fekMissingArg && IsCallWithoutArguments(AFormula, i + 1)) continue;
    size_t address = std::string::npos;
    bool written = false;
    if (IsCallWithoutArguments(AFormula, i)) {
      TsFormulaElement call = AFormula[i];
      call.ArgCount = 0;
      written = WriteRPNToken(ABuffer, call, AProblem, address);
    } else {
      written = WriteRPNToken(ABuffer, AFormula[i], AProblem, address);
    }
    if (!written) return false;
    if (AAddressOffsets && address != std::string::npos) (*AAddressOffsets)[i] = address - start;
  }
  return PatchRPNTokenArraySize(ABuffer, sizeOffset, ABuffer.BodySize() - start, AProblem);
}

bool TsSpreadBIFFWriter::WriteRPNToken(TsBIFFRecordBuffer& ABuffer, const TsFormulaElement& AElement,
                                       std::string& AProblem, size_t& AAddress) {
  const TsFormulaElement& e = AElement;
  uint16_t token;
  uint16_t code = 0;
  if (e.Kind == fekFunc) {
    const TsBuiltInExprIdentifierDef* def = FunctionDef(e.FunctionName);
    // A built-in function wins over a defined name of the same spelling, and a call with arguments
    // is not taken for a name.
    const uint16_t name = def || e.ArgCount != 0 ? 0 : DefinedNameIndex(e.FunctionName, FWorksheet);
    if (name != 0) {
      ABuffer.Byte(btName).Word(name).Word(0);
      return true;
    }
    if (!def) {
      AProblem = e.FunctionName + "()";
      return false;
    }
    // A function with a fixed argument count is written without one; the other token carries a
    // count byte before the function code.
    token = TokenOfClass(def->HasFixedArgumentCount() ? btFunction : btFunctionVarArgs, kTokenValueClass);
    code = static_cast<uint16_t>(def->ExcelCode());
  } else {
    token = TokenOfElementKind[e.Kind];
  }
  // The integer token holds an unsigned word, so 65535 still fits while 65536 and -1 are written
  // as a double.
  if (e.Kind == fekInteger && (e.IntData > 65535 || e.IntData < 0)) token = btNumber;
  if (token == 0) {
    AProblem = rsRPNElementWithoutToken;
    return false;
  }
  ABuffer.Byte(static_cast<uint8_t>(token));
  // Function tokens were given the value class above; reducing the token to its reference class
  // lets one case serve the classes, whose operands have the same layout.
  switch (TokenOfReferenceClass(static_cast<uint8_t>(token))) {
    case btString:
      WriteRPNString(ABuffer, e.TextData);
      break;
    case btError:
      ABuffer.Byte(ConvertToExcelError(static_cast<TsErrorValue>(e.IntData)));
      break;
    case btBool:
      ABuffer.Byte(e.FloatData != 0 ? 1 : 0);
      break;
    case btInteger:
      ABuffer.Word(static_cast<uint16_t>(e.IntData));
      break;
    case btNumber:
      ABuffer.Double(e.Kind == fekInteger ? static_cast<double>(e.IntData) : e.FloatData);
      break;
    case btFunction:
      WriteRPNFunc(ABuffer, code);
      break;
    case btFunctionVarArgs:
      ABuffer.Byte(e.ArgCount);
      WriteRPNFunc(ABuffer, code);
      break;
    case btCell:
      // Noted after the token byte, so it points at the operand that WriteSharedTextFormula later
      // overwrites with another row.
      AAddress = ABuffer.BodySize();
      WriteRPNCellAddress(ABuffer, static_cast<uint32_t>(e.Row), static_cast<uint32_t>(e.Col), e.RefFlags);
      break;
    case btCellOffset:
      WriteRPNCellOffset(ABuffer, e.Row, e.Col, e.RefFlags);
      break;
    case btRange:
      AAddress = ABuffer.BodySize();
      WriteRPNCellRangeAddress(ABuffer, static_cast<uint32_t>(e.Row), static_cast<uint32_t>(e.Col),
                               static_cast<uint32_t>(e.Row2), static_cast<uint32_t>(e.Col2), e.RefFlags);
      break;
    case btSheetCell:
    case btSheetRange:
      return WriteRPNSheetOperands(ABuffer, e, token == btSheetRange, AProblem, AAddress);
    default:
      break;  // operators, parentheses and missing arguments have no operand
  }
  return true;
}

bool TsSpreadBIFFWriter::WriteRPNSheetOperands(TsBIFFRecordBuffer& ABuffer, const TsFormulaElement& AElement,
                                               bool ARange, std::string& AProblem, size_t& AAddress) {
  const TsFormulaElement& e = AElement;
  const int32_t s = WriteRPNSheetIndex(ABuffer, "", e.Sheet, e.Sheet2);
  // An unknown sheet is thrown and passes through WriteRPNFormula, which doesn't catch it, whereas
  // an unsupported reference returns false and costs the cell just its formula.
  if (s == RPNSheetIndexNotFound) throw Exception(rsRPNSheetsNotFound);
  if (s == RPNSheetIndexNotSupported) {
    FWorkbook->AddErrorMsg(ARange ? rs3DRangesNotSupported : rs3DCellsNotSupported);
    AProblem = ARange ? rs3DRangesProblem : rs3DCellsProblem;
    return false;
  }
  // The sheet index has already been written, so the noted address starts behind it and a later
  // patch leaves the sheet alone.
  AAddress = ABuffer.BodySize();
  if (ARange)
    WriteRPNCellRangeAddress(ABuffer, static_cast<uint32_t>(e.Row), static_cast<uint32_t>(e.Col),
                             static_cast<uint32_t>(e.Row2), static_cast<uint32_t>(e.Col2), e.RefFlags);
  else
    WriteRPNCellAddress(ABuffer, static_cast<uint32_t>(e.Row), static_cast<uint32_t>(e.Col), e.RefFlags);
  return true;
}

bool TsSpreadBIFFWriter::PatchRPNTokenArraySize(TsBIFFRecordBuffer& ABuffer, size_t AOffset, size_t ASize,
                                                std::string& AProblem) {
  // Without this test a size of 256 in a one-byte field would be stored as 0 and the tokens would
  // be misread.
  if (ASize > (RPNTokenArraySizeBytes() == 1 ? 0xFFu : 0xFFFFu)) {
    AProblem = rsRPNFormulaTooLong;
    return false;
  }
  if (RPNTokenArraySizeBytes() == 1)
    ABuffer.PatchByte(AOffset, static_cast<uint8_t>(ASize));
  else
    ABuffer.PatchWord(AOffset, static_cast<uint16_t>(ASize));
  return true;
}

// COLUMN() and ROW() come from the parser with one missing argument; Excel
// holds them as calls without any, and peers refuse the missing one.
bool TsSpreadBIFFWriter::IsCallWithoutArguments(const TsRPNFormula& AFormula, size_t AIndex) {
  // The upper bound lets WriteRPNTokenArray ask about i + 1 at the last element; index 0 has no
  // element before it that could be the missing argument.
  if (AIndex == 0 || AIndex >= AFormula.size()) return false;
  const TsFormulaElement& e = AFormula[AIndex];
  if (e.Kind != fekFunc || e.ArgCount != 1 || AFormula[AIndex - 1].Kind != fekMissingArg) return false;
  const TsBuiltInExprIdentifierDef* def = FunctionDef(e.FunctionName);
  // A token with a fixed count has no count byte to set to 0, so its missing argument must stay.
  // The argument must also be optional, or the call would lose one it needs.
  return def && !def->HasFixedArgumentCount() && def->IsOptionalArgument(1);
}

}  // namespace celvane
