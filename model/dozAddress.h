#pragma once
// Cell and range references as text: A1 (with "$" for absolute coordinates and
// optional sheet names), R1C1 (absolute or relative to a base cell) and the
// OpenDocument dotted form. The readers are on the formula scanner's hot path:
// they take views and allocate nothing except the sheet names they return.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/dozTypes.h"
#include "runtime/TsSet.h"

namespace celvane {

// A member that is present marks that coordinate as relative (written without "$").
enum TsRelFlag : uint8_t { rfRelRow, rfRelCol, rfRelRow2, rfRelCol2 };
using TsRelFlags = TsSet<TsRelFlag>;

constexpr TsRelFlags rfAllRel{rfRelRow, rfRelCol, rfRelRow2, rfRelCol2};

// The sheet's limits, as spreadsheet programs have them: a whole column (A:A)
// spans rows 0 to MaxSheetRow, a whole row (1:1) columns 0 to MaxSheetCol.
inline constexpr uint32_t MaxSheetRow = 1048575;
inline constexpr uint32_t MaxSheetCol = 16383;

inline constexpr bool IsWholeColumnRange(uint32_t ARow1, uint32_t ARow2) {
  return ARow1 == 0 && ARow2 == MaxSheetRow;
}
inline constexpr bool IsWholeRowRange(uint32_t ACol1, uint32_t ACol2) {
  return ACol1 == 0 && ACol2 == MaxSheetCol;
}

// A1 readers. On False the out values are unspecified.
bool ParseCellStringWithFlags(std::string_view AStr, uint32_t& ARow, uint32_t& ACol, TsRelFlags& AFlags);
bool ParseCellString(std::string_view AStr, uint32_t& ARow, uint32_t& ACol);
bool ParseCellRangeStringWithFlags(std::string_view AStr, uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2,
                                   uint32_t& ACol2, TsRelFlags& AFlags);
bool ParseCellRangeString(std::string_view AStr, uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2,
                          uint32_t& ACol2);
bool ParseCellRangeStringToRange(std::string_view AStr, TsCellRange& ARange);
bool ParseCellRowString(std::string_view AStr, uint32_t& ARow);
bool ParseCellColString(std::string_view AStr, uint32_t& ACol);
bool ParseSheetCellString(std::string_view AStr, std::string& ASheetName, uint32_t& ARow, uint32_t& ACol,
                          char ASheetSeparator = '!');
// Sheet1!A1, 'My Sheet'!A1:B2, Sheet1:Sheet3!A1. A single cell gives $FFFFFFFF as
// second row and column.
bool ParseCellRangeString3d(std::string_view AStr, std::string& ASheet1, std::string& ASheet2,
                            uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2,
                            TsRelFlags& AFlags);

// Whole columns and rows: A:C, $B:$B, 1:3, $2:$2, with a sheet part as in
// ParseCellRangeString3d. The rectangle comes clamped to the sheet's limits,
// the spanned coordinates absolute, the corners as written; a line beyond the
// limits is no reference.
bool ParseWholeRangeString3d(std::string_view AStr, std::string& ASheet1, std::string& ASheet2,
                             uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2,
                             TsRelFlags& AFlags);

// R1C1 readers; ABaseRow and ABaseCol are the cell relative references count from.
bool ParseCellString_R1C1(std::string_view AStr, uint32_t ABaseRow, uint32_t ABaseCol, uint32_t& ARow,
                          uint32_t& ACol, TsRelFlags& AFlags);
bool ParseCellRangeString_R1C1(std::string_view AStr, uint32_t ABaseRow, uint32_t ABaseCol, uint32_t& ARow1,
                               uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags);
bool ParseCellRangeString3d_R1C1(std::string_view AStr, uint32_t ABaseRow, uint32_t ABaseCol,
                                 std::string& ASheet1, std::string& ASheet2, uint32_t& ARow1, uint32_t& ACol1,
                                 uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags);

// Whole columns and rows in R1C1: C2, C[1], C (the base cell's column), C1:C3,
// R1, R[-1]:R[1], with a sheet part; clamped like ParseWholeRangeString3d.
bool ParseWholeRangeString3d_R1C1(std::string_view AStr, uint32_t ABaseRow, uint32_t ABaseCol,
                                  std::string& ASheet1, std::string& ASheet2, uint32_t& ARow1,
                                  uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags);

// OpenDocument: Sheet1.A1:Sheet1.B2, $Sheet1.$A$1, .A1:.B2 (without the square brackets).
bool ParseCellRangeString_ODS(std::string_view AStr, std::string& ASheet1, std::string& ASheet2,
                              uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2,
                              TsRelFlags& AFlags);

// Writers. Sheet names are inserted as given; quoting them is the caller's business.
std::string GetColString(uint32_t ACol);
std::string GetRowString(uint32_t ARow);
std::string GetCellString(uint32_t ARow, uint32_t ACol, TsRelFlags AFlags = {rfRelRow, rfRelCol});
std::string GetCellRangeString(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                               TsRelFlags AFlags = rfAllRel, bool ACompact = false);
// The sheets of a 3-D reference from their names as a formula writes them
// (quoted where needed; ASheet2 empty for one sheet): Sheet1, Sheet1:Sheet3,
// and a span with a quoted name quoted as one, 'Sheet 1:Sheet 3', as Excel
// writes it.
std::string SheetSpanText(std::string_view ASheet1, std::string_view ASheet2);
std::string GetCellRangeString3d(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                 uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags = rfAllRel,
                                 bool ACompact = false);
std::string GetCellString_R1C1(uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, uint32_t ARefRow,
                               uint32_t ARefCol);
// ACompact writes a one-cell range as one cell.
std::string GetCellRangeString_R1C1(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                                    TsRelFlags AFlags, uint32_t ARefRow, uint32_t ARefCol,
                                    bool ACompact = true);
std::string GetCellRangeString3d_R1C1(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                      uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                                      uint32_t ARefRow, uint32_t ARefCol);
std::string GetCellRangeString_ODS(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                                   TsRelFlags AFlags, bool ACompact, bool AIncludeBrackets);
std::string GetCellRangeString3d_ODS(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                     uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                                     bool AIncludeBrackets, bool ACompact = true);
std::string GetSheetCellRangeString_ODS(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                        uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                                        bool AIncludeBrackets);

// A rectangle of whole columns (IsWholeColumnRange) as A:C, else one of whole
// rows as 1:3; "$" marks the absolute lines.
std::string GetWholeRangeString(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                                TsRelFlags AFlags);
// The same in R1C1, relative lines counted from the reference cell: C1:C3, C[1], R1.
std::string GetWholeRangeString_R1C1(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                                     TsRelFlags AFlags, uint32_t ARefRow, uint32_t ARefCol);
// OpenDocument: .A:.C, Sheet1.A:.C, Sheet1.1:Sheet3.2.
std::string GetWholeRangeString3d_ODS(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                      uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                                      bool AIncludeBrackets);

bool SheetNameNeedsQuotes(std::string_view ASheetName);

}  // namespace celvane
