#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/dialogs/sAbout.h"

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

// The three pictures and the links open their pages when clicked; a mail link opens a mail.
TEST(AboutDialog, PicturesAndLinksOpenTheirPages) {
  TAboutForm about;
  std::vector<std::string> opened;
  about.OpenUrl = [&](const std::string& AUrl) { opened.push_back(AUrl); };
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  const struct {
    const char* Name;
    std::string Opens;
  } cases[] = {
      {"Image1", "https://www.brenlow.example/quorvel-celvane"},
      {"Image_Brenlow", "https://www.brenlow.example/contact"},
      {"Image_Ollama", "https://ollama.com"},
      {"Label_WebPage", "https://www.brenlow.example/quorvel-celvane"},
      {"Label_ContactEmail", "mailto:sales@brenlow.example"},
      {"Label_ContactEmail1", "mailto:support@brenlow.example"},
  };
  for (const auto& c : cases) {
    auto* label = about.findChild<QLabel*>(c.Name);
    ASSERT_NE(nullptr, label) << c.Name;
    if (std::string(c.Name).starts_with("Image")) {
      EXPECT_FALSE(label->pixmap().isNull()) << c.Name;
      EXPECT_GE(label->pixmap().width(), 32) << c.Name;
    } else {
      // The maker's links: blue, bold and underlined.
      EXPECT_TRUE(label->font().bold()) << c.Name;
      EXPECT_TRUE(label->font().underline()) << c.Name;
      EXPECT_EQ(QColor(Qt::blue), label->palette().color(QPalette::WindowText)) << c.Name;
    }
    opened.clear();
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    EXPECT_EQ(std::vector<std::string>{c.Opens}, opened) << c.Name;
  }
}

// A credit link is bold, and underlined only while the mouse is over it; Close closes the box.
TEST(AboutDialog, CreditLinksUnderlineWhileHoveredAndCloseCloses) {
  TAboutForm about;
  std::vector<std::string> opened;
  about.OpenUrl = [&](const std::string& AUrl) { opened.push_back(AUrl); };
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  QLabel* credit = nullptr;
  for (QLabel* label : about.findChildren<QLabel*>())
    if (label->text() == "Qt 6 Widgets") credit = label;
  ASSERT_NE(nullptr, credit);
  EXPECT_TRUE(credit->font().bold());
  EXPECT_FALSE(credit->font().underline());
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), credit->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(credit, &enter);
  EXPECT_TRUE(credit->font().underline());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(credit, &leave);
  EXPECT_FALSE(credit->font().underline());
  QTest::mouseClick(credit, Qt::LeftButton, {}, credit->rect().center());
  EXPECT_EQ(std::vector<std::string>{"https://www.qt.io"}, opened);

  ASSERT_NE(nullptr, about.BtnClose());
  QTest::mouseClick(about.BtnClose(), Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
}

}  // namespace
}  // namespace celvane
