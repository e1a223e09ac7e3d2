// The parse-tree side of the formula store. Until the formula engine provides
// TsSpreadsheetParser no formula has a parse tree: there is nothing to free and
// no reference to fix, and the stored texts stay as they are.
#include "model/dozClasses.h"

#if __has_include("formula/dozExprParser.h")
#include "formula/dozExprParser.h"
#define CELVANE_HAS_FORMULA_PARSER 1
#endif

namespace celvane {

void TsFormulaParserDeleter::operator()(TsSpreadsheetParser* AParser) const {
#ifdef CELVANE_HAS_FORMULA_PARSER
  delete AParser;
#else
  (void)AParser;
#endif
}

void TsFormulas::FixReferences(uint32_t AIndex, bool AIsRow, bool AIsDelete, TsWorksheet* ASheet) {
  (void)AIndex;
  (void)AIsRow;
  (void)AIsDelete;
  (void)ASheet;
}

void TsFormulas::FixReferenceToMovedCell(const TCell* ACell, uint32_t ANewRow, uint32_t ANewCol) {
  (void)ACell;
  (void)ANewRow;
  (void)ANewCol;
}

}  // namespace celvane
