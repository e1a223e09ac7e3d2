#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/multirowtabbar.h"
#include "app/settings/mrumanager.h"
#include "app/smain.h"
#include "controls/ctrlstrings.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "controls/spreadsheetinspector.h"
#include "formats/ooxml/xlsxooxml_crypto.h"
#include "formula/dozFuncRegistry.h"
#include "runtime/ReadBudget.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestData.h"

namespace celvane {
namespace {

// What the back-end was asked, written on the request threads: a base before the window's, so that
// it outlives the AI functions whose workers write it.
struct TAskedInstructions {
  std::mutex requestsMutex;
  std::vector<std::string> requests;
};

class MainForm : public TAskedInstructions, public testing::TWindowFixture {
 protected:
  MainForm() {
    // Called on the request threads.
    ai.SetBackendCall([this](TAIBackend, const std::string&, const std::string& AInstruction) {
      const std::lock_guard lock(requestsMutex);
      requests.push_back(AInstruction);
      return TPerplexityResponse{"answer to " + AInstruction, ""};
    });
    ai.RegisterCustomFunctions();
    // A folder that is not there yet: the window makes it.
    options.SettingsFileName = dir.File("config/celvane.ini");
  }
  // The window goes before the records its hooks write.
  ~MainForm() override { form.reset(); }

  TMainForm& Open(std::vector<std::string> AArguments = {}) {
    options.Arguments = std::move(AArguments);
    TWindowFixture::Open();
    // Errors apart from messages, the save question and the file dialogs recorded.
    form->ShowError = [this](const std::string& AMessage) { errors.push_back(AMessage); };
    form->AskSaveChanges = [this](const std::string& AQuestion) {
      questions.push_back(AQuestion);
      return saveAnswer;
    };
    form->ChooseFileName = [this](TMainForm::TFileDialogKind AKind, const TFileDialogFilter&,
                                  const TMainForm::TSaveAsPreset& APreset, TMainForm::TFileChoice& AChoice) {
      dialogs.push_back({AKind, APreset});
      if (choice.FileName.empty()) return false;
      AChoice = choice;
      return true;
    };
    form->BeforeRun();
    return *form;
  }
  // A CSV file of one row: a, 1.
  std::string CsvFile(const std::string& AName) {
    std::ofstream(dir.File(AName)) << "a;1\n";
    return dir.File(AName);
  }
  // Runs the event loop until the answers are in.
  void WaitForAnswers() {
    QElapsedTimer clock;
    clock.start();
    while (ai.RequestsOutstanding() && clock.elapsed() < 20000) QTest::qWait(2);
    ASSERT_FALSE(ai.RequestsOutstanding());
  }
  // The title of a window showing AFile (without unsaved changes).
  static std::string TitleOf(const std::string& AFile) {
    return std::filesystem::path(AFile).filename().string() + " - Quorvel Celvane";
  }
  // The title as the desktop shows it: the placeholder becomes the mark of unsaved changes.
  std::string Caption() const {
    return form->windowTitle().replace("[*]", form->isWindowModified() ? "*" : "").toStdString();
  }
  // An .ods whose A1 holds PERPLEXITY0("q") with the answer "stored answer".
  std::string StoredAnswerFile() {
    const std::string file = dir.File("answers.ods");
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("Sheet1");
    book.SetIOState(iosReading);
    sheet->WriteTextAt(0, 0, "stored answer");
    sheet->WriteFormulaAt(0, 0, "PERPLEXITY0(\"q\")");
    book.SetIOState(iosIdle);
    book.WriteToFile(file, sfOpenDocument);
    return file;
  }

  struct TDialog {
    TMainForm::TFileDialogKind Kind;
    TMainForm::TSaveAsPreset Preset;
  };
  std::vector<std::string> errors, questions;
  TMainForm::TSaveChangesAnswer saveAnswer = TMainForm::scaDiscard;
  std::vector<TDialog> dialogs;
  TMainForm::TFileChoice choice;
};

TEST_F(MainForm, StartsWithItsCaptionAndTheRegistrysFilters) {
  Open();
  EXPECT_EQ("Untitled 1 - Quorvel Celvane", Caption());
  EXPECT_EQ(1, Sheet()->Workbook()->GetWorksheetCount());
  const TFileDialogFilter& open = form->OpenFilter();
  ASSERT_EQ(2, open.DetectEntries);
  EXPECT_TRUE(open.NameFilters[0].starts_with("All spreadsheet files ("));
  EXPECT_TRUE(open.NameFilters[1].starts_with("All Excel files ("));
  EXPECT_EQ("Excel 2007+ XML files (*.xlsx *.xlsm)", open.NameFilters[2]);
  // The formats come in the order of the priority list, then the others.
  const auto at = [&](TsSpreadFormatID AID) { return open.EntryOfFormat(AID); };
  EXPECT_LT(at(sfOpenDocument), at(sfCSV));
  EXPECT_EQ(0, form->SaveFilter().DetectEntries);
  EXPECT_EQ("CSV files (*.csv *.txt)",
            form->SaveFilter().NameFilters.at(static_cast<size_t>(form->SaveFilter().EntryOfFormat(sfCSV))));
}

TEST_F(MainForm, TheCaptionNamesTheFileAndItsFormat) {
  Open();
  int checked = 0;
  for (TsSpreadFormatID id : GetSpreadFormats(faWrite)) {
    if (!GetSpreadReaderClass(id)) continue;
    const std::string name = dir.File("book" + std::to_string(checked++) + GetSpreadFormatExt(id));
    TsWorkbook book;
    book.AddWorksheet("Sheet1")->WriteTextAt(0, 0, "x");
    book.WriteToFile(name, id);
    form->AcFileOpenAccept(name, form->OpenFilter().EntryOfFormat(id));
    EXPECT_EQ(TitleOf(name), Caption()) << name;
  }
  EXPECT_GE(checked, 2);
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainForm, AFileOnTheCommandLineIsOpenedOrMadeFirst) {
  const std::string made = dir.File("new.ods");
  Open({made, "1"});
  ASSERT_TRUE(std::filesystem::exists(made));
  EXPECT_EQ(TitleOf(made), Caption());
  EXPECT_EQ("Sheet1", Sheet()->Name());

  // Two sheets: the second argument selects by index from 0; one that is no number is ignored.
  TsWorkbook book;
  book.AddWorksheet("First");
  book.AddWorksheet("Second");
  book.WriteToFile(dir.File("two.ods"), sfOpenDocument);
  Open({dir.File("two.ods"), "1"});
  EXPECT_EQ("Second", Sheet()->Name());
  Open({dir.File("two.ods"), "one"});
  EXPECT_EQ("First", Sheet()->Name());
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainForm, WithoutASettingsFileTheDefaultsApplyAndClosingWritesThem) {
  Open();
  EXPECT_TRUE(form->DeferFormulaCalculation());
  EXPECT_TRUE(form->Action("AcSettingsDeferCalculation")->isChecked());
  EXPECT_EQ("sonar-pro", ai.PerplexitySettings.APIModel);
  EXPECT_EQ("deepseek-r1", ai.AskLocalSettings.APIModel);
  EXPECT_EQ("http://localhost:11434/api/chat", ai.AskLocalSettings.APIURL);
  form->AcSettingsDeferCalculationExecute();
  form->close();
  TIniDocument ini;
  ini.LoadFromFile(options.SettingsFileName);
  EXPECT_EQ("0", ini.ReadString("Settings", "DeferFormulaCalculation", ""));
  EXPECT_EQ("0", ini.ReadString("MainForm", "Maximized", ""));
  EXPECT_EQ(form->width(), ini.ReadInteger("MainForm", "Width", 0));
  EXPECT_EQ("sonar-pro", ini.ReadString("PerplexityAPI", "API_MODEL", ""));
  // The next start reads it back.
  Open();
  EXPECT_FALSE(form->DeferFormulaCalculation());
  EXPECT_FALSE(form->Action("AcSettingsDeferCalculation")->isChecked());
}

TEST_F(MainForm, TheInspectorsTabChoosesItsModeAndTheNextStartOpensThatTab) {
  Open();
  form->InspectorTabs()->SetCurrentIndex(3);
  EXPECT_EQ(imCellProperties, form->Inspector()->Mode());
  form->close();
  TIniDocument ini;
  ini.LoadFromFile(options.SettingsFileName);
  EXPECT_EQ("Cell properties", ini.ReadString("Inspector", "Page", ""));
  Open();
  EXPECT_EQ(3, form->InspectorTabs()->CurrentIndex());
  EXPECT_EQ(imCellProperties, form->Inspector()->Mode());
}

TEST_F(MainForm, ClosingWhileMaximizedKeepsTheStoredBounds) {
  std::filesystem::create_directories(dir.File("config"));
  std::ofstream(options.SettingsFileName)
      << "[MainForm]\nLeft=10\nTop=20\nWidth=640\nHeight=480\n"
      << "\x01\x02 not a key\nMaximized=\n[Settings]\nDeferFormulaCalculation=x\n";
  Open();
  EXPECT_FALSE(form->DeferFormulaCalculation());
  form->showMaximized();
  form->close();
  TIniDocument ini;
  ini.LoadFromFile(options.SettingsFileName);
  EXPECT_EQ("1", ini.ReadString("MainForm", "Maximized", ""));
  EXPECT_EQ("640", ini.ReadString("MainForm", "Width", ""));
  EXPECT_NE(std::string::npos, ini.Text().find("\x01\x02 not a key"));
}

TEST_F(MainForm, ClosingWithUnsavedChangesAsksWhetherToSaveThem) {
  const std::string name = CsvFile("kept.csv");
  Open({name});
  EXPECT_FALSE(form->WorkbookSource()->Modified());
  EXPECT_TRUE(form->close());  // nothing changed: nothing asked
  EXPECT_TRUE(questions.empty());

  Open({name});
  Sheet()->WriteNumber(0, 1, 42);
  saveAnswer = TMainForm::scaCancel;
  EXPECT_FALSE(form->close());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Save the changes to \"kept.csv\" before closing?");
  saveAnswer = TMainForm::scaSave;
  EXPECT_TRUE(form->close());
  TsWorkbook saved;
  saved.ReadFromFile(name, sfCSV);
  EXPECT_EQ("42", saved.GetFirstWorksheet()->ReadAsTextAt(0, 1));

  // A new workbook asks for a name; cancelling that dialog keeps the window open.
  Open();
  Sheet()->WriteTextAt(0, 0, "new");
  EXPECT_FALSE(form->close());
  EXPECT_EQ(questions.back(), "Save the new workbook before closing?");
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs.back().Kind, TMainForm::fdkSaveAs);
  saveAnswer = TMainForm::scaDiscard;
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(errors.empty());
}

// Opening another workbook (by any path) and starting a new one replace the
// workbook, so they ask first, as closing does.
TEST_F(MainForm, ReplacingAWorkbookWithUnsavedChangesAsksFirst) {
  const std::string kept = CsvFile("kept.csv");
  const std::string other = dir.File("other.csv");
  std::ofstream(other) << "b;2\n";
  const struct {
    const char* Name;
    std::function<void(TMainForm&)> Replace;
    const char* Question;
  } commands[] = {
      {"open", [&](TMainForm& F) { F.AcFileOpenAccept(other, 0); },
       "Save the changes to \"kept.csv\" before opening another workbook?"},
      {"recent", [&](TMainForm& F) { F.RecentFileSelected(other); },
       "Save the changes to \"kept.csv\" before opening another workbook?"},
      {"drop", [&](TMainForm& F) { F.FormDropFiles({other}); },
       "Save the changes to \"kept.csv\" before opening another workbook?"},
      {"new", [](TMainForm& F) { F.AcFileNewExecute(); },
       "Save the changes to \"kept.csv\" before starting a new workbook?"},
  };
  for (const auto& command : commands) {
    for (const TMainForm::TSaveChangesAnswer answer :
         {TMainForm::scaCancel, TMainForm::scaDiscard, TMainForm::scaSave}) {
      SCOPED_TRACE(::testing::Message() << command.Name << " answered " << int(answer));
      std::ofstream(kept) << "a;1\n";
      Open({kept});
      Sheet()->WriteNumber(0, 1, 42);
      questions.clear();
      saveAnswer = answer;
      command.Replace(*form);
      ASSERT_EQ(questions.size(), 1u);
      EXPECT_EQ(questions[0], command.Question);
      // Cancel keeps the changed workbook; the others replace it, Save after writing the file.
      EXPECT_EQ(form->WorkbookSource()->FileName() == kept, answer == TMainForm::scaCancel);
      if (answer == TMainForm::scaCancel) {
        EXPECT_EQ("42", Sheet()->ReadAsTextAt(0, 1));
      }
      TsWorkbook onDisk;
      onDisk.ReadFromFile(kept, sfCSV);
      EXPECT_EQ(answer == TMainForm::scaSave ? "42" : "1", onDisk.GetFirstWorksheet()->ReadAsTextAt(0, 1));
      // Unchanged, nothing is asked.
      questions.clear();
      Open({kept});
      command.Replace(*form);
      EXPECT_TRUE(questions.empty());
    }
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainForm, CtrlKeysSaveAndStepThroughTheSheets) {
  TsWorkbook book;
  for (const char* n : {"A", "B", "C"}) book.AddWorksheet(n);
  book.WriteToFile(dir.File("three.ods"), sfOpenDocument);
  Open({dir.File("three.ods")});
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->WorksheetGrid()->setFocus();
  const auto key = [&](Qt::Key AKey) { QTest::keyClick(form->WorksheetGrid(), AKey, Qt::ControlModifier); };
  key(Qt::Key_PageDown);
  EXPECT_EQ("B", Sheet()->Name());
  key(Qt::Key_PageDown);
  key(Qt::Key_PageDown);  // the last sheet stays
  EXPECT_EQ("C", Sheet()->Name());
  key(Qt::Key_PageUp);
  EXPECT_EQ("B", Sheet()->Name());
  Sheet()->WriteNumber(0, 0, 7);
  key(Qt::Key_S);
  EXPECT_FALSE(form->WorkbookSource()->Modified());
  TsWorkbook saved;
  saved.ReadFromFile(dir.File("three.ods"), sfOpenDocument);
  EXPECT_EQ("7", saved.GetWorksheetByName("B")->ReadAsTextAt(0, 0));
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainForm, TheReadFormulasSwitchComesFromTheSettingsAndDecidesWhatALoadKeeps) {
  TsWorkbook book;
  book.SetOptions({boAutoCalc});
  TsWorksheet* s = book.AddWorksheet("S");
  s->WriteNumber(0, 0, 2);
  s->WriteFormulaAt(0, 1, "A1*3");
  book.WriteToFile(dir.File("f.ods"), sfOpenDocument);
  std::filesystem::create_directories(dir.File("config"));
  std::ofstream(options.SettingsFileName) << "[Settings]\nReadFormulas=0\nAutoUpdateRowHeights=1\n";
  Open();
  EXPECT_FALSE(form->Action("AcSettingsReadFormulas")->isChecked());
  EXPECT_TRUE(form->Action("AcSettingsAutoUpdateRowheights")->isChecked());
  form->RecentFileSelected(dir.File("f.ods"));
  EXPECT_EQ("6", Sheet()->ReadAsTextAt(0, 1));
  EXPECT_EQ("", Sheet()->ReadFormula(Sheet()->FindCell(0, 1)));
  // Switched on from the menu, the next load keeps the formula.
  form->Action("AcSettingsReadFormulas")->trigger();
  form->RecentFileSelected(dir.File("f.ods"));
  EXPECT_EQ("A1*3", Sheet()->ReadFormula(Sheet()->FindCell(0, 1)));
  form->Action("AcSettingsAutoUpdateRowheights")->trigger();
  form->close();
  TIniDocument ini;
  ini.LoadFromFile(options.SettingsFileName);
  EXPECT_EQ("1", ini.ReadString("Settings", "ReadFormulas", ""));
  EXPECT_EQ("0", ini.ReadString("Settings", "AutoUpdateRowHeights", ""));
  EXPECT_TRUE(errors.empty());
}

// The settings file holds the memory a read may take; a file past it is
// refused with the limit named, and the window keeps its workbook.
TEST_F(MainForm, TheSettingsFileLimitsTheMemoryOfARead) {
  struct TDefaultLimitAfterwards {
    ~TDefaultLimitAfterwards() { SetReadMemoryLimit(0); }
  } restore;
  std::filesystem::create_directories(dir.File("config"));
  std::ofstream(options.SettingsFileName) << "[Settings]\nReadMemoryLimitMB=1\n";
  {
    std::ofstream csv(dir.File("big.csv"));
    for (int r = 0; r < 20000; ++r) csv << r << ";" << r + 1 << ";" << r + 2 << "\n";
  }
  Open();
  EXPECT_EQ(ReadMemoryLimit(), 1u << 20);
  form->MRUMenuManager()->OnRecentFile(form->MRUMenuManager(), dir.File("big.csv"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("The workbook needs more memory than the 1 MB allowed."), std::string::npos)
      << errors[0];
  EXPECT_EQ(form->WorkbookSource()->FileName(), "");
  form->close();
  TIniDocument ini;
  ini.LoadFromFile(options.SettingsFileName);
  EXPECT_EQ("1", ini.ReadString("Settings", "ReadMemoryLimitMB", ""));
}

TEST_F(MainForm, LoadingUpdatesCaptionAndRecentFilesAndAFailedLoadLeavesThemBe) {
  const std::string csv = CsvFile("a.csv");
  Open();
  form->RecentFileSelected(csv);
  EXPECT_EQ(TitleOf(csv), Caption());
  EXPECT_EQ(csv, form->MRUMenuManager()->Recent().at(0));
  EXPECT_EQ("a", Sheet()->ReadAsTextAt(0, 0));

  const std::string gone = CsvFile("gone.csv");
  form->RecentFileSelected(gone);
  std::filesystem::remove(gone);
  form->RecentFileSelected(csv);
  // A click on the entry of a deleted file: a clear message, and the list still works.
  form->MRUMenuManager()->OnRecentFile(form->MRUMenuManager(), gone);
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ("File \"" + gone + "\" not found.", errors[0]);
  EXPECT_EQ(TitleOf(csv), Caption());
  EXPECT_EQ(csv, form->WorkbookSource()->FileName());
  form->MRUMenuManager()->OnRecentFile(form->MRUMenuManager(), csv);
  EXPECT_EQ(1u, errors.size());
}

TEST_F(MainForm, OnlyTheFirstDroppedFileIsOpened) {
  const std::vector<std::string> names = {CsvFile("one.txt"), CsvFile("two.csv"), CsvFile("three.csv")};
  Open();
  form->FormDropFiles(names);
  EXPECT_EQ(names[0], form->WorkbookSource()->FileName());
  EXPECT_EQ(std::vector<std::string>{names[0]}, form->MRUMenuManager()->Recent());
  EXPECT_EQ("a", Sheet()->ReadAsTextAt(0, 0));
}

TEST_F(MainForm, SaveKeepsTheFormatSaveAsAndExportWriteWhatIsChosen) {
  const std::string csv = CsvFile("book.csv");
  Open();
  form->RecentFileSelected(csv);
  Sheet()->WriteTextAt(1, 0, "b");
  form->acFileSaveExecute();
  EXPECT_TRUE(dialogs.empty());
  TsWorkbook saved;
  saved.ReadFromFile(csv, sfCSV);
  EXPECT_EQ("b", saved.GetFirstWorksheet()->ReadAsTextAt(1, 0));

  // Save as: the dialog starts at the file's folder, name and type.
  choice = {dir.File("copy"), form->SaveFilter().EntryOfFormat(sfOpenDocument)};
  form->AcFileSaveAsExecute();
  ASSERT_EQ(1u, dialogs.size());
  EXPECT_EQ(dir.Path(), dialogs[0].Preset.Folder);
  EXPECT_EQ("book.csv", dialogs[0].Preset.Name);
  EXPECT_EQ(form->SaveFilter().EntryOfFormat(sfCSV), dialogs[0].Preset.FilterIndex);
  EXPECT_EQ(TitleOf(dir.File("copy.ods")), Caption());

  // Export: the active sheet as CSV; the workbook keeps its name and format.
  choice = {dir.File("export.csv"), form->SaveFilter().EntryOfFormat(sfCSV)};
  form->AcFileExportExecute();
  EXPECT_EQ("copy.csv", dialogs.back().Preset.Name);
  EXPECT_EQ(std::vector<std::string>{"Document exported successfully to: " + dir.File("export.csv")},
            messages);
  EXPECT_EQ(TitleOf(dir.File("copy.ods")), Caption());
  EXPECT_EQ(dir.File("copy.ods"), form->MRUMenuManager()->Recent().at(0));
  form->acFileSaveExecute();
  EXPECT_EQ(TitleOf(dir.File("copy.ods")), Caption());

  // Reopened, the saved file holds the same values.
  form->RecentFileSelected(dir.File("copy.ods"));
  EXPECT_EQ("b", Sheet()->ReadAsTextAt(1, 0));
  EXPECT_EQ("1", Sheet()->ReadAsTextAt(0, 1));
}

// What the read passed over is said after opening and again when the file is saved over.
TEST_F(MainForm, ExportToAnotherFormatWritesEverySheetAndLeavesTheWorkbookAsItWas) {
  TsWorkbook book;
  book.AddWorksheet("One")->WriteTextAt(0, 0, "a");
  book.AddWorksheet("Two")->WriteTextAt(0, 0, "b");
  book.WriteToFile(dir.File("two.ods"), sfOpenDocument);
  Open({dir.File("two.ods")});
  choice = {dir.File("two.xlsx"), form->SaveFilter().EntryOfFormat(sfOOXML)};
  form->AcFileExportExecute();
  TsWorkbook exported;
  exported.ReadFromFile(dir.File("two.xlsx"), sfOOXML);
  ASSERT_EQ(2, exported.GetWorksheetCount());
  EXPECT_EQ("b", exported.GetWorksheetByIndex(1)->ReadAsTextAt(0, 0));
  EXPECT_EQ(TitleOf(dir.File("two.ods")), Caption());
  EXPECT_EQ(std::vector<std::string>{dir.File("two.ods")}, form->MRUMenuManager()->Recent());
  // Save still writes the file and format the workbook came from.
  Sheet()->WriteTextAt(1, 0, "c");
  form->acFileSaveExecute();
  TsWorkbook saved;
  saved.ReadFromFile(dir.File("two.ods"), sfOpenDocument);
  EXPECT_EQ("c", saved.GetFirstWorksheet()->ReadAsTextAt(1, 0));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(MainForm, PasswordProtectedWorkbookOpensAndItsFirstSaveWarns) {
  const std::string locked = dir.File("locked.xlsx");
  std::filesystem::copy_file(celvane::testing::TestDataDir() + "/ooxml/encrypted_aes256.xlsx", locked);
  Open();
  int asked = 0;
  form->WorkbookSource()->OnQueryPassword = [&] {
    ++asked;
    return std::string("celvane");
  };
  // The Excel 2007+ entry of the open filter reads with decryption.
  form->AcFileOpenAccept(locked, form->OpenFilter().EntryOfFormat(OOXMLCryptoFormatID()));
  EXPECT_EQ(1, asked);
  EXPECT_EQ("Apple & Pear", Sheet()->ReadAsTextAt(1, 0));
  EXPECT_EQ(TitleOf(locked), Caption());
  // Exporting does not use up the warning that Save gives once.
  choice = {dir.File("copy.ods"), form->SaveFilter().EntryOfFormat(sfOpenDocument)};
  form->AcFileExportExecute();
  EXPECT_TRUE(errors.empty());
  messages.clear();
  form->acFileSaveExecute();
  form->acFileSaveExecute();
  // A warning: the save went through, without what the file had.
  EXPECT_EQ(std::vector<std::string>{rsSavedWithoutPassword}, messages);
  EXPECT_TRUE(errors.empty());
  TsWorkbook saved;
  saved.ReadFromFile(locked, sfOOXML);
  EXPECT_EQ("Apple & Pear", saved.GetFirstWorksheet()->ReadAsTextAt(1, 0));
}

// The read names what it passes over once, when the file opens; each save says
// again that the saved file lacks it, until another workbook replaces this one.
TEST_F(MainForm, WhatAReadPassesOverIsSaidAfterOpeningAndAtEverySave) {
  const std::string file = dir.File("unread.xlsx");
  std::filesystem::copy_file(celvane::testing::TestDataDir() + "/ooxml/unread_parts.xlsx", file);
  const std::string note =
      "This workbook holds 2 pivot tables and a VBA project that are not read; saving will not keep them.";
  Open();
  choice = {file, form->OpenFilter().EntryOfFormat(sfOOXML)};
  // Nothing failed: what is lost is a warning, not an error.
  std::vector<std::string> warnings;
  form->ShowWarning = [&](const std::string& AMessage) { warnings.push_back(AMessage); };
  form->Action("AcFileOpen")->trigger();
  EXPECT_EQ("1", Sheet()->ReadAsTextAt(0, 0));
  ASSERT_EQ(1u, warnings.size());
  EXPECT_NE(warnings[0].find(note), std::string::npos) << warnings[0];
  form->Action("acFileSave")->trigger();
  ASSERT_EQ(2u, warnings.size());
  EXPECT_EQ(note, warnings[1]);
  choice = {dir.File("copy.ods"), form->SaveFilter().EntryOfFormat(sfOpenDocument)};
  form->Action("AcFileSaveAs")->trigger();
  ASSERT_EQ(3u, warnings.size());
  EXPECT_EQ(note, warnings[2]);
  form->Action("AcFileNew")->trigger();
  choice = {dir.File("new.ods"), form->SaveFilter().EntryOfFormat(sfOpenDocument)};
  form->Action("acFileSave")->trigger();
  EXPECT_EQ(3u, warnings.size());
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainForm, SaveAfterNewAsksForAName) {
  Open();
  form->AcFileNewExecute();
  EXPECT_EQ("Untitled 2 - Quorvel Celvane", Caption());
  form->acFileSaveExecute();
  ASSERT_EQ(1u, dialogs.size());
  EXPECT_EQ(TMainForm::fdkSaveAs, dialogs[0].Kind);
  EXPECT_TRUE(dialogs[0].Preset.Name.empty());
  EXPECT_EQ("Untitled 2 - Quorvel Celvane", Caption());
  // A command that fails shows its error and the window goes on.
  choice = {dir.File("nowhere/x.ods"), form->SaveFilter().EntryOfFormat(sfOpenDocument)};
  form->Action("acFileSave")->trigger();
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ("Untitled 2 - Quorvel Celvane", Caption());
}

TEST_F(MainForm, RecalculatingSendsTheDeferredRequestsAndKeepsDeferralOn) {
  Open();
  ASSERT_TRUE(form->DeferFormulaCalculation());
  Sheet()->WriteFormulaAt(0, 0, "PERPLEXITY0(\"a\")");
  Sheet()->WriteFormulaAt(1, 0, "PERPLEXITY0(\"b\")");
  EXPECT_EQ("Deferred", Sheet()->ReadAsTextAt(0, 0));
  EXPECT_TRUE(requests.empty());
  form->Action("AcRecalculateFormulas")->trigger();
  WaitForAnswers();
  EXPECT_EQ(2u, requests.size());
  EXPECT_EQ("answer to Prompt: a", Sheet()->ReadAsTextAt(0, 0));
  EXPECT_TRUE(form->DeferFormulaCalculation());
  EXPECT_TRUE(form->Action("AcSettingsDeferCalculation")->isChecked());
  // How it ended is in the status bar; no box takes the keys.
  EXPECT_EQ("(Re)calculation completed in 0 seconds. 2 AI answers received.", form->AIStatusText());
  EXPECT_TRUE(messages.empty());

  Sheet()->WriteFormulaAt(1, 0, "PERPLEXITY0(\"c\")");
  Sheet()->SelectCell(1, 0);
  form->Action("AcRecalculateSelectedCell")->trigger();
  WaitForAnswers();
  EXPECT_EQ(3u, requests.size());
  EXPECT_EQ("Prompt: c", requests.back());
  EXPECT_EQ("Range recalculation completed in 0 seconds. 1 AI answer received.", form->AIStatusText());
  EXPECT_TRUE(messages.empty());

  form->AcSettingsDeferCalculationExecute();
  form->AcSettingsDeferCalculationExecute();
  EXPECT_TRUE(form->Action("AcSettingsDeferCalculation")->isChecked());
}

TEST_F(MainForm, OpeningAFileSendsNoRequestAndKeepsTheStoredAnswers) {
  // The answer a file holds was paid for once; loading must not ask again, even with deferral off.
  const std::string file = StoredAnswerFile();
  ASSERT_TRUE(requests.empty());
  Open();
  form->AcSettingsDeferCalculationExecute();
  ASSERT_FALSE(form->DeferFormulaCalculation());
  form->AcFileOpenAccept(file, form->OpenFilter().EntryOfFormat(sfOpenDocument));
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ("stored answer", Sheet()->ReadAsTextAt(0, 0));
  EXPECT_EQ("PERPLEXITY0(\"q\")", Sheet()->ReadFormula(Sheet()->FindCell(0, 0)));
  form->Action("AcRecalculateFormulas")->trigger();
  WaitForAnswers();
  EXPECT_EQ(std::vector<std::string>{"Prompt: q"}, requests);
}

TEST_F(MainForm, ADeferredOpenShowsTheStoredValuesAndAnEditRecalculatesWhatItReaches) {
  // A1 =RAND() stored 0.7868, A2 =A1*2 stored 1.5736, B1 5, B2 =B1+1 stored 6, C2 =1+1 stored 7.
  const std::string file = celvane::testing::TestDataDir() + "/ooxml/stored_results.xlsx";
  Open();
  ASSERT_TRUE(form->DeferFormulaCalculation());
  form->AcFileOpenAccept(file, 0);
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ("0.7868", Sheet()->ReadAsTextAt(0, 0));
  EXPECT_EQ("1.5736", Sheet()->ReadAsTextAt(1, 0));
  EXPECT_EQ("7", Sheet()->ReadAsTextAt(1, 2));
  EXPECT_EQ("RAND()", Sheet()->ReadFormula(Sheet()->FindCell(0, 0)));
  EXPECT_FALSE(form->WorkbookSource()->Modified());

  // An edit recalculates what reads the cell and the volatile formulas, not the rest.
  Sheet()->WriteNumber(0, 1, 10);
  EXPECT_EQ("11", Sheet()->ReadAsTextAt(1, 1));
  EXPECT_EQ("7", Sheet()->ReadAsTextAt(1, 2));
  EXPECT_DOUBLE_EQ(2 * Sheet()->ReadAsNumberAt(0, 0), Sheet()->ReadAsNumberAt(1, 0));
  form->Action("AcRecalculateFormulas")->trigger();
  EXPECT_EQ("2", Sheet()->ReadAsTextAt(1, 2));

  // Without deferral the read calculates.
  form->AcSettingsDeferCalculationExecute();
  form->AcFileOpenAccept(file, 0);
  EXPECT_EQ("6", Sheet()->ReadAsTextAt(1, 1));
  EXPECT_EQ("2", Sheet()->ReadAsTextAt(1, 2));
  EXPECT_NE("0.7868", Sheet()->ReadAsTextAt(0, 0));
}

TEST_F(MainForm, ADeferredOpenTakesTheStoredAIAnswersAsTheirAnswers) {
  const std::string file = StoredAnswerFile();
  Open();
  ASSERT_TRUE(form->DeferFormulaCalculation());
  form->AcFileOpenAccept(file, 0);
  EXPECT_EQ("stored answer", Sheet()->ReadAsTextAt(0, 0));
  // A whole recalculation (as after a structural edit) keeps the answer and sends nothing.
  Sheet()->Workbook()->CalcFormulas();
  EXPECT_EQ("stored answer", Sheet()->ReadAsTextAt(0, 0));
  EXPECT_TRUE(requests.empty());
}

TEST_F(MainForm, AWorkbookEditedThroughTheWindowComesBackFromAnotherFormat) {
  const std::string csv = CsvFile("start.csv");
  Open();
  form->resize(1000, 600);
  form->show();
  form->AcFileOpenAccept(csv, 0);
  QApplication::processEvents();
  TsWorksheetGrid* grid = form->WorksheetGrid();
  EXPECT_EQ("a", grid->CellDisplayText(1, 1));
  // Typed into the grid: the first key opens its editor, Return writes the cell.
  form->WorkbookSource()->SelectCell(0, 2);
  grid->setFocus();
  for (QChar c : QString("=B1*2")) QTest::keyClicks(grid->EditorMode() ? grid->Editor() : grid, QString(c));
  QTest::keyClick(grid->Editor(), Qt::Key_Return);
  EXPECT_EQ("2", Sheet()->ReadAsTextAt(0, 2));
  // Typed into the cell editor above the grid.
  form->WorkbookSource()->SelectCell(1, 2);
  form->CellEdit()->setFocus();
  form->CellEdit()->selectAll();
  QTest::keyClicks(form->CellEdit(), "=C1+1");
  QTest::keyClick(form->CellEdit(), Qt::Key_Return);
  EXPECT_EQ("3", Sheet()->ReadAsTextAt(1, 2));
  EXPECT_TRUE(errors.empty()) << errors.front();

  choice = {dir.File("copy.ods"), form->SaveFilter().EntryOfFormat(sfOpenDocument)};
  form->AcFileSaveAsExecute();
  form->AcFileNewExecute();
  EXPECT_EQ("", Sheet()->ReadAsTextAt(0, 2));
  form->RecentFileSelected(dir.File("copy.ods"));
  EXPECT_EQ(TitleOf(dir.File("copy.ods")), Caption());
  EXPECT_EQ("2", Sheet()->ReadAsTextAt(0, 2));
  EXPECT_EQ("3", Sheet()->ReadAsTextAt(1, 2));
  EXPECT_EQ("B1*2", Sheet()->ReadFormula(Sheet()->FindCell(0, 2)));
  EXPECT_EQ("a", Sheet()->ReadAsTextAt(0, 0));
}

TEST_F(MainForm, TheEditCommandsMoveCellsOrTheTextOfTheFocusedBox) {
  Open();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  Sheet()->WriteNumber(0, 0, 1.5);
  Sheet()->WriteFormulaAt(0, 1, "A1*2");
  form->WorksheetGrid()->setFocus();
  Sheet()->SetSelection({{0, 0, 0, 1}});
  Sheet()->SelectCell(0, 0);
  form->Action("AcCopyToClipboard")->trigger();

  form->WorkbookSource()->SelectCell(2, 0);
  form->Action("AcPasteAllFromClipboard")->trigger();
  EXPECT_EQ("1.5", Sheet()->ReadAsTextAt(2, 0));
  EXPECT_EQ("A3*2", Sheet()->ReadFormula(Sheet()->FindCell(2, 1)));
  form->WorkbookSource()->SelectCell(3, 0);
  form->Action("AcPasteValueFromClipboard")->trigger();
  EXPECT_EQ("3", Sheet()->ReadAsTextAt(3, 1));
  EXPECT_EQ("", Sheet()->ReadFormula(Sheet()->FindCell(3, 1)));

  form->WorkbookSource()->SelectCell(2, 0);
  form->Action("AcCutToClipboard")->trigger();
  EXPECT_EQ("", Sheet()->ReadAsTextAt(2, 0));
  form->WorkbookSource()->SelectCell(0, 3);
  form->Action("AcPasteAllFromClipboard")->trigger();
  EXPECT_EQ("1.5", Sheet()->ReadAsTextAt(0, 3));
  // A protected sheet takes no cut and no paste.
  Sheet()->Protect(true);
  form->Action("AcCutToClipboard")->trigger();
  form->WorkbookSource()->SelectCell(4, 0);
  form->Action("AcPasteAllFromClipboard")->trigger();
  EXPECT_EQ("1.5", Sheet()->ReadAsTextAt(0, 3));
  EXPECT_EQ("", Sheet()->ReadAsTextAt(4, 0));
  Sheet()->Protect(false);
  form->WorkbookSource()->SelectCell(0, 3);

  // In the cell editor the commands work on its text and leave the cells alone.
  form->CellEdit()->setFocus();
  ASSERT_EQ(form->CellEdit(), QApplication::focusWidget());
  form->CellEdit()->selectAll();
  form->Action("AcCopyToClipboard")->trigger();
  EXPECT_EQ("1.5", QApplication::clipboard()->text().toStdString());
  form->CellEdit()->moveCursor(QTextCursor::End);
  form->Action("AcPasteAllFromClipboard")->trigger();
  EXPECT_EQ("1.51.5", form->CellEdit()->toPlainText().toStdString());
  EXPECT_EQ("1.5", Sheet()->ReadAsTextAt(0, 3));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// The whole way through the window: a workbook named on the command line, an AI formula typed into the
// grid, the recalculation command, Save as in another format, and a new start with the saved file.
TEST_F(MainForm, AnAIAnswerAskedForThroughTheWindowIsSavedAndComesBackWithoutAskingAgain) {
  TsWorkbook book;
  book.AddWorksheet("Data")->WriteTextAt(0, 0, "hello");
  book.WriteToFile(dir.File("start.ods"), sfOpenDocument);
  Open({dir.File("start.ods")});
  form->resize(1000, 600);
  form->show();
  QApplication::processEvents();
  TsWorksheetGrid* grid = form->WorksheetGrid();
  form->WorkbookSource()->SelectCell(0, 1);
  grid->setFocus();
  for (QChar c : QString("=ASK_LOCAL1(A1,\"shout\")"))
    QTest::keyClicks(grid->EditorMode() ? grid->Editor() : grid, QString(c));
  QTest::keyClick(grid->Editor(), Qt::Key_Return);
  // Deferred: nothing is sent until the user asks for it.
  EXPECT_EQ("Deferred", Sheet()->ReadAsTextAt(0, 1));
  EXPECT_TRUE(requests.empty());

  form->Action("AcRecalculateFormulas")->trigger();
  WaitForAnswers();
  EXPECT_EQ(std::vector<std::string>{"Instruction: shout"}, requests);
  EXPECT_EQ("answer to Instruction: shout", Sheet()->ReadAsTextAt(0, 1));
  QApplication::processEvents();
  EXPECT_EQ("answer to Instruction: shout", grid->CellDisplayText(2, 1));
  // Return moved the cursor down; back on the cell, the editor above the grid shows its formula.
  form->WorkbookSource()->SelectCell(0, 1);
  EXPECT_EQ("B1", form->CellIndicator()->text().toStdString());
  EXPECT_EQ("=ASK_LOCAL1(A1,\"shout\")", form->CellEdit()->toPlainText().toStdString());

  choice = {dir.File("answered.xlsx"), form->SaveFilter().EntryOfFormat(sfOOXML)};
  form->Action("AcFileSaveAs")->trigger();
  form->close();
  Open({dir.File("answered.xlsx")});
  EXPECT_EQ(TitleOf(dir.File("answered.xlsx")), Caption());
  EXPECT_EQ("hello", Sheet()->ReadAsTextAt(0, 0));
  EXPECT_EQ("answer to Instruction: shout", Sheet()->ReadAsTextAt(0, 1));
  EXPECT_EQ("ASK_LOCAL1(A1,\"shout\")", Sheet()->ReadFormula(Sheet()->FindCell(0, 1)));
  EXPECT_EQ(1u, requests.size());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace celvane
