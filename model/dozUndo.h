#pragma once
// A workbook's undo and redo: the steps that finished edits recorded (model/worksheet_edit.h makes
// them), bounded by the bytes they keep. A step names its sheet by index, since a sheet may go
// and come back between an edit and its undo; sheet edits are steps too, so the indexes hold.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/dozTypes.h"

namespace celvane {

class TsWorkbook;
class TsWorksheet;

// What an edit changes, which decides how it is refused and how it is recorded.
enum TsEditKind : uint8_t {
  ekCells,      // contents, with whatever else the cells hold
  ekFormats,    // cell formats and row or column records only
  ekStructure,  // rows and columns inserted, deleted, sorted or sized
  ekSheets      // sheets added, deleted, renamed or moved
};

// One finished edit: how to go back and how to go forward again.
struct TsEditStep {
  std::string Name;
  int32_t SheetIndex = -1;
  TsEditKind Kind = ekCells;
  // What the step changed, reported after it is undone or redone.
  TsCellRangeArray Ranges;
  // The selection and active cell before the edit, shown again after either direction.
  TsCellRangeArray Selection;
  uint32_t ActiveRow = NoRowCol;
  uint32_t ActiveCol = NoRowCol;
  std::function<void(TsWorkbook&)> Undo;
  std::function<void(TsWorkbook&)> Redo;
  size_t Bytes = 0;
};

class TsUndoStack {
 public:
  static constexpr size_t kDefaultByteLimit = size_t(256) << 20;

  bool CanUndo() const { return FPosition > 0; }
  bool CanRedo() const { return FPosition < FSteps.size(); }
  // Empty when there is nothing to undo (redo).
  std::string UndoName() const { return CanUndo() ? FSteps[FPosition - 1]->Name : std::string(); }
  std::string RedoName() const { return CanRedo() ? FSteps[FPosition]->Name : std::string(); }
  // Drops the steps that can be redone, then the oldest ones while the stack keeps more than its limit;
  // a step larger than the limit on its own is kept alone, so that the last edit can always be undone.
  void Push(std::unique_ptr<TsEditStep> AStep);
  // The step undone or redone, nil when there was none.
  const TsEditStep* Undo(TsWorkbook& ABook);
  const TsEditStep* Redo(TsWorkbook& ABook);
  void Clear();

  size_t ByteLimit() const { return FByteLimit; }
  void SetByteLimit(size_t AValue);
  size_t Bytes() const { return FBytes; }
  size_t Count() const { return FSteps.size(); }

  // Where the last save left the stack: undoing or redoing back there leaves nothing unsaved.
  void MarkSaved() { FSavedAt = static_cast<int64_t>(FPosition); }
  bool AtSavePoint() const { return FSavedAt == static_cast<int64_t>(FPosition); }

  // Steps pushed between BeginGroup and the matching EndGroup become one step named AName (edits of
  // several sheets that the user made as one, such as a replace over the workbook).
  void BeginGroup(std::string AName);
  void EndGroup();

  // True while an edit or an undo runs: the changes it makes are the stack's to count.
  bool Busy() const { return FEditDepth > 0 || FReplaying; }
  bool Replaying() const { return FReplaying; }
  // Held by TsSheetEdit.
  int32_t& EditDepth() { return FEditDepth; }

 private:
  const TsEditStep* Replay(TsWorkbook& ABook, bool AUndo);
  void Trim();

  std::vector<std::unique_ptr<TsEditStep>> FSteps;
  size_t FPosition = 0;
  size_t FBytes = 0;
  size_t FByteLimit = kDefaultByteLimit;
  // -1 once the saved state can no longer be reached (its steps were dropped).
  int64_t FSavedAt = 0;
  int32_t FEditDepth = 0;
  bool FReplaying = false;
  int32_t FGroupDepth = 0;
  std::string FGroupName;
  std::vector<std::unique_ptr<TsEditStep>> FGroup;
};

// A group of the stack's steps for as long as the scope lives.
class TsUndoGroupScope {
 public:
  TsUndoGroupScope(TsUndoStack& AStack, std::string AName) : FStack(AStack) {
    FStack.BeginGroup(std::move(AName));
  }
  ~TsUndoGroupScope() { FStack.EndGroup(); }
  TsUndoGroupScope(const TsUndoGroupScope&) = delete;
  TsUndoGroupScope& operator=(const TsUndoGroupScope&) = delete;

 private:
  TsUndoStack& FStack;
};

}  // namespace celvane
