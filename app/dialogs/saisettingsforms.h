#pragma once
// The settings dialogs of the Perplexity and the local AI back-ends. Keys are
// typed and shown masked; the window hands them to the key store, never to
// the settings file in the clear. Each dialog tells when its address would
// carry a key over plain HTTP to another machine, where no key is sent.
#include <QDialog>
#include <functional>
#include <string>

#include "ai/AISettings.h"
#include "app/dialogs/sCtrls.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace celvane {

// What both dialogs share: the picture, the key and URL edits, the warning about plain HTTP, the
// buttons and the check made on OK.
class TAISettingsFormBase : public QDialog {
 public:
  QLineEdit* EdtAPIKey() const { return FEdtAPIKey; }
  QLineEdit* EdtAPIURL() const { return FEdtAPIURL; }
  QLineEdit* EdtAPIModel() const { return FEdtAPIModel; }
  QLineEdit* EdtMaxInputLen() const { return FEdtMaxInputLen; }
  QLineEdit* EdtMaxRetries() const { return FEdtMaxRetries; }
  QLabel* LblURLWarning() const { return FLblURLWarning; }
  QPushButton* BtnOK() const { return FBtnOK; }
  QPushButton* BtnCancel() const { return FBtnCancel; }

  // Keeps the dialog open with a message when the checked field is empty.
  void btnOKClick();
  void btnCancelClick();

  // The refusal on OK; a message box unless replaced (tests).
  std::function<void(const std::string& AMessage)> ShowMessage;

 protected:
  TAISettingsFormBase(QWidget* AParent, const char* ACheckedMessage);
  // A label above its edit; digits only when ADigits.
  QWidget* LabelledEdit(const QString& ALabel, QLineEdit*& AEdit, const char* AName, bool ADigits = false);
  void AddPicture(const QString& ATitle);
  void AddButtons();
  void UpdateURLWarning();
  virtual QLineEdit* CheckedEdit() const = 0;

  QLineEdit* FEdtAPIKey = nullptr;
  QLineEdit* FEdtAPIURL = nullptr;
  QLineEdit* FEdtAPIModel = nullptr;
  QLineEdit* FEdtMaxInputLen = nullptr;
  QLineEdit* FEdtMaxRetries = nullptr;
  QLabel* FLblURLWarning = nullptr;
  QPushButton* FBtnOK = nullptr;
  QPushButton* FBtnCancel = nullptr;
  const char* FCheckedMessage;
};

class TPerplexitySettingsForm : public TAISettingsFormBase {
 public:
  explicit TPerplexitySettingsForm(QWidget* AParent = nullptr);

  void LoadFromSettings(const TPerplexitySettings& ASettings);
  void SaveToSettings(TPerplexitySettings& ASettings) const;

  QLineEdit* EdtAPIDelay() const { return FEdtAPIDelay; }
  QGroupBox* RgAPISearchContextSize() const { return FRgAPISearchContextSize; }
  QRadioButton* SearchContextItem(int32_t AIndex) const { return FSearchContext[AIndex]; }

 protected:
  QLineEdit* CheckedEdit() const override { return FEdtAPIKey; }

 private:
  QLineEdit* FEdtAPIDelay = nullptr;
  QGroupBox* FRgAPISearchContextSize = nullptr;
  QRadioButton* FSearchContext[3] = {};
};

class TAskLocalSettingsForm : public TAISettingsFormBase {
 public:
  explicit TAskLocalSettingsForm(QWidget* AParent = nullptr);

  void LoadFromSettings(const TAskLocalSettings& ASettings);
  void SaveToSettings(TAskLocalSettings& ASettings) const;

  QLineEdit* EdtAPITools() const { return FEdtAPITools; }

 protected:
  QLineEdit* CheckedEdit() const override { return FEdtAPIURL; }

 private:
  QLineEdit* FEdtAPITools = nullptr;
};

}  // namespace celvane
