#include "controls/cells_mimedata.h"

#include <QCoreApplication>
#include <algorithm>

#include "controls/roDadovediradCtrls.h"
#include "model/dozReaderWriter.h"
#include "runtime/CounterScope.h"
#include "runtime/Streams.h"

namespace celvane {

namespace {

const char* const kPlainText = "text/plain";

// A format is offered when its writer exists and, for the binary Excel formats, when the cells fit
// into their sheet.
bool CanWrite(TsWorkbook& AClip, TsSpreadsheetFormat AFormat) {
  const TsSpreadWriterClass writerClass = FormatRegistry().GetWriterClass(AFormat);
  if (!writerClass) return false;
  if (AFormat != sfExcel2 && AFormat != sfExcel5 && AFormat != sfExcel8) return true;
  const TsSpreadsheetFormatLimitations limits = writerClass.Create(&AClip)->Limitations();
  uint32_t lastRow = 0;
  uint32_t lastCol = 0;
  for (const TsCellRange& r : AClip.GetFirstWorksheet()->GetSelection()) {
    lastRow = std::max({lastRow, r.Row1, r.Row2});
    lastCol = std::max({lastCol, r.Col1, r.Col2});
  }
  return lastRow < static_cast<uint32_t>(limits.MaxRowCount) &&
         lastCol < static_cast<uint32_t>(limits.MaxColCount);
}

// Whether any copied cell shows something: empty cells offer no text.
bool ShowsAnything(TsWorksheet& ASheet) {
  for (const TCell* cell : ASheet.Cells().GetEnumerator())
    if (cell->ContentType != cctEmpty || ASheet.HasHyperlink(cell)) return true;
  return false;
}

const TsClipFormat* FindFormat(const QString& AMimeType) {
  for (const TsClipFormat& f : ClipFormats())
    if (AMimeType == QLatin1String(f.Name)) return &f;
  return nullptr;
}

}  // namespace

const std::vector<TsClipFormat>& ClipFormats() {
  static const std::vector<TsClipFormat> formats = {
      {"Biff8", sfExcel8, {}},   {"Biff5", sfExcel5, {}}, {"HTML Format", sfHTML, {spWindowsClipboardHTML}},
      {"text/html", sfHTML, {}}, {"CSV", sfCSV, {}},
  };
  return formats;
}

TsCellsMimeData::TsCellsMimeData(std::unique_ptr<TsWorkbook> AClip, const TFormatSettings& AFormatSettings,
                                 char ADelimiter, TsCellRangeArray AMerged)
    : FClip(std::move(AClip)),
      FFormatSettings(AFormatSettings),
      FDelimiter(ADelimiter),
      FMerged(std::move(AMerged)) {
  TsWorksheet* sheet = FClip ? FClip->GetFirstWorksheet() : nullptr;
  if (!sheet) return;
  for (const TsClipFormat& f : ClipFormats())
    if (CanWrite(*FClip, f.Format)) FFormats << QString::fromLatin1(f.Name);
  if (ShowsAnything(*sheet)) FFormats << QString::fromLatin1(kPlainText);
  // Other programs read the clipboard after this one ends: everything is written before.
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &TsCellsMimeData::RenderAll);
}

TsCellsMimeData::~TsCellsMimeData() = default;

void TsCellsMimeData::RenderAll() {
  if (!FClip) return;
  for (const QString& format : FFormats)
    if (!FRendered.count(format)) FRendered[format] = Render(format);
  FClip.reset();
}

QStringList TsCellsMimeData::formats() const {
  return FFormats;
}

bool TsCellsMimeData::hasFormat(const QString& AMimeType) const {
  return FFormats.contains(AMimeType);
}

QVariant TsCellsMimeData::retrieveData(const QString& AMimeType, QMetaType AType) const {
  if (!FFormats.contains(AMimeType)) return {};
  auto it = FRendered.find(AMimeType);
  if (it == FRendered.end()) {
    if (!FClip) return {};
    it = FRendered.emplace(AMimeType, Render(AMimeType)).first;
  }
  if (AMimeType == QLatin1String(kPlainText) && AType.id() == QMetaType::QString)
    return QString::fromUtf8(it->second);
  return it->second;
}

QByteArray TsCellsMimeData::Render(const QString& AMimeType) const {
  TsWorksheet* sheet = FClip->GetFirstWorksheet();
  if (AMimeType == QLatin1String(kPlainText)) {
    // What a text editor, a terminal or a mail takes: the cells as they are shown.
    return QByteArray::fromStdString(
        ShownValuesAsText(*sheet, sheet->GetSelection(), &FFormatSettings, FMerged));
  }
  const TsClipFormat* format = FindFormat(AMimeType);
  if (!format) return {};
  // The CSV parameters as they were, whatever happens while the copy changes them.
  const TValueScope<TsCSVParams> savedParams(CSVParams());
  if (format->Format == sfCSV) {
    CSVParams().Delimiter = FDelimiter;
    CSVParams().AutoDetectNumberFormat = false;
    CSVParams().SheetIndex = 0;
  }
  TMemoryStream stream;
  TsWorkbook::WriteClipboardStream(*FClip, &stream, format->Format, format->Params);
  QByteArray bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<qsizetype>(stream.GetSize()));
  // Text for other programs: the model ends its CSV with a 0 byte, which they would show.
  if (format->Format == sfCSV)
    while (!bytes.isEmpty() && bytes.back() == '\0') bytes.chop(1);
  return bytes;
}

}  // namespace celvane
