#pragma once
// The text after "Input: " of an AI request: a cell range (or a "RANGE:" text
// that names one) becomes "[" + its cells' display texts as comma text + "]",
// row by row; any other argument its plain text. Reads the workbook only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formula/dozExprResults.h"

namespace celvane {

// ALimit: once the rendered cells exceed this many bytes the rest of a range
// is not read (the request is cut to that length anyway).
std::string GetInput(const TsExpressionResult& AArg, size_t ALimit);
std::string ProcessRange(const TsExpressionResult& AArg, size_t ALimit);
// ARangeText: [sheet!]ref:ref, the sheet name possibly in single quotes, "$"
// allowed. Without a sheet name the workbook's active sheet is read. Empty for
// a text without ":" or an unknown sheet.
std::string ReadRangeAsString(const TsWorkbook& ABook, std::string_view ARangeText, size_t ALimit);
// The rectangle of ASheet rendered; rows and columns past the sheet's used
// area are left out.
std::string RenderRange(TsWorksheet& ASheet, uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                        size_t ALimit);

// The letters of a cell reference, upper-cased ("$b$10" -> "B").
std::string ExtractColStr(std::string_view ARef);
// The 0-based row of a reference ("B10" -> 9); 2147483647 without digits;
// raises EConvertError when the number does not fit an Integer.
int32_t ExtractRowNum(std::string_view ARef);
// Bijective base 26: "A" -> 0, "Z" -> 25, "AA" -> 26; "" -> 0; saturates at 2147483647.
int32_t GetColNumber(std::string_view ALetters);

}  // namespace celvane
