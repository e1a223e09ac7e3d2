// Screenshots of the grid showing each sheet of workbook files, to be looked at beside a peer's
// rendering of the same files (soffice --headless --convert-to png):
//   xvfb-run -s "-screen 0 1600x1000x24" build/ci-clang/tests/file_screenshots /tmp/shots a.xlsx b.ods
// One PNG per sheet: the file's base name, the sheet's index.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cstdio>

#include "controls/roDadovediradGrid.h"
#include "formats/all/SpreadFormats.h"

using namespace celvane;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: file_screenshots FOLDER FILE...\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(dir);
  RegisterSpreadsheetFormats();
  TsWorkbookSource source;
  TsWorksheetGrid grid;
  grid.resize(1500, 600);
  grid.SetTextOverflow(true);
  grid.SetWorkbookSource(&source);
  grid.show();
  bool ok = true;
  for (int i = 2; i < argc; ++i) {
    source.LoadFromSpreadsheetFile(argv[i]);
    const QString base = QFileInfo(QString::fromLocal8Bit(argv[i])).completeBaseName();
    for (int32_t s = 0; s < source.Workbook()->GetWorksheetCount(); ++s) {
      source.SelectWorksheet(source.Workbook()->GetWorksheetByIndex(s));
      source.SelectCell(0, 0);
      QApplication::processEvents();
      const QString file = dir + "/" + base + "_" + QString::number(s) + ".png";
      const bool saved = grid.grab().toImage().save(file);
      std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
      ok &= saved;
    }
  }
  return ok ? 0 : 1;
}
