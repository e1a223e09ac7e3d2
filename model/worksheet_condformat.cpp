#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// Beyond this many positions a range marks only the cells that exist; a rule
// over a whole column would otherwise create a million empty cells.
constexpr uint64_t kLargeRangeCells = 4096;

bool InRange(const TsCellRange& ARange, uint32_t ARow, uint32_t ACol) {
  return ARange.Row1 <= ARow && ARow <= ARange.Row2 && ARange.Col1 <= ACol && ACol <= ARange.Col2;
}

// Icon sets may be refused (-1); then no cell is marked.
template <typename AddFn>
int32_t AddRuleAndStore(TsWorksheet& ASheet, const TsCellRange& ARange, AddFn AAdd) {
  TsWorkbook* workbook = ASheet.Workbook();
  if (!workbook) return -1;
  const int32_t index = AAdd(workbook->ConditionalFormats());
  if (index >= 0) ASheet.StoreConditionalFormatIndex(index, ARange);
  return index;
}

}  // namespace

bool TsWorksheet::IsLargeRange(const TsCellRange& ARange) {
  if (ARange.Row2 < ARange.Row1 || ARange.Col2 < ARange.Col1) return false;
  const uint64_t rows = uint64_t{ARange.Row2} - ARange.Row1 + 1;
  const uint64_t cols = uint64_t{ARange.Col2} - ARange.Col1 + 1;
  return rows * cols > kLargeRangeCells;
}

void TsWorksheet::StoreConditionalFormatIndex(int32_t AIndex, const TsCellRange& ARange) {
  if (ARange.Row2 < ARange.Row1 || ARange.Col2 < ARange.Col1) return;
  if (IsLargeRange(ARange)) {
    FHasLargeRanges = true;
    for (PCell cell : FCells->GetRangeEnumerator(ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2))
      cell->MutableConditionalFormatIndex().push_back(AIndex);
    return;
  }
  for (uint32_t r = ARange.Row1;; ++r) {
    for (uint32_t c = ARange.Col1;; ++c) {
      GetCell(r, c)->MutableConditionalFormatIndex().push_back(AIndex);
      if (c == ARange.Col2) break;
    }
    if (r == ARange.Row2) break;
  }
}

void TsWorksheet::InheritCoveringRanges(PCell ACell) {
  if (!ACell || !FHasLargeRanges) return;
  const uint32_t row = ACell->Row, col = ACell->Col;
  if (FMergedCells->FindRangeWithCell(row, col)) ACell->Flags.Include(cfMerged);
  if (!FWorkbook) return;
  const TsConditionalFormatList& list = FWorkbook->ConditionalFormats();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TsConditionalFormat* cf = list.GetItem(i);
    if (cf->Worksheet() != this || !IsLargeRange(cf->CellRange()) || !InRange(cf->CellRange(), row, col))
      continue;
    // The existing cells got the index once per rule written over the range.
    for (int32_t n = 0; n < cf->RulesCount(); ++n) ACell->MutableConditionalFormatIndex().push_back(i);
  }
}

void TsWorksheet::ConditionalFormatsInsertedRowOrCol(uint32_t AIndex, bool AIsRow) {
  if (!FWorkbook) return;
  TsConditionalFormatList& list = FWorkbook->ConditionalFormats();
  list.InsertRowOrCol(this, AIndex, AIsRow);
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TsConditionalFormat* cf = list.GetItem(i);
    if (cf->Worksheet() == this && IsLargeRange(cf->CellRange())) FHasLargeRanges = true;
  }
}

void TsWorksheet::ConditionalFormatsDeletedRowOrCol(uint32_t AIndex, bool AIsRow) {
  if (!FWorkbook) return;
  const TsCFIndexMap map = FWorkbook->ConditionalFormats().DeleteRowOrCol(this, AIndex, AIsRow);
  if (map.empty()) return;
  // Indexes are positions in the workbook's list, so every sheet's cells renumber.
  for (int32_t s = 0; s < FWorkbook->GetWorksheetCount(); ++s) {
    TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(s);
    for (PCell cell : sheet->Cells().GetEnumerator())
      if (!cell->ConditionalFormatIndex().empty()) RemapCFIndexes(cell->MutableConditionalFormatIndex(), map);
  }
}

// ---------------------------------------------------------------- rule writers

int32_t TsWorksheet::WriteConditionalCellFormat(const TsCellRange& ARange, TsCFCondition ACondition,
                                                int32_t AFormatIndex) {
  return AddRuleAndStore(*this, ARange, [&](TsConditionalFormatList& AList) {
    return AList.AddCellRule(this, ARange, ACondition, AFormatIndex);
  });
}

int32_t TsWorksheet::WriteConditionalCellFormatOperand(const TsCellRange& ARange, TsCFCondition ACondition,
                                                       const TVariant& AOperand, int32_t AFormatIndex) {
  return AddRuleAndStore(*this, ARange, [&](TsConditionalFormatList& AList) {
    return AList.AddCellRuleOneValue(this, ARange, ACondition, AOperand, AFormatIndex);
  });
}

int32_t TsWorksheet::WriteConditionalCellFormatOperands(const TsCellRange& ARange, TsCFCondition ACondition,
                                                        const TVariant& AOperand1, const TVariant& AOperand2,
                                                        int32_t AFormatIndex) {
  return AddRuleAndStore(*this, ARange, [&](TsConditionalFormatList& AList) {
    return AList.AddCellRuleTwoValues(this, ARange, ACondition, AOperand1, AOperand2, AFormatIndex);
  });
}

int32_t TsWorksheet::WriteTwoColorRange(const TsCellRange& ARange, TsColor AStartColor,
                                        TsCFValueKind AStartKind, double AStartValue, TsColor AEndColor,
                                        TsCFValueKind AEndKind, double AEndValue) {
  return AddRuleAndStore(*this, ARange, [&](TsConditionalFormatList& AList) {
    return AList.AddTwoColorRangeRule(this, ARange, AStartColor, AStartKind, AStartValue, AEndColor, AEndKind,
                                      AEndValue);
  });
}

int32_t TsWorksheet::WriteThreeColorRange(const TsCellRange& ARange, TsColor AStartColor,
                                          TsCFValueKind AStartKind, double AStartValue, TsColor ACenterColor,
                                          TsCFValueKind ACenterKind, double ACenterValue, TsColor AEndColor,
                                          TsCFValueKind AEndKind, double AEndValue) {
  return AddRuleAndStore(*this, ARange, [&](TsConditionalFormatList& AList) {
    return AList.AddThreeColorRangeRule(this, ARange, AStartColor, AStartKind, AStartValue, ACenterColor,
                                        ACenterKind, ACenterValue, AEndColor, AEndKind, AEndValue);
  });
}

int32_t TsWorksheet::WriteDataBars(const TsCellRange& ARange, TsColor ABarColor, TsCFValueKind AStartKind,
                                   double AStartValue, TsCFValueKind AEndKind, double AEndValue) {
  return AddRuleAndStore(*this, ARange, [&](TsConditionalFormatList& AList) {
    return AList.AddDataBarRule(this, ARange, ABarColor, AStartKind, AStartValue, AEndKind, AEndValue);
  });
}

int32_t TsWorksheet::WriteIconSetTwoThresholds(const TsCellRange& ARange, TsCFIconSet AIconSet,
                                               TsCFValueKind AValueKind1, double AValue1,
                                               TsCFValueKind AValueKind2, double AValue2, bool AHideValue,
                                               bool AReverse) {
  return AddRuleAndStore(*this, ARange, [&](TsConditionalFormatList& AList) {
    return AList.AddIconSetRule3(this, ARange, AIconSet, AValueKind1, AValue1, AValueKind2, AValue2,
                                 AHideValue, AReverse);
  });
}

int32_t TsWorksheet::WriteIconSetThreeThresholds(const TsCellRange& ARange, TsCFIconSet AIconSet,
                                                 TsCFValueKind AValueKind1, double AValue1,
                                                 TsCFValueKind AValueKind2, double AValue2,
                                                 TsCFValueKind AValueKind3, double AValue3, bool AHideValue,
                                                 bool AReverse) {
  return AddRuleAndStore(*this, ARange, [&](TsConditionalFormatList& AList) {
    return AList.AddIconSetRule4(this, ARange, AIconSet, AValueKind1, AValue1, AValueKind2, AValue2,
                                 AValueKind3, AValue3, AHideValue, AReverse);
  });
}

int32_t TsWorksheet::WriteIconSetFourThresholds(const TsCellRange& ARange, TsCFIconSet AIconSet,
                                                TsCFValueKind AValueKind1, double AValue1,
                                                TsCFValueKind AValueKind2, double AValue2,
                                                TsCFValueKind AValueKind3, double AValue3,
                                                TsCFValueKind AValueKind4, double AValue4, bool AHideValue,
                                                bool AReverse) {
  return AddRuleAndStore(*this, ARange, [&](TsConditionalFormatList& AList) {
    return AList.AddIconSetRule5(this, ARange, AIconSet, AValueKind1, AValue1, AValueKind2, AValue2,
                                 AValueKind3, AValue3, AValueKind4, AValue4, AHideValue, AReverse);
  });
}

}  // namespace celvane
