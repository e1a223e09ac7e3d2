#pragma once
// Text work on formulas that the engine keeps as a file's text because it
// cannot take them (see TsFormula::Kept): references into other files in the
// OpenDocument dialect, and the references of every kept dialect moved without
// a parse, as copies, sorts and row and column changes need.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/dozLineEdit.h"

namespace celvane {

enum TsFormulaDialect : uint8_t;

struct TsOtherFileReferences {
  // The files named, each once, in the order of their first reference.
  std::vector<std::string> Files;
  // The formula with every reference into another file replaced by #REF!.
  std::string Text;
};

// The references of an OpenDocument formula into other files
// ("['file:///x.ods'#$Sheet1.A1]" names file:///x.ods).
TsOtherFileReferences FindOtherFileReferences(std::string_view AText);

// Whether a kept text of ADialect refers to what no save keeps, so that no
// format can hold it as a formula: in the A1 dialect tables (Table1[#All],
// [@Price]), other workbooks ([1]Sheet1!A1) and array formulas ("{=...}");
// in the OpenDocument dialect other files.
bool KeptTextNeedsWhatIsNotKept(std::string_view AText, TsFormulaDialect ADialect);

// One end of a reference of a kept text, 0-based on its sheet. A whole-column
// end has no row, a whole-row end no column.
struct TsKeptRefEnd {
  bool HasRow = true;
  bool HasCol = true;
  bool RowAbsolute = false;
  bool ColAbsolute = false;
  int64_t Row = 0;
  int64_t Col = 0;
};

// A reference of a kept text as a fix sees it.
struct TsKeptReference {
  // The sheet named in front of it and the last one of a span of sheets;
  // empty for the formula's own sheet.
  std::string Sheet;
  std::string LastSheet;
  bool OtherFile = false;
  bool IsRange = false;
  TsKeptRefEnd First;
  TsKeptRefEnd Last;
  // Set by a fix: the reference becomes #REF!.
  bool Broken = false;
};

using TsKeptReferenceFix = std::function<void(TsKeptReference&)>;

// AText of ADialect with each of its references handed to AFix (which may be
// empty). Relative parts are read as seen from the formula's old place
// (AFromRow, AFromCol) and written as seen from its new one (AToRow, AToCol),
// which only R1C1 texts show; texts in quotes and function names stay as they
// are. A reference that AFix breaks or moves off the sheet becomes #REF!.
std::string FixKeptReferences(std::string_view AText, TsFormulaDialect ADialect, uint32_t AFromRow,
                              uint32_t AFromCol, uint32_t AToRow, uint32_t AToCol,
                              const TsKeptReferenceFix& AFix);

// AText as its formula copied from (AFromRow, AFromCol) to (AToRow, AToCol)
// reads: the relative parts of its references move with it.
std::string RebaseKeptFormula(std::string_view AText, TsFormulaDialect ADialect, uint32_t AFromRow,
                              uint32_t AFromCol, uint32_t AToRow, uint32_t AToCol);

// ARef after a block of rows or columns of its sheet was inserted or deleted:
// the lines behind it move, a reference to deleted lines alone breaks, and
// ranges over every row (column) stay.
void MoveKeptReferenceLines(TsKeptReference& ARef, const TsLineEdit& AEdit);
inline void MoveKeptReferenceLines(TsKeptReference& ARef, uint32_t AIndex, bool AIsRow, bool AIsDelete) {
  MoveKeptReferenceLines(ARef, {AIndex, 1, AIsRow, AIsDelete});
}

}  // namespace celvane
