/*
 * Reads and writes the main window's record and the settings of three AI back-ends in an INI
 * document, and fits window bounds into a work area. The back-ends are driven by tables that pair
 * a key name with a member pointer. ReadBackEnd and SaveBackEnd pass these tables to ExchangeKeys,
 * which works in either direction, so one table entry serves both loading and saving. The main
 * window's own keys are spelled out in both ReadMainFormSettings and WriteMainFormSettings and
 * must be kept in step by hand. Protected keys go through the caller's TApiKeyStore.
 */
#include "app/settings/mainsettings.h"

#include <algorithm>
#include <string>
#include <variant>

namespace celvane {

namespace {

constexpr const char* SecMainForm = "MainForm";
constexpr const char* SecInspector = "Inspector";
constexpr const char* SecSettings = "Settings";
constexpr const char* SecPerplexity = "PerplexityAPI";
constexpr const char* SecAskLocal = "AskLocalAPI";
constexpr const char* SecAskRemote = "AskRemoteAPI";

// One key of a back-end's section and the field of its settings record that
// holds it. Each table lists its keys in the order they are written.
template <typename TRecord>
using TSettingsField = std::variant<std::string TRecord::*, int32_t TRecord::*>;
template <typename TRecord>
struct TSettingsKey {
  // The key as it stands in the file; renaming it makes values already stored under the old name
  // fall back to their defaults.
  const char* Name;
  TSettingsField<TRecord> Field;
};

// Shared by all the back-ends: these keys are repeated in each one's own section, so the limits
// are stored separately for each.
constexpr TSettingsKey<TAIRequestLimits> kLimitKeys[] = {
    {"CONNECT_TIMEOUT_MS", &TAIRequestLimits::ConnectTimeoutMS},
    {"IO_TIMEOUT_MS", &TAIRequestLimits::IOTimeoutMS},
    {"TOTAL_TIMEOUT_MS", &TAIRequestLimits::TotalTimeoutMS},
    {"MAX_CONCURRENT_REQUESTS", &TAIRequestLimits::MaxConcurrentRequests},
};
constexpr TSettingsKey<TPerplexitySettings> kPerplexityKeys[] = {
    {"API_URL", &TPerplexitySettings::APIURL},
    {"API_MODEL", &TPerplexitySettings::APIModel},
    {"MAX_INPUT_LEN", &TPerplexitySettings::MaxInputLen},
    {"API_DELAY_MS", &TPerplexitySettings::APIDelayMS},
    {"MAX_RETRIES", &TPerplexitySettings::MaxRetries},
    {"API_SEARCH_CONTEXT_SIZE", &TPerplexitySettings::SearchContextSize},
};
constexpr TSettingsKey<TAskLocalSettings> kAskLocalKeys[] = {
    {"API_URL", &TAskLocalSettings::APIURL},
    {"API_MODEL", &TAskLocalSettings::APIModel},
    {"MAX_INPUT_LEN", &TAskLocalSettings::MaxInputLen},
    {"MAX_RETRIES", &TAskLocalSettings::MaxRetries},
    {"API_TOOLS", &TAskLocalSettings::APITools},
};
// The only key of its own; the request limits are added to the section by ReadBackEnd and
// SaveBackEnd.
constexpr TSettingsKey<TAskRemoteSettings> kAskRemoteKeys[] = {
    {"API_URL", &TAskRemoteSettings::APIURL},
};

// Reads every key into ARecord, whose values are the defaults of the keys the
// file lacks; or writes every key from it.
template <typename TRecord, size_t N>
void ExchangeKeys(const TIniDocument* AReadFrom, TIniDocument* AWriteTo, const char* ASection,
                  const TSettingsKey<TRecord> (&AKeys)[N], TRecord& ARecord) {
  // The callers here pass one document and null for the other, which sets the direction.
  for (const TSettingsKey<TRecord>& key : AKeys) {
    if (const auto* text = std::get_if<std::string TRecord::*>(&key.Field)) {
      // get_if yields a pointer to the stored member pointer, hence two dereferences. The result
      // is a reference into ARecord, so a read changes the record itself.
      std::string& value = ARecord.**text;
      // The field's present value is the default, so the record must hold its defaults before a
      // read.
      if (AReadFrom) value = AReadFrom->ReadString(ASection, key.Name, value);
      if (AWriteTo) AWriteTo->WriteString(ASection, key.Name, value);
    } else {
      int32_t& value = ARecord.*std::get<int32_t TRecord::*>(key.Field);
      if (AReadFrom) value = AReadFrom->ReadInteger(ASection, key.Name, value);
      if (AWriteTo) AWriteTo->WriteInteger(ASection, key.Name, value);
    }
  }
}

// A back-end's section: its key, when it has one, then its own keys, then its request limits.
template <typename TRecord, size_t N>
TRecord ReadBackEnd(const TIniDocument& AIni, const char* ASection, const TSettingsKey<TRecord> (&AKeys)[N],
                    TApiKeyStore* AStore) {
  // The initial values of a fresh record serve as the defaults for the keys that ExchangeKeys does
  // not find.
  TRecord record;
  // The compile-time test lets the template accept record types without an APIKey field. For those
  // that have one, a null AStore skips the key, which then keeps its initial value.
  if constexpr (requires { record.APIKey; })
    if (AStore) record.APIKey = ReadProtectedKey(AIni, ASection, *AStore);
  ExchangeKeys(&AIni, nullptr, ASection, AKeys, record);
  ExchangeKeys(&AIni, nullptr, ASection, kLimitKeys, record.Limits);
  return record;
}

// ARecord is taken by value because ExchangeKeys needs a record it may change, while the public
// functions hold theirs as const.
template <typename TRecord, size_t N>
void SaveBackEnd(TIniDocument& AIni, const char* ASection, const TSettingsKey<TRecord> (&AKeys)[N],
                 TRecord ARecord, TApiKeyStore* AStore) {
  // With a null AStore the key is not written here, and the other fields are saved as usual.
  if constexpr (requires { ARecord.APIKey; })
    if (AStore) WriteProtectedKey(AIni, ASection, ARecord.APIKey, *AStore);
  ExchangeKeys(nullptr, &AIni, ASection, AKeys, ARecord);
  ExchangeKeys(nullptr, &AIni, ASection, kLimitKeys, ARecord.Limits);
}

}  // namespace

TPerplexitySettings ReadPerplexitySettings(const TIniDocument& AIni, TApiKeyStore& AStore) {
  return ReadBackEnd(AIni, SecPerplexity, kPerplexityKeys, &AStore);
}

void SavePerplexitySettings(TIniDocument& AIni, const TPerplexitySettings& ASettings, TApiKeyStore& AStore) {
  SaveBackEnd(AIni, SecPerplexity, kPerplexityKeys, ASettings, &AStore);
}

TAskLocalSettings ReadAskLocalSettings(const TIniDocument& AIni, TApiKeyStore& AStore) {
  return ReadBackEnd(AIni, SecAskLocal, kAskLocalKeys, &AStore);
}

void SaveAskLocalSettings(TIniDocument& AIni, const TAskLocalSettings& ASettings, TApiKeyStore& AStore) {
  SaveBackEnd(AIni, SecAskLocal, kAskLocalKeys, ASettings, &AStore);
}

TAskRemoteSettings ReadAskRemoteSettings(const TIniDocument& AIni) {
  // No store is passed, so neither reading nor saving handles a protected key for this section.
  return ReadBackEnd(AIni, SecAskRemote, kAskRemoteKeys, nullptr);
}

void SaveAskRemoteSettings(TIniDocument& AIni, const TAskRemoteSettings& ASettings) {
  SaveBackEnd(AIni, SecAskRemote, kAskRemoteKeys, ASettings, nullptr);
}

TMainFormSettings ReadMainFormSettings(const TIniDocument& AIni, const TMainFormSettings& ACurrent,
                                       TApiKeyStore& AStore) {
  TMainFormSettings s;
  // On a first run no bounds are stored, and the window stays where it is because its present
  // bounds come back.
  s.Bounds.Left = AIni.ReadInteger(SecMainForm, "Left", ACurrent.Bounds.Left);
  s.Bounds.Top = AIni.ReadInteger(SecMainForm, "Top", ACurrent.Bounds.Top);
  s.Bounds.Width = AIni.ReadInteger(SecMainForm, "Width", ACurrent.Bounds.Width);
  s.Bounds.Height = AIni.ReadInteger(SecMainForm, "Height", ACurrent.Bounds.Height);
  s.Maximized = AIni.ReadBool(SecMainForm, "Maximized", ACurrent.Maximized);
  s.InspectorWidth = AIni.ReadInteger(SecInspector, "Width", ACurrent.InspectorWidth);
  s.InspectorPage = AIni.ReadString(SecInspector, "Page", "");
  s.InspectorVisible = AIni.ReadBool(SecInspector, "Visible", false);
  // The literal defaults of these switches repeat the initial values in TMainFormSettings;
  // changing a default means changing both places.
  s.ReadFormulas = AIni.ReadBool(SecSettings, "ReadFormulas", true);
  s.AutoUpdateRowHeights = AIni.ReadBool(SecSettings, "AutoUpdateRowHeights", false);
  s.AutoComplete = AIni.ReadBool(SecSettings, "AutoComplete", true);
  s.PerplexitySettings = ReadPerplexitySettings(AIni, AStore);
  s.AskLocalSettings = ReadAskLocalSettings(AIni, AStore);
  s.AskRemoteSettings = ReadAskRemoteSettings(AIni);
  s.DeferFormulaCalculation = AIni.ReadBool(SecSettings, "DeferFormulaCalculation", true);
  // A negative number in the file becomes 0, which is also the default when the key is missing.
  s.ReadMemoryLimitMB = std::max(0, AIni.ReadInteger(SecSettings, "ReadMemoryLimitMB", 0));
  // The default is the record's initial 256, so a missing key gives 256 while a stored -5 gives 0.
  s.UndoMemoryMB = std::max(0, AIni.ReadInteger(SecSettings, "UndoMemoryMB", s.UndoMemoryMB));
  return s;
}

void WriteMainFormSettings(TIniDocument& AIni, const TMainFormSettings& ASettings, bool AWindowNormal,
                           TApiKeyStore& AStore) {
  // Written in any window state, so a maximized window is remembered along with the normal bounds
  // saved earlier.
  AIni.WriteBool(SecMainForm, "Maximized", ASettings.Maximized);
  if (AWindowNormal) {
    AIni.WriteInteger(SecMainForm, "Left", ASettings.Bounds.Left);
    AIni.WriteInteger(SecMainForm, "Top", ASettings.Bounds.Top);
    AIni.WriteInteger(SecMainForm, "Width", ASettings.Bounds.Width);
    AIni.WriteInteger(SecMainForm, "Height", ASettings.Bounds.Height);
  }
  AIni.WriteInteger(SecInspector, "Width", ASettings.InspectorWidth);
  AIni.WriteString(SecInspector, "Page", ASettings.InspectorPage);
  AIni.WriteBool(SecInspector, "Visible", ASettings.InspectorVisible);
  AIni.WriteBool(SecSettings, "ReadFormulas", ASettings.ReadFormulas);
  AIni.WriteBool(SecSettings, "AutoUpdateRowHeights", ASettings.AutoUpdateRowHeights);
  AIni.WriteBool(SecSettings, "AutoComplete", ASettings.AutoComplete);
  SavePerplexitySettings(AIni, ASettings.PerplexitySettings, AStore);
  SaveAskLocalSettings(AIni, ASettings.AskLocalSettings, AStore);
  SaveAskRemoteSettings(AIni, ASettings.AskRemoteSettings);
  AIni.WriteBool(SecSettings, "DeferFormulaCalculation", ASettings.DeferFormulaCalculation);
  // Both memory values are written as they are; the lower bound of 0 is applied when they are read
  // back.
  AIni.WriteInteger(SecSettings, "ReadMemoryLimitMB", ASettings.ReadMemoryLimitMB);
  AIni.WriteInteger(SecSettings, "UndoMemoryMB", ASettings.UndoMemoryMB);
}

TWindowBounds FitIntoWorkArea(TWindowBounds ABounds, const TWindowBounds& AWorkArea) {
  // Only a side larger than the work area shrinks; a smaller window keeps its size and is at most
  // moved.
  if (AWorkArea.Width < ABounds.Width) ABounds.Width = AWorkArea.Width;
  if (AWorkArea.Height < ABounds.Height) ABounds.Height = AWorkArea.Height;
  // Right and bottom are the first coordinates past the area, so a window may end exactly on them.
  const int32_t right = AWorkArea.Left + AWorkArea.Width, bottom = AWorkArea.Top + AWorkArea.Height;
  // In a work area from 0 to 1920, a window at 1800 with width 800 moves to 1120. As the width
  // already fits, this cannot push the left edge out of the area.
  if (ABounds.Left + ABounds.Width > right) ABounds.Left = right - ABounds.Width;
  // This catches a window that starts too far left, such as at -50 in an area from 0.
  if (ABounds.Left < AWorkArea.Left) ABounds.Left = AWorkArea.Left;
  // The same rule vertically: in an area from 30 to 1080, a window at 900 with height 600 moves up
  // to 480.
  if (ABounds.Top + ABounds.Height > bottom) ABounds.Top = bottom - ABounds.Height;
  if (ABounds.Top < AWorkArea.Top) ABounds.Top = AWorkArea.Top;
  return ABounds;
}

}  // namespace celvane
