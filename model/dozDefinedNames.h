#pragma once
// Defined names: a named cell range on one sheet or across a block of sheets,
// held by the workbook (workbook scope) and by each sheet (sheet scope).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/dozLineEdit.h"
#include "model/dozTypes.h"
#include "runtime/StrUtils.h"

namespace celvane {

class TsDefinedName {
 public:
  TsDefinedName(const std::string& AName, const TsCellRange3d& ARange) : Name(AName), Range(ARange) {}
  // A name that stands for a constant or a formula: it is on no sheet.
  TsDefinedName(const std::string& AName, std::string AFormula) : Name(AName), Formula(std::move(AFormula)) {
    Range.Sheet1 = Range.Sheet2 = -1;
  }

  bool IsFormula() const { return !Formula.empty(); }

  // Row1 = $FFFFFFFF marks a range that no longer exists ("#REF!").
  bool IsRefError() const { return Range.Row1 == UINT32_MAX; }
  void SetRefError() { Range.Row1 = UINT32_MAX; }

  // Excel notation (Sheet1!$A$1:$B$3) and OpenDocument notation ($Sheet1.$A$1:$Sheet1.$B$3).
  void RangeAsString(std::string& AText, const TsWorkbook* AWorkbook) const;
  void RangeAsStringODS(std::string& AText, const TsWorkbook* AWorkbook) const;

  static bool ValidName(std::string_view AName);

  std::string Name;
  TsCellRange3d Range;
  // The definition of a name that stands for a constant or a formula rather
  // than for a range (0.05, Sheet1!$A$1*2): Excel A1 text without "=". The
  // engine calculates no formula that uses such a name; the files keep it.
  std::string Formula;
  // Not shown in the lists of names (the autofilter's _xlnm._FilterDatabase,
  // the names of custom views); the formats that can hide a name keep it hidden.
  bool Hidden = false;
};

// Names are unique without regard to ASCII case. They keep the order they were
// added in (the writers write them so) and are found through a hash of the
// folded name.
class TsDefinedNames {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // -1 and nothing added for an existing or an invalid name. A last row (column)
  // of $FFFFFFFF means the first one; rows and columns are stored in ascending order.
  int32_t Add(const std::string& AName, int32_t ASheet1, int32_t ASheet2, uint32_t ARow1, uint32_t ACol1,
              uint32_t ARow2 = UINT32_MAX, uint32_t ACol2 = UINT32_MAX);
  // A name for a constant or a formula (Excel A1 text, without "="); -1 and
  // nothing added for an existing or an invalid name or an empty text.
  int32_t AddFormula(const std::string& AName, const std::string& AFormula);
  int32_t IndexOfName(std::string_view AName) const;
  bool Exists(std::string_view AName) const { return IndexOfName(AName) != -1; }
  // Raises EListError outside the list.
  TsDefinedName* GetItem(int32_t AIndex) const;
  void Delete(int32_t AIndex);
  void Clear() {
    FItems.clear();
    FIndex.clear();
  }

  // Keep the ranges in step after row (column) AIndex of sheet ASheetIndex was
  // deleted or inserted. An invalid name stays invalid.
  // The ranges on sheet ASheetIndex after a block of its lines was inserted or
  // deleted; a range whose lines were all deleted becomes #REF!.
  void ShiftLines(int32_t ASheetIndex, const TsLineEdit& AEdit);
  void DeleteRowOrCol(int32_t ASheetIndex, int32_t AIndex, bool AIsRow) {
    ShiftLines(ASheetIndex, {static_cast<uint32_t>(AIndex), 1, AIsRow, true});
  }
  void InsertRowOrCol(int32_t ASheetIndex, int32_t AIndex, bool AIsRow) {
    ShiftLines(ASheetIndex, {static_cast<uint32_t>(AIndex), 1, AIsRow, false});
  }
  // After sheet ASheetIndex left the workbook: names on later sheets keep their
  // sheet, a block of sheets loses that one, and a name on it alone becomes invalid.
  void DeleteSheet(int32_t ASheetIndex);

 private:
  void RebuildIndex() const;

  std::vector<std::unique_ptr<TsDefinedName>> FItems;
  // Name -> position in FItems. Names are not renamed in place; a hit is
  // still checked against its item, and a stale index is rebuilt.
  mutable std::unordered_map<std::string, int32_t, TsAsciiCaseHash, TsAsciiCaseEqual> FIndex;
};

}  // namespace celvane
