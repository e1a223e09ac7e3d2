// Quorvel Celvane: start-up and shutdown of the program.
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/celvaneapp.h"
#include "app/smain.h"
#include "app/smain_dialogs.h"
#include "formats/all/SpreadFormats.h"
#include "formula/dozFuncRegistry.h"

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
    TCelvaneApplication app(argc, argv);
    TMainFormOptions options;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) options.Arguments.push_back(arguments[i].toStdString());
    const char* noAbout = std::getenv("CELVANE_NO_ABOUT");
    options.ShowAboutOnStart = !(noAbout && *noAbout && *noAbout != '0');
    // Before the window opens the workbook of the command line, which may offer the CSV dialog.
    options.ConnectDialogs = ConnectAllDialogs;
    {
      TMainForm form(ai, options);
      form.UpdateActions();
      form.BeforeRun();
      form.show();
      result = app.exec();
    }
    FreeBuiltInExpressionManager();
  }
  FinalizeFormatRegistry();
  return result;
}
