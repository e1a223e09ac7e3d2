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

// R1C1 readers; ABaseRow and ABaseCol are the cell relative references count from.
bool ParseCellString_R1C1(std::string_view AStr, uint32_t ABaseRow, uint32_t ABaseCol, uint32_t& ARow,
                          uint32_t& ACol, TsRelFlags& AFlags);
bool ParseCellRangeString_R1C1(std::string_view AStr, uint32_t ABaseRow, uint32_t ABaseCol, uint32_t& ARow1,
                               uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags);
bool ParseCellRangeString3d_R1C1(std::string_view AStr, uint32_t ABaseRow, uint32_t ABaseCol,
                                 std::string& ASheet1, std::string& ASheet2, uint32_t& ARow1, uint32_t& ACol1,
                                 uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags);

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
std::string GetCellRangeString3d(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                 uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags = rfAllRel,
                                 bool ACompact = false);
std::string GetCellString_R1C1(uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, uint32_t ARefRow,
                               uint32_t ARefCol);
std::string GetCellRangeString_R1C1(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                                    TsRelFlags AFlags, uint32_t ARefRow, uint32_t ARefCol);
std::string GetCellRangeString3d_R1C1(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                      uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                                      uint32_t ARefRow, uint32_t ARefCol);
std::string GetCellRangeString_ODS(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                                   TsRelFlags AFlags, bool ACompact, bool AIncludeBrackets);
std::string GetCellRangeString3d_ODS(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                     uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                                     bool AIncludeBrackets);
std::string GetSheetCellRangeString_ODS(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                        uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                                        bool AIncludeBrackets);

bool SheetNameNeedsQuotes(std::string_view ASheetName);

}  // namespace celvane
