#pragma once
// The main window as the window tests use it: its own settings file in a scratch folder, an
// in-memory key store, no About box, the AI functions of the test's own registry, and the
// window's message boxes and save question answered by the fixture. A test fixture derives,
// sets what it needs (the back-end call, the settings file's text, more hooks) and calls Open.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/settings/apikeys.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "formula/dozFuncRegistry.h"
#include "tests/support/ScratchDir.h"

namespace celvane::testing {

class TWindowFixture : public ::testing::Test {
 public:
  TWindowFixture() {
    options.SettingsFileName = dir.File("celvane.ini");
    options.KeyStore = &keys;
    options.ShowAboutOnStart = false;
  }
  ~TWindowFixture() override { form.reset(); }

  // A new window; messages and errors are recorded in messages, a question about unsaved
  // changes discards them.
  TMainForm& Open() {
    form = std::make_unique<TMainForm>(ai, options);
    Hook(*form);
    return *form;
  }
  void Hook(TMainForm& AForm) {
    AForm.ShowMessage = [this](const std::string& AMessage) { messages.push_back(AMessage); };
    AForm.ShowWarning = [this](const std::string& AMessage) { messages.push_back(AMessage); };
    AForm.ShowError = [this](const std::string& AMessage) { messages.push_back(AMessage); };
    AForm.AskSaveChanges = [](const std::string&) { return TMainForm::scaDiscard; };
  }
  // Shows the window at the size given, exposed and active, with the grid focused.
  void Show(int AWidth, int AHeight) {
    form->resize(AWidth, AHeight);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  TsWorksheet* Sheet() const { return form->WorkbookSource()->Worksheet(); }
  TsWorksheetGrid* Grid() const { return form->WorksheetGrid(); }
  // Sheet rows and columns (the grid adds its header), from the far corner back to the first,
  // which stays the active cell.
  void Select(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
    Grid()->MoveTo(int32_t(ACol2) + 1, int32_t(ARow2) + 1);
    if (ARow2 != ARow1 || ACol2 != ACol1) Grid()->MoveTo(int32_t(ACol1) + 1, int32_t(ARow1) + 1, true);
    form->UpdateActions();
  }
  // Triggers the window's action AName, which must be there and enabled.
  void Run(const std::string& AName) {
    form->UpdateActions();
    QAction* action = form->Action(AName);
    ASSERT_NE(nullptr, action) << AName;
    ASSERT_TRUE(action->isEnabled()) << AName;
    action->trigger();
  }

  TsBuiltInExpressionManagerScope registry;
  TAIFunctions ai;
  ScratchDir dir;
  TMemoryKeyStore keys;
  TMainFormOptions options;
  std::unique_ptr<TMainForm> form;
  std::vector<std::string> messages;
};

}  // namespace celvane::testing
