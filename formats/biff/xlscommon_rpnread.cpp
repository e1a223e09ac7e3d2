// Token formulas of the binary Excel formats, read into the formula engine's
// token lists: the token dispatch, the BIFF5 operand layouts, shared formulas
// and attaching the formula to its cell.
#include "formats/biff/xlscommon_reader.h"
#include "formats/biff/xlsstrings.h"

#include <algorithm>
#include <array>

#include "formula/dozExprErrors.h"
#include "formula/dozExprParser.h"
#include "formula/dozFuncRegistry.h"
#include "model/dozAddress.h"
#include "model/dozClasses.h"

namespace celvane {

namespace {

// Searches the operator part of TokenOfElementKind backwards, from token to kind; for example 0x03
// is found at kind 13. AKind is set only when the token is found.
bool OperatorKindOfToken(uint8_t AToken, TsFEKind& AKind) {
  for (int kind = fekAdd; kind <= fekParen; ++kind) {
    if (TokenOfElementKind[static_cast<size_t>(kind)] != AToken) continue;
    AKind = static_cast<TsFEKind>(kind);
    return true;
  }
  return false;
}

// The top two bits of a row word say which coordinates are relative: 0x4000 the column, 0x8000 the
// row. The caller names the flags to set, so the same test serves the first and the second corner
// of a range.
TsRelFlags FlagsOfWord(uint16_t AWord, TsRelFlag ARowFlag, TsRelFlag AColFlag) {
  TsRelFlags flags;
  if (AWord & 0x4000) flags.Include(AColFlag);
  if (AWord & 0x8000) flags.Include(ARowFlag);
  return flags;
}

int32_t SignExtend14(uint32_t AValue) {
  // Bit 13 is the sign of a 14-bit number: 0x3FFF becomes 16383 - 16384 = -1, while 0x1FFF stays
  // 8191.
  return (AValue & 0x2000) ? static_cast<int32_t>(AValue) - 0x4000 : static_cast<int32_t>(AValue);
}

// A relative coordinate: the base plus the offset, or the value itself when absolute.
uint32_t Resolve(bool ARelative, uint32_t ABase, int32_t AValue, uint32_t AMax) {
  // The sum is formed in 64 bits because a negative offset may take it below zero, which the
  // unsigned base could not hold.
  const int64_t v = ARelative ? int64_t{ABase} + AValue : AValue;
  // Offsets wrap around the sheet as they do in Excel.
  const int64_t size = int64_t{AMax} + 1;
  // The remainder of a negative number is negative in C++, hence the second step. Column 2 with
  // offset -5 and a last column of 255 gives -3, then 253.
  return static_cast<uint32_t>(((v % size) + size) % size);
}

}  // namespace

// ---------------------------------------------------------------- operand layouts (BIFF5)

void TsSpreadBIFFReader::ReadRPNAttr(TsBIFFRecordReader& R, uint8_t AAttribute) {
  // Only passes over the attribute's data, in two-byte units. The attribute byte itself was read
  // by ReadAttribute, which also acts on it.
  SkipRPNAttrData(R, AAttribute, true);
}

// Moves past the data behind an attribute byte. The size must be exact, since the next byte is
// taken as a token id; AWords chooses between units of two bytes and one.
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
      // This attribute has a variable length: a count, two bytes for each entry and one more unit.
      // With words and a count of 3, 8 bytes are skipped after the count.
      const size_t count = AWords ? R.Word() : R.Byte();
      R.Skip(2 * count + unit);
      break;
    }
    // Other attributes are taken to carry no data, so reading goes on at the very next byte.
    default:
      break;
  }
}

void TsSpreadBIFFReader::ReadRPNCellAddress(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol,
                                            TsRelFlags& AFlags) {
  // The row word holds the row in its low 14 bits and the relative flags above them. 0xC004
  // followed by the byte 2 is row 4, column 2, counted from 0, with both relative.
  const uint16_t row = R.Word();
  ACol = R.Byte();
  ARow = row & 0x3FFF;
  AFlags = FlagsOfWord(row, rfRelRow, rfRelCol);
}

void TsSpreadBIFFReader::ReadRPNCellAddressOffset(TsBIFFRecordReader& R, int32_t& ARowOffset,
                                                  int32_t& AColOffset, TsRelFlags& AFlags) {
  const uint16_t row = R.Word();
  // The column byte is signed here, so 0xFF is one column to the left. An absolute column 200
  // comes out as -56, and the wrap in Resolve turns it back into 200.
  AColOffset = static_cast<int8_t>(R.Byte());
  ARowOffset = SignExtend14(row & 0x3FFF);
  AFlags = FlagsOfWord(row, rfRelRow, rfRelCol);
}

void TsSpreadBIFFReader::ReadRPNCellRangeAddress(TsBIFFRecordReader& R, uint32_t& ARow1, uint32_t& ACol1,
                                                 uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags) {
  // Both row words come before both column bytes, so the reads must keep this order. Each row word
  // carries the flags of its own corner.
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
  // Has the same layout as a plain range, but rows and columns are signed; Resolve later turns
  // each into a coordinate with its own relative flag.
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
  // Takes nothing from the record and reports no document and no sheet. On this answer
  // ReadSheetRange makes no formula.
  ADocument.clear();
  ASheet1 = -1;
  ASheet2 = -1;
}

uint32_t TsSpreadBIFFReader::ReadRPNTokenArraySize(TsBIFFRecordReader& R) {
  return R.Word();
}

uint32_t TsSpreadBIFFReader::ReadRPNNameIndex(TsBIFFRecordReader& R) {
  const uint32_t index = R.Word();
  // The index is followed by 12 bytes that are not used but belong to the token; they must be
  // passed for the next token to be found.
  R.Skip(12);
  return index;
}

std::string TsSpreadBIFFReader::ReadRPNString(TsBIFFRecordReader& R) {
  // The length counts bytes, not characters, and is applied before the text is converted from the
  // code page.
  const uint8_t len = R.Byte();
  const uint8_t* bytes = R.Bytes(len);
  return ConvertCodePageText(std::string_view(reinterpret_cast<const char*>(bytes), len));
}

// ---------------------------------------------------------------- the token array

void TsSpreadBIFFReader::WidenWholeLines(uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2,
                                         uint32_t& ACol2) const {
  // A range from the first to the last row of the file format means whole columns, so it is
  // stretched to the last row of the model's larger sheet. Columns work alike: 0 to 255 becomes 0
  // to MaxSheetCol, while 1 to 255 stays as it is.
  if (ARow1 == 0 && ARow2 == RPNLastRow()) ARow2 = MaxSheetRow;
  if (ACol1 == 0 && ACol2 == BIFFMaxCol) ACol2 = MaxSheetCol;
}

bool TsSpreadBIFFReader::ReadRPNTokenArray(TsBIFFRecordReader& R, PCell ACell) {
  const uint32_t size = ReadRPNTokenArraySize(R);
  // An array without tokens counts as no formula, so the caller gets false without FFormulaProblem
  // being touched.
  if (size == 0) return false;
  TsRPNFormula formula;
  if (!ReadRPNTokens(R, size, formula, ACell)) return false;
  // The list is empty when the array holds only a shared formula token. Nothing is attached then,
  // but the result is still true and FSharedFormulaRef tells the caller the base cell.
  if (!formula.empty()) AttachRPNFormula(ACell, formula);
  return true;
}

// One token array read into a token list: a reader for each kind of token, found by its id in a
// table of the kinds, the classes each is read in and its reader. A reader returns false for tokens
// that make no formula, FFormulaProblem saying why where it can.
class TsRPNTokenReader {
 public:
  // Without a cell, relative offsets are resolved against row 0 and column 0.
  TsRPNTokenReader(TsSpreadBIFFReader& AReader, TsBIFFRecordReader& ARecord, const TCell* ACell)
      : FReader(AReader),
        FRecord(ARecord),
        FCellRow(ACell ? ACell->Row : 0),
        FCellCol(ACell ? ACell->Col : 0),
        FRegistry(GetBuiltInExpressionManager()) {}

  // AEnd is a stream position, not a count. The token id is passed on to its reader because one
  // reader serves several ids and classes.
  bool ReadTokens(size_t AEnd) {
    while (FRecord.Position() < AEnd) {
      const uint8_t token = FRecord.Byte();
      if (!(this->*ReaderOf(token))(token)) return false;
    }
    return true;
  }
  // Frees the items collected so far when a reader returns false or the record raises an error
  // half way.
  ~TsRPNTokenReader() { DestroyRPNFormula(FHead); }
  TsRPNTokenReader(const TsRPNTokenReader&) = delete;
  TsRPNTokenReader& operator=(const TsRPNTokenReader&) = delete;

  // The token list read; an error before frees it.
  TsRPNFormula Release() {
    PRPNItem head = FHead;
    // Cleared before the list is handed on, so that the destructor does not destroy the same items
    // again.
    FHead = nullptr;
    return CreateRPNFormula(head, true);
  }

 private:
  using TRead = bool (TsRPNTokenReader::*)(uint8_t);
  // The reader of each token id; operators for the ids of no kind.
  static TRead ReaderOf(uint8_t AToken) {
    struct TKind {
      TsBIFFToken Token;
      uint8_t Classes;  // kTokenAnyClass, ...; 0 for a token without classes
      TRead Read;
    };
    // Lists each token once, by its reference id; the classes say which of the derived ids are
    // accepted too.
    static constexpr TKind kinds[] = {
        {btSharedFormula, 0, &TsRPNTokenReader::ReadSharedFormula},
        {btParenthesis, 0, &TsRPNTokenReader::ReadParenthesis},
        {btMissingArg, 0, &TsRPNTokenReader::ReadConstant},
        {btString, 0, &TsRPNTokenReader::ReadConstant},
        {btAttribute, 0, &TsRPNTokenReader::ReadAttribute},
        {btError, 0, &TsRPNTokenReader::ReadConstant},
        {btBool, 0, &TsRPNTokenReader::ReadConstant},
        {btInteger, 0, &TsRPNTokenReader::ReadConstant},
        {btNumber, 0, &TsRPNTokenReader::ReadConstant},
        {btFunction, kTokenAnyClass, &TsRPNTokenReader::ReadFunction},
        {btFunctionVarArgs, kTokenAnyClass, &TsRPNTokenReader::ReadFunction},
        {btName, kTokenAnyClass, &TsRPNTokenReader::ReadName},
        // An array of one cell is not read.
        {btCell, kTokenReferenceClass | kTokenValueClass, &TsRPNTokenReader::ReadCell},
        {btRange, kTokenAnyClass, &TsRPNTokenReader::ReadRange},
        {btSubExprRange, kTokenAnyClass, &TsRPNTokenReader::ReadSubExpression},
        {btSubExprError, kTokenAnyClass, &TsRPNTokenReader::ReadSubExpression},
        {btSubExprNoMemory, kTokenAnyClass, &TsRPNTokenReader::ReadSubExpression},
        {btSubExprFunction, kTokenAnyClass, &TsRPNTokenReader::ReadSubExpression},
        {btDeletedCell, kTokenAnyClass, &TsRPNTokenReader::ReadDeleted},
        {btDeletedRange, kTokenAnyClass, &TsRPNTokenReader::ReadDeleted},
        {btCellOffset, kTokenAnyClass, &TsRPNTokenReader::ReadCellOffset},
        {btRangeOffset, kTokenAnyClass, &TsRPNTokenReader::ReadRangeOffset},
        {btSheetCell, kTokenAnyClass, &TsRPNTokenReader::ReadSheetCell},
        {btSheetRange, kTokenAnyClass, &TsRPNTokenReader::ReadSheetRange},
        {btDeletedSheetCell, kTokenAnyClass, &TsRPNTokenReader::ReadDeletedOnSheet},
        {btDeletedSheetRange, kTokenAnyClass, &TsRPNTokenReader::ReadDeletedOnSheet},
    };
    // The short list is spread once, on first use, into a table with an entry for every byte
    // value, so finding a reader is a single index. btRange, for example, fills 0x25, 0x45 and
    // 0x65.
    static const std::array<TRead, 256> readers = [] {
      std::array<TRead, 256> all;
      // Ids that no entry claims stay with ReadOperator, which returns false when they are no
      // operator either. An array class btCell, 0x64, ends there.
      all.fill(&TsRPNTokenReader::ReadOperator);
      for (const TKind& kind : kinds) {
        if (kind.Classes == 0) all[kind.Token] = kind.Read;
        for (const uint8_t c : {kTokenReferenceClass, kTokenValueClass, kTokenArrayClass})
          if (kind.Classes & c) all[TokenOfClass(kind.Token, c)] = kind.Read;
      }
      return all;
    }();
    return readers[AToken];
  }
  // Bits 5 and 6 hold the class: 0x24 masks to 0x20 for a reference, 0x44 to 0x40 for a value and
  // 0x64 to 0x60 for an array.
  static bool IsValueClass(uint8_t AToken) { return (AToken & 0x60) == 0x40; }

  // Lets a reader record the reason and give up in one statement. Readers that return a plain
  // false leave the problem text empty.
  bool Fail(const char* AProblem) {
    FReader.FFormulaProblem = AProblem;
    return false;
  }

  bool ReadOperator(uint8_t AToken) {
    TsFEKind kind;
    if (!OperatorKindOfToken(AToken, kind)) return false;
    // Tokens come in postfix order, so the operands are already in the list. As in the other
    // readers, the old head goes in and the returned item becomes the new head.
    Head() = RPNOperator(kind, Head());
    return true;
  }

  bool ReadSharedFormula(uint8_t) {
    uint32_t row, col;
    FReader.ReadRPNSharedFormulaBase(FRecord, row, col);
    // Adds no item to the list. The base cell is left in the reader for the caller, who has to
    // find the formula that belongs to it.
    FReader.FSharedFormulaRef = TsBIFFFormulaBase{row, col};
    return true;
  }

  bool ReadParenthesis(uint8_t) {
    Head() = RPNParenthesis(Head());
    return true;
  }

  bool ReadConstant(uint8_t AToken) {
    PRPNItem& head = Head();
    switch (AToken) {
      case btMissingArg:
        head = RPNMissingArg(head);
        break;
      case btString:
        head = RPNString(FReader.ReadRPNString(FRecord), head);
        break;
      case btError:
        // An error code missing from the conversion table arrives here as errOK.
        head = RPNErr(ConvertFromExcelError(FRecord.Byte()), head);
        break;
      case btBool:
        // Only the byte 1 is true; any other value reads as false.
        head = RPNBool(FRecord.Byte() == 1, head);
        break;
      case btInteger:
        // The word is unsigned, so this token holds 0 to 65535.
        head = RPNInteger(FRecord.Word(), head);
        break;
      // Only btNumber is left here, since the table sends no other id to this reader.
      default:
        head = RPNNumber(FRecord.Double(), head);
        break;
    }
    return true;
  }

  bool ReadAttribute(uint8_t) {
    const uint8_t attribute = FRecord.Byte();
    // The data is passed before the attribute is judged, so the position is right for those that
    // add nothing to the list.
    FReader.ReadRPNAttr(FRecord, attribute);
    // A sum of one argument may be stored as this attribute instead of a function token; it takes
    // the operand already in the list.
    if (attribute == 0x10) Head() = RPNFunc("SUM", 1, Head());
    return true;
  }

  bool ReadFunction(uint8_t AToken) {
    const bool varArgs = TokenOfReferenceClass(AToken) == btFunctionVarArgs;
    // The argument count is present only in the variable form and stands before the function code,
    // so it must be read first.
    const uint8_t count = varArgs ? FRecord.Byte() : 0;
    const uint16_t code = FReader.ReadRPNFunc(FRecord);
    // In the variable form the top bit is not part of the code: 0x8004 is looked up as 4.
    const TsBuiltInExprIdentifierDef* def = FRegistry->FindByExcelCode(varArgs ? code & 0x7FFF : code);
    if (!def) return Fail(rsUnknownFunction);
    Head() = varArgs ? RPNFunc(def->Name(), count, Head()) : RPNFunc(def->Name(), Head());
    return true;
  }

  // A name of the file that the formula's sheet sees stays a name; another sheet's own name
  // stands for the cell range it names. The model keeps no other names.
  bool ReadName(uint8_t AToken) {
    PRPNItem& head = Head();
    const uint32_t index = FReader.ReadRPNNameIndex(FRecord);
    const auto& names = FReader.FDefinedNames;
    // Name indexes start at 1. Index 0 or one beyond the list gives no name and ends in the
    // failure below.
    const TsBIFFDefinedName* name = index >= 1 && index <= names.size() ? names[index - 1].get() : nullptr;
    // Built-in names are never replaced by their cells; like names that are no single reference,
    // they lead to rsNameNoRange.
    const TsFormulaElement* e = name && !name->BuiltIn ? name->SingleReference() : nullptr;
    if (!e && name && !name->BuiltIn && name->IsRefError()) {
      // A name whose cells were deleted: the name where the sheet sees it, else its #REF!.
      head = FReader.SeesDefinedName(*name) ? RPNFunc(name->Name, 0, head) : RPNErr(errIllegalRef, head);
      return true;
    }
    if (!e) return Fail(rsNameNoRange);
    if (FReader.SeesDefinedName(*name)) {
      // A name is kept as a function without arguments, the form AttachRPNFormula looks for when
      // it decides whether the parser needs the defined names.
      head = RPNFunc(name->Name, 0, head);
      return true;
    }
    const TsRelFlags flags = e->RefFlags;
    const uint32_t row = static_cast<uint32_t>(e->Row), col = static_cast<uint32_t>(e->Col);
    // A range whose second sheet is negative lies on one sheet, so the first sheet is used for
    // both ends.
    if (e->Kind == fekCellRange3d)
      head = RPNCellRange3D(e->Sheet, row, col, e->Sheet2 >= 0 ? e->Sheet2 : e->Sheet,
                            static_cast<uint32_t>(e->Row2), static_cast<uint32_t>(e->Col2), flags, head);
    else if (IsValueClass(AToken))
      head = RPNCellValue3D(e->Sheet, row, col, flags, head);
    else
      head = RPNCellRef3D(e->Sheet, row, col, flags, head);
    return true;
  }

  bool ReadCell(uint8_t AToken) {
    uint32_t row, col;
    TsRelFlags flags;
    FReader.ReadRPNCellAddress(FRecord, row, col, flags);
    Head() =
        IsValueClass(AToken) ? RPNCellValue(row, col, flags, Head()) : RPNCellRef(row, col, flags, Head());
    return true;
  }

  bool ReadRange(uint8_t) {
    uint32_t row1, col1, row2, col2;
    TsRelFlags flags;
    FReader.ReadRPNCellRangeAddress(FRecord, row1, col1, row2, col2, flags);
    // Must come before the item is built, because the item takes the final corners.
    FReader.WidenWholeLines(row1, col1, row2, col2);
    Head() = RPNCellRange(row1, col1, row2, col2, flags, Head());
    return true;
  }

  // The sub-expression follows as ordinary tokens: only the size before it is passed by.
  bool ReadSubExpression(uint8_t AToken) {
    // The id is first brought to its reference class so that one comparison covers all three: 0x49
    // becomes 0x29 and skips 2 bytes, the others skip 6.
    FRecord.Skip(TokenOfReferenceClass(AToken) == btSubExprFunction ? 2 : 6);
    return true;
  }

  // The operands of a cell or a range of cells, as the token id says, read and let go.
  void SkipCellOrRange(uint8_t AToken) {
    uint32_t row1, col1, row2, col2;
    TsRelFlags flags;
    // Cell tokens have even ids and range tokens odd ones, as 0x2A and 0x2B or 0x3C and 0x3D. The
    // class adds 0x20 or 0x40, which leaves the lowest bit alone.
    if ((AToken & 0x01) == 0)
      FReader.ReadRPNCellAddress(FRecord, row1, col1, flags);
    else
      FReader.ReadRPNCellRangeAddress(FRecord, row1, col1, row2, col2, flags);
  }

  // A reference to cells that were deleted.
  bool ReadDeleted(uint8_t AToken) {
    // The old address is of no use but must be read, or its bytes would be taken for tokens.
    SkipCellOrRange(AToken);
    Head() = RPNErr(errIllegalRef, Head());
    return true;
  }

  bool ReadCellOffset(uint8_t AToken) {
    int32_t rowOffset, colOffset;
    TsRelFlags flags;
    FReader.ReadRPNCellAddressOffset(FRecord, rowOffset, colOffset, flags);
    // A relative offset counts from the formula's cell: in row 9 an offset of -2 gives row 7. The
    // flags stay with the item, so the reference remains relative.
    const uint32_t row = Resolve(flags.Contains(rfRelRow), FCellRow, rowOffset, BIFFMaxRow);
    const uint32_t col = Resolve(flags.Contains(rfRelCol), FCellCol, colOffset, BIFFMaxCol);
    Head() =
        IsValueClass(AToken) ? RPNCellValue(row, col, flags, Head()) : RPNCellRef(row, col, flags, Head());
    return true;
  }

  bool ReadRangeOffset(uint8_t) {
    int32_t r1, c1, r2, c2;
    TsRelFlags flags;
    FReader.ReadRPNCellRangeOffset(FRecord, r1, c1, r2, c2, flags);
    // Each corner is resolved with its own flags, since one may be fixed while the other moves
    // with the cell, as in a running total.
    uint32_t row1 = Resolve(flags.Contains(rfRelRow), FCellRow, r1, BIFFMaxRow);
    uint32_t col1 = Resolve(flags.Contains(rfRelCol), FCellCol, c1, BIFFMaxCol);
    uint32_t row2 = Resolve(flags.Contains(rfRelRow2), FCellRow, r2, BIFFMaxRow);
    uint32_t col2 = Resolve(flags.Contains(rfRelCol2), FCellCol, c2, BIFFMaxCol);
    // Whole lines can be recognised only now, when the offsets have become sheet coordinates.
    FReader.WidenWholeLines(row1, col1, row2, col2);
    Head() = RPNCellRange(row1, col1, row2, col2, flags, Head());
    return true;
  }

  bool ReadSheetCell(uint8_t AToken) {
    std::string document;
    int32_t sheet1, sheet2;
    FReader.ReadRPNSheetIndex(FRecord, document, sheet1, sheet2);
    uint32_t row, col;
    TsRelFlags flags;
    FReader.ReadRPNCellAddress(FRecord, row, col, flags);
    // References into another workbook are refused, with a reason the caller can report.
    if (!document.empty()) return Fail(rsRefersToOtherFiles);
    // Compares with the reference id itself, so both the value and the array class make a cell
    // value.
    Head() = AToken == btSheetCell ? RPNCellRef3D(sheet1, row, col, flags, Head())
                                   : RPNCellValue3D(sheet1, row, col, flags, Head());
    return true;
  }

  bool ReadSheetRange(uint8_t) {
    std::string document;
    int32_t sheet1, sheet2;
    FReader.ReadRPNSheetIndex(FRecord, document, sheet1, sheet2);
    uint32_t row1, col1, row2, col2;
    TsRelFlags flags;
    FReader.ReadRPNCellRangeAddress(FRecord, row1, col1, row2, col2, flags);
    if (!document.empty()) return Fail(rsRefersToOtherFiles);
    // No sheet was found for either end, so there is nothing the range could refer to; no reason
    // is recorded.
    if (sheet1 == -1 && sheet2 == -1) return false;
    FReader.WidenWholeLines(row1, col1, row2, col2);
    Head() = RPNCellRange3D(sheet1, row1, col1, sheet2, row2, col2, flags, Head());
    return true;
  }

  // Deleted cells of a sheet, which a name keeps (Sheet1!#REF!).
  bool ReadDeletedOnSheet(uint8_t AToken) {
    std::string document;
    int32_t sheet1, sheet2;
    FReader.ReadRPNSheetIndex(FRecord, document, sheet1, sheet2);
    SkipCellOrRange(AToken);
    // Remembers which sheet the deleted cells were on, because the error item itself does not hold
    // it. Sheets of other documents are not noted.
    if (document.empty()) FReader.FRefErrorSheet = sheet1;
    Head() = RPNErr(errIllegalRef, Head());
    return true;
  }

  PRPNItem& Head() { return FHead; }

  TsSpreadBIFFReader& FReader;
  TsBIFFRecordReader& FRecord;
  const uint32_t FCellRow;
  const uint32_t FCellCol;
  TsBuiltInExpressionManager* FRegistry;
  // Owned by this object until Release; every reader that adds an item replaces it.
  PRPNItem FHead = nullptr;
};

bool TsSpreadBIFFReader::ReadRPNTokens(TsBIFFRecordReader& R, uint32_t ASize, TsRPNFormula& AFormula,
                                       const TCell* ACell) {
  // All results are cleared first, so a failure never leaves the problem, shared base or error
  // sheet of an earlier formula behind.
  AFormula.clear();
  FFormulaProblem.clear();
  FSharedFormulaRef.reset();
  FRefErrorSheet = -1;
  // A declared size beyond the record body is answered with false before any token is read; a
  // field that runs out later raises from the record reader instead.
  if (static_cast<int64_t>(ASize) > R.BytesLeft()) return false;
  TsRPNTokenReader tokens(*this, R, ACell);
  if (!tokens.ReadTokens(R.Position() + ASize)) return false;
  AFormula = tokens.Release();
  return true;
}

// ---------------------------------------------------------------- attaching

bool TsSpreadBIFFReader::ReadsAsShape(const TFormulaShape& AShape, const TsRPNFormula& AFormula,
                                      uint32_t ARow) {
  // Tells whether the kept text can serve the new formula: same length, same elements, and rows
  // that either follow the formula's row or are equal.
  const TsRPNFormula& kept = AShape.Formula;
  if (kept.size() != AFormula.size()) return false;
  // A row of the kept formula's own row is a mark and must be the new formula's
  // own row; any other row is written as it is and must be the same.
  const auto sameRow = [&](int32_t AKept, int32_t ANew) {
    // If the kept formula stood in row 4 and used row 4, a new one in row 9 must use row 9 there.
    // A kept row 0 must be row 0 again.
    return AKept == static_cast<int32_t>(AShape.Row) ? ANew == static_cast<int32_t>(ARow) : AKept == ANew;
  };
  for (size_t i = 0; i < kept.size(); ++i) {
    const TsFormulaElement& a = kept[i];
    const TsFormulaElement& b = AFormula[i];
    if (!SameElementApartFromRows(a, b)) return false;
    // For elements that are no cell addresses the row field has no such meaning and must simply
    // match.
    if (IsCellAddressKind(a.Kind) ? !sameRow(a.Row, b.Row) : a.Row != b.Row) return false;
    if (IsCellRangeKind(a.Kind) ? !sameRow(a.Row2, b.Row2) : a.Row2 != b.Row2) return false;
  }
  return true;
}

bool TsSpreadBIFFReader::MarksOwnRowReferences(const TsFormulaText& AText, const TsRPNFormula& AFormula,
                                               uint32_t ARow) {
  // Decides whether a text may be kept as a shape for other rows; a mark standing for anything but
  // a reference's row would change its meaning there.
  if (!AText.MarksOnlyReferenceRows()) return false;
  size_t ownRows = 0;
  for (const TsFormulaElement& e : AFormula) {
    // An offset's text depends on where its formula stands.
    if (e.Kind == fekCellOffset) return false;
    if (!IsCellAddressKind(e.Kind)) continue;
    // Counts rows, not elements: A5+B5 in row 5 gives 2, and a range within row 5 adds 2 by
    // itself, one for each corner.
    ownRows += e.Row == static_cast<int32_t>(ARow);
    if (IsCellRangeKind(e.Kind)) ownRows += e.Row2 == static_cast<int32_t>(ARow);
  }
  // Each reference to the own row is written with its row number after a column,
  // where it becomes a mark; as many marks as such rows leave none elsewhere.
  return AText.MarkCount() == ownRows;
}

void TsSpreadBIFFReader::AttachRPNFormula(PCell ACell, const TsRPNFormula& AFormula) {
  if (!ACell || !FWorksheet) return;
  // The slot depends only on the column, so a formula filled down a column meets its predecessor
  // there. Columns that differ by a multiple of kFormulaShapeSlots share a slot and displace each
  // other's shape.
  TFormulaShape* shape = FFormulaShapes.empty() ? nullptr : &FFormulaShapes[ACell->Col % kFormulaShapeSlots];
  if (shape && shape->Sheet == FWorksheet && ReadsAsShape(*shape, AFormula, ACell->Row)) {
    // The kept text is added for this cell's own row and column, which spares building a parser
    // and writing the expression again.
    FWorksheet->AttachFormula(ACell, FWorksheet->Formulas().AddFormula(ACell->Row, ACell->Col, shape->Text));
    if (shape->Has3D)
      ACell->Flags.Include(cf3dFormula);
    else
      ACell->Flags.Exclude(cf3dFormula);
    return;
  }
  // The parser is given the cell's position, so it must be built for each formula that matches no
  // kept shape.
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
  // Can be asked only after SetRPNFormula has given the parser its tokens; the answer is kept in
  // the shape, since later matches have no parser to ask.
  const bool has3D = parser->Has3DLinks();
  if (has3D)
    ACell->Flags.Include(cf3dFormula);
  else
    ACell->Flags.Exclude(cf3dFormula);
  if (!shape) return;
  // The tokens are kept along with the text because ReadsAsShape compares against them, not
  // against the text.
  if (MarksOwnRowReferences(formula->SharedText(), AFormula, ACell->Row))
    *shape = {FWorksheet, ACell->Row, AFormula, formula->SharedText(), has3D};
  else
    shape->Sheet = nullptr;
}

}  // namespace celvane
