#pragma once
// One parse tree for the formulas that hold the same text block: a formula
// filled down a column is one text, "A\1*2" with its own row as a mark, read
// at each formula's row. The text is parsed once, at the row of the first of
// them that needs a tree, and each of them evaluates that tree moved by its
// own distance from that row (TsExpressionParser::SetRowShift), so a column
// of 100,000 such formulas costs one tree instead of 100,000.
//
// A text shares its tree only where moving the tree is the same as reading
// the text at another row: the tree moved down by one row must render as
// the text read one row lower (every relative row is the formula's own row,
// every own row is relative, no mark stands elsewhere), and it names no other
// sheet, no defined name and no application function (which reads its
// parser's cell). A tree serves the formulas of its own sheet and column.
// What would change a tree (a fix of references, a token formula, another
// dialect) gets the formula a tree of its own (TsWorksheet::EnsureFormulaParser),
// which it keeps and uses from then on.
#include <cstdint>

#include "model/dozClasses.h"

namespace celvane {

class TsWorksheet;

class TsSharedTree {
 public:
  TsSharedTree(const TsSharedTree&) = delete;
  TsSharedTree& operator=(const TsSharedTree&) = delete;
  ~TsSharedTree();

  // The tree of AFormula's text block, made on first use; nullptr when the
  // formula has a tree of its own or has to parse one: a text no other formula
  // holds, one whose formulas cannot share a tree (the parse made to find out
  // becomes the formula's own), or a formula of another sheet or column.
  static TsSharedTree* Of(TsWorksheet& ASheet, TsFormula& AFormula);
  // AFormula was just stored with the tree AParser made of its text: the
  // parser becomes its block's tree when the block has none and its formulas
  // can share it. What the formula has to keep comes back: nothing when the
  // block's tree serves it, else the parser.
  static TsFormulaParserPtr Offer(TsWorksheet& ASheet, const TsFormula& AFormula, TsFormulaParserPtr AParser);
  // Whether the formula written as AText at (ARow, ACol) is the text last
  // stored in that column with a tree that serves it: then it needs no parse.
  static const TsFormulaText* ServingText(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol,
                                          std::string_view AText);
  // Whether AFormula's text read at another row is the formula moved there
  // (its block's tree, made now if need be, can be shared), so that a copy
  // down or up its column is that text.
  static bool MovesAsText(TsWorksheet& ASheet, TsFormula& AFormula);

  TsSpreadsheetParser& Parser() const { return *FParser; }
  // Held by the evaluation of one formula: a formula that needs the tree
  // meanwhile (a reference it meets, INDIRECT) parses its own.
  bool InUse() const { return FInUse > 0; }

 private:
  friend class TsFormulaTreeScope;
  explicit TsSharedTree(const TsWorksheet* ASheet) : FSheet(ASheet) {}
  // The block's tree, which takes AParser (AFormula's parse of its text) when
  // the formulas of the text can share it, and is empty when they cannot.
  static TsSharedTreePtr Make(TsWorksheet& ASheet, const TsFormula& AFormula, TsFormulaParserPtr& AParser);
  bool Serves(const TsWorksheet& ASheet, uint32_t ACol) const;

  const TsWorksheet* FSheet;
  // Null for a text whose formulas each parse their own.
  TsFormulaParserPtr FParser;
  int32_t FInUse = 0;
};

// Whether AParser's tree of AText read at ARow, moved by one row, is AText read
// one row further: then every relative row is the formula's own row and every
// own row is relative, and so for any distance.
bool TreeMovesAsItsText(TsSpreadsheetParser& AParser, const TsFormulaText& AText, uint32_t ARow);

// The tree AFormula is evaluated with, and its precedents visited with, while
// the scope lives: its own when it has one, else its block's shared tree moved
// to its row, else one of its own parsed now (raising what the parser raises).
class TsFormulaTreeScope {
 public:
  TsFormulaTreeScope(TsWorksheet& ASheet, TsFormula& AFormula);
  ~TsFormulaTreeScope();
  TsFormulaTreeScope(const TsFormulaTreeScope&) = delete;
  TsFormulaTreeScope& operator=(const TsFormulaTreeScope&) = delete;

  TsSpreadsheetParser& Parser() const { return *FParser; }
  bool Shared() const { return FShared != nullptr; }

 private:
  TsSpreadsheetParser* FParser = nullptr;
  TsSharedTree* FShared = nullptr;
  // Keeps the block, and with it the shared tree, alive for the scope.
  TsFormulaText FText;
};

}  // namespace celvane
