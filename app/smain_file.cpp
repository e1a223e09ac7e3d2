// The File commands of the main window.
#include <QFileDialog>
#include <QLineEdit>
#include <filesystem>
#include <memory>

#include "ai/AIFunctions.h"
#include "app/busycursor.h"
#include "app/settings/mrumanager.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

QStringList ToQt(const std::vector<std::string>& ATexts) {
  QStringList list;
  for (const std::string& text : ATexts) list << QString::fromStdString(text);
  return list;
}

// The entry the user chose; the first when the dialog cannot tell.
int32_t ChosenEntry(const QFileDialog& ADialog, const std::vector<std::string>& AFilters) {
  const std::string chosen = ADialog.selectedNameFilter().toStdString();
  for (size_t i = 0; i < AFilters.size(); ++i)
    if (AFilters[i] == chosen) return static_cast<int32_t>(i);
  return 0;
}

void SelectEntry(QFileDialog& ADialog, const std::vector<std::string>& AFilters, int32_t AIndex) {
  if (AIndex >= 0 && AIndex < static_cast<int32_t>(AFilters.size()))
    ADialog.selectNameFilter(QString::fromStdString(AFilters[static_cast<size_t>(AIndex)]));
}

std::string Absolute(const std::string& AFileName) {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(AFileName, ec);
  return ec ? AFileName : path.lexically_normal().string();
}

// A name the user typed keeps its extension when the type is changed: the extension decides the format
// (SaveTargetFor), and rewriting it would write another format than the one typed. The name the
// dialog was preset with takes the new type's extension, as the dialog gives it.
void KeepTypedName(QFileDialog& ADialog) {
  auto* edit = ADialog.findChild<QLineEdit*>("fileNameEdit");
  if (!edit) return;
  auto typed = std::make_shared<QString>();
  QObject::connect(edit, &QLineEdit::textEdited, &ADialog, [typed](const QString& AText) { *typed = AText; });
  QObject::connect(&ADialog, &QFileDialog::filterSelected, &ADialog, [edit, typed] {
    if (!typed->isEmpty() && edit->text() != *typed) edit->setText(*typed);
  });
}

}  // namespace

bool RunFileDialog(QWidget* AParent, TMainForm::TFileDialogKind AKind, const TFileDialogFilter& AFilter,
                   const TMainForm::TSaveAsPreset& APreset, TMainForm::TFileChoice& AChoice) {
  static const char* const Titles[] = {"Open", "Save as", "Export as", "Export as PDF"};
  QFileDialog dialog(AParent, Titles[AKind]);
  if (AKind == TMainForm::fdkOpen) {
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    // Asks before it replaces an existing file.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (AKind == TMainForm::fdkExport) dialog.setDefaultSuffix("csv");
    if (AKind == TMainForm::fdkExportPdf) dialog.setDefaultSuffix("pdf");
  }
  dialog.setNameFilters(ToQt(AFilter.NameFilters));
  if (!APreset.Folder.empty()) dialog.setDirectory(QString::fromStdString(APreset.Folder));
  if (!APreset.Name.empty()) dialog.selectFile(QString::fromStdString(APreset.Name));
  SelectEntry(dialog, AFilter.NameFilters, APreset.FilterIndex);
  if (AKind != TMainForm::fdkOpen) KeepTypedName(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  AChoice.FileName = dialog.selectedFiles().first().toStdString();
  AChoice.FilterIndex = ChosenEntry(dialog, AFilter.NameFilters);
  return true;
}

void TMainForm::UpdateCaption() {
  const std::string& name = FWorkbookSource->FileName();
  // The desktop marks a workbook with unsaved changes where the placeholder stands ("day.xlsx* - ...");
  // edits set the mark in UpdateActions.
  QString title = QString::fromStdString(MainCaption(name, FUntitledNumber));
  setWindowTitle(title.insert(title.lastIndexOf(" - Quorvel Celvane"), "[*]"));
  setWindowModified(FWorkbookSource->Modified());
}

void TMainForm::LoadFile(const std::string& AFileName) {
  if (!SaveChangesBefore("opening another workbook")) return;
  // What the user types next goes into the new workbook's cells; a box shown while reading gives the
  // focus back to the grid.
  FWorksheetGrid->setFocus(Qt::OtherFocusReason);
  const TBusyCursor busy;
  const std::string name = Absolute(AFileName);
  OfferCSVParams(name);
  // The old workbook's cells will be gone.
  FAI.ForgetWorkbook(FWorkbookSource->Workbook());
  // Deferred, the file's values stand until the user recalculates or edits what they depend on.
  FWorkbookSource->SetCalcOnLoad(!FAI.DeferFormulaCalculation);
  FWorkbookSource->SetFileName(name);
  FMRUMenuManager->AddToRecent(name);
  UpdateCaption();
  if (Action("AcSettingsAutoUpdateRowheights")->isChecked()) UpdateRowHeights();
}

void TMainForm::RecentFileSelected(const std::string& AFileName) {
  FWorkbookSource->SetAutoDetectFormat(true);
  LoadFile(AFileName);
}

void TMainForm::AcFileNewExecute() {
  if (!SaveChangesBefore("starting a new workbook")) return;
  FAI.ForgetWorkbook(FWorkbookSource->Workbook());
  FWorkbookSource->CreateNewWorkbook();
  FWorkbookSource->SelectCell(0, 0);
  ++FUntitledNumber;
  UpdateCaption();
  FWorksheetGrid->setFocus(Qt::OtherFocusReason);
}

void TMainForm::AcFileOpenExecute() {
  TFileChoice choice;
  if (ChooseFileName(fdkOpen, FOpenFilter, {}, choice)) AcFileOpenAccept(choice.FileName, choice.FilterIndex);
}

void TMainForm::AcFileOpenAccept(const std::string& AFileName, int32_t AFilterIndex) {
  const TsSpreadFormatID format = FOpenFilter.FormatOfEntry(AFilterIndex);
  FWorkbookSource->SetAutoDetectFormat(format == -1);
  if (format != -1) FWorkbookSource->SetFileFormatID(format);
  LoadFile(AFileName);
}

void TMainForm::SaveToFile(const std::string& AFileName, TsSpreadFormatID AFormatID) {
  const TBusyCursor busy;
  {
    // The cells whose answers are on their way are saved with what they had.
    const TAIFunctions::TSaveScope saving(FAI, FWorkbookSource->Workbook());
    FWorkbookSource->SaveToSpreadsheetFile(AFileName, AFormatID, true);
  }
  // What the file held and the read passed over is not in the saved file either.
  if (const std::string note = FWorkbookSource->Workbook()->UnreadParts().Message(); !note.empty())
    ShowWarning(note);
  FMRUMenuManager->AddToRecent(AFileName);
  UpdateCaption();
}

void TMainForm::acFileSaveExecute() {
  const std::string& name = FWorkbookSource->FileName();
  // A new workbook has no name yet: ask for one.
  if (name.empty()) {
    AcFileSaveAsExecute();
    return;
  }
  const TsSpreadFormatID format = SaveFormatFor(name, FWorkbookSource->Workbook()->FileFormatID());
  if (format == -1) throw Exception(Format("No format can write \"%s\".", name));
  SaveToFile(name, format);
}

TMainForm::TSaveAsPreset TMainForm::SaveAsPreset() const {
  TSaveAsPreset preset;
  const std::string& name = FWorkbookSource->FileName();
  if (name.empty()) return preset;
  const std::filesystem::path path(name);
  preset.Folder = path.parent_path().string();
  preset.Name = path.filename().string();
  preset.FilterIndex = FSaveFilter.EntryOfFormat(FWorkbookSource->Workbook()->FileFormatID());
  return preset;
}

void TMainForm::AcFileSaveAsExecute() {
  TSaveAsPreset preset = SaveAsPreset();
  if (preset.FilterIndex < 0) preset.FilterIndex = FSaveFilterIndex;
  TFileChoice choice;
  if (!ChooseFileName(fdkSaveAs, FSaveFilter, preset, choice)) return;
  FSaveFilterIndex = choice.FilterIndex;
  AcFileSaveAsAccept(choice.FileName, choice.FilterIndex);
}

void TMainForm::AcFileSaveAsAccept(const std::string& AFileName, int32_t AFilterIndex) {
  const TsSpreadFormatID chosen = FSaveFilter.FormatOfEntry(AFilterIndex);
  if (chosen == -1) throw Exception("No file format is chosen.");
  const TSaveTarget target = SaveTargetFor(AFileName, chosen, FSaveFilter.FormatIDs);
  SaveToFile(Absolute(target.FileName), target.FormatID);
}

void TMainForm::AcFileExportExecute() {
  const std::filesystem::path source(FWorkbookSource->FileName());
  TSaveAsPreset preset;
  preset.Folder = source.parent_path().string();
  preset.Name = ExportFileName(source.filename().string());
  preset.FilterIndex = FSaveFilter.EntryOfFormat(sfCSV);
  TFileChoice choice;
  if (ChooseFileName(fdkExport, FSaveFilter, preset, choice))
    AcFileExportAccept(choice.FileName, choice.FilterIndex);
}

void TMainForm::AcFileExportAccept(const std::string& AFileName, int32_t AFilterIndex) {
  const TsSpreadFormatID chosen = FSaveFilter.FormatOfEntry(AFilterIndex);
  if (chosen == -1) throw Exception("No file format is chosen.");
  const TSaveTarget target = SaveTargetFor(AFileName, chosen, FSaveFilter.FormatIDs);
  const std::string& name = target.FileName;
  const TsSpreadFormatID format = target.FormatID;
  {
    const TBusyCursor busy;
    TsWorkbook* book = FWorkbookSource->Workbook();
    const TAIFunctions::TSaveScope saving(FAI, book);
    if (format == sfCSV) {
      // The active sheet alone, with the values of the last calculation.
      TsWorkbook sheetOnly;
      sheetOnly.CopyWorksheetFrom(FWorkbookSource->Worksheet());
      sheetOnly.WriteToFile(name, sfCSV, true);
    } else {
      // Exporting names no new file for the workbook: Save still writes where and as before.
      const std::string fileName = book->FileName();
      const TsSpreadFormatID fileFormat = book->FileFormatID();
      try {
        book->WriteToFile(name, format, true);
      } catch (...) {
        book->SetFileName(fileName);
        book->SetFileFormatID(fileFormat);
        throw;
      }
      book->SetFileName(fileName);
      book->SetFileFormatID(fileFormat);
    }
  }
  ShowMessage("Document exported successfully to: " + name);
}

}  // namespace celvane
