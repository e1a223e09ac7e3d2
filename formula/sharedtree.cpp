// The parse trees that the formulas of one text block share: made, checked
// once for whether moving them is the same as reading the text elsewhere,
// and lent to one formula's evaluation at a time.
#include "formula/dozSharedTree.h"

#include <vector>

#include "formula/dozExprNodes.h"
#include "formula/dozExprParser.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// Whether the tree reads only what its text says wherever it stands: no
// defined name (its range is looked up by name) and no application function
// (which finds its cell by its parser).
bool ReadsOnlyItsText(TsExprNode* ARoot) {
  return !AnyNodeOfTree(ARoot, [](TsExprNode* ANode) {
    return dynamic_cast<TsVariableExprNode*>(ANode) || dynamic_cast<TFPFunctionEventHandlerExprNode*>(ANode);
  });
}

}  // namespace

// Shifts the tree by one row, writes it out and compares that with the text the block itself gives
// for the same row. If the two differ, a shifted tree would not stand for the formula there.
bool TreeMovesAsItsText(TsSpreadsheetParser& AParser, const TsFormulaText& AText, uint32_t ARow) {
  // Near the top of the range the probe goes up instead, so that ARow + 1 cannot wrap round to 0.
  const bool down = ARow < UINT32_MAX - 2;
  const uint32_t probe = down ? ARow + 1 : ARow - 1;
  AParser.SetRowShift(down ? 1 : -1);
  std::string moved;
  try {
    moved = AParser.GetExpression(fdExcelA1);
  } catch (const Exception&) {
    // The parser stays in use whatever the outcome, so the shift is taken back on this path too.
    AParser.SetRowShift(0);
    return false;
  }
  AParser.SetRowShift(0);
  return moved == AText.Str(probe);
}

TsSharedTree::~TsSharedTree() = default;

void TsSharedTreeDeleter::operator()(TsSharedTree* ATree) const {
  delete ATree;
}

// A tree without a parser records that sharing was refused and serves nobody. The column must
// match because a tree is only ever shifted by rows.
bool TsSharedTree::Serves(const TsWorksheet& ASheet, uint32_t ACol) const {
  return FParser && FSheet == &ASheet && static_cast<uint32_t>(FParser->Col()) == ACol;
}

// Always returns a tree, but takes AParser only if every condition holds. Otherwise the caller
// keeps its parser, and the empty tree spares later formulas of the block another attempt.
TsSharedTreePtr TsSharedTree::Make(TsWorksheet& ASheet, const TsFormula& AFormula,
                                   TsFormulaParserPtr& AParser) {
  TsSharedTreePtr tree(new TsSharedTree(&ASheet));
  // The null tests must come first. The parser has to stand at the formula's own cell, since the
  // probe row is counted from there.
  if (AParser && AParser->ExprRoot() && AParser->Row() == static_cast<int32_t>(AFormula.Row) &&
      AParser->Col() == static_cast<int32_t>(AFormula.Col) && !AParser->CopyMode() &&
      !AParser->Has3DLinks() && ReadsOnlyItsText(AParser->ExprRoot()) &&
      TreeMovesAsItsText(*AParser, AFormula.SharedText(), AFormula.Row))
    tree->FParser = std::move(AParser);
  return tree;
}

// Gives null when the formula has to use a parser of its own. The first formula to ask parses the
// text; later ones on the same sheet and column get that tree.
TsSharedTree* TsSharedTree::Of(TsWorksheet& ASheet, TsFormula& AFormula) {
  const TsFormulaText& text = AFormula.SharedText();
  if (AFormula.Kept() || AFormula.Parser || !text.HeldByOthers()) return nullptr;
  if (!text.SharedTree()) {
    TsFormulaParserPtr parser = ASheet.ParseStoredFormula(AFormula.Row, AFormula.Col, AFormula.Text());
    text.SetSharedTree(Make(ASheet, AFormula, parser));
    // A parse that cannot be shared is the formula's own.
    if (parser) AFormula.Parser = std::move(parser);
  }
  const TsSharedTree* tree = text.SharedTree();
  return !AFormula.Parser && tree->Serves(ASheet, AFormula.Col) ? text.SharedTree() : nullptr;
}

// Unlike Of, this also answers for a text that nobody else holds and for a formula that already
// has a parser, which is then kept.
bool TsSharedTree::MovesAsText(TsWorksheet& ASheet, TsFormula& AFormula) {
  const TsFormulaText& text = AFormula.SharedText();
  if (AFormula.Kept() || text.empty()) return false;
  if (!text.SharedTree()) {
    TsFormulaParserPtr parser = ASheet.ParseStoredFormula(AFormula.Row, AFormula.Col, AFormula.Text());
    text.SetSharedTree(Make(ASheet, AFormula, parser));
    if (parser && !AFormula.Parser) AFormula.Parser = std::move(parser);
  }
  return text.SharedTree()->Serves(ASheet, AFormula.Col);
}

// Returns the parser if the formula should keep it, or null if the shared tree took it over or
// makes it superfluous.
TsFormulaParserPtr TsSharedTree::Offer(TsWorksheet& ASheet, const TsFormula& AFormula,
                                       TsFormulaParserPtr AParser) {
  const TsFormulaText& text = AFormula.SharedText();
  if (!AParser || AFormula.Kept() || !text.HeldByOthers()) return AParser;
  if (!text.SharedTree()) text.SetSharedTree(Make(ASheet, AFormula, AParser));
  if (AParser && text.SharedTree()->Serves(ASheet, AFormula.Col)) AParser.reset();
  return AParser;
}

// Only looks: it neither parses nor makes a tree, and gives null if the text found has none that
// serves this column.
const TsFormulaText* TsSharedTree::ServingText(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol,
                                               std::string_view AText) {
  const TsFormulaText* text = ASheet.Formulas().LastTextOfColumn(ARow, ACol, AText);
  const TsSharedTree* tree = text ? text->SharedTree() : nullptr;
  return tree && tree->Serves(ASheet, ACol) ? text : nullptr;
}

TsFormulaTreeScope::TsFormulaTreeScope(TsWorksheet& ASheet, TsFormula& AFormula) {
  if (TsSharedTree* shared = TsSharedTree::Of(ASheet, AFormula)) {
    // One tree has one row shift, so while it is lent out another formula falls through to its own
    // parser.
    if (!shared->InUse()) {
      FText = AFormula.SharedText();
      FShared = shared;
      ++FShared->FInUse;
      FParser = FShared->FParser.get();
      // A parser made at row 4 serves row 10 with a shift of 6. The subtraction is signed because
      // the formula may also stand above it.
      FParser->SetRowShift(static_cast<int64_t>(AFormula.Row) - FParser->Row());
      return;
    }
  }
  ASheet.EnsureFormulaParser(AFormula);
  FParser = AFormula.Parser.get();
}

TsFormulaTreeScope::~TsFormulaTreeScope() {
  // FShared is set only when a tree was borrowed; a formula's own parser needs no undoing.
  if (!FShared) return;
  // The shift goes back to 0 before the tree is released for the next borrower.
  FParser->SetRowShift(0);
  --FShared->FInUse;
}

}  // namespace celvane
