#pragma once
// The order a sort gave the rows (or columns) of a rectangle, which is all its undo needs besides
// the formula texts it re-pointed: applied again it redoes the sort, its inverse puts every item
// back where it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace celvane {

enum TsFormulaDialect : uint8_t;

struct TsLineOrder {
  // Rows move (a sort by columns of keys); otherwise columns.
  bool ByRows = true;
  // The first row (column) that took part; item From + i went to Target[i].
  uint32_t From = 0;
  // The columns (rows) of the rectangle that move with the items.
  uint32_t CrossFrom = 0;
  uint32_t CrossTo = 0;
  std::vector<uint32_t> Target;

  // False when no item changed its place.
  bool Moves() const { return !Target.empty(); }
  // The order that puts every item back.
  TsLineOrder Inverse() const {
    TsLineOrder back = *this;
    for (size_t i = 0; i < Target.size(); ++i)
      back.Target[Target[i] - From] = static_cast<uint32_t>(From + i);
    return back;
  }
  size_t Bytes() const { return sizeof(*this) + Target.capacity() * sizeof(uint32_t); }
};

// A formula an order moved, with the place and text it had before (Excel A1, without "=").
struct TsMovedFormula {
  uint32_t Row;
  uint32_t Col;
  std::string Text;
  bool Kept;
  TsFormulaDialect Dialect;
};

}  // namespace celvane
