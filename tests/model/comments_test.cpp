/*
 * Checks cell comments and hyperlinks through the worksheet's write, find and read calls, on a
 * fresh one-sheet workbook per test. Writing an empty comment without an author, or an empty link
 * target, removes the entry. Links also affect the cell itself, so those tests follow its text,
 * content type and font index as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/roDadovedirad.h"

namespace celvane {
namespace {

class CommentsFixture : public ::testing::Test {
 protected:
  CommentsFixture() { sheet = book.AddWorksheet("Sheet1"); }

  // The link tests rely on two indexes: 1 after a link is put on an empty cell, and 0 once that
  // link is removed again.
  int32_t FontOf(const TCell* ACell) const { return sheet->ReadCellFontIndex(ACell); }

  TsWorkbook book;
  // Comes from the book, which therefore has to outlive its use; the fixture does not delete it.
  TsWorksheet* sheet;
};

TEST_F(CommentsFixture, WriteReplaceAndRemoveComments) {
  int changes = 0;
  sheet->OnChangeCell = [&](TsWorksheet*, uint32_t, uint32_t) { ++changes; };
  PCell c = sheet->WriteCommentAt(1, 2, "first");
  EXPECT_TRUE(sheet->HasComment(c));
  EXPECT_EQ(sheet->ReadComment(c), "first");
  sheet->WriteComment(c, "second");
  EXPECT_EQ(sheet->ReadComment(c), "second");
  // The second write replaces the first comment, so the sheet still holds one.
  EXPECT_EQ(sheet->Comments().Count(), 1);
  EXPECT_EQ(changes, 2);

  sheet->WriteComment(c, "");
  EXPECT_FALSE(sheet->HasComment(c));
  EXPECT_EQ(sheet->FindComment(c), nullptr);
  EXPECT_EQ(sheet->ReadComment(c), "");
  EXPECT_EQ(sheet->Comments().Count(), 0);
  // Removal is not reported as a change: the counter stays at the two writes.
  EXPECT_EQ(changes, 2);

  // Removing where there is nothing changes nothing.
  PCell other = sheet->GetCell(5, 5);
  sheet->WriteComment(other, "");
  EXPECT_FALSE(sheet->HasComment(other));
  // A null cell is accepted by both calls: nothing is written, and reading gives an empty text.
  sheet->WriteComment(nullptr, "x");
  EXPECT_EQ(sheet->ReadComment(nullptr), "");

  // A note that names its author is one even without text, until it is removed.
  sheet->WriteComment(other, "", "Ann");
  // Has to be an ASSERT, because the next line dereferences what FindComment returns.
  ASSERT_TRUE(sheet->HasComment(other));
  EXPECT_EQ(sheet->FindComment(other)->Author, "Ann");
  sheet->WriteComment(other, "");
  EXPECT_FALSE(sheet->HasComment(other));
}

TEST_F(CommentsFixture, HyperlinkOnAnEmptyCellShowsItAndUsesTheLinkFont) {
  int changes = 0;
  sheet->OnChangeCell = [&](TsWorksheet*, uint32_t, uint32_t) { ++changes; };
  PCell c = sheet->WriteHyperlinkAt(0, 0, "https://example.com/", "tip");
  EXPECT_TRUE(TsWorksheet::HasHyperlink(c));
  EXPECT_EQ(c->ContentType, cctUTF8String);
  EXPECT_EQ(sheet->ReadAsText(c), "https://example.com/");
  EXPECT_EQ(FontOf(c), 1);
  // Text, font and link are set together but reported as a single change.
  EXPECT_EQ(changes, 1);
  const TsHyperlink link = sheet->ReadHyperlink(c);
  EXPECT_EQ(link.Target, "https://example.com/");
  EXPECT_EQ(link.Tooltip, "tip");

  // A cell without a link still yields a record with its own row and column; the empty target
  // tells that there is no link.
  const TsHyperlink none = sheet->ReadHyperlink(sheet->GetCell(4, 3));
  EXPECT_EQ(none.Row, 4u);
  EXPECT_EQ(none.Col, 3u);
  EXPECT_TRUE(none.Target.empty());
}

// The stored target gets quotes around a sheet name with a space, while the shown text keeps the
// name as written. A leading number sign is not shown, and file URIs are shown as Windows paths
// with %20 decoded, whatever the case of the scheme.
TEST_F(CommentsFixture, DisplayTextsOfTargets) {
  struct Case {
    const char* Target;
    const char* Stored;
    const char* Shown;
  } cases[] = {
      {"#Sheet2!A1", "#Sheet2!A1", "Sheet2!A1"},
      {"#My Sheet!A1", "#'My Sheet'!A1", "My Sheet!A1"},
      {"#'My Sheet'!B2", "#'My Sheet'!B2", "'My Sheet'!B2"},
      {"book.xlsx#My Sheet!A1", "book.xlsx#'My Sheet'!A1", "book.xlsx#My Sheet!A1"},
      {"file:///C:/data/book.xlsx#Sheet1!A1", "file:///C:/data/book.xlsx#Sheet1!A1",
       "C:\\data\\book.xlsx#Sheet1!A1"},
      {"FILE:///C:/My%20Files/a.txt", "FILE:///C:/My%20Files/a.txt", "C:\\My Files\\a.txt"},
      {"file://server/share/x.xls", "file://server/share/x.xls", "\\\\server\\share\\x.xls"},
      {"mailto:someone@example.com", "mailto:someone@example.com", "mailto:someone@example.com"},
  };
  uint32_t row = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Target);
    // A new row per case keeps the text of an earlier link from influencing the next one.
    PCell c = sheet->WriteHyperlinkAt(row++, 0, k.Target);
    EXPECT_EQ(sheet->FindHyperlink(c)->Target, k.Stored);
    EXPECT_EQ(sheet->ReadAsText(c), k.Shown);
  }
}

TEST_F(CommentsFixture, OwnTextIsKeptTextShowingTheOldLinkFollowsTheNewOne) {
  PCell own = sheet->WriteText(0, 0, "Hello");
  sheet->WriteHyperlink(own, "https://a.example/");
  EXPECT_EQ(sheet->ReadAsText(own), "Hello");
  sheet->WriteHyperlink(own, "https://b.example/");
  EXPECT_EQ(sheet->ReadAsText(own), "Hello");

  PCell shown = sheet->WriteHyperlinkAt(1, 0, "#Sheet1!C3");
  EXPECT_EQ(sheet->ReadAsText(shown), "Sheet1!C3");
  // The cell still shows exactly what the old link displayed, so the text counts as the link's and
  // is replaced. "Hello" above differed from its link and stayed.
  sheet->WriteHyperlink(shown, "https://b.example/");
  EXPECT_EQ(sheet->ReadAsText(shown), "https://b.example/");
  EXPECT_EQ(sheet->FindHyperlink(shown)->Target, "https://b.example/");

  PCell number = sheet->WriteNumber(2, 0, 7);
  sheet->WriteHyperlink(number, "https://c.example/");
  EXPECT_EQ(number->ContentType, cctNumber);
  EXPECT_EQ(sheet->ReadAsText(number), "7");
}

TEST_F(CommentsFixture, EmptyTargetRemovesTheLinkAndTheLinkFontOnly) {
  PCell c = sheet->WriteHyperlinkAt(0, 0, "https://example.com/");
  sheet->WriteHyperlink(c, "");
  EXPECT_FALSE(TsWorksheet::HasHyperlink(c));
  EXPECT_EQ(sheet->Hyperlinks().Count(), 0);
  EXPECT_EQ(FontOf(c), 0);
  // The text that came from the link stays behind as ordinary cell text.
  EXPECT_EQ(sheet->ReadAsText(c), "https://example.com/");

  // A cell with a font of its own keeps it, with and without the link.
  PCell bold = sheet->WriteText(1, 0, "bold");
  sheet->WriteFontStyle(bold, TsFontStyles{fssBold});
  const int32_t boldFont = FontOf(bold);
  // An index above 1 is neither the default nor the link font; otherwise the comparisons below
  // would prove nothing.
  ASSERT_GT(boldFont, 1);
  sheet->WriteHyperlink(bold, "https://example.com/");
  EXPECT_EQ(FontOf(bold), boldFont);
  sheet->WriteHyperlink(bold, "");
  EXPECT_EQ(FontOf(bold), boldFont);

  // Passes if the call returns without raising for a null cell.
  sheet->WriteHyperlink(nullptr, "https://example.com/");
}

}  // namespace
}  // namespace celvane
