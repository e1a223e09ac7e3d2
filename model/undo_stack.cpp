// The undo stack of a workbook and the replay of its steps.
#include <memory>
#include <utility>

#include "model/dozUndo.h"
#include "model/roDadovedirad.h"
#include "runtime/CounterScope.h"

namespace celvane {

// Takes ownership of the step. While a group is open the step is only collected, and neither the
// position nor the byte count changes until the group ends.
void TsUndoStack::Push(std::unique_ptr<TsEditStep> AStep) {
  if (!AStep) return;
  if (FGroupDepth > 0) {
    FGroup.push_back(std::move(AStep));
    return;
  }
  // A new edit after an undo: the steps that could be redone are gone, and so is a save among them.
  while (FSteps.size() > FPosition) {
    FBytes -= FSteps.back()->Bytes;
    FSteps.pop_back();
  }
  // -1 means that no reachable position is the saved one. With five steps saved at 5 and two
  // undone, the position is 3; the new step replaces steps 4 and 5, so 5 > 3 gives -1.
  if (FSavedAt > static_cast<int64_t>(FPosition)) FSavedAt = -1;
  FBytes += AStep->Bytes;
  FSteps.push_back(std::move(AStep));
  FPosition = FSteps.size();
  Trim();
}

// Groups nest by depth, and only the outermost one gives its name to the step.
void TsUndoStack::BeginGroup(std::string AName) {
  if (FGroupDepth++ == 0) FGroupName = std::move(AName);
}

void TsUndoStack::EndGroup() {
  // An end without a begin is ignored, and an inner end only lowers the depth. From here on the
  // depth is 0, so the Push calls below reach the stack and not the group again.
  if (FGroupDepth == 0 || --FGroupDepth > 0) return;
  std::vector<std::unique_ptr<TsEditStep>> parts = std::move(FGroup);
  FGroup.clear();
  // An empty group leaves no step, and a single part is pushed under its own name instead of the
  // group's.
  if (parts.size() <= 1) {
    if (!parts.empty()) Push(std::move(parts.front()));
    return;
  }
  // The first part's sheet and selection are shown again; undo goes back through the parts in
  // the reverse order of their recording.
  auto step = std::make_unique<TsEditStep>();
  const TsEditStep& first = *parts.front();
  step->Name = FGroupName;
  step->SheetIndex = first.SheetIndex;
  step->Kind = first.Kind;
  step->Ranges = first.Ranges;
  step->Selection = first.Selection;
  step->ActiveRow = first.ActiveRow;
  step->ActiveCol = first.ActiveCol;
  for (const auto& part : parts) step->Bytes += part->Bytes;
  // Both functions below share ownership of the parts, which therefore live as long as either
  // function does.
  auto shared = std::make_shared<std::vector<std::unique_ptr<TsEditStep>>>(std::move(parts));
  step->Undo = [shared](TsWorkbook& ABook) {
    for (size_t i = shared->size(); i-- > 0;) (*shared)[i]->Undo(ABook);
  };
  step->Redo = [shared](TsWorkbook& ABook) {
    for (const auto& part : *shared) part->Redo(ABook);
  };
  Push(std::move(step));
}

// Drops the oldest steps until the bytes fit the limit, but keeps the last one even if it alone
// exceeds it.
void TsUndoStack::Trim() {
  size_t dropped = 0;
  while (FSteps.size() - dropped > 1 && FBytes > FByteLimit) {
    FBytes -= FSteps[dropped]->Bytes;
    ++dropped;
  }
  if (dropped == 0) return;
  FSteps.erase(FSteps.begin(), FSteps.begin() + static_cast<std::ptrdiff_t>(dropped));
  FPosition -= dropped;
  // The saved position moves with the steps. Saved at 3 with two dropped it becomes 1; with four
  // dropped that state can no longer be reached and it becomes -1.
  FSavedAt = FSavedAt >= static_cast<int64_t>(dropped) ? FSavedAt - static_cast<int64_t>(dropped) : -1;
}

void TsUndoStack::SetByteLimit(size_t AValue) {
  FByteLimit = AValue;
  Trim();
}

void TsUndoStack::Clear() {
  FSteps.clear();
  FPosition = 0;
  FBytes = 0;
  // The present state becomes position 0 and counts as the saved one.
  FSavedAt = 0;
}

const TsEditStep* TsUndoStack::Undo(TsWorkbook& ABook) {
  return CanUndo() ? Replay(ABook, true) : nullptr;
}

const TsEditStep* TsUndoStack::Redo(TsWorkbook& ABook) {
  return CanRedo() ? Replay(ABook, false) : nullptr;
}

// FPosition counts the steps in effect: undo takes the step before it, redo the one at it. The
// caller must have checked that this step exists. The returned pointer belongs to the stack and
// holds only until the step is removed.
const TsEditStep* TsUndoStack::Replay(TsWorkbook& ABook, bool AUndo) {
  const TsEditStep& step = *FSteps[AUndo ? FPosition - 1 : FPosition];
  {
    const TValueScope replaying(FReplaying, true);
    // Sheet steps tell the tabs through the sheet events; the others report once, below.
    const TsNotificationLockScope quiet(step.Kind == ekSheets ? nullptr : &ABook);
    {
      const TsCalculationLockScope calculation(&ABook);
      AUndo ? step.Undo(ABook) : step.Redo(ABook);
    }
    // Runs after the calculation lock above is released, and is skipped while an outer lock is
    // still held.
    if (ABook.CalculationLock() == 0 && ABook.Options().Contains(boAutoCalc))
      ABook.RecalcChangedFormulasHeld();
  }
  // Moved only after the replay, so a step that throws leaves the position where it was.
  AUndo ? --FPosition : ++FPosition;
  return &step;
}

bool TsWorkbook::Undo() {
  return ShowReplayed(FUndoStack.Undo(*this));
}

bool TsWorkbook::Redo() {
  return ShowReplayed(FUndoStack.Redo(*this));
}

// Returns false only when there was no step to replay. A step whose sheet index no longer finds a
// sheet still counts as replayed and is reported as a change of the sheets.
bool TsWorkbook::ShowReplayed(const TsEditStep* AStep) {
  if (!AStep) return false;
  TsWorksheet* sheet = GetWorksheetByIndex(AStep->SheetIndex);
  if (!sheet) {
    if (NotificationsEnabled()) ReportEdit(nullptr, {}, ekSheets);
    return true;
  }
  if (FActiveWorksheet != sheet) SelectSheet(sheet);
  if (AStep->ActiveRow != NoRowCol && AStep->ActiveCol != NoRowCol)
    sheet->SelectCell(AStep->ActiveRow, AStep->ActiveCol);
  // Set after the active cell, so the recorded ranges are the last word on the selection.
  sheet->SetSelection(AStep->Selection);
  if (NotificationsEnabled()) ReportEdit(sheet, AStep->Ranges, AStep->Kind);
  return true;
}

}  // namespace celvane
