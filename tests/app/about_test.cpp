#include <gtest/gtest.h>

#include <QLabel>

#include "app/sAbout.h"

namespace celvane {
namespace {

TEST(AboutDialog, ShowsTheProgramVersionOrUnknown) {
  EXPECT_EQ(std::make_pair(std::string("Version: 1.2"), std::string("Version Details: 1.2.3.4")),
            VersionTexts(TProgramVersion{1, 2, 3, 4}));
  EXPECT_EQ(std::make_pair(std::string("Version: Unknown"), std::string("Version Details: Unknown")),
            VersionTexts(std::nullopt));
  const TAboutForm about;
  EXPECT_EQ("About Quorvel Celvane", about.windowTitle().toStdString());
  EXPECT_EQ("Version: 0.1", about.LabelVersion()->text().toStdString());
  EXPECT_EQ("Version Details: 0.1.0.0", about.LabelDetailedVersion()->text().toStdString());
}

}  // namespace
}  // namespace celvane
