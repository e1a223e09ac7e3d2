// Cell and range reference nodes: copy-mode shifting, text in every dialect,
// token items, and the calculation of the formulas they depend on.
#include <algorithm>
#include <optional>

#include "formula/dozEvalContext.h"
#include "formula/dozExprNodes.h"
#include "formula/exprstrings.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// A null formula is accepted and ignored, so callers can pass the result of a lookup directly.
void CalcIfPending(TsEvaluationContext& AContext, TsWorksheet* ASheet, TsFormula* AFormula) {
  if (AFormula && AFormula->CalcState != csCalculated) AContext.CalcPending(ASheet, AFormula);
}

// Only the type and the error code are written; the other fields of the result keep whatever they
// held.
void SetRefError(TsExpressionResult& AResult, TsErrorValue AError) {
  AResult.ResultType = rtError;
  AResult.ErrorValue = AError;
}

// A relative coordinate moved by the copy offset; false when it leaves the sheet.
bool Shift(uint32_t AValue, bool ARelative, int64_t AOffset, uint32_t& AResult) {
  // The sum is made in signed 64 bits so that a move above row or column 0 shows as negative
  // instead of wrapping: row 2 moved by -3 gives -1 and is refused. An absolute coordinate gets
  // offset 0.
  const int64_t v = static_cast<int64_t>(AValue) + (ARelative ? AOffset : 0);
  // UINT32_MAX itself is refused too, because the range constructor reads that value as a corner
  // that was not given. AResult stays untouched on failure.
  if (v < 0 || v >= int64_t{UINT32_MAX}) return false;
  AResult = static_cast<uint32_t>(v);
  return true;
}

// Signed, since a copy may go up or to the left.
struct TCopyOffset {
  int64_t Rows = 0;
  int64_t Cols = 0;
};

// Outside copy mode only the parser's row shift applies, and columns stay put. In copy mode the
// distance from source to destination is added: source row 4, destination row 10 and row shift 0
// give 6, so a relative row 3 becomes 9.
TCopyOffset CopyOffset(const TsExpressionParser* AParser) {
  if (!AParser->CopyMode()) return {AParser->RowShift(), 0};
  // The cast on the first operand makes the whole subtraction signed; with plain unsigned rows a
  // copy upwards would wrap.
  return {static_cast<int64_t>(AParser->CopyDestCell()->Row) - AParser->CopySourceCell()->Row +
              AParser->RowShift(),
          static_cast<int64_t>(AParser->CopyDestCell()->Col) - AParser->CopySourceCell()->Col};
}

// errOK here means the node itself holds no error but its target could not be reached, for example
// because a shift left the sheet. That case is written as an illegal reference.
void AppendError(std::string& AText, TsErrorValue AError) {
  AText += GetErrorValueStr(AError == errOK ? errIllegalRef : AError);
}

// R1C1 text counts from the copy-mode destination; without one it is absolute.
struct TR1C1Base {
  uint32_t Row = 0;
  uint32_t Col = 0;
  bool Relative = false;
};

// This depends on the destination cell alone, not on CopyMode(). The default value returned
// without one has Relative false, which tells the writers to drop the relative flags.
TR1C1Base R1C1Base(const TsExpressionParser* AParser) {
  if (!AParser->CopyDestCell()) return {};
  return {AParser->CopyDestCell()->Row, AParser->CopyDestCell()->Col, true};
}

}  // namespace

// ----------------------------------------------------------------- cell node

TsCellExprNode::TsCellExprNode(TsExpressionParser* AParser, TsWorksheet* AWorksheet,
                               const std::string& ASheetName, uint32_t ARow, uint32_t ACol, TsRelFlags AFlags)
    : TsExprNode(AParser), FWorksheet(AWorksheet), FRow(ARow), FCol(ACol), FFlags(AFlags) {
  // Without a sheet name the node refers to the sheet it was created with, and FHasSheet keeps its
  // default.
  if (ASheetName.empty()) return;
  FHasSheet = true;
  const TsWorkbook* book = GetWorkbook();
  // The name is resolved once, here; afterwards the node works with the index. An unknown name
  // does not throw but leaves an error in the node, which evaluation, text and token output then
  // report.
  FSheetIndex = book ? book->GetWorksheetIndexByName(ASheetName) : -1;
  if (FSheetIndex < 0) FError = errIllegalRef;
}

TsWorkbook* TsCellExprNode::GetWorkbook() const {
  return FWorksheet ? FWorksheet->Workbook() : nullptr;
}

// Not a plain getter: when a named sheet's index no longer resolves, it records errIllegalRef in
// FError. Callers therefore read FError again after calling it.
TsWorksheet* TsCellExprNode::GetWorksheet() {
  if (!FHasSheet) return FWorksheet;
  const TsWorkbook* book = GetWorkbook();
  TsWorksheet* sheet = book ? book->GetWorksheetByIndex(FSheetIndex) : nullptr;
  if (!sheet) FError = errIllegalRef;
  return sheet;
}

int32_t TsCellExprNode::GetSheetIndex() const {
  if (FHasSheet) return FSheetIndex;
  const TsWorkbook* book = GetWorkbook();
  return book ? book->GetWorksheetIndex(FWorksheet) : -1;
}

// An unnamed reference falls back to FWorksheet, so its index is just set to -1. Clearing
// FCacheSheet forces FindStoredCell to look the cell up again.
void TsCellExprNode::SetReferencedSheet(int32_t AIndex, bool ANamed) {
  FHasSheet = ANamed;
  FSheetIndex = ANamed ? AIndex : -1;
  FCacheSheet = nullptr;
}

// The name is read from the sheet object at each call rather than stored, and is empty when the
// sheet cannot be resolved.
std::string TsCellExprNode::GetSheetName() {
  const TsWorksheet* sheet = GetWorksheet();
  return sheet ? sheet->Name() : std::string();
}

void TsCellExprNode::Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) {
  EvaluateCell(AContext, AResult);
}

// Gives the same result as Evaluate and also hands over the cell found. ACell is null both for a
// reference error and for a valid position with no cell, so the caller must look at AResult to
// tell them apart.
void TsCellExprNode::EvaluateOperand(TsEvaluationContext& AContext, TsExpressionResult& AResult,
                                     PCell& ACell) {
  ACell = EvaluateCell(AContext, AResult);
}

PCell TsCellExprNode::EvaluateCell(TsEvaluationContext& AContext, TsExpressionResult& AResult) {
  AResult.Parser = FParser;
  TsWorksheet* sheet = FError == errOK ? GetWorksheet() : nullptr;
  const TCopyOffset offset = CopyOffset(FParser);
  uint32_t row, col;
  // The tests run in order and stop at the first failure, so row and col are read further down
  // only after both shifts have filled them.
  if (!sheet || !Shift(FRow, FFlags.Contains(rfRelRow), offset.Rows, row) ||
      !Shift(FCol, FFlags.Contains(rfRelCol), offset.Cols, col)) {
    SetRefError(AResult, FError == errOK ? errIllegalRef : FError);
    return nullptr;
  }
  // The cached lookup knows only the position held in the node. A reference moved by a copy or a
  // row shift must search for its own cell instead.
  const bool stored = row == FRow && col == FCol;
  // A formula entry may exist without its cell: it creates the cell when calculated.
  const auto find = [&] {
    return stored ? FindStoredCell(sheet) : sheet->Cells().FindNear(row, col, FFinger);
  };
  PCell cell = find();
  // A cell that exists without the formula flag needs no search in the formula store. A missing
  // cell does, since its formula may still be waiting.
  if (!cell || cell->Flags.Contains(cfHasFormula)) {
    TsFormula* formula = sheet->Formulas().FindFormula(row, col);
    if (formula && formula->CalcState != csCalculated) {
      CalcIfPending(AContext, sheet, formula);
      // Calculating may have created the cell, so the pointer found before it cannot be kept.
      cell = find();
    }
  }
  // The result is a cell reference even when the cell is missing; the coordinates and sheet still
  // say which position was meant.
  AResult.ResultType = rtCell;
  AResult.Worksheet = sheet;
  AResult.CellRow = row;
  AResult.CellCol = col;
  AResult.CellSheetIndex = GetSheetIndex();
  AResult.CellSheetName = sheet->Name();
  return cell;
}

// Checks neither FError nor the sheet. If the column shift fails, ARow has already been written,
// so both outputs count only when the result is true.
bool TsCellExprNode::Target(uint32_t& ARow, uint32_t& ACol) const {
  const TCopyOffset offset = CopyOffset(FParser);
  return Shift(FRow, FFlags.Contains(rfRelRow), offset.Rows, ARow) &&
         Shift(FCol, FFlags.Contains(rfRelCol), offset.Cols, ACol);
}

// A null result is cached as well, so repeated reads of an empty position cost one search until
// the change count moves. The cache is right only as long as that count changes whenever the cell
// at this position could.
PCell TsCellExprNode::FindStoredCell(TsWorksheet* ASheet) {
  const uint64_t stamp = ASheet->Cells().ChangeCount();
  if (FCacheSheet != ASheet || FCacheStamp != stamp) {
    FCacheCell = ASheet->FindCell(FRow, FCol);
    FCacheSheet = ASheet;
    FCacheStamp = stamp;
  }
  return FCacheCell;
}

// The item carries the shifted coordinates together with the unchanged relative flags. An error in
// the node or a shift off the sheet yields an error item in its place, so the token chain stays
// complete.
PRPNItem TsCellExprNode::AsRPN(PRPNItem ANext) {
  const TCopyOffset offset = CopyOffset(FParser);
  uint32_t row, col;
  if (FError != errOK || !Shift(FRow, FFlags.Contains(rfRelRow), offset.Rows, row) ||
      !Shift(FCol, FFlags.Contains(rfRelCol), offset.Cols, col))
    return RPNErr(FError == errOK ? errIllegalRef : FError, ANext);
  if (FHasSheet) return RPNCellValue3D(FSheetIndex, row, col, FFlags, ANext);
  return RPNCellValue(row, col, FFlags, ANext);
}

void TsCellExprNode::WriteString(std::string& AText) {
  const TCopyOffset offset = CopyOffset(FParser);
  const TsWorksheet* sheet = FError == errOK ? GetWorksheet() : nullptr;
  uint32_t row, col;
  if (!sheet || !Shift(FRow, FFlags.Contains(rfRelRow), offset.Rows, row) ||
      !Shift(FCol, FFlags.Contains(rfRelCol), offset.Cols, col)) {
    AppendError(AText, FError);
    return;
  }
  const TsFormulaDialect dialect = FParser->Dialect();
  std::string sheetName;
  if (FHasSheet) sheetName = FormulaSheetName(sheet->Name(), dialect);
  switch (dialect) {
    case fdOpenDocument:
      AText += '[';
      AText += FHasSheet ? sheetName : std::string();
      // The dot is written even without a sheet name, giving the form [.A1] for a cell on the same
      // sheet.
      AText += '.';
      AText += GetCellString(row, col, FFlags);
      AText += ']';
      return;
    case fdExcelR1C1: {
      const TR1C1Base base = R1C1Base(FParser);
      if (FHasSheet) {
        AText += sheetName;
        AText += '!';
      }
      // Relative parts are distances from the destination: row 9 seen from row 10 is one row up.
      // With no base to count from, empty flags make both parts absolute.
      AText += base.Relative ? GetCellString_R1C1(row, col, FFlags, base.Row, base.Col)
                             : GetCellString_R1C1(row, col, TsRelFlags{}, 0, 0);
      return;
    }
    default:
      if (FHasSheet) {
        AText += sheetName;
        AText += '!';
      }
      AText += GetCellString(row, col, FFlags);
      return;
  }
}

// A reference has no child nodes, so the visit consists of this single call; AProc can report
// through MustRebuildFormulas.
void TsCellExprNode::IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2,
                                  bool& MustRebuildFormulas) {
  AProc(this, AData1, AData2, MustRebuildFormulas);
}

// ---------------------------------------------------------------- range node

TsCellRangeExprNode::TsCellRangeExprNode(TsExpressionParser* AParser, TsWorksheet* AWorksheet,
                                         const std::string& ASheet1, const std::string& ASheet2,
                                         const TsCellRange& ARange, TsRelFlags AFlags)
    : TsExprNode(AParser), FWorksheet(AWorksheet), FFlags(AFlags) {
  // A second sheet without a first is a caller's mistake and throws, unlike an unknown sheet name,
  // which becomes an error value in the node.
  if (ASheet1.empty() && !ASheet2.empty()) throw Exception(std::string(rsInvalidRangeParams));
  FHas3D = !ASheet1.empty();
  if (FHas3D) {
    const TsWorkbook* book = GetWorkbook();
    FSheet1 = book ? book->GetWorksheetIndexByName(ASheet1) : -1;
    if (FSheet1 < 0) {
      FError = errIllegalRef;
    } else {
      // book cannot be null here, since FSheet1 would then be -1. One name alone spans just that
      // sheet, and a span given backwards is turned round, because CalcPendingFormulas counts
      // upwards from first to second.
      FSheet2 = ASheet2.empty() ? FSheet1 : book->GetWorksheetIndexByName(ASheet2);
      if (FSheet2 < 0)
        FError = errIllegalRef;
      else if (FSheet1 > FSheet2)
        std::swap(FSheet1, FSheet2);
    }
  }
  FRow1 = ARange.Row1;
  FCol1 = ARange.Col1;
  FRow2 = ARange.Row2;
  FCol2 = ARange.Col2;
  // A corner given once is both corners, with the same relative flags.
  if (FRow2 == UINT32_MAX) {
    FRow2 = FRow1;
    if (FFlags.Contains(rfRelRow)) FFlags.Include(rfRelRow2);
  }
  if (FCol2 == UINT32_MAX) {
    FCol2 = FCol1;
    if (FFlags.Contains(rfRelCol)) FFlags.Include(rfRelCol2);
  }
  // Both flags are read before either is cleared; otherwise the exchange would lose one of them.
  const auto swapFlags = [this](TsRelFlag A, TsRelFlag B) {
    const bool a = FFlags.Contains(A), b = FFlags.Contains(B);
    FFlags.Exclude(A).Exclude(B);
    if (a) FFlags.Include(B);
    if (b) FFlags.Include(A);
  };
  // Each flag travels with its coordinate: a relative row 9 and an absolute row 2 become an
  // absolute first row 2 and a relative last row 9.
  if (FRow1 > FRow2) {
    std::swap(FRow1, FRow2);
    swapFlags(rfRelRow, rfRelRow2);
  }
  if (FCol1 > FCol2) {
    std::swap(FCol1, FCol2);
    swapFlags(rfRelCol, rfRelCol2);
  }
  // The lines a whole column or row spans stay whole: they never shift in a copy.
  if (IsWholeColumnRange(FRow1, FRow2)) FFlags.Exclude(rfRelRow).Exclude(rfRelRow2);
  // Each test clears the flags of one axis only, so a relative whole row 3:3 copied two rows down
  // still becomes 5:5.
  if (IsWholeRowRange(FCol1, FCol2)) FFlags.Exclude(rfRelCol).Exclude(rfRelCol2);
}

TsWorkbook* TsCellRangeExprNode::GetWorkbook() const {
  return FWorksheet ? FWorksheet->Workbook() : nullptr;
}

// Takes the corners as they are: the constructor's filling of missing corners, its ordering and
// its flag changes are not repeated here.
void TsCellRangeExprNode::SetRange(const TsCellRange& ARange) {
  FRow1 = ARange.Row1;
  FCol1 = ARange.Col1;
  FRow2 = ARange.Row2;
  FCol2 = ARange.Col2;
}

// Index 2 selects the last sheet of the span; every other value selects the first. The order of
// the two is not checked.
void TsCellRangeExprNode::SetSheetIndex(int AIndex, int32_t AValue) {
  if (AIndex == 2)
    FSheet2 = AValue;
  else
    FSheet1 = AValue;
}

void TsCellRangeExprNode::SetReferencedSheet(int32_t AIndex, bool ANamed) {
  FHas3D = ANamed;
  FSheet1 = FSheet2 = ANamed ? AIndex : -1;
}

// Unlike the cell node's version this one leaves FError alone. Without sheet names both indexes
// give the node's own sheet.
TsWorksheet* TsCellRangeExprNode::GetWorksheet(int AIndex) const {
  if (FError != errOK) return nullptr;
  const TsWorkbook* book = GetWorkbook();
  if (!book) return nullptr;
  if (!FHas3D) return FWorksheet;
  return book->GetWorksheetByIndex(AIndex == 2 ? FSheet2 : FSheet1);
}

namespace {

// The effective corners; false when a shifted corner leaves the sheet.
bool EffectiveRange(const TsExpressionParser* AParser, const TsCellRange& AStored, TsRelFlags AFlags,
                    TsCellRange& ARange) {
  // Each corner moves by its own flags, so the rectangle can change size or turn over: an absolute
  // row 2 and a relative row 5 moved by -4 give 2 and 1. The corners are returned in that order.
  const TCopyOffset o = CopyOffset(AParser);
  return Shift(AStored.Row1, AFlags.Contains(rfRelRow), o.Rows, ARange.Row1) &&
         Shift(AStored.Col1, AFlags.Contains(rfRelCol), o.Cols, ARange.Col1) &&
         Shift(AStored.Row2, AFlags.Contains(rfRelRow2), o.Rows, ARange.Row2) &&
         Shift(AStored.Col2, AFlags.Contains(rfRelCol2), o.Cols, ARange.Col2);
}

// Every pending formula inside the rectangle, in the formula store's order. The
// walk starts again behind each calculated formula, since calculating may change the store.
void CalcPendingInRange(TsEvaluationContext& AContext, TsWorksheet* ASheet, const TsCellRange& ARange) {
  // Key of the last formula handled. Each round continues behind it, so the walk moves on even if
  // that formula is still not marked calculated.
  std::optional<uint64_t> after;
  for (;;) {
    TsFormula* pending = nullptr;
    ASheet->Formulas().VisitFormulasIn(ARange, after, [&](TsFormula* AFormula) {
      // Returning true goes on to the next formula, false ends the visit at the first pending one.
      if (AFormula->CalcState == csCalculated) return true;
      pending = AFormula;
      return false;
    });
    if (!pending) return;
    // The key is taken before calculating, because the formula object may not survive a change of
    // the store.
    after = RowColKey(pending->Row, pending->Col);
    CalcIfPending(AContext, ASheet, pending);
  }
}

}  // namespace

bool TsCellRangeExprNode::TargetRange(TsCellRange& ARange) const {
  return EffectiveRange(FParser, GetRange(), FFlags, ARange);
}

// Sheets are inclusive and must be given in ascending order, otherwise the loop does nothing and
// returns true. On false, sheets before the missing one have already been calculated.
bool CalcPendingFormulas(TsEvaluationContext& AContext, TsWorkbook& AWorkbook, int32_t ASheet1,
                         int32_t ASheet2, const TsCellRange& ARange) {
  const TsCellRange r{std::min(ARange.Row1, ARange.Row2), std::min(ARange.Col1, ARange.Col2),
                      std::max(ARange.Row1, ARange.Row2), std::max(ARange.Col1, ARange.Col2)};
  for (int32_t s = ASheet1; s <= ASheet2; ++s) {
    TsWorksheet* sheet = AWorkbook.GetWorksheetByIndex(s);
    if (!sheet) return false;
    // The full walk through the formula store is needed only where the context does not report the
    // rectangle as dealt with.
    if (!AContext.CalcPendingKnown(sheet, r)) CalcPendingInRange(AContext, sheet, r);
  }
  return true;
}

void TsCellRangeExprNode::Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) {
  AResult.Parser = FParser;
  TsCellRange r;
  TsWorkbook* book = GetWorkbook();
  if (FError != errOK || !book || !EffectiveRange(FParser, GetRange(), FFlags, r)) {
    SetRefError(AResult, FError == errOK ? errIllegalRef : FError);
    return;
  }
  // Only one corner may have moved in copy mode; consumers get an ordered rectangle.
  if (r.Row1 > r.Row2) std::swap(r.Row1, r.Row2);
  if (r.Col1 > r.Col2) std::swap(r.Col1, r.Col2);
  int32_t s1 = FSheet1, s2 = FSheet2;
  if (!FHas3D) s1 = s2 = book->GetWorksheetIndex(FWorksheet);
  // Pending formulas are calculated before the range is handed out, so that consumers can read the
  // cells directly. This fails when a sheet index no longer resolves.
  if (!CalcPendingFormulas(AContext, *book, s1, s2, r)) {
    SetRefError(AResult, errIllegalRef);
    return;
  }
  AResult.ResultType = rtCellRange;
  AResult.CellRange = TsCellRange3d{r.Row1, r.Col1, r.Row2, r.Col2, s1, s2};
  // This is the node's own sheet even for a span of other sheets; the sheets meant are in
  // CellRange.
  AResult.Worksheet = FWorksheet;
}

// The shifted corners are not reordered as in Evaluate, so each still matches its flag in FFlags.
PRPNItem TsCellRangeExprNode::AsRPN(PRPNItem ANext) {
  TsCellRange r;
  if (FError != errOK || !EffectiveRange(FParser, GetRange(), FFlags, r))
    return RPNErr(FError == errOK ? errIllegalRef : FError, ANext);
  if (FHas3D) return RPNCellRange3D(FSheet1, r.Row1, r.Col1, FSheet2, r.Row2, r.Col2, FFlags, ANext);
  return RPNCellRange(r.Row1, r.Col1, r.Row2, r.Col2, FFlags, ANext);
}

void TsCellRangeExprNode::WriteString(std::string& AText) {
  TsCellRange r;
  const TsWorksheet* sheet1 = GetWorksheet(1);
  const TsWorksheet* sheet2 = GetWorksheet(2);
  if (!sheet1 || !sheet2 || !EffectiveRange(FParser, GetRange(), FFlags, r)) {
    AppendError(AText, FError);
    return;
  }
  const TsFormulaDialect dialect = FParser->Dialect();
  const bool whole = IsWholeColumnRange(r.Row1, r.Row2) || IsWholeRowRange(r.Col1, r.Col2);
  std::string name1, name2;
  if (FHas3D) {
    name1 = FormulaSheetName(sheet1->Name(), dialect);
    name2 = FormulaSheetName(sheet2->Name(), dialect);
  }
  // A range of one cell keeps both corners, so that it reads back as a range;
  // only a span of sheets is a range whatever follows it.
  const bool compact = FHas3D && name1 != name2;
  if (dialect == fdOpenDocument) {
    // The sheet names go into this call, which is why this dialect returns before the sheet prefix
    // is written below.
    AText +=
        whole ? GetWholeRangeString3d_ODS(name1, name2, r.Row1, r.Col1, r.Row2, r.Col2, FFlags, true)
              : GetCellRangeString3d_ODS(name1, name2, r.Row1, r.Col1, r.Row2, r.Col2, FFlags, true, compact);
    return;
  }
  if (FHas3D) {
    // An empty second name marks a reference to one sheet, so its name is not written twice.
    AText += SheetSpanText(name1, name2 == name1 ? std::string() : name2);
    AText += '!';
  }
  if (dialect == fdExcelR1C1) {
    const TR1C1Base base = R1C1Base(FParser);
    // As for a single cell, the relative flags are dropped when there is no destination to count
    // from.
    const TsRelFlags flags = base.Relative ? FFlags : TsRelFlags{};
    AText +=
        whole ? GetWholeRangeString_R1C1(r.Row1, r.Col1, r.Row2, r.Col2, flags, base.Row, base.Col)
              : GetCellRangeString_R1C1(r.Row1, r.Col1, r.Row2, r.Col2, flags, base.Row, base.Col, compact);
    return;
  }
  AText += whole ? GetWholeRangeString(r.Row1, r.Col1, r.Row2, r.Col2, FFlags)
                 : GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2, FFlags, compact);
}

void TsCellRangeExprNode::IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2,
                                       bool& MustRebuildFormulas) {
  AProc(this, AData1, AData2, MustRebuildFormulas);
}

}  // namespace celvane
