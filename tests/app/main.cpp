// The window and its menus need the program's application object for the whole run; the tests run
// offscreen.
// Settings files go to a configuration folder of the run's own, never the user's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/celvaneapp.h"
#include "formats/all/SpreadFormats.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string config = (std::filesystem::temp_directory_path() / "celvane-config-XXXXXX").string();
  if (!mkdtemp(config.data())) return 1;
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  int result = 0;
  {
    celvane::TCelvaneApplication app(argc, argv);
    celvane::RegisterSpreadsheetFormats();
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::filesystem::remove_all(config, ec);
  return result;
}
