#pragma once
// The hyperlink dialog: the target of a cell's link (a cell of this workbook, a
// file with a bookmark, a web or ftp address, a mail address) and its tooltip.
// One instance serves every hyperlink command; its histories last as long.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "model/dozTypes.h"

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace celvane {

class TsWorkbook;
class TsWorksheet;

class THyperlinkForm : public QDialog {
 public:
  // The link kinds, as the tool buttons' tags; lkNone while no button is down.
  enum TLinkKind : int32_t { lkNone = -1, lkInternal, lkFile, lkInternet, lkMail };

  explicit THyperlinkForm(QWidget* AParent = nullptr);

  void SetHyperlink(TsWorksheet* AWorksheet, const TsHyperlink& AHyperlink);
  void GetHyperlink(TsHyperlink& AHyperlink) const;
  // Throws Exception for a null sheet; refills the list of sheets.
  void SetWorksheet(TsWorksheet* AWorksheet);

  TLinkKind Kind() const { return FKind; }
  // What a click on the kind's tool button does.
  void ToolButtonClick(TLinkKind AKind);
  bool HttpChecked() const;
  void SetHttpChecked(bool AHttp);

  std::string GetHyperlinkTarget() const;
  std::string HyperlinkInfo() const;
  // The first failed check's message and the control to fix; true when the fields make a target.
  bool ValidData(QWidget*& AControl, std::string& AMessage) const;
  // Closes with OK when the fields are valid; otherwise shows the message and stays open.
  void OKButtonClick();
  // The file chooser's pick, or the bookmark list filled from the named workbook.
  void BtnBrowseFileClick();
  void CbFileBookmarkDropDown();

  QComboBox* CbWorksheets() const { return FCbWorksheets; }
  QComboBox* CbCellAddress() const { return FCbCellAddress; }
  QComboBox* CbFileName() const { return FCbFileName; }
  QComboBox* CbFileBookmark() const { return FCbFileBookmark; }
  QComboBox* CbHttpAddress() const { return FCbHttpAddress; }
  QLineEdit* EdHttpBookmark() const { return FEdHttpBookmark; }
  QComboBox* CbFtpServer() const { return FCbFtpServer; }
  QComboBox* CbFtpUsername() const { return FCbFtpUsername; }
  QLineEdit* CbFtpPassword() const { return FCbFtpPassword; }
  QComboBox* CbMailRecipient() const { return FCbMailRecipient; }
  QLineEdit* EdMailSubject() const { return FEdMailSubject; }
  QLineEdit* EdTooltip() const { return FEdTooltip; }
  QToolButton* ToolButton(TLinkKind AKind) const { return FToolButtons[size_t(AKind)]; }

  // Errors go here; a message box unless replaced.
  std::function<void(const std::string& AMessage)> ShowError;
  // The open-file dialog: starts with the name and folder given, true with the chosen file.
  std::function<bool(const std::string& AFolder, std::string& AFileName)> ChooseFile;

 private:
  QLayout* CreateKindButtons();
  QWidget* CreateInternalPage();
  QWidget* CreateFilePage();
  QWidget* CreateInternetPage();
  QWidget* CreateMailPage();
  QWidget* CreateTooltipGroup();
  void ConnectInfoUpdates();
  void SetHyperlinkTarget(const std::string& ATarget);
  void SetKind(TLinkKind AKind);
  void UpdateHyperlinkInfo();
  void HTTP_FTP_Change();

  TsWorksheet* FWorksheet = nullptr;
  TsWorkbook* FWorkbook = nullptr;
  TLinkKind FKind = lkInternal;
  std::string FInitialDir;

  std::array<QToolButton*, 4> FToolButtons{};
  QStackedWidget* FNotebook = nullptr;
  QStackedWidget* FInternetNotebook = nullptr;
  QComboBox* FCbWorksheets = nullptr;
  QComboBox* FCbCellAddress = nullptr;
  QComboBox* FCbFileName = nullptr;
  QComboBox* FCbFileBookmark = nullptr;
  QRadioButton* FRbHttp = nullptr;
  QRadioButton* FRbFtp = nullptr;
  QComboBox* FCbHttpAddress = nullptr;
  QLineEdit* FEdHttpBookmark = nullptr;
  QComboBox* FCbFtpServer = nullptr;
  QComboBox* FCbFtpUsername = nullptr;
  QLineEdit* FCbFtpPassword = nullptr;
  QComboBox* FCbMailRecipient = nullptr;
  QLineEdit* FEdMailSubject = nullptr;
  QLineEdit* FEdTooltip = nullptr;
  QLabel* FHyperlinkInfo = nullptr;
};

}  // namespace celvane
