// The main window's two AI settings commands: the dialog edits a copy of the
// back-end's record; OK puts it in place and writes the back-end's section of
// the settings file, its key into the key store.
#include "ai/AIFunctions.h"
#include "app/smain.h"

namespace celvane {

namespace {

constexpr const char* rsNoKeyStore =
    "No secret store is available on this desktop: the API key is kept until the program closes and is "
    "not written to the settings file.";

}  // namespace

void TMainForm::AcPerplexitySettingsExecute() {
  if (!Dialogs.PerplexitySettings) return;
  TPerplexitySettings settings = FAI.PerplexitySettings;
  if (!Dialogs.PerplexitySettings(settings)) return;
  FAI.PerplexitySettings = settings;
  SavePerplexitySettings();
  if (!settings.APIKey.empty() && !FKeyStore->Available()) ShowMessage(rsNoKeyStore);
}

void TMainForm::AcAskLocalSettingsExecute() {
  if (!Dialogs.AskLocalSettings) return;
  TAskLocalSettings settings = FAI.AskLocalSettings;
  if (!Dialogs.AskLocalSettings(settings)) return;
  FAI.AskLocalSettings = settings;
  SaveAskLocalSettings();
  if (!settings.APIKey.empty() && !FKeyStore->Available()) ShowMessage(rsNoKeyStore);
}

}  // namespace celvane
