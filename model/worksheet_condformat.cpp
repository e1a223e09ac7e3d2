/*
 * Connects a sheet with the conditional formats, which its workbook keeps in one list. The rule
 * writers pass their arguments through AddRuleAndStore to that list and hand back its result, or
 * -1 for a sheet without a workbook. Queries go the other way: they ask an index of ranges or a
 * cache of looks, both built when first needed and kept current by a change stamp or by calls.
 * Merged ranges above a size limit are handled here as well, since a cell created inside one must
 * be marked later.
 */
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// Beyond this many positions a merged range gets no cells of its own.
constexpr uint64_t kLargeRangeCells = 4096;

// The cells of the range are not touched: which formats cover a cell is asked
// of the ranges (ConditionalFormatIndexAt), so that a rule makes no cells, and
// a file of many large ranges cannot make millions of them.
template <typename AddFn>
int32_t AddRuleAndStore(TsWorksheet& ASheet, AddFn AAdd) {
  // The check comes before AAdd runs, so a callback can rely on having a list. AAdd is called
  // before this function returns, which is why the writers can capture their arguments by
  // reference.
  TsWorkbook* workbook = ASheet.Workbook();
  if (!workbook) return -1;
  return AAdd(workbook->ConditionalFormats());
}

}  // namespace

// Counts the positions of the range against the limit: 64 by 64 is 4096 and not yet large, 64 by
// 65 is 4160 and is. A range with swapped corners counts as not large.
bool TsWorksheet::IsLargeRange(const TsCellRange& ARange) {
  if (ARange.Row2 < ARange.Row1 || ARange.Col2 < ARange.Col1) return false;
  // Widened before the arithmetic: rows 0 to UINT32_MAX give 4294967296, where 32 bits would wrap
  // to 0.
  const uint64_t rows = uint64_t{ARange.Row2} - ARange.Row1 + 1;
  const uint64_t cols = uint64_t{ARange.Col2} - ARange.Col1 + 1;
  return rows * cols > kLargeRangeCells;
}

// Finds the formats that cover a position through an index of the ranges, so the position needs no
// cell record. The method is const and still fills FCFIndex, which is a cache derived from the
// list.
std::vector<int32_t> TsWorksheet::ConditionalFormatIndexAt(uint32_t ARow, uint32_t ACol) const {
  if (!FWorkbook) return {};
  const TsConditionalFormatList& list = FWorkbook->ConditionalFormats();
  if (list.Count() == 0) return {};
  // Building when the stamp differs lets the queries between two edits share one build. The index
  // relies on ChangeCount rising with a change to the list; otherwise it would answer from old
  // ranges.
  if (FCFIndexStamp != list.ChangeCount()) {
    FCFIndex.Build(list, this);
    // Set after Build, so that a build which raises leaves the old stamp and the next query tries
    // again.
    FCFIndexStamp = list.ChangeCount();
  }
  return FCFIndex.FormatsAt(list, ARow, ACol);
}

// Makes the cache at the first request. Until then FCFLooks is null, which NoteLookChange reads as
// a sheet with no looks to refresh.
TsCFLookCache& TsWorksheet::ConditionalLooks() {
  if (!FCFLooks) FCFLooks = std::make_unique<TsCFLookCache>(*this);
  return *FCFLooks;
}

// The early exit answers with a default look and also keeps a sheet from getting a cache while the
// workbook has no rules.
TsCFLook TsWorksheet::ReadConditionalLook(uint32_t ARow, uint32_t ACol) {
  if (!FWorkbook || FWorkbook->ConditionalFormats().Count() == 0) return {};
  return ConditionalLooks().Look(ARow, ACol);
}

// Uses the same cache as ReadConditionalLook, so that the rules listed for a position and its look
// follow the same change notes.
std::vector<TsCFRuleAt> TsWorksheet::ConditionalRulesAt(uint32_t ARow, uint32_t ACol) {
  if (!FWorkbook || FWorkbook->ConditionalFormats().Count() == 0) return {};
  return ConditionalLooks().RulesAt(ARow, ACol);
}

// Passes a changed position on to the caches of the workbook. This sheet's cache learns the
// position itself; the other sheets just learn that something outside them changed, as a position
// here means nothing in their own coordinates.
void TsWorksheet::NoteLookChange(uint32_t ARow, uint32_t ACol) {
  if (!FWorkbook || FWorkbook->ConditionalFormats().Count() == 0) return;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    // Without a cache no look has been worked out yet, so nothing can be out of date.
    if (!sheet->FCFLooks) continue;
    if (sheet == this)
      sheet->FCFLooks->CellChanged(ARow, ACol);
    else
      sheet->FCFLooks->OutsideChanged();
  }
}

// A large merged range makes no cells of its own, so a cell made inside one later would lack
// cfMerged. FHasLargeRanges spares sheets without such ranges the search.
void TsWorksheet::InheritCoveringRanges(PCell ACell) {
  if (ACell && FHasLargeRanges && FMergedCells->FindRangeWithCell(ACell->Row, ACell->Col))
    ACell->Flags.Include(cfMerged);
}

// Lets the rules follow an inserted line. The sheet is passed because the list serves the whole
// workbook, and AIsRow tells whether AIndex is a row or a column.
void TsWorksheet::ConditionalFormatsInsertedRowOrCol(uint32_t AIndex, bool AIsRow) {
  if (FWorkbook) FWorkbook->ConditionalFormats().InsertRowOrCol(this, AIndex, AIsRow);
}

void TsWorksheet::ConditionalFormatsDeletedRowOrCol(uint32_t AIndex, bool AIsRow) {
  if (FWorkbook) FWorkbook->ConditionalFormats().DeleteRowOrCol(this, AIndex, AIsRow);
}

// ---------------------------------------------------------------- rule writers

int32_t TsWorksheet::WriteConditionalCellFormat(const TsCFRanges& ARanges, TsCFCondition ACondition,
                                                int32_t AFormatIndex) {
  return AddRuleAndStore(*this, [&](TsConditionalFormatList& AList) {
    return AList.AddCellRule(this, ARanges, ACondition, AFormatIndex);
  });
}

// One operand goes along as a variant, so its type reaches the rule unchanged; a condition that
// needs two goes through WriteConditionalCellFormatOperands.
int32_t TsWorksheet::WriteConditionalCellFormatOperand(const TsCFRanges& ARanges, TsCFCondition ACondition,
                                                       const TVariant& AOperand, int32_t AFormatIndex) {
  return AddRuleAndStore(*this, [&](TsConditionalFormatList& AList) {
    return AList.AddCellRuleOneValue(this, ARanges, ACondition, AOperand, AFormatIndex);
  });
}

int32_t TsWorksheet::WriteConditionalCellFormatOperands(const TsCFRanges& ARanges, TsCFCondition ACondition,
                                                        const TVariant& AOperand1, const TVariant& AOperand2,
                                                        int32_t AFormatIndex) {
  return AddRuleAndStore(*this, [&](TsConditionalFormatList& AList) {
    return AList.AddCellRuleTwoValues(this, ARanges, ACondition, AOperand1, AOperand2, AFormatIndex);
  });
}

// Kind and value form a pair, the kind saying how its number is to be read, so a caller must not
// mix the pairs of start and end.
int32_t TsWorksheet::WriteTwoColorRange(const TsCFRanges& ARanges, TsColor AStartColor,
                                        TsCFValueKind AStartKind, double AStartValue, TsColor AEndColor,
                                        TsCFValueKind AEndKind, double AEndValue) {
  return AddRuleAndStore(*this, [&](TsConditionalFormatList& AList) {
    return AList.AddTwoColorRangeRule(this, ARanges, AStartColor, AStartKind, AStartValue, AEndColor,
                                      AEndKind, AEndValue);
  });
}

// The centre brings its own colour, kind and value, passed between those of start and end in the
// order AddThreeColorRangeRule takes them.
int32_t TsWorksheet::WriteThreeColorRange(const TsCFRanges& ARanges, TsColor AStartColor,
                                          TsCFValueKind AStartKind, double AStartValue, TsColor ACenterColor,
                                          TsCFValueKind ACenterKind, double ACenterValue, TsColor AEndColor,
                                          TsCFValueKind AEndKind, double AEndValue) {
  return AddRuleAndStore(*this, [&](TsConditionalFormatList& AList) {
    return AList.AddThreeColorRangeRule(this, ARanges, AStartColor, AStartKind, AStartValue, ACenterColor,
                                        ACenterKind, ACenterValue, AEndColor, AEndKind, AEndValue);
  });
}

// A bar has one colour and two ends, and both ends carry a kind with a value.
int32_t TsWorksheet::WriteDataBars(const TsCFRanges& ARanges, TsColor ABarColor, TsCFValueKind AStartKind,
                                   double AStartValue, TsCFValueKind AEndKind, double AEndValue,
                                   bool AHideValue) {
  return AddRuleAndStore(*this, [&](TsConditionalFormatList& AList) {
    return AList.AddDataBarRule(this, ARanges, ABarColor, AStartKind, AStartValue, AEndKind, AEndValue,
                                AHideValue);
  });
}

// Two thresholds part the values into three bands, hence the 3 in AddIconSetRule3: 33 and 67 leave
// a band below, one between and one above.
int32_t TsWorksheet::WriteIconSetTwoThresholds(const TsCFRanges& ARanges, TsCFIconSet AIconSet,
                                               TsCFValueKind AValueKind1, double AValue1,
                                               TsCFValueKind AValueKind2, double AValue2, bool AHideValue,
                                               bool AReverse) {
  return AddRuleAndStore(*this, [&](TsConditionalFormatList& AList) {
    return AList.AddIconSetRule3(this, ARanges, AIconSet, AValueKind1, AValue1, AValueKind2, AValue2,
                                 AHideValue, AReverse);
  });
}

// The number in the callee's name counts bands, not thresholds: three thresholds here,
// AddIconSetRule4 there.
int32_t TsWorksheet::WriteIconSetThreeThresholds(const TsCFRanges& ARanges, TsCFIconSet AIconSet,
                                                 TsCFValueKind AValueKind1, double AValue1,
                                                 TsCFValueKind AValueKind2, double AValue2,
                                                 TsCFValueKind AValueKind3, double AValue3, bool AHideValue,
                                                 bool AReverse) {
  return AddRuleAndStore(*this, [&](TsConditionalFormatList& AList) {
    return AList.AddIconSetRule4(this, ARanges, AIconSet, AValueKind1, AValue1, AValueKind2, AValue2,
                                 AValueKind3, AValue3, AHideValue, AReverse);
  });
}

// Four thresholds give five bands. The values are passed on in the order given, without sorting.
int32_t TsWorksheet::WriteIconSetFourThresholds(const TsCFRanges& ARanges, TsCFIconSet AIconSet,
                                                TsCFValueKind AValueKind1, double AValue1,
                                                TsCFValueKind AValueKind2, double AValue2,
                                                TsCFValueKind AValueKind3, double AValue3,
                                                TsCFValueKind AValueKind4, double AValue4, bool AHideValue,
                                                bool AReverse) {
  return AddRuleAndStore(*this, [&](TsConditionalFormatList& AList) {
    return AList.AddIconSetRule5(this, ARanges, AIconSet, AValueKind1, AValue1, AValueKind2, AValue2,
                                 AValueKind3, AValue3, AValueKind4, AValue4, AHideValue, AReverse);
  });
}

}  // namespace celvane
