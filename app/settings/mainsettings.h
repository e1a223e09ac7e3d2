#pragma once
// What the settings file keeps for the main window and the AI back-ends, read
// and written without the window itself, so that the rules can be tested
// without a screen. The window applies the record (TMainForm::ReadSettings)
// and fills it before writing (TMainForm::WriteSettings).
#include <cstdint>
#include <string>

#include "ai/AISettings.h"
#include "app/settings/apikeys.h"
#include "runtime/IniDocument.h"

namespace celvane {

struct TWindowBounds {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TWindowBounds&) const = default;
};

struct TMainFormSettings {
  TWindowBounds Bounds;
  bool Maximized = false;
  int32_t InspectorWidth = 0;
  std::string InspectorPage;
  bool InspectorVisible = false;
  bool ReadFormulas = true;
  bool AutoUpdateRowHeights = false;
  // Typing into a cell completes the texts of its column.
  bool AutoComplete = true;
  bool DeferFormulaCalculation = true;
  // The memory one read may take for its cells and texts, in MB; 0 is half the machine's memory.
  int32_t ReadMemoryLimitMB = 0;
  // The memory a workbook's undo steps may keep, in MB; the oldest steps go first past it.
  int32_t UndoMemoryMB = 256;
  TPerplexitySettings PerplexitySettings;
  TAskLocalSettings AskLocalSettings;
  TAskRemoteSettings AskRemoteSettings;
};

// ACurrent gives the window's present bounds, state and inspector width,
// which are the defaults of those keys; every other key has its own default.
TMainFormSettings ReadMainFormSettings(const TIniDocument& AIni, const TMainFormSettings& ACurrent,
                                       TApiKeyStore& AStore);
// The bounds are written only when AWindowNormal (neither maximized nor
// minimized); otherwise the stored ones stay.
void WriteMainFormSettings(TIniDocument& AIni, const TMainFormSettings& ASettings, bool AWindowNormal,
                           TApiKeyStore& AStore);

TPerplexitySettings ReadPerplexitySettings(const TIniDocument& AIni, TApiKeyStore& AStore);
void SavePerplexitySettings(TIniDocument& AIni, const TPerplexitySettings& ASettings, TApiKeyStore& AStore);
TAskLocalSettings ReadAskLocalSettings(const TIniDocument& AIni, TApiKeyStore& AStore);
void SaveAskLocalSettings(TIniDocument& AIni, const TAskLocalSettings& ASettings, TApiKeyStore& AStore);
TAskRemoteSettings ReadAskRemoteSettings(const TIniDocument& AIni);
void SaveAskRemoteSettings(TIniDocument& AIni, const TAskRemoteSettings& ASettings);

// ABounds moved and shrunk so that the window lies inside AWorkArea.
TWindowBounds FitIntoWorkArea(TWindowBounds ABounds, const TWindowBounds& AWorkArea);

}  // namespace celvane
