// The images an edit keeps to go back and forward: cells with what they hold, merges, row and
// column records, frozen panes.
#include "model/edit_images.h"

#include <algorithm>
#include <bit>

#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "runtime/Exceptions.h"

namespace celvane {

namespace {

// The slot of a cell without a text, whatever value it holds.
uint64_t ValueBits(const TCell& ACell) {
  // Bits are kept instead of the double so that images compare exactly: a NaN equals itself this
  // way, which it would not as a number.
  return ACell.HoldsText() ? 0 : std::bit_cast<uint64_t>(ACell.NumberValue);
}

void SetValueBits(TCell& ACell, uint64_t ABits) {
  ACell.SetNumber(std::bit_cast<double>(ABits));
}

// The end may lie beyond the last column, hence the >=; Capture clamps such ends with std::min
// before it takes line records.
bool WholeRows(const TsCellRange& ARange) {
  return ARange.Col1 == 0 && ARange.Col2 >= MaxSheetCol;
}
bool WholeCols(const TsCellRange& ARange) {
  return ARange.Row1 == 0 && ARange.Row2 >= MaxSheetRow;
}

bool SameCellRange(const TsCellRange& A, const TsCellRange& B) {
  return A.Row1 == B.Row1 && A.Col1 == B.Col1 && A.Row2 == B.Row2 && A.Col2 == B.Col2;
}

bool SameLineRecord(const TRow& A, const TRow& B) {
  return A.Row == B.Row && A.Height == B.Height && A.RowHeightType == B.RowHeightType &&
         A.FormatIndex == B.FormatIndex && A.Options == B.Options;
}

bool SameLineRecord(const TCol& A, const TCol& B) {
  return A.Col == B.Col && A.Width == B.Width && A.ColWidthType == B.ColWidthType &&
         A.FormatIndex == B.FormatIndex && A.Options == B.Options;
}

// A capacity of up to 15 is taken as stored inside the string object, which sizeof has already
// counted.
size_t TextBytes(const std::string& AText) {
  return AText.capacity() > 15 ? AText.capacity() : 0;
}

// The formula's text in the Excel A1 dialect, whether it keeps its text or only a tree.
std::string FormulaTextOf(const TsFormula& AFormula) {
  // A formula that holds only its parsed tree has its text generated from that tree.
  if (!AFormula.HasText() && AFormula.Parser) return AFormula.Parser->GetExpression(fdExcelA1);
  return AFormula.Text();
}

}  // namespace

// A formula put back as it was: a kept one stays kept, a text that no longer parses is kept.
void WriteFormulaBack(TsWorksheet& ASheet, PCell ACell, const std::string& AText, bool AKept,
                      TsFormulaDialect ADialect) {
  // A kept formula goes back with its own dialect and without an attempt to parse it.
  if (AKept) {
    ASheet.KeepFormula(ACell, AText, ADialect);
    return;
  }
  try {
    ASheet.WriteFormula(ACell, AText);
  } catch (const Exception&) {
    // Texts that were not kept are in the Excel A1 dialect, so the fallback uses that and ignores
    // ADialect.
    ASheet.KeepFormula(ACell, AText, fdExcelA1);
  }
}

// Optional parts match when both are absent, or when both are present and agree in the fields that
// RestoreCells writes back.
bool TsRegionImage::TRare::operator==(const TRare& A) const {
  const auto sameComment = [](const std::optional<TsComment>& X, const std::optional<TsComment>& Y) {
    return X.has_value() == Y.has_value() && (!X || (X->Text == Y->Text && X->Author == Y->Author));
  };
  const auto sameLink = [](const std::optional<TsHyperlink>& X, const std::optional<TsHyperlink>& Y) {
    return X.has_value() == Y.has_value() && (!X || (X->Target == Y->Target && X->Tooltip == Y->Tooltip));
  };
  return Formula == A.Formula && Kept == A.Kept && sameComment(Comment, A.Comment) &&
         sameLink(Link, A.Link) && Runs.size() == A.Runs.size() &&
         std::equal(Runs.begin(), Runs.end(), A.Runs.begin(), [](const auto& X, const auto& Y) {
           return X.FirstIndex == Y.FirstIndex && X.FontIndex == Y.FontIndex;
         });
}

// Appends to the shared lists, so several calls can build up one image. FFormatsOnly holds for the
// whole image, and Restore applies it to every part, so calls must not mix the two modes.
void TsRegionImage::Capture(const TsWorksheet& ASheet, const TsCellRangeArray& ARanges, bool AFormatsOnly) {
  FFormatsOnly = AFormatsOnly;
  for (const TsCellRange& range : ARanges) {
    // The parts store positions in FCells and FMerges, starting at the current sizes; the two ends
    // are filled in once the range has been read.
    TPart part{range, FCells.size(), 0, FMerges.size(), 0};
    for (const TCell* cell :
         ASheet.Cells().GetRangeEnumerator(range.Row1, range.Col1, range.Row2, range.Col2)) {
      TCellImage image;
      image.Row = cell->Row;
      image.Col = cell->Col;
      image.FormatIndex = cell->FormatIndex;
      if (!AFormatsOnly) {
        image.ContentType = cell->ContentType;
        image.Value = ValueBits(*cell);
        image.HoldsText = cell->HoldsText();
        image.Text = cell->Text();
        image.Rare = CaptureRare(ASheet, *cell);
      }
      FCells.push_back(std::move(image));
    }
    part.CellEnd = FCells.size();
    // A merge that only partly lies in the range is recorded whole, since RestoreCells dissolves
    // every overlapping merge.
    if (!AFormatsOnly)
      for (const TsCellRange* merge : ASheet.MergedCells().FindOverlapping(range)) FMerges.push_back(*merge);
    part.MergeEnd = FMerges.size();
    FParts.push_back(part);
    if (WholeRows(range)) CaptureRows(ASheet, range.Row1, std::min(range.Row2, MaxSheetRow));
    if (WholeCols(range)) CaptureCols(ASheet, range.Col1, std::min(range.Col2, MaxSheetCol));
  }
}

// Returns the index of a new entry in FRare, or -1 for a cell without formula, comment, link or
// runs. Plain cells thus cost no more than their TCellImage.
int32_t TsRegionImage::CaptureRare(const TsWorksheet& ASheet, const TCell& ACell) {
  TRare rare;
  bool any = false;
  if (const TsFormula* formula = ASheet.Formulas().FindFormula(ACell.Row, ACell.Col)) {
    rare.Formula = FormulaTextOf(*formula);
    rare.Kept = formula->Kept();
    rare.Dialect = formula->KeptDialect();
    any = true;
  }
  if (const TsComment* comment = ASheet.Comments().Find(ACell.Row, ACell.Col)) {
    rare.Comment = *comment;
    any = true;
  }
  if (const TsHyperlink* link = ASheet.Hyperlinks().Find(ACell.Row, ACell.Col)) {
    rare.Link = *link;
    any = true;
  }
  if (const TsRichTextParams& runs = ASheet.Cells().RichTextParams(&ACell); !runs.empty()) {
    rare.Runs = runs;
    any = true;
  }
  if (!any) return -1;
  FRare.push_back(std::move(rare));
  return static_cast<int32_t>(FRare.size() - 1);
}

// Only existing records are stored, but the bounds are kept even when there are none: RestoreLines
// needs them to remove records that the edit added.
void TsRegionImage::CaptureRows(const TsWorksheet& ASheet, uint32_t AFirst, uint32_t ALast) {
  TLines lines{true, AFirst, ALast, {}, {}};
  for (auto it = ASheet.Rows().From(AFirst); it != ASheet.Rows().end() && (*it)->Row <= ALast; ++it)
    lines.RowRecords.push_back(**it);
  FLines.push_back(std::move(lines));
}

void TsRegionImage::CaptureCols(const TsWorksheet& ASheet, uint32_t AFirst, uint32_t ALast) {
  TLines lines{false, AFirst, ALast, {}, {}};
  for (auto it = ASheet.Cols().From(AFirst); it != ASheet.Cols().end() && (*it)->Col <= ALast; ++it)
    lines.ColRecords.push_back(**it);
  FLines.push_back(std::move(lines));
}

void TsRegionImage::CaptureView(const TsWorksheet& ASheet) {
  FView = TView{ASheet.FrozenRows(), ASheet.FrozenCols(), ASheet.Options().Contains(soHasFrozenPanes)};
}

TsRegionImage TsRegionImage::CaptureAgain(const TsWorksheet& ASheet) const {
  TsRegionImage image;
  TsCellRangeArray ranges;
  for (const TPart& part : FParts) ranges.push_back(part.Range);
  // Whole lines come back with their ranges; the others are asked for on their own.
  image.Capture(ASheet, ranges, FFormatsOnly);
  // Skips the entries that the ranges have just produced. This needs the records of whole-line
  // ranges to stand first in FLines, so ranges must be captured before separate CaptureRows or
  // CaptureCols calls. With one whole-column range and one separate row block, the loop starts at
  // index 1 and takes only the row block.
  for (size_t i = image.FLines.size(); i < FLines.size(); ++i) {
    const TLines& lines = FLines[i];
    lines.Rows ? image.CaptureRows(ASheet, lines.First, lines.Last)
               : image.CaptureCols(ASheet, lines.First, lines.Last);
  }
  if (FView) image.CaptureView(ASheet);
  return image;
}

TsCellRangeArray TsRegionImage::Ranges() const {
  TsCellRangeArray ranges;
  for (const TPart& part : FParts) ranges.push_back(part.Range);
  return ranges;
}

void TsRegionImage::Restore(TsWorksheet& ASheet) const {
  // Later parts were taken later, perhaps after writes into an earlier part: the earliest image
  // of a position is its state before the edit, so it is put back last.
  for (size_t i = FParts.size(); i-- > 0;) {
    if (FFormatsOnly)
      RestoreFormats(ASheet, FParts[i]);
    else
      RestoreCells(ASheet, FParts[i]);
  }
  // Runs backwards for the same reason as the parts: where blocks overlap, the earliest record is
  // written last.
  for (size_t i = FLines.size(); i-- > 0;) RestoreLines(ASheet, FLines[i]);
  if (FView) {
    ASheet.SetFrozenRows(FView->FrozenRows);
    ASheet.SetFrozenCols(FView->FrozenCols);
    // The frozen flag is kept apart from the two counts and goes back through a copy of the
    // options, which leaves the other options as they are.
    TsSheetOptions options = ASheet.Options();
    FView->Frozen ? options.Include(soHasFrozenPanes) : options.Exclude(soHasFrozenPanes);
    ASheet.SetOptions(options);
  }
}

// Clears the range completely and then rebuilds it from the image, so cells and merges that the
// edit added disappear too.
void TsRegionImage::RestoreCells(TsWorksheet& ASheet, const TPart& APart) const {
  const TsCellRange& r = APart.Range;
  // Copies the merges first, because FindOverlapping hands out pointers and UnmergeCells changes
  // the list they come from.
  std::vector<TsCellRange> merges;
  for (const TsCellRange* merge : ASheet.MergedCells().FindOverlapping(r)) merges.push_back(*merge);
  for (const TsCellRange& merge : merges) ASheet.UnmergeCells(merge.Row1, merge.Col1);
  // Collected before deleting, so that no cell is removed while the enumerator is still walking
  // over them.
  std::vector<PCell> present;
  for (PCell cell : ASheet.Cells().GetRangeEnumerator(r.Row1, r.Col1, r.Row2, r.Col2))
    present.push_back(cell);
  for (PCell cell : present) ASheet.DeleteCell(cell);
  for (size_t i = APart.CellBegin; i < APart.CellEnd; ++i) {
    const TCellImage& image = FCells[i];
    PCell cell = ASheet.GetCell(image.Row, image.Col);
    if (image.Rare >= 0) {
      const TRare& rare = FRare[static_cast<size_t>(image.Rare)];
      if (!rare.Formula.empty()) WriteFormulaBack(ASheet, cell, rare.Formula, rare.Kept, rare.Dialect);
      if (rare.Comment) ASheet.WriteComment(cell, rare.Comment->Text, rare.Comment->Author);
      if (rare.Link) ASheet.WriteHyperlink(cell, rare.Link->Target, rare.Link->Tooltip);
      if (!rare.Runs.empty()) ASheet.Cells().SetRichTextParams(*cell, rare.Runs);
    }
    // Slot, content type and format follow the formula, comment and link, so the captured values
    // have the last word over whatever those calls set in the cell.
    if (image.HoldsText)
      cell->SetText(image.Text);
    else
      SetValueBits(*cell, image.Value);
    // Values of every type that is not a text go back through SetNumber as raw bits, so the
    // content type has to be set after it.
    cell->ContentType = image.ContentType;
    cell->FormatIndex = image.FormatIndex;
    ASheet.ChangedCell(image.Row, image.Col);
  }
  // Merges are formed only when all cells of the part are back.
  for (size_t i = APart.MergeBegin; i < APart.MergeEnd; ++i) {
    const TsCellRange& m = FMerges[i];
    ASheet.MergeCells(m.Row1, m.Col1, m.Row2, m.Col2);
  }
}

// Touches only format indexes, so contents written since the capture stay. Cells in the range fall
// into three cases: captured ones, ones added since, and captured ones that are now gone.
void TsRegionImage::RestoreFormats(TsWorksheet& ASheet, const TPart& APart) const {
  const TsCellRange& r = APart.Range;
  const auto begin = FCells.begin() + static_cast<std::ptrdiff_t>(APart.CellBegin);
  const auto end = FCells.begin() + static_cast<std::ptrdiff_t>(APart.CellEnd);
  // The binary search needs the cells of the part sorted by row and then column, which is the
  // order in which Capture must have received them.
  const auto find = [&](uint32_t ARow, uint32_t ACol) {
    const auto it =
        std::lower_bound(begin, end, std::pair(ARow, ACol),
                         [](const TCellImage& A, const auto& K) { return std::pair(A.Row, A.Col) < K; });
    return it != end && it->Row == ARow && it->Col == ACol ? &*it : nullptr;
  };
  // Cells the format made where there were none go again.
  std::vector<PCell> made;
  for (PCell cell : ASheet.Cells().GetRangeEnumerator(r.Row1, r.Col1, r.Row2, r.Col2)) {
    if (const TCellImage* image = find(cell->Row, cell->Col))
      cell->FormatIndex = image->FormatIndex;
    else
      made.push_back(cell);
  }
  for (PCell cell : made) {
    // A cell added since the capture is deleted only when it holds nothing but its format; one
    // with content, comment, link, formula or merge stays and falls back to format 0.
    const bool bare = cell->ContentType == cctEmpty && !ASheet.HasComment(cell) &&
                      !TsWorksheet::HasHyperlink(cell) && !cell->Flags.Contains(cfHasFormula) &&
                      !TsWorksheet::IsMerged(cell);
    if (bare)
      ASheet.DeleteCell(cell);
    else
      cell->FormatIndex = 0;
  }
  // GetCell also brings back captured cells that no longer exist; for those handled above it
  // merely sets the same index again.
  for (auto it = begin; it != end; ++it) {
    PCell cell = ASheet.GetCell(it->Row, it->Col);
    cell->FormatIndex = it->FormatIndex;
  }
  ASheet.ChangedCell(r.Row1, r.Col1);
}

// Replaces all records between the bounds with the captured ones, so a line without a record at
// capture time ends up without one again.
void TsRegionImage::RestoreLines(TsWorksheet& ASheet, const TLines& ALines) const {
  if (ALines.Rows) {
    // The row numbers are gathered first, because removing a row during the walk could invalidate
    // the iterator.
    std::vector<uint32_t> present;
    for (auto it = ASheet.Rows().From(ALines.First); it != ASheet.Rows().end() && (*it)->Row <= ALines.Last;
         ++it)
      present.push_back((*it)->Row);
    for (uint32_t row : present) ASheet.RemoveRow(row);
    for (const TRow& record : ALines.RowRecords) *ASheet.AddRow(record.Row) = record;
  } else {
    // Gathered before removal, as for the rows.
    std::vector<uint32_t> present;
    for (auto it = ASheet.Cols().From(ALines.First); it != ASheet.Cols().end() && (*it)->Col <= ALines.Last;
         ++it)
      present.push_back((*it)->Col);
    for (uint32_t col : present) ASheet.RemoveCol(col);
    for (const TCol& record : ALines.ColRecords) *ASheet.AddCol(record.Col) = record;
  }
}

// An estimate of the memory held. It uses capacities rather than sizes, since reserved space is
// occupied as well.
size_t TsRegionImage::Bytes() const {
  size_t bytes = sizeof(*this) + FCells.capacity() * sizeof(TCellImage) + FRare.capacity() * sizeof(TRare) +
                 FMerges.capacity() * sizeof(TsCellRange) + FParts.capacity() * sizeof(TPart);
  // Longer texts count with 8 bytes on top: one of 20 bytes adds 28, while one of up to 7 adds
  // nothing beyond its TCellImage.
  for (const TCellImage& image : FCells)
    if (image.Text.View().size() > 7) bytes += image.Text.View().size() + 8;
  for (const TRare& rare : FRare) {
    bytes += TextBytes(rare.Formula) + rare.Runs.capacity() * sizeof(TsRichTextParam);
    if (rare.Comment) bytes += TextBytes(rare.Comment->Text) + TextBytes(rare.Comment->Author);
    if (rare.Link) bytes += TextBytes(rare.Link->Target) + TextBytes(rare.Link->Tooltip);
  }
  for (const TLines& lines : FLines)
    bytes += sizeof(TLines) + lines.RowRecords.capacity() * sizeof(TRow) +
             lines.ColRecords.capacity() * sizeof(TCol);
  return bytes;
}

// Compares what was captured, not the ranges asked for, so it suits two images of the same ranges,
// such as one and its CaptureAgain.
bool TsRegionImage::operator==(const TsRegionImage& A) const {
  const auto sameRecords = [](const auto& X, const auto& Y) {
    return X.size() == Y.size() &&
           std::equal(X.begin(), X.end(), Y.begin(),
                      [](const auto& P, const auto& Q) { return SameLineRecord(P, Q); });
  };
  // Each cell image includes its index into FRare, so the rare entries must also match in order;
  // captures of the same ranges append them in the same sequence.
  if (FCells != A.FCells || FMerges.size() != A.FMerges.size() || FLines.size() != A.FLines.size() ||
      FView != A.FView || !(FRare == A.FRare))
    return false;
  // The sizes were found equal above, so indexing the other list stays within bounds here and in
  // the next loop.
  for (size_t i = 0; i < FMerges.size(); ++i)
    if (!SameCellRange(FMerges[i], A.FMerges[i])) return false;
  for (size_t i = 0; i < FLines.size(); ++i)
    if (!sameRecords(FLines[i].RowRecords, A.FLines[i].RowRecords) ||
        !sameRecords(FLines[i].ColRecords, A.FLines[i].ColRecords))
      return false;
  return true;
}

}  // namespace celvane
