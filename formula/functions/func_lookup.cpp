// Lookup and reference functions.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "formula/dozEvalContext.h"
#include "formula/dozExprNodes.h"
#include "formula/dozExprParser.h"
#include "formula/dozFunc.h"
#include "formula/functions/func_args.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/AsciiChars.h"
#include "runtime/Utf8.h"
#include "runtime/Wildcard.h"

namespace celvane {

namespace {

bool IsGiven(const TsExprParameterArray& AArgs, size_t AIndex) {
  return AIndex < AArgs.size() && AArgs[AIndex].ResultType != rtMissingArg;
}

TsWorksheet* SheetOfIndex(const TsExpressionResult& ARange, int32_t AIndex) {
  TsWorkbook* book = ARange.Worksheet ? ARange.Worksheet->Workbook() : nullptr;
  return book ? book->GetWorksheetByIndex(AIndex) : nullptr;
}

TsExpressionResult SheetCellResult(TsWorksheet* ASheet, int32_t ASheetIndex, uint32_t ARow, uint32_t ACol) {
  TsExpressionResult result = CellResult(ARow, ACol);
  result.Worksheet = ASheet;
  result.CellSheetIndex = ASheetIndex;
  result.CellSheetName = ASheet->Name();
  return result;
}

// A 1-based position inside [AFirst, ALast]; false when it lies outside.
bool PositionIn(uint32_t AFirst, uint32_t ALast, int64_t APosition, uint32_t& AIndex) {
  if (APosition < 1 || APosition > int64_t{ALast} - int64_t{AFirst} + 1) return false;
  AIndex = static_cast<uint32_t>(int64_t{AFirst} + APosition - 1);
  return true;
}

// MATCH's text test, MatchesWildcard, with the pattern lower-cased once per
// call: ASCII texts (the common case over large columns) are matched in place
// without the folded copies the general routine makes, and a pattern without
// wildcards is a plain comparison.
class TTextMatcher {
 public:
  explicit TTextMatcher(std::string_view APattern)
      : FPattern(APattern),
        FAscii(IsASCII(APattern)),
        FPlain(APattern.find_first_of("*?") == std::string_view::npos) {
    if (FAscii)
      for (const char c : APattern) FLower += AsciiLower(c);
  }

  bool Matches(std::string_view AText) const {
    if (!FAscii || !IsASCII(AText)) return MatchesWildcard(AText, FPattern);
    if (FPlain) return AText.size() == FLower.size() && EqualsLower(AText);
    return MatchesLowerAsciiMask(AText, FLower);
  }

 private:
  bool EqualsLower(std::string_view AText) const {
    for (size_t i = 0; i < AText.size(); ++i)
      if (AsciiLower(AText[i]) != FLower[i]) return false;
    return true;
  }

  std::string_view FPattern;
  std::string FLower;
  bool FAscii;
  bool FPlain;
};

// The value MATCH looks for; false with AResult set when there is none.
bool MatchLookupValue(const TsExpressionResult& AArg, TsExpressionResult& AResult, bool& AIsText,
                      std::string& AText, double& ANumber) {
  AIsText = false;
  if (AArg.ResultType == rtString) {
    AIsText = true;
    AText = AArg.StringValue;
    return true;
  }
  if (AArg.ResultType == rtCell) {
    const PCell cell = ArgToCell(AArg);
    switch (cell ? cell->ContentType : cctEmpty) {
      case cctNumber:
        ANumber = cell->NumberValue;
        return true;
      case cctDateTime:
        ANumber = cell->DateTimeValue;
        return true;
      case cctUTF8String:
        AIsText = true;
        AText = std::string(cell->Text().View());
        return true;
      case cctBool:
        ANumber = cell->BoolValue ? 1 : 0;
        return true;
      case cctError:
        AResult = ErrorResult(cell->ErrorValue);
        return false;
      default:
        AResult = ErrorResult(errArgError);
        return false;
    }
  }
  ANumber = ArgToFloat(AArg);
  if (std::isnan(ANumber)) {
    AResult = ErrorResult(errWrongType);
    return false;
  }
  return true;
}

// An error cell never matches a number: its ordinal is no value of the data.
bool CellMatchesNumber(const TCell* ACell, double x, int32_t AType) {
  double y;
  switch (ACell->ContentType) {
    case cctEmpty:
    case cctUTF8String:
    case cctError:
      return false;
    case cctNumber:
      y = ACell->NumberValue;
      break;
    case cctDateTime:
      y = ACell->DateTimeValue;
      break;
    case cctBool:
      y = ACell->BoolValue ? 1 : 0;
      break;
    default:
      y = 0;
      break;
  }
  return AType < 0 ? x <= y : AType == 0 ? x == y : x >= y;
}

// The cells of a rectangle in key order, or backwards. Up to kMaxSteps
// cells outside the column span are stepped over before a search skips the
// rest: beside a few other columns stepping is far cheaper than searching.
template <typename F>
void WalkCells(const TsCells& ACells, const TsCellRange3d& R, bool AReverse, F AVisit) {
  constexpr int kMaxSteps = 16;
  int steps = 0;
  auto node = AReverse ? ACells.FindNearestBefore(R.Row2, R.Col2) : ACells.FindNearest(R.Row1, R.Col1);
  while (node) {
    const uint32_t row = TsCells::NodeRow(node), col = TsCells::NodeCol(node);
    if (AReverse ? row < R.Row1 : row > R.Row2) return;
    if (col >= R.Col1 && col <= R.Col2) {
      if (AVisit(node.value())) return;
      steps = 0;
    } else if (++steps > kMaxSteps) {
      steps = 0;
      if (!AReverse) {
        if (col < R.Col1)
          node = ACells.FindNearest(row, R.Col1);
        else if (row == UINT32_MAX)
          return;
        else
          node = ACells.FindNearest(row + 1, R.Col1);
      } else {
        if (col > R.Col2)
          node = ACells.FindNearestBefore(row, R.Col2);
        else if (row == 0)
          return;
        else
          node = ACells.FindNearestBefore(row - 1, R.Col2);
      }
      continue;
    }
    node = AReverse ? TsCells::Predecessor(node) : TsCells::Successor(node);
  }
}

// The named cells and ranges evaluated through the reference nodes, so that
// pending formulas inside them are calculated first and an unknown sheet
// gives "#REF!". Coordinates are absolute: a copy-mode shift does not apply.
void EvaluateReferenceText(TsEvaluationContext* AContext, TsExpressionParser* AParser,
                           TsWorksheet* AWorksheet, const std::string& AText, TsExpressionResult& AResult) {
  std::string sheet1, sheet2;
  uint32_t row1, col1, row2, col2;
  TsRelFlags flags;
  if (!AParser || !AWorksheet ||
      !ParseCellRangeString3d(AText, sheet1, sheet2, row1, col1, row2, col2, flags) ||
      (sheet1.empty() && !sheet2.empty())) {
    AResult = ErrorResult(errIllegalRef);
    return;
  }
  // Arguments evaluated outside a calculation make one of their own.
  std::optional<TsEvaluationContext> own;
  if (!AContext) own.emplace(AWorksheet->Workbook());
  TsEvaluationContext& context = AContext ? *AContext : *own;
  TsExpressionResult value;
  if (AText.find(':') == std::string::npos) {
    TsCellExprNode node(AParser, AWorksheet, sheet1, row1, col1, {});
    node.Evaluate(context, value);
  } else {
    TsCellRangeExprNode node(AParser, AWorksheet, sheet1, sheet2, TsCellRange{row1, col1, row2, col2}, {});
    node.Evaluate(context, value);
  }
  AResult = std::move(value);
}

// ROW and COLUMN: an omitted argument arrives carrying the formula's own cell.
void RowOrColumn(TsExpressionResult& AResult, const TsExprParameterArray& AArgs, bool ARow) {
  const TsExpressionResult* arg = AArgs.empty() ? nullptr : &AArgs[0];
  switch (arg ? arg->ResultType : rtAny) {
    case rtCell:
    case rtMissingArg:
      AResult = Int64Result(int64_t{ARow ? arg->CellRow : arg->CellCol} + 1);
      break;
    case rtCellRange:
      AResult = Int64Result(int64_t{ARow ? arg->CellRange.Row1 : arg->CellRange.Col1} + 1);
      break;
    case rtError:
      AResult = ErrorResult(arg->ErrorValue);
      break;
    default:
      AResult = ErrorResult(errWrongType);
      break;
  }
}

}  // namespace

void FuncADDRESS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  if (AArgs.size() < 2) {
    AResult = ErrorResult(errArgError);
    return;
  }
  int64_t row, col;
  // A row or column before the first has no address.
  if (!ArgToInt64(AArgs[0], row) || !ArgToInt64(AArgs[1], col) || row < 1 || col < 1 || row > UINT32_MAX ||
      col > UINT32_MAX) {
    AResult = ErrorResult(errWrongType);
    return;
  }
  TsRelFlags flags;
  switch (AArgs.size() > 2 ? ArgToInt(AArgs[2]) : 1) {
    case 2:
      flags = {rfRelCol};
      break;
    case 3:
      flags = {rfRelRow};
      break;
    case 4:
      flags = {rfRelRow, rfRelCol};
      break;
    default:
      break;
  }
  const bool a1 = !IsGiven(AArgs, 3) || ArgToBoolean(AArgs[3], false);
  std::string sheet = AArgs.size() > 4 ? ArgToString(AArgs[4]) : std::string();
  if (SheetNameNeedsQuotes(sheet)) sheet = EnsureQuoted(sheet, '\'');
  std::string address;
  if (a1) {
    address = GetCellString(static_cast<uint32_t>(row - 1), static_cast<uint32_t>(col - 1), flags);
  } else {
    // Relative R1C1 parts count from the cell before A1, so R[2]C[3] is C2;
    // a base of 0 with 1-based coordinates gives that offset without wrapping.
    const auto r = static_cast<uint32_t>(flags.Contains(rfRelRow) ? row : row - 1);
    const auto c = static_cast<uint32_t>(flags.Contains(rfRelCol) ? col : col - 1);
    address = GetCellString_R1C1(r, c, flags, 0, 0);
  }
  AResult = StringResult(sheet.empty() ? address : sheet + "!" + address);
}

void FuncCOLUMN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  RowOrColumn(AResult, AArgs, false);
}

void FuncHYPERLINK(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  if (AArgs.empty()) {
    AResult = ErrorResult(errArgError);
    return;
  }
  std::string text = ArgToString(AArgs[0]);
  if (AArgs.size() > 1) {
    text += HyperlinkSeparator;
    text += ArgToString(AArgs[1]);
  }
  AResult = StringResult(std::move(text));
  AResult.ResultType = rtHyperlink;
}

void FuncINDEX(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  AResult = ErrorResult(errArgError);
  if (AArgs.size() < 2 || AArgs[0].ResultType != rtCellRange) return;
  const TsExpressionResult& range = AArgs[0];
  const TsCellRange3d& r = range.CellRange;
  if (r.Sheet1 != r.Sheet2) return;
  int64_t n = 0, k = 0;
  // Numbers beyond 64 bits lie outside every range.
  const bool inRange = ArgToInt64(AArgs[1], n) && (AArgs.size() < 3 || ArgToInt64(AArgs[2], k));
  uint32_t row = r.Row1, col = r.Col1;
  bool inside;
  if (r.Col1 == r.Col2) {
    inside = inRange && PositionIn(r.Row1, r.Row2, n, row);
  } else if (r.Row1 == r.Row2) {
    inside = inRange && PositionIn(r.Col1, r.Col2, n, col);
  } else {
    if (AArgs.size() < 3) return;
    if (inRange && n == 0) {
      AResult = PositionIn(r.Col1, r.Col2, k, col)
                    ? CellRangeResult(range.Worksheet, r.Sheet1, r.Sheet2, r.Row1, col, r.Row2, col)
                    : ErrorResult(errIllegalRef);
      return;
    }
    if (inRange && k == 0) {
      AResult = PositionIn(r.Row1, r.Row2, n, row)
                    ? CellRangeResult(range.Worksheet, r.Sheet1, r.Sheet2, row, r.Col1, row, r.Col2)
                    : ErrorResult(errIllegalRef);
      return;
    }
    inside = inRange && PositionIn(r.Row1, r.Row2, n, row) && PositionIn(r.Col1, r.Col2, k, col);
  }
  TsWorksheet* sheet = SheetOfIndex(range, r.Sheet1);
  AResult = inside && sheet ? SheetCellResult(sheet, r.Sheet1, row, col) : ErrorResult(errIllegalRef);
}

void FuncINDIRECT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  if (AArgs.empty()) {
    AResult = ErrorResult(errArgError);
    return;
  }
  const TsExpressionResult& arg = AArgs[0];
  TsExpressionParser* parser = arg.Parser;
  TsWorksheet* own = parser ? parser->Worksheet() : arg.Worksheet;
  switch (arg.ResultType) {
    case rtString:
    case rtCell:
      // A referenced cell contributes its value as the reference text.
      EvaluateReferenceText(AArgs.Context, parser, own, ArgToString(arg), AResult);
      break;
    case rtCellRange:
      AResult = ErrorResult(errIllegalRef);
      break;
    default:
      AResult = ErrorResult(errArgError);
      break;
  }
}

void FuncMATCH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  AResult = ErrorResult(errArgError);
  if (AArgs.size() < 2) return;
  int32_t type = IsGiven(AArgs, 2) ? ArgToInt(AArgs[2]) : 1;
  if (type != -1 && type != 0) type = 1;

  const TsExpressionResult& range = AArgs[1];
  if (range.ResultType != rtCellRange) return;
  const TsCellRange3d& r = range.CellRange;
  const bool alongColumns = r.Row1 == r.Row2;
  if (r.Sheet1 != r.Sheet2 || (!alongColumns && r.Col1 != r.Col2)) return;
  TsWorksheet* sheet = SheetOfIndex(range, r.Sheet1);
  if (!sheet) return;

  bool isText;
  std::string text;
  double number = 0;
  if (!MatchLookupValue(AArgs[0], AResult, isText, text, number)) return;
  const TTextMatcher matcher(text);

  // Type 0 finds the first match, types 1 and -1 search from the end.
  WalkCells(sheet->Cells(), r, type != 0, [&](const TCell* ACell) {
    const bool hit = isText ? ACell->ContentType == cctUTF8String && matcher.Matches(ACell->Text().View())
                            : CellMatchesNumber(ACell, number, type);
    if (hit)
      AResult =
          Int64Result(alongColumns ? int64_t{ACell->Col} - r.Col1 + 1 : int64_t{ACell->Row} - r.Row1 + 1);
    return hit;
  });
}

void FuncROW(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  RowOrColumn(AResult, AArgs, true);
}

}  // namespace celvane
