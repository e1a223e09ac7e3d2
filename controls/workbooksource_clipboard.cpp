// Cells to and from the system clipboard in every format whose writer or
// reader is registered, most faithful first.
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <algorithm>

#include "controls/ctrlstrings.h"
#include "controls/dozActions.h"
#include "controls/roDadovediradCtrls.h"
#include "model/dozReaderWriter.h"
#include "model/worksheet_edit.h"
#include "runtime/CounterScope.h"
#include "runtime/Streams.h"

namespace celvane {

namespace {

struct TClipFormat {
  const char* Name;
  TsSpreadsheetFormat Format;
  TsStreamParams Params;
};

// In the order a copy offers them and a paste looks for them; plain text comes last.
const TClipFormat kClipFormats[] = {
    {"Biff8", sfExcel8, {}},   {"Biff5", sfExcel5, {}}, {"HTML Format", sfHTML, {spWindowsClipboardHTML}},
    {"text/html", sfHTML, {}}, {"CSV", sfCSV, {}},
};

// The furthest row and column any range reaches.
void SelectionExtent(const TsCellRangeArray& ASelection, uint32_t& ALastRow, uint32_t& ALastCol) {
  ALastRow = 0;
  ALastCol = 0;
  for (const TsCellRange& r : ASelection) {
    ALastRow = std::max({ALastRow, r.Row1, r.Row2});
    ALastCol = std::max({ALastCol, r.Col1, r.Col2});
  }
}

// A format is offered when its writer exists and, for the binary Excel formats,
// when the cells fit into their sheet.
bool CanWrite(TsWorkbook* AWorkbook, TsSpreadsheetFormat AFormat, const TsCellRangeArray& ASelection) {
  const TsSpreadWriterClass writerClass = FormatRegistry().GetWriterClass(AFormat);
  if (!writerClass) return false;
  if (AFormat != sfExcel2 && AFormat != sfExcel5 && AFormat != sfExcel8) return true;
  const TsSpreadsheetFormatLimitations limits = writerClass.Create(AWorkbook)->Limitations();
  uint32_t lastRow = 0;
  uint32_t lastCol = 0;
  SelectionExtent(ASelection, lastRow, lastCol);
  return lastRow < static_cast<uint32_t>(limits.MaxRowCount) &&
         lastCol < static_cast<uint32_t>(limits.MaxColCount);
}

QByteArray TakeBytes(TMemoryStream& AStream) {
  QByteArray bytes(reinterpret_cast<const char*>(AStream.Memory()),
                   static_cast<qsizetype>(AStream.GetSize()));
  AStream.Clear();
  return bytes;
}

// Text for other programs: the model ends its CSV with a 0 byte, which they would show.
QByteArray WithoutTrailingNul(QByteArray ABytes) {
  while (!ABytes.isEmpty() && ABytes.back() == '\0') ABytes.chop(1);
  return ABytes;
}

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

std::string ShownValuesAsText(TsWorksheet& ASheet, const TsCellRangeArray& ARanges) {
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
      AppendTextField(text, ASheet.ReadAsText(ACell));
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
  for (const TClipFormat& f : kClipFormats)
    if (mime->hasFormat(f.Name)) return true;
  return mime->hasText();
}

void TsWorkbookSource::CopyCellsToClipboard() {
  if (!FWorksheet) return;
  const TsCellRangeArray selection = FWorksheet->GetSelection();
  if (selection.empty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  auto mime = std::make_unique<QMimeData>();
  TMemoryStream stream;
  const auto put = [&](const char* AName, TsSpreadsheetFormat AFormat, TsStreamParams AParams) {
    FWorkbook->CopyToClipboardStream(&stream, AFormat, AParams);
    QByteArray bytes = TakeBytes(stream);
    mime->setData(AName, AFormat == sfCSV ? WithoutTrailingNul(bytes) : bytes);
  };
  for (const TClipFormat& f : kClipFormats)
    if (f.Format != sfCSV && CanWrite(FWorkbook.get(), f.Format, selection)) put(f.Name, f.Format, f.Params);

  // The CSV parameters as they were, whatever happens while the copy changes them.
  const TValueScope<TsCSVParams> savedParams(CSVParams());
  if (CanWrite(FWorkbook.get(), sfCSV, selection)) {
    CSVParams().Delimiter = DesktopListSeparator();
    CSVParams().AutoDetectNumberFormat = false;
    CSVParams().SheetIndex = FWorkbook->GetWorksheetIndex(FWorkbook->ActiveWorksheet());
    put("CSV", sfCSV, {});
  }
  // What a text editor, a terminal or a mail takes: the cells as they are shown; none for empty cells.
  const std::string text = ShownValuesAsText(*FWorksheet, selection);
  if (text.find_first_not_of("\t\n") != std::string::npos) mime->setText(QString::fromStdString(text));
  clipboard->setMimeData(mime.release());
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
  QByteArray bytes;
  TsSpreadsheetFormat format = sfCSV;
  TsStreamParams params{spClipboard};
  bool plainText = false;
  if (mime) {
    for (const TClipFormat& f : kClipFormats) {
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
  TsCellRangeArray pasted;
  // Every cell the pasted block reaches is checked, not just the one it starts at.
  FWorkbook->PasteFromClipboardStream(&stream, format, AOperation, params,
                                      [this, &pasted](const TsCellRangeArray& ATargets) {
                                        if (FWorksheet && RangesLocked(*FWorksheet, ATargets)) {
                                          ShowInfo(rsCellProtected);
                                          return false;
                                        }
                                        pasted = ATargets;
                                        return true;
                                      });
  // The pasted block becomes the selection, its first cell active.
  if (pasted.size() == 1) SelectRange(pasted.front());
}

}  // namespace celvane
