// Building results: each maker sets the type and its value and nothing else.
#include <cmath>

#include "formula/dozExprResults.h"
#include "model/dozAddress.h"
#include "model/roDadovedirad.h"

namespace celvane {

TsExpressionResult BooleanResult(bool AValue) {
  // The fields not set here keep the defaults of a new result, so a reader must check ResultType
  // before using a value field.
  TsExpressionResult result;
  result.ResultType = rtBoolean;
  result.BooleanValue = AValue;
  return result;
}

TsExpressionResult IntegerResult(int32_t AValue) {
  TsExpressionResult result;
  result.ResultType = rtInteger;
  result.IntegerValue = AValue;
  return result;
}

TsExpressionResult FloatResult(double AValue) {
  // NaN never becomes a float result: it turns into errWrongType here, so a caller may pass a raw
  // calculation through. Infinities are not caught and stay rtFloat.
  if (std::isnan(AValue)) return ErrorResult(errWrongType);
  TsExpressionResult result;
  result.ResultType = rtFloat;
  result.FloatValue = AValue;
  return result;
}

TsExpressionResult DateTimeResult(TDateTime AValue) {
  TsExpressionResult result;
  result.ResultType = rtDateTime;
  result.DateTimeValue = AValue;
  return result;
}

// Taken by value and moved on, so a caller that hands over a temporary pays for no second copy of
// the text.
TsExpressionResult StringResult(std::string AValue) {
  TsExpressionResult result;
  result.ResultType = rtString;
  result.StringValue = std::move(AValue);
  return result;
}

TsExpressionResult ErrorResult(TsErrorValue AValue) {
  TsExpressionResult result;
  result.ResultType = rtError;
  result.ErrorValue = AValue;
  return result;
}

TsExpressionResult EmptyResult() {
  return {};
}

TsExpressionResult CellResult(uint32_t ARow, uint32_t ACol) {
  TsExpressionResult result;
  result.ResultType = rtCell;
  result.CellRow = ARow;
  result.CellCol = ACol;
  return result;
}

TsExpressionResult CellResultFromText(std::string_view AText) {
  TsExpressionResult result;
  result.ResultType = rtCell;
  // For "Data!B3" the find gives 4: "Data" becomes the sheet name and "B3" is left to parse.
  // Without a "!" the sheet name stays empty.
  const size_t p = AText.find('!');
  if (p != std::string_view::npos) {
    result.CellSheetName = std::string(AText.substr(0, p));
    AText.remove_prefix(p + 1);
  }
  uint32_t row, col;
  // row and col have no value until the parse succeeds, so they are copied only then.
  if (ParseCellString(AText, row, col)) {
    result.CellRow = row;
    result.CellCol = col;
  }
  return result;
}

// The corners are stored as given, without sorting, and the worksheet pointer is only kept, not
// owned.
TsExpressionResult CellRangeResult(TsWorksheet* AWorksheet, int32_t ASheet1, int32_t ASheet2, uint32_t ARow1,
                                   uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
  TsExpressionResult result;
  result.ResultType = rtCellRange;
  result.Worksheet = AWorksheet;
  result.CellRange.Row1 = ARow1;
  result.CellRange.Col1 = ACol1;
  result.CellRange.Row2 = ARow2;
  result.CellRange.Col2 = ACol2;
  result.CellRange.Sheet1 = ASheet1;
  result.CellRange.Sheet2 = ASheet2;
  return result;
}

TsExpressionResult CellRangeResultFromText(TsWorksheet* AWorksheet, std::string_view AText) {
  std::string sheet1, sheet2;
  uint32_t row1, col1, row2, col2;
  TsRelFlags flags;
  if (!ParseCellRangeString3d(AText, sheet1, sheet2, row1, col1, row2, col2, flags))
    return ErrorResult(errIllegalRef);
  // The reader marks a single cell by a second corner of $FFFFFFFF; as a range
  // that cell is a one-cell block, not a block reaching the sheet's end.
  if (row2 == UINT32_MAX && col2 == UINT32_MAX) {
    row2 = row1;
    col2 = col1;
  }
  // "A1:B2" on sheet Data gets Data for both ends, while "Jan!A1:B2" gets Jan twice. The first
  // name must be settled before the second copies it.
  if (sheet1.empty() && AWorksheet) sheet1 = AWorksheet->Name();
  if (sheet2.empty()) sheet2 = sheet1;
  // Without a worksheet or its workbook no name can be looked up, and both sheet indexes become
  // -1.
  const TsWorkbook* book = AWorksheet ? AWorksheet->Workbook() : nullptr;
  const int32_t index1 = book ? book->GetWorksheetIndexByName(sheet1) : -1;
  const int32_t index2 = book ? book->GetWorksheetIndexByName(sheet2) : -1;
  return CellRangeResult(AWorksheet, index1, index2, row1, col1, row2, col2);
}

}  // namespace celvane
