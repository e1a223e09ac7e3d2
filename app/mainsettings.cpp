/*
 * Carries the main window's settings, with those of the three AI services, between an INI document
 * and plain structures. Each reader has a writer that uses the same section and key names, and a
 * key missing from the document takes a default, so older or partial files still load. API keys
 * take a separate path through the key store. The last function works on window bounds alone and
 * moves them into a given work area.
 */
#include "app/mainsettings.h"

#include <algorithm>

namespace celvane {

namespace {

// These names, like the key names below, are the stored format: changing one makes existing files
// fall back to the defaults for it.
constexpr const char* SecMainForm = "MainForm";
constexpr const char* SecInspector = "Inspector";
constexpr const char* SecSettings = "Settings";
constexpr const char* SecPerplexity = "PerplexityAPI";
constexpr const char* SecAskLocal = "AskLocalAPI";
constexpr const char* SecAskRemote = "AskRemoteAPI";

// Shared by the three services, each passing its own section and defaults. Every limit falls back
// separately, so a file may set just one of them. The numbers are passed on as read, without a
// range check.
TAIRequestLimits ReadRequestLimits(const TIniDocument& AIni, const char* ASection,
                                   const TAIRequestLimits& ADefault) {
  TAIRequestLimits l;
  l.ConnectTimeoutMS = AIni.ReadInteger(ASection, "CONNECT_TIMEOUT_MS", ADefault.ConnectTimeoutMS);
  l.IOTimeoutMS = AIni.ReadInteger(ASection, "IO_TIMEOUT_MS", ADefault.IOTimeoutMS);
  l.TotalTimeoutMS = AIni.ReadInteger(ASection, "TOTAL_TIMEOUT_MS", ADefault.TotalTimeoutMS);
  l.MaxConcurrentRequests =
      AIni.ReadInteger(ASection, "MAX_CONCURRENT_REQUESTS", ADefault.MaxConcurrentRequests);
  return l;
}

// Keep the key names equal to those in ReadRequestLimits, or a saved limit is not found at the
// next start.
void WriteRequestLimits(TIniDocument& AIni, const char* ASection, const TAIRequestLimits& ALimits) {
  AIni.WriteInteger(ASection, "CONNECT_TIMEOUT_MS", ALimits.ConnectTimeoutMS);
  AIni.WriteInteger(ASection, "IO_TIMEOUT_MS", ALimits.IOTimeoutMS);
  AIni.WriteInteger(ASection, "TOTAL_TIMEOUT_MS", ALimits.TotalTimeoutMS);
  AIni.WriteInteger(ASection, "MAX_CONCURRENT_REQUESTS", ALimits.MaxConcurrentRequests);
}

}  // namespace

TPerplexitySettings ReadPerplexitySettings(const TIniDocument& AIni, TApiKeyStore& AStore) {
  // A default-constructed object serves as the table of fallbacks, so the defaults are kept in one
  // place, the structure itself.
  const TPerplexitySettings d;
  TPerplexitySettings s;
  // The key is not read as an ordinary string: ReadProtectedKey needs the store as well as the
  // section, and saving has to go through WriteProtectedKey with the same section.
  s.APIKey = ReadProtectedKey(AIni, SecPerplexity, AStore);
  s.APIURL = AIni.ReadString(SecPerplexity, "API_URL", d.APIURL);
  s.APIModel = AIni.ReadString(SecPerplexity, "API_MODEL", d.APIModel);
  s.MaxInputLen = AIni.ReadInteger(SecPerplexity, "MAX_INPUT_LEN", d.MaxInputLen);
  s.APIDelayMS = AIni.ReadInteger(SecPerplexity, "API_DELAY_MS", d.APIDelayMS);
  s.MaxRetries = AIni.ReadInteger(SecPerplexity, "MAX_RETRIES", d.MaxRetries);
  s.SearchContextSize = AIni.ReadInteger(SecPerplexity, "API_SEARCH_CONTEXT_SIZE", d.SearchContextSize);
  s.Limits = ReadRequestLimits(AIni, SecPerplexity, d.Limits);
  return s;
}

void SavePerplexitySettings(TIniDocument& AIni, const TPerplexitySettings& ASettings, TApiKeyStore& AStore) {
  WriteProtectedKey(AIni, SecPerplexity, ASettings.APIKey, AStore);
  AIni.WriteString(SecPerplexity, "API_URL", ASettings.APIURL);
  AIni.WriteString(SecPerplexity, "API_MODEL", ASettings.APIModel);
  AIni.WriteInteger(SecPerplexity, "MAX_INPUT_LEN", ASettings.MaxInputLen);
  AIni.WriteInteger(SecPerplexity, "API_DELAY_MS", ASettings.APIDelayMS);
  AIni.WriteInteger(SecPerplexity, "MAX_RETRIES", ASettings.MaxRetries);
  AIni.WriteInteger(SecPerplexity, "API_SEARCH_CONTEXT_SIZE", ASettings.SearchContextSize);
  WriteRequestLimits(AIni, SecPerplexity, ASettings.Limits);
}

// Works like the Perplexity reader on its own section, but has no delay or search context size and
// adds the tools text.
TAskLocalSettings ReadAskLocalSettings(const TIniDocument& AIni, TApiKeyStore& AStore) {
  const TAskLocalSettings d;
  TAskLocalSettings s;
  s.APIKey = ReadProtectedKey(AIni, SecAskLocal, AStore);
  s.APIURL = AIni.ReadString(SecAskLocal, "API_URL", d.APIURL);
  s.APIModel = AIni.ReadString(SecAskLocal, "API_MODEL", d.APIModel);
  s.MaxInputLen = AIni.ReadInteger(SecAskLocal, "MAX_INPUT_LEN", d.MaxInputLen);
  s.MaxRetries = AIni.ReadInteger(SecAskLocal, "MAX_RETRIES", d.MaxRetries);
  s.APITools = AIni.ReadString(SecAskLocal, "API_TOOLS", d.APITools);
  s.Limits = ReadRequestLimits(AIni, SecAskLocal, d.Limits);
  return s;
}

// Every field the reader asks for is written, even one that equals its default. A later change of
// a default therefore does not reach files that were already saved.
void SaveAskLocalSettings(TIniDocument& AIni, const TAskLocalSettings& ASettings, TApiKeyStore& AStore) {
  WriteProtectedKey(AIni, SecAskLocal, ASettings.APIKey, AStore);
  AIni.WriteString(SecAskLocal, "API_URL", ASettings.APIURL);
  AIni.WriteString(SecAskLocal, "API_MODEL", ASettings.APIModel);
  AIni.WriteInteger(SecAskLocal, "MAX_INPUT_LEN", ASettings.MaxInputLen);
  AIni.WriteInteger(SecAskLocal, "MAX_RETRIES", ASettings.MaxRetries);
  AIni.WriteString(SecAskLocal, "API_TOOLS", ASettings.APITools);
  WriteRequestLimits(AIni, SecAskLocal, ASettings.Limits);
}

// Takes no key store, as this service has no API key among its settings. The new object is its own
// source of defaults: each argument is evaluated before the result is assigned, so the fallback is
// still the untouched value.
TAskRemoteSettings ReadAskRemoteSettings(const TIniDocument& AIni) {
  TAskRemoteSettings s;
  s.APIURL = AIni.ReadString(SecAskRemote, "API_URL", s.APIURL);
  s.Limits = ReadRequestLimits(AIni, SecAskRemote, s.Limits);
  return s;
}

void SaveAskRemoteSettings(TIniDocument& AIni, const TAskRemoteSettings& ASettings) {
  AIni.WriteString(SecAskRemote, "API_URL", ASettings.APIURL);
  WriteRequestLimits(AIni, SecAskRemote, ASettings.Limits);
}

// Fallbacks come from two places. Bounds, the maximized flag and the inspector's width keep the
// values in ACurrent when the document lacks them, whereas the other settings take fixed defaults
// and ignore ACurrent.
TMainFormSettings ReadMainFormSettings(const TIniDocument& AIni, const TMainFormSettings& ACurrent,
                                       TApiKeyStore& AStore) {
  TMainFormSettings s;
  s.Bounds.Left = AIni.ReadInteger(SecMainForm, "Left", ACurrent.Bounds.Left);
  s.Bounds.Top = AIni.ReadInteger(SecMainForm, "Top", ACurrent.Bounds.Top);
  s.Bounds.Width = AIni.ReadInteger(SecMainForm, "Width", ACurrent.Bounds.Width);
  s.Bounds.Height = AIni.ReadInteger(SecMainForm, "Height", ACurrent.Bounds.Height);
  s.Maximized = AIni.ReadBool(SecMainForm, "Maximized", ACurrent.Maximized);
  s.InspectorWidth = AIni.ReadInteger(SecInspector, "Width", ACurrent.InspectorWidth);
  s.InspectorPage = AIni.ReadString(SecInspector, "Page", "");
  s.InspectorVisible = AIni.ReadBool(SecInspector, "Visible", false);
  s.ReadFormulas = AIni.ReadBool(SecSettings, "ReadFormulas", true);
  s.AutoUpdateRowHeights = AIni.ReadBool(SecSettings, "AutoUpdateRowHeights", false);
  s.PerplexitySettings = ReadPerplexitySettings(AIni, AStore);
  s.AskLocalSettings = ReadAskLocalSettings(AIni, AStore);
  s.AskRemoteSettings = ReadAskRemoteSettings(AIni);
  s.DeferFormulaCalculation = AIni.ReadBool(SecSettings, "DeferFormulaCalculation", true);
  // A negative limit in the file is raised to 0, so -5 reads as 0; the writer stores the value as
  // it is given.
  s.ReadMemoryLimitMB = std::max(0, AIni.ReadInteger(SecSettings, "ReadMemoryLimitMB", 0));
  return s;
}

void WriteMainFormSettings(TIniDocument& AIni, const TMainFormSettings& ASettings, bool AWindowNormal,
                           TApiKeyStore& AStore) {
  AIni.WriteBool(SecMainForm, "Maximized", ASettings.Maximized);
  // Bounds are stored only for a window in its normal state. Otherwise the Left, Top, Width and
  // Height already in the document stay, so the normal size is not overwritten by that of a
  // maximized window.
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
  SavePerplexitySettings(AIni, ASettings.PerplexitySettings, AStore);
  SaveAskLocalSettings(AIni, ASettings.AskLocalSettings, AStore);
  SaveAskRemoteSettings(AIni, ASettings.AskRemoteSettings);
  AIni.WriteBool(SecSettings, "DeferFormulaCalculation", ASettings.DeferFormulaCalculation);
  AIni.WriteInteger(SecSettings, "ReadMemoryLimitMB", ASettings.ReadMemoryLimitMB);
}

// Shrinks first, then moves; bounds are never enlarged. In a work area from 0 to 1920, a window at
// 1800 with width 800 would end at 2600, so Left becomes 1920 - 800 = 1120.
TWindowBounds FitIntoWorkArea(TWindowBounds ABounds, const TWindowBounds& AWorkArea) {
  if (AWorkArea.Width < ABounds.Width) ABounds.Width = AWorkArea.Width;
  if (AWorkArea.Height < ABounds.Height) ABounds.Height = AWorkArea.Height;
  const int32_t right = AWorkArea.Left + AWorkArea.Width, bottom = AWorkArea.Top + AWorkArea.Height;
  if (ABounds.Left + ABounds.Width > right) ABounds.Left = right - ABounds.Width;
  // Comes after the right edge check so that the left edge wins. As the width is by now no more
  // than the area's, this cannot push the window out on the right again.
  if (ABounds.Left < AWorkArea.Left) ABounds.Left = AWorkArea.Left;
  if (ABounds.Top + ABounds.Height > bottom) ABounds.Top = bottom - ABounds.Height;
  if (ABounds.Top < AWorkArea.Top) ABounds.Top = AWorkArea.Top;
  return ABounds;
}

}  // namespace celvane
