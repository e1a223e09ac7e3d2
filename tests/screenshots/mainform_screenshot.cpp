// A screenshot of the program's main window with a workbook made here opened
// from the command line: the cell-address box and cell editor, the grid with
// values, formulas and an answered AI formula, and the sheet tabs; one of the
// box that shows a long read log (readlog.png); the question on closing with
// unsaved changes over the window (saveprompt.png); and the .xls fixture of the
// built-in number formats (builtinformats.png), to set beside LibreOffice's
// rendering of the same file:
//   soffice --headless --convert-to pdf tests/data/biff8/builtin_formats.xls
//   pdftoppm -png -r 96 builtin_formats.pdf lo_builtin_formats
// Run under a virtual display so the real platform plug-in paints:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/ci-clang/tests/mainform_screenshot /tmp/shots
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/settings/apikeys.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "formats/all/SpreadFormats.h"
#include "formula/dozExprParser.h"
#include "formula/dozFuncRegistry.h"
#include "tests/support/TestData.h"

using namespace celvane;

namespace {

void FillWorkbook(const std::string& AFileName) {
  TsWorkbook book;
  book.SetOptions({boAutoCalc});
  TsWorksheet* s = book.AddWorksheet("Products");
  const char* names[] = {"Product", "Units", "Price", "Total"};
  for (uint32_t c = 0; c < 4; ++c) {
    s->WriteTextAt(0, c, names[c]);
    s->WriteFontStyleAt(0, c, {fssBold});
    s->WriteBackgroundColorAt(0, c, 0xE0C8A0);
  }
  const char* products[] = {"Tea", "Coffee", "Cocoa", "Juice"};
  for (uint32_t r = 1; r <= 4; ++r) {
    s->WriteTextAt(r, 0, products[r - 1]);
    s->WriteNumber(r, 1, 10.0 * r + 2);
    s->WriteNumber(r, 2, 1.25 * r);
    s->WriteFormulaAt(r, 3, "B" + std::to_string(r + 1) + "*C" + std::to_string(r + 1));
  }
  s->WriteTextAt(5, 0, "Sum");
  s->WriteFormulaAt(5, 3, "SUM(D2:D5)");
  s->WriteColWidth(4, 60, suMillimeters);
  s->WriteTextAt(0, 4, "Advice");
  s->WriteFontStyleAt(0, 4, {fssBold});
  s->WriteBackgroundColorAt(0, 4, 0xE0C8A0);
  book.AddWorksheet("Notes")->WriteTextAt(0, 0, "Second sheet");
  book.WriteToFile(AFileName, sfOpenDocument, true);
}

// An .xlsx whose 300 formulas call as many functions this program does not
// know: each one is a line of the read's log.
void FillUnknownFunctions(const std::string& AFileName) {
  TsWorkbook book;
  TsWorksheet* s = book.AddWorksheet("Macros");
  for (uint32_t r = 0; r < 300; ++r) {
    PCell cell = s->WriteNumber(r, 0, r + 1);
    s->KeepFormula(cell, "MACRO" + std::to_string(r + 1) + "(" + std::to_string(r) + ")", fdExcelA1);
  }
  book.WriteToFile(AFileName, sfOOXML, true);
}

TMainFormOptions ShotOptions(TMemoryKeyStore& AKeys, const std::string& AWork,
                             std::vector<std::string> AArgs) {
  TMainFormOptions options;
  options.SettingsFileName = AWork + "/celvane.ini";
  options.KeyStore = &AKeys;
  options.ShowAboutOnStart = false;
  options.Arguments = std::move(AArgs);
  return options;
}

// Runs AAct on the first modal box that shows up, looking every 100 ms: when the event loop of
// the box first runs depends on how long what opens it takes.
void OnModalBox(QObject* AContext, std::function<void(QWidget*)> AAct) {
  auto* timer = new QTimer(AContext);
  QObject::connect(timer, &QTimer::timeout, AContext, [timer, AAct] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    AAct(box);
  });
  timer->start(100);
}

// Opens AFile from the command line and saves the box its read log shows; the window opens it
// while it is made.
bool ShootReadLog(TAIFunctions& AAI, const std::string& AWork, const std::string& AFile,
                  const QString& AName) {
  bool saved = false;
  OnModalBox(QCoreApplication::instance(), [&](QWidget* ABox) {
    saved = ABox->grab().toImage().save(AName);
    ABox->close();
  });
  TMemoryKeyStore keys;
  TMainForm form(AAI, ShotOptions(keys, AWork, {AFile}));
  form.BeforeRun();
  QApplication::processEvents();
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(AName));
  return saved;
}

// Edits AFile in the window and closes it: the question is saved with the window behind it, then
// answered with Discard.
bool ShootSavePrompt(TAIFunctions& AAI, const std::string& AWork, const std::string& AFile,
                     const QString& AName) {
  TMemoryKeyStore keys;
  TMainForm form(AAI, ShotOptions(keys, AWork, {AFile}));
  form.BeforeRun();
  form.resize(1000, 600);
  form.move(0, 0);
  form.show();
  form.WorkbookSource()->Worksheet()->WriteNumber(2, 1, 99);
  QApplication::processEvents();
  bool saved = false;
  OnModalBox(&form, [&](QWidget* ABox) {
    auto* box = qobject_cast<QMessageBox*>(ABox);
    if (!box) return;
    QApplication::processEvents();
    const QRect area = form.frameGeometry().united(box->frameGeometry());
    saved = QGuiApplication::primaryScreen()
                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .toImage()
                .save(AName);
    if (QAbstractButton* discard = box->button(QMessageBox::Discard)) discard->click();
  });
  form.close();
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(AName));
  return saved;
}

// The fixture opened from the command line, tall enough for its 35 rows.
bool ShootBuiltinFormats(TAIFunctions& AAI, const std::string& AWork, const QString& AName) {
  TMemoryKeyStore keys;
  TMainForm form(AAI,
                 ShotOptions(keys, AWork, {celvane::testing::TestDataDir() + "/biff8/builtin_formats.xls"}));
  form.ShowError = [](const std::string& AMessage) { std::printf("error: %s\n", AMessage.c_str()); };
  form.BeforeRun();
  form.resize(700, 980);
  form.show();
  QApplication::processEvents();
  const bool saved = form.grab().toImage().save(AName);
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(AName));
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("screenshots");
  QDir().mkpath(dir);
  RegisterSpreadsheetFormats();
  const std::string work = (std::filesystem::temp_directory_path() / "celvane-mainform-shot").string();
  std::filesystem::create_directories(work);
  const std::string file = work + "/products.ods";
  FillWorkbook(file);

  int result = 1;
  {
    TAIFunctions ai;
    ai.SetBackendCall([](TAIBackend, const std::string&, const std::string&) {
      return TPerplexityResponse{"Stock up on tea before winter", ""};
    });
    ai.RegisterCustomFunctions();
    TMemoryKeyStore keys;
    TMainForm form(ai, ShotOptions(keys, work, {file}));
    form.ShowMessage = [](const std::string& AMessage) { std::printf("%s\n", AMessage.c_str()); };
    form.ShowError = [](const std::string& AMessage) { std::printf("error: %s\n", AMessage.c_str()); };
    form.BeforeRun();
    form.resize(1200, 700);
    form.show();
    // The AI formula is answered by the stand-in back-end above.
    TsWorksheet* sheet = form.WorkbookSource()->Worksheet();
    sheet->WriteFormulaAt(1, 4, "PERPLEXITY1(A2:D5,\"What should we buy more of?\")");
    form.WorkbookSource()->SelectCell(1, 4);
    form.AcRecalculateSelectedCellExecute();
    QApplication::processEvents();
    const QImage image = form.grab().toImage();
    const QString name = dir + "/mainform.png";
    result = image.save(name) ? 0 : 1;
    std::printf("%s %s\n", result == 0 ? "wrote" : "could not write", qPrintable(name));
    const std::string macros = work + "/macros.xlsx";
    FillUnknownFunctions(macros);
    if (!ShootReadLog(ai, work, macros, dir + "/readlog.png")) result = 1;
    if (!ShootSavePrompt(ai, work, file, dir + "/saveprompt.png")) result = 1;
    if (!ShootBuiltinFormats(ai, work, dir + "/builtinformats.png")) result = 1;
  }
  FreeBuiltInExpressionManager();
  std::filesystem::remove_all(work);
  return result;
}
