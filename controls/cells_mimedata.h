#pragma once
// The cells of a copy on the clipboard. The copy keeps its cells in a workbook of their own and
// writes a format only when a program asks for it (on X11 only a paste asks); a paste within the
// program takes the cells from that workbook as they are.
#include <QMimeData>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "model/roDadovedirad.h"

namespace celvane {

struct TsClipFormat {
  const char* Name;
  TsSpreadsheetFormat Format;
  TsStreamParams Params;
};
// The spreadsheet formats in the order a copy offers them and a paste looks for them.
const std::vector<TsClipFormat>& ClipFormats();

class TsCellsMimeData : public QMimeData {
 public:
  // AClip from TsWorkbook::CopySelectionToWorkbook; AFormatSettings show the values of the text, in
  // which only the first cell of each of AMerged shows its content; ADelimiter separates the fields
  // of the CSV.
  TsCellsMimeData(std::unique_ptr<TsWorkbook> AClip, const TFormatSettings& AFormatSettings, char ADelimiter,
                  TsCellRangeArray AMerged = {});
  ~TsCellsMimeData() override;

  // The copied cells; nil once every format is written (at the program's end).
  TsWorkbook* Clip() const { return FClip.get(); }
  // Every format written now and the cells let go: what other programs read after the program ends.
  void RenderAll();
  // The formats written so far, for the tests.
  int32_t RenderedCount() const { return static_cast<int32_t>(FRendered.size()); }

  QStringList formats() const override;
  bool hasFormat(const QString& AMimeType) const override;

 protected:
  QVariant retrieveData(const QString& AMimeType, QMetaType AType) const override;

 private:
  QByteArray Render(const QString& AMimeType) const;

  std::unique_ptr<TsWorkbook> FClip;
  TFormatSettings FFormatSettings;
  char FDelimiter;
  TsCellRangeArray FMerged;
  QStringList FFormats;
  mutable std::map<QString, QByteArray> FRendered;
};

}  // namespace celvane
