#pragma once
// The workbook and its worksheets: the sheet list with its events and locks,
// and per sheet the cells, rows and columns, merged ranges, selection and the
// other stores that every control and file format goes through.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/chart/dozChart.h"
#include "model/dozCFLook.h"
#include "model/dozClasses.h"
#include "model/dozConditionalFormat.h"
#include "model/dozDefinedNames.h"
#include "model/dozLineEdit.h"
#include "model/dozLineOrder.h"
#include "model/dozPageLayout.h"
#include "model/dozTypes.h"
#include "model/dozUndo.h"
#include "model/dozUnreadParts.h"
#include "model/html/dozHTMLUtils.h"
#include "model/images/dozImages.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/Utf8.h"
#include "runtime/Variant.h"

namespace celvane {

class TsSheetEdit;

enum TsFormulaDialect : uint8_t;
class TsEvaluationContext;
class TsNumberArrayPool;
class TsRandomSource;
class TsDependencyIndex;
struct TsExpressionResult;

enum TsWorkbookIOState : uint8_t { iosIdle, iosReading, iosWriting };

// The one fixing operation of the formulas: AParam1 is the sheet being deleted.
enum TsFormulaFixOperation : uint8_t { ffoDeletedSheet };

using TsCellEvent = std::function<void(TsWorksheet* ASender, uint32_t ARow, uint32_t ACol)>;
using TsColEvent = std::function<void(TsWorksheet* ASender, uint32_t ACol)>;
using TsRowEvent = std::function<void(TsWorksheet* ASender, uint32_t ARow)>;
using TsSheetNotifyEvent = std::function<void(TsWorksheet* ASender)>;
using TsCellCompareEvent =
    std::function<void(TsWorksheet* ASender, PCell ACell1, PCell ACell2, int32_t& AResult)>;
using TsCellFullCompareEvent = std::function<void(TsWorksheet* ASender, PCell ACell1, PCell ACell2,
                                                  const TsSortKey& ASortKey, int32_t& AResult)>;
using TsWorksheetWriteCellDataEvent = std::function<void(TsWorksheet* ASender, uint32_t ARow, uint32_t ACol,
                                                         TVariant& AValue, PCell& AStyleCell)>;

using TsWorkbookEvent = std::function<void(TsWorkbook* ASender)>;
using TsSheetEvent = std::function<void(TsWorkbook* ASender, TsWorksheet* AWorksheet)>;
using TsSheetIndexEvent = std::function<void(TsWorkbook* ASender, int32_t ASheetIndex)>;
using TsReadCellDataEvent =
    std::function<void(TsWorkbook* ASender, uint32_t ARow, uint32_t ACol, PCell ADataCell)>;

class TsWorksheet : public TsBasicWorksheet {
 public:
  TsWorksheet();
  ~TsWorksheet() override;

  // Validated like a new sheet's name; rebuilds the formula texts and reports the rename.
  void SetName(const std::string& AName) override;

  TsWorkbook* Workbook() const { return FWorkbook; }

  TsCells& Cells() { return *FCells; }
  const TsCells& Cells() const { return *FCells; }
  TsComments& Comments() { return *FComments; }
  const TsComments& Comments() const { return *FComments; }
  TsDefinedNames& DefinedNames() { return *FDefinedNames; }
  const TsDefinedNames& DefinedNames() const { return *FDefinedNames; }
  TsMergedCells& MergedCells() { return *FMergedCells; }
  const TsMergedCells& MergedCells() const { return *FMergedCells; }
  TsHyperlinks& Hyperlinks() { return *FHyperlinks; }
  const TsHyperlinks& Hyperlinks() const { return *FHyperlinks; }
  TsFormulas& Formulas() { return *FFormulas; }
  const TsFormulas& Formulas() const { return *FFormulas; }
  TsWorksheetImages& Images() { return FImages; }
  const TsWorksheetImages& Images() const { return FImages; }
  TsRowRecords& Rows() { return *FRows; }
  const TsRowRecords& Rows() const { return *FRows; }
  TsColRecords& Cols() { return *FCols; }
  const TsColRecords& Cols() const { return *FCols; }
  TsPageLayout& PageLayout() { return *FPageLayout; }
  const TsPageLayout& PageLayout() const { return *FPageLayout; }

  // ------------------------------------------------------------ cell store
  PCell AddCell(uint32_t ARow, uint32_t ACol);
  // AddCell for a reader that knows the new cell's format: the row and column
  // records are not looked up.
  PCell AddCellWithFormat(uint32_t ARow, uint32_t ACol, int32_t AFormatIndex);
  PCell FindCell(uint32_t ARow, uint32_t ACol) const { return FCells->FindCell(ARow, ACol); }
  PCell GetCell(uint32_t ARow, uint32_t ACol);
  uint32_t GetCellCount() const { return static_cast<uint32_t>(FCells->Count()); }
  PCell FindNextCellInRow(uint32_t ARow, uint32_t ACol);
  PCell FindNextCellInCol(uint32_t ARow, uint32_t ACol);
  void RemoveAndFreeCell(uint32_t ARow, uint32_t ACol) { FCells->DeleteCell(ARow, ACol); }
  void DeleteCell(PCell ACell);
  void EraseCell(PCell ACell, bool AKeepFormat = false);

  // ------------------------------------------------------------ readers
  std::string ReadAsText(const TCell* ACell) const;
  std::string ReadAsTextAt(uint32_t ARow, uint32_t ACol) const { return ReadAsText(FindCell(ARow, ACol)); }
  std::string ReadAsTextWithSettings(const TCell* ACell, const TFormatSettings& AFormatSettings) const;
  // Whether ReadAsText shows every number (NaN aside) of a cell with format
  // AFormatIndex as FloatToStr does, so a writer may skip the format machinery.
  bool ShowsNumbersAsFloatToStr(int32_t AFormatIndex) const;
  double ReadAsNumber(const TCell* ACell) const;
  double ReadAsNumberAt(uint32_t ARow, uint32_t ACol) const { return ReadAsNumber(FindCell(ARow, ACol)); }
  bool ReadNumericValue(const TCell* ACell, double& AValue) const;
  int32_t GetDisplayedDecimals(const TCell* ACell) const;
  // The formula text (without "=") as rendered by the parse tree; the stored text when there is none.
  std::string ReadFormulaAsString(const TCell* ACell, bool ALocalized = false) const;
  int32_t GetEffectiveCellFormatIndex(const TCell* ACell) const;
  PsCellFormat GetPointerToEffectiveCellFormat(uint32_t ARow, uint32_t ACol) const;
  // The font of the cell's format, the default font when there is none.
  TsFont* ReadCellFont(const TCell* ACell) const;
  std::string CellAddress(uint32_t ARow, uint32_t ACol) const;

  // ------------------------------------------------------------ cell writers
  // Each does nothing for a nil cell (argument checks come first and raise even then).
  void WriteText(PCell ACell, std::string_view AText, const TsRichTextParams& ARichTextParams = {});
  // The same for a text held as a cell text already: a shared one is shared by the cell, not copied.
  void WriteText(PCell ACell, const TsCellText& AText);
  // A formula result stored in a file as an empty text: the cell holds that
  // text as its value, where WriteText with "" leaves the cell empty.
  void WriteEmptyTextResult(PCell ACell);
  PCell WriteText(uint32_t ARow, uint32_t ACol, const std::string& AText,
                  const TsRichTextParams& ARichTextParams = {}) {
    return WriteTextAt(ARow, ACol, AText, ARichTextParams);
  }
  PCell WriteTextAt(uint32_t ARow, uint32_t ACol, const std::string& AText,
                    const TsRichTextParams& ARichTextParams = {});
  void WriteNumber(PCell ACell, double ANumber);
  PCell WriteNumber(uint32_t ARow, uint32_t ACol, double ANumber);
  // Raises for the date/time and currency kinds before the cell is touched.
  void WriteNumberWithFormat(PCell ACell, double ANumber, TsNumberFormat ANumFormat, uint8_t ADecimals = 2,
                             int32_t AMinIntDigits = 1);
  PCell WriteNumberWithFormat(uint32_t ARow, uint32_t ACol, double ANumber, TsNumberFormat ANumFormat,
                              uint8_t ADecimals = 2, int32_t AMinIntDigits = 1);
  void WriteNumberWithFormatString(PCell ACell, double ANumber, TsNumberFormat ANumFormat,
                                   const std::string& AFormatString);
  PCell WriteNumberWithFormatString(uint32_t ARow, uint32_t ACol, double ANumber, TsNumberFormat ANumFormat,
                                    const std::string& AFormatString);
  void WriteCurrency(PCell ACell, double AValue, TsNumberFormat ANumFormat, const std::string& AFormatString);
  PCell WriteCurrency(uint32_t ARow, uint32_t ACol, double AValue, TsNumberFormat ANumFormat,
                      const std::string& AFormatString);
  // -1 and "?" take the workbook's settings.
  void WriteCurrencyWithSymbol(PCell ACell, double AValue, TsNumberFormat ANumFormat = nfCurrency,
                               int32_t ADecimals = -1, const std::string& ACurrencySymbol = "?",
                               int32_t APosCurrFormat = -1, int32_t ANegCurrFormat = -1);
  PCell WriteCurrencyWithSymbol(uint32_t ARow, uint32_t ACol, double AValue,
                                TsNumberFormat ANumFormat = nfCurrency, int32_t ADecimals = -1,
                                const std::string& ACurrencySymbol = "?", int32_t APosCurrFormat = -1,
                                int32_t ANegCurrFormat = -1);
  void WriteDateTime(PCell ACell, double AValue);
  PCell WriteDateTime(uint32_t ARow, uint32_t ACol, double AValue);
  void WriteDateTimeWithFormat(PCell ACell, double AValue, TsNumberFormat ANumFormat,
                               const std::string& AFormatStr = "");
  PCell WriteDateTimeWithFormat(uint32_t ARow, uint32_t ACol, double AValue, TsNumberFormat ANumFormat,
                                const std::string& AFormatStr = "");
  void WriteBoolValue(PCell ACell, bool AValue);
  PCell WriteBoolValue(uint32_t ARow, uint32_t ACol, bool AValue);
  void WriteErrorValue(PCell ACell, TsErrorValue AValue);
  PCell WriteErrorValue(uint32_t ARow, uint32_t ACol, TsErrorValue AValue);
  void WriteBlank(PCell ACell, bool AKeepFormula = false);
  PCell WriteBlank(uint32_t ARow, uint32_t ACol, bool AKeepFormula = false);

  // ------------------------------------------------------------ typed input
  // What the user typed, classified and written with the matching writer; never raises.
  void WriteCellValueAsString(PCell ACell, const std::string& AValue);
  PCell WriteCellValueAsStringAt(uint32_t ARow, uint32_t ACol, const std::string& AValue);
  void WriteCellValueAsStringWithSettings(PCell ACell, std::string_view AValue,
                                          const TFormatSettings& AFormatSettings);

  // ------------------------------------------------------------ comments, hyperlinks, formulas
  bool HasComment(const TCell* ACell) const { return ACell && ACell->Flags.Contains(cfHasComment); }
  PsComment FindComment(const TCell* ACell) const;
  void RemoveComment(PCell ACell);
  std::string ReadComment(const TCell* ACell) const;
  // An empty text removes the comment.
  void WriteComment(PCell ACell, const std::string& AText, const std::string& AAuthor = {});
  PCell WriteCommentAt(uint32_t ARow, uint32_t ACol, const std::string& AText,
                       const std::string& AAuthor = {});
  PsHyperlink FindHyperlink(const TCell* ACell) const;
  void RemoveHyperlink(PCell ACell);
  // Needs a cell: a record with the cell's position and empty texts when it has no link.
  TsHyperlink ReadHyperlink(const TCell* ACell) const;
  // An empty target removes the link.
  void WriteHyperlink(PCell ACell, const std::string& ATarget, const std::string& ATooltip = "");
  PCell WriteHyperlinkAt(uint32_t ARow, uint32_t ACol, const std::string& ATarget,
                         const std::string& ATooltip = "");
  // A link that a file holds on a position: unlike a link the user adds, it
  // puts no text into a cell that holds none.
  PCell WriteFileHyperlinkAt(uint32_t ARow, uint32_t ACol, const std::string& ATarget,
                             const std::string& ATooltip = "");
  // Nothing under the workbook's formula lock; the cell's content stays.
  void DeleteFormula(PCell ACell);
  // Evaluates one formula and writes its result into its cell, in a
  // calculation of its own or as part of AContext's.
  void CalcFormula(PsFormula AFormula);
  void CalcFormula(PsFormula AFormula, TsEvaluationContext& AContext);
  // Writes a formula's result into its cell: sets the content, keeps the
  // formula and tells the cell's listeners once; nothing when the cell shows
  // that result already. What depends on the cell is left to the calculation.
  void WriteResult(PCell ACell, const TsExpressionResult& AResult);
  // The formula's tree, parsed from its text on first use; raises what the parser raises.
  void EnsureFormulaParser(TsFormula& AFormula);
  void CalcFormulas();
  // The changes of the formula store made for one cell whose change report
  // follows (a formula written, copied or deleted); the dependency index
  // trusts these and starts anew after any other change of the store.
  uint64_t AccountedFormulaChanges() const { return FAccountedFormulaChanges; }

  // ------------------------------------------------------------ formulas
  // AFormula in the Excel A1 dialect unless ALocalized or AR1C1 (relative to the
  // cell); stored as the canonical A1 text. An empty text deletes the formula.
  void WriteFormula(PCell ACell, std::string_view AFormula, bool ALocalized = false, bool AR1C1 = false);
  PCell WriteFormulaAt(uint32_t ARow, uint32_t ACol, std::string_view AFormula, bool ALocalized = false,
                       bool AR1C1 = false);
  // A formula typed for the cell at (ARow, ACol): the localized text as typed, starting with
  // "=", parsed with the workbook's names. Raises the parser's message; the editors show it and keep
  // the text, and WriteParsedFormula stores the tree without a second parse.
  TsFormulaParserPtr ParseTypedFormula(uint32_t ARow, uint32_t ACol, std::string_view AFormula);
  // Stores a tree ParseTypedFormula made for ACell's position.
  void WriteParsedFormula(PCell ACell, TsFormulaParserPtr AParser);
  // Without "="; empty for a cell without formula entry.
  std::string ReadFormula(const TCell* ACell) const;
  // The formula rendered in ADialect, R1C1 relative to the cell; empty
  // without formula, the stored text when that does not parse.
  std::string ReadFormulaInDialect(const TCell* ACell, TsFormulaDialect ADialect) const;
  // A null AFormula deletes the cell's formula.
  void AttachFormula(PCell ACell, PsFormula AFormula);
  // Relative references are rebased by the offset between the cells. AToCell is a
  // cell of this sheet, AFromCell one of AFromSheet (this sheet when nil), which
  // may lie in another workbook.
  void CopyFormula(PCell AFromCell, PCell AToCell, TsWorksheet* AFromSheet);
  void CopyFormulaAt(PCell AFromCell, uint32_t ARow, uint32_t ACol, TsWorksheet* AFromSheet = nullptr);
  // Empty without a formula; with ADestCell relative references come out rebased to it.
  TsRPNFormula BuildRPNFormula(PCell ACell, PCell ADestCell = nullptr);
  // A tree of AText for a formula at (ARow, ACol), apart from the stored
  // formulas; nullptr when the text does not parse.
  TsFormulaParserPtr ParseStoredFormula(uint32_t ARow, uint32_t ACol, const std::string& AText);
  // A file's formula that the engine cannot take, kept as the file's text in
  // ADialect (see TsFormula::Kept); the cell keeps its content.
  void KeepFormula(PCell ACell, std::string_view AText, TsFormulaDialect ADialect);
  // The cell's formula when it is kept as a file's text, else nullptr.
  const TsFormula* KeptFormula(const TCell* ACell) const;
  // The text of the cell's kept formula in ADialect: its own text in its own
  // dialect, else the text carried over with the references, separators and
  // function names of ADialect, without a calculation; empty when there is no
  // kept formula or it does not parse. AUndefinedName (when given) tells
  // whether it uses a name that the sheet and the workbook do not define.
  std::string KeptFormulaInDialect(const TCell* ACell, TsFormulaDialect ADialect,
                                   bool* AUndefinedName = nullptr) const;

  // ------------------------------------------------------------ cell format attributes
  // Readers take a nil cell and give the default; writers do nothing for nil.
  // A writer commits a changed copy of the cell's format through AddCellFormat.
  void ReadCellFormat(const TCell* ACell, TsCellFormat& AFormat) const;
  TsUsedFormattingFields ReadUsedFormatting(const TCell* ACell) const;
  TsColor ReadBackgroundColor(const TCell* ACell) const;
  TsColor ReadFormatBackgroundColor(int32_t AFormatIndex) const;
  TsBiDiMode ReadBiDiMode(const TCell* ACell) const;
  TsCellBorders ReadCellBorders(const TCell* ACell) const;
  TsCellBorderStyle ReadCellBorderStyle(const TCell* ACell, TsCellBorder ABorder) const;
  TsCellProtections ReadCellProtection(const TCell* ACell) const;
  TsHorAlignment ReadHorAlignment(const TCell* ACell) const;
  TsVertAlignment ReadVertAlignment(const TCell* ACell) const;
  TsTextRotation ReadTextRotation(const TCell* ACell) const;
  bool ReadWordwrap(const TCell* ACell) const;
  int32_t ReadCellFontIndex(const TCell* ACell) const;
  void ReadNumFormat(const TCell* ACell, TsNumberFormat& ANumFormat, std::string& ANumFormatStr) const;
  bool GetNumberFormatAttributes(const TCell* ACell, uint8_t& ADecimals, std::string& ACurrencySymbol) const;

  void WriteBorders(PCell ACell, TsCellBorders ABorders);
  void WriteHorAlignment(PCell ACell, TsHorAlignment AValue);
  void WriteVertAlignment(PCell ACell, TsVertAlignment AValue);
  void WriteTextRotation(PCell ACell, TsTextRotation AValue);
  void WriteWordwrap(PCell ACell, bool AValue);
  void WriteCellProtection(PCell ACell, TsCellProtections AValue);
  void WriteFontIndex(PCell ACell, int32_t AFontIndex);
  // The font index, -1 for a nil cell.
  int32_t WriteFont(PCell ACell, const std::string& AFontName, float AFontSize, TsFontStyles AFontStyle,
                    TsColor AFontColor, TsFontPosition APosition = fpNormal);
  int32_t WriteFontStyle(PCell ACell, TsFontStyles AStyle);
  int32_t WriteFontStyleAt(uint32_t ARow, uint32_t ACol, TsFontStyles AStyle);
  void WriteBackground(PCell ACell, TsFillStyle AStyle, TsColor APatternColor, TsColor ABgColor);
  void WriteBackgroundColor(PCell ACell, TsColor AColor);
  PCell WriteBackgroundColorAt(uint32_t ARow, uint32_t ACol, TsColor AColor);
  // The index of format AFormatIndex with that background; no cell changes.
  int32_t ChangeBackground(int32_t AFormatIndex, TsFillStyle AStyle, TsColor APatternColor, TsColor ABgColor);
  void WriteCellFormat(PCell ACell, int32_t AFormatIndex);
  void WriteCellFormatRecord(PCell ACell, const TsCellFormat& AFormat);
  // An empty ANumFormatStr builds the kind's text from the workbook's settings.
  void WriteNumberFormat(PCell ACell, TsNumberFormat ANumFormat, const std::string& ANumFormatStr = "");
  void WriteDateTimeFormat(PCell ACell, TsNumberFormat ANumFormat, const std::string& ANumFormatStr = "");
  void WriteDecimals(PCell ACell, uint8_t ADecimals);
  void WriteFractionFormat(PCell ACell, bool AMixedFraction, int32_t ANumeratorDigits,
                           int32_t ADenominatorDigits);

  // ------------------------------------------------------------ extent (cached)
  uint32_t GetFirstRowIndex(bool AForce = false);
  uint32_t GetFirstColIndex(bool AForce = false);
  uint32_t GetLastRowIndex(bool AForce = false);
  uint32_t GetLastColIndex(bool AForce = false);
  uint32_t GetLastOccupiedRowIndex() const;
  uint32_t GetLastOccupiedColIndex() const;
  void GetUsedRange(uint32_t& AFirstRow, uint32_t& AFirstCol, uint32_t& ALastRow, uint32_t& ALastCol,
                    bool AForce = false);
  void UpdateCaches();

  // ------------------------------------------------------------ notifications and properties
  void ChangedCell(uint32_t ARow, uint32_t ACol);
  void ChangedFont(uint32_t ARow, uint32_t ACol);
  void ChangedCol(uint32_t ACol);
  void ChangedRow(uint32_t ARow);

  TsBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TsBiDiMode AValue);
  void Protect(bool AEnable);
  TsColor TabColor() const { return FTabColor; }
  void SetTabColor(TsColor AColor);
  double ZoomFactor() const { return FZoomFactor; }
  void SetZoomFactor(double AValue);
  uint32_t TopRow() const { return FTopRow; }
  uint32_t LeftCol() const { return FLeftCol; }
  void SetTopLeftCell(uint32_t ARow, uint32_t ACol) {
    FTopRow = ARow;
    FLeftCol = ACol;
  }
  int32_t GetIndex() const;
  TFormatSettings GetFormatSettings() const;

  uint32_t ActiveCellRow() const { return FActiveCellRow; }
  uint32_t ActiveCellCol() const { return FActiveCellCol; }
  int32_t FrozenCols() const { return FFrozenCols; }
  void SetFrozenCols(int32_t AValue) { FFrozenCols = AValue; }
  int32_t FrozenRows() const { return FFrozenRows; }
  void SetFrozenRows(int32_t AValue) { FFrozenRows = AValue; }
  TsSortParams& SortParams() { return FSortParams; }
  const TsSortParams& SortParams() const { return FSortParams; }
  TsCryptoInfo& CryptoInfo() { return FCryptoInfo; }
  const TsCryptoInfo& CryptoInfo() const { return FCryptoInfo; }
  uint32_t VirtualColCount() const { return FVirtualColCount; }
  void SetVirtualColCount(uint32_t AValue) { FVirtualColCount = AValue; }
  uint32_t VirtualRowCount() const { return FVirtualRowCount; }
  void SetVirtualRowCount(uint32_t AValue) { FVirtualRowCount = AValue; }

  // ------------------------------------------------------------ merged cells
  void MergeCells(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2);
  void MergeCellsFromString(std::string_view ARangeText);
  void UnmergeCells(uint32_t ARow, uint32_t ACol);
  static bool IsMerged(const TCell* ACell) { return ACell && ACell->Flags.Contains(cfMerged); }
  PCell FindMergeBase(const TCell* ACell) const;
  // By position, so that a writer's copy of a cell (a formula saved as its value) is its range's base too.
  bool IsMergeBase(const TCell* ACell) const;
  bool FindMergedRange(const TCell* ACell, uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2,
                       uint32_t& ACol2) const;
  bool InSameMergedRange(const TCell* ACell1, const TCell* ACell2) const;

  // ------------------------------------------------------------ conditional formats
  // Each adds a rule to the format over ARanges (one range, or several sharing
  // the format) and returns its index in the workbook's list (-1 when an icon
  // set is refused or no range is given); no cell is made, no change signal.
  int32_t WriteConditionalCellFormat(const TsCFRanges& ARanges, TsCFCondition ACondition,
                                     int32_t AFormatIndex);
  int32_t WriteConditionalCellFormatOperand(const TsCFRanges& ARanges, TsCFCondition ACondition,
                                            const TVariant& AOperand, int32_t AFormatIndex);
  int32_t WriteConditionalCellFormatOperands(const TsCFRanges& ARanges, TsCFCondition ACondition,
                                             const TVariant& AOperand1, const TVariant& AOperand2,
                                             int32_t AFormatIndex);
  int32_t WriteTwoColorRange(const TsCFRanges& ARanges, TsColor AStartColor, TsCFValueKind AStartKind,
                             double AStartValue, TsColor AEndColor, TsCFValueKind AEndKind, double AEndValue);
  int32_t WriteThreeColorRange(const TsCFRanges& ARanges, TsColor AStartColor, TsCFValueKind AStartKind,
                               double AStartValue, TsColor ACenterColor, TsCFValueKind ACenterKind,
                               double ACenterValue, TsColor AEndColor, TsCFValueKind AEndKind,
                               double AEndValue);
  int32_t WriteDataBars(const TsCFRanges& ARanges, TsColor ABarColor, TsCFValueKind AStartKind,
                        double AStartValue, TsCFValueKind AEndKind, double AEndValue,
                        bool AHideValue = false);
  int32_t WriteIconSetTwoThresholds(const TsCFRanges& ARanges, TsCFIconSet AIconSet,
                                    TsCFValueKind AValueKind1, double AValue1, TsCFValueKind AValueKind2,
                                    double AValue2, bool AHideValue = false, bool AReverse = false);
  int32_t WriteIconSetThreeThresholds(const TsCFRanges& ARanges, TsCFIconSet AIconSet,
                                      TsCFValueKind AValueKind1, double AValue1, TsCFValueKind AValueKind2,
                                      double AValue2, TsCFValueKind AValueKind3, double AValue3,
                                      bool AHideValue = false, bool AReverse = false);
  int32_t WriteIconSetFourThresholds(const TsCFRanges& ARanges, TsCFIconSet AIconSet,
                                     TsCFValueKind AValueKind1, double AValue1, TsCFValueKind AValueKind2,
                                     double AValue2, TsCFValueKind AValueKind3, double AValue3,
                                     TsCFValueKind AValueKind4, double AValue4, bool AHideValue = false,
                                     bool AReverse = false);
  // The indexes into the workbook's list of the conditional formats covering
  // the position, ascending, each once per rule (TCell::ConditionalFormatIndex).
  std::vector<int32_t> ConditionalFormatIndexAt(uint32_t ARow, uint32_t ACol) const;
  // What the conditional formats that hold for the position make of its look, and which of the
  // rules covering it hold there (model/dozCFLook.h): worked out once, kept until an edit reaches
  // what the rules read.
  TsCFLook ReadConditionalLook(uint32_t ARow, uint32_t ACol);
  std::vector<TsCFRuleAt> ConditionalRulesAt(uint32_t ARow, uint32_t ACol);
  TsCFLookCache& ConditionalLooks();
  // Called by AddCell for every new cell: a cell born inside a large merged
  // range gets the merge flag the range's existing cells carry.
  void InheritCoveringRanges(PCell ACell);
  // For row and column insertion and deletion: call after the cells have moved.
  // Adjusts this sheet's conditional-format ranges.
  void ConditionalFormatsInsertedRowOrCol(uint32_t AIndex, bool AIsRow);
  void ConditionalFormatsDeletedRowOrCol(uint32_t AIndex, bool AIsRow);

  // ------------------------------------------------------------ selection
  void SelectCell(uint32_t ARow, uint32_t ACol);
  void ClearSelection() { FSelection.clear(); }
  void SetSelection(const TsCellRangeArray& ASelection) { FSelection = ASelection; }
  TsCellRangeArray GetSelection() const { return FSelection; }
  int32_t GetSelectionCount() const { return static_cast<int32_t>(FSelection.size()); }
  int32_t GetSelectionRangeIndexOfActiveCell() const;
  std::string GetSelectionAsString() const;
  void DeleteSelection();
  void EraseSelection(bool AKeepFormat = false);

  // ------------------------------------------------------------ rows and columns
  PRow FindRow(uint32_t ARow) const { return FRows->Find(ARow); }
  PCol FindCol(uint32_t ACol) const { return FCols->Find(ACol); }
  PCol FindFirstCol() const { return FCols->First(); }
  PRow GetRow(uint32_t ARow);
  PCol GetCol(uint32_t ACol);
  PRow AddRow(uint32_t ARow);
  PCol AddCol(uint32_t ACol);
  void RemoveRow(uint32_t ARow) { FRows->Remove(ARow); }
  void RemoveCol(uint32_t ACol) { FCols->Remove(ACol); }
  void RemoveAllRows() { FRows->Clear(); }
  void RemoveAllCols() { FCols->Clear(); }
  void WriteRowInfo(uint32_t ARow, const TRow& AData);
  void WriteColInfo(uint32_t ACol, const TCol& AData);
  void WriteRowFormatIndex(uint32_t ARow, int32_t AFormatIndex);
  void WriteColFormatIndex(uint32_t ACol, int32_t AFormatIndex);
  int32_t GetRowFormatIndex(uint32_t ARow) const;
  int32_t GetColFormatIndex(uint32_t ACol) const;
  bool HasRowFormats() const;
  bool HasColFormats() const;
  static bool IsDefaultRow(const TRow* ARowRecord);
  static bool IsDefaultCol(const TCol* AColRecord);
  TsFont* ReadRowFont(const TRow* ARowRecord) const;
  TsFont* ReadColFont(const TCol* AColRecord) const;
  uint32_t GetCellCountInRow(uint32_t ARow);
  bool IsEmptyRow(uint32_t ARow) const { return FCells->GetFirstCellOfRow(ARow) == nullptr; }

  float GetRowHeight(uint32_t ARow, TsSizeUnits AUnits) const;
  float GetColWidth(uint32_t ACol, TsSizeUnits AUnits) const;
  TsRowHeightType GetRowHeightType(uint32_t ARow) const;
  TsColWidthtype GetColWidthType(uint32_t ACol) const;
  void WriteRowHeight(uint32_t ARow, float AHeight, TsSizeUnits AUnits,
                      TsRowHeightType AHeightType = rhtCustom);
  void WriteColWidth(uint32_t ACol, float AWidth, TsSizeUnits AUnits, TsColWidthtype AWidthType = cwtCustom);
  float ReadDefaultRowHeight(TsSizeUnits AUnits) const;
  float ReadDefaultColWidth(TsSizeUnits AUnits) const;
  void WriteDefaultRowHeight(float AValue, TsSizeUnits AUnits);
  void WriteDefaultColWidth(float AValue, TsSizeUnits AUnits);
  // Sizes in workbook units.
  float CalcAutoRowHeight(uint32_t ARow) const;
  float CalcRowHeight(uint32_t ARow) const;

  bool RowHidden(uint32_t ARow) const;
  bool ColHidden(uint32_t ACol) const;
  void HideRow(uint32_t ARow);
  void HideCol(uint32_t ACol);
  void ShowRow(uint32_t ARow);
  void ShowCol(uint32_t ACol);

  void AddPageBreakToRow(uint32_t ARow);
  void AddPageBreakToCol(uint32_t ACol);
  bool IsPageBreakRow(uint32_t ARow) const;
  bool IsPageBreakCol(uint32_t ACol) const;
  void RemovePageBreakFromRow(uint32_t ARow);
  void RemovePageBreakFromCol(uint32_t ACol);

  // The source is AFromSheet, or this sheet when it is nil.
  void CopyRow(uint32_t AFromRow, uint32_t AToRow, TsWorksheet* AFromSheet = nullptr);
  void CopyCol(uint32_t AFromCol, uint32_t AToCol, TsWorksheet* AFromSheet = nullptr);

  // Where a drawn object of the given size (workbook units) anchored at
  // (ARow, ACol) with offsets ends, and where it starts in sheet coordinates.
  void CalcDrawingExtent(double AWidth, double AHeight, uint32_t& ARow, uint32_t& ACol, uint32_t& ARow2,
                         uint32_t& ACol2, double AOffsetY, double AOffsetX, double& ARowOffset2,
                         double& AColOffset2, double& AX, double& AY);

  // ------------------------------------------------------------ copy and move
  // AToCell is a cell of this sheet, AFromCell one of AFromSheet (this sheet when
  // nil). A cell of another workbook brings its fonts and formats into this one;
  // store flags (merged, comment, hyperlink) are rebuilt from what the source really has.
  void CopyCell(PCell AFromCell, PCell AToCell, TsWorksheet* AFromSheet);
  // The source is AFromSheet, or this sheet when it is nil; the destination is created even without source.
  PCell CopyCellAt(uint32_t AFromRow, uint32_t AFromCol, uint32_t AToRow, uint32_t AToCol,
                   TsWorksheet* AFromSheet = nullptr);
  // The cells as for CopyCell.
  void CopyFormat(PCell AFromCell, PCell AToCell, const TsWorksheet* AFromSheet);
  void CopyValue(PCell AFromCell, PCell AToCell);
  void MoveCell(PCell ACell, uint32_t AToRow, uint32_t AToCol);
  // The cells of ARanges moved as one block ADeltaRow rows down and ADeltaCol columns right, onto ATo
  // (this sheet or another of the workbook): what the block covers at the destination goes, merged
  // ranges move whole, the moved formulas keep referring to the cells they did, and every formula
  // that referred to a moved cell follows it. The block must land on the sheet. No undo step:
  // MoveCells (model/worksheet_move.h) is the user's edit.
  void MoveBlock(const TsCellRangeArray& ARanges, TsWorksheet& ATo, int64_t ADeltaRow, int64_t ADeltaCol);

  // ------------------------------------------------------------ insert and delete
  // ACount rows or columns inserted or deleted at AFirst in one step: every key
  // and reference moves once, and only the formulas whose ranges the edit
  // changed are recalculated. AReport, when given, learns which formula texts
  // were rewritten (TsLineEditReport).
  void InsertRows(uint32_t AFirst, uint32_t ACount, TsLineEditReport* AReport = nullptr) {
    ShiftLines({AFirst, ACount, true, false}, AReport);
  }
  void DeleteRows(uint32_t AFirst, uint32_t ACount, TsLineEditReport* AReport = nullptr) {
    ShiftLines({AFirst, ACount, true, true}, AReport);
  }
  void InsertCols(uint32_t AFirst, uint32_t ACount, TsLineEditReport* AReport = nullptr) {
    ShiftLines({AFirst, ACount, false, false}, AReport);
  }
  void DeleteCols(uint32_t AFirst, uint32_t ACount, TsLineEditReport* AReport = nullptr) {
    ShiftLines({AFirst, ACount, false, true}, AReport);
  }
  void ShiftLines(const TsLineEdit& AEdit, TsLineEditReport* AReport = nullptr);
  void InsertRow(uint32_t ARow) { InsertRows(ARow, 1); }
  void InsertCol(uint32_t ACol) { InsertCols(ACol, 1); }
  void DeleteRow(uint32_t ARow) { DeleteRows(ARow, 1); }
  void DeleteCol(uint32_t ACol) { DeleteCols(ACol, 1); }
  void InsertRowOrCol(uint32_t AIndex, bool AIsRow);
  void DeleteRowOrCol(uint32_t AIndex, bool AIsRow);
  void MoveCol(uint32_t AFromCol, uint32_t AToCol);

  // ------------------------------------------------------------ sorting
  // Returns the order it gave the rows (columns), empty when none moved; AMoved, when given, learns
  // the formulas it moved with their places and texts before.
  TsLineOrder Sort(const TsSortParams& ASortParams, uint32_t ARowFrom, uint32_t AColFrom, uint32_t ARowTo,
                   uint32_t AColTo, std::vector<TsMovedFormula>* AMoved = nullptr);
  // Moves the items of a rectangle as AOrder says. Formulas move like copies, their relative
  // references following them, and AMoved learns their texts before; ATexts instead gives each
  // moved formula the text it is to have at its new place (the one it had before a sort).
  void ApplyLineOrder(const TsLineOrder& AOrder, std::vector<TsMovedFormula>* AMoved = nullptr,
                      const std::vector<TsMovedFormula>* ATexts = nullptr);
  int32_t CompareRowsOrCols(uint32_t AIndex1, uint32_t AIndex2);
  int32_t CompareCells(PCell ACell1, PCell ACell2, const TsSortKey& ASortKey) const;
  void ExchangeRowsOrCols(bool AColumns, uint32_t AIndex1, uint32_t AIndex2, uint32_t AFrom, uint32_t ATo);
  void ExchangeCells(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2);
  bool HasMergedCellsInRange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) const;

  // ------------------------------------------------------------ images and charts
  int32_t WriteImage(uint32_t ARow, uint32_t ACol, int32_t AIndex, double AOffsetX, double AOffsetY,
                     double AScaleX, double AScaleY, double ARotation) {
    return FImages.WriteImage(ARow, ACol, AIndex, AOffsetX, AOffsetY, AScaleX, AScaleY, ARotation);
  }
  int32_t GetImageCount() const { return FImages.GetImageCount(); }
  TsImage GetImage(int32_t AIndex) const { return FImages.GetImage(AIndex); }
  TsImage* GetPointerToImage(int32_t AIndex) const { return FImages.GetPointerToImage(AIndex); }
  void RemoveImage(int32_t AIndex) { FImages.RemoveImage(AIndex); }
  void RemoveAllImages() { FImages.RemoveAllImages(); }
  // Column widths and row heights in workbook units, as the image placement needs them.
  TsGridSizes GetImageGrid() const;
  void CalcImageCell(double AX, double AY, double AWidth, double AHeight, uint32_t& ARow, uint32_t& ACol,
                     double& ARowOffs, double& AColOffs) const;
  void CalcImageCellAndScale(int32_t AIndex, double AX, double AY, double AWidth, double AHeight,
                             uint32_t& ARow, uint32_t& ACol, double& ARowOffs, double& AColOffs,
                             double& AScaleX, double& AScaleY) const;
  void CalcImageExtent(int32_t AIndex, uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2,
                       double& ARowOffs1, double& AColOffs1, double& ARowOffs2, double& AColOffs2, double& AX,
                       double& AY, double& AWidth, double& AHeight);
  // The grid taken once, for a reader or writer that places many drawings:
  // the calls above each take it anew.
  TsDrawingGrid GetDrawingGrid() const { return TsDrawingGrid(GetImageGrid()); }
  void CalcImageExtent(const TsDrawingGrid& AGrid, int32_t AIndex, uint32_t& ARow1, uint32_t& ACol1,
                       uint32_t& ARow2, uint32_t& ACol2, double& ARowOffs1, double& AColOffs1,
                       double& ARowOffs2, double& AColOffs2, double& AX, double& AY, double& AWidth,
                       double& AHeight) const;

  // Nil for a sheet outside a workbook.
  TsChart* WriteChart(double AWidth, double AHeight, uint32_t ARow, uint32_t ACol, double AOffsetX,
                      double AOffsetY);
  int32_t GetChartCount() const;
  void RemoveCharts();

  // ------------------------------------------------------------ events
  TsCellEvent OnChangeCell;
  TsCellEvent OnChangeFont;
  TsColEvent OnChangeCol;
  TsRowEvent OnChangeRow;
  TsSheetNotifyEvent OnZoom;
  TsCellCompareEvent OnCompareCells;
  TsCellFullCompareEvent OnFullCompareCells;
  TsCellEvent OnSelectCell;
  TsWorksheetWriteCellDataEvent OnWriteCellData;

 private:
  friend class TsWorkbook;

  // Sizes in workbook units from/to AUnits through the workbook.
  double ToUnits(double AValue, TsSizeUnits AUnits) const;
  double FromUnits(double AValue, TsSizeUnits AUnits) const;
  bool Reading() const;
  bool NotifyEnabled() const;
  // One cell of MoveBlock to (AToRow, AToCol) of ATo, its formula text as it stands; the references
  // are the block's to fix.
  void TransferCell(PCell ACell, TsWorksheet& ATo, uint32_t AToRow, uint32_t AToCol);
  // The cell's formula goes whatever the formula lock says: for a cell that is deleted, emptied or
  // overwritten whole, where a formula left behind would come back on the next calculation.
  void DropFormula(PCell ACell);
  // Both WriteText forms: AShared, when given, is the cell text AText views.
  void StoreText(PCell ACell, std::string_view AText, const TsRichTextParams& ARichTextParams,
                 const TsCellText* AShared);
  // The text content StoreText and WriteResult give a cell, without a formula change or a report.
  void SetTextContent(PCell ACell, std::string_view AText, const TsRichTextParams& ARichTextParams,
                      const TsCellText* AShared);
  // The link of WriteHyperlink, without the report; false when the empty target removed the link.
  bool StoreHyperlink(PCell ACell, const std::string& ATarget, const std::string& ATooltip,
                      bool AShowTarget = true);
  // The cell-change event, raised unless the workbook reads a file or notifications are off.
  void TellCellListeners(uint32_t ARow, uint32_t ACol);
  // The formulas of the workbook after AEdit of this sheet (worksheet_lineformulas.cpp); those whose
  // values may have changed go to ADirty.
  void ShiftFormulaLines(const TsLineEdit& AEdit, bool AWithFormulas, TsLineEditReport* AReport,
                         std::vector<TsShiftedFormula>& ADirty);
  void FormatInsertedLines(const TsLineEdit& AEdit);
  // The cell ChangedCell reports, while the recalculation it starts runs: a result written
  // there tells the listeners already, and ChangedCell then does not tell them again.
  struct TsReportedCell {
    uint32_t Row;
    uint32_t Col;
    bool Told = false;
  };
  // The font of a cell format, the default font for -1 or a font outside the list.
  TsFont* FontOfFormat(int32_t AFormatIndex) const;
  // A row's height in workbook units as its largest font of APoints makes it
  // (0 for none), and as CalcRowHeight gives it with that automatic height.
  float FontPointsToRowHeight(float APoints) const;
  float RowHeightWithAuto(uint32_t ARow, float AAutoHeight) const;
  void UpdateRowCaches(uint32_t ARow);
  void UpdateColCaches(uint32_t ACol);
  // The tree a kept formula is calculated with, apart from the stored formula:
  // that of an OpenDocument text whose references into other files read #REF!;
  // nullptr for the others, which keep their values.
  TsFormulaParserPtr KeptFormulaTree(const TsFormula& AFormula);
  // The tree and canonical text of a formula written at (ARow, ACol). A text
  // that does not parse raises, or while a file is read or written is logged
  // and gives false.
  bool ParseFormulaForWrite(uint32_t ARow, uint32_t ACol, std::string_view AFormula, bool ALocalized,
                            bool AR1C1, TsFormulaParserPtr& AParser, std::string& AText);
  void StoreFormula(PCell ACell, std::string AText, TsFormulaParserPtr AParser);
  // A formula whose text is AText, the text last stored in its column, whose shared tree serves it.
  void StoreServedFormula(PCell ACell, const TsFormulaText& AText);
  // Runs AChange on the formula store and counts what it changed there as accounted for.
  template <typename F>
  void AccountFormulaChange(F AChange) {
    const uint64_t before = FFormulas->ChangeCount();
    AChange();
    FAccountedFormulaChanges += FFormulas->ChangeCount() - before;
  }
  // Every formula without a tree gets one from its text, so that a fix of
  // references or sheet names reaches it; a text that does not parse keeps none.
  void ParseFormulaTexts();
  void SetMergedFlags(const TsCellRange& ARange, bool AMerged);
  // The steps of Sort. The items (rows, or columns) From .. To are sorted, each across
  // CrossFrom .. CrossTo.
  struct TsSortSpan {
    bool ByRows = true;
    uint32_t From = 0, To = 0, CrossFrom = 0, CrossTo = 0;
  };
  // The last row (or column) where any store has an entry; false when none has one.
  bool LastSortItem(bool AByRows, uint32_t& ALast) const;
  // The items in their sorted order, each counted from From: item AOrder[k] goes to From + k.
  std::vector<uint32_t> SortOrder(const TsSortSpan& ASpan);
  // A formula moved to AToKey gets the text (and tree) of its new place: AText's when given, or
  // its own re-pointed there; AMoved learns its place and text before.
  void MoveSortedFormula(TsFormula& AFormula, uint64_t AToKey, const TsMovedFormula* AText,
                         std::vector<TsMovedFormula>* AMoved);
  // More positions than it is sensible to create cells for.
  static bool IsLargeRange(const TsCellRange& ARange);
  // The workbook's objects; an empty list for a sheet outside a workbook.
  const TsEmbeddedObjList& EmbeddedObjects() const;

  TsWorkbook* FWorkbook = nullptr;
  std::unique_ptr<TsCells> FCells;
  std::unique_ptr<TsComments> FComments;
  std::unique_ptr<TsDefinedNames> FDefinedNames;
  std::unique_ptr<TsMergedCells> FMergedCells;
  std::unique_ptr<TsHyperlinks> FHyperlinks;
  std::unique_ptr<TsFormulas> FFormulas;
  TsWorksheetImages FImages;
  std::unique_ptr<TsRowRecords> FRows;
  std::unique_ptr<TsColRecords> FCols;
  uint32_t FActiveCellRow = NoRowCol;
  uint32_t FActiveCellCol = NoRowCol;
  uint32_t FTopRow = 0;
  uint32_t FLeftCol = 0;
  TsCellRangeArray FSelection;
  int32_t FFrozenCols = 0;
  int32_t FFrozenRows = 0;
  uint32_t FFirstRowIndex = NoRowCol;
  uint32_t FFirstColIndex = NoRowCol;
  uint32_t FLastRowIndex = NoRowCol;
  uint32_t FLastColIndex = NoRowCol;
  float FDefaultColWidth = 0;
  float FDefaultRowHeight = 0;
  TsSortParams FSortParams;
  TsBiDiMode FBiDiMode = bdDefault;
  TsCryptoInfo FCryptoInfo;
  std::unique_ptr<TsPageLayout> FPageLayout;
  uint32_t FVirtualColCount = 0;
  uint32_t FVirtualRowCount = 0;
  double FZoomFactor = 1.0;
  TsColor FTabColor = scNotDefined;
  // Set once a large merged range was written here, so that new cells of other
  // sheets skip the lookup in InheritCoveringRanges.
  bool FHasLargeRanges = false;
  uint64_t FAccountedFormulaChanges = 0;
  TsReportedCell* FReportedCell = nullptr;
  // The sheet's conditional formats by position, built again when the workbook's list changed.
  mutable TsCFRangeIndex FCFIndex;
  mutable uint64_t FCFIndexStamp = UINT64_MAX;
  // Made when a look is first asked for.
  std::unique_ptr<TsCFLookCache> FCFLooks;
  // A value changed: the looks that read it here or on another sheet go.
  void NoteLookChange(uint32_t ARow, uint32_t ACol);
};

class TsWorkbook : public TsBasicWorkbook, public IsHTMLFontSource {
 public:
  TsWorkbook();
  ~TsWorkbook() override;

  // Empties the workbook before a read; options, units, format settings and events stay.
  void RemoveAllData();

  // ------------------------------------------------------------ sheets
  TsWorksheet* AddWorksheet(const std::string& AName, bool AReplaceDupName = false);
  bool ValidWorksheetName(std::string& AName, bool AReplaceDupName = false) const;
  TsWorksheet* GetFirstWorksheet() const { return GetWorksheetByIndex(0); }
  TsWorksheet* GetWorksheetByIndex(int32_t AIndex) const;
  // Unicode case-insensitive, like every comparison of sheet names.
  TsWorksheet* GetWorksheetByName(std::string_view AName) const;
  int32_t GetWorksheetIndexByName(std::string_view AName) const;
  int32_t GetWorksheetCount() const { return static_cast<int32_t>(FWorksheets.size()); }
  int32_t GetWorksheetIndex(const TsWorksheet* ASheet) const;
  void SelectSheet(TsWorksheet* ASheet);
  TsWorksheet* ActiveWorksheet() const { return FActiveWorksheet; }
  void RemoveWorksheet(TsWorksheet* ASheet);
  void RemoveAllWorksheets();
  void ChangedWorksheet(TsWorksheet* ASheet);
  // A copy of ASheet (of this or another workbook) added under its name; nil for nil.
  TsWorksheet* CopyWorksheetFrom(TsWorksheet* ASheet, bool AReplaceDupName = false);
  // The sheet at AFromIndex goes to AToIndex; the names' sheet indexes follow.
  void MoveWorksheet(int32_t AFromIndex, int32_t AToIndex);

  // ------------------------------------------------------------ edits and their undo
  // The steps of the edits made through TsSheetEdit (model/worksheet_edit.h); a workbook read from a
  // file starts with none.
  TsUndoStack& UndoStack() { return FUndoStack; }
  const TsUndoStack& UndoStack() const { return FUndoStack; }
  // The edit that is open, which an edit of the same sheet begun inside it joins.
  TsSheetEdit* CurrentEdit() const { return FCurrentEdit; }
  void SetCurrentEdit(TsSheetEdit* AEdit) { FCurrentEdit = AEdit; }
  // Undoes (redoes) the last step: its sheet becomes the active one with the selection it had, the
  // workbook recalculates once and OnEdited reports the step's ranges. False when there was none.
  bool Undo();
  bool Redo();

  // ------------------------------------------------------------ locks and state
  void DisableNotifications() { ++FNotificationLock; }
  void EnableNotifications() { --FNotificationLock; }
  bool NotificationsEnabled() const { return FNotificationLock == 0; }
  // Bulk edits hold the calculation lock so that the workbook recalculates
  // once when they are done (TsDeferredRecalculation), not once per cell.
  void LockCalculation() { ++FCalculationLock; }
  void UnlockCalculation() { --FCalculationLock; }
  void LockFormulas() { ++FFormulaLock; }
  void UnlockFormulas() { --FFormulaLock; }
  int32_t NotificationLock() const { return FNotificationLock; }
  int32_t FormulaLock() const { return FFormulaLock; }
  int32_t CalculationLock() const { return FCalculationLock; }
  int32_t RebuildLock() const { return FRebuildLock; }
  TsWorkbookIOState IOState() const { return FIOState; }
  // For the reading and writing code, which restores iosIdle when it is done.
  void SetIOState(TsWorkbookIOState AValue) { FIOState = AValue; }

  // ------------------------------------------------------------ recalculation
  void CalcFormulas();
  // The formulas that the changes reported since the last calculation make out
  // of date (those reading a changed cell, directly or through others, and the
  // volatile ones), with the results CalcFormulas gives; CalcFormulas itself
  // after changes of the workbook's structure.
  void RecalcChangedFormulas();
  // RecalcChangedFormulas for an edit that holds the workbook's events: the
  // results it changes are kept, one box a sheet, and ReportEdit tells them
  // through OnEdited once the events are on again, so that whatever shows those
  // cells draws them anew.
  void RecalcChangedFormulasHeld();
  // OnEdited for the ranges of an edit of ASheet (none for an edit of the sheets
  // themselves) and for the results its recalculation changed, once a sheet.
  void ReportEdit(TsWorksheet* ASheet, TsCellRangeArray ARanges, TsEditKind AKind);
  // A cell told of while the events were held (TsWorksheet::TellCellListeners).
  void NoteHeldChange(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol);
  TsDependencyIndex& Dependencies() { return *FDependencies; }
  // The number arrays its calculations reuse (formula/dozEvalContext.h).
  TsNumberArrayPool& NumberArrays() const { return *FNumberArrays; }
  // What RAND draws from in this workbook's calculations (formula/dozEvalContext.h).
  TsRandomSource& RandomSource() const { return *FRandomSource; }
  bool FixFormulas(TsFormulaFixOperation AOperation, void* AParam1, void* AParam2);
  void RebuildFormulas();
  // After a read: a kept formula whose file stored no value shows #NAME?.
  void ShowKeptFormulasWithoutValue();
  // The formulas of every sheet after row or column AIndex of ASheet was inserted or deleted.
  // The formulas of every sheet that refer to (ARow, ACol) of ASheet follow it to (ANewRow, ANewCol).
  void FixReferencesToMovedCell(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, uint32_t ANewRow,
                                uint32_t ANewCol);
  // The formulas of every sheet that refer to the cells of ARanges on AFrom (a cell among them, or a
  // range wholly inside one of them) follow the cells ADeltaRow rows down and ADeltaCol columns right
  // onto ATo; the moved cells must land on the sheet.
  void FixReferencesToMovedBlock(const TsWorksheet* AFrom, const TsCellRangeArray& ARanges,
                                 const TsWorksheet* ATo, int64_t ADeltaRow, int64_t ADeltaCol);

  // ------------------------------------------------------------ other operations
  void UpdateCaches();
  void GetLastRowColIndex(uint32_t& ALastRow, uint32_t& ALastCol);
  double ConvertUnits(double AValue, TsSizeUnits AFromUnits, TsSizeUnits AToUnits) const;
  bool TryStrToCellRanges(std::string_view AText, TsWorksheet*& ASheet, TsCellRangeArray& ARanges,
                          char AListSeparator = '\0') const;
  bool TryStrToCell(std::string_view AText, TsWorksheet*& ASheet, uint32_t& ARow, uint32_t& ACol,
                    char AListSeparator = '\0') const;

  // ------------------------------------------------------------ fonts
  int32_t AddFont(const std::string& AFontName, float ASize, TsFontStyles AStyle, TsColor AColor,
                  TsFontPosition APosition = fpNormal);
  int32_t AddFontObject(std::unique_ptr<TsFont> AFont) override;
  int32_t FindFont(const std::string& AFontName, float ASize, TsFontStyles AStyle, TsColor AColor,
                   TsFontPosition APosition = fpNormal) const override;
  TsFont* GetFont(int32_t AIndex) const override;
  TsFont* GetDefaultFont() const { return GetFont(0); }
  TsFont* GetHyperlinkFont() const { return GetFont(1); }
  int32_t GetFontCount() const { return static_cast<int32_t>(FFontList.size()); }
  int32_t BuiltinFontCount() const { return FBuiltinFontCount; }
  std::string GetFontAsString(int32_t AIndex) const;
  void SetDefaultFont(const std::string& AFontName, float ASize);
  void InitFonts();
  void RemoveAllFonts();
  void ReplaceFont(int32_t AFontIndex, const std::string& AFontName, float ASize, TsFontStyles AStyle,
                   TsColor AColor, TsFontPosition APosition = fpNormal);
  std::unique_ptr<TsFont> CloneFont(int32_t AIndex) const;

  // ------------------------------------------------------------ cell formats
  int32_t AddCellFormat(const TsCellFormat& AFormat) { return FCellFormatList->Add(AFormat); }
  TsCellFormat GetCellFormat(int32_t AIndex) const { return *FCellFormatList->GetItem(AIndex); }
  // Format 0 for an index outside the list.
  PsCellFormat GetPointerToCellFormat(int32_t AIndex) const;
  int32_t GetNumCellFormats() const { return FCellFormatList->Count(); }
  void RemoveAllCellFormats(bool AKeepDefault);
  // One line for diagnostics: "Font2; haCenter; nfGeneral".
  std::string GetCellFormatAsString(int32_t AIndex) const;

  // ------------------------------------------------------------ number formats
  // -1 for the empty text.
  int32_t AddNumberFormat(std::string_view AFormatStr);
  TsNumFormatParams* GetNumberFormat(int32_t AIndex) const { return FNumFormatList->Items(AIndex); }
  int32_t GetNumberFormatCount() const { return FNumFormatList->Count(); }
  void RemoveAllNumberFormats() { FNumFormatList->Clear(); }

  // ------------------------------------------------------------ lists
  TsDefinedNames& DefinedNames() { return *FDefinedNames; }
  const TsDefinedNames& DefinedNames() const { return *FDefinedNames; }
  TsCryptoInfo& CryptoInfo() { return FCryptoInfo; }
  const TsCryptoInfo& CryptoInfo() const { return FCryptoInfo; }
  TsMetaData& MetaData() { return *FMetaData; }
  const TsMetaData& MetaData() const { return *FMetaData; }
  // What the last read passed over; the error log names it too, but a save empties the log.
  const TsUnreadParts& UnreadParts() const { return FUnreadParts; }
  void SetUnreadParts(const TsUnreadParts& AParts) { FUnreadParts = AParts; }
  TsNumFormatList& NumFormatList() { return *FNumFormatList; }
  TsCellFormatList& CellFormatList() { return *FCellFormatList; }
  TsConditionalFormatList& ConditionalFormats() { return *FConditionalFormats; }
  const TsConditionalFormatList& ConditionalFormats() const { return *FConditionalFormats; }
  TsEmbeddedObjList& EmbeddedObjList() { return FEmbeddedObjList; }
  const TsEmbeddedObjList& EmbeddedObjList() const { return FEmbeddedObjList; }
  TsChartList& Charts() { return FCharts; }
  const TsChartList& Charts() const { return FCharts; }
  // ------------------------------------------------------------ embedded objects and charts
  // The object's index, or -1 with "Image format not supported." in the error log.
  int32_t AddEmbeddedObj(TStream& AStream, const std::string& AName, int64_t ASize = -1);
  int32_t FindEmbeddedObj(std::string_view AFileName) const {
    return FEmbeddedObjList.FindEmbeddedObj(AFileName);
  }
  TsEmbeddedObj* GetEmbeddedObj(int32_t AIndex) const { return FEmbeddedObjList.GetEmbeddedObj(AIndex); }
  int32_t GetEmbeddedObjCount() const { return FEmbeddedObjList.GetEmbeddedObjCount(); }
  bool HasEmbeddedSheetImages() const;
  void RemoveAllEmbeddedObj() { FEmbeddedObjList.RemoveAllEmbeddedObj(); }
  TsChart* AddChart(TsWorksheet* ASheet, double AWidth, double AHeight, uint32_t ARow, uint32_t ACol,
                    double AOffsetX, double AOffsetY) {
    return FCharts.AddChart(this, ASheet, AWidth, AHeight, ARow, ACol, AOffsetX, AOffsetY);
  }
  TsChart* GetChartByIndex(int32_t AIndex) const { return FCharts.GetChartByIndex(AIndex); }
  int32_t GetChartCount() const { return FCharts.GetChartCount(); }

  // ------------------------------------------------------------ reading and writing
  void ReadFromFile(const std::string& AFileName, TsSpreadFormatID AFormatID,
                    const std::string& APassword = "", TsStreamParams AParams = {});
  void ReadFromFileAutoDetect(const std::string& AFileName, const std::string& APassword = "",
                              TsStreamParams AParams = {});
  void ReadFromStream(TStream& AStream, TsSpreadFormatID AFormatID, const std::string& APassword = "",
                      TsStreamParams AParams = {});
  void ReadFromStreamByFormat(TStream& AStream, TsSpreadsheetFormat AFormat, TsStreamParams AParams = {});
  static TsSpreadFormatIDArray GetReadableFormatsOfFile(const std::string& AFileName);
  static TsSpreadFormatIDArray GetReadableFormatsOfStream(TStream* AStream);
  void PrepareBeforeReading();
  // The old file stays intact until the new one is complete.
  void WriteToFile(const std::string& AFileName, TsSpreadFormatID AFormatID, bool AOverwriteExisting = false,
                   TsStreamParams AParams = {});
  void WriteToFileByExtension(const std::string& AFileName, bool AOverwriteExisting = false,
                              TsStreamParams AParams = {});
  void WriteToStream(TStream& AStream, TsSpreadFormatID AFormatID, TsStreamParams AParams = {});
  void WriteToStreamByFormat(TStream& AStream, TsSpreadsheetFormat AFormat, TsStreamParams AParams = {});
  void PrepareBeforeWriting();

  // ------------------------------------------------------------ clipboard
  void CopyToClipboardStream(TStream* AStream, TsSpreadsheetFormat AFormat, TsStreamParams AParams = {});
  // The selection of the active sheet as a workbook of its own (the cells at their places, the
  // selection and its first cell active): what a copy keeps whatever the source does next. Nil
  // without an active sheet.
  std::unique_ptr<TsWorkbook> CopySelectionToWorkbook();
  // A workbook made by CopySelectionToWorkbook in a clipboard format, the stream rewound.
  static void WriteClipboardStream(TsWorkbook& AClip, TStream* AStream, TsSpreadsheetFormat AFormat,
                                   TsStreamParams AParams = {});
  // ACanWrite sees the cells a paste would write before any changes; false when it refuses, when
  // the protection rule keeps a target, or when the clipboard holds no sheet. One undo step.
  using TsPasteTargetCheck = std::function<bool(const TsCellRangeArray& ATargets)>;
  bool PasteFromClipboardStream(TStream* AStream, TsSpreadsheetFormat AFormat, TsCopyOperation AOperation,
                                TsStreamParams AParams = {}, const TsPasteTargetCheck& ACanWrite = {});
  // The same paste from a clipboard workbook held in memory (its first sheet), which stays as it is.
  bool PasteFromClipboardWorkbook(TsWorkbook& AClip, TsCopyOperation AOperation,
                                  const TsPasteTargetCheck& ACanWrite = {});

  int32_t GetNumConditionalFormats() const { return FConditionalFormats->Count(); }
  TsConditionalFormat* GetConditionalFormat(int32_t AIndex) const {
    return FConditionalFormats->GetItem(AIndex);
  }

  // ------------------------------------------------------------ events
  TsWorkbookEvent OnOpenWorkbook;
  TsWorkbookEvent OnCalcWorkbook;
  TsSheetEvent OnChangeWorksheet;
  TsSheetEvent OnRenameWorksheet;
  TsSheetEvent OnAddWorksheet;
  TsSheetIndexEvent OnRemoveWorksheet;
  TsSheetEvent OnRemovingWorksheet;
  TsSheetEvent OnSelectWorksheet;
  TsReadCellDataEvent OnReadCellData;
  // An edit (or its undo) ended: the ranges of ASheet it changed, once, after the recalculation.
  std::function<void(TsWorksheet* ASheet, const TsCellRangeArray& ARanges, TsEditKind AKind)> OnEdited;

 private:
  friend class TsWorksheet;

  // Not empty and none of the characters * / : ? [ \ ].
  static bool IsLegalWorksheetName(std::string_view AName);
  // The reads of a file whose existence the caller has checked.
  void ReadFoundFile(const std::string& AFileName, TsSpreadFormatID AFormatID, const std::string& APassword,
                     TsStreamParams AParams);
  void ReadFoundFileAutoDetect(const std::string& AFileName, const std::string& APassword,
                               TsStreamParams AParams);
  // The rename's part on the workbook side, called by TsWorksheet::SetName.
  void RenamedWorksheet(TsWorksheet* ASheet);
  // TsWorksheet::ParseFormulaTexts on every sheet, before references or sheet names change.
  void ParseFormulaTexts();
  // Drops the sheet's conditional formats.
  void RemoveConditionalFormatsOfSheet(const TsWorksheet* ASheet);
  // The sheet and selection of a step undone or redone, and its report.
  bool ShowReplayed(const TsEditStep* AStep);

  // Declared before the sheets, which take their charts out of FCharts when they go.
  TsEmbeddedObjList FEmbeddedObjList;
  TsChartList FCharts;
  std::vector<std::unique_ptr<TsWorksheet>> FWorksheets;
  // Sheet name -> index, kept up to date as sheets are added and renamed;
  // rebuilt on the next lookup after a sheet went.
  mutable std::unordered_map<std::string, int32_t, TsUTF8CaseHash, TsUTF8CaseEqual> FSheetIndex;
  mutable bool FSheetIndexStale = false;
  void SheetRenamed(const TsWorksheet* ASheet, const std::string& AOldName);
  int32_t FBuiltinFontCount = 0;
  TsWorkbookIOState FIOState = iosIdle;
  int32_t FCalculationLock = 0;
  std::unique_ptr<TsDefinedNames> FDefinedNames;
  int32_t FFormulaLock = 0;
  int32_t FNotificationLock = 0;
  int32_t FRebuildLock = 0;
  TsWorksheet* FActiveWorksheet = nullptr;
  TsCryptoInfo FCryptoInfo;
  std::unique_ptr<TsMetaData> FMetaData;
  TsUnreadParts FUnreadParts;
  std::vector<std::unique_ptr<TsFont>> FFontList;
  // FindFont's index over FFontList: fonts change in place only through ReplaceFont and SetDefaultFont.
  TsFontLookup FFontLookup;
  std::unique_ptr<TsNumFormatList> FNumFormatList;
  std::unique_ptr<TsCellFormatList> FCellFormatList;
  std::unique_ptr<TsConditionalFormatList> FConditionalFormats;
  // Lent to one calculation at a time; the workbook is used by one thread at a time.
  std::unique_ptr<TsNumberArrayPool> FNumberArrays;
  std::unique_ptr<TsRandomSource> FRandomSource;
  std::unique_ptr<TsDependencyIndex> FDependencies;
  TsUndoStack FUndoStack;
  TsSheetEdit* FCurrentEdit = nullptr;
  bool FKeepingHeldResults = false;
  std::vector<std::pair<TsWorksheet*, TsCellRange>> FHeldResults;
};

// Holds the workbook's calculation lock for a bulk edit; at the end, when no
// outer lock remains and automatic calculation is on, recalculates once what
// the changes made out of date.
class TsDeferredRecalculation {
 public:
  explicit TsDeferredRecalculation(TsWorkbook* AWorkbook) : FWorkbook(AWorkbook) {
    if (FWorkbook) FWorkbook->LockCalculation();
  }
  ~TsDeferredRecalculation() {
    if (!FWorkbook) return;
    FWorkbook->UnlockCalculation();
    if (FWorkbook->CalculationLock() == 0 && FWorkbook->Options().Contains(boAutoCalc))
      FWorkbook->RecalcChangedFormulas();
  }
  TsDeferredRecalculation(const TsDeferredRecalculation&) = delete;
  TsDeferredRecalculation& operator=(const TsDeferredRecalculation&) = delete;

 private:
  TsWorkbook* FWorkbook;
};

// Holds one of the workbook's locks for a scope and releases it on every path out
// of it. A null workbook holds nothing.
template <void (TsWorkbook::*ALock)(), void (TsWorkbook::*AUnlock)()>
class TsWorkbookLockScope {
 public:
  explicit TsWorkbookLockScope(TsWorkbook* AWorkbook) : FWorkbook(AWorkbook) {
    if (FWorkbook) (FWorkbook->*ALock)();
  }
  ~TsWorkbookLockScope() {
    if (FWorkbook) (FWorkbook->*AUnlock)();
  }
  TsWorkbookLockScope(const TsWorkbookLockScope&) = delete;
  TsWorkbookLockScope& operator=(const TsWorkbookLockScope&) = delete;

 private:
  TsWorkbook* FWorkbook;
};

// No workbook events while it lives.
using TsNotificationLockScope =
    TsWorkbookLockScope<&TsWorkbook::DisableNotifications, &TsWorkbook::EnableNotifications>;
// Nothing recalculates while it lives; what changed waits for the next calculation.
using TsCalculationLockScope =
    TsWorkbookLockScope<&TsWorkbook::LockCalculation, &TsWorkbook::UnlockCalculation>;
// The readers hold it while they fill cells, so that writing a value keeps the
// formula read for the same cell.
using TsFormulaLockScope = TsWorkbookLockScope<&TsWorkbook::LockFormulas, &TsWorkbook::UnlockFormulas>;

// The workbook reads or writes (AState) for a scope; its state before comes back on
// every path out of it.
class TsIOStateScope {
 public:
  TsIOStateScope(TsWorkbook& ABook, TsWorkbookIOState AState) : FBook(ABook), FBefore(ABook.IOState()) {
    FBook.SetIOState(AState);
  }
  ~TsIOStateScope() { FBook.SetIOState(FBefore); }
  TsIOStateScope(const TsIOStateScope&) = delete;
  TsIOStateScope& operator=(const TsIOStateScope&) = delete;

 private:
  TsWorkbook& FBook;
  TsWorkbookIOState FBefore;
};

// Font AFontIndex of AFromBook as an index of AToBook, added there when
// missing; unchanged when AFromBook has no such font.
int32_t MapFontIndex(int32_t AFontIndex, const TsWorkbook* AFromBook, TsWorkbook* AToBook);
// AFormat of AFromBook with its font and number format re-pointed into
// AToBook (added there when missing), ready to be added to AToBook's list.
TsCellFormat MapCellFormat(const TsCellFormat& AFormat, const TsWorkbook* AFromBook, TsWorkbook* AToBook);

// Re-maps a row's (column's) format into the target sheet's workbook when the
// two sheets belong to different workbooks; otherwise copies the index.
void CopyRowFormat(const TRow* AFromRecord, TRow* AToRecord, const TsWorksheet* AFromSheet,
                   const TsWorksheet* AToSheet);
void CopyColFormat(const TCol* AFromRecord, TCol* AToRecord, const TsWorksheet* AFromSheet,
                   const TsWorksheet* AToSheet);
// The destination takes the source's format, re-created in its own workbook when they differ.
void CopyCellFormat(const TsWorksheet& AFromSheet, PCell AFromCell, TsWorksheet& AToSheet, PCell AToCell);

// The first font of AList equal by SameFontAttr, -1 when none; nil entries never match.
int32_t FindFontInList(const std::vector<std::unique_ptr<TsFont>>& AList, std::string_view AFontName,
                       float ASize, TsFontStyles AStyle, TsColor AColor, TsFontPosition APosition);
int32_t FindFontInList(const TsFontArray& AList, std::string_view AFontName, float ASize, TsFontStyles AStyle,
                       TsColor AColor, TsFontPosition APosition);

}  // namespace celvane
