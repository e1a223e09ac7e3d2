#pragma once
// The spreadsheet actions: command objects that change the workbook of one
// host (the workbook source, seen through TsActionHost) and tell from the
// selection and the active cell whether they apply (Enabled) and whether the
// active cell already has what they set (Checked). No Qt here: the main window
// wraps each action in a QAction and runs Update and Execute.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "model/roDadovedirad.h"
#include "model/worksheet_edit.h"

namespace celvane {

// The fault of a typed text, empty when it is fine.
using TsTextCheck = std::function<std::string(const std::string& AText)>;

// What the actions need of the program around them: the model, the cell
// clipboard and the user. The workbook source's adapter implements it in the
// program, a plain fake in tests.
class TsActionHost {
 public:
  virtual ~TsActionHost() = default;
  virtual TsWorkbook* Workbook() const = 0;
  virtual TsWorksheet* Worksheet() const = 0;

  virtual bool CellsOnClipboard() const = 0;
  virtual void CopyCells() = 0;
  virtual void CutCells() = 0;
  virtual void PasteCells(TsCopyOperation AOperation) = 0;
  virtual void SetPendingOperation(TsCopyOperation AOperation, const TsCellRangeArray& ASelection) = 0;
  virtual TsCopyOperation PendingOperation() const = 0;

  virtual void ShowError(const std::string& AMessage) = 0;
  virtual void ShowInfo(const std::string& AMessage) = 0;
  // A question with Yes and No.
  virtual bool Confirm(const std::string& AQuestion) = 0;
  // An input box; false when cancelled.
  virtual bool InputText(const std::string& ACaption, const std::string& APrompt, std::string& AText) = 0;
  // An input box that does not take a text ACheck finds fault with: the fault is said and the text
  // offered again. This one asks anew each time; a window keeps its box open instead.
  virtual bool InputCheckedText(const std::string& ACaption, const std::string& APrompt, std::string& AText,
                                const TsTextCheck& ACheck);
  // The comment window: false when cancelled.
  virtual bool EditCommentText(const std::string& ACaption, std::string& AText) = 0;
};

enum TsCopyMode : uint8_t;

class TsSpreadsheetAction {
 public:
  explicit TsSpreadsheetAction(TsActionHost* ASource = nullptr) : FSource(ASource) {}
  virtual ~TsSpreadsheetAction() = default;
  TsSpreadsheetAction(const TsSpreadsheetAction&) = delete;
  TsSpreadsheetAction& operator=(const TsSpreadsheetAction&) = delete;

  TsActionHost* WorkbookSource() const { return FSource; }
  void SetWorkbookSource(TsActionHost* ASource) { FSource = ASource; }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& AValue) { FCaption = AValue; }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& AValue) { FHint = AValue; }
  // Key names as Qt reads them ("Ctrl+B"); empty for none.
  const std::string& ShortCut() const { return FShortCut; }
  void SetShortCut(const std::string& AValue) { FShortCut = AValue; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AValue) { FEnabled = AValue; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool AValue) { FChecked = AValue; }
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool AValue) { FAutoCheck = AValue; }
  // Actions of one non-zero group show as one radio group.
  uint32_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(uint32_t AValue) { FGroupIndex = AValue; }
  // Whether the action shows a check (a menu entry with a tick, a tool button that stays down).
  virtual bool Checkable() const { return FAutoCheck || FGroupIndex != 0; }
  // The clipboard command the action is (copy, cut or paste), which a text box with the focus takes
  // over from the cells; none for the others.
  virtual std::optional<TsCopyMode> ClipboardCommand() const { return std::nullopt; }

  // Replaces the built-in behaviour (and keeps the action enabled without a target).
  std::function<void(TsSpreadsheetAction* ASender)> OnExecute;

  // The update cycle: Enabled and Checked follow the host's selection and active cell.
  // Enabled is worked out afresh each time, so an action never stays greyed out.
  void Update();
  // The execute cycle: update, invert Checked for auto-check actions, then run
  // when enabled; false when the action was disabled.
  bool Execute();

  virtual bool HandlesTarget() const { return FSource != nullptr; }
  // Without a target the action is disabled unless it has its own OnExecute.
  virtual bool DisableIfNoHandler() const { return true; }
  virtual void UpdateTarget() { FEnabled = HandlesTarget(); }
  virtual void ExecuteTarget() {}

  // The walk over the selection; public so that tests and the main window's
  // commands apply an action to a range of their own.
  virtual void ApplyFormatToCell(PCell ACell);
  virtual void ApplyFormatToRange(const TsCellRange& ARange);
  // Every range of the selection, once the sheet's protection allows it;
  // notifications are held and the controls repaint once afterwards.
  virtual void ApplyFormatToSelection();
  virtual void ExtractFromCell(const TCell* ACell);

 protected:
  TsWorkbook* Workbook() const { return FSource ? FSource->Workbook() : nullptr; }
  TsWorksheet* Worksheet() const { return FSource ? FSource->Worksheet() : nullptr; }
  TsCellRangeArray Selection() const;
  PCell ActiveCell() const;
  // False, with the message shown, when the sheet's protection keeps a position of ARanges.
  bool CheckUnprotected(const TsCellRangeArray& ARanges) const;
  // What the Edit menu calls the action's step: its caption without accelerator and dots.
  virtual std::string StepName() const;
  // The edit of ARanges through the model's one edit path, which also makes it undoable; nil, with
  // the reason shown, when the protection rule refuses it. The change is reported when it goes.
  std::unique_ptr<TsSheetEdit> BeginEdit(const TsCellRangeArray& ARanges, TsEditKind AKind) const;
  // Whether ApplyFormatToCell's result depends on the cell's format alone, so that a
  // large range may map each format once (and whole rows and columns take their records).
  virtual bool FormatOnly() const { return false; }
  // A range too large to visit every position of: only its cells, and the row or
  // column records of the rows or columns it covers whole.
  void ApplyToLargeRange(const TsCellRange& ARange);

 private:
  TsActionHost* FSource;
  std::string FCaption;
  std::string FHint;
  std::string FShortCut;
  bool FEnabled = true;
  bool FChecked = false;
  bool FAutoCheck = false;
  uint32_t FGroupIndex = 0;
};

// Ranges with more positions than this are not walked position by position.
inline constexpr uint64_t kLargeActionRange = uint64_t(1) << 18;
bool IsLargeActionRange(const TsCellRange& ARange);

// ---------------------------------------------------------------- worksheet actions

class TsWorksheetAction : public TsSpreadsheetAction {
 public:
  using TsSpreadsheetAction::TsSpreadsheetAction;
  bool HandlesTarget() const override;
  void UpdateTarget() override;
};

using TsWorksheetNameEvent =
    std::function<void(TsSpreadsheetAction* ASender, TsWorksheet* AWorksheet, std::string& ASheetName)>;

class TsWorksheetAddAction : public TsWorksheetAction {
 public:
  explicit TsWorksheetAddAction(TsActionHost* ASource = nullptr);
  const std::string& NameMask() const { return FNameMask; }
  // Raises unless the mask holds "%d".
  void SetNameMask(const std::string& AValue);
  std::string GetUniqueSheetName() const;
  void ExecuteTarget() override;
  TsWorksheetNameEvent OnGetWorksheetName;

 private:
  std::string FNameMask;
};

class TsWorksheetDeleteAction : public TsWorksheetAction {
 public:
  explicit TsWorksheetDeleteAction(TsActionHost* ASource = nullptr);
  void ExecuteTarget() override;
};

class TsWorksheetRenameAction : public TsWorksheetAction {
 public:
  explicit TsWorksheetRenameAction(TsActionHost* ASource = nullptr);
  void ExecuteTarget() override;
  TsWorksheetNameEvent OnGetWorksheetName;
};

class TsWorksheetZoomAction : public TsWorksheetAction {
 public:
  explicit TsWorksheetZoomAction(TsActionHost* ASource = nullptr);
  int32_t Zoom() const { return FZoom; }
  // Raises for 0.
  void SetZoom(int32_t AValue);
  // Checked while the sheet shows the action's zoom.
  bool Checkable() const override { return true; }
  void UpdateTarget() override;
  void ExecuteTarget() override;

 private:
  int32_t FZoom = 100;
};

// ---------------------------------------------------------------- copy action

enum TsCopyItem : uint8_t { ciFormat, ciValue, ciFormula, ciAll };
enum TsCopyMode : uint8_t { cmBrush, cmCopy, cmCut, cmPaste };
TsCopyOperation CopyOperationOf(TsCopyItem AItem);

class TsCopyAction : public TsSpreadsheetAction {
 public:
  using TsSpreadsheetAction::TsSpreadsheetAction;
  TsCopyItem CopyItem() const { return FCopyItem; }
  void SetCopyItem(TsCopyItem AValue) { FCopyItem = AValue; }
  TsCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TsCopyMode AValue) { FCopyMode = AValue; }
  // The format brush stays checked until the format is pasted.
  bool Checkable() const override { return FCopyMode == cmBrush; }
  std::optional<TsCopyMode> ClipboardCommand() const override;
  void UpdateTarget() override;
  void ExecuteTarget() override;

 private:
  TsCopyItem FCopyItem = ciFormat;
  TsCopyMode FCopyMode = cmBrush;
};

// ---------------------------------------------------------------- cell actions

class TsCellAction : public TsSpreadsheetAction {
 public:
  using TsSpreadsheetAction::TsSpreadsheetAction;
  bool HandlesTarget() const override;
};

// Sets one attribute on the selection; Checked shows whether the active cell has it.
class TsAutoFormatAction : public TsCellAction {
 public:
  using TsCellAction::TsCellAction;
  void UpdateTarget() override;
  void ExecuteTarget() override { ApplyFormatToSelection(); }

 protected:
  // The active cell, or the top-left cell of its merged block.
  const TCell* ActiveFormatCell() const;
  bool FormatOnly() const override { return true; }
};

class TsClearFormatAction : public TsAutoFormatAction {
 public:
  explicit TsClearFormatAction(TsActionHost* ASource = nullptr);
  void ApplyFormatToCell(PCell ACell) override;
};

class TsFontStyleAction : public TsAutoFormatAction {
 public:
  explicit TsFontStyleAction(TsActionHost* ASource = nullptr);
  TsFontStyle FontStyle() const { return FFontStyle; }
  void SetFontStyle(TsFontStyle AValue);
  void ApplyFormatToCell(PCell ACell) override;
  void ExtractFromCell(const TCell* ACell) override;

 private:
  TsFontStyle FFontStyle = fssBold;
};

class TsHorAlignmentAction : public TsAutoFormatAction {
 public:
  explicit TsHorAlignmentAction(TsActionHost* ASource = nullptr);
  TsHorAlignment HorAlignment() const { return FHorAlignment; }
  void SetHorAlignment(TsHorAlignment AValue);
  void ApplyFormatToCell(PCell ACell) override;
  void ExtractFromCell(const TCell* ACell) override;

 private:
  TsHorAlignment FHorAlignment = haDefault;
};

class TsVertAlignmentAction : public TsAutoFormatAction {
 public:
  explicit TsVertAlignmentAction(TsActionHost* ASource = nullptr);
  TsVertAlignment VertAlignment() const { return FVertAlignment; }
  void SetVertAlignment(TsVertAlignment AValue);
  void ApplyFormatToCell(PCell ACell) override;
  void ExtractFromCell(const TCell* ACell) override;

 private:
  TsVertAlignment FVertAlignment = vaDefault;
};

class TsTextRotationAction : public TsAutoFormatAction {
 public:
  explicit TsTextRotationAction(TsActionHost* ASource = nullptr);
  TsTextRotation TextRotation() const { return FTextRotation; }
  void SetTextRotation(TsTextRotation AValue);
  void ApplyFormatToCell(PCell ACell) override;
  void ExtractFromCell(const TCell* ACell) override;

 private:
  TsTextRotation FTextRotation = trHorizontal;
};

class TsWordwrapAction : public TsAutoFormatAction {
 public:
  explicit TsWordwrapAction(TsActionHost* ASource = nullptr);
  bool Wordwrap() const { return Checked(); }
  void SetWordwrap(bool AValue) { SetChecked(AValue); }
  void ApplyFormatToCell(PCell ACell) override;
  void ExtractFromCell(const TCell* ACell) override;
};

using TsNumFormatStrEvent =
    std::function<void(TsSpreadsheetAction* ASender, TsWorkbook* AWorkbook, std::string& ANumFormatStr)>;

class TsNumberFormatAction : public TsAutoFormatAction {
 public:
  explicit TsNumberFormatAction(TsActionHost* ASource = nullptr);
  TsNumberFormat NumberFormat() const { return FNumberFormat; }
  void SetNumberFormat(TsNumberFormat AValue);
  const std::string& NumberFormatString() const { return FNumberFormatString; }
  void SetNumberFormatString(const std::string& AValue);
  void ExecuteTarget() override;
  void ApplyFormatToCell(PCell ACell) override;
  void ExtractFromCell(const TCell* ACell) override;
  // Asked for the format string of nfCustom, starting from the active cell's.
  TsNumFormatStrEvent OnGetNumberFormatString;

 protected:
  // The text format re-types what the cells hold.
  bool FormatOnly() const override { return false; }

 private:
  void UpdateCaption();
  TsNumberFormat FNumberFormat = nfGeneral;
  std::string FNumberFormatString;
  std::string FCustomFormatString;
};

class TsDecimalsAction : public TsAutoFormatAction {
 public:
  explicit TsDecimalsAction(TsActionHost* ASource = nullptr);
  int32_t Delta() const { return FDelta; }
  void SetDelta(int32_t AValue);
  void ApplyFormatToCell(PCell ACell) override;
  void ApplyFormatToRange(const TsCellRange& ARange) override;
  void ExtractFromCell(const TCell* ACell) override;

 protected:
  bool FormatOnly() const override { return false; }

 private:
  int32_t FDelta = 1;
  int32_t FDecimals = 2;
};

class TsCellProtectionAction : public TsAutoFormatAction {
 public:
  explicit TsCellProtectionAction(TsActionHost* ASource = nullptr);
  TsCellProtection Protection() const { return FProtection; }
  void SetProtection(TsCellProtection AValue) { FProtection = AValue; }
  void UpdateTarget() override;
  void ExecuteTarget() override;
  void ApplyFormatToCell(PCell ACell) override;
  void ExtractFromCell(const TCell* ACell) override;

 private:
  bool CellsProtected() const;
  TsCellProtection FProtection = cpLockCell;
};

class TsMergeAction : public TsAutoFormatAction {
 public:
  explicit TsMergeAction(TsActionHost* ASource = nullptr);
  bool Merged() const { return Checked(); }
  void SetMerged(bool AValue) { SetChecked(AValue); }
  void ApplyFormatToRange(const TsCellRange& ARange) override;
  void ExtractFromCell(const TCell* ACell) override;

 protected:
  bool FormatOnly() const override { return false; }
};

// ---------------------------------------------------------------- borders

class TsActionBorders;

class TsActionBorder {
 public:
  explicit TsActionBorder(TsActionBorders* AOwner) : FOwner(AOwner) {}
  TsLineStyle LineStyle() const { return FLineStyle; }
  void SetLineStyle(TsLineStyle AValue);
  // Red in the low byte.
  TsColor Color() const { return FColor; }
  void SetColor(TsColor AValue) { FColor = AValue; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);

 private:
  TsActionBorders* FOwner;
  TsLineStyle FLineStyle = lsThin;
  TsColor FColor = 0;
  bool FVisible = false;
};

enum TsActionBorderIndex : uint8_t {
  abNorth,
  abWest,
  abEast,
  abSouth,
  abDiagUp,
  abDiagDown,
  abInnerHor,
  abInnerVert
};

class TsCellBorderAction;

class TsActionBorders {
 public:
  explicit TsActionBorders(TsCellBorderAction* AOwner);
  TsActionBorder& North() { return Get(abNorth); }
  TsActionBorder& West() { return Get(abWest); }
  TsActionBorder& East() { return Get(abEast); }
  TsActionBorder& South() { return Get(abSouth); }
  TsActionBorder& DiagonalUp() { return Get(abDiagUp); }
  TsActionBorder& DiagonalDown() { return Get(abDiagDown); }
  TsActionBorder& InnerHor() { return Get(abInnerHor); }
  TsActionBorder& InnerVert() { return Get(abInnerVert); }
  TsActionBorder& Get(TsActionBorderIndex AIndex) { return *FBorders[AIndex]; }
  const TsActionBorder& Get(TsActionBorderIndex AIndex) const { return *FBorders[AIndex]; }
  // Caption and hint of the owner from the visible set and its styles.
  void UpdateOwnerCaption();

 private:
  TsCellBorderAction* FOwner;
  std::array<std::unique_ptr<TsActionBorder>, 8> FBorders;
};

// The name a caption shows for a line style; raises for a style it does not know.
std::string LineStyleCaption(TsLineStyle AStyle);

class TsCellBorderAction : public TsCellAction {
 public:
  explicit TsCellBorderAction(TsActionHost* ASource = nullptr);
  TsActionBorders& Borders() { return *FBorders; }
  void ExecuteTarget() override { ApplyFormatToSelection(); }
  void ApplyFormatToRange(const TsCellRange& ARange) override;
  // "Borders", whatever lines the caption names.
  std::string StepName() const override;

 private:
  void ApplyLine(bool AAlongRow, uint32_t AFixed, uint32_t AFrom, uint32_t ATo, TsCellBorder ABorder,
                 const TsActionBorder& AStyle);
  void ApplyBorder(PCell ACell, TsCellBorder ABorder, const TsActionBorder& AStyle);
  std::unique_ptr<TsActionBorders> FBorders;
};

class TsNoCellBordersAction : public TsCellAction {
 public:
  explicit TsNoCellBordersAction(TsActionHost* ASource = nullptr);
  void ExecuteTarget() override { ApplyFormatToSelection(); }
  void ApplyFormatToCell(PCell ACell) override;
  std::string StepName() const override;

 protected:
  bool FormatOnly() const override { return true; }
};

// ---------------------------------------------------------------- comments and hyperlinks

enum TsCellCommentMode : uint8_t { ccmNew, ccmEdit, ccmDelete };

class TsCellCommentAction : public TsCellAction {
 public:
  explicit TsCellCommentAction(TsActionHost* ASource = nullptr);
  TsCellCommentMode Mode() const { return FMode; }
  void SetMode(TsCellCommentMode AValue);
  void UpdateTarget() override;
  void ExecuteTarget() override;
  virtual bool EditComment(const std::string& ACaption, std::string& AText);

 private:
  TsCellCommentMode FMode = ccmNew;
};

enum TsCellHyperlinkMode : uint8_t { chmNew, chmEdit, chmDelete };
using TsCellHyperlinkEvent =
    std::function<void(TsSpreadsheetAction* ASender, const std::string& ACaption, TsHyperlink& AHyperlink)>;

class TsCellHyperlinkAction : public TsCellAction {
 public:
  explicit TsCellHyperlinkAction(TsActionHost* ASource = nullptr);
  TsCellHyperlinkMode Mode() const { return FMode; }
  void SetMode(TsCellHyperlinkMode AValue);
  void UpdateTarget() override;
  void ExecuteTarget() override;
  virtual bool EditHyperlink(const std::string& ACaption, TsHyperlink& AHyperlink);
  TsCellHyperlinkEvent OnHyperlink;

 private:
  TsCellHyperlinkMode FMode = chmNew;
};

// ---------------------------------------------------------------- common dialogs

// A common dialog of the platform as an action owns it: what it shows and returns. The program
// connects the platform's dialog (Run); a dialog without one cannot show and counts as cancelled.
class TsCommonDialog {
 public:
  virtual ~TsCommonDialog() = default;
  // Shown modally; true when confirmed.
  virtual bool Execute() = 0;
};

class TsFontDialog : public TsCommonDialog {
 public:
  TsFont Font;
  // Starts with Font and may change it; false when cancelled. A font name the user did not touch
  // comes back as it was given, not as the family the platform showed for it.
  std::function<bool(TsFont& AFont)> Run;
  bool Execute() override { return Run && Run(Font); }
};

class TsColorDialog : public TsCommonDialog {
 public:
  // Red in the low byte.
  TsColor Color = 0;
  std::function<bool(TsColor& AColor)> Run;
  bool Execute() override { return Run && Run(Color); }
};

enum TsCommonDialogClass : uint8_t { cdcNone, cdcFontDialog, cdcColorDialog };

// Shows its dialog and reports the result: BeforeExecute and the active cell's values first, then
// DoAccept or DoCancel. It stays enabled while no target accepts it.
class TsCommonDialogSpreadsheetAction : public TsSpreadsheetAction {
 public:
  explicit TsCommonDialogSpreadsheetAction(TsActionHost* ASource = nullptr);
  TsCommonDialog* CommonDialog() const { return FDialog.get(); }
  // The result of the dialog's last showing.
  bool ExecuteResult() const { return FExecuteResult; }
  void ExecuteTarget() override;
  bool DisableIfNoHandler() const override { return false; }
  std::function<void(TsSpreadsheetAction* ASender)> BeforeExecute;
  std::function<void(TsSpreadsheetAction* ASender)> OnAccept;
  std::function<void(TsSpreadsheetAction* ASender)> OnCancel;

 protected:
  virtual void DoAccept();
  virtual void DoBeforeExecute();
  virtual void DoCancel();
  virtual TsCommonDialogClass GetDialogClass() const { return cdcNone; }
  // The dialog GetDialogClass names, owned by the action. The constructor of a class that names one
  // calls it: only there does the virtual reach that class.
  virtual void CreateDialog();

 private:
  std::unique_ptr<TsCommonDialog> FDialog;
  bool FExecuteResult = false;
};

// A dialog whose result goes to every cell of the selection.
class TsCommonDialogCellAction : public TsCommonDialogSpreadsheetAction {
 public:
  using TsCommonDialogSpreadsheetAction::TsCommonDialogSpreadsheetAction;

 protected:
  void DoAccept() override;
  void DoBeforeExecute() override;
  bool FormatOnly() const override { return true; }
};

class TsFontDialogAction : public TsCommonDialogCellAction {
 public:
  explicit TsFontDialogAction(TsActionHost* ASource = nullptr);
  TsFontDialog& Dialog() const { return static_cast<TsFontDialog&>(*CommonDialog()); }
  // The name, size and styles the user changed go to each cell, which keeps the rest of its font;
  // cells that end with equal fonts share one new entry of the font list.
  void ApplyFormatToCell(PCell ACell) override;
  void ExtractFromCell(const TCell* ACell) override;

 protected:
  TsCommonDialogClass GetDialogClass() const override { return cdcFontDialog; }
  void DoBeforeExecute() override;

 private:
  // The font the dialog started with, and the new entry of each old font index.
  TsFont FStartFont;
  std::unordered_map<int32_t, int32_t> FMappedFonts;
};

class TsBackgroundColorDialogAction : public TsCommonDialogCellAction {
 public:
  explicit TsBackgroundColorDialogAction(TsActionHost* ASource = nullptr);
  TsColorDialog& Dialog() const { return static_cast<TsColorDialog&>(*CommonDialog()); }
  TsColor BackgroundColor() const { return FBackgroundColor; }
  void ApplyFormatToCell(PCell ACell) override;
  void ExtractFromCell(const TCell* ACell) override;

 protected:
  TsCommonDialogClass GetDialogClass() const override { return cdcColorDialog; }
  void DoBeforeExecute() override;
  void DoAccept() override;

 private:
  TsColor FBackgroundColor = scNotDefined;
};

}  // namespace celvane
