// Cells to and from the system clipboard in every format whose writer or
// reader is registered, most faithful first.
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <algorithm>

#include "controls/cells_mimedata.h"
#include "controls/ctrlstrings.h"
#include "controls/dozActions.h"
#include "controls/roDadovediradCtrls.h"
#include "model/dozReaderWriter.h"
#include "model/worksheet_edit.h"
#include "runtime/CounterScope.h"
#include "runtime/Streams.h"

namespace celvane {

namespace {

// A field of the plain text: one with a tab, a line break or a quote is quoted, as the paste reads it.
void AppendTextField(std::string& AText, const std::string& AField) {
  if (AField.find_first_of("\t\r\n\"") == std::string::npos) {
    AText += AField;
    return;
  }
  AText += '"';
  for (const char c : AField) {
    if (c == '"') AText += '"';
    AText += c;
  }
  AText += '"';
}

}  // namespace

char DesktopListSeparator() {
  return QLocale().decimalPoint() == QStringLiteral(",") ? ';' : ',';
}

TsCellRangeArray MergedRangesMeeting(const TsWorksheet& ASheet, const TsCellRangeArray& ARanges) {
  TsCellRangeArray merged;
  if (ASheet.MergedCells().Count() == 0) return merged;
  for (const TsCellRange& range : ARanges)
    for (const TsCellRange* m : ASheet.MergedCells().FindOverlapping(range)) merged.push_back(*m);
  return merged;
}

std::string ShownValuesAsText(TsWorksheet& ASheet, const TsCellRangeArray& ARanges,
                              const TFormatSettings* AFormatSettings, const TsCellRangeArray& AMerged) {
  const auto covered = [&AMerged](const TCell* ACell) {
    return std::any_of(AMerged.begin(), AMerged.end(), [ACell](const TsCellRange& m) {
      return ACell->Row >= m.Row1 && ACell->Row <= m.Row2 && ACell->Col >= m.Col1 && ACell->Col <= m.Col2 &&
             (ACell->Row != m.Row1 || ACell->Col != m.Col1);
    });
  };
  const TsWorkbook* book = ASheet.Workbook();
  const TFormatSettings& settings =
      AFormatSettings ? *AFormatSettings : (book ? book->FormatSettings() : DefaultFormatSettings());
  // Past the last used row and column a range holds nothing: a whole column is as long as its data.
  const uint32_t lastRow = ASheet.GetLastRowIndex(true);
  const uint32_t lastCol = ASheet.GetLastColIndex(true);
  std::string text;
  bool firstRange = true;
  for (const TsCellRange& range : ARanges) {
    const uint32_t row2 =
        lastRow == NoRowCol ? range.Row1 : std::max(range.Row1, std::min(range.Row2, lastRow));
    const uint32_t col2 =
        lastCol == NoRowCol ? range.Col1 : std::max(range.Col1, std::min(range.Col2, lastCol));
    // The next field to write; every field but the first of its row has a tab before it.
    uint64_t row = range.Row1;
    uint64_t col = range.Col1;
    const auto emptyFieldsTo = [&](uint64_t AEndCol) {
      for (; col < AEndCol; ++col)
        if (col > range.Col1) text += '\t';
    };
    const auto rowsTo = [&](uint64_t ARow) {
      for (; row < ARow; ++row, col = range.Col1) {
        emptyFieldsTo(uint64_t(col2) + 1);
        text += '\n';
      }
    };
    if (!firstRange) text += '\n';
    firstRange = false;
    ASheet.Cells().VisitRect(range.Row1, range.Col1, row2, col2, [&](const TCell* ACell) {
      rowsTo(ACell->Row);
      emptyFieldsTo(ACell->Col);
      if (col > range.Col1) text += '\t';
      if (AMerged.empty() || !covered(ACell))
        AppendTextField(text, ASheet.ReadAsTextWithSettings(ACell, settings));
      ++col;
      return true;
    });
    rowsTo(row2);
    emptyFieldsTo(uint64_t(col2) + 1);
  }
  return text;
}

bool SpreadsheetFormatInClipboard() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime) return false;
  for (const TsClipFormat& f : ClipFormats())
    if (mime->hasFormat(f.Name)) return true;
  return mime->hasText();
}

void TsWorkbookSource::CopyCellsToClipboard() {
  if (!FWorksheet || FWorksheet->GetSelection().empty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  // The cells are kept now; each format is written when a program asks for it.
  // The copy gives the cells a merged range covers its first cell's content; the text shows it once.
  clipboard->setMimeData(new TsCellsMimeData(FWorkbook->CopySelectionToWorkbook(),
                                             FWorkbook->FormatSettings(), DesktopListSeparator(),
                                             MergedRangesMeeting(*FWorksheet, FWorksheet->GetSelection())));
}

void TsWorkbookSource::CutCellsToClipboard() {
  if (!FWorksheet) return;
  const TsSheetEdit edit(*FWorksheet, FWorksheet->GetSelection(), ekCells, rsStepCut);
  if (!edit.Allowed()) {
    ShowInfo(edit.Refusal());
    return;
  }
  CopyCellsToClipboard();
  FWorksheet->DeleteSelection();
}

void TsWorkbookSource::PasteCellsFromClipboard(TsCopyOperation AOperation) {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  TsCellRangeArray pasted;
  // Every cell the pasted block reaches is checked, not just the one it starts at.
  const auto canWrite = [this, &pasted](const TsCellRangeArray& ATargets) {
    if (FWorksheet && RangesLocked(*FWorksheet, ATargets)) {
      ShowInfo(rsCellProtected);
      return false;
    }
    pasted = ATargets;
    return true;
  };
  // A copy of this program: its cells as they were copied, not read back from a format.
  const auto* own = dynamic_cast<const TsCellsMimeData*>(mime);
  if (own && own->Clip()) {
    FWorkbook->PasteFromClipboardWorkbook(*own->Clip(), AOperation, canWrite);
    if (pasted.size() == 1) SelectRange(pasted.front());
    return;
  }
  QByteArray bytes;
  TsSpreadsheetFormat format = sfCSV;
  TsStreamParams params{spClipboard};
  bool plainText = false;
  if (mime) {
    for (const TsClipFormat& f : ClipFormats()) {
      if (!mime->hasFormat(f.Name)) continue;
      bytes = mime->data(f.Name);
      if (bytes.isEmpty()) continue;
      format = f.Format;
      params += f.Params;
      break;
    }
    if (bytes.isEmpty() && mime->hasText()) {
      bytes = mime->text().toUtf8();
      plainText = true;
    }
  }
  if (bytes.isEmpty()) {
    ShowError(rsNoSpreadsheetDataInClipboard);
    return;
  }
  TMemoryStream stream(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  stream.SetPosition(0);
  // Other programs put tables on the clipboard as TAB-delimited text.
  // The CSV parameters as they were, whatever happens while the copy changes them.
  const TValueScope<TsCSVParams> savedParams(CSVParams());
  if (plainText && bytes.contains('\t')) CSVParams().Delimiter = '\t';
  FWorkbook->PasteFromClipboardStream(&stream, format, AOperation, params, canWrite);
  // The pasted block becomes the selection, its first cell active.
  if (pasted.size() == 1) SelectRange(pasted.front());
}

}  // namespace celvane
