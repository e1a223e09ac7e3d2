#pragma once
// The one path of a user's edit: every command that changes a workbook opens a TsSheetEdit for
// its sheet, its target ranges and its kind. The edit refuses what the protection rule keeps,
// holds the workbook's notifications and calculation while it lives, takes the before-image of
// what it will touch, and when it ends recalculates once, records one undo step (none when nothing
// changed) and reports the changed ranges once (TsWorkbook::OnEdited).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/dozUndo.h"
#include "model/edit_images.h"
#include "model/roDadovedirad.h"

namespace celvane {

// The protection rule. A position is locked when its sheet is protected with its cells, and the
// format it reads (the merge base's for a merged position; the row's, the column's or the default
// format for a position without a record) locks it.
bool SheetLocksCells(const TsWorksheet& ASheet);
bool PositionLocked(const TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol);
bool RangesLocked(const TsWorksheet& ASheet, const TsCellRangeArray& ARanges);

class TsSheetEdit {
 public:
  // AName names the step in the Edit menu ("Typing in B3", "Sort").
  TsSheetEdit(TsWorksheet& ASheet, TsCellRangeArray ATargets, TsEditKind AKind, std::string AName);
  // An edit of the workbook's sheets (add, delete, rename, move); ASheet may be nil.
  TsSheetEdit(TsWorkbook& ABook, TsWorksheet* ASheet, std::string AName);
  ~TsSheetEdit();
  TsSheetEdit(const TsSheetEdit&) = delete;
  TsSheetEdit& operator=(const TsSheetEdit&) = delete;

  // False when the rule keeps a target (or, for structure, the sheet; for sheets, the workbook):
  // the caller writes nothing and says why (Refusal).
  bool Allowed() const { return FAllowed; }
  const char* Refusal() const;
  TsWorksheet& Sheet() const { return *FSheet; }
  TsWorkbook& Book() const { return *FBook; }

  // Targets found once the edit runs (a paste's extent): false, with nothing taken, when locked.
  bool AddTargets(const TsCellRangeArray& ARanges);
  // Row heights or column widths of AFirst..ALast.
  void AddRows(uint32_t AFirst, uint32_t ALast);
  void AddCols(uint32_t AFirst, uint32_t ALast);
  // The frozen panes.
  void AddView();
  // The formulas of every sheet, for an edit that re-points references to the cells it moves.
  void AddFormulasElsewhere();

  // The structural edits: the only callers of the sheet's row and column functions. An insert that
  // would push a cell with content (or a comment) past the sheet's last row or column is refused:
  // false, with nothing changed and Refusal saying why.
  bool InsertRows(uint32_t AFirst, uint32_t ACount);
  void DeleteRows(uint32_t AFirst, uint32_t ACount);
  bool InsertCols(uint32_t AFirst, uint32_t ACount);
  void DeleteCols(uint32_t AFirst, uint32_t ACount);
  // The step keeps the order the sort gave and the formula texts it re-pointed, not the cells: open
  // the edit without ARange among its targets. False, with nothing sorted, when a cell is locked.
  bool Sort(const TsSortParams& AParams, const TsCellRange& ARange);
  // Column AFromCol dragged to AToCol; its undo drags it back.
  void MoveCol(uint32_t AFromCol, uint32_t AToCol);
  // ALayout replaces the sheet's page setup; its undo puts the old one back.
  void SetPageLayout(const TsPageLayout& ALayout);

  // Sheet edits; their inverse is recorded.
  TsWorksheet* AddSheet(const std::string& AName);
  void DeleteSheet(TsWorksheet* ASheet);
  void RenameSheet(TsWorksheet* ASheet, const std::string& AName);
  // ASheet moved to AToIndex of the sheet list; its undo moves it back to where it was.
  void MoveSheet(TsWorksheet* ASheet, int32_t AToIndex);
  void SetTabColor(TsWorksheet* ASheet, TsColor AColor);
  // A copy of ASheet under a name of its own, put at AToIndex of the sheet list; its undo removes it.
  TsWorksheet* CopySheet(TsWorksheet* ASheet, int32_t AToIndex);

  // Nothing of this edit becomes a step (what it changed stays, as after a failed write).
  void Discard() { FDiscarded = true; }

 private:
  using TOperation = std::pair<std::function<void(TsWorkbook&)>, std::function<void(TsWorkbook&)>>;
  void Begin(std::string AName);
  void Commit();
  void RecordStep();
  // The edit that records: this one, or the outer one it joined.
  TsSheetEdit& Root();
  // A change with its own inverse, undone after the region images in reverse order.
  void AddOperation(std::function<void(TsWorkbook&)> AUndo, std::function<void(TsWorkbook&)> ARedo,
                    size_t ABytes);
  bool ShiftLines(uint32_t AFirst, uint32_t ACount, bool AIsRow, bool AInsert);

  TsWorkbook* FBook;
  TsWorksheet* FSheet;
  TsEditKind FKind;
  bool FAllowed = true;
  bool FDiscarded = false;
  // Why a command of an allowed edit was refused (an insert with no room); nil while none was.
  const char* FRefused = nullptr;
  // An edit inside another adds to the outer one and records nothing itself.
  TsSheetEdit* FOuter = nullptr;
  // The edit of another sheet that was open when this one began.
  TsSheetEdit* FPrevious = nullptr;
  std::unique_ptr<TsNotificationLockScope> FQuiet;
  std::unique_ptr<TsCalculationLockScope> FCalculation;
  // What the edit changed, reported once at its end.
  TsCellRangeArray FReport;
  // The before-image of the ranges and records the edit touches.
  std::shared_ptr<TsRegionImage> FBefore;
  std::shared_ptr<TsStructureImage> FFormulasBefore;
  std::vector<TOperation> FOperations;
  size_t FOperationBytes = 0;
  std::unique_ptr<TsEditStep> FStep;
  int32_t FUncaught = 0;
};

}  // namespace celvane
