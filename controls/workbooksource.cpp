/*
 * Holds one workbook and its current sheet, and passes what happens in them to registered
 * listeners. A new or loaded workbook is installed by InternalCreateNewWorkbook, which hooks
 * handlers to the workbook; the sheet's own handlers follow once it is reported as selected. Those
 * handlers update FWorksheet and the modified state and call NotifyListeners, which stays usable
 * when listeners come or go during a notice. Loading reads into a separate workbook first, so the
 * current one is replaced after a successful read. A copy operation can also be left pending here
 * and runs at the next cell selection.
 */
#include <cxxabi.h>

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QInputDialog>
#include <cstdlib>
#include <filesystem>
#include <typeinfo>
#include <utility>

#include "controls/ctrlstrings.h"
#include "controls/dozActions.h"
#include "controls/longmessage.h"
#include "controls/roDadovediradCtrls.h"
#include "model/dozAddress.h"
#include "model/dozReaderWriter.h"
#include "model/strings/dozstrings_io.h"
#include "model/workbook_storedresults.h"
#include "model/worksheet_edit.h"
#include "runtime/CounterScope.h"

namespace celvane {

namespace {

// Names the object's dynamic class, so a derived control appears under its own name. AObject must
// not be null: typeid on a dereferenced null pointer throws std::bad_typeid.
std::string ClassNameOf(const QObject* AObject) {
  const char* raw = typeid(*AObject).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : raw;
  // The demangler returns a malloc buffer that the caller must free. The name already holds a
  // copy, and freeing null after a failed call does nothing.
  std::free(demangled);
  return name;
}

// Casts across from QObject to the listener interface, which is not one of its bases. An object
// without that interface raises an exception carrying AMessage and the class name, so callers pass
// non-null objects.
IsSpreadsheetListener* AsListener(QObject* AObject, const char* AMessage) {
  auto* listener = dynamic_cast<IsSpreadsheetListener*>(AObject);
  if (!listener) throw Exception(Format(AMessage, ClassNameOf(AObject)));
  return listener;
}

}  // namespace

TsWorkbookSource::TsWorkbookSource(QObject* AOwner) : QObject(AOwner) {
  CreateNewWorkbook();
}

TsWorkbookSource::~TsWorkbookSource() {
  // Listeners are detached while the workbook still exists. The size is tested again on each turn
  // because RemoveListener calls into the listener, which may remove further entries.
  for (size_t i = FListeners.size(); i-- > 0;)
    if (i < FListeners.size() && FListeners[i]) RemoveListener(FListeners[i]);
  FListeners.clear();
  FWorksheet = nullptr;
  FFromEncryptedFile = false;
  FWorkbook.reset();
}

// Reads the file whose name was stored beforehand, or starts afresh; either way the workbook made
// by the constructor is replaced if this succeeds.
void TsWorkbookSource::Loaded() {
  if (!FFileName.empty())
    SetFileName(FFileName);
  else
    CreateNewWorkbook();
}

// ---------------------------------------------------------------- properties

TsSpreadsheetFormat TsWorkbookSource::FileFormat() const {
  // Negative IDs all read as sfUser, including the -1 of a new workbook; the exact number stays in
  // FFileFormatID.
  return FFileFormatID < 0 ? sfUser : static_cast<TsSpreadsheetFormat>(FFileFormatID);
}

// sfUser alone does not say which user format is meant, so it stands for the negative ID set last.
void TsWorkbookSource::SetFileFormat(TsSpreadsheetFormat AValue) {
  if (AValue == sfUser)
    SetFileFormatID(FUserFileFormatID);
  else
    SetFileFormatID(AValue);
}

void TsWorkbookSource::SetFileFormatID(TsSpreadFormatID AFormatID) {
  // Checked before either field is written, so a refused ID leaves the former format in place.
  if (AFormatID > sfWikiTable_WikiMedia) throw Exception(rsIllegalFormatID);
  FFileFormatID = AFormatID;
  if (AFormatID < 0) FUserFileFormatID = AFormatID;
}

void TsWorkbookSource::SetFileName(const std::string& AFileName) {
  if (AFileName.empty()) {
    CreateNewWorkbook();
    return;
  }
  try {
    // The ID -1 asks for detection. A new workbook also has -1 as its format ID, so its first load
    // detects the format even with FAutoDetectFormat off. The last argument, -1, leaves the choice
    // of sheet to the workbook.
    LoadFromSpreadsheetFile(AFileName, FAutoDetectFormat ? -1 : FFileFormatID, -1);
  } catch (const ERoDadovediradFileNotFound&) {
    // The user hears where the file was looked for.
    throw Exception(Format(rsFileNotFound, std::filesystem::absolute(AFileName).string()));
  }
  // Reached after a load that did not throw, so a failed one keeps the former name.
  FFileName = AFileName;
}

void TsWorkbookSource::SetOptions(TsWorkbookOptions AValue) {
  // Must be worked out before FOptions is overwritten. Only the step from off to on recalculates;
  // passing the options already held, as InternalCreateNewWorkbook does, leads to no CalcFormulas
  // call here.
  const bool autoCalcOn = AValue.Contains(boAutoCalc) && !FOptions.Contains(boAutoCalc);
  FOptions = AValue;
  if (!FWorkbook) return;
  FWorkbook->SetOptions(AValue);
  if (autoCalcOn) FWorkbook->CalcFormulas();
}

// ---------------------------------------------------------------- workbooks

void TsWorkbookSource::InternalCreateNewWorkbook(std::unique_ptr<TsWorkbook> AWorkbook) {
  // Cleared before the workbook that owns the sheet is destroyed, so nothing that runs meanwhile
  // finds a dangling pointer.
  FWorksheet = nullptr;
  FFromEncryptedFile = false;
  FWorkbook.reset();
  FWorkbook = AWorkbook ? std::move(AWorkbook) : std::make_unique<TsWorkbook>();
  // Counts installations, so a number noted earlier tells whether the workbook has been replaced
  // since.
  ++FWorkbookNumber;
  TsWorkbook* book = FWorkbook.get();
  book->OnOpenWorkbook = [this](TsWorkbook* ASender) { WorkbookOpenedHandler(ASender); };
  book->OnAddWorksheet = [this](TsWorkbook* ASender, TsWorksheet* ASheet) {
    WorksheetAddedHandler(ASender, ASheet);
  };
  book->OnChangeWorksheet = [this](TsWorkbook* ASender, TsWorksheet* ASheet) {
    WorksheetChangedHandler(ASender, ASheet);
  };
  book->OnRemoveWorksheet = [this](TsWorkbook* ASender, int32_t AIndex) {
    WorksheetRemovedHandler(ASender, AIndex);
  };
  book->OnRemovingWorksheet = [this](TsWorkbook* ASender, TsWorksheet* ASheet) {
    WorksheetRemovingHandler(ASender, ASheet);
  };
  book->OnRenameWorksheet = [this](TsWorkbook* ASender, TsWorksheet* ASheet) {
    WorksheetRenamedHandler(ASender, ASheet);
  };
  book->OnSelectWorksheet = [this](TsWorkbook* ASender, TsWorksheet* ASheet) {
    WorksheetSelectedHandler(ASender, ASheet);
  };
  book->UndoStack().SetByteLimit(FUndoByteLimit);
  book->OnEdited = [this](TsWorksheet* ASheet, const TsCellRangeArray& ARanges, TsEditKind AKind) {
    EditedHandler(ASheet, ARanges, AKind);
  };
  SetOptions(FOptions);
}

void TsWorkbookSource::CreateNewWorkbook() {
  FFileName.clear();
  FFileFormatID = -1;
  InternalCreateNewWorkbook(nullptr);
  TsWorksheet* sheet = FWorkbook->AddWorksheet(Format(rsDefaultSheetName, 1));
  FWorksheet = sheet;
  SelectWorksheet(sheet);
  // Reset last, because WorksheetAddedHandler marks the workbook modified when the first sheet is
  // reported.
  FModified = false;
}

void TsWorkbookSource::LoadFromSpreadsheetFile(const std::string& AFileName, TsSpreadFormatID AFormatID,
                                               int32_t AWorksheetIndex) {
  // Only -1 turns detection on. Other negative IDs stand for a particular user format and reach
  // the reader unchanged.
  InternalLoadWorkbook(AFileName, AFormatID == -1, AFormatID, AWorksheetIndex, "");
}

void TsWorkbookSource::InternalLoadWorkbook(const std::string& AFileName, bool AAutoDetect,
                                            TsSpreadFormatID AFormatID, int32_t AWorksheetIndex,
                                            const std::string& APassword) {
  // No handler of ours is installed before the adoption, so the read reports nothing.
  auto book = std::make_unique<TsWorkbook>();
  // With automatic calculation on but FCalcOnLoad off, the file is read without boAutoCalc so that
  // its stored results are not recalculated during the read. Adoption then gives the workbook the
  // full FOptions again.
  const bool keepStored = !FCalcOnLoad && FOptions.Contains(boAutoCalc);
  book->SetOptions(keepStored ? FOptions - TsWorkbookOptions{boAutoCalc} : FOptions);
  book->OnQueryPassword = [this] { return QueryPassword(); };
  // A password handed in counts as asked, since the reader may then have no reason to call
  // QueryPassword, which sets this flag otherwise.
  FPasswordAsked = !APassword.empty();
  // If the read throws, just the local workbook is lost; the current one and its listeners are
  // untouched.
  if (AAutoDetect)
    book->ReadFromFileAutoDetect(AFileName, APassword);
  else
    book->ReadFromFile(AFileName, AFormatID, APassword);
  if (keepStored) KeepStoredResults(*book, LoadCalculates);
  // Only a reader of an encrypted file asks for a password.
  const bool encrypted = FPasswordAsked;
  AdoptWorkbook(std::move(book), AWorksheetIndex);
  // Set after the adoption, because InternalCreateNewWorkbook resets the flag.
  FFromEncryptedFile = encrypted;
}

void TsWorkbookSource::AdoptWorkbook(std::unique_ptr<TsWorkbook> AWorkbook, int32_t AWorksheetIndex) {
  // The raw pointer is taken before AWorkbook is moved from, and stays valid because ownership
  // passes to FWorkbook. A null AWorkbook means the current workbook is announced again.
  TsWorkbook* book = AWorkbook && AWorkbook.get() != FWorkbook.get() ? AWorkbook.get() : FWorkbook.get();
  {
    const TsNotificationLockScope off(book);
    if (book != FWorkbook.get())
      InternalCreateNewWorkbook(std::move(AWorkbook));
    else
      SetOptions(FOptions);
    // The listeners hear of the new workbook, then of the one sheet chosen.
    NotifyListeners({niWorkbook});
    const int32_t count = book->GetWorksheetCount();
    // A negative index takes the workbook's active sheet, or the first if that has no index. One
    // past the end takes the last: index 7 with 3 sheets becomes 2.
    int32_t index = AWorksheetIndex;
    if (index < 0) index = std::max(book->GetWorksheetIndex(book->ActiveWorksheet()), 0);
    if (index >= count) index = count - 1;
    SelectWorksheet(book->GetWorksheetByIndex(index));
  }
  FModified = false;
  // Messages gathered while reading are shown after the lock scope has ended and a sheet is
  // selected, since a message box can keep the user waiting.
  const std::string errors = book->GetErrorMsg();
  if (!errors.empty()) ShowWarning(errors);
}

void TsWorkbookSource::SaveToSpreadsheetFile(const std::string& AFileName, TsSpreadFormatID AFormatID,
                                             bool AOverwriteExisting) {
  if (!FWorkbook) return;
  {
    // A CSV file holds the sheet the user is looking at.
    const TValueScope<int32_t> sheet(CSVParams().SheetIndex,
                                     AFormatID == sfCSV
                                         ? FWorkbook->GetWorksheetIndex(FWorkbook->ActiveWorksheet())
                                         : CSVParams().SheetIndex);
    // The file name, format ID and save point below change only if this returns, so a write that
    // throws leaves the workbook as modified as it was.
    FWorkbook->WriteToFile(AFileName, AFormatID, AOverwriteExisting);
  }
  FFileName = AFileName;
  FFileFormatID = AFormatID;
  FModified = false;
  FWorkbook->UndoStack().MarkSaved();
  // No writer encrypts: the protection is lost, which the user hears once.
  if (FFromEncryptedFile) FWorkbook->AddErrorMsg(rsSavedWithoutPassword);
  // Cleared with the first save, so later saves do not repeat the warning.
  FFromEncryptedFile = false;
  const std::string errors = FWorkbook->GetErrorMsg();
  if (!errors.empty()) ShowWarning(errors);
}

bool TsWorkbookSource::Modified() const {
  // Two records are combined: FModified for changes marked directly, and the undo stack's position
  // for recorded steps. After a save, undoing a step leaves the save point and counts as modified;
  // redoing it returns there.
  return FModified || (FWorkbook && !FWorkbook->UndoStack().AtSavePoint());
}

void TsWorkbookSource::MarkModified() {
  // While the stack is busy the change is left to its save point. Setting FModified then would
  // keep the workbook modified even after undoing back to the saved state, as the flag stays until
  // a save, a load or a new workbook.
  if (!FWorkbook || !FWorkbook->UndoStack().Busy()) FModified = true;
}

void TsWorkbookSource::SetUndoByteLimit(size_t AValue) {
  // Kept here as well, because each new workbook brings its own undo stack and is given this limit
  // on installation.
  FUndoByteLimit = AValue;
  if (FWorkbook) FWorkbook->UndoStack().SetByteLimit(AValue);
}

bool TsWorkbookSource::Undo() {
  // Listeners get the selection notice only when a step was really undone; Redo follows the same
  // rule.
  if (!FWorkbook || !FWorkbook->Undo()) return false;
  NotifyListeners({niSelection});
  return true;
}

bool TsWorkbookSource::Redo() {
  if (!FWorkbook || !FWorkbook->Redo()) return false;
  NotifyListeners({niSelection});
  return true;
}

void TsWorkbookSource::EditedHandler(TsWorksheet* ASheet, const TsCellRangeArray& ARanges, TsEditKind AKind) {
  // Edits on other sheets are not announced. Such a sheet is announced as a whole when it is
  // selected.
  if (!ASheet || ASheet != FWorksheet) return;
  // Rows and columns moved or resized, panes frozen: the grid lays the sheet out afresh.
  const auto wholeSheet = [](const TsCellRange& R) {
    return R.Row1 == 0 && R.Col1 == 0 && R.Row2 >= MaxSheetRow && R.Col2 >= MaxSheetCol;
  };
  if (AKind == ekStructure || std::any_of(ARanges.begin(), ARanges.end(), wholeSheet)) {
    NotifyListeners({niWorksheet});
    return;
  }
  CellsChanged(ARanges);
}

void TsWorkbookSource::CellsChanged(const TsCellRangeArray& ARanges) {
  TsWorksheet* sheet = Worksheet();
  if (!sheet) return;
  // AData is an untyped, non-const pointer, hence the cast. Listeners must treat the array as
  // read-only and not keep it, as it belongs to the caller.
  NotifyListeners({niCellRanges}, const_cast<TsCellRangeArray*>(&ARanges));
  // The active cell is announced whether or not it lies in the changed ranges.
  NotifyListeners({niCell}, sheet->FindCell(sheet->ActiveCellRow(), sheet->ActiveCellCol()));
}

// ---------------------------------------------------------------- messages

void TsWorkbookSource::ShowMessage(const std::string& AMsg, TMessageKind AKind) {
  // The first handler present takes the message: OnMessage with its kind, then OnError without it,
  // and a message box only if neither is set.
  if (OnMessage) {
    OnMessage(AMsg, AKind);
    return;
  }
  if (OnError) {
    OnError(this, AMsg);
    return;
  }
  ShowMessageBox(nullptr, QApplication::applicationName().toStdString(), AMsg, AKind);
}

std::string TsWorkbookSource::QueryPassword() {
  // Tells InternalLoadWorkbook that the file is encrypted, whatever the user answers.
  FPasswordAsked = true;
  QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
  // Restores the cursor on every way out, including an exception from OnQueryPassword; Qt stacks
  // override cursors, so each one set needs its own restore.
  struct TRestore {
    ~TRestore() { QApplication::restoreOverrideCursor(); }
  } restore;
  if (OnQueryPassword) return OnQueryPassword();
  return QInputDialog::getText(nullptr, rsPasswordRequiredCaption, rsPasswordPrompt, QLineEdit::Password)
      .toStdString();
}

// ---------------------------------------------------------------- sheets and cells

void TsWorkbookSource::SelectWorksheet(TsWorksheet* AWorksheet) {
  // Set before SelectSheet, so handlers that run during that call already see the new sheet. With
  // null, the pointer is cleared and neither the workbook nor the listeners are told.
  FWorksheet = AWorksheet;
  if (FWorkbook && AWorksheet) FWorkbook->SelectSheet(AWorksheet);
}

void TsWorkbookSource::SelectCell(uint32_t ARow, uint32_t ACol) {
  if (!FWorksheet) return;
  FWorksheet->SelectCell(ARow, ACol);
  NotifyListeners({niSelection});
}

void TsWorkbookSource::SelectRange(const TsCellRange& ARange) {
  if (!FWorksheet) return;
  FWorksheet->SelectCell(ARange.Row1, ARange.Col1);
  FWorksheet->SetSelection({ARange});
  // Sent after both the active cell and the range are set, so listeners read the finished
  // selection.
  NotifyListeners({niSelection});
}

void TsWorkbookSource::WorkbookOpenedHandler(TsWorkbook* ASender) {
  NotifyListeners({niWorkbook});
  TsWorksheet* sheet = ASender->ActiveWorksheet();
  SelectWorksheet(sheet ? sheet : ASender->GetFirstWorksheet());
}

void TsWorkbookSource::WorksheetAddedHandler(TsWorkbook*, TsWorksheet* ASheet) {
  MarkModified();
  // Sent before the new sheet is selected, so listeners hear of the addition first and of the
  // change of sheet after it.
  NotifyListeners({niWorksheetAdd});
  SelectWorksheet(ASheet);
}

void TsWorkbookSource::WorksheetChangedHandler(TsWorkbook*, TsWorksheet*) {
  MarkModified();
  NotifyListeners({niWorkbook, niWorksheet});
}

void TsWorkbookSource::WorksheetRemovingHandler(TsWorkbook*, TsWorksheet* ASheet) {
  NotifyListeners({niWorksheetRemoving}, ASheet);
}

void TsWorkbookSource::WorksheetRemovedHandler(TsWorkbook* ASender, int32_t ASheetIndex) {
  // Stays null when no sheet is left, or when the current sheet survives but ASheetIndex is
  // negative; FWorksheet is then cleared.
  TsWorksheet* next = nullptr;
  if (ASender->GetWorksheetIndex(FWorksheet) < 0) {
    const int32_t count = ASender->GetWorksheetCount();
    // The sheet that moved into the gap follows, or the last one. Of three sheets, removing the
    // current one at index 1 selects the new index 1; removing it at index 2 leaves a count of 2,
    // so index 1 is chosen.
    if (count > 0) next = ASender->GetWorksheetByIndex(ASheetIndex < count ? ASheetIndex : count - 1);
  } else if (ASheetIndex >= 0) {
    next = FWorksheet;
  }
  // The old sheet may be freed already; nobody may see it from here on.
  FWorksheet = next;
  MarkModified();
  NotifyListeners({niWorksheetRemove});
  SelectWorksheet(next);
}

void TsWorkbookSource::WorksheetRenamedHandler(TsWorkbook*, TsWorksheet* ASheet) {
  MarkModified();
  NotifyListeners({niWorksheetRename}, ASheet);
}

void TsWorkbookSource::WorksheetSelectedHandler(TsWorkbook*, TsWorksheet* ASheet) {
  FWorksheet = ASheet;
  if (!ASheet) {
    NotifyListeners({niWorksheet});
    return;
  }
  // Handlers are attached on selection, so a sheet that has not been selected yet reports nothing
  // through them.
  ASheet->OnChangeCell = [this](TsWorksheet* ASender, uint32_t ARow, uint32_t ACol) {
    CellChangedHandler(ASender, ARow, ACol);
  };
  ASheet->OnChangeCol = [this](TsWorksheet* ASender, uint32_t ACol) { ColChangedHandler(ASender, ACol); };
  ASheet->OnChangeFont = [this](TsWorksheet* ASender, uint32_t ARow, uint32_t ACol) {
    CellFontChangedHandler(ASender, ARow, ACol);
  };
  ASheet->OnChangeRow = [this](TsWorksheet* ASender, uint32_t ARow) { RowChangedHandler(ASender, ARow); };
  ASheet->OnSelectCell = [this](TsWorksheet* ASender, uint32_t ARow, uint32_t ACol) {
    CellSelectedHandler(ASender, ARow, ACol);
  };
  ASheet->OnZoom = [this](TsWorksheet* ASender) { WorksheetZoomHandler(ASender); };
  NotifyListeners({niWorksheet});
  uint32_t row = ASheet->ActiveCellRow();
  uint32_t col = ASheet->ActiveCellCol();
  // Without an active cell, the first one outside the frozen panes is taken: two frozen rows and
  // one frozen column give row 2, column 1, counted from 0.
  if (row == NoRowCol || col == NoRowCol) {
    row = static_cast<uint32_t>(std::max(ASheet->FrozenRows(), 0));
    col = static_cast<uint32_t>(std::max(ASheet->FrozenCols(), 0));
  }
  SelectCell(row, col);
}

void TsWorkbookSource::CellChangedHandler(TsWorksheet*, uint32_t ARow, uint32_t ACol) {
  if (!FWorksheet) return;
  MarkModified();
  NotifyListeners({niCell}, FWorksheet->FindCell(ARow, ACol));
}

void TsWorkbookSource::CellFontChangedHandler(TsWorksheet*, uint32_t ARow, uint32_t ACol) {
  if (!FWorksheet) return;
  MarkModified();
  NotifyListeners({niCell}, FWorksheet->FindCell(ARow, ACol));
  // A font can change the height a row needs, so the row is announced too. Its AData is an index
  // packed by IndexToData and must be decoded, not dereferenced.
  NotifyListeners({niRow}, IndexToData(ARow));
}

void TsWorkbookSource::RowChangedHandler(TsWorksheet*, uint32_t ARow) {
  if (!FWorksheet) return;
  MarkModified();
  NotifyListeners({niRow}, IndexToData(ARow));
}

void TsWorkbookSource::ColChangedHandler(TsWorksheet*, uint32_t ACol) {
  if (!FWorksheet) return;
  MarkModified();
  NotifyListeners({niCol}, IndexToData(ACol));
}

void TsWorkbookSource::CellSelectedHandler(TsWorksheet*, uint32_t ARow, uint32_t ACol) {
  if (!FWorksheet) return;
  // A temporary cell carrying just the position, not the sheet's own cell. It is gone after the
  // notice, so listeners must not keep the pointer.
  TCell active;
  active.Row = ARow;
  active.Col = ACol;
  NotifyListeners({niSelection}, &active);
  if (FPendingOperation != coNone) {
    // Pending while it runs, and done afterwards on every path.
    const TValueScope running(FPendingOperation, std::exchange(FPendingOperation, coNone));
    ExecutePendingOperation();
  }
}

void TsWorkbookSource::WorksheetZoomHandler(TsWorksheet*) {
  if (!FWorksheet) return;
  NotifyListeners({niWorksheetZoom}, FWorksheet);
}

// ---------------------------------------------------------------- listeners

void TsWorkbookSource::AddListener(QObject* AListener) {
  // An object already listed is not added twice, so it hears each notice once.
  for (const QPointer<QObject>& entry : FListeners)
    if (entry == AListener) return;
  FListeners.emplace_back(AListener);
}

void TsWorkbookSource::RemoveListener(QObject* AListener) {
  for (size_t i = FListeners.size(); i-- > 0;) {
    if (FListeners[i] != AListener) continue;
    // During a notice the entry is only emptied. Erasing entry 0 while the loop stands at 1 would
    // move entry 2 to 1, and the loop would go on at 2 and skip it.
    if (FNotifyDepth > 0)
      FListeners[i] = nullptr;
    else
      FListeners.erase(FListeners.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // The listener is told after its entry is gone, and also when it was not in the list.
  if (AListener) AsListener(AListener, rsNotPreparedForListening)->RemoveWorkbookSource();
}

void TsWorkbookSource::NotifyListeners(TsNotificationItems AChangedItems, void* AData) {
  // The count is fixed at the start, so a listener added during this notice waits for the next
  // one.
  const size_t count = FListeners.size();
  const TCounterScope depth(FNotifyDepth);
  for (size_t i = 0; i < count && i < FListeners.size(); ++i) {
    QObject* entry = FListeners[i];
    // An entry is null if it was removed during a notice or if its object was destroyed, which
    // QPointer notices by itself.
    if (!entry) continue;
    AsListener(entry, rsNotPreparedToBeListener)->ListenerNotification(AChangedItems, AData);
  }
  // This call's own scope still counts, so 1 means the outermost notice. Inner ones leave the
  // empty entries alone, because an outer loop is still stepping through the list.
  if (FNotifyDepth > 1) return;
  for (size_t i = FListeners.size(); i-- > 0;)
    if (!FListeners[i]) FListeners.erase(FListeners.begin() + static_cast<std::ptrdiff_t>(i));
}

// ---------------------------------------------------------------- pending copy

void TsWorkbookSource::SetPendingOperation(TsCopyOperation AOperation, const TsCellRangeArray& ASelection) {
  // Nothing is copied yet; CellSelectedHandler starts the operation when the next cell is
  // selected.
  FPendingSelection = ASelection;
  FPendingOperation = AOperation;
}

void TsWorkbookSource::ExecutePendingOperation() {
  if (!FWorksheet || FPendingSelection.empty()) return;
  TsWorksheet* sheet = FWorksheet;
  // The first range's top left corner lands on the active cell, and the other ranges keep their
  // distance to it. A source starting at row 1, column 1 with the active cell at row 5, column 4
  // moves by 4 rows and 3 columns. Signed 64-bit values allow moves up and left.
  const int64_t dRow = int64_t(sheet->ActiveCellRow()) - FPendingSelection[0].Row1;
  const int64_t dCol = int64_t(sheet->ActiveCellCol()) - FPendingSelection[0].Col1;
  // Destinations may reach above or left of the sheet; those positions are skipped.
  struct TArea {
    int64_t Row1, Col1, Row2, Col2;
  };
  std::vector<TArea> src;
  std::vector<TArea> dest;
  for (const TsCellRange& r : FPendingSelection) {
    src.push_back({r.Row1, r.Col1, r.Row2, r.Col2});
    dest.push_back({r.Row1 + dRow, r.Col1 + dCol, r.Row2 + dRow, r.Col2 + dCol});
  }
  // Every source is compared with every destination, since a write into one range could change
  // cells that another has yet to supply.
  for (const TArea& s : src)
    for (const TArea& d : dest)
      if (!(s.Col1 > d.Col2 || s.Col2 < d.Col1 || s.Row1 > d.Row2 || s.Row2 < d.Row1)) {
        ShowError(rsSourceDestOverlapping);
        AbortSelection();
        return;
      }
  // A brush stroke onto a locked cell of a protected sheet changes nothing.
  TsCellRangeArray targets;
  // Limited to the sheet before the casts, as a negative value would wrap to a huge unsigned one:
  // rows -1 to 1 become 0 to 1.
  for (const TArea& d : dest)
    targets.push_back({uint32_t(std::max<int64_t>(d.Row1, 0)), uint32_t(std::max<int64_t>(d.Col1, 0)),
                       uint32_t(std::clamp<int64_t>(d.Row2, 0, NoRowCol - 1)),
                       uint32_t(std::clamp<int64_t>(d.Col2, 0, NoRowCol - 1))});
  // Stays in scope until the function ends, so it spans all the writes below.
  const TsSheetEdit edit(*sheet, targets, FPendingOperation == coCopyFormat ? ekFormats : ekCells,
                         FPendingOperation == coCopyFormat ? rsStepFormat : rsStepPaste);
  if (!edit.Allowed()) {
    ShowInfo(edit.Refusal());
    AbortSelection();
    return;
  }
  for (size_t i = 0; i < src.size(); ++i) {
    for (int64_t r = 0; r <= src[i].Row2 - src[i].Row1; ++r) {
      for (int64_t c = 0; c <= src[i].Col2 - src[i].Col1; ++c) {
        const int64_t toRow = dest[i].Row1 + r;
        const int64_t toCol = dest[i].Col1 + c;
        // NoRowCol is the mark for no position, so the highest index written is one below it.
        if (toRow < 0 || toCol < 0 || toRow >= NoRowCol || toCol >= NoRowCol) continue;
        const PCell from = sheet->FindCell(uint32_t(src[i].Row1 + r), uint32_t(src[i].Col1 + c));
        const PCell to = sheet->GetCell(uint32_t(toRow), uint32_t(toCol));
        switch (FPendingOperation) {
          case coCopyFormat:
            sheet->CopyFormat(from, to, sheet);
            break;
          case coCopyValue:
            sheet->CopyValue(from, to);
            break;
          case coCopyFormula:
            sheet->CopyFormula(from, to, sheet);
            break;
          case coCopyCell:
            sheet->CopyCell(from, to, sheet);
            break;
          case coNone:
            break;
        }
      }
    }
  }
}

// ---------------------------------------------------------------- link of a control

bool TsSourceLink::Attach(QObject* AListener, TsWorkbookSource* ASource) {
  // False tells the caller that the source is unchanged and nothing was done.
  if (ASource == FSource) return false;
  TsWorkbookSource* old = FSource;
  FSource = ASource;
  if (old) {
    // RemoveListener calls the listener's RemoveWorkbookSource. FSource already holds the new
    // source by then, and FDetaching marks that call as part of this switch.
    const TValueScope detaching(FDetaching, true);
    old->RemoveListener(AListener);
  }
  if (FSource) FSource->AddListener(AListener);
  return true;
}

}  // namespace celvane
