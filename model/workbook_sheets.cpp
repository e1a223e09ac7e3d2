/*
 * Builds up and tears down a workbook and keeps its ordered list of sheets, and also converts
 * sizes between units and parses range texts. A sheet's position is its index in FWorksheets, so
 * removing or moving one also has to correct the sheet indexes held by defined names, mark the
 * name index stale and invalidate the dependencies. Lookups by name go through FSheetIndex, a
 * cache rebuilt on demand when it is marked stale or an entry no longer fits. Several events stay
 * silent while the notification lock is held or a file is being read.
 */
#include <algorithm>
#include <cmath>

#include "formula/dozEvalContext.h"
#include "model/dozAddress.h"
#include "model/dozDependents.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_structure.h"
#include "runtime/CounterScope.h"
#include "runtime/FloatText.h"
#include "runtime/StringList.h"
#include "runtime/Utf8.h"

namespace celvane {

TsWorkbook::TsWorkbook()
    : FDefinedNames(std::make_unique<TsDefinedNames>()),
      FMetaData(std::make_unique<TsMetaData>()),
      FNumFormatList(std::make_unique<TsNumFormatList>(FFormatSettings, true)),
      FCellFormatList(std::make_unique<TsCellFormatList>(false)),
      FConditionalFormats(std::make_unique<TsConditionalFormatList>()),
      FNumberArrays(std::make_unique<TsNumberArrayPool>()),
      FRandomSource(std::make_unique<TsRandomSource>()),
      FDependencies(std::make_unique<TsDependencyIndex>(*this)) {
  SetDefaultFont("Arial", 10);
  InitFonts();
  // The sheets treat format index 0 as "no format of its own", so a default record goes into the
  // still empty list before any cell can refer to it.
  TsCellFormat fmt;
  InitFormatRecord(fmt);
  AddCellFormat(fmt);
  InitCryptoInfo(FCryptoInfo);
}

TsWorkbook::~TsWorkbook() {
  {
    // The lock keeps OnRemoveWorksheet from handing listeners a workbook that is being destroyed.
    // The sheets must go before the resets below: their removal still uses FConditionalFormats and
    // FDependencies, and each sheet's destructor calls back for its charts.
    const TsNotificationLockScope quiet(this);
    RemoveAllWorksheets();
  }
  FDefinedNames.reset();
  FMetaData.reset();
  FConditionalFormats.reset();
  FCellFormatList.reset();
  FNumFormatList.reset();
  RemoveAllFonts();
  FEmbeddedObjList.RemoveAllEmbeddedObj();
  FCharts.RemoveAllCharts();
}

// Empties the workbook but keeps the object and its lists usable. Unless notifications are locked,
// OnRemoveWorksheet fires with index -1 midway, when defined names, error messages and metadata
// still hold their old content.
void TsWorkbook::RemoveAllData() {
  InitFonts();
  RemoveAllWorksheets();
  RemoveAllCellFormats(true);
  RemoveAllNumberFormats();
  FEmbeddedObjList.RemoveAllEmbeddedObj();
  FDefinedNames->Clear();
  InitCryptoInfo(FCryptoInfo);
  FErrorMsgList.Clear();
  FCellProblems.clear();
  FMetaData->Clear();
  FUnreadParts = {};
}

// ---------------------------------------------------------------- sheets

bool TsWorkbook::IsLegalWorksheetName(std::string_view AName) {
  // Looks at the characters alone; duplicates are searched for separately by ValidWorksheetName
  // and SetName.
  return !AName.empty() && AName.find_first_of("*/:?[\\]") == std::string_view::npos;
}

// AName is changed only when a duplicate is replaced. The number is appended to the whole name,
// not counted up: with "Sheet1" taken, "Sheet1" becomes "Sheet11", or "Sheet12" if that is taken
// too.
bool TsWorkbook::ValidWorksheetName(std::string& AName, bool AReplaceDupName) const {
  if (!IsLegalWorksheetName(AName)) return false;
  if (!GetWorksheetByName(AName)) return true;
  if (!AReplaceDupName) return false;
  for (uint64_t n = 1;; ++n) {
    std::string candidate = AName + std::to_string(n);
    if (!GetWorksheetByName(candidate)) {
      AName = std::move(candidate);
      return true;
    }
  }
}

TsWorksheet* TsWorkbook::AddWorksheet(const std::string& AName, bool AReplaceDupName) {
  // Checked ahead of ValidWorksheetName, which would also refuse the duplicate but could then be
  // reported only as an invalid name.
  if (!AReplaceDupName && GetWorksheetByName(AName))
    throw ERoDadovedirad(Format(rsDuplicateWorksheetName, AName));
  std::string name = AName;
  if (!ValidWorksheetName(name, AReplaceDupName)) throw ERoDadovedirad(Format(rsInvalidWorksheetName, name));
  FDependencies->Invalidate();
  FWorksheets.push_back(std::make_unique<TsWorksheet>());
  TsWorksheet* sheet = FWorksheets.back().get();
  // Must be set before SetName, which returns without doing anything on a sheet that has no
  // workbook.
  sheet->FWorkbook = this;
  sheet->FActiveCellRow = 0;
  sheet->FActiveCellCol = 0;
  try {
    // Neither a rename event nor a formula rebuild for a sheet that is only being born.
    const TCounterScope quiet(FNotificationLock);
    const TCounterScope unrebuilt(FRebuildLock);
    sheet->SetName(name);
  } catch (...) {
    // SetName may already have entered the new sheet in the name index, so the index is marked
    // stale along with taking the sheet back out.
    FWorksheets.pop_back();
    FSheetIndexStale = true;
    throw;
  }
  if (FNotificationLock == 0 && OnAddWorksheet) OnAddWorksheet(this, sheet);
  // Comes after the event, so a sheet that a listener selected there stays the active one.
  if (!FActiveWorksheet) SelectSheet(sheet);
  return sheet;
}

TsWorksheet* TsWorkbook::GetWorksheetByIndex(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= GetWorksheetCount()) return nullptr;
  return FWorksheets[AIndex].get();
}

TsWorksheet* TsWorkbook::GetWorksheetByName(std::string_view AName) const {
  const int32_t i = GetWorksheetIndexByName(AName);
  return i < 0 ? nullptr : FWorksheets[i].get();
}

// Although const, this may rebuild the name index. A plain miss in an index that is not stale is
// final; only a stale index or an entry that no longer fits causes a rebuild.
int32_t TsWorkbook::GetWorksheetIndexByName(std::string_view AName) const {
  // Returns the position, -1 for a name not in the index, or -2 for an entry whose position is out
  // of range or now belongs to a sheet of another name.
  const auto lookup = [&]() -> int32_t {
    const auto found = FSheetIndex.find(AName);
    if (found == FSheetIndex.end()) return -1;
    const int32_t i = found->second;
    return i < GetWorksheetCount() && UTF8SameText(FWorksheets[i]->Name(), AName) ? i : -2;
  };
  int32_t index = FSheetIndexStale ? -2 : lookup();
  if (index == -2) {
    FSheetIndex.clear();
    for (int32_t i = 0; i < GetWorksheetCount(); ++i) FSheetIndex.emplace(FWorksheets[i]->Name(), i);
    FSheetIndexStale = false;
    // After a rebuild, -2 has no further remedy, so it is turned into the -1 that callers know as
    // "not found".
    index = std::max(lookup(), -1);
  }
  return index;
}

void TsWorkbook::SheetRenamed(const TsWorksheet* ASheet, const std::string& AOldName) {
  // The next lookup rebuilds a stale index from the current names, so there is nothing to maintain
  // here.
  if (FSheetIndexStale) return;
  // A new sheet is the last one.
  const int32_t index = !FWorksheets.empty() && FWorksheets.back().get() == ASheet
                            ? GetWorksheetCount() - 1
                            : GetWorksheetIndex(ASheet);
  // The old entry is erased only if it points at this sheet; another sheet may own that name.
  if (const auto old = FSheetIndex.find(AOldName); old != FSheetIndex.end() && old->second == index)
    FSheetIndex.erase(old);
  if (index >= 0) FSheetIndex.insert_or_assign(ASheet->Name(), index);
}

int32_t TsWorkbook::GetWorksheetIndex(const TsWorksheet* ASheet) const {
  for (int32_t i = 0; i < GetWorksheetCount(); ++i)
    if (FWorksheets[i].get() == ASheet) return i;
  return -1;
}

// Null is allowed and leaves no sheet active. The event also fires when the sheet was active
// already, and the notification lock does not hold it back.
void TsWorkbook::SelectSheet(TsWorksheet* ASheet) {
  if (ASheet && GetWorksheetIndex(ASheet) < 0) throw ERoDadovedirad(rsWorksheetNotInWorkbook);
  FActiveWorksheet = ASheet;
  if (FIOState != iosReading && OnSelectWorksheet) OnSelectWorksheet(this, ASheet);
}

void TsWorkbook::RemoveConditionalFormatsOfSheet(const TsWorksheet* ASheet) {
  // The cells ask the list, so the indexes of the other formats follow by themselves.
  FConditionalFormats->DeleteFormatsOfSheet(ASheet);
}

void TsWorkbook::RemoveWorksheet(TsWorksheet* ASheet) {
  // The last remaining sheet is never removed here, which also guarantees the neighbour picked
  // further down.
  if (GetWorksheetCount() < 2 || !ASheet) return;
  const int32_t index = GetWorksheetIndex(ASheet);
  if (index < 0) return;
  if (OnRemovingWorksheet) OnRemovingWorksheet(this, ASheet);
  // Formulas and defined names are corrected while the sheet still stands at its index. The
  // rebuild of the formulas waits until it has left the list.
  const bool changed = FixFormulas(ffoDeletedSheet, ASheet, nullptr);
  FDefinedNames->DeleteSheet(index);
  for (const auto& sheet : FWorksheets)
    if (sheet.get() != ASheet) sheet->DefinedNames().DeleteSheet(index);
  RemoveConditionalFormatsOfSheet(ASheet);
  // The active sheet never refers to a freed sheet: a neighbour takes its place
  // until the listener of OnRemoveWorksheet selects the one it wants.
  if (FActiveWorksheet == ASheet)
    FActiveWorksheet = FWorksheets[index + 1 < GetWorksheetCount() ? index + 1 : index - 1].get();
  // Entries keyed by this sheet must go before the erase below frees it; from then on ASheet must
  // not be dereferenced.
  std::erase_if(FHeldResults, [ASheet](const auto& AHeld) { return AHeld.first == ASheet; });
  FWorksheets.erase(FWorksheets.begin() + index);
  FSheetIndexStale = true;
  FDependencies->Invalidate();
  if (changed) RebuildFormulas();
  if (FOptions.Contains(boAutoCalc)) CalcFormulas();
  if (OnRemoveWorksheet) OnRemoveWorksheet(this, index);
}

void TsWorkbook::MoveWorksheet(int32_t AFromIndex, int32_t AToIndex) {
  const int32_t count = GetWorksheetCount();
  if (AFromIndex < 0 || AToIndex < 0 || AFromIndex >= count || AToIndex >= count || AFromIndex == AToIndex)
    return;
  // Gives the new index of each sheet. Moving 1 to 3 maps 1 to 3, 2 to 1 and 3 to 2; moving 3 to 1
  // maps 3 to 1, 1 to 2 and 2 to 3. Indexes outside that stretch stay.
  const auto moved = [&](int32_t AIndex) {
    if (AIndex == AFromIndex) return AToIndex;
    if (AFromIndex < AIndex && AIndex <= AToIndex) return AIndex - 1;
    if (AToIndex <= AIndex && AIndex < AFromIndex) return AIndex + 1;
    return AIndex;
  };
  const auto follow = [&](TsDefinedNames& ANames) {
    for (int32_t i = 0; i < ANames.Count(); ++i) {
      TsCellRange3d& r = ANames.GetItem(i)->Range;
      if (r.Sheet1 < 0) continue;
      r.Sheet1 = moved(r.Sheet1);
      r.Sheet2 = moved(r.Sheet2);
      // A move can turn the ends round: for a range over sheets 1 to 2, moving 1 to 3 gives 3 and
      // 1, stored as 1 and 3.
      if (r.Sheet1 > r.Sheet2) std::swap(r.Sheet1, r.Sheet2);
    }
  };
  follow(*FDefinedNames);
  for (const auto& sheet : FWorksheets) follow(sheet->DefinedNames());
  auto sheet = std::move(FWorksheets[AFromIndex]);
  FWorksheets.erase(FWorksheets.begin() + AFromIndex);
  // AToIndex is the final position, counted after the erase: moving 1 to 3 in A, B, C, D leaves A,
  // C, D and then gives A, C, D, B.
  FWorksheets.insert(FWorksheets.begin() + AToIndex, std::move(sheet));
  FSheetIndexStale = true;
  FDependencies->Invalidate();
  ChangedWorksheet(FWorksheets[AToIndex].get());
}

void TsWorkbook::RemoveAllWorksheets() {
  // The active sheet and the held results refer to sheets, so both are cleared before the sheets
  // are freed.
  FActiveWorksheet = nullptr;
  FHeldResults.clear();
  FWorksheets.clear();
  FSheetIndex.clear();
  FSheetIndexStale = false;
  FDependencies->Invalidate();
  // Conditional formats point at their sheet; none may outlive it.
  FConditionalFormats->Clear();
  if (FNotificationLock == 0 && OnRemoveWorksheet) OnRemoveWorksheet(this, -1);
}

void TsWorkbook::ChangedWorksheet(TsWorksheet* ASheet) {
  if (FIOState == iosReading || FNotificationLock > 0) return;
  if (OnChangeWorksheet) OnChangeWorksheet(this, ASheet);
}

void TsWorkbook::RenamedWorksheet(TsWorksheet* ASheet) {
  if (FIOState == iosReading || FIOState == iosWriting) return;
  // The notification lock silences only the event; the rebuild is asked for regardless, since
  // formula texts contain sheet names.
  RebuildFormulas();
  if (FNotificationLock == 0 && OnRenameWorksheet) OnRenameWorksheet(this, ASheet);
}

// ---------------------------------------------------------------- other operations

void TsWorkbook::UpdateCaches() {
  for (const auto& sheet : FWorksheets) sheet->UpdateCaches();
}

void TsWorkbook::GetLastRowColIndex(uint32_t& ALastRow, uint32_t& ALastCol) {
  ALastRow = 0;
  ALastCol = 0;
  if (FOptions.Contains(boVirtualMode)) {
    for (const auto& sheet : FWorksheets) {
      if (!sheet->OnWriteCellData) continue;
      // The test for zero keeps the unsigned count from wrapping round to a huge index.
      if (sheet->VirtualRowCount() > 0) ALastRow = std::max(ALastRow, sheet->VirtualRowCount() - 1);
      if (sheet->VirtualColCount() > 0) ALastCol = std::max(ALastCol, sheet->VirtualColCount() - 1);
    }
    return;
  }
  for (const auto& sheet : FWorksheets) {
    ALastRow = std::max(ALastRow, sheet->GetLastRowIndex());
    ALastCol = std::max(ALastCol, sheet->GetLastColIndex());
  }
}

// Converts by way of millimetres; characters and lines depend on the default font's size. At 10
// points, one character is 5.484375 pt or about 1.93 mm, and one line is (1 + 0.3) * 10 = 13 pt or
// about 4.59 mm.
double TsWorkbook::ConvertUnits(double AValue, TsSizeUnits AFromUnits, TsSizeUnits AToUnits) const {
  if (AFromUnits == AToUnits) return AValue;
  constexpr double ptToMm = 25.4 / 72.0;
  const TsFont* font = GetDefaultFont();
  // A broken file's default font may have no size: its sizes are then those of the 10-pt font,
  // not a division by zero.
  const double s = font && font->Size > 0 && std::isfinite(font->Size) ? font->Size : 10.0;
  double mm;
  switch (AFromUnits) {
    case suChars:
      mm = s * 0.5484375 * AValue * ptToMm;
      break;
    case suLines:
      mm = (AValue + 0.3) * s * ptToMm;
      break;
    case suMillimeters:
      mm = AValue;
      break;
    case suCentimeters:
      mm = AValue * 10;
      break;
    case suPoints:
      mm = AValue * ptToMm;
      break;
    case suInches:
      mm = AValue * 25.4;
      break;
    default:
      throw ERoDadovedirad(rsUnitNotSupported);
  }
  switch (AToUnits) {
    case suChars:
      return mm / ptToMm / (s * 0.5484375);
    case suLines:
      return mm / ptToMm / s - 0.3;
    case suMillimeters:
      return mm;
    case suCentimeters:
      return mm * 0.1;
    case suPoints:
      return mm / ptToMm;
    case suInches:
      return mm / 25.4;
    default:
      throw ERoDadovedirad(rsUnitNotSupported);
  }
}

bool TsWorkbook::TryStrToCellRanges(std::string_view AText, TsWorksheet*& ASheet, TsCellRangeArray& ARanges,
                                    char AListSeparator) const {
  ASheet = nullptr;
  ARanges.clear();
  if (AText.empty()) return false;
  const size_t bang = AText.find('!');
  if (bang == std::string_view::npos) {
    // This can be null when no sheet is active, and the call may still succeed, so callers must
    // check ASheet.
    ASheet = FActiveWorksheet;
  } else {
    std::string_view name = AText.substr(0, bang);
    if (!name.empty() && name.front() == '\'') name.remove_prefix(1);
    if (!name.empty() && name.back() == '\'') name.remove_suffix(1);
    ASheet = GetWorksheetByName(name);
    if (!ASheet) return false;
    AText = AText.substr(bang + 1);
  }
  TStringList items;
  items.SetDelimiter(AListSeparator != '\0' ? AListSeparator : FFormatSettings.ListSeparator);
  items.SetStrictDelimiter(true);
  items.SetDelimitedText(std::string(AText));
  if (items.Count() == 0) {
    ASheet = nullptr;
    return false;
  }
  for (int32_t i = 0; i < items.Count(); ++i) {
    std::string_view item = items[i];
    const size_t itemBang = item.find('!');
    if (itemBang != std::string_view::npos) item = item.substr(itemBang + 1);
    TsCellRange range;
    bool ok;
    if (item.find(':') == std::string_view::npos) {
      ok = ParseCellString(item, range.Row1, range.Col1);
      range.Row2 = range.Row1;
      range.Col2 = range.Col1;
    } else {
      ok = ParseCellRangeStringToRange(item, range);
    }
    // One unreadable item voids the whole list, so callers never receive part of the ranges.
    if (!ok) {
      ARanges.clear();
      ASheet = nullptr;
      return false;
    }
    ARanges.push_back(range);
  }
  return true;
}

bool TsWorkbook::TryStrToCell(std::string_view AText, TsWorksheet*& ASheet, uint32_t& ARow, uint32_t& ACol,
                              char AListSeparator) const {
  TsCellRangeArray ranges;
  if (!TryStrToCellRanges(AText, ASheet, ranges, AListSeparator)) return false;
  // A successful parse yields at least one range, so element 0 exists. For a longer text, the
  // first corner of the first range is the answer.
  ARow = ranges[0].Row1;
  ACol = ranges[0].Col1;
  return true;
}

}  // namespace celvane
