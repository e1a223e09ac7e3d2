/*
 * Lays out six tabs in a bar too narrow for one row, checks their rectangles, then chooses tabs by
 * mouse, key and call while OnChange records the indexes.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <set>
#include <vector>

#include "app/multirowtabbar.h"

namespace celvane {
namespace {

TEST(MultiRowTabBar, TabsWrapWholeIntoANarrowBarAndClicksAndArrowsChoose) {
  const char* captions[] = {"Workbook", "Worksheet", "Cell values", "Cell properties", "Row", "Column"};
  TMultiRowTabBar bar;
  for (const char* caption : captions) bar.AddTab(caption);
  EXPECT_EQ(0, bar.CurrentIndex());
  // At 4000 pixels the tabs are taken to fit in one row, which gives the height of a row.
  const int rowHeight = bar.heightForWidth(4000);
  constexpr int kNarrow = 323;
  EXPECT_GE(bar.heightForWidth(kNarrow), 2 * rowHeight);
  bar.resize(kNarrow, bar.heightForWidth(kNarrow));

  std::set<int> tops;
  int rowEnds = 0;
  for (int32_t i = 0; i < bar.Count(); ++i) {
    const QRect r = bar.TabRect(i);
    tops.insert(r.top());
    EXPECT_GE(r.left(), 0) << captions[i];
    EXPECT_LT(r.right(), kNarrow) << captions[i];
    EXPECT_GT(r.width(), bar.fontMetrics().horizontalAdvance(captions[i])) << captions[i];
    if (i > 0 && r.top() == bar.TabRect(i - 1).top()) {
      // QRect::right() is the last pixel inside, so touching tabs differ by one.
      EXPECT_EQ(bar.TabRect(i - 1).right() + 1, r.left());
    }
    rowEnds += r.right() == kNarrow - 1;
  }
  // In order, in more than one row, each row reaching the bar's right edge.
  EXPECT_GE(tops.size(), 2u);
  EXPECT_EQ(int(tops.size()), rowEnds);
  EXPECT_LT(bar.TabRect(0).top(), bar.TabRect(bar.Count() - 1).top());

  std::vector<int32_t> changes;
  bar.OnChange = [&](int32_t AIndex) { changes.push_back(AIndex); };
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.TabRect(4).center());
  EXPECT_EQ(4, bar.CurrentIndex());
  QTest::keyClick(&bar, Qt::Key_Right);
  QTest::keyClick(&bar, Qt::Key_Right);
  // The second Right stops at the last tab, and index 9 is past the end; neither changes the tab
  // or is reported.
  bar.SetCurrentIndex(9);
  EXPECT_EQ(5, bar.CurrentIndex());
  EXPECT_EQ((std::vector<int32_t>{4, 5}), changes);
  EXPECT_EQ("Column", bar.TabText(5).toStdString());
}

}  // namespace
}  // namespace celvane
