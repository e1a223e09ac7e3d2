// Token formulas of the binary Excel formats, read into the formula engine's
// token lists: the token dispatch, the BIFF5 operand layouts, shared formulas
// and attaching the formula to its cell.
#include "formats/biff/xlscommon_reader.h"

#include <algorithm>

#include "formula/dozExprErrors.h"
#include "formula/dozExprParser.h"
#include "formula/dozFuncRegistry.h"
#include "model/dozAddress.h"
#include "model/dozClasses.h"

namespace celvane {

namespace {

constexpr const char* rsRefersToOtherFiles = "they refer to other files";
constexpr const char* rsUnknownFunction = "they call functions this program does not know";
constexpr const char* rsNameNoRange = "they use names that stand for no cell range";

// Owns a token-item list while it grows, so that an error frees it.
class TItemList {
 public:
  ~TItemList() { DestroyRPNFormula(FHead); }
  PRPNItem& Head() { return FHead; }
  TsRPNFormula Release() {
    PRPNItem head = FHead;
    FHead = nullptr;
    return CreateRPNFormula(head, true);
  }

 private:
  PRPNItem FHead = nullptr;
};

bool OperatorKindOfToken(uint8_t AToken, TsFEKind& AKind) {
  for (int kind = fekAdd; kind <= fekParen; ++kind) {
    if (TokenOfElementKind[static_cast<size_t>(kind)] != AToken) continue;
    AKind = static_cast<TsFEKind>(kind);
    return true;
  }
  return false;
}

TsRelFlags FlagsOfWord(uint16_t AWord, TsRelFlag ARowFlag, TsRelFlag AColFlag) {
  TsRelFlags flags;
  if (AWord & 0x4000) flags.Include(AColFlag);
  if (AWord & 0x8000) flags.Include(ARowFlag);
  return flags;
}

int32_t SignExtend14(uint32_t AValue) {
  return (AValue & 0x2000) ? static_cast<int32_t>(AValue) - 0x4000 : static_cast<int32_t>(AValue);
}

// A relative coordinate: the base plus the offset, or the value itself when absolute.
uint32_t Resolve(bool ARelative, uint32_t ABase, int32_t AValue, uint32_t AMax) {
  const int64_t v = ARelative ? int64_t{ABase} + AValue : AValue;
  // Offsets wrap around the sheet as they do in Excel.
  const int64_t size = int64_t{AMax} + 1;
  return static_cast<uint32_t>(((v % size) + size) % size);
}

}  // namespace

// ---------------------------------------------------------------- operand layouts (BIFF5)

void TsSpreadBIFFReader::ReadRPNAttr(TsBIFFRecordReader& R, uint8_t AAttribute) {
  SkipRPNAttrData(R, AAttribute, true);
}

void TsSpreadBIFFReader::SkipRPNAttrData(TsBIFFRecordReader& R, uint8_t AAttribute, bool AWords) {
  const size_t unit = AWords ? 2 : 1;
  switch (AAttribute) {
    case 0x01:
    case 0x02:
    case 0x08:
    case 0x10:
    case 0x20:
    case 0x40:
    case 0x41:
      R.Skip(unit);
      break;
    case 0x04: {
      const size_t count = AWords ? R.Word() : R.Byte();
      R.Skip(2 * count + unit);
      break;
    }
    default:
      break;
  }
}

void TsSpreadBIFFReader::ReadRPNCellAddress(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol,
                                            TsRelFlags& AFlags) {
  const uint16_t row = R.Word();
  ACol = R.Byte();
  ARow = row & 0x3FFF;
  AFlags = FlagsOfWord(row, rfRelRow, rfRelCol);
}

void TsSpreadBIFFReader::ReadRPNCellAddressOffset(TsBIFFRecordReader& R, int32_t& ARowOffset,
                                                  int32_t& AColOffset, TsRelFlags& AFlags) {
  const uint16_t row = R.Word();
  AColOffset = static_cast<int8_t>(R.Byte());
  ARowOffset = SignExtend14(row & 0x3FFF);
  AFlags = FlagsOfWord(row, rfRelRow, rfRelCol);
}

void TsSpreadBIFFReader::ReadRPNCellRangeAddress(TsBIFFRecordReader& R, uint32_t& ARow1, uint32_t& ACol1,
                                                 uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags) {
  const uint16_t row1 = R.Word();
  const uint16_t row2 = R.Word();
  ACol1 = R.Byte();
  ACol2 = R.Byte();
  ARow1 = row1 & 0x3FFF;
  ARow2 = row2 & 0x3FFF;
  AFlags = FlagsOfWord(row1, rfRelRow, rfRelCol) + FlagsOfWord(row2, rfRelRow2, rfRelCol2);
}

void TsSpreadBIFFReader::ReadRPNCellRangeOffset(TsBIFFRecordReader& R, int32_t& ARow1Offset,
                                                int32_t& ACol1Offset, int32_t& ARow2Offset,
                                                int32_t& ACol2Offset, TsRelFlags& AFlags) {
  const uint16_t row1 = R.Word();
  const uint16_t row2 = R.Word();
  ACol1Offset = static_cast<int8_t>(R.Byte());
  ACol2Offset = static_cast<int8_t>(R.Byte());
  ARow1Offset = SignExtend14(row1 & 0x3FFF);
  ARow2Offset = SignExtend14(row2 & 0x3FFF);
  AFlags = FlagsOfWord(row1, rfRelRow, rfRelCol) + FlagsOfWord(row2, rfRelRow2, rfRelCol2);
}

void TsSpreadBIFFReader::ReadRPNCellRangeOffsetUnsigned(TsBIFFRecordReader& R, int32_t& ARow1, int32_t& ACol1,
                                                        int32_t& ARow2, int32_t& ACol2, TsRelFlags& AFlags) {
  const uint16_t row1 = R.Word();
  const uint16_t row2 = R.Word();
  ACol1 = static_cast<int8_t>(R.Byte());
  ACol2 = static_cast<int8_t>(R.Byte());
  ARow1 = row1 & 0x3FFF;
  ARow2 = row2 & 0x3FFF;
  AFlags = FlagsOfWord(row1, rfRelRow, rfRelCol) + FlagsOfWord(row2, rfRelRow2, rfRelCol2);
}

uint16_t TsSpreadBIFFReader::ReadRPNFunc(TsBIFFRecordReader& R) {
  return R.Word();
}

void TsSpreadBIFFReader::ReadRPNSharedFormulaBase(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol) {
  ARow = R.Word();
  ACol = R.Word();
}

void TsSpreadBIFFReader::ReadRPNSheetIndex(TsBIFFRecordReader&, std::string& ADocument, int32_t& ASheet1,
                                           int32_t& ASheet2) {
  ADocument.clear();
  ASheet1 = -1;
  ASheet2 = -1;
}

uint32_t TsSpreadBIFFReader::ReadRPNTokenArraySize(TsBIFFRecordReader& R) {
  return R.Word();
}

uint32_t TsSpreadBIFFReader::ReadRPNNameIndex(TsBIFFRecordReader& R) {
  const uint32_t index = R.Word();
  R.Skip(12);
  return index;
}

std::string TsSpreadBIFFReader::ReadRPNString(TsBIFFRecordReader& R) {
  const uint8_t len = R.Byte();
  const uint8_t* bytes = R.Bytes(len);
  return ConvertCodePageText(std::string_view(reinterpret_cast<const char*>(bytes), len));
}

// ---------------------------------------------------------------- the token array

void TsSpreadBIFFReader::WidenWholeLines(uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2,
                                         uint32_t& ACol2) const {
  if (ARow1 == 0 && ARow2 == RPNLastRow()) ARow2 = MaxSheetRow;
  if (ACol1 == 0 && ACol2 == BIFFMaxCol) ACol2 = MaxSheetCol;
}

bool TsSpreadBIFFReader::ReadRPNTokenArray(TsBIFFRecordReader& R, PCell ACell) {
  const uint32_t size = ReadRPNTokenArraySize(R);
  if (size == 0) return false;
  TsRPNFormula formula;
  if (!ReadRPNTokens(R, size, formula, ACell)) return false;
  if (!formula.empty()) AttachRPNFormula(ACell, formula);
  return true;
}

bool TsSpreadBIFFReader::ReadRPNTokens(TsBIFFRecordReader& R, uint32_t ASize, TsRPNFormula& AFormula,
                                       const TCell* ACell) {
  AFormula.clear();
  FFormulaProblem.clear();
  FSharedFormulaRef.reset();
  FRefErrorSheet = -1;
  if (static_cast<int64_t>(ASize) > R.BytesLeft()) return false;
  const size_t end = R.Position() + ASize;
  const uint32_t cellRow = ACell ? ACell->Row : 0;
  const uint32_t cellCol = ACell ? ACell->Col : 0;
  TItemList items;
  PRPNItem& head = items.Head();
  TsBuiltInExpressionManager* registry = GetBuiltInExpressionManager();

  while (R.Position() < end) {
    const uint8_t token = R.Byte();
    switch (token) {
      case 0x01: {  // tExp: the formula is a shared one, given by its base cell's SHRFMLA
        uint32_t row, col;
        ReadRPNSharedFormulaBase(R, row, col);
        FSharedFormulaRef = TsBIFFFormulaBase{row, col};
        break;
      }
      case 0x15:
        head = RPNParenthesis(head);
        break;
      case 0x16:
        head = RPNMissingArg(head);
        break;
      case 0x17:
        head = RPNString(ReadRPNString(R), head);
        break;
      case 0x19: {
        const uint8_t attribute = R.Byte();
        ReadRPNAttr(R, attribute);
        if (attribute == 0x10) head = RPNFunc("SUM", 1, head);
        break;
      }
      case 0x1C:
        head = RPNErr(ConvertFromExcelError(R.Byte()), head);
        break;
      case 0x1D:
        head = RPNBool(R.Byte() == 1, head);
        break;
      case 0x1E:
        head = RPNInteger(R.Word(), head);
        break;
      case 0x1F:
        head = RPNNumber(R.Double(), head);
        break;
      case 0x21:
      case 0x41:
      case 0x61: {
        const TsBuiltInExprIdentifierDef* def = registry->FindByExcelCode(ReadRPNFunc(R));
        if (!def) {
          FFormulaProblem = rsUnknownFunction;
          return false;
        }
        head = RPNFunc(def->Name(), head);
        break;
      }
      case 0x22:
      case 0x42:
      case 0x62: {
        const uint8_t count = R.Byte();
        const TsBuiltInExprIdentifierDef* def = registry->FindByExcelCode(ReadRPNFunc(R) & 0x7FFF);
        if (!def) {
          FFormulaProblem = rsUnknownFunction;
          return false;
        }
        head = RPNFunc(def->Name(), count, head);
        break;
      }
      case 0x23:
      case 0x43:
      case 0x63: {
        // A name of the file that the formula's sheet sees stays a name; another
        // sheet's own name stands for the cell range it names. The model keeps no other names.
        const uint32_t index = ReadRPNNameIndex(R);
        const TsBIFFDefinedName* name =
            index >= 1 && index <= FDefinedNames.size() ? FDefinedNames[index - 1].get() : nullptr;
        const TsFormulaElement* e = name && !name->BuiltIn ? name->SingleReference() : nullptr;
        if (!e && name && !name->BuiltIn && name->IsRefError()) {
          // A name whose cells were deleted: the name where the sheet sees it, else its #REF!.
          head = SeesDefinedName(*name) ? RPNFunc(name->Name, 0, head) : RPNErr(errIllegalRef, head);
          break;
        }
        if (!e) {
          FFormulaProblem = rsNameNoRange;
          return false;
        }
        if (SeesDefinedName(*name)) {
          head = RPNFunc(name->Name, 0, head);
          break;
        }
        const TsRelFlags flags = e->RefFlags;
        const uint32_t row = static_cast<uint32_t>(e->Row), col = static_cast<uint32_t>(e->Col);
        if (e->Kind == fekCellRange3d)
          head = RPNCellRange3D(e->Sheet, row, col, e->Sheet2 >= 0 ? e->Sheet2 : e->Sheet,
                                static_cast<uint32_t>(e->Row2), static_cast<uint32_t>(e->Col2), flags, head);
        else if (token == 0x43)
          head = RPNCellValue3D(e->Sheet, row, col, flags, head);
        else
          head = RPNCellRef3D(e->Sheet, row, col, flags, head);
        break;
      }
      case 0x24:
      case 0x44: {
        uint32_t row, col;
        TsRelFlags flags;
        ReadRPNCellAddress(R, row, col, flags);
        head = token == 0x24 ? RPNCellRef(row, col, flags, head) : RPNCellValue(row, col, flags, head);
        break;
      }
      case 0x25:
      case 0x45:
      case 0x65: {
        uint32_t row1, col1, row2, col2;
        TsRelFlags flags;
        ReadRPNCellRangeAddress(R, row1, col1, row2, col2, flags);
        WidenWholeLines(row1, col1, row2, col2);
        head = RPNCellRange(row1, col1, row2, col2, flags, head);
        break;
      }
      case 0x2A:
      case 0x4A:
      case 0x6A:
      case 0x2B:
      case 0x4B:
      case 0x6B: {
        // tRefErr, tAreaErr: a reference to cells that were deleted.
        uint32_t row1, col1, row2, col2;
        TsRelFlags flags;
        if ((token & 0x1F) == 0x0A)
          ReadRPNCellAddress(R, row1, col1, flags);
        else
          ReadRPNCellRangeAddress(R, row1, col1, row2, col2, flags);
        head = RPNErr(errIllegalRef, head);
        break;
      }
      case 0x26:
      case 0x46:
      case 0x66:
      case 0x27:
      case 0x47:
      case 0x67:
      case 0x28:
      case 0x48:
      case 0x68:
        // tMemArea, tMemErr, tMemNoMem: the sub-expression follows as ordinary tokens.
        R.Skip(6);
        break;
      case 0x29:
      case 0x49:
      case 0x69:
        R.Skip(2);  // tMemFunc: likewise
        break;
      case 0x2C:
      case 0x4C:
      case 0x6C: {
        int32_t rowOffset, colOffset;
        TsRelFlags flags;
        ReadRPNCellAddressOffset(R, rowOffset, colOffset, flags);
        const uint32_t row = Resolve(flags.Contains(rfRelRow), cellRow, rowOffset, BIFFMaxRow);
        const uint32_t col = Resolve(flags.Contains(rfRelCol), cellCol, colOffset, BIFFMaxCol);
        head = token == 0x4C ? RPNCellValue(row, col, flags, head) : RPNCellRef(row, col, flags, head);
        break;
      }
      case 0x2D:
      case 0x4D:
      case 0x6D: {
        int32_t r1, c1, r2, c2;
        TsRelFlags flags;
        ReadRPNCellRangeOffset(R, r1, c1, r2, c2, flags);
        uint32_t row1 = Resolve(flags.Contains(rfRelRow), cellRow, r1, BIFFMaxRow);
        uint32_t col1 = Resolve(flags.Contains(rfRelCol), cellCol, c1, BIFFMaxCol);
        uint32_t row2 = Resolve(flags.Contains(rfRelRow2), cellRow, r2, BIFFMaxRow);
        uint32_t col2 = Resolve(flags.Contains(rfRelCol2), cellCol, c2, BIFFMaxCol);
        WidenWholeLines(row1, col1, row2, col2);
        head = RPNCellRange(row1, col1, row2, col2, flags, head);
        break;
      }
      case 0x3A:
      case 0x5A:
      case 0x7A: {
        std::string document;
        int32_t sheet1, sheet2;
        ReadRPNSheetIndex(R, document, sheet1, sheet2);
        uint32_t row, col;
        TsRelFlags flags;
        ReadRPNCellAddress(R, row, col, flags);
        if (!document.empty()) {
          FFormulaProblem = rsRefersToOtherFiles;
          return false;
        }
        head = token == 0x3A ? RPNCellRef3D(sheet1, row, col, flags, head)
                             : RPNCellValue3D(sheet1, row, col, flags, head);
        break;
      }
      case 0x3B:
      case 0x5B:
      case 0x7B: {
        std::string document;
        int32_t sheet1, sheet2;
        ReadRPNSheetIndex(R, document, sheet1, sheet2);
        uint32_t row1, col1, row2, col2;
        TsRelFlags flags;
        ReadRPNCellRangeAddress(R, row1, col1, row2, col2, flags);
        if (!document.empty()) {
          FFormulaProblem = rsRefersToOtherFiles;
          return false;
        }
        if (sheet1 == -1 && sheet2 == -1) return false;
        WidenWholeLines(row1, col1, row2, col2);
        head = RPNCellRange3D(sheet1, row1, col1, sheet2, row2, col2, flags, head);
        break;
      }
      case 0x3C:
      case 0x5C:
      case 0x7C:
      case 0x3D:
      case 0x5D:
      case 0x7D: {
        // tRefErr3d, tAreaErr3d: deleted cells of a sheet, which a name keeps (Sheet1!#REF!).
        std::string document;
        int32_t sheet1, sheet2;
        ReadRPNSheetIndex(R, document, sheet1, sheet2);
        uint32_t row1, col1, row2, col2;
        TsRelFlags flags;
        if ((token & 0x1F) == 0x1C)
          ReadRPNCellAddress(R, row1, col1, flags);
        else
          ReadRPNCellRangeAddress(R, row1, col1, row2, col2, flags);
        if (document.empty()) FRefErrorSheet = sheet1;
        head = RPNErr(errIllegalRef, head);
        break;
      }
      default: {
        TsFEKind kind;
        if (!OperatorKindOfToken(token, kind)) return false;
        head = RPNOperator(kind, head);
        break;
      }
    }
  }
  AFormula = items.Release();
  return true;
}

// ---------------------------------------------------------------- attaching

bool TsSpreadBIFFReader::ReadsAsShape(const TFormulaShape& AShape, const TsRPNFormula& AFormula,
                                      uint32_t ARow) {
  const TsRPNFormula& kept = AShape.Formula;
  if (kept.size() != AFormula.size()) return false;
  // A row of the kept formula's own row is a mark and must be the new formula's
  // own row; any other row is written as it is and must be the same.
  const auto sameRow = [&](int32_t AKept, int32_t ANew) {
    return AKept == static_cast<int32_t>(AShape.Row) ? ANew == static_cast<int32_t>(ARow) : AKept == ANew;
  };
  for (size_t i = 0; i < kept.size(); ++i) {
    const TsFormulaElement& a = kept[i];
    const TsFormulaElement& b = AFormula[i];
    if (!SameElementApartFromRows(a, b)) return false;
    if (IsCellAddressKind(a.Kind) ? !sameRow(a.Row, b.Row) : a.Row != b.Row) return false;
    if (IsCellRangeKind(a.Kind) ? !sameRow(a.Row2, b.Row2) : a.Row2 != b.Row2) return false;
  }
  return true;
}

bool TsSpreadBIFFReader::MarksOwnRowReferences(const TsFormulaText& AText, const TsRPNFormula& AFormula,
                                               uint32_t ARow) {
  if (!AText.MarksOnlyReferenceRows()) return false;
  size_t ownRows = 0;
  for (const TsFormulaElement& e : AFormula) {
    // An offset's text depends on where its formula stands.
    if (e.Kind == fekCellOffset) return false;
    if (!IsCellAddressKind(e.Kind)) continue;
    ownRows += e.Row == static_cast<int32_t>(ARow);
    if (IsCellRangeKind(e.Kind)) ownRows += e.Row2 == static_cast<int32_t>(ARow);
  }
  // Each reference to the own row is written with its row number after a column,
  // where it becomes a mark; as many marks as such rows leave none elsewhere.
  return AText.MarkCount() == ownRows;
}

void TsSpreadBIFFReader::AttachRPNFormula(PCell ACell, const TsRPNFormula& AFormula) {
  if (!ACell || !FWorksheet) return;
  TFormulaShape* shape = FFormulaShapes.empty() ? nullptr : &FFormulaShapes[ACell->Col % kFormulaShapeSlots];
  if (shape && shape->Sheet == FWorksheet && ReadsAsShape(*shape, AFormula, ACell->Row)) {
    FWorksheet->AttachFormula(ACell, FWorksheet->Formulas().AddFormula(ACell->Row, ACell->Col, shape->Text));
    if (shape->Has3D)
      ACell->Flags.Include(cf3dFormula);
    else
      ACell->Flags.Exclude(cf3dFormula);
    return;
  }
  TsFormulaParserPtr parser(new TsSpreadsheetParser(FWorksheet, static_cast<int32_t>(ACell->Row),
                                                    static_cast<int32_t>(ACell->Col)));
  // Names are looked up only by the formulas that use one (an identifier without arguments).
  if (std::any_of(AFormula.begin(), AFormula.end(),
                  [](const TsFormulaElement& e) { return e.Kind == fekFunc && e.ArgCount == 0; }))
    parser->AddDefinedNames();
  parser->SetRPNFormula(AFormula);
  const std::string text = parser->GetExpression(fdExcelA1);
  // As for the other formats, a file's formula keeps only its text until it is first used: its
  // tree costs several hundred bytes.
  const PsFormula formula = FWorksheet->Formulas().AddFormula(ACell->Row, ACell->Col, text);
  FWorksheet->AttachFormula(ACell, formula);
  const bool has3D = parser->Has3DLinks();
  if (has3D)
    ACell->Flags.Include(cf3dFormula);
  else
    ACell->Flags.Exclude(cf3dFormula);
  if (!shape) return;
  if (MarksOwnRowReferences(formula->SharedText(), AFormula, ACell->Row))
    *shape = {FWorksheet, ACell->Row, AFormula, formula->SharedText(), has3D};
  else
    shape->Sheet = nullptr;
}

}  // namespace celvane
