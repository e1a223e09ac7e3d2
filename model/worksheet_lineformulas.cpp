// The formulas of a workbook after a block of rows or columns of one sheet was
// inserted or deleted. Formulas filled down a column share one text block
// whose own-row references are marks: such a text reads right at the
// formula's new row without a rewrite, as long as the edit moves none of the
// block's fixed lines. So each block is parsed once, its references to the
// edited sheet are noted, and a formula is rewritten (and given a tree of its
// own) only where its text changes. A formula is recalculated only where the
// edit changed what its ranges hold, not where it merely moved.
#include <string>
#include <unordered_map>
#include <vector>

#include "formula/dozExprNodes.h"
#include "formula/dozExprParser.h"
#include "formula/dozFuncRegistry.h"
#include "formula/dozSharedTree.h"
#include "model/dozAddress.h"
#include "model/dozDependents.h"
#include "model/roDadovedirad.h"
#include "model/worksheet_keptformulas.h"

namespace celvane {

namespace {

// A reference of a tree to the edited sheet, in the edit's dimension. An own
// line is the formula's own row in a text that marks it: it moves with the
// formula and never shows in the text.
struct TLineRef {
  uint32_t First = 0;
  uint32_t Last = 0;
  bool OwnFirst = false;
  bool OwnLast = false;
  bool IsRange = false;
  // A whole column for rows, a whole row for columns: it never changes, but what it holds does.
  bool AllLines = false;
  // An argument of a function whose result depends on neither the order of
  // the values nor the blanks among them, so that empty lines inserted in
  // the range leave it as it is.
  bool BlankBlind = false;
};

struct TTreeLines {
  std::vector<TLineRef> Refs;
  // The result may change by a move alone: positions asked for (ROW, COLUMN,
  // CELL, OFFSET), a volatile call, a defined name whose range may have moved.
  bool MoveSensitive = false;
};

bool IsBlankBlindFunction(const std::string& AName) {
  static const char* const kNames[] = {"SUM", "COUNT", "COUNTA", "AVERAGE", "MIN", "MAX", "PRODUCT"};
  for (const char* name : kNames)
    if (AName == name) return true;
  return false;
}

bool IsPositionFunction(const std::string& AName) {
  static const char* const kNames[] = {"ROW", "COLUMN", "ROWS", "COLUMNS", "CELL", "OFFSET", "INDIRECT"};
  for (const char* name : kNames)
    if (AName == name) return true;
  return false;
}

void NoteReference(TsExprNode* ANode, const TsWorksheet* AEdited, const TsLineEdit& AEdit, bool AOwnRows,
                   bool ABlankBlind, TTreeLines& ALines) {
  TLineRef ref;
  ref.BlankBlind = ABlankBlind;
  if (auto* cell = dynamic_cast<TsCellExprNode*>(ANode)) {
    if (cell->Error() != errOK || cell->GetWorksheet() != AEdited) return;
    ref.First = ref.Last = AEdit.IsRow ? cell->Row() : cell->Col();
    ref.OwnFirst = ref.OwnLast = AOwnRows && AEdit.IsRow && cell->Flags().Contains(rfRelRow);
    ALines.Refs.push_back(ref);
    return;
  }
  auto* range = dynamic_cast<TsCellRangeExprNode*>(ANode);
  if (!range || range->Error() != errOK) return;
  if (range->GetWorksheet(1) != AEdited && range->GetWorksheet(2) != AEdited) return;
  const TsCellRange r = range->GetRange();
  ref.IsRange = true;
  ref.First = AEdit.IsRow ? r.Row1 : r.Col1;
  ref.Last = AEdit.IsRow ? r.Row2 : r.Col2;
  ref.AllLines = AEdit.IsRow ? IsWholeColumnRange(r.Row1, r.Row2) : IsWholeRowRange(r.Col1, r.Col2);
  ref.OwnFirst = AOwnRows && AEdit.IsRow && range->Flags().Contains(rfRelRow);
  ref.OwnLast = AOwnRows && AEdit.IsRow && range->Flags().Contains(rfRelRow2);
  ALines.Refs.push_back(ref);
}

// The references of the tree to AEdited. AOwnRows: the tree's relative rows
// are its formula's own row (a text that marks them), so they move with it.
TTreeLines TreeLines(TsExprNode* ARoot, const TsWorksheet* AEdited, const TsLineEdit& AEdit, bool AOwnRows) {
  TTreeLines lines;
  struct TItem {
    TsExprNode* Node;
    bool BlankBlind;
  };
  std::vector<TItem> stack;
  if (ARoot) stack.push_back({ARoot, false});
  while (!stack.empty()) {
    const TItem item = stack.back();
    stack.pop_back();
    TsExprNode* node = item.Node;
    if (auto* call = dynamic_cast<TsFunctionExprNode*>(node)) {
      const TsExprIdentifierDef* id = call->Identifier();
      const bool blind = id && IsBlankBlindFunction(id->Name());
      if (!id || id->Volatile() || IsPositionFunction(id->Name())) lines.MoveSensitive = true;
      for (int32_t i = 0; i < call->ArgumentCount(); ++i) stack.push_back({call->Argument(i), blind});
    } else if (auto* unary = dynamic_cast<TsUnaryOperationExprNode*>(node)) {
      stack.push_back({unary->Operand(), item.BlankBlind && dynamic_cast<TsParenthesisExprNode*>(node)});
    } else if (auto* binary = dynamic_cast<TsBinaryOperationExprNode*>(node)) {
      stack.push_back({binary->Left(), false});
      stack.push_back({binary->Right(), false});
    } else if (dynamic_cast<TsVariableExprNode*>(node)) {
      lines.MoveSensitive = true;
    } else {
      NoteReference(node, AEdited, AEdit, AOwnRows, item.BlankBlind, lines);
    }
  }
  return lines;
}

// Whether the text of a formula at line ALine changes: a line it shows moves
// or goes. Own lines do not show, unless the formula stands on another sheet
// than the edit and so stays where it is.
bool TextChanges(const TTreeLines& ALines, const TsLineEdit& AEdit, uint32_t ALine, bool AOnEditedSheet) {
  for (const TLineRef& ref : ALines.Refs) {
    if (ref.AllLines) continue;
    const bool hideFirst = ref.OwnFirst && AOnEditedSheet, hideLast = ref.OwnLast && AOnEditedSheet;
    uint32_t first = ref.OwnFirst ? ALine : ref.First, last = ref.OwnLast ? ALine : ref.Last;
    const uint32_t oldFirst = first;
    if (!ref.IsRange) {
      if (hideFirst) continue;
      if (!AEdit.MapLine(first) || first != oldFirst) return true;
      continue;
    }
    if (first > last) std::swap(first, last);
    const bool swapped = first != oldFirst;
    const uint32_t lo = first, hi = last;
    if (!AEdit.MapSpan(first, last)) return true;
    const bool loHidden = swapped ? hideLast : hideFirst, hiHidden = swapped ? hideFirst : hideLast;
    if ((first != lo && !loHidden) || (last != hi && !hiHidden)) return true;
  }
  return false;
}

// Whether the value of a formula at line ALine may change: a reference of it
// breaks, a range of it gains or loses lines inside (for empty lines
// inserted, only where the function cares), a whole line of it shifts, or it
// asks for positions. A reference that only moves reads the same cell.
bool ValueMayChange(const TTreeLines& ALines, const TsLineEdit& AEdit, uint32_t ALine) {
  if (ALines.MoveSensitive) return true;
  for (const TLineRef& ref : ALines.Refs) {
    if (!ref.IsRange) {
      // A reference to a deleted line becomes #REF!.
      if (!ref.OwnFirst && AEdit.Deletes(ref.First)) return true;
      continue;
    }
    if (ref.BlankBlind && !AEdit.IsDelete) continue;
    if (ref.AllLines) return true;
    uint32_t first = ref.OwnFirst ? ALine : ref.First, last = ref.OwnLast ? ALine : ref.Last;
    if (first > last) std::swap(first, last);
    if (AEdit.Reshapes(first, last)) return true;
  }
  return false;
}

// What one text block of a sheet's formulas needs, found once per edit.
struct TBlockPlan {
  bool Looked = false;
  // The text parses; a broken one has no references to fix.
  bool Parsed = false;
  // The same lines serve every formula of the block: its rows are fixed or
  // its formulas' own rows. Otherwise each formula is looked at through a tree of its own.
  bool Shared = false;
  TTreeLines Lines;
  // For formulas that move to another column: a copy of the block, whose tree
  // will be made for that column.
  TsFormulaText Moved;
};

// The formula pass of TsWorksheet::ShiftLines, before and after the keys of
// the edited sheet's formulas move.
class TsLineFormulaPass {
 public:
  TsLineFormulaPass(TsWorkbook& ABook, TsWorksheet& AEdited, const TsLineEdit& AEdit,
                    TsLineEditReport* AReport)
      : FBook(ABook), FEdited(AEdited), FEdit(AEdit), FReport(AReport) {}

  // Looks at every formula of every sheet while they all stand where they were.
  void Prepare() {
    for (int32_t i = 0; i < FBook.GetWorksheetCount(); ++i) {
      TsWorksheet* sheet = FBook.GetWorksheetByIndex(i);
      FPlans.clear();
      for (PsFormula f : sheet->Formulas().GetEnumerator()) Look(*sheet, *f);
    }
  }

  // Gives the formulas whose trees changed their texts at their new places and
  // fixes the kept ones; what may need a recalculation goes to ADirty.
  void Finish(std::vector<TsShiftedFormula>& ADirty) {
    for (const auto& [f, from] : FRebase) TsFormulas::RebaseText(*f, from);
    for (const auto& [f, text] : FCopies) TsFormulas::ReplaceText(*f, text);
    for (size_t i = 0; i < FRewrite.size(); ++i) {
      auto [sheet, f] = FRewrite[i];
      sheet->Formulas().SetFormulaText(*f, f->Parser->GetExpression(fdExcelA1));
      if (FReport) FReport->Rewritten.push_back({sheet, f->Row, f->Col, std::move(FOldTexts[i])});
    }
    // A tree parsed for the edit alone goes again: the new texts of a column
    // filled down share one block, and with it one tree again when next needed.
    for (TsFormula* f : FLent) f->Parser.reset();
    for (int32_t i = 0; i < FBook.GetWorksheetCount(); ++i) {
      TsWorksheet* sheet = FBook.GetWorksheetByIndex(i);
      std::vector<TsFormula*> kept;
      FixKeptFormulaLines(*sheet, FEdit, &FEdited, &kept);
      for (TsFormula* f : kept) FDirty.push_back({sheet, f});
    }
    for (const auto& [sheet, f] : FDirty) ADirty.push_back({sheet, f->Row, f->Col, true, false});
    for (size_t i = 0; i < FRewrite.size(); ++i) {
      auto [sheet, f] = FRewrite[i];
      ADirty.push_back({sheet, f->Row, f->Col, FRewriteDirty[i], true});
    }
  }

 private:
  using TEntry = std::pair<TsWorksheet*, TsFormula*>;

  void Look(TsWorksheet& ASheet, TsFormula& AFormula) {
    if (AFormula.Kept()) return;
    const bool onEdited = &ASheet == &FEdited;
    const uint32_t line = FEdit.IsRow ? AFormula.Row : AFormula.Col;
    if (onEdited && FEdit.Deletes(line)) return;
    if (!AFormula.Parser) {
      TBlockPlan& plan = PlanOf(ASheet, AFormula);
      if (!plan.Parsed) return;
      if (plan.Shared && !TextChanges(plan.Lines, FEdit, line, onEdited)) {
        if (ValueMayChange(plan.Lines, FEdit, line)) FDirty.push_back({&ASheet, &AFormula});
        uint32_t moved = line;
        if (onEdited && !FEdit.IsRow && FEdit.MapLine(moved) && moved != line) {
          if (plan.Moved.empty()) plan.Moved = AFormula.SharedText().Detached();
          FCopies.emplace_back(&AFormula, plan.Moved);
        }
        return;
      }
      AFormula.Parser = ASheet.ParseStoredFormula(AFormula.Row, AFormula.Col, AFormula.Text());
      if (!AFormula.Parser) return;
      FLent.push_back(&AFormula);
    }
    LookAtOwnTree(ASheet, AFormula, onEdited, line);
  }

  void LookAtOwnTree(TsWorksheet& ASheet, TsFormula& AFormula, bool AOnEdited, uint32_t ALine) {
    const TTreeLines lines = TreeLines(AFormula.Parser->ExprRoot(), &FEdited, FEdit, false);
    const bool dirty = ValueMayChange(lines, FEdit, ALine);
    std::string old;
    if (FReport) old = AFormula.HasText() ? AFormula.Text() : AFormula.Parser->GetExpression(fdExcelA1);
    if (TsFormulas::FixLineReferences(AFormula, FEdit, &FEdited)) {
      FRewrite.push_back({&ASheet, &AFormula});
      FRewriteDirty.push_back(dirty);
      if (FReport) FOldTexts.push_back(std::move(old));
      return;
    }
    // Nothing it reads moved: a text with marks reads the same at the new row once rebased.
    if (AOnEdited && FEdit.IsRow && AFormula.SharedText().Marked())
      FRebase.emplace_back(&AFormula, AFormula.Row);
    if (dirty) FDirty.push_back({&ASheet, &AFormula});
  }

  TBlockPlan& PlanOf(TsWorksheet& ASheet, TsFormula& AFormula) {
    const TsFormulaText& text = AFormula.SharedText();
    TBlockPlan& plan = FPlans[text.Id()];
    if (plan.Looked) return plan;
    plan.Looked = true;
    TsFormulaParserPtr parser = ASheet.ParseStoredFormula(AFormula.Row, AFormula.Col, AFormula.Text());
    if (!parser || !parser->ExprRoot()) return plan;
    plan.Parsed = true;
    // Columns never show as marks; rows do only where the tree moves as its text.
    const bool ownRows = FEdit.IsRow && text.Marked() && TreeMovesAsItsText(*parser, text, AFormula.Row);
    plan.Shared = !FEdit.IsRow || !text.Marked() || ownRows;
    plan.Lines = TreeLines(parser->ExprRoot(), &FEdited, FEdit, ownRows);
    return plan;
  }

  TsWorkbook& FBook;
  TsWorksheet& FEdited;
  const TsLineEdit& FEdit;
  TsLineEditReport* FReport;
  std::unordered_map<const void*, TBlockPlan> FPlans;
  std::vector<TEntry> FDirty;
  std::vector<TEntry> FRewrite;
  std::vector<bool> FRewriteDirty;
  std::vector<std::string> FOldTexts;
  std::vector<std::pair<TsFormula*, uint32_t>> FRebase;
  std::vector<std::pair<TsFormula*, TsFormulaText>> FCopies;
  // The formulas given a tree for the edit only.
  std::vector<TsFormula*> FLent;
};

}  // namespace

void TsWorksheet::ShiftFormulaLines(const TsLineEdit& AEdit, bool AWithFormulas, TsLineEditReport* AReport,
                                    std::vector<TsShiftedFormula>& ADirty) {
  if (!AWithFormulas) {
    // Nothing is calculated: the formulas keep their texts where they move.
    FFormulas->ShiftLinesInPlace(AEdit);
    return;
  }
  TsLineFormulaPass pass(*FWorkbook, *this, AEdit, AReport);
  pass.Prepare();
  // The keys move; the texts stay, read at the new rows.
  AccountFormulaChange([&] {
    FFormulas->ShiftLinesInPlace(AEdit, [](uint64_t AKey, TsFormula* AFormula) {
      AFormula->Row = KeyRow(AKey);
      AFormula->Col = KeyCol(AKey);
    });
  });
  pass.Finish(ADirty);
}

}  // namespace celvane
