/*
 * Checks how program settings travel between records, ini text, a key store and a file on disk.
 * Reading starts from the caller's current window values and built-in defaults, and a usable ini
 * entry overrides them one by one. API keys take a separate path: with a working store the ini
 * holds only KeyStoreMarker, so reading a key back needs both the document and the store that
 * saved it. Most tests work on a TIniDocument in memory; the last one goes through a real file in
 * a scratch directory.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "app/settings/mainsettings.h"
#include "app/settings/settingsfile.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

// Stands for the window as it is before settings are read. The numbers differ from one another, so
// a fallback to the wrong field shows up in the tests.
TMainFormSettings Current() {
  TMainFormSettings current;
  current.Bounds = {401, 242, 1120, 709};
  current.InspectorWidth = 323;
  return current;
}

TEST(SettingsFile, WithoutAFileTheDefaultsApply) {
  TMemoryKeyStore store;
  // With an empty document, bounds and inspector width come from Current(), while the remaining
  // fields take fixed defaults.
  const TMainFormSettings s = ReadMainFormSettings(TIniDocument(), Current(), store);
  EXPECT_EQ((TWindowBounds{401, 242, 1120, 709}), s.Bounds);
  EXPECT_FALSE(s.Maximized);
  EXPECT_EQ(323, s.InspectorWidth);
  EXPECT_FALSE(s.InspectorVisible);
  EXPECT_TRUE(s.ReadFormulas);
  EXPECT_FALSE(s.AutoUpdateRowHeights);
  EXPECT_TRUE(s.DeferFormulaCalculation);
  EXPECT_EQ(0, s.ReadMemoryLimitMB);
  EXPECT_EQ("", s.PerplexitySettings.APIKey);
  EXPECT_EQ("https://api.perplexity.ai/chat/completions", s.PerplexitySettings.APIURL);
  EXPECT_EQ("sonar-pro", s.PerplexitySettings.APIModel);
  EXPECT_EQ(100000, s.PerplexitySettings.MaxInputLen);
  EXPECT_EQ(1200, s.PerplexitySettings.APIDelayMS);
  EXPECT_EQ(1, s.PerplexitySettings.MaxRetries);
  EXPECT_EQ(0, s.PerplexitySettings.SearchContextSize);
  EXPECT_EQ("http://localhost:11434/api/chat", s.AskLocalSettings.APIURL);
  EXPECT_EQ("deepseek-r1", s.AskLocalSettings.APIModel);
  EXPECT_EQ(1, s.AskLocalSettings.MaxRetries);
  EXPECT_EQ("", s.AskLocalSettings.APITools);
  // Only the port and path are compared, which leaves the host part of the default open.
  EXPECT_TRUE(s.AskRemoteSettings.APIURL.ends_with(":11434/api/chat"));
}

TEST(SettingsFile, WhatCannotBeReadFallsBackToItsDefault) {
  // Each bad entry must fail alone. The garbage before the first section is skipped, and Left=17
  // is still read next to the unusable Width. The AskLocalAPI header lacks its closing bracket and
  // opens no section, so the API_MODEL=x below it neither reaches that back-end nor replaces
  // "sonar".
  const TIniDocument ini(
      "\x7f\x45LF garbage\n[MainForm]\nLeft=17\nWidth=wide\nMaximized=true\n[Settings]\nReadFormulas=0\n"
      "DeferFormulaCalculation=yes\nReadMemoryLimitMB=-5\n[PerplexityAPI]\nMAX_RETRIES=3x\nAPI_MODEL=sonar\n["
      "AskLocalAPI\nAPI_"
      "MODEL=x\n");
  TMemoryKeyStore store;
  const TMainFormSettings s = ReadMainFormSettings(ini, Current(), store);
  EXPECT_EQ(17, s.Bounds.Left);
  // "wide" is no number, so the width from Current() stays.
  EXPECT_EQ(1120, s.Bounds.Width);
  EXPECT_FALSE(s.Maximized);
  EXPECT_FALSE(s.ReadFormulas);
  EXPECT_FALSE(s.DeferFormulaCalculation);  // only a leading "1" is true
  EXPECT_EQ(0, s.ReadMemoryLimitMB);
  // "3x" is rejected as a whole rather than read as 3.
  EXPECT_EQ(1, s.PerplexitySettings.MaxRetries);
  EXPECT_EQ("sonar", s.PerplexitySettings.APIModel);
  EXPECT_EQ("deepseek-r1", s.AskLocalSettings.APIModel);
}

TEST(SettingsFile, AMaximizedWindowKeepsItsStoredBounds) {
  TIniDocument ini("[MainForm]\nLeft=5\nTop=6\nWidth=700\nHeight=500\n");
  TMemoryKeyStore store;
  TMainFormSettings s = Current();
  s.Maximized = true;
  // While maximized, the flag is written but the stored bounds survive: Left stays 5 and Width
  // 700, although s carries 401 and 1120.
  WriteMainFormSettings(ini, s, false, store);
  EXPECT_EQ("1", ini.ReadString("MainForm", "Maximized", ""));
  EXPECT_EQ(5, ini.ReadInteger("MainForm", "Left", 0));
  EXPECT_EQ(700, ini.ReadInteger("MainForm", "Width", 0));
  s.Maximized = false;
  // No longer maximized, so this time the bounds in s replace the stored ones.
  WriteMainFormSettings(ini, s, true, store);
  EXPECT_EQ("0", ini.ReadString("MainForm", "Maximized", ""));
  EXPECT_EQ(401, ini.ReadInteger("MainForm", "Left", 0));
  EXPECT_EQ(1120, ini.ReadInteger("MainForm", "Width", 0));
}

TEST(SettingsFile, EachBackEndWritesItsOwnSectionInKeyOrder) {
  // The section to be rewritten sits between two others, which shows that it is updated in place
  // and its neighbours keep their text.
  const std::string before = "[MainForm]\nLeft=5\n\n[AskLocalAPI]\nAPI_MODEL=old\n\n[RecentFiles]\nCount=0\n";
  TIniDocument ini(before);
  // Constructed with false, the store takes no keys, so API_KEY is written as an empty entry.
  TMemoryKeyStore store(false);
  TAskLocalSettings local;
  local.APIModel = "llama3";
  SaveAskLocalSettings(ini, local, store);
  SavePerplexitySettings(ini, TPerplexitySettings{}, store);
  // API_MODEL stays first in [AskLocalAPI] because the key was already there; the missing keys are
  // appended after it in writing order. [PerplexityAPI] did not exist and therefore goes to the
  // end of the document, behind a blank line.
  EXPECT_EQ(
      "[MainForm]\nLeft=5\n\n"
      "[AskLocalAPI]\nAPI_MODEL=llama3\nAPI_KEY=\nAPI_URL=http://localhost:11434/api/"
      "chat\nMAX_INPUT_LEN=100000\n"
      "MAX_RETRIES=1\nAPI_TOOLS=\n"
      "CONNECT_TIMEOUT_MS=10000\nIO_TIMEOUT_MS=120000\nTOTAL_TIMEOUT_MS=600000\nMAX_CONCURRENT_REQUESTS=4\n\n"
      "[RecentFiles]\nCount=0\n\n"
      "[PerplexityAPI]\nAPI_KEY=\nAPI_URL=https://api.perplexity.ai/chat/completions\nAPI_MODEL=sonar-pro\n"
      "MAX_INPUT_LEN=100000\nAPI_DELAY_MS=1200\nMAX_RETRIES=1\nAPI_SEARCH_CONTEXT_SIZE=0\n"
      "CONNECT_TIMEOUT_MS=10000\nIO_TIMEOUT_MS=120000\nTOTAL_TIMEOUT_MS=600000\nMAX_CONCURRENT_REQUESTS=4\n",
      ini.Text());
}

// Every key of the three back-ends with a value of its own: the file holds
// them in this order and reads back to the same records.
TEST(SettingsFile, TheBackEndSettingsGoThroughTheFileAndBack) {
  // Numbers are distinct across the records so that two swapped keys, or a value saved under the
  // wrong back-end, cannot compare equal by chance.
  TPerplexitySettings perplexity;
  perplexity.APIKey = "pplx-test-key";
  perplexity.APIURL = "https://p.example/chat";
  perplexity.APIModel = "sonar";
  perplexity.MaxInputLen = 11;
  perplexity.APIDelayMS = 12;
  perplexity.MaxRetries = 13;
  perplexity.SearchContextSize = 2;
  // Filled by position: connect, I/O and total timeout, then the number of concurrent requests, as
  // the expected text below confirms.
  perplexity.Limits = {14, 15, 16, 17};
  TAskLocalSettings local;
  local.APIKey = "local-test-key";
  local.APIURL = "http://l.example/api/chat";
  local.APIModel = "llama3";
  local.MaxInputLen = 21;
  local.MaxRetries = 22;
  local.APITools = "web,calc";
  local.Limits = {23, 24, 25, 26};
  TAskRemoteSettings remote;
  remote.APIURL = "http://r.example/api/chat";
  remote.Limits = {31, 32, 33, 34};
  TIniDocument ini;
  TMemoryKeyStore store;
  SavePerplexitySettings(ini, perplexity, store);
  SaveAskLocalSettings(ini, local, store);
  // This back-end has no API key entry, so saving and reading it take no store.
  SaveAskRemoteSettings(ini, remote);
  EXPECT_EQ("[PerplexityAPI]\nAPI_KEY=" + std::string(KeyStoreMarker) +
                "\nAPI_URL=https://p.example/chat\nAPI_MODEL=sonar\nMAX_INPUT_LEN=11\nAPI_DELAY_MS=12\n"
                "MAX_RETRIES=13\nAPI_SEARCH_CONTEXT_SIZE=2\n"
                "CONNECT_TIMEOUT_MS=14\nIO_TIMEOUT_MS=15\nTOTAL_TIMEOUT_MS=16\nMAX_CONCURRENT_REQUESTS=17\n\n"
                "[AskLocalAPI]\nAPI_KEY=" +
                std::string(KeyStoreMarker) +
                "\nAPI_URL=http://l.example/api/chat\nAPI_MODEL=llama3\nMAX_INPUT_LEN=21\nMAX_RETRIES=22\n"
                "API_TOOLS=web,calc\n"
                "CONNECT_TIMEOUT_MS=23\nIO_TIMEOUT_MS=24\nTOTAL_TIMEOUT_MS=25\nMAX_CONCURRENT_REQUESTS=26\n\n"
                "[AskRemoteAPI]\nAPI_URL=http://r.example/api/chat\n"
                "CONNECT_TIMEOUT_MS=31\nIO_TIMEOUT_MS=32\nTOTAL_TIMEOUT_MS=33\nMAX_CONCURRENT_REQUESTS=34\n",
            ini.Text());
  // Parsing the text afresh proves that the text alone carries the settings. The two keys are the
  // exception: the text has just the marker, so the same store must be passed again.
  const TIniDocument read(ini.Text());
  const TPerplexitySettings p = ReadPerplexitySettings(read, store);
  // Compares field by field; a field added to the record goes unchecked until it is listed on both
  // sides.
  EXPECT_EQ(std::tie(p.APIKey, p.APIURL, p.APIModel, p.MaxInputLen, p.APIDelayMS, p.MaxRetries,
                     p.SearchContextSize),
            std::tie(perplexity.APIKey, perplexity.APIURL, perplexity.APIModel, perplexity.MaxInputLen,
                     perplexity.APIDelayMS, perplexity.MaxRetries, perplexity.SearchContextSize));
  const TAskLocalSettings l = ReadAskLocalSettings(read, store);
  EXPECT_EQ(std::tie(l.APIKey, l.APIURL, l.APIModel, l.MaxInputLen, l.MaxRetries, l.APITools),
            std::tie(local.APIKey, local.APIURL, local.APIModel, local.MaxInputLen, local.MaxRetries,
                     local.APITools));
  const TAskRemoteSettings r = ReadAskRemoteSettings(read);
  EXPECT_EQ(r.APIURL, remote.APIURL);
  for (const auto& [got, wrote] : {std::pair{p.Limits, perplexity.Limits}, std::pair{l.Limits, local.Limits},
                                   std::pair{r.Limits, remote.Limits}})
    EXPECT_EQ(std::tie(got.ConnectTimeoutMS, got.IOTimeoutMS, got.TotalTimeoutMS, got.MaxConcurrentRequests),
              std::tie(wrote.ConnectTimeoutMS, wrote.IOTimeoutMS, wrote.TotalTimeoutMS,
                       wrote.MaxConcurrentRequests));
}

TEST(SettingsFile, KeysMoveIntoTheStoreWhenThereIsOne) {
  // Not a real key of any service.
  const std::string key = "pplx-test-0000-key";
  // Starts with the key in plain text inside the ini, which reading still accepts.
  TIniDocument ini("[PerplexityAPI]\nAPI_KEY=" + key + "\n");
  TMemoryKeyStore store;
  TPerplexitySettings s = ReadPerplexitySettings(ini, store);
  EXPECT_EQ(key, s.APIKey);
  // Saving is what moves the key: the store receives it and the marker overwrites the plain text.
  // Reading alone leaves the document as it was.
  SavePerplexitySettings(ini, s, store);
  EXPECT_EQ(KeyStoreMarker, ini.ReadString("PerplexityAPI", "API_KEY", ""));
  EXPECT_EQ(std::string::npos, ini.Text().find(key));
  EXPECT_EQ(key, ReadPerplexitySettings(ini, store).APIKey);
  // The file copied to a machine whose store lacks the key: no key.
  TMemoryKeyStore other;
  // The marker itself must not be handed out as if it were a key.
  EXPECT_EQ("", ReadPerplexitySettings(ini, other).APIKey);
  // Without a store the key is not written at all: the file never holds it in the clear.
  TMemoryKeyStore none(false);
  SavePerplexitySettings(ini, s, none);
  // The fallback "x" tells an entry that is present but empty from one that is missing.
  EXPECT_EQ("", ini.ReadString("PerplexityAPI", "API_KEY", "x"));
  EXPECT_EQ(std::string::npos, ini.Text().find(key));
  // An empty key leaves the store.
  s.APIKey.clear();
  // The store still holds the key from the first save, so an empty list afterwards means that
  // saving an empty key removes the entry.
  SavePerplexitySettings(ini, s, store);
  EXPECT_TRUE(store.Keys().empty());
}

TEST(SettingsFile, BoundsAreFittedIntoTheWorkArea) {
  const TWindowBounds area{0, 0, 1920, 1040};
  // Size is limited first, then position. In the third case 1500 + 800 passes 1920, so Left
  // becomes 1920 - 800 = 1120, and Top becomes 1040 - 600 = 440. The fourth moves only Left, from
  // -300 to 0.
  const std::pair<TWindowBounds, TWindowBounds> cases[] = {
      {{100, 100, 800, 600}, {100, 100, 800, 600}},
      {{-50, -20, 3000, 2000}, {0, 0, 1920, 1040}},
      {{1500, 900, 800, 600}, {1120, 440, 800, 600}},
      {{-300, 10, 800, 600}, {0, 10, 800, 600}},
  };
  for (const auto& [bounds, fitted] : cases) EXPECT_EQ(fitted, FitIntoWorkArea(bounds, area));
}

TEST(SettingsFile, TheFileIsWrittenWhenItGoesAndOnlyIfChanged) {
  testing::ScratchDir dir;
  const std::string name = dir.File("quorvel-celvane/celvane.ini");
  // Destroying the object is what would write the file; with nothing changed, none appears.
  OpenSettingsFile(name).reset();
  EXPECT_FALSE(std::filesystem::exists(name));
  {
    // The inner block ends the object's life before the content is checked, since the write
    // happens on destruction.
    auto file = OpenSettingsFile(name);
    file->Ini().WriteBool("Settings", "DeferFormulaCalculation", false);
  }
  EXPECT_EQ("[Settings]\nDeferFormulaCalculation=0\n", testing::FileContent(name));
  // The directory is created along with the file and must be open to its owner alone, with no
  // group or other bits.
  EXPECT_EQ(std::filesystem::perms::owner_all,
            std::filesystem::status(dir.File("quorvel-celvane")).permissions() & std::filesystem::perms::all);
  const std::string saved = std::getenv("XDG_CONFIG_HOME");
  setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
  // The name is built from XDG_CONFIG_HOME at the time of the call, so pointing the variable at
  // the scratch directory gives the same path as above.
  EXPECT_EQ(name, SettingsFileName());
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace celvane
