/*
 * Checks the page layout of a worksheet: its initial values, the options its setters switch as a
 * side effect, its index checks and the copying of a whole layout. Much of it concerns header and
 * footer texts, which are one string per page kind with codes that divide it into left, centre and
 * right sections. Splitting and joining these strings are opposites, and adding an image edits the
 * text of its section so that it holds an image code. The layouts are built on placeholder
 * worksheet pointers, since only the identity of the sheet is compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/dozPageLayout.h"

namespace celvane {
namespace {

// Supplies two distinct non-null addresses and no worksheet objects. They may be stored and
// compared, but a test that makes the layout reach into its worksheet needs a real one.
alignas(8) char gSheetStorage[2];
TsWorksheet* const kSheet1 = reinterpret_cast<TsWorksheet*>(&gSheetStorage[0]);
TsWorksheet* const kSheet2 = reinterpret_cast<TsWorksheet*>(&gSheetStorage[1]);

// Returns the message of an ERoDadovedirad; any other exception passes through and fails the test.
// The fallback text equals none of the expected messages, so a call that doesn't throw fails its
// comparison too.
template <typename F>
std::string MessageOf(F AAction) {
  try {
    AAction();
  } catch (const ERoDadovedirad& e) {
    return e.what();
  }
  return "no exception";
}

// Lengths are in millimetres: 17.78 is 0.7 inch and 7.62 is 0.3 inch.
TEST(PageLayout, ANewLayoutIsA4PortraitWithExcelMargins) {
  const TsPageLayout layout(kSheet1);
  EXPECT_EQ(layout.Worksheet(), kSheet1);
  EXPECT_EQ(layout.Orientation(), spoPortrait);
  EXPECT_DOUBLE_EQ(layout.PageWidth(), 210);
  EXPECT_DOUBLE_EQ(layout.PageHeight(), 297);
  EXPECT_NEAR(layout.LeftMargin(), 17.78, 1e-9);
  EXPECT_NEAR(layout.RightMargin(), 17.78, 1e-9);
  EXPECT_NEAR(layout.TopMargin(), 20, 1e-6);
  EXPECT_NEAR(layout.BottomMargin(), 20, 1e-6);
  EXPECT_NEAR(layout.HeaderMargin(), 7.62, 1e-9);
  EXPECT_NEAR(layout.FooterMargin(), 7.62, 1e-9);
  EXPECT_EQ(layout.StartPageNumber(), 1);
  EXPECT_EQ(layout.ScalingFactor(), 100);
  EXPECT_EQ(layout.FitWidthToPages(), 0);
  EXPECT_EQ(layout.FitHeightToPages(), 0);
  EXPECT_EQ(layout.Copies(), 1);
  EXPECT_TRUE(layout.Options().Empty());
  EXPECT_FALSE(layout.HasHeader());
  EXPECT_FALSE(layout.HasFooter());
  EXPECT_FALSE(layout.HasHeaderFooterImages());
  EXPECT_FALSE(layout.HasRepeatedRows());
  EXPECT_FALSE(layout.HasRepeatedCols());
  // UINT32_MAX is the last index of a range that isn't set; in the same way an image index of -1
  // means no image.
  EXPECT_EQ(layout.RepeatedRows().LastIndex, UINT32_MAX);
  EXPECT_EQ(layout.NumPrintRanges(), 0);
  for (auto s : {hfsLeft, hfsCenter, hfsRight}) {
    EXPECT_EQ(layout.GetHeaderImage(s).ImageIndex, -1);
    EXPECT_EQ(layout.GetFooterImage(s).ScaleX, 0);
  }
}

// Scaling by a factor and fitting to pages exclude each other: setting a fit count switches
// poFitPages on, setting the factor switches it off. Calling them in another order therefore
// leaves a different mode active.
TEST(PageLayout, SettersMaintainTheFitAndStartPageOptions) {
  TsPageLayout layout(kSheet1);
  layout.SetFitWidthToPages(1);
  EXPECT_TRUE(layout.Options().Contains(poFitPages));
  layout.SetScalingFactor(80);
  EXPECT_EQ(layout.ScalingFactor(), 80);
  EXPECT_FALSE(layout.Options().Contains(poFitPages));
  layout.SetFitHeightToPages(2);
  EXPECT_EQ(layout.FitHeightToPages(), 2);
  EXPECT_TRUE(layout.Options().Contains(poFitPages));
  // The start page number reads 1 from the beginning, but counts as chosen only once its setter
  // has added the option.
  EXPECT_FALSE(layout.Options().Contains(poUseStartPageNumber));
  layout.SetStartPageNumber(3);
  EXPECT_EQ(layout.StartPageNumber(), 3);
  EXPECT_TRUE(layout.Options().Contains(poUseStartPageNumber));
}

TEST(PageLayout, RepeatedRangesAndPrintRangesAreStoredInOrder) {
  TsPageLayout layout(kSheet1);
  // Bounds given backwards are swapped, so 5, 2 is stored as 2 to 5.
  layout.SetRepeatedRows(5, 2);
  EXPECT_TRUE(layout.HasRepeatedRows());
  EXPECT_EQ(layout.RepeatedRows().FirstIndex, 2u);
  EXPECT_EQ(layout.RepeatedRows().LastIndex, 5u);
  layout.SetRepeatedCols(0, 1);
  EXPECT_EQ(layout.RepeatedCols().FirstIndex, 0u);
  EXPECT_EQ(layout.RepeatedCols().LastIndex, 1u);

  // The arguments are row, column, row, column, and each axis is ordered by itself: rows 10 and 2
  // become 2 to 10, columns 4 and 1 become 1 to 4. The result is the index of the new range.
  EXPECT_EQ(layout.AddPrintRange(10, 4, 2, 1), 0);
  EXPECT_EQ(layout.AddPrintRange(0, 0, 3, 3), 1);
  EXPECT_EQ(layout.NumPrintRanges(), 2);
  const TsCellRange& r = layout.GetPrintRange(0);
  EXPECT_EQ(r.Row1, 2u);
  EXPECT_EQ(r.Row2, 10u);
  EXPECT_EQ(r.Col1, 1u);
  EXPECT_EQ(r.Col2, 4u);
}

// Header and footer indexes run from 0 to 2. The limit for print ranges is their current number,
// so index 0 is illegal until a range has been added.
TEST(PageLayout, IllegalIndexesRaise) {
  TsPageLayout layout(kSheet1);
  EXPECT_EQ(MessageOf([&] { layout.GetHeaders(3); }), "[TsPageLayout.GetHeaders] Illegal index.");
  EXPECT_EQ(MessageOf([&] { layout.GetHeaders(-1); }), "[TsPageLayout.GetHeaders] Illegal index.");
  EXPECT_EQ(MessageOf([&] { layout.GetFooters(3); }), "[TsPageLayout.GetFooters] Illegal index.");
  EXPECT_EQ(MessageOf([&] { layout.GetPrintRange(0); }), "[TsPageLayout.GetPrintRange] Illegal index.");
  layout.AddPrintRange(0, 0, 1, 1);
  EXPECT_EQ(MessageOf([&] { layout.GetPrintRange(1); }), "[TsPageLayout.GetPrintRange] Illegal index.");
  EXPECT_EQ(MessageOf([&] { layout.GetPrintRange(-1); }), "[TsPageLayout.GetPrintRange] Illegal index.");
}

// One filled text out of the three is enough for HasHeader or HasFooter, and the others stay
// empty.
TEST(PageLayout, HeadersAndFootersByPageKind) {
  TsPageLayout layout(kSheet1);
  layout.SetFooters(2, "&P");
  EXPECT_FALSE(layout.HasHeader());
  EXPECT_TRUE(layout.HasFooter());
  EXPECT_EQ(layout.GetFooters(2), "&P");
  EXPECT_EQ(layout.GetFooters(1), "");
  layout.SetHeaders(0, "First");
  EXPECT_TRUE(layout.HasHeader());
  EXPECT_EQ(layout.GetHeaders(0), "First");
}

// Text before any section code belongs to the centre, and a section named twice collects both
// parts. "&&" is read as a pair, so the L in "A&&LB" starts no section. Codes that aren't section
// codes stay in the text, as does a lone "&" at the end.
TEST(PageLayout, SplitHeaderFooterText) {
  const struct {
    const char* Text;
    const char* Left;
    const char* Center;
    const char* Right;
  } cases[] = {
      {"", "", "", ""},
      {"&LLeft&CMiddle&RRight", "Left", "Middle", "Right"},
      {"&lA&rB", "A", "", "B"},
      {"Title", "", "Title", ""},
      {"A&&B", "", "A&&B", ""},
      {"A&&LB", "", "A&&LB", ""},
      {"Pre&CPost", "", "PrePost", ""},
      {"&L&B&12X&P", "&B&12X&P", "", ""},
      // Codes out of order or repeated keep every text.
      {"&RRight&LLeft", "Left", "", "Right"},
      {"&LA&LB", "AB", "", ""},
      {"&RR&CC&LL&CD", "L", "CD", "R"},
      {"X&", "", "X&", ""},
  };
  for (const auto& c : cases) {
    // The outputs start out filled so that a section missing from the text must be cleared, not
    // just left alone.
    std::string left = "stale", center = "stale", right = "stale";
    TsPageLayout::SplitHeaderFooterText(c.Text, left, center, right);
    EXPECT_EQ(left, c.Left) << c.Text;
    EXPECT_EQ(center, c.Center) << c.Text;
    EXPECT_EQ(right, c.Right) << c.Text;
  }
}

// A centre text standing alone is written without "&C", because splitting puts uncoded text there
// anyway. Next to another section it needs the code: "B" and "C" give "&CB&RC".
TEST(PageLayout, JoinHeaderFooterTextIsUndoneBySplit) {
  const struct {
    const char* Left;
    const char* Center;
    const char* Right;
    const char* Joined;
  } cases[] = {
      {"", "Title", "", "Title"},   {"L", "", "R", "&LL&RR"}, {"", "", "R", "&RR"},
      {"A", "B", "C", "&LA&CB&RC"}, {"", "B", "C", "&CB&RC"}, {"", "", "", ""},
      {"A&&B", "", "", "&LA&&B"},
  };
  for (const auto& c : cases) {
    const std::string joined = TsPageLayout::JoinHeaderFooterText(c.Left, c.Center, c.Right);
    EXPECT_EQ(joined, c.Joined);
    std::string left, center, right;
    TsPageLayout::SplitHeaderFooterText(joined, left, center, right);
    EXPECT_EQ(left, c.Left) << joined;
    EXPECT_EQ(center, c.Center) << joined;
    EXPECT_EQ(right, c.Right) << joined;
  }
}

TEST(PageLayout, AddHeaderImagePutsOneImageCodeIntoTheSection) {
  TsPageLayout layout(kSheet1);
  layout.SetHeaders(1, "&CTitle");
  layout.AddHeaderImage(1, hfsLeft, 0, 1, 1);
  EXPECT_EQ(layout.GetHeaders(1), "&L&G&CTitle");
  EXPECT_EQ(layout.GetHeaderImage(hfsLeft).ImageIndex, 0);
  EXPECT_EQ(layout.GetHeaderImage(hfsLeft).ScaleX, 1);
  EXPECT_TRUE(layout.HasHeaderFooterImages());
  // The section already has its "&G", so only the stored image and its scales change; a second
  // code would make the text show the image twice.
  layout.AddHeaderImage(1, hfsLeft, 2, 0.5, 0.25);
  EXPECT_EQ(layout.GetHeaders(1), "&L&G&CTitle");
  EXPECT_EQ(layout.GetHeaderImage(hfsLeft).ImageIndex, 2);
  EXPECT_EQ(layout.GetHeaderImage(hfsLeft).ScaleY, 0.25);

  // A lower-case code counts as an image code; a literal "&&G" does not.
  layout.SetFooters(0, "&Rx&g");
  layout.AddFooterImage(0, hfsRight, 1, 1, 1);
  EXPECT_EQ(layout.GetFooters(0), "&Rx&g");
  layout.SetFooters(1, "&CA&&G");
  // The "&&G" is a literal, so a real "&G" is appended. Rejoining the sections also drops the
  // "&C", as the centre is the only one in use.
  layout.AddFooterImage(1, hfsCenter, 1, 1, 1);
  EXPECT_EQ(layout.GetFooters(1), "A&&G&G");
  EXPECT_EQ(layout.GetFooterImage(hfsCenter).ImageIndex, 1);
  EXPECT_EQ(layout.GetHeaderImage(hfsCenter).ImageIndex, -1);
}

// Each tag string has one place per section, in the order left, centre, right. A blank means no
// text shows an image there, the section's letter means one does, and "x" means more than one: the
// left has "&G" in headers 1 and 2, the right only in header 2, hence "x R".
TEST(PageLayout, ImageSectionsTellHowManyTextsShowAnImage) {
  TsPageLayout layout(kSheet1);
  layout.SetHeaders(1, "&L&G");
  layout.SetHeaders(2, "&L&G&R&G");
  layout.SetFooters(0, "&C&G");
  std::string headerTags, footerTags;
  layout.GetImageSections(headerTags, footerTags);
  EXPECT_EQ(headerTags, "x R");
  EXPECT_EQ(footerTags, " C ");
}

TEST(PageLayout, AssignCopiesEverythingButTheWorksheet) {
  TsPageLayout source(kSheet1);
  source.SetOrientation(spoLandscape);
  source.SetPageWidth(100);
  source.SetPageHeight(200);
  source.SetLeftMargin(1);
  source.SetRightMargin(2);
  source.SetTopMargin(3);
  source.SetBottomMargin(4);
  source.SetHeaderMargin(5);
  source.SetFooterMargin(6);
  source.SetStartPageNumber(7);
  // The factor has to be set before the fit counts, because setting it later would take poFitPages
  // out of the options again.
  source.SetScalingFactor(50);
  source.SetFitWidthToPages(2);
  source.SetFitHeightToPages(3);
  source.SetCopies(4);
  source.SetHeaders(0, "H0");
  source.SetFooters(2, "F2");
  source.AddFooterImage(1, hfsRight, 3, 2, 2);
  source.SetRepeatedRows(1, 2);
  source.SetRepeatedCols(3, 4);
  source.AddPrintRange(0, 0, 5, 5);

  TsPageLayout target(kSheet2);
  // Gives the target a range of its own, so that the count of 1 below shows that the copy replaces
  // the ranges and doesn't append to them.
  target.AddPrintRange(9, 9, 9, 9);
  target.Assign(source);
  EXPECT_EQ(target.Worksheet(), kSheet2);
  EXPECT_EQ(target.Orientation(), spoLandscape);
  EXPECT_EQ(target.PageWidth(), 100);
  EXPECT_EQ(target.PageHeight(), 200);
  EXPECT_EQ(target.LeftMargin(), 1);
  EXPECT_EQ(target.RightMargin(), 2);
  EXPECT_EQ(target.TopMargin(), 3);
  EXPECT_EQ(target.BottomMargin(), 4);
  EXPECT_EQ(target.HeaderMargin(), 5);
  EXPECT_EQ(target.FooterMargin(), 6);
  EXPECT_EQ(target.StartPageNumber(), 7);
  EXPECT_EQ(target.ScalingFactor(), 50);
  EXPECT_EQ(target.FitWidthToPages(), 2);
  EXPECT_EQ(target.FitHeightToPages(), 3);
  EXPECT_EQ(target.Copies(), 4);
  EXPECT_EQ(target.Options(), source.Options());
  EXPECT_EQ(target.GetHeaders(0), "H0");
  EXPECT_EQ(target.GetFooters(2), "F2");
  EXPECT_EQ(target.GetFooters(1), "&R&G");
  EXPECT_EQ(target.GetFooterImage(hfsRight).ImageIndex, 3);
  EXPECT_EQ(target.RepeatedRows().LastIndex, 2u);
  EXPECT_EQ(target.RepeatedCols().FirstIndex, 3u);
  ASSERT_EQ(target.NumPrintRanges(), 1);
  EXPECT_EQ(target.GetPrintRange(0).Row2, 5u);
  // The print ranges are copied, not shared: a range added to the source afterwards must not
  // appear in the target.
  source.AddPrintRange(1, 1, 1, 1);
  EXPECT_EQ(target.NumPrintRanges(), 1);
}

}  // namespace
}  // namespace celvane
