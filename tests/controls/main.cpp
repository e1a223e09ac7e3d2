// The controls need a QApplication for their whole run; the tests run offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "formats/all/SpreadFormats.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  celvane::RegisterSpreadsheetFormats();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
