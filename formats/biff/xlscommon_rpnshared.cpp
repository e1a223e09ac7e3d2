// Token formulas of the formulas that share a stored text: a column filled
// down with one formula (as files keep them) is parsed once instead of once
// per cell, and its tokens are copied with the rows of the own-row addresses
// rewritten.
#include <exception>
#include <unordered_set>

#include "formats/biff/xlscommon_writer.h"
#include "formats/biff/xlsstrings.h"
#include "formula/dozExprParser.h"
#include "model/dozClasses.h"
#include "model/dozUtils.h"

namespace celvane {

namespace {

bool IsSheetKind(TsFEKind AKind) {
  return AKind == fekCell3d || AKind == fekCellRef3d || AKind == fekCellRange3d;
}

// The tokens of the text at ARow; false when it does not parse.
bool ParsedAt(TsWorksheet* ASheet, const TsFormula& AFormula, uint32_t ARow, TsRPNFormula& ARPN) {
  const TsFormulaParserPtr parser =
      ASheet->ParseStoredFormula(ARow, AFormula.Col, AFormula.SharedText().Str(ARow));
  if (!parser) return false;
  ARPN = parser->GetRPNFormula();
  return true;
}

}  // namespace

void TsSpreadBIFFWriter::PrepareSharedTokens(TsSharedTokens& AEntry, TsWorksheet* ASheet,
                                             const TsFormula& AFormula) {
  const TsFormulaText& text = AFormula.SharedText();
  AEntry.Text = text;
  if (!text.MarksOnlyReferenceRows()) return;
  // The text read at a second row tells which rows are the formula's own.
  const uint32_t row = AFormula.Row;
  const uint32_t other = row + 1 < static_cast<uint32_t>(FLimitations.MaxRowCount) ? row + 1 : row - 1;
  TsRPNFormula rpn, moved;
  TsBIFFRecordBuffer buffer(0);
  std::vector<size_t> offsets;
  try {
    if (!ParsedAt(ASheet, AFormula, row, rpn)) return;
    if (text.Marked() && (!ParsedAt(ASheet, AFormula, other, moved) || moved.size() != rpn.size())) return;
    // What cannot be written is left to the formula's own turn, which reports it.
    std::string problem;
    if (!FormulaSupported(rpn, problem)) return;
    for (const TsFormulaElement& e : rpn)
      if (IsSheetKind(e.Kind) && WriteRPNSheetIndex(buffer, "", e.Sheet, e.Sheet2) < 0) return;
    buffer.Start(0);
    if (!WriteRPNTokenArray(buffer, rpn, problem, &offsets)) return;
  } catch (const std::exception&) {
    return;
  }
  for (size_t i = 0; i < moved.size(); ++i) {
    const TsFormulaElement& e = rpn[i];
    if (!SameElementApartFromRows(e, moved[i])) return;
    const bool own1 = e.Row != moved[i].Row;
    const bool own2 = e.Row2 != moved[i].Row2;
    if (!own1 && !own2) continue;
    if (!IsCellAddressKind(e.Kind) || offsets[i] == std::string::npos) return;
    if ((own1 && (e.Row != static_cast<int32_t>(row) || moved[i].Row != static_cast<int32_t>(other))) ||
        (own2 && (e.Row2 != static_cast<int32_t>(row) || moved[i].Row2 != static_cast<int32_t>(other))))
      return;
    AEntry.Addresses.push_back({offsets[i], IsCellRangeKind(e.Kind), own1, own2, static_cast<uint32_t>(e.Row),
                                static_cast<uint32_t>(e.Col), static_cast<uint32_t>(e.Row2),
                                static_cast<uint32_t>(e.Col2), e.RefFlags});
  }
  // A record too long for its tokens is the formula's own turn to report.
  const size_t sizeBytes = RPNTokenArraySizeBytes();
  if (buffer.BodySize() + 64 > MaxBIFFRecordBody) return;
  AEntry.Tokens.assign(reinterpret_cast<const char*>(buffer.Body()) + sizeBytes,
                       buffer.BodySize() - sizeBytes);
  AEntry.Usable = true;
}

bool TsSpreadBIFFWriter::WriteSharedTextFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) {
  TsWorksheet* sheet = FWorksheet;
  if (!HasFormula(ACell)) return false;
  if (sheet != FSharedTokensSheet) {
    FSharedTokens.clear();
    FFormulaWalk.reset();
    FSharedTokensSheet = sheet;
  }
  const TsFormula* formula = FormulaOfCell(ACell);
  if (!formula || formula->Parser || !formula->HasText()) return false;
  // A text of this formula alone is written from its own tree, which the
  // search for other sheets' references already made.
  if (!formula->SharedText().HeldByOthers()) return false;
  const auto [it, added] = FSharedTokens.try_emplace(formula->SharedText().Id());
  TsSharedTokens& entry = it->second;
  if (added) PrepareSharedTokens(entry, sheet, *formula);
  if (!entry.Usable) return false;
  if (!entry.Addresses.empty() && ARow >= RPNRowCount()) {
    WriteFormulaAsValue(AStream, ARow, ACol, ACell, rsRPNReferencesBeyond);
    return true;
  }
  for (const TsOwnRowAddress& a : entry.Addresses)
    if (a.Range && (a.OwnRow1 ? ARow : a.Row1) > (a.OwnRow2 ? ARow : a.Row2)) return false;

  TsBIFFRecordBuffer rec(ridFormula);
  StartFormulaRecord(AStream, rec, ARow, ACol, ACell);
  if (RPNTokenArraySizeBytes() == 1)
    rec.Byte(static_cast<uint8_t>(entry.Tokens.size()));
  else
    rec.Word(static_cast<uint16_t>(entry.Tokens.size()));
  const size_t start = rec.BodySize();
  rec.Bytes(entry.Tokens);
  for (const TsOwnRowAddress& a : entry.Addresses) {
    FAddressBuffer.Start(0);
    const uint32_t row1 = a.OwnRow1 ? ARow : a.Row1;
    if (a.Range)
      WriteRPNCellRangeAddress(FAddressBuffer, row1, a.Col1, a.OwnRow2 ? ARow : a.Row2, a.Col2, a.Flags);
    else
      WriteRPNCellAddress(FAddressBuffer, row1, a.Col1, a.Flags);
    rec.PatchBytes(start + a.Offset, FAddressBuffer.Body(), FAddressBuffer.BodySize());
  }
  FinishFormulaRecord(AStream, rec, ACell);
  return true;
}

const TsFormula* TsSpreadBIFFWriter::FormulaOfCell(const TCell* ACell) {
  const TsFormulas& formulas = FWorksheet->Formulas();
  if (!FFormulaWalk) {
    FFormulaWalk.emplace(formulas.GetEnumerator());
    FFormulaWalk->MoveNext();
  }
  const uint64_t key = RowColKey(ACell->Row, ACell->Col);
  const TsFormula* f = FFormulaWalk->GetCurrent();
  while (f && RowColKey(f->Row, f->Col) < key) {
    FFormulaWalk->MoveNext();
    f = FFormulaWalk->GetCurrent();
  }
  if (f && f->Row == ACell->Row && f->Col == ACell->Col) return f;
  // A cell out of that order is searched for.
  return formulas.FindFormulaOfCell(ACell);
}

void TsSpreadBIFFWriter::VisitFormulaTrees(TsWorksheet* ASheet,
                                           const std::function<void(TsExpressionParser&)>& AVisit) {
  // The texts whose marks are reference rows alone, seen once: every formula of
  // such a text names the same sheets.
  std::unordered_set<const void*> seen;
  for (TsFormula* formula : ASheet->Formulas().GetEnumerator()) {
    if (formula->Parser) {
      AVisit(*formula->Parser);
      continue;
    }
    const TsFormulaText& text = formula->SharedText();
    if (seen.count(text.Id())) continue;
    PCell cell = ASheet->FindCell(formula->Row, formula->Col);
    if (!cell) continue;
    if (text.HeldByOthers() && text.MarksOnlyReferenceRows()) {
      seen.insert(text.Id());
      const TsFormulaParserPtr parser =
          ASheet->ParseStoredFormula(formula->Row, formula->Col, formula->Text());
      if (parser) AVisit(*parser);
      continue;
    }
    try {
      ASheet->BuildRPNFormula(cell);
    } catch (const Exception&) {
      continue;
    }
    if (formula->Parser) AVisit(*formula->Parser);
  }
}

}  // namespace celvane
