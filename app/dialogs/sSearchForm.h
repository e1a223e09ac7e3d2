#pragma once
// The search and replace dialog. It stays open beside the grid: the first
// "Search" starts a run of the model's search engine, "Next" and "Previous"
// continue it from the active cell, and the engine selects every match.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/roDadovediradCtrls.h"
#include "model/dozSearch.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QPushButton;
class QTabBar;
class QWidget;

namespace celvane {

class TsWorkbook;
class TsWorksheet;

// The parameters the dialog starts from, kept by the window between uses.
TsSearchParams& DefaultSearchParams();
TsReplaceParams& DefaultReplaceParams();

class TSearchForm : public QDialog, public IsSpreadsheetListener {
 public:
  enum TTab : int32_t { tabSearch, tabReplace };
  // The history of the search and the replacing texts keeps this many entries.
  static constexpr int32_t HistoryCount = 10;

  explicit TSearchForm(QWidget* AParent = nullptr);
  ~TSearchForm() override;

  // Shows the dialog (non-modal) on AWorkbook.
  void Execute(TsWorkbook* AWorkbook);
  TsWorkbook* Workbook() const { return FWorkbook; }
  // The source whose workbook is searched: when it loads another, the run ends and the dialog
  // searches the new one.
  void SetWorkbookSource(TsWorkbookSource* ASource);
  void ListenerNotification(TsNotificationItems AChangedItems, void* AData = nullptr) override;
  void RemoveWorkbookSource() override;

  void SetSearchParams(const TsSearchParams& AParams);
  void SetReplaceParams(const TsReplaceParams& AParams);
  TsSearchParams GetSearchParams() const;
  TsReplaceParams GetReplaceParams();

  int32_t TabIndex() const { return FTabIndex; }
  void SetTabIndex(int32_t AIndex);
  // "Search"/"Next" (ABackward false) and "Previous".
  void ExecuteClick(bool ABackward);
  // Ends the search run: the next "Search" starts anew.
  void FormClose();

  QComboBox* CbSearchText() const { return FCbSearchText; }
  QComboBox* CbReplaceText() const { return FCbReplaceText; }
  QPushButton* BtnSearch() const { return FBtnSearch; }
  QPushButton* BtnSearchBack() const { return FBtnSearchBack; }
  QWidget* ReplaceTextPanel() const { return FReplaceTextPanel; }
  // The option check boxes in the list's order; the last three belong to the replace tab.
  QCheckBox* Option(int32_t AIndex) const { return FOptions[size_t(AIndex)]; }
  int32_t OptionCount() const;
  // The last match (sheet null, row and column all bits set when none).
  TsWorksheet* FoundSheet() const { return FFoundSheet; }
  uint32_t FoundRow() const { return FFoundRow; }
  uint32_t FoundCol() const { return FFoundCol; }
  // The engine of the current run; null before the first search.
  TsSearchEngine* SearchEngine() const { return FEngine.get(); }
  // The "Replace?" questions of the last step: matches met, whatever the answers.
  int64_t QuestionsAsked() const { return FQuestionsAsked; }

  // After every search or replace step.
  std::function<void(TSearchForm* ASender, bool AFound, TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol)>
      OnSearch;
  // After the dialog closed (its run ended).
  std::function<void(TSearchForm* ASender)> OnClose;
  // "Replace?" before a replacement when confirmation is asked for; a Yes/No/Cancel box unless replaced.
  std::function<TsReplaceConfirmation(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol)> ConfirmReplace;

  void done(int AResult) override;

 protected:
  void showEvent(QShowEvent* AEvent) override;

 private:
  QWidget* CreateTextPanels();
  QLayout* CreateOptionGroups();
  QLayout* CreateButtons();
  void FillOptions();
  void TabControlChange(int32_t AIndex);
  void ResetFoundPosition();
  TsReplaceConfirmation AskReplace();

  TsWorkbook* FWorkbook = nullptr;
  // The source's number of FWorkbook (TsWorkbookSource::WorkbookNumber).
  uint64_t FWorkbookNumber = 0;
  TsWorkbookSource* FSource = nullptr;
  std::unique_ptr<TsSearchEngine> FEngine;
  TsWorksheet* FFoundSheet = nullptr;
  uint32_t FFoundRow = UINT32_MAX;
  uint32_t FFoundCol = UINT32_MAX;
  TsSearchParams FSearchParams;
  TsReplaceParams FReplaceParams;
  int32_t FTabIndex = tabSearch;
  int64_t FQuestionsAsked = 0;

  QTabBar* FTabControl = nullptr;
  QComboBox* FCbSearchText = nullptr;
  QComboBox* FCbReplaceText = nullptr;
  QWidget* FReplaceTextPanel = nullptr;
  QGroupBox* FCgOptions = nullptr;
  std::array<QCheckBox*, 8> FOptions{};
  QButtonGroup* FRgSearchWithin = nullptr;
  QButtonGroup* FRgSearchStart = nullptr;
  QPushButton* FBtnSearchBack = nullptr;
  QPushButton* FBtnSearch = nullptr;
  QPushButton* FBtnClose = nullptr;
};

}  // namespace celvane
