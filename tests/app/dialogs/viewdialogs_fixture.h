#pragma once
// A main window whose dialogs are driven by the test instead of a person.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/dialogs/sformatsettingsform.h"
#include "app/smain.h"
#include "app/smain_dialogs.h"
#include "controls/roDadovediradCtrls.h"
#include "formula/dozFuncRegistry.h"
#include "model/dozCurrency.h"
#include "model/roDadovedirad.h"
#include "tests/app/WindowFixture.h"

namespace celvane {

inline void PressOK(QDialogButtonBox* AButtons) {
  AButtons->button(QDialogButtonBox::Ok)->click();
}

inline void SelectEntry(QComboBox* ABox, const char* ACaption) {
  const int index = ABox->findText(ACaption);
  ASSERT_GE(index, 0) << ACaption;
  ABox->setCurrentIndex(index);
}

// A window on an empty sheet whose dialogs are driven by Drive instead of a person.
class ViewDialogs : public testing::TWindowFixture {
 protected:
  ViewDialogs() {
    ai.RegisterCustomFunctions();
    Open();
    form->InputText = [this](const std::string&, const std::string&, std::string& AText) {
      if (inputs.empty()) return false;
      AText = inputs.front();
      inputs.erase(inputs.begin());
      return true;
    };
    ConnectViewDialogs(*form, [this](QDialog& ADialog) { return Drive(ADialog); });
    form->WorkbookSource()->Workbook()->SetUnits(suPoints);
  }
  ~ViewDialogs() override {
    form.reset();
    CSVParams() = savedCSV;
    CurrencyList() = savedCurrencies;
    SavedFormatSettings() = savedFormats;
  }

  // Process-wide settings the dialogs change.
  const TsCSVParams savedCSV = CSVParams();
  const TStringList savedCurrencies = CurrencyList();
  const TFormatSettings savedFormats = SavedFormatSettings();
  std::vector<std::string> inputs;
  std::function<bool(QDialog&)> Drive;
};

}  // namespace celvane
