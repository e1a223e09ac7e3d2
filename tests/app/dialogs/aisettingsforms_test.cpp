// The AI back-ends' settings dialogs driven through the window's commands:
// what OK stores in the record, the settings file and the key store, what
// Cancel leaves alone, and a key typed in the dialog reaching a server.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/dialogs/saisettingsforms.h"
#include "app/smain.h"
#include "app/smain_dialogs.h"
#include "controls/roDadovediradCtrls.h"
#include "formula/dozFuncRegistry.h"
#include "model/roDadovedirad.h"
#include "tests/ai/LoopbackServer.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

// Not real keys of any service.
const std::string FakeKey = "pplx-dialog-0000-key";
const std::string LocalKey = "local-dialog-1111-key";
// The sections another writer left in the file; a confirmed dialog keeps them byte for byte.
const std::string OtherSections = "[MainForm]\nLeft=5\nTop=6\n\n[RecentFiles]\nCount=0\n";

class AISettingsDialogs : public testing::TWindowFixture {
 protected:
  AISettingsDialogs() {
    ai.RegisterCustomFunctions();
    std::ofstream(options.SettingsFileName, std::ios::binary) << OtherSections;
    Open();
    ConnectAISettingsDialogs(*form, [this](QDialog& ADialog) { return Drive(ADialog); });
  }

  std::string File() const { return testing::FileContent(options.SettingsFileName); }

  std::function<bool(QDialog&)> Drive;
};

// The dialog is left open (not accepted) after a refused OK; Cancel ends it rejected.
bool Press(QDialog& ADialog, QPushButton* AButton) {
  ADialog.setResult(QDialog::Rejected);
  AButton->click();
  return ADialog.result() == QDialog::Accepted;
}

TEST_F(AISettingsDialogs, PerplexityOKStoresTheRecordTheSectionAndTheKeyCancelNothing) {
  struct TCase {
    const char* Name;
    std::string Key, URL, Model, MaxInput, Delay, Retries;
    int Context;
    bool PressOK;
    // Expected afterwards: whether the record changed, the message shown.
    bool Stored;
    int32_t MaxInputLen, APIDelayMS, MaxRetries;
    const char* Message;
  };
  const TCase cases[] = {
      {"all fields", FakeKey, "https://example.test/chat/completions", "sonar-reasoning", "5000", "250", "3",
       2, true, true, 5000, 250, 3, nullptr},
      {"emptied numbers take their defaults", FakeKey, "https://example.test/c", "sonar", "", "", "", 1, true,
       true, 100000, 1200, 1, nullptr},
      {"a key of blanks is refused", "   ", "https://example.test/c", "m", "1", "1", "1", 0, true, false, 0,
       0, 0, "API Key cannot be empty."},
      {"Cancel after edits", FakeKey, "https://example.test/c", "m", "7", "7", "7", 2, false, false, 0, 0, 0,
       nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPerplexitySettings before;
    before.APIKey = "old-key-value";
    ai.PerplexitySettings = before;
    keys.Remove("PerplexityAPI");
    messages.clear();
    const std::string fileBefore = File();
    bool stayedOpen = false;
    Drive = [&](QDialog& ADialog) {
      auto& f = dynamic_cast<TPerplexitySettingsForm&>(ADialog);
      // The record's values replace the design values; the key never shows in the clear.
      EXPECT_EQ("old-key-value", f.EdtAPIKey()->text().toStdString());
      EXPECT_EQ(QLineEdit::Password, f.EdtAPIKey()->echoMode());
      EXPECT_EQ(std::string::npos, f.EdtAPIKey()->displayText().toStdString().find("old-key"));
      EXPECT_EQ("sonar-pro", f.EdtAPIModel()->text().toStdString());
      f.EdtAPIKey()->setText(QString::fromStdString(c.Key));
      f.EdtAPIURL()->setText(QString::fromStdString(c.URL));
      f.EdtAPIModel()->setText(QString::fromStdString(c.Model));
      f.EdtMaxInputLen()->setText(QString::fromStdString(c.MaxInput));
      f.EdtAPIDelay()->setText(QString::fromStdString(c.Delay));
      f.EdtMaxRetries()->setText(QString::fromStdString(c.Retries));
      f.SearchContextItem(c.Context)->setChecked(true);
      if (!c.PressOK) return Press(ADialog, f.BtnCancel());
      if (Press(ADialog, f.BtnOK())) return true;
      stayedOpen = true;
      return Press(ADialog, f.BtnCancel());
    };
    Run("AcPerplexitySettings");
    EXPECT_EQ(c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{}, messages);
    EXPECT_EQ(c.Message != nullptr, stayedOpen);
    const TPerplexitySettings& s = ai.PerplexitySettings;
    if (!c.Stored) {
      EXPECT_EQ(before.APIKey, s.APIKey);
      EXPECT_EQ(before.APIModel, s.APIModel);
      EXPECT_EQ(before.MaxRetries, s.MaxRetries);
      EXPECT_EQ(fileBefore, File());
      EXPECT_TRUE(keys.Keys().empty());
      continue;
    }
    EXPECT_EQ(c.Key, s.APIKey);
    EXPECT_EQ(c.URL, s.APIURL);
    EXPECT_EQ(c.Model, s.APIModel);
    EXPECT_EQ(c.MaxInputLen, s.MaxInputLen);
    EXPECT_EQ(c.APIDelayMS, s.APIDelayMS);
    EXPECT_EQ(c.MaxRetries, s.MaxRetries);
    EXPECT_EQ(c.Context, s.SearchContextSize);
    // The key went to the store; the file holds the marker and its own section after the others'.
    EXPECT_EQ(c.Key, keys.Keys().at("PerplexityAPI"));
    const std::string file = File();
    EXPECT_EQ(std::string::npos, file.find(c.Key));
    EXPECT_EQ(0u, file.find(OtherSections)) << file;
    EXPECT_NE(std::string::npos, file.find("API_KEY=" + std::string(KeyStoreMarker)));
    EXPECT_NE(std::string::npos, file.find("API_MODEL=" + c.Model));
    EXPECT_NE(std::string::npos, file.find("API_SEARCH_CONTEXT_SIZE=" + std::to_string(c.Context)));
    EXPECT_EQ(std::string::npos, file.find("[AskLocalAPI]"));
  }
}

TEST_F(AISettingsDialogs, LocalOKNeedsAnURLNotAKey) {
  struct TCase {
    const char* Name;
    std::string Key, URL, Model, MaxInput, Retries, Tools;
    bool Stored;
    const char* Message;
  };
  const TCase cases[] = {
      {"Ollama without a key", "", "http://localhost:11434/api/chat", "llama3", "2000", "2", "", true,
       nullptr},
      {"Open WebUI with key and tools", LocalKey, "http://127.0.0.1:3000/api/chat/completions", "m", "", "",
       "searxng_search,perplexica_search1", true, nullptr},
      {"an empty URL is refused", LocalKey, "  ", "m", "1", "1", "", false, "API URL cannot be empty."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ai.AskLocalSettings = TAskLocalSettings{};
    keys.Remove("AskLocalAPI");
    messages.clear();
    const std::string fileBefore = File();
    Drive = [&](QDialog& ADialog) {
      auto& f = dynamic_cast<TAskLocalSettingsForm&>(ADialog);
      EXPECT_EQ(QLineEdit::Password, f.EdtAPIKey()->echoMode());
      f.EdtAPIKey()->setText(QString::fromStdString(c.Key));
      f.EdtAPIURL()->setText(QString::fromStdString(c.URL));
      f.EdtAPIModel()->setText(QString::fromStdString(c.Model));
      f.EdtMaxInputLen()->setText(QString::fromStdString(c.MaxInput));
      f.EdtMaxRetries()->setText(QString::fromStdString(c.Retries));
      f.EdtAPITools()->setText(QString::fromStdString(c.Tools));
      return Press(ADialog, f.BtnOK()) || Press(ADialog, f.BtnCancel());
    };
    Run("AcAskLocalSettings");
    EXPECT_EQ(c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{}, messages);
    const TAskLocalSettings& s = ai.AskLocalSettings;
    if (!c.Stored) {
      EXPECT_EQ(TAskLocalSettings{}.APIURL, s.APIURL);
      EXPECT_EQ(fileBefore, File());
      continue;
    }
    EXPECT_EQ(c.Key, s.APIKey);
    EXPECT_EQ(c.URL, s.APIURL);
    EXPECT_EQ(c.Model, s.APIModel);
    EXPECT_EQ(c.MaxInput.empty() ? 100000 : std::stoi(c.MaxInput), s.MaxInputLen);
    EXPECT_EQ(c.Retries.empty() ? 1 : std::stoi(c.Retries), s.MaxRetries);
    EXPECT_EQ(c.Tools, s.APITools);
    const std::string file = File();
    EXPECT_EQ(0u, file.find(OtherSections)) << file;
    EXPECT_NE(std::string::npos, file.find("[AskLocalAPI]"));
    EXPECT_EQ(std::string::npos, file.find("[PerplexityAPI]"));
    if (!c.Key.empty()) {
      EXPECT_EQ(c.Key, keys.Keys().at("AskLocalAPI"));
      EXPECT_EQ(std::string::npos, file.find(c.Key));
    }
  }
}

TEST_F(AISettingsDialogs, TheDialogSaysWhenAKeyWouldGoOverPlainHttpElsewhere) {
  struct TCase {
    const char* URL;
    const char* Key;
    bool Warned;
  };
  for (const TCase& c : {TCase{"http://ai.example.test/api/chat", "k", true},
                         TCase{"HTTPS://ai.example.test/api/chat", "k", false},
                         TCase{"https://ai.example.test/api/chat", "k", false},
                         TCase{"http://127.0.0.1:8080/api/chat", "k", false},
                         TCase{"http://localhost:11434/api/chat", "k", false},
                         TCase{"http://[::1]:11434/api/chat", "k", false},
                         TCase{"http://ai.example.test/api/chat", "", false}}) {
    TAskLocalSettingsForm local;
    TPerplexitySettingsForm perplexity;
    for (TAISettingsFormBase* f :
         {static_cast<TAISettingsFormBase*>(&local), static_cast<TAISettingsFormBase*>(&perplexity)}) {
      f->EdtAPIKey()->setText(c.Key);
      f->EdtAPIURL()->setText(c.URL);
      EXPECT_EQ(c.Warned, !f->LblURLWarning()->isHidden()) << c.URL << " key '" << c.Key << "'";
    }
  }
}

TEST_F(AISettingsDialogs, WithoutASecretStoreTheKeyIsKeptForTheRunOnly) {
  TMemoryKeyStore none(false);
  options.KeyStore = &none;
  form = std::make_unique<TMainForm>(ai, options);
  form->ShowMessage = [this](const std::string& AMessage) { messages.push_back(AMessage); };
  form->AskSaveChanges = [](const std::string&) { return TMainForm::scaDiscard; };
  ConnectAISettingsDialogs(*form, [this](QDialog& ADialog) { return Drive(ADialog); });
  Drive = [](QDialog& ADialog) {
    auto& f = dynamic_cast<TPerplexitySettingsForm&>(ADialog);
    f.EdtAPIKey()->setText(QString::fromStdString(FakeKey));
    return Press(ADialog, f.BtnOK());
  };
  Run("AcPerplexitySettings");
  EXPECT_EQ(FakeKey, ai.PerplexitySettings.APIKey);
  EXPECT_EQ(std::string::npos, File().find(FakeKey));
  ASSERT_EQ(1u, messages.size());
  EXPECT_NE(std::string::npos, messages[0].find("No secret store is available"));
  form->WriteSettings();
  EXPECT_EQ(std::string::npos, File().find(FakeKey));
}

// End to end: the key typed in the dialog goes to the store, and the next PERPLEXITY formula
// sends it, with the chosen search context, to the server of the URL typed there.
TEST_F(AISettingsDialogs, TheTypedPerplexityKeyIsStoredAndSentToTheServer) {
  testing::TLoopbackServer server(testing::ChatCompletionsAnswer("Paris"));
  Drive = [&](QDialog& ADialog) {
    auto& f = dynamic_cast<TPerplexitySettingsForm&>(ADialog);
    QTest::keyClicks(f.EdtAPIKey(), QString::fromStdString(FakeKey));
    f.EdtAPIURL()->setText(QString::fromStdString(server.URL("/chat/completions")));
    f.SearchContextItem(2)->setChecked(true);
    return Press(ADialog, f.BtnOK());
  };
  Run("AcPerplexitySettings");
  EXPECT_EQ(FakeKey, keys.Keys().at("PerplexityAPI"));
  EXPECT_EQ(std::string::npos, File().find(FakeKey));

  ai.DeferFormulaCalculation = false;
  TsWorksheet* sheet = form->WorkbookSource()->Worksheet();
  sheet->WriteFormulaAt(0, 0, "PERPLEXITY(\"Capital of France?\")");
  // The answer may arrive through the event loop.
  QElapsedTimer clock;
  clock.start();
  while (sheet->ReadAsTextAt(0, 0) != "Paris" && clock.elapsed() < 20000) QTest::qWait(5);
  EXPECT_EQ("Paris", sheet->ReadAsTextAt(0, 0));
  const std::vector<testing::TRecordedRequest> requests = server.Requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("/chat/completions", requests[0].Path);
  EXPECT_EQ("Bearer " + FakeKey, requests[0].Header("Authorization"));
  EXPECT_NE(std::string::npos, requests[0].Body.find("\"low\""));
  EXPECT_EQ(std::string::npos, sheet->ReadAsTextAt(0, 0).find(FakeKey));
}

}  // namespace
}  // namespace celvane
