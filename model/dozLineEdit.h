#pragma once
// A structural edit of a sheet: a block of rows or columns inserted or
// deleted. Every store and list that holds positions (cells, formulas and
// their references, merges, comments, links, row and column records,
// conditional formats, names, pictures, charts, the page layout) moves by it
// once, with the mapping of lines defined here and nowhere else.
#include <cstdint>
#include <string>
#include <vector>

namespace celvane {

struct TsLineEdit {
  // The first line inserted or deleted, and how many.
  uint32_t First = 0;
  uint32_t Count = 1;
  bool IsRow = true;
  bool IsDelete = false;

  // The line after the last one deleted (or inserted), within the 32 bits.
  uint32_t End() const { return Count > UINT32_MAX - First ? UINT32_MAX : First + Count; }
  // Whether line AIndex is one of the deleted lines.
  bool Deletes(uint32_t AIndex) const { return IsDelete && AIndex >= First && AIndex < End(); }

  // Where line AIndex of a reference goes; false when it was deleted. On an
  // insert the last lines have nowhere to go and stay where they are.
  bool MapLine(uint32_t& AIndex) const {
    if (AIndex < First) return true;
    if (IsDelete) {
      if (AIndex < End()) return false;
      AIndex -= Count;
      return true;
    }
    if (AIndex < kLastLine && Count <= kLastLine - AIndex) AIndex += Count;
    return true;
  }

  // The lines AFirst to ALast after the edit: a span grows by the lines
  // inserted inside it and shrinks by the lines deleted from it; false when
  // all of it was deleted.
  bool MapSpan(uint32_t& AFirst, uint32_t& ALast) const {
    if (!IsDelete) {
      MapLine(AFirst);
      MapLine(ALast);
      return true;
    }
    if (Deletes(AFirst) && Deletes(ALast)) return false;
    if (Deletes(AFirst))
      AFirst = First;
    else
      MapLine(AFirst);
    if (Deletes(ALast))
      ALast = First - 1;
    else
      MapLine(ALast);
    return true;
  }

  // Whether what the span AFirst to ALast holds changes inside it, not just
  // moves: lines come between its ends, or some of its lines go.
  bool Reshapes(uint32_t AFirst, uint32_t ALast) const {
    if (IsDelete) return AFirst < End() && ALast >= First;
    return AFirst < First && First <= ALast;
  }

  // Lines at or past this one are the sheet's last and never move on an insert.
  static constexpr uint32_t kLastLine = UINT32_MAX - 1;
};

class TsWorksheet;

// A formula after a structural edit, where it stands now: Recalc when its
// value may have changed, TreeChanged when the edit rewrote its references.
struct TsShiftedFormula {
  TsWorksheet* Sheet;
  uint32_t Row;
  uint32_t Col;
  bool Recalc;
  bool TreeChanged;
};

// What a structural edit rewrote, for whoever undoes it: the formulas whose
// text it changed (references moved or turned into #REF!), where they stand
// now, with their text before (Excel A1, without "=").
struct TsLineEditReport {
  struct TRewritten {
    TsWorksheet* Sheet;
    uint32_t Row;
    uint32_t Col;
    std::string OldText;
  };
  std::vector<TRewritten> Rewritten;
};

}  // namespace celvane
