#pragma once
// What an edit keeps to go back: the before- (and after-) image of the cells and records it
// touched, and for a structural edit what the edit moved or cut elsewhere in the workbook. Images
// cost what exists in their ranges: a format over whole empty columns keeps the column records.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/roDadovedirad.h"

namespace celvane {

// A formula put back as it was: a kept one stays kept, a text that no longer parses is kept.
void WriteFormulaBack(TsWorksheet& ASheet, PCell ACell, const std::string& AText, bool AKept,
                      TsFormulaDialect ADialect);

class TsRegionImage {
 public:
  // The cells of ARanges with all they hold, and the records of the whole rows or columns among
  // them; AFormatsOnly keeps only the cells' format indexes, for an edit that changes nothing else.
  void Capture(const TsWorksheet& ASheet, const TsCellRangeArray& ARanges, bool AFormatsOnly);
  // The records of rows (columns) AFirst..ALast.
  void CaptureRows(const TsWorksheet& ASheet, uint32_t AFirst, uint32_t ALast);
  void CaptureCols(const TsWorksheet& ASheet, uint32_t AFirst, uint32_t ALast);
  // The frozen panes.
  void CaptureView(const TsWorksheet& ASheet);
  // The same ranges, records and view as they are now: the after-image of an edit.
  TsRegionImage CaptureAgain(const TsWorksheet& ASheet) const;
  // The ranges, records and view as they were captured.
  void Restore(TsWorksheet& ASheet) const;
  TsCellRangeArray Ranges() const;
  bool Empty() const { return FParts.empty() && FLines.empty() && !FView; }
  size_t Bytes() const;
  bool operator==(const TsRegionImage& AOther) const;

 private:
  struct TRare {
    std::string Formula;
    bool Kept = false;
    TsFormulaDialect Dialect{};
    std::optional<TsComment> Comment;
    std::optional<TsHyperlink> Link;
    TsRichTextParams Runs;
    bool operator==(const TRare&) const;
  };
  struct TCellImage {
    uint32_t Row = 0;
    uint32_t Col = 0;
    int32_t FormatIndex = 0;
    TCellContentType ContentType = cctEmpty;
    // The cell's slot: a text, or the bits of its value.
    bool HoldsText = false;
    int32_t Rare = -1;
    uint64_t Value = 0;
    TsCellText Text;
    bool operator==(const TCellImage& A) const {
      return Row == A.Row && Col == A.Col && FormatIndex == A.FormatIndex && ContentType == A.ContentType &&
             HoldsText == A.HoldsText && Value == A.Value && Text.View() == A.Text.View() && Rare == A.Rare;
    }
  };
  // One range: its cells and merges in the lists below.
  struct TPart {
    TsCellRange Range;
    size_t CellBegin;
    size_t CellEnd;
    size_t MergeBegin;
    size_t MergeEnd;
  };
  struct TLines {
    bool Rows = true;
    uint32_t First = 0;
    uint32_t Last = 0;
    std::vector<TRow> RowRecords;
    std::vector<TCol> ColRecords;
  };
  struct TView {
    int32_t FrozenRows = 0;
    int32_t FrozenCols = 0;
    bool Frozen = false;
    bool operator==(const TView&) const = default;
  };
  int32_t CaptureRare(const TsWorksheet& ASheet, const TCell& ACell);
  void RestoreCells(TsWorksheet& ASheet, const TPart& APart) const;
  void RestoreFormats(TsWorksheet& ASheet, const TPart& APart) const;
  void RestoreLines(TsWorksheet& ASheet, const TLines& ALines) const;

  bool FFormatsOnly = false;
  std::vector<TPart> FParts;
  std::vector<TCellImage> FCells;
  std::vector<TRare> FRare;
  std::vector<TsCellRange> FMerges;
  std::vector<TLines> FLines;
  std::optional<TView> FView;
};

// What a row or column insert or delete changes outside the cells it moves: formula texts of every
// sheet, the sheet's merges and row or column records, the workbook's names and the conditional
// formats' ranges. Taken before the edit; Keep then drops what the edit left as it was.
class TsStructureImage {
 public:
  void Capture(const TsWorksheet& ASheet);
  // Capture for a block of lines that the sheet reports the rewritten formula texts of
  // (AddRewritten): every kept formula's text, and the rest as Capture takes it.
  void CaptureForLineEdit(const TsWorksheet& ASheet);
  // The old texts of the formulas the line edit AEdit of sheet ASheetIndex rewrote (AReport), at
  // the places they held before it.
  void AddRewritten(const TsWorkbook& ABook, int32_t ASheetIndex, const TsLineEdit& AEdit,
                    TsLineEditReport& AReport);
  // The formula texts of every sheet alone, for an edit that re-points references elsewhere (a move).
  void CaptureFormulas(const TsWorkbook& ABook);
  // The texts now at the positions of the formulas kept: the forward image of the same change.
  std::shared_ptr<TsStructureImage> CurrentTexts(const TsWorkbook& ABook) const;
  bool HoldsFormulas() const { return !FFormulas.empty(); }
  // After the edit: keeps only the formulas whose text the edit changed. Lines of sheet ASheetIndex
  // from AIndex on moved by ADelta; those of a deleted block come back with the block's own image.
  void KeepChanged(const TsWorkbook& ABook, int32_t ASheetIndex, uint32_t AIndex, int64_t ADelta,
                   bool AIsRow);
  // After sheet ASheetIndex went: keeps only the formulas of the other sheets whose text changed.
  void KeepChangedAfterSheetGone(const TsWorkbook& ABook, int32_t ASheetIndex);
  // After the inverse operation: every text, merge, record, name and range as it was.
  void Restore(TsWorkbook& ABook, int32_t ASheetIndex) const;
  // The kept formulas and the names, once the sheet that went is back.
  void RestoreFormulasAndNames(TsWorkbook& ABook) const;
  size_t Bytes() const;

 private:
  struct TFormula {
    int32_t Sheet;
    uint32_t Row;
    uint32_t Col;
    std::string Text;
    bool Kept;
    TsFormulaDialect Dialect;
  };
  // Every formula's text, or the kept ones' alone (CaptureForLineEdit).
  void CaptureFormulasWhere(const TsWorkbook& ABook, bool AKeptOnly);
  // The sheet's merges and records, the names and the conditional ranges.
  void CaptureLayout(const TsWorksheet& ASheet);

  std::vector<TFormula> FFormulas;
  std::vector<TsCellRange> FMerges;
  std::vector<TRow> FRows;
  std::vector<TCol> FCols;
  std::vector<TsCellRange3d> FNames;
  std::vector<std::vector<TsCellRange3d>> FSheetNames;
  std::vector<TsCellRangeArray> FConditionalRanges;
};

}  // namespace celvane
