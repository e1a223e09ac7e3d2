/*
 * Creates, finds and deletes a sheet's cells, reads them as text or numbers, resolves their
 * formats, tracks the used area and reports changes. Comments, hyperlinks and formulas sit in
 * stores of their own, keyed by row and column, while flags in the cell tell whether an entry
 * exists; both sides must change together. Deleting or erasing a cell ends in ChangedCell, which
 * notes the change for the dependencies, may recalculate, and sees to it that the listeners are
 * told. Adding a cell only widens the cached first and last indexes; a forced query or
 * UpdateCaches computes them afresh.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "model/dozAddress.h"
#include "model/dozDependents.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_structure.h"
#include "runtime/CounterScope.h"
#include "runtime/FloatText.h"
#include "runtime/ReadBudget.h"

namespace celvane {

namespace {

constexpr double kPtToMm = 25.4 / 72.0;

// Whether ConvertFloatToStr shows every number under AParams as FloatToStr
// does: no format, or one section of a lone General with no percent or factor
// (its sign placed before the text of the absolute value is the same text).
bool ShowsAsFloatToStr(const TsNumFormatParams* AParams) {
  if (!AParams || AParams->Sections.empty()) return true;
  if (AParams->Sections.size() != 1) return false;
  const TsNumFormatSection& section = AParams->Sections[0];
  return section.Elements.size() == 1 && section.Elements[0].Token == nekGeneral &&
         !section.Kind.Contains(nsfPercent) && !section.Kind.Contains(nsfFactor);
}

const TsNumFormatParams* NumberFormatOf(const TsWorkbook* ABook, int32_t AFormatIndex) {
  // Without a workbook the result is null, which the callers here treat as "no number format".
  if (!ABook) return nullptr;
  return ABook->GetNumberFormat(ABook->GetPointerToCellFormat(AFormatIndex)->NumberFormatIndex);
}

// The span of the cells widened by the column records: what the first and last
// column indexes cache.
void UsedColSpan(const TsCells& ACells, const TsColRecords& ACols, uint32_t& AFirst, uint32_t& ALast) {
  ACells.OccupiedColSpan(AFirst, ALast);
  // A column record counts even if its column holds no cell, so the span can be wider than the
  // cells alone.
  if (const TCol* col = ACols.First()) AFirst = std::min(AFirst, col->Col);
  if (const TCol* col = ACols.Last()) ALast = std::max(ALast, col->Col);
}

}  // namespace

// The default sizes are in millimetres: 72 pt gives a column width of 25.4 mm, and 15 pt a row
// height of about 5.29 mm. FWorkbook is assigned by AddWorksheet only after construction, so
// nothing here may rely on it.
TsWorksheet::TsWorksheet()
    : FCells(std::make_unique<TsCells>(this, true)),
      FComments(std::make_unique<TsComments>(true)),
      FDefinedNames(std::make_unique<TsDefinedNames>()),
      FMergedCells(std::make_unique<TsMergedCells>(true)),
      FHyperlinks(std::make_unique<TsHyperlinks>(true)),
      FFormulas(std::make_unique<TsFormulas>(true)),
      FRows(std::make_unique<TsRowRecords>()),
      FCols(std::make_unique<TsColRecords>()),
      FDefaultColWidth(static_cast<float>(72 * kPtToMm)),
      FDefaultRowHeight(static_cast<float>(15 * kPtToMm)),
      FPageLayout(std::make_unique<TsPageLayout>(this)) {
  InitCryptoInfo(FCryptoInfo);
  FOptions = TsSheetOptions{soShowGridLines, soShowHeaders, soAutoDetectCellType};
}

TsWorksheet::~TsWorksheet() {
  // Needs a workbook whose chart list is still alive, which is why the workbook's destructor
  // removes its sheets first.
  if (FWorkbook) FWorkbook->Charts().RemoveCharts(this);
  FImages.RemoveAllImages();
  RemoveAllRows();
  RemoveAllCols();
  FPageLayout.reset();
  // The cells go before the formulas: destroying a formula needs no cell.
  FCells.reset();
  FRows.reset();
  FCols.reset();
  FComments.reset();
  FDefinedNames.reset();
  FMergedCells.reset();
  FHyperlinks.reset();
  FFormulas.reset();
}

void TsWorksheet::SetName(const std::string& AName) {
  // A sheet outside a workbook keeps its name: with no other sheets to compare against, the call
  // is ignored.
  if (AName == FName || !FWorkbook) return;
  if (!TsWorkbook::IsLegalWorksheetName(AName)) throw ERoDadovedirad(Format(rsInvalidWorksheetName, AName));
  // Only another sheet makes the name a duplicate: a change of case alone is a rename.
  const TsWorksheet* other = FWorkbook->GetWorksheetByName(AName);
  if (other && other != this) throw ERoDadovedirad(Format(rsDuplicateWorksheetName, AName));
  // Texts that name the old name must be read before it goes; a sheet being
  // added has none, and must not cost a walk over the others' formulas.
  if (!FName.empty() && FWorkbook->IOState() == iosIdle) FWorkbook->ParseFormulaTexts();
  const std::string old = std::exchange(FName, AName);
  // The name index is updated first, so that the formula rebuild and the listeners of the rename
  // event already find the sheet under its new name.
  FWorkbook->SheetRenamed(this, old);
  FWorkbook->RenamedWorksheet(this);
}

bool TsWorksheet::Reading() const {
  return FWorkbook && FWorkbook->IOState() == iosReading;
}

bool TsWorksheet::NotifyEnabled() const {
  // A sheet without a workbook has no lock to obey, so its events are enabled.
  return !FWorkbook || FWorkbook->NotificationsEnabled();
}

// AValue is in the workbook's units; FromUnits goes the other way. Without a workbook there is no
// unit to convert from, and the value comes back unchanged.
double TsWorksheet::ToUnits(double AValue, TsSizeUnits AUnits) const {
  return FWorkbook ? FWorkbook->ConvertUnits(AValue, FWorkbook->Units(), AUnits) : AValue;
}

double TsWorksheet::FromUnits(double AValue, TsSizeUnits AUnits) const {
  return FWorkbook ? FWorkbook->ConvertUnits(AValue, AUnits, FWorkbook->Units()) : AValue;
}

// ---------------------------------------------------------------- cell store

PCell TsWorksheet::AddCell(uint32_t ARow, uint32_t ACol) {
  // A new cell takes the row's format if there is one, otherwise the column's. The index is copied
  // into the cell, so a later change of the row's or column's format does not reach it through
  // this path.
  const int32_t fmt = GetRowFormatIndex(ARow);
  return AddCellWithFormat(ARow, ACol, fmt != 0 ? fmt : GetColFormatIndex(ACol));
}

PCell TsWorksheet::AddCellWithFormat(uint32_t ARow, uint32_t ACol, int32_t AFormatIndex) {
  // Runs before anything is stored, so that if it throws, the sheet is left as it was.
  CheckReadMemory();
  PCell cell = FCells->AddCell(ARow, ACol);
  cell->FormatIndex = AFormatIndex;
  InheritCoveringRanges(cell);
  // The caches are updated after the cell is in FCells, because an unknown cache is filled by
  // looking at the stored cells.
  UpdateRowCaches(ARow);
  UpdateColCaches(ACol);
  return cell;
}

PCell TsWorksheet::GetCell(uint32_t ARow, uint32_t ACol) {
  PCell cell = FindCell(ARow, ACol);
  return cell ? cell : AddCell(ARow, ACol);
}

PCell TsWorksheet::FindNextCellInRow(uint32_t ARow, uint32_t ACol) {
  // ACol + 1 would wrap round to 0 and start again at the beginning of the row.
  if (ACol == UINT32_MAX) return nullptr;
  const uint32_t last = GetLastColIndex();
  const auto n = FCells->FindNearest(ARow, ACol + 1);
  // The nearest cell may lie in a later row, which means that this row has no further cell.
  if (!n || TsCells::NodeRow(n) != ARow || TsCells::NodeCol(n) > last) return nullptr;
  return n.value();
}

PCell TsWorksheet::FindNextCellInCol(uint32_t ARow, uint32_t ACol) {
  if (ARow == UINT32_MAX) return nullptr;
  const uint32_t last = GetLastRowIndex();
  // Nothing can follow below the last row, so no enumerator is set up for an empty stretch.
  if (ARow + 1 > last) return nullptr;
  auto e = FCells->GetColEnumerator(ACol, ARow + 1, last);
  return e.MoveNext() ? e.GetCurrent() : nullptr;
}

void TsWorksheet::DeleteCell(PCell ACell) {
  if (!ACell) return;
  RemoveComment(ACell);
  RemoveHyperlink(ACell);
  DropFormula(ACell);
  // A merged cell is emptied rather than taken out of the store. EraseCell reports the change
  // itself, hence the return.
  if (IsMerged(ACell)) {
    EraseCell(ACell, false);
    return;
  }
  // Copied because ACell no longer points at a valid cell once the store has deleted it.
  const uint32_t row = ACell->Row, col = ACell->Col;
  FCells->DeleteCell(row, col);
  ChangedCell(row, col);
}

// With AKeepFormat, the content goes but the format and any merge stay. Without it, the cell is
// reset, and erasing the base of a merged range dissolves that range.
void TsWorksheet::EraseCell(PCell ACell, bool AKeepFormat) {
  if (!ACell) return;
  const uint32_t row = ACell->Row, col = ACell->Col;
  // Must come before the merged flag is read below, otherwise the base of a range just dissolved
  // would get the flag back.
  if (!AKeepFormat && IsMergeBase(ACell)) UnmergeCells(row, col);
  RemoveComment(ACell);
  RemoveHyperlink(ACell);
  DropFormula(ACell);
  if (AKeepFormat) {
    ACell->ContentType = cctEmpty;
  } else {
    // A cell inside a merged range that stays keeps its flag, so that flags and ranges agree.
    const bool merged = IsMerged(ACell);
    InitCellAt(row, col, *ACell);
    if (merged) ACell->Flags.Include(cfMerged);
  }
  ChangedCell(row, col);
}

// ---------------------------------------------------------------- readers

std::string TsWorksheet::ReadAsText(const TCell* ACell) const {
  return ReadAsTextWithSettings(ACell, FWorkbook ? FWorkbook->FormatSettings() : DefaultFormatSettings());
}

std::string TsWorksheet::ReadAsTextWithSettings(const TCell* ACell,
                                                const TFormatSettings& AFormatSettings) const {
  if (!ACell) return {};
  const TsNumFormatParams* params = NumberFormatOf(FWorkbook, ACell->FormatIndex);
  std::string result;
  switch (ACell->ContentType) {
    case cctUTF8String:
      result = ACell->Text();
      break;
    case cctNumber:
      // The plain case skips the format machinery: writers ask this for every number cell.
      if (!std::isnan(ACell->NumberValue) && ShowsAsFloatToStr(params))
        return FloatToStr(ACell->NumberValue, AFormatSettings);
      result = ConvertFloatToStr(ACell->NumberValue, params, AFormatSettings);
      break;
    case cctDateTime: {
      const double v = ACell->DateTimeValue;
      if (params) {
        result = ConvertFloatToStr(v, params, AFormatSettings);
      } else if (!std::isnan(v)) {
        // Without a format, the value itself picks the style: 45000 has no fraction and shows as a
        // date, 45000.5 as date and time, and 0.25 as a time alone. NaN leaves the text empty.
        double whole;
        const double frac = std::modf(v, &whole);
        const TsNumberFormat kind = frac == 0 ? nfShortDate : (whole != 0 ? nfShortDateTime : nfLongTime);
        const auto dt =
            CreateNumFormatParams(BuildDateTimeFormatString(kind, AFormatSettings), AFormatSettings);
        result = ConvertFloatToStr(v, dt.get(), AFormatSettings);
      }
      break;
    }
    case cctBool:
      result = ACell->BoolValue ? "TRUE" : "FALSE";
      break;
    case cctError:
      result = GetErrorValueStr(ACell->ErrorValue);
      break;
    default:
      break;
  }
  // A cell with a link but no text of its own shows the link's target.
  if (result.empty() && HasHyperlink(ACell)) {
    if (const TsHyperlink* link = FindHyperlink(ACell)) result = link->Target;
  }
  return result;
}

// Lets a caller settle the question once per format instead of once per cell. NaN is not covered
// by the answer: ReadAsTextWithSettings passes it to ConvertFloatToStr in any case.
bool TsWorksheet::ShowsNumbersAsFloatToStr(int32_t AFormatIndex) const {
  return ShowsAsFloatToStr(NumberFormatOf(FWorkbook, AFormatIndex));
}

double TsWorksheet::ReadAsNumber(const TCell* ACell) const {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (!ACell) return nan;
  switch (ACell->ContentType) {
    case cctNumber:
      return ACell->NumberValue;
    case cctDateTime:
      return ACell->DateTimeValue;
    case cctUTF8String: {
      double v;
      const TFormatSettings& fs = FWorkbook ? FWorkbook->FormatSettings() : DefaultFormatSettings();
      // Text is parsed with the workbook's settings, so its decimal separator matters. Text that
      // is no number gives NaN, as do empty and error cells.
      return TryStrToFloat(ACell->Text(), v, fs) ? v : nan;
    }
    case cctBool:
      return ACell->BoolValue ? 1.0 : 0.0;
    default:
      return nan;
  }
}

// Stricter than ReadAsNumber: text is not parsed and gives false. The result tells the kind of
// cell, not the value, so a number cell that holds NaN still returns true.
bool TsWorksheet::ReadNumericValue(const TCell* ACell, double& AValue) const {
  AValue = std::numeric_limits<double>::quiet_NaN();
  if (!ACell) return false;
  switch (ACell->ContentType) {
    case cctNumber:
      AValue = ACell->NumberValue;
      return true;
    case cctDateTime:
      AValue = ACell->DateTimeValue;
      return true;
    case cctBool:
      AValue = ACell->BoolValue ? 1.0 : 0.0;
      return true;
    default:
      return false;
  }
}

int32_t TsWorksheet::GetDisplayedDecimals(const TCell* ACell) const {
  if (!ACell || ACell->ContentType != cctNumber) return 0;
  const std::string text = ReadAsText(ACell);
  const char sep =
      FWorkbook ? FWorkbook->FormatSettings().DecimalSeparator : DefaultFormatSettings().DecimalSeparator;
  const size_t p = text.find(sep);
  if (p == std::string::npos) return 0;
  int32_t n = 0;
  for (size_t i = p + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++n;
  return n;
}

int32_t TsWorksheet::GetEffectiveCellFormatIndex(const TCell* ACell) const {
  if (!ACell) return 0;
  // Index 0 stands for "no own format", and only then are the row and after it the column asked.
  if (ACell->FormatIndex != 0) return ACell->FormatIndex;
  const int32_t fmt = GetRowFormatIndex(ACell->Row);
  return fmt != 0 ? fmt : GetColFormatIndex(ACell->Col);
}

PsCellFormat TsWorksheet::GetPointerToEffectiveCellFormat(uint32_t ARow, uint32_t ACol) const {
  int32_t fmt;
  if (const TCell* cell = FindCell(ARow, ACol)) {
    // An existing cell counts with its own index, even 0; row and column are asked only where
    // there is no cell. This method needs a workbook.
    fmt = cell->FormatIndex;
  } else {
    fmt = GetRowFormatIndex(ARow);
    if (fmt == 0) fmt = GetColFormatIndex(ACol);
  }
  return FWorkbook->GetPointerToCellFormat(fmt);
}

TsFont* TsWorksheet::FontOfFormat(int32_t AFormatIndex) const {
  if (!FWorkbook) return nullptr;
  // A negative index, which ReadCellFont passes for a missing cell, and a format whose font is not
  // found both end at the default font.
  if (AFormatIndex >= 0) {
    if (TsFont* font = FWorkbook->GetFont(FWorkbook->GetPointerToCellFormat(AFormatIndex)->FontIndex))
      return font;
  }
  return FWorkbook->GetDefaultFont();
}

TsFont* TsWorksheet::ReadCellFont(const TCell* ACell) const {
  return FontOfFormat(ACell ? ACell->FormatIndex : -1);
}

std::string TsWorksheet::CellAddress(uint32_t ARow, uint32_t ACol) const {
  return GetCellString(ARow, ACol);
}

// ------------------------------------------------ comments, hyperlinks, formulas

PsComment TsWorksheet::FindComment(const TCell* ACell) const {
  // The flag in the cell decides, so the store is searched only for cells that claim a comment. An
  // entry without its flag would never be found here.
  return HasComment(ACell) ? FComments->Find(ACell->Row, ACell->Col) : nullptr;
}

void TsWorksheet::RemoveComment(PCell ACell) {
  if (!HasComment(ACell)) return;
  FComments->DeleteComment(ACell->Row, ACell->Col);
  ACell->Flags.Exclude(cfHasComment);
}

PsHyperlink TsWorksheet::FindHyperlink(const TCell* ACell) const {
  return HasHyperlink(ACell) ? FHyperlinks->Find(ACell->Row, ACell->Col) : nullptr;
}

void TsWorksheet::RemoveHyperlink(PCell ACell) {
  if (!HasHyperlink(ACell)) return;
  FHyperlinks->DeleteHyperlink(ACell->Row, ACell->Col);
  ACell->Flags.Exclude(cfHyperlink);
}

void TsWorksheet::DeleteFormula(PCell ACell) {
  // The formula lock stops only this entry. DeleteCell and EraseCell call DropFormula directly, so
  // a formula goes with its cell even under the lock.
  if (FWorkbook && FWorkbook->FormulaLock() > 0) return;
  DropFormula(ACell);
}

void TsWorksheet::DropFormula(PCell ACell) {
  if (!HasFormula(ACell)) return;
  // The entry is removed while the cell still carries its flag; clearing the flags first would
  // make HasFormula deny a formula that is still stored.
  AccountFormulaChange([&] { FFormulas->DeleteFormula(ACell->Row, ACell->Col); });
  ACell->Flags.Exclude(cfHasFormula);
  ACell->Flags.Exclude(cf3dFormula);
}

// ---------------------------------------------------------------- extent

uint32_t TsWorksheet::GetFirstRowIndex(bool AForce) {
  // NoRowCol means "not known yet". A sheet without cells and row records keeps that value, so
  // each call looks again; as the start for std::min, it has to exceed every real row.
  if (AForce || FFirstRowIndex == NoRowCol) {
    const PCell first = FCells->GetFirstCell();
    uint32_t r = first ? first->Row : NoRowCol;
    if (const TRow* row = FRows->First()) r = std::min(r, row->Row);
    FFirstRowIndex = r;
  }
  return FFirstRowIndex;
}

uint32_t TsWorksheet::GetFirstColIndex(bool AForce) {
  if (AForce || FFirstColIndex == NoRowCol) {
    uint32_t last;
    UsedColSpan(*FCells, *FCols, FFirstColIndex, last);
  }
  return FFirstColIndex;
}

uint32_t TsWorksheet::GetLastRowIndex(bool AForce) {
  if (AForce || FLastRowIndex == NoRowCol) {
    // An empty sheet gives 0, the same as a sheet that uses only its first row, so the result does
    // not tell whether there is any cell.
    uint32_t r = GetLastOccupiedRowIndex();
    if (const TRow* row = FRows->Last()) r = std::max(r, row->Row);
    FLastRowIndex = r;
  }
  return FLastRowIndex;
}

uint32_t TsWorksheet::GetLastColIndex(bool AForce) {
  if (AForce || FLastColIndex == NoRowCol) {
    uint32_t first;
    UsedColSpan(*FCells, *FCols, first, FLastColIndex);
  }
  return FLastColIndex;
}

uint32_t TsWorksheet::GetLastOccupiedRowIndex() const {
  const PCell last = FCells->GetLastCell();
  return last ? last->Row : 0;
}

uint32_t TsWorksheet::GetLastOccupiedColIndex() const {
  uint32_t first, last;
  // The last cell in row order need not lie in the rightmost column, so the span over all cells is
  // asked for.
  FCells->OccupiedColSpan(first, last);
  return last;
}

void TsWorksheet::GetUsedRange(uint32_t& AFirstRow, uint32_t& AFirstCol, uint32_t& ALastRow,
                               uint32_t& ALastCol, bool AForce) {
  // Unforced, the cached values are handed out as they stand: they include row and column records,
  // and can be NoRowCol if nothing has computed them yet.
  if (!AForce) {
    AFirstRow = FFirstRowIndex;
    AFirstCol = FFirstColIndex;
    ALastRow = FLastRowIndex;
    ALastCol = FLastColIndex;
    return;
  }
  const PCell first = FCells->GetFirstCell();
  const PCell last = FCells->GetLastCell();
  AFirstRow = first ? first->Row : 0;
  AFirstCol = first ? first->Col : 0;
  ALastRow = last ? last->Row : 0;
  ALastCol = last ? last->Col : 0;
}

void TsWorksheet::UpdateCaches() {
  // Cells moved: what the conditional formats found belongs to other cells now.
  if (FCFLooks) FCFLooks->Clear();
  GetFirstRowIndex(true);
  GetLastRowIndex(true);
  // One call fills both column caches; the two getters would each work out the whole span.
  UsedColSpan(*FCells, *FCols, FFirstColIndex, FLastColIndex);
}

// Widens the cached span without a search: with rows 2 to 5 cached, a cell in row 8 makes it 2 to
// 8. It never shrinks the span, so after deletions a forced query is needed.
void TsWorksheet::UpdateRowCaches(uint32_t ARow) {
  if (FFirstRowIndex == NoRowCol)
    GetFirstRowIndex(true);
  else
    FFirstRowIndex = std::min(FFirstRowIndex, ARow);
  if (FLastRowIndex == NoRowCol)
    GetLastRowIndex(true);
  else
    FLastRowIndex = std::max(FLastRowIndex, ARow);
}

void TsWorksheet::UpdateColCaches(uint32_t ACol) {
  if (FFirstColIndex == NoRowCol)
    GetFirstColIndex(true);
  else
    FFirstColIndex = std::min(FFirstColIndex, ACol);
  if (FLastColIndex == NoRowCol)
    GetLastColIndex(true);
  else
    FLastColIndex = std::max(FLastColIndex, ACol);
}

// ------------------------------------------------ notifications and properties

void TsWorksheet::ChangedCell(uint32_t ARow, uint32_t ACol) {
  // While a file is read, changes are neither noted nor recalculated nor reported.
  if (Reading()) return;
  TsReportedCell reported{ARow, ACol};
  if (FWorkbook && !FWorkbook->Options().Contains(boIgnoreFormulas)) {
    // Also under the calculation lock of a bulk edit, whose end recalculates what its changes reach.
    FWorkbook->Dependencies().NoteChange(this, ARow, ACol);
    if (FWorkbook->CalculationLock() == 0 && FWorkbook->Options().Contains(boAutoCalc)) {
      // A formula written here gets its result now, and that write reports the cell.
      const TValueScope watch(FReportedCell, &reported);
      FWorkbook->RecalcChangedFormulas();
    }
  }
  // If the recalculation wrote this same cell, its listeners have been told by that write, and a
  // second report would repeat it.
  if (!reported.Told) TellCellListeners(ARow, ACol);
}

void TsWorksheet::TellCellListeners(uint32_t ARow, uint32_t ACol) {
  // Done before the tests below, so changes of look are noted even while reading or with events
  // locked.
  NoteLookChange(ARow, ACol);
  if (FReportedCell && FReportedCell->Row == ARow && FReportedCell->Col == ACol) FReportedCell->Told = true;
  if (Reading()) return;
  if (!NotifyEnabled()) {
    // Under the lock, the change is passed to the workbook instead of being dropped. The font, row
    // and column events below keep no such note.
    if (FWorkbook) FWorkbook->NoteHeldChange(this, ARow, ACol);
  } else if (OnChangeCell) {
    OnChangeCell(this, ARow, ACol);
  }
}

void TsWorksheet::ChangedFont(uint32_t ARow, uint32_t ACol) {
  if (!Reading() && NotifyEnabled() && OnChangeFont) OnChangeFont(this, ARow, ACol);
}

void TsWorksheet::ChangedCol(uint32_t ACol) {
  if (!Reading() && NotifyEnabled() && OnChangeCol) OnChangeCol(this, ACol);
}

void TsWorksheet::ChangedRow(uint32_t ARow) {
  if (!Reading() && NotifyEnabled() && OnChangeRow) OnChangeRow(this, ARow);
}

void TsWorksheet::SetBiDiMode(TsBiDiMode AValue) {
  if (AValue == FBiDiMode) return;
  FBiDiMode = AValue;
  if (FWorkbook) FWorkbook->ChangedWorksheet(this);
}

// Reports the sheet as changed on every call, even if the protection was already in the wanted
// state, unlike the setters around it.
void TsWorksheet::Protect(bool AEnable) {
  if (AEnable)
    FOptions.Include(soProtected);
  else
    FOptions.Exclude(soProtected);
  if (FWorkbook) FWorkbook->ChangedWorksheet(this);
}

void TsWorksheet::SetTabColor(TsColor AColor) {
  if (AColor == FTabColor) return;
  FTabColor = AColor;
  if (FWorkbook) FWorkbook->ChangedWorksheet(this);
}

void TsWorksheet::SetZoomFactor(double AValue) {
  if (AValue == FZoomFactor) return;
  FZoomFactor = AValue;
  // Raised directly, so neither the notification lock nor the reading state holds it back.
  if (OnZoom) OnZoom(this);
}

int32_t TsWorksheet::GetIndex() const {
  // Searched anew on each call, because moving or removing sheets shifts the positions; -1 means
  // that the sheet has no workbook or is not in its list.
  return FWorkbook ? FWorkbook->GetWorksheetIndex(this) : -1;
}

TFormatSettings TsWorksheet::GetFormatSettings() const {
  return FWorkbook ? FWorkbook->FormatSettings() : DefaultFormatSettings();
}

}  // namespace celvane
