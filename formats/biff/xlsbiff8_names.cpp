// BIFF8 external books and sheets, the built-in defined names (print area and
// titles) and the BIFF8 layouts of the token operands, in both directions.
#include <algorithm>

#include "formats/biff/xlsbiff8.h"
#include "formats/biff/xlsstrings.h"
#include "formula/dozExprNodes.h"
#include "formula/dozExprParser.h"
#include "model/dozClasses.h"
#include "model/strings/dozstrings_io.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Ties formulas and defined names to sheets through two tables, in which a sheet entry names a
// book and a first and last sheet, and a token holds only the number of the entry. On reading,
// SUPBOOK and EXTERNSHEET records fill the tables in file order and the ReadRPN methods look
// sheets up in them. On writing, CollectExternData has to run first: it gathers the sheet pairs in
// use and then numbers the names. The record writers and WriteRPNSheetIndex afterwards only look
// things up. Names are referred to by the position of their NAME record, so numbering and writing
// must walk them in the same order.
TsRelFlags FlagsOfColWord(uint16_t AWord, TsRelFlag ARowFlag, TsRelFlag AColFlag) {
  TsRelFlags flags;
  if (AWord & 0x4000) flags.Include(AColFlag);
  if (AWord & 0x8000) flags.Include(ARowFlag);
  return flags;
}

// Packs a column and two relative marks into one word: the column in the low byte, bit 14 for a
// relative column, bit 15 for a relative row. Column 2 with both parts relative gives 0xC002. The
// mask also serves negative offsets: -1 becomes 0xFF, which the offset readers turn back into -1.
// The flags are parameters so that the second corner of a range can use its own pair.
uint16_t ColWord(uint32_t ACol, TsRelFlags AFlags, TsRelFlag ARowFlag, TsRelFlag AColFlag) {
  uint16_t word = static_cast<uint16_t>(ACol & 0xFF);
  if (AFlags.Contains(AColFlag)) word |= 0x4000;
  if (AFlags.Contains(ARowFlag)) word |= 0x8000;
  return word;
}

}  // namespace

// ---------------------------------------------------------------- lists

int32_t TsBIFF8ExternBookList::IndexOf(const std::string& ADocument) const {
  // Finds a book by document name, where an empty name means the workbook itself (kind 1). Books
  // of kinds 2 and 3 are never found, whatever name is asked for.
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TsBIFF8ExternBook& book = FItems[i];
    if (ADocument.empty() ? book.Kind == 1 : (book.Kind == 0 && book.DocumentName == ADocument))
      return static_cast<int32_t>(i);
  }
  return -1;
}

// Returns the position of the book and adds it only if it is not there yet, so asking twice for
// one document gives the same index.
int32_t TsBIFF8ExternBookList::AddBook(const std::string& ADocument, const TStringList& ASheetNames) {
  const int32_t index = IndexOf(ADocument);
  if (index >= 0) return index;
  TsBIFF8ExternBook book;
  book.Kind = ADocument.empty() ? 1 : 0;
  book.DocumentName = ADocument;
  // The workbook's own book carries no sheet names; for another document they are joined into one
  // string with the character 1 between them.
  if (!ADocument.empty())
    for (int32_t i = 0; i < ASheetNames.Count(); ++i) {
      if (i > 0) book.SheetNames += '\x01';
      book.SheetNames += ASheetNames[i];
    }
  return Add(std::move(book));
}

// Appends without looking for duplicates. The reader depends on this, because a sheet entry refers
// to its book by position and each SUPBOOK record must take a place.
int32_t TsBIFF8ExternBookList::Add(TsBIFF8ExternBook ABook) {
  FItems.push_back(std::move(ABook));
  return Count() - 1;
}

// Null for an index outside the list, which lets callers pass on an index from a damaged file. A
// later Add may move the items, so the pointer is good only until then.
const TsBIFF8ExternBook* TsBIFF8ExternBookList::Item(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? &FItems[static_cast<size_t>(AIndex)] : nullptr;
}

// Looks for an exact pair of sheets. A last sheet of -1 means a single sheet, and a reversed pair
// is turned round, so (3, 1) finds the entry (1, 3). An entry (1, 3) does not answer for sheet 2
// alone.
int32_t TsBIFF8ExternSheetList::IndexOf(const std::string& ADocument, int32_t AFirstSheet,
                                        int32_t ALastSheet) const {
  if (ALastSheet == -1) ALastSheet = AFirstSheet;
  if (ALastSheet < AFirstSheet) std::swap(AFirstSheet, ALastSheet);
  const int32_t book = FBooks->IndexOf(ADocument);
  if (book < 0) return -1;
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TsBIFF8ExternSheet& s = FItems[i];
    if (s.BookIndex == book && s.FirstSheet == AFirstSheet && s.LastSheet == ALastSheet)
      return static_cast<int32_t>(i);
  }
  return -1;
}

// Returns the index of the entry for these sheets, adding the entry and, if needed, its book. A
// first sheet of -1 refers to nothing and adds nothing.
int32_t TsBIFF8ExternSheetList::AddSheetRef(const std::string& ADocument, const TStringList& ASheetNames,
                                            int32_t AFirstSheet, int32_t ALastSheet) {
  if (AFirstSheet == -1) return -1;
  const int32_t index = IndexOf(ADocument, AFirstSheet, ALastSheet);
  if (index >= 0) return index;
  // IndexOf put only its own copies in order, so the same two steps are repeated before the pair
  // is stored. Without them a stored pair could not be found again.
  if (ALastSheet == -1) ALastSheet = AFirstSheet;
  if (ALastSheet < AFirstSheet) std::swap(AFirstSheet, ALastSheet);
  int32_t book = FBooks->IndexOf(ADocument);
  if (book < 0) book = FBooks->AddBook(ADocument, ASheetNames);
  FItems.push_back(
      {static_cast<uint16_t>(book), static_cast<uint16_t>(AFirstSheet), static_cast<uint16_t>(ALastSheet)});
  return Count() - 1;
}

// For sheets of this workbook: the empty document name selects its own book, which needs no sheet
// names.
int32_t TsBIFF8ExternSheetList::AddSheets(int32_t AFirstSheet, int32_t ALastSheet) {
  return AddSheetRef("", TStringList(), AFirstSheet, ALastSheet);
}

const TsBIFF8ExternSheet* TsBIFF8ExternSheetList::Item(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? &FItems[static_cast<size_t>(AIndex)] : nullptr;
}

// ---------------------------------------------------------------- reading

void TsSpreadBIFF8Reader::ReadSUPBOOK(TsBIFFRecordReader& R) {
  // The first SUPBOOK record creates the list. It stays null in a file without one, and
  // ReadRPNSheetIndex tests for that.
  if (!FExternBooks) FExternBooks = std::make_unique<TsBIFF8ExternBookList>();
  const uint32_t sheetCount = R.Word();
  // These two bytes are either a marker or already the start of the document name, so they are
  // read before the kind is known.
  const uint8_t b0 = R.Byte();
  const uint8_t b1 = R.Byte();
  TsBIFF8ExternBook book;
  if (b0 == 0x01 && b1 == 0x04)
    book.Kind = 1;
  else if (b0 == 0x01 && b1 == 0x3A)
    book.Kind = 2;
  else
    book.Kind = sheetCount != 0 ? 0 : 3;
  // Only a book with a document name and sheets has its strings read. The seek returns to offset
  // 2, just behind the sheet count, because the two bytes tested above belong to the name.
  if (book.Kind == 0) {
    R.SeekInBody(2);
    book.DocumentName = ReadWideStringWithLength(R, false);
    // A string takes at least 3 bytes, two for its length and one for its options, so a sheet
    // count that is too high ends the loop when the record runs out.
    for (uint32_t i = 0; i < sheetCount && R.BytesLeft() >= 3; ++i) {
      if (i > 0) book.SheetNames += '\x01';
      book.SheetNames += ReadWideStringWithLength(R, false);
    }
  }
  // Books of each kind are added, also those no reference is resolved for, to keep the positions
  // right.
  FExternBooks->Add(std::move(book));
}

void TsSpreadBIFF8Reader::ReadEXTERNSHEET8(TsBIFFRecordReader& R) {
  // An entry is 6 bytes, and the count is limited to what the record holds: a count of 1000 with
  // 60 bytes left gives 10 entries. This also bounds the memory reserved below.
  const uint32_t count = std::min<uint32_t>(R.Word(), static_cast<uint32_t>(R.BytesLeft() / 6));
  // A further EXTERNSHEET record replaces the entries of the one before.
  FExternSheets.clear();
  FExternSheets.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    TsBIFF8ExternSheet sheet;
    sheet.BookIndex = R.Word();
    sheet.FirstSheet = R.Word();
    sheet.LastSheet = R.Word();
    FExternSheets.push_back(sheet);
  }
}

// The fixed part comes first, then the name, then the formula tokens. The name has to be read
// before AddDefinedName is called, as that leaves the reader at the first token.
void TsSpreadBIFF8Reader::ReadNAME(TsBIFFRecordReader& R) {
  const uint16_t options = R.Word();
  R.Byte();  // keyboard shortcut
  const uint32_t nameLength = R.Byte();
  const uint32_t formulaSize = R.Word();
  R.Word();
  const uint16_t sheetWord = R.Word();
  R.Skip(4);
  TsRichTextParams runs;
  const std::string name = UTF16ToUTF8(ReadWideStringWithRuns(R, nameLength, runs));
  AddDefinedName(R, name, formulaSize, sheetWord, options);
}

// The index fills two bytes of a four-byte operand; the other two are skipped so that the next
// token is read from the right place.
uint32_t TsSpreadBIFF8Reader::ReadRPNNameIndex(TsBIFFRecordReader& R) {
  const uint32_t index = R.Word();
  R.Skip(2);
  return index;
}

// The row takes the whole word, and both relative marks sit in the column word. Column word 0xC002
// gives column 2 with row and column relative.
void TsSpreadBIFF8Reader::ReadRPNCellAddress(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol,
                                             TsRelFlags& AFlags) {
  ARow = R.Word();
  const uint16_t col = R.Word();
  ACol = col & 0xFF;
  AFlags = FlagsOfColWord(col, rfRelRow, rfRelCol);
}

// Offsets are signed: the row as a 16-bit and the column as an 8-bit number. A row word 0xFFFF and
// a column byte 0xFF both mean -1.
void TsSpreadBIFF8Reader::ReadRPNCellAddressOffset(TsBIFFRecordReader& R, int32_t& ARowOffset,
                                                   int32_t& AColOffset, TsRelFlags& AFlags) {
  ARowOffset = R.SmallInt();
  const uint16_t col = R.Word();
  AColOffset = static_cast<int8_t>(col & 0xFF);
  AFlags = FlagsOfColWord(col, rfRelRow, rfRelCol);
}

// The file stores both rows before both columns, while the parameters go corner by corner. Each
// column word carries the marks of its own corner, and the two sets are joined in AFlags.
void TsSpreadBIFF8Reader::ReadRPNCellRangeAddress(TsBIFFRecordReader& R, uint32_t& ARow1, uint32_t& ACol1,
                                                  uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags) {
  ARow1 = R.Word();
  ARow2 = R.Word();
  const uint16_t col1 = R.Word();
  const uint16_t col2 = R.Word();
  ACol1 = col1 & 0xFF;
  ACol2 = col2 & 0xFF;
  AFlags = FlagsOfColWord(col1, rfRelRow, rfRelCol) + FlagsOfColWord(col2, rfRelRow2, rfRelCol2);
}

// The range layout with the signed offsets of ReadRPNCellRangeAddress's counterpart for single
// cells, ReadRPNCellAddressOffset.
void TsSpreadBIFF8Reader::ReadRPNCellRangeOffset(TsBIFFRecordReader& R, int32_t& ARow1Offset,
                                                 int32_t& ACol1Offset, int32_t& ARow2Offset,
                                                 int32_t& ACol2Offset, TsRelFlags& AFlags) {
  ARow1Offset = R.SmallInt();
  ARow2Offset = R.SmallInt();
  const uint16_t col1 = R.Word();
  const uint16_t col2 = R.Word();
  ACol1Offset = static_cast<int8_t>(col1 & 0xFF);
  ACol2Offset = static_cast<int8_t>(col2 & 0xFF);
  AFlags = FlagsOfColWord(col1, rfRelRow, rfRelCol) + FlagsOfColWord(col2, rfRelRow2, rfRelCol2);
}

// BIFF8 reads these operands just like ReadRPNCellRangeOffset, so a column byte of 0xFF gives -1
// here too.
void TsSpreadBIFF8Reader::ReadRPNCellRangeOffsetUnsigned(TsBIFFRecordReader& R, int32_t& ARow1,
                                                         int32_t& ACol1, int32_t& ARow2, int32_t& ACol2,
                                                         TsRelFlags& AFlags) {
  ReadRPNCellRangeOffset(R, ARow1, ACol1, ARow2, ACol2, AFlags);
}

void TsSpreadBIFF8Reader::ReadRPNSheetIndex(TsBIFFRecordReader& R, std::string& ADocument, int32_t& ASheet1,
                                            int32_t& ASheet2) {
  const uint32_t index = R.Word();
  // The results are cleared first, so each early return below reports an empty document and -1 for
  // both sheets.
  ADocument.clear();
  ASheet1 = -1;
  ASheet2 = -1;
  if (index >= FExternSheets.size() || !FExternBooks) return;
  const TsBIFF8ExternSheet& entry = FExternSheets[index];
  const TsBIFF8ExternBook* book = FExternBooks->Item(entry.BookIndex);
  // Only references into this workbook are resolved. A book of another kind leaves both sheets at
  // -1, although its operand has been consumed.
  if (!book || book->Kind != 1) return;
  ADocument = book->DocumentName;
  // The numbers in the entry are those of the file and are translated into positions in the
  // workbook.
  ASheet1 = WorkbookSheetIndex(entry.FirstSheet);
  ASheet2 = WorkbookSheetIndex(entry.LastSheet);
}

std::string TsSpreadBIFF8Reader::ReadRPNString(TsBIFFRecordReader& R) {
  const uint32_t length = R.Byte();
  TsRichTextParams runs;
  return UTF16ToUTF8(ReadWideStringWithRuns(R, length, runs));
}

// ---------------------------------------------------------------- writing

namespace {

// Carries the target list through the untyped data pointer of IterateNodes.
struct TSheetRefCollector {
  TsBIFF8ExternSheetList* Sheets;
};

// Called for each node of a formula tree; adds the sheets the node refers to. Cells and ranges
// without a sheet of their own are passed over, since their tokens hold no sheet entry.
void CollectSheetRef(TsExprNode* ANode, void* AData1, void*, bool&) {
  TsBIFF8ExternSheetList* sheets = static_cast<TSheetRefCollector*>(AData1)->Sheets;
  if (auto* cell = dynamic_cast<TsCellExprNode*>(ANode)) {
    if (!cell->Has3DLink()) return;
    const int32_t index = cell->GetSheetIndex();
    // A negative index stands for no sheet of the workbook and gets no entry.
    if (index >= 0) sheets->AddSheets(index, index);
    return;
  }
  if (auto* range = dynamic_cast<TsCellRangeExprNode*>(ANode)) {
    if (!range->Has3DLink()) return;
    const int32_t first = range->GetSheetIndex(1);
    const int32_t last = range->GetSheetIndex(2);
    // Only a pair in rising order is added; the list would otherwise turn it round and hold a
    // range the formula does not state.
    if (first >= 0 && last >= first) sheets->AddSheets(first, last);
    return;
  }
  // A name whose NAME record cannot be written goes in as the range it stands for (NamesAsRanges).
  if (auto* name = dynamic_cast<TsVariableExprNode*>(ANode))
    if (const TsCellRange3d* r = name->CurrentRange(); r && r->Row1 != UINT32_MAX && r->Sheet1 >= 0)
      if (r->Sheet2 >= r->Sheet1) sheets->AddSheets(r->Sheet1, r->Sheet2);
}

// How a NAME record holds a name of the lists: as a range on sheets of the
// workbook, as the deleted cells of a sheet (tRefErr3d) or of none (tErr), or
// not at all (a name of a formula, or one that the sheet's page layout gives).
enum TNameRecordKind : uint8_t { nrkNone, nrkRange, nrkSheetRefError, nrkRefError };

// Decides how a name is written. Collecting, numbering and writing all ask this function, which
// keeps them agreed on which names have a record and which sheet entry each one needs.
TNameRecordKind NameRecordKind(const TsDefinedName& AName, const TsWorkbook* ABook, int32_t ASheet) {
  const int32_t sheetCount = ABook->GetWorksheetCount();
  const TsWorksheet* owner = ABook->GetWorksheetByIndex(ASheet);
  // This test comes first, so a formula name or a name the page layout supplies gets no record
  // here even if its range is deleted. The workbook's own names come with sheet -1 and have no
  // owner whose layout could hold them.
  if (AName.IsFormula() || (owner && PageLayoutHoldsName(owner->PageLayout(), AName.Name))) return nrkNone;
  const TsCellRange3d& r = AName.Range;
  if (AName.IsRefError()) return r.Sheet1 >= 0 && r.Sheet1 < sheetCount ? nrkSheetRefError : nrkRefError;
  // A range counts only if 0 <= Sheet1 <= Sheet2 < sheetCount; with 3 sheets, (1, 2) is written
  // and (1, 3) is not.
  return r.Sheet1 >= 0 && r.Sheet2 >= r.Sheet1 && r.Sheet2 < sheetCount ? nrkRange : nrkNone;
}

// The workbook's names, then each sheet's.
template <typename F>
void ForEachNameList(const TsWorkbook* ABook, F AVisit) {
  // The order is fixed by FNameRecords, where list 0 belongs to the workbook and list i + 1 to
  // sheet i. The visitor gets -1 as the sheet of the workbook's names.
  AVisit(ABook->DefinedNames(), -1);
  for (int32_t i = 0; i < ABook->GetWorksheetCount(); ++i)
    AVisit(ABook->GetWorksheetByIndex(i)->DefinedNames(), i);
}

}  // namespace

void TsSpreadBIFF8Writer::CollectExternData() {
  // A second run would rebuild the tables and could change indexes that tokens already written
  // contain, so it is refused.
  if (FExternCollected) throw Exception(rsExternDataCollectedTwice);
  FExternCollected = true;
  FExternBooks = std::make_unique<TsBIFF8ExternBookList>();
  // The sheet list keeps a pointer to the book list, so the books are created first and, below,
  // released last.
  FExternSheets = std::make_unique<TsBIFF8ExternSheetList>(FExternBooks.get());
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsPageLayout& layout = FWorkbook->GetWorksheetByIndex(i)->PageLayout();
    // Print areas and titles are written as names that point to their own sheet, which therefore
    // needs an entry even if no formula mentions it.
    if (layout.NumPrintRanges() > 0 || layout.HasRepeatedRows() || layout.HasRepeatedCols())
      FExternSheets->AddSheets(i, i);
  }
  // Formulas come after the page layouts. Pairs already present are not added again.
  TSheetRefCollector collector{FExternSheets.get()};
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i)
    VisitFormulaTrees(FWorkbook->GetWorksheetByIndex(i), [&](TsExpressionParser& AParser) {
      AParser.IterateNodes(CollectSheetRef, &collector, nullptr);
    });
  ForEachNameList(FWorkbook, [&](const TsDefinedNames& ANames, int32_t ASheet) {
    for (int32_t i = 0; i < ANames.Count(); ++i) {
      const TsDefinedName* name = ANames.GetItem(i);
      switch (NameRecordKind(*name, FWorkbook, ASheet)) {
        case nrkRange:
          FExternSheets->AddSheets(name->Range.Sheet1, name->Range.Sheet2);
          break;
        // The sheet still exists although the cells are gone, so the token needs an entry for that
        // one sheet.
        case nrkSheetRefError:
          FExternSheets->AddSheets(name->Range.Sheet1, name->Range.Sheet1);
          break;
        case nrkRefError:
          // The NAME records are written beside the sheet table, which needs an entry.
          FExternSheets->AddSheets(0, 0);
          break;
        case nrkNone:
          break;
      }
    }
  });
  // With nothing to refer to, both lists become null, and the record writers take that as the sign
  // to write nothing.
  if (FExternSheets->Count() == 0) {
    FExternSheets.reset();
    FExternBooks.reset();
  }
  // Has to come last, because numbering asks the finished sheet list which names will be written.
  NumberDefinedNames();
}

// Gives each name the number its NAME record will have, and reports the names of formulas, which
// get no record.
void TsSpreadBIFF8Writer::NumberDefinedNames() {
  FNameRecords.clear();
  std::string formulaNames;
  int32_t formulaCount = 0;
  ForEachNameList(FWorkbook, [&](const TsDefinedNames& ANames, int32_t) {
    for (int32_t i = 0; i < ANames.Count(); ++i) {
      if (!ANames.GetItem(i)->IsFormula()) continue;
      // At most five names go into the message and the rest are counted: with 7 formula names it
      // lists five and adds " and 2 more".
      if (++formulaCount <= 5) formulaNames += (formulaNames.empty() ? "" : ", ") + ANames.GetItem(i)->Name;
    }
  });
  if (formulaCount > 5) formulaNames += Format(" and %d more", formulaCount - 5);
  if (formulaCount > 0) FWorkbook->AddErrorMsgFmt(rsFormulaNamesNotWritten, formulaCount, formulaNames);
  // Without a sheet table no NAME record is written. FNameRecords stays empty, and
  // DefinedNameIndex answers 0 for each name.
  if (!FExternSheets) return;
  // Numbers start at 1, because 0 means that a name has no record. Print areas and titles come
  // first, so if one sheet has both, the first name of the lists gets 3. The tests in this loop
  // must match those in WriteDefinedNames8, or the later numbers point to the wrong names.
  uint32_t next = 1;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsPageLayout& layout = FWorkbook->GetWorksheetByIndex(i)->PageLayout();
    if (FExternSheets->IndexOf("", i, i) < 0) continue;
    if (layout.NumPrintRanges() > 0) ++next;
    if (layout.HasRepeatedRows() || layout.HasRepeatedCols()) ++next;
  }
  ForEachNameList(FWorkbook, [&](const TsDefinedNames& ANames, int32_t ASheet) {
    std::vector<uint16_t>& numbers = FNameRecords.emplace_back();
    for (int32_t i = 0; i < ANames.Count(); ++i) {
      // The counter is wider than the stored number and stops after 0xFFFF instead of wrapping;
      // names beyond that get 0 and are not written.
      const bool written = next <= 0xFFFF && NameRecordKind(*ANames.GetItem(i), FWorkbook, ASheet) != nrkNone;
      numbers.push_back(written ? static_cast<uint16_t>(next++) : 0);
    }
  });
}

// Returns the record number of a name as seen from ASheet, or 0 if there is no such name or it has
// no record.
uint16_t TsSpreadBIFF8Writer::DefinedNameIndex(std::string_view AName, const TsWorksheet* ASheet) const {
  if (FNameRecords.empty()) return 0;
  // The sheet's own name hides the workbook's of the same spelling.
  if (ASheet) {
    const int32_t sheet = FWorkbook->GetWorksheetIndex(ASheet);
    const int32_t i = ASheet->DefinedNames().IndexOfName(AName);
    // The shift by one skips the workbook's list. A sheet name without a record returns 0 at once;
    // the workbook's name of the same spelling is not tried, since it would mean other cells.
    if (sheet >= 0 && i >= 0) return FNameRecords[static_cast<size_t>(sheet) + 1][static_cast<size_t>(i)];
  }
  const int32_t i = FWorkbook->DefinedNames().IndexOfName(AName);
  return i >= 0 ? FNameRecords[0][static_cast<size_t>(i)] : 0;
}

void TsSpreadBIFF8Writer::WriteEXTERNBOOK(TStream& AStream) {
  if (!FExternBooks || FExternBooks->Count() == 0) return;
  // One record stands for the workbook itself. The word 0x0401 is stored low byte first, as 01 04,
  // the mark ReadSUPBOOK recognises.
  TsBIFFRecordBuffer(ridSupBook)
      .Word(static_cast<uint16_t>(FWorkbook->GetWorksheetCount()))
      .Word(0x0401)
      .WriteTo(AStream);
}

void TsSpreadBIFF8Writer::WriteEXTERNSHEET8(TStream& AStream) {
  if (!FExternBooks || !FExternSheets) return;
  TsBIFFRecordBuffer rec(ridExternSheet);
  // The entries are gathered first because their count precedes them in the record. They keep the
  // order of the list, since tokens refer to them by position.
  std::vector<const TsBIFF8ExternSheet*> own;
  for (int32_t i = 0; i < FExternSheets->Count(); ++i) {
    const TsBIFF8ExternSheet* s = FExternSheets->Item(i);
    const TsBIFF8ExternBook* book = FExternBooks->Item(s->BookIndex);
    if (book && book->Kind == 1) own.push_back(s);
  }
  rec.Word(static_cast<uint16_t>(own.size()));
  for (const TsBIFF8ExternSheet* s : own) rec.Word(s->BookIndex).Word(s->FirstSheet).Word(s->LastSheet);
  rec.WriteTo(AStream);
}

// Writes the NAME records in exactly the order NumberDefinedNames counted them: print areas and
// titles sheet by sheet, then the names of the lists.
void TsSpreadBIFF8Writer::WriteDefinedNames8(TStream& AStream) {
  if (!FExternBooks || !FExternSheets) return;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsPageLayout& layout = FWorkbook->GetWorksheetByIndex(i)->PageLayout();
    const int32_t ixti = FExternSheets->IndexOf("", i, i);
    if (ixti < 0) continue;
    // Codes 6 and 7 are the built-in names for the print area and the print titles.
    if (layout.NumPrintRanges() > 0)
      WriteDefinedName8(AStream, i, 6, static_cast<uint16_t>(ixti), PrintAreas(layout));
    if (layout.HasRepeatedRows() || layout.HasRepeatedCols())
      WriteDefinedName8(AStream, i, 7, static_cast<uint16_t>(ixti), PrintTitleAreas(layout));
  }
  // Counts the lists alongside the walk, so that FNameRecords is read at the place where it was
  // filled.
  size_t list = 0;
  ForEachNameList(FWorkbook, [&](const TsDefinedNames& ANames, int32_t ASheet) {
    for (int32_t i = 0; i < ANames.Count(); ++i)
      if (FNameRecords[list][static_cast<size_t>(i)] != 0)
        WriteUserName8(AStream, *ANames.GetItem(i), ASheet);
    ++list;
  });
}

void TsSpreadBIFF8Writer::WriteUserName8(TStream& AStream, const TsDefinedName& AName, int32_t ASheetIndex) {
  const TsCellRange3d& r = AName.Range;
  const TNameRecordKind kind = NameRecordKind(AName, FWorkbook, ASheetIndex);
  // A reference error without a sheet has no sheet entry in its token; the 0 only lets it pass the
  // test below.
  const int32_t ixti = kind == nrkRange           ? FExternSheets->IndexOf("", r.Sheet1, r.Sheet2)
                       : kind == nrkSheetRefError ? FExternSheets->IndexOf("", r.Sheet1, r.Sheet1)
                                                  : 0;
  // CollectExternData has added the entry for each name that got a number, so a numbered name does
  // not end here. Leaving out such a record would shift the numbers of all names after it.
  if (kind == nrkNone || ixti < 0) return;
  // Rows and columns beyond the BIFF8 grid are held at its edge: row 100000 becomes 65535 and
  // column 300 becomes 255.
  const auto row = [](uint32_t ARow) { return static_cast<uint16_t>(std::min<uint32_t>(ARow, 0xFFFF)); };
  const auto col = [](uint32_t ACol) { return static_cast<uint16_t>(std::min<uint32_t>(ACol, 0xFF)); };
  // A 3-D reference (tRef3d) or area (tArea3d) of the reference class, all
  // parts absolute; the deleted cells of a sheet as tRefErr3d, of none as tErr.
  TsBIFFRecordBuffer tokens(0);
  // A single cell takes the shorter token with one row and one column; everything else is an area,
  // also one cell across several sheets.
  const bool cell = r.Sheet1 == r.Sheet2 && r.Row1 == r.Row2 && r.Col1 == r.Col2;
  if (kind == nrkRefError)
    tokens.Byte(0x1C).Byte(ConvertToExcelError(errIllegalRef));
  else if (kind == nrkSheetRefError)
    tokens.Byte(0x3C).Word(static_cast<uint16_t>(ixti)).Word(0).Word(0);
  else if (cell)
    tokens.Byte(0x3A).Word(static_cast<uint16_t>(ixti)).Word(row(r.Row1)).Word(col(r.Col1));
  else
    tokens.Byte(0x3B)
        .Word(static_cast<uint16_t>(ixti))
        .Word(row(r.Row1))
        .Word(row(r.Row2))
        .Word(col(r.Col1))
        .Word(col(r.Col2));
  // A name Excel keeps for itself is stored as its code.
  uint8_t code = 0;
  // For a built-in name the text is replaced by one character holding its code, and option bit
  // 0x0020 says so.
  const bool builtIn = BuiltInNameCode(AName.Name, code);
  const std::u16string name =
      builtIn ? std::u16string(1, char16_t(code)) : UTF8ToUTF16(AName.Name).substr(0, 255);
  const uint16_t options = (builtIn ? 0x0020 : 0) | (AName.Hidden ? 0x0001 : 0);
  TsBIFFRecordBuffer rec(ridName);
  // The header needs the size of the tokens, which is why they are built in a buffer of their own
  // before the record. The name length counts characters.
  rec.Word(options)
      .Byte(0)
      .Byte(static_cast<uint8_t>(name.size()))
      .Word(static_cast<uint16_t>(tokens.BodySize()));
  // Sheets count from 1 here, so the -1 of a workbook name becomes 0, meaning the whole workbook.
  // The byte 1 announces 16-bit characters.
  rec.Word(0).Word(static_cast<uint16_t>(ASheetIndex + 1)).Zeros(4).Byte(1).UTF16(name);
  tokens.AppendBodyTo(rec);
  rec.WriteTo(AStream);
}

// Writes a built-in name of a sheet, with one area token for each range. The buffer for the tokens
// only collects their bytes; its record id 0 does not reach the stream.
void TsSpreadBIFF8Writer::WriteDefinedName8(TStream& AStream, int32_t ASheetIndex, uint8_t ACode,
                                            uint16_t AExternIndex, const std::vector<TsCellRange>& AAreas) {
  TsBIFFRecordBuffer tokens(0);
  for (size_t i = 0; i < AAreas.size(); ++i) {
    const TsCellRange& a = AAreas[i];
    tokens.Byte(0x3B).Word(AExternIndex);
    tokens.Word(static_cast<uint16_t>(std::min<uint32_t>(a.Row1, 0xFFFF)));
    tokens.Word(static_cast<uint16_t>(std::min<uint32_t>(a.Row2, 0xFFFF)));
    tokens.Word(static_cast<uint16_t>(std::min<uint32_t>(a.Col1, 0xFF)));
    tokens.Word(static_cast<uint16_t>(std::min<uint32_t>(a.Col2, 0xFF)));
    // Tokens are in postfix order, so the union operator follows its second operand. Three areas
    // give area, area, union, area, union. An area takes 11 bytes, so two areas with their union
    // make 23.
    if (i > 0) tokens.Byte(0x10);
  }
  TsBIFFRecordBuffer rec(ridName);
  // The name is a single character, the code itself, stored in 8 bits as the 0 before it says.
  rec.Word(0x0020).Byte(0).Byte(1).Word(static_cast<uint16_t>(tokens.BodySize())).Word(0);
  rec.Word(static_cast<uint16_t>(ASheetIndex + 1)).Zeros(4).Byte(0).Byte(ACode);
  tokens.AppendBodyTo(rec);
  rec.WriteTo(AStream);
}

// Appends the operand of a cell reference and returns the number of bytes added.
size_t TsSpreadBIFF8Writer::WriteRPNCellAddress(TsBIFFRecordBuffer& ABuffer, uint32_t ARow, uint32_t ACol,
                                                TsRelFlags AFlags) {
  ABuffer.Word(static_cast<uint16_t>(ARow)).Word(ColWord(ACol, AFlags, rfRelRow, rfRelCol));
  return 4;
}

// Negative offsets are stored in two's complement: row -1 becomes 0xFFFF, and column -1 with both
// parts relative becomes 0xC0FF.
size_t TsSpreadBIFF8Writer::WriteRPNCellOffset(TsBIFFRecordBuffer& ABuffer, int32_t ARowOffset,
                                               int32_t AColOffset, TsRelFlags AFlags) {
  ABuffer.Word(static_cast<uint16_t>(ARowOffset))
      .Word(ColWord(static_cast<uint32_t>(AColOffset), AFlags, rfRelRow, rfRelCol));
  return 4;
}

// Both rows go before both columns, as ReadRPNCellRangeAddress expects them. The second column
// word takes its marks from rfRelRow2 and rfRelCol2.
size_t TsSpreadBIFF8Writer::WriteRPNCellRangeAddress(TsBIFFRecordBuffer& ABuffer, uint32_t ARow1,
                                                     uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                                                     TsRelFlags AFlags) {
  ABuffer.Word(static_cast<uint16_t>(ARow1)).Word(static_cast<uint16_t>(ARow2));
  ABuffer.Word(ColWord(ACol1, AFlags, rfRelRow, rfRelCol)).Word(ColWord(ACol2, AFlags, rfRelRow2, rfRelCol2));
  return 8;
}

// Appends the number of the sheet entry and returns 2. Entries are not created here: a pair that
// CollectExternData did not gather gives RPNSheetIndexNotFound and leaves the buffer unchanged.
int32_t TsSpreadBIFF8Writer::WriteRPNSheetIndex(TsBIFFRecordBuffer& ABuffer, const std::string& ADocument,
                                                int32_t AFirstSheet, int32_t ALastSheet) {
  const int32_t index = FExternSheets ? FExternSheets->IndexOf(ADocument, AFirstSheet, ALastSheet) : -1;
  if (index < 0) return RPNSheetIndexNotFound;
  ABuffer.Word(static_cast<uint16_t>(index));
  return 2;
}

// The length byte allows 255 characters, and longer text is cut. The returned size counts the
// length and option bytes as well: "abc" takes 2 * 3 + 2 = 8 bytes.
size_t TsSpreadBIFF8Writer::WriteRPNString(TsBIFFRecordBuffer& ABuffer, std::string_view AText) {
  const std::u16string text = UTF8ToUTF16(AText);
  const std::u16string_view written = std::u16string_view(text).substr(0, 255);
  ABuffer.Byte(static_cast<uint8_t>(written.size())).Byte(1).UTF16(written);
  return 2 * written.size() + 2;
}

}  // namespace celvane
