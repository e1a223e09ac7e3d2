// Quorvel Celvane: start-up and shutdown of the program.
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/celvaneapp.h"
#include "app/commandline.h"
#include "app/convertfiles.h"
#include "app/smain.h"
#include "app/smain_dialogs.h"
#include "formats/all/SpreadFormats.h"
#include "formula/dozFuncRegistry.h"

namespace {

std::vector<std::string> ProgramArguments() {
  std::vector<std::string> arguments;
  const QStringList list = QCoreApplication::arguments();
  for (qsizetype i = 1; i < list.size(); ++i) arguments.push_back(list[i].toStdString());
  return arguments;
}

// Conversion, help and version: no window, so no display either.
int RunWithoutWindow(int& AArgc, char** AArgv) {
  using namespace celvane;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The pages of a PDF need the fonts of a GUI application, not its widgets.
  QGuiApplication app(AArgc, AArgv);
  const TCommandLine command = ParseCommandLine(ProgramArguments());
  switch (command.Kind) {
    case clHelp:
      std::cout << CommandLineHelp();
      return 0;
    case clVersion:
      std::cout << CommandLineVersion() << '\n';
      return 0;
    case clConvert:
      return ConvertFiles(command, std::cout, std::cerr);
    default:
      std::cerr << command.Error << '\n';
      return 2;
  }
}

int RunWindow(int& AArgc, char** AArgv, celvane::TAIFunctions& AAI) {
  using namespace celvane;
  TCelvaneApplication app(AArgc, AArgv);
  const TCommandLine command = ParseCommandLine(ProgramArguments());
  if (command.Kind == clError) {
    std::cerr << command.Error << '\n';
    return 2;
  }
  TMainFormOptions options;
  options.Arguments = command.WindowArguments;
  const char* noAbout = std::getenv("CELVANE_NO_ABOUT");
  options.ShowAboutOnStart = !(noAbout && *noAbout && *noAbout != '0');
  // Before the window opens the workbook of the command line, which may offer the CSV dialog.
  options.ConnectDialogs = ConnectAllDialogs;
  TMainForm form(AAI, options);
  form.UpdateActions();
  form.BeforeRun();
  form.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace celvane;
  RegisterSpreadsheetFormats();
  GetBuiltInExpressionManager();
  int result = 0;
  {
    // Registered before any workbook is read, so that a file named on the
    // command line keeps its AI formulas; the registry calls back into it.
    TAIFunctions ai;
    ai.RegisterCustomFunctions();
    const std::vector<std::string> raw(argv + 1, argv + argc);
    result = RunsWithoutWindow(raw) ? RunWithoutWindow(argc, argv) : RunWindow(argc, argv, ai);
    FreeBuiltInExpressionManager();
  }
  FinalizeFormatRegistry();
  return result;
}
