// The CSV parameters of the main window: kept in the settings file, and
// offered before a delimited file that seems to use another delimiter is read.
#include "app/settings/csvsettings.h"
#include "app/settings/settingsfile.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "formats/text/dozcsv.h"

namespace celvane {

void TMainForm::ReadCSVParams() {
  const auto file = OpenSettingsFile(FSettingsFileName);
  ReadCSVSettings(file->Ini(), CSVParams());
}

void TMainForm::SaveCSVParams() {
  const auto file = OpenSettingsFile(FSettingsFileName);
  WriteCSVSettings(file->Ini(), CSVParams());
  file->Update();
}

void TMainForm::OfferCSVParams(const std::string& AFileName) {
  if (!Dialogs.CSVParams) return;
  if (!FWorkbookSource->AutoDetectFormat() && FWorkbookSource->FileFormatID() != CSVFormatID()) return;
  const char quote = CSVParams().QuoteChar != '\0' ? CSVParams().QuoteChar : '"';
  const char found = DetectCSVFileDelimiter(AFileName, quote);
  if (found == '\0' || found == CSVParams().Delimiter) return;
  // The dialog starts with the delimiter found, so that OK is all it takes.
  TsCSVParams params = CSVParams();
  params.Delimiter = found;
  if (!Dialogs.CSVParams(params, true)) return;
  CSVParams() = params;
  SaveCSVParams();
}

}  // namespace celvane
