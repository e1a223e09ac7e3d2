/*
 * Turns one formula argument into the input text of an AI request. GetInput sends a cell range to
 * ProcessRange and a "RANGE:" text to ReadRangeAsString. Both settle on a sheet and zero-based
 * corners, then leave reading and joining the cells to RenderRange. No state is kept between
 * calls, so the result depends on the argument, the limit and the workbook's current contents.
 */
#include "ai/AIInput.h"

#include <algorithm>
#include <limits>

#include "model/roDadovedirad.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"
#include "runtime/StringList.h"

namespace celvane {

namespace {

// Null when the workbook has neither an active nor a first sheet, so callers test the result.
TsWorksheet* FallbackSheet(const TsWorkbook& ABook) {
  return ABook.ActiveWorksheet() ? ABook.ActiveWorksheet() : ABook.GetFirstWorksheet();
}

}  // namespace

std::string RenderRange(TsWorksheet& ASheet, uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                        size_t ALimit) {
  TStringList items;
  // Nothing past the last cell is read: a reference without a row number must not walk 2^31 rows.
  if (ASheet.Cells().GetFirstCell()) {
    const uint64_t lastRow = std::min(ARow2, ASheet.GetLastRowIndex());
    const uint64_t lastCol = std::min(ACol2, ASheet.GetLastColIndex());
    size_t size = 0;
    // The limit is tested before a cell is read, so the cell that crosses it is kept whole and the
    // result can be longer than ALimit. The 64-bit counters can pass even the largest 32-bit
    // index, where a 32-bit one would wrap to 0 and never end the loop.
    for (uint64_t r = ARow1; r <= lastRow && size <= ALimit; ++r) {
      for (uint64_t c = ACol1; c <= lastCol && size <= ALimit; ++c) {
        std::string text = ASheet.ReadAsTextAt(static_cast<uint32_t>(r), static_cast<uint32_t>(c));
        size += text.size() + 1;
        items.Add(text);
      }
    }
  }
  return "[" + items.CommaText() + "]";
}

std::string ExtractColStr(std::string_view ARef) {
  std::string letters;
  for (char c : ARef)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letters += c;
  return UpperCase(letters);
}

int32_t ExtractRowNum(std::string_view ARef) {
  std::string digits;
  for (char c : ARef)
    if (c >= '0' && c <= '9') digits += c;
  // As the end of a range this means "down to the last used row": in "B2:B" RenderRange cuts it to
  // the sheet's last row.
  if (digits.empty()) return std::numeric_limits<int32_t>::max();
  return StrToInt(digits) - 1;
}

int32_t GetColNumber(std::string_view ALetters) {
  constexpr int64_t Max = std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  // Expects upper case, as ExtractColStr returns it. "AB" gives 1, then 1 * 26 + 2 = 28, and so
  // index 27. Testing the maximum at each letter keeps a long text from overflowing the 64-bit
  // value.
  for (char c : ALetters) {
    value = value * 26 + (c - 'A' + 1);
    if (value > Max) return static_cast<int32_t>(Max);
  }
  return value == 0 ? 0 : static_cast<int32_t>(value - 1);
}

std::string ReadRangeAsString(const TsWorkbook& ABook, std::string_view ARangeText, size_t ALimit) {
  std::string sheetName;
  std::string_view range = ARangeText;
  const size_t bang = ARangeText.find('!');
  const bool named = bang != std::string_view::npos;
  if (named) {
    sheetName = StringReplaceAll(ARangeText.substr(0, bang), "'", "");
    range = ARangeText.substr(bang + 1);
  }
  const size_t colon = range.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view start = range.substr(0, colon), end = range.substr(colon + 1);
  // An unknown sheet name gives empty text; the fallback sheet serves only references without a
  // name.
  TsWorksheet* sheet = named ? ABook.GetWorksheetByName(sheetName) : FallbackSheet(ABook);
  if (!sheet) return {};
  // Row 0 gives -1, which as an unsigned index lies after every row.
  return RenderRange(*sheet, static_cast<uint32_t>(ExtractRowNum(start)),
                     static_cast<uint32_t>(GetColNumber(ExtractColStr(start))),
                     static_cast<uint32_t>(ExtractRowNum(end)),
                     static_cast<uint32_t>(GetColNumber(ExtractColStr(end))), ALimit);
}

std::string ProcessRange(const TsExpressionResult& AArg, size_t ALimit) {
  if (!AArg.Worksheet || !AArg.Worksheet->Workbook()) return "[]";
  const TsWorkbook& book = *AArg.Worksheet->Workbook();
  // A range over several sheets is read on its first.
  TsWorksheet* sheet = book.GetWorksheetByIndex(AArg.CellRange.Sheet1);
  if (!sheet) sheet = FallbackSheet(book);
  if (!sheet) return "[]";
  return RenderRange(*sheet, AArg.CellRange.Row1, AArg.CellRange.Col1, AArg.CellRange.Row2,
                     AArg.CellRange.Col2, ALimit);
}

std::string GetInput(const TsExpressionResult& AArg, size_t ALimit) {
  if (AArg.ResultType == rtCellRange) return ProcessRange(AArg, ALimit);
  std::string text = ArgToString(AArg);
  // "RANGE:Data!A1:B2" passes on "Data!A1:B2".
  if (text.size() >= 6 && SameText(std::string_view(text).substr(0, 6), "RANGE:")) {
    if (!AArg.Worksheet || !AArg.Worksheet->Workbook()) return {};
    return ReadRangeAsString(*AArg.Worksheet->Workbook(), std::string_view(text).substr(6), ALimit);
  }
  return text;
}

}  // namespace celvane
