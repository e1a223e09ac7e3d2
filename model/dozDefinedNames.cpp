/*
 * Keeps a list of named ranges and formula names, writes the ranges as Excel or OpenDocument text,
 * and moves them when lines or sheets come and go. A new name passes the duplicate and spelling
 * checks before it is appended, and FIndex then maps it to its position in FItems. Ranges refer to
 * sheets by position, so each edit of lines or sheets has to be passed on here, or a name would
 * point at other cells. A range that loses its cells stays in the list, marked as a reference
 * error.
 */
#include "model/dozDefinedNames.h"

#include <algorithm>

#include "formula/dozExprParser.h"
#include "formula/dozSheetNameText.h"
#include "model/dozAddress.h"
#include "model/roDadovedirad.h"
#include "runtime/AsciiChars.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

constexpr const char* kRefError = "#REF!";

const TsWorksheet* SheetAt(const TsWorkbook* AWorkbook, int32_t AIndex) {
  return AWorkbook ? AWorkbook->GetWorksheetByIndex(AIndex) : nullptr;
}

std::string OdsSheetRef(const TsWorksheet* ASheet) {
  return AbsoluteSheetNameODS(ASheet->Name());
}

}  // namespace

// Sheet names are quoted where a formula needs it ('My Sheet'!$A$1, $'My Sheet'.$A$1).
void TsDefinedName::RangeAsString(std::string& AText, const TsWorkbook* AWorkbook) const {
  // Formula names carry -1 as both sheet indexes, so their text is returned before any sheet is
  // looked up.
  if (IsFormula()) {
    AText = Formula;
    return;
  }
  const TsWorksheet* sheet1 = SheetAt(AWorkbook, Range.Sheet1);
  if (!sheet1) {
    AText = kRefError;
    return;
  }
  const std::string name1 = FormulaSheetName(sheet1->Name(), fdExcelA1);
  // The sheet still exists here although the cells are gone, so its name is kept: Sheet1!#REF!.
  if (IsRefError()) {
    AText = Format("%s!%s", name1, kRefError);
    return;
  }
  const TsWorksheet* sheet2 = SheetAt(AWorkbook, Range.Sheet2);
  // When the last sheet cannot be found, the range is written as one on the first sheet alone.
  const std::string name2 = sheet2 ? FormulaSheetName(sheet2->Name(), fdExcelA1) : name1;
  if (IsWholeColumnRange(Range.Row1, Range.Row2) || IsWholeRowRange(Range.Col1, Range.Col2)) {
    // Whole columns or rows ($A:$B, $1:$1), which keep their meaning in a sheet of any size.
    AText = (name1 == name2 ? name1 : SheetSpanText(name1, name2)) + "!" +
            GetWholeRangeString(Range.Row1, Range.Col1, Range.Row2, Range.Col2, TsRelFlags{});
    return;
  }
  AText =
      GetCellRangeString3d(name1, name2, Range.Row1, Range.Col1, Range.Row2, Range.Col2, TsRelFlags{}, true);
}

void TsDefinedName::RangeAsStringODS(std::string& AText, const TsWorkbook* AWorkbook) const {
  const TsWorksheet* sheet1 = SheetAt(AWorkbook, Range.Sheet1);
  if (!sheet1) {
    AText = kRefError;
    return;
  }
  if (IsRefError()) {
    AText = Format("%s.%s", OdsSheetRef(sheet1), kRefError);
    return;
  }
  AText = Format("%s.%s", OdsSheetRef(sheet1), GetCellString(Range.Row1, Range.Col1, TsRelFlags{}));
  // A single cell stays $Sheet1.$A$1; a second corner with its own sheet follows as soon as sheet,
  // row or column differs.
  if (Range.Sheet1 != Range.Sheet2 || Range.Row1 != Range.Row2 || Range.Col1 != Range.Col2) {
    const TsWorksheet* sheet2 = SheetAt(AWorkbook, Range.Sheet2);
    AText = Format("%s:%s.%s", AText, OdsSheetRef(sheet2 ? sheet2 : sheet1),
                   GetCellString(Range.Row2, Range.Col2, TsRelFlags{}));
  }
}

bool TsDefinedName::ValidName(std::string_view AName) {
  // The limit counts bytes, so a name of two-byte UTF-8 letters has room for 127 of them.
  if (AName.empty() || AName.size() > 255) return false;
  // A dot may stand inside a name (Z_1A2B.wvu.PrintTitles, _xlnm.Print_Area), as in Excel and OpenDocument.
  if (AName.find_first_of(" ,;:") != std::string_view::npos) return false;
  const char first = AName[0];
  // A letter of another script than Latin begins a name as well as A to Z do.
  if (!IsAsciiLetter(first) && first != '\\' && first != '_' && static_cast<unsigned char>(first) < 0x80)
    return false;
  uint32_t row, col;
  // A name that reads as a cell address, such as A1, could not be told from that cell in a
  // formula.
  if (ParseCellString(AName, row, col)) return false;
  // R and C alone mean a row or a column in R1C1 notation.
  if (AName.size() == 1 && (first == 'C' || first == 'R' || first == 'c' || first == 'r')) return false;
  return true;
}

int32_t TsDefinedNames::Add(const std::string& AName, int32_t ASheet1, int32_t ASheet2, uint32_t ARow1,
                            uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
  if (Exists(AName) || !TsDefinedName::ValidName(AName)) return -1;
  // The default has to be replaced before the corners are sorted, or max would make $FFFFFFFF the
  // last row. Row 4 without a last row gives 4 to 4, and rows 7 and 3 give 3 to 7.
  if (ARow2 == UINT32_MAX) ARow2 = ARow1;
  if (ACol2 == UINT32_MAX) ACol2 = ACol1;
  TsCellRange3d range;
  range.Row1 = std::min(ARow1, ARow2);
  range.Row2 = std::max(ARow1, ARow2);
  range.Col1 = std::min(ACol1, ACol2);
  range.Col2 = std::max(ACol1, ACol2);
  range.Sheet1 = ASheet1;
  range.Sheet2 = ASheet2;
  FItems.push_back(std::make_unique<TsDefinedName>(AName, range));
  FIndex.emplace(AName, Count() - 1);
  return Count() - 1;
}

int32_t TsDefinedNames::AddFormula(const std::string& AName, const std::string& AFormula) {
  std::string_view text = AFormula;
  // One leading "=" is dropped: "=0.05" is stored as 0.05. A lone "=" leaves nothing and is
  // refused, because IsFormula tells a formula name by its non-empty text.
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  if (text.empty() || Exists(AName) || !TsDefinedName::ValidName(AName)) return -1;
  FItems.push_back(std::make_unique<TsDefinedName>(AName, std::string(text)));
  FIndex.emplace(AName, Count() - 1);
  return Count() - 1;
}

void TsDefinedNames::RebuildIndex() const {
  FIndex.clear();
  for (int32_t i = 0; i < Count(); ++i) FIndex.emplace(FItems[i]->Name, i);
}

int32_t TsDefinedNames::IndexOfName(std::string_view AName) const {
  auto found = FIndex.find(AName);
  // A hit whose item bears another name shows that the index is stale. The lookup is repeated
  // after the rebuild because clearing the map invalidates the iterator.
  if (found != FIndex.end() && !SameText(FItems[found->second]->Name, AName)) {
    RebuildIndex();
    found = FIndex.find(AName);
  }
  return found == FIndex.end() ? -1 : found->second;
}

TsDefinedName* TsDefinedNames::GetItem(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[AIndex].get();
}

void TsDefinedNames::Delete(int32_t AIndex) {
  // Called for its range check, which raises before erase gets a position outside the vector.
  GetItem(AIndex);
  FItems.erase(FItems.begin() + AIndex);
  // The items behind the deleted one moved down by one position, so their entries in the index no
  // longer fit.
  RebuildIndex();
}

void TsDefinedNames::ShiftLines(int32_t ASheetIndex, const TsLineEdit& AEdit) {
  for (auto& name : FItems) {
    TsCellRange3d& r = name->Range;
    // A block of sheets is adjusted for an edit on any sheet within it.
    if (name->IsRefError() || r.Sheet1 > ASheetIndex || ASheetIndex > r.Sheet2) continue;
    // A name of whole columns stays whole when rows come or go, one of whole rows when columns do.
    if (AEdit.IsRow ? IsWholeColumnRange(r.Row1, r.Row2) : IsWholeRowRange(r.Col1, r.Col2)) continue;
    if (!(AEdit.IsRow ? AEdit.MapSpan(r.Row1, r.Row2) : AEdit.MapSpan(r.Col1, r.Col2))) name->SetRefError();
  }
}

void TsDefinedNames::DeleteSheet(int32_t ASheetIndex) {
  for (auto& name : FItems) {
    TsCellRange3d& r = name->Range;
    if (ASheetIndex > r.Sheet2) continue;
    // For a block of sheets 2 to 4, deleting sheet 1 gives 1 to 3 and deleting sheet 3 gives 2 to
    // 3. Deleting sheet 2 also gives 2 to 3, since the next sheet takes over index 2.
    if (ASheetIndex < r.Sheet1) {
      --r.Sheet1;
      --r.Sheet2;
    } else if (r.Sheet1 != r.Sheet2) {
      --r.Sheet2;
    } else {
      name->SetRefError();
      // With -1 the range no longer matches the sheet that moves to the old index, and later
      // deletions pass over it.
      r.Sheet1 = r.Sheet2 = -1;
    }
  }
}

}  // namespace celvane
