// BIFF8 hyperlink records in both directions and the comment records read.
#include <gtest/gtest.h>

#include <utility>

#include "formats/biff/xlsbiff8.h"
#include "tests/formats/biff/BiffRecords.h"
#include "tests/support/TestData.h"

namespace celvane {
namespace {

using namespace celvane::testing;

class Biff8LinksTest : public ::testing::Test {
 protected:
  Biff8LinksTest() { RegisterBiff8Format(); }
  // The HLINK body written for a link on A1 that shows AText.
  std::string HLinkOf(const std::string& ATarget, const std::string& AText) {
    TsWorkbook book;
    TsWorksheet* s = book.AddWorksheet("S");
    s->WriteHyperlinkAt(0, 0, ATarget);
    s->WriteText(0, 0, AText);
    const auto links =
        RecordsWithId(SplitRecords(StreamOf(WriteToString(book, sfidExcel8()), "Workbook")), ridHLink);
    return links.size() == 1 ? links[0].Body : std::string();
  }
  TsWorksheet* ReadSheet(const std::string& ARecords) {
    ReadFromString(FBook, CompoundFile(Biff8Stream({ARecords}), "Workbook"), sfidExcel8());
    return FBook.GetFirstWorksheet();
  }
  static std::string U16(const std::u16string& AText) {
    std::string s;
    for (char16_t c : AText) s += W(static_cast<uint16_t>(c));
    return s;
  }

  TsFormatRegistryScope FRegistry;
  TsWorkbook FBook;
};

constexpr size_t kFlags = 28;  // range, class id, version
const std::string kURLMoniker("\xE0\xC9\xEA\x79\xF9\xBA\xCE\x11\x8C\x82\x00\xAA\x00\x4B\xA9\x0B", 16);
const std::string kFileMoniker("\x03\x03\x00\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);

TEST_F(Biff8LinksTest, WrittenFlagsAndMonikers) {
  // A link inside the workbook: display name and location, no moniker.
  const std::string internal = HLinkOf("#Sheet2!A1", "go there");
  ASSERT_FALSE(internal.empty());
  EXPECT_EQ(DW(0x1C), internal.substr(kFlags, 4));
  EXPECT_EQ(internal.substr(kFlags + 4), DW(9) + U16(u"go there") + W(0) + DW(10) + U16(u"Sheet2!A1") + W(0));

  // A web address shown as itself: moniker and the absolute flag, as every address of a scheme has.
  const std::string web = HLinkOf("https://example.org", "https://example.org");
  EXPECT_EQ(web.substr(kFlags, 4), DW(0x03));
  EXPECT_EQ(web.substr(kFlags + 4, 16), kURLMoniker);
  EXPECT_EQ(web.substr(kFlags + 20), DW(40) + U16(u"https://example.org") + W(0));
  for (const char* address : {"http://example.org", "https://example.org", "mailto:x@y.z", "ftp://f.example"})
    EXPECT_EQ(HLinkOf(address, "x").substr(kFlags, 4), DW(0x17)) << address;

  // A drive-letter path is a file, written absolute; a relative one counts its "..\" parts.
  const std::string drive = HLinkOf("C:\\data\\book.xls", "C:\\data\\book.xls");
  EXPECT_EQ(drive.substr(kFlags, 4), DW(0x03));
  EXPECT_EQ(drive.substr(kFlags + 4, 16), kFileMoniker);
  EXPECT_EQ(drive.substr(kFlags + 20, 2), W(0));
  const std::string relative = HLinkOf("..\\..\\up.xls", "..\\..\\up.xls");
  EXPECT_EQ(relative.substr(kFlags, 4), DW(0x01));
  EXPECT_EQ(relative.substr(kFlags + 20, 2 + 4 + 7), W(2) + DW(7) + std::string("up.xls\0", 7));
}

TEST_F(Biff8LinksTest, ReadTargetsRangesAndTooltips) {
  const std::string range = W(0) + W(1) + W(0) + W(1);  // A1:B2
  const std::string head =
      std::string("\xD0\xC9\xEA\x79\xF9\xBA\xCE\x11\x8C\x82\x00\xAA\x00\x4B\xA9\x0B", 16) + DW(2);
  const std::string url = kURLMoniker + DW(16) + U16(u"http:/x") + W(0);
  const std::string location = DW(3) + U16(u"A9") + W(0);
  // A file moniker two levels up, with the absolute flag and without a UTF-16 path.
  const std::string file = kFileMoniker + W(2) + DW(6) + std::string("f.xls\0", 6) + W(0xFFFF) + W(0xDEAD) +
                           std::string(20, '\0') + DW(0);
  // Of the range A1:B2 only B2 holds a value.
  const std::string records =
      Rec(ridNumber, RowColXF(1, 1) + Dbl(5)) + Rec(ridHLink, range + head + DW(0x09) + url + location) +
      Rec(ridHLink, W(3) + W(3) + W(0) + W(0) + head + DW(0x08) + location) +
      Rec(ridHLink, W(4) + W(4) + W(0) + W(0) + head + DW(0x03) + file) +
      Rec(ridHLinkTooltip, W(0x0800) + W(0) + W(1) + W(0) + W(0) + U16(u"tip") + W(0));
  TsWorksheet* s = ReadSheet(records);
  // The link's first cell and the cells of its range that hold something get
  // it; the empty ones stay empty instead of showing the target.
  EXPECT_EQ(s->ReadHyperlink(s->FindCell(0, 0)).Target, "http:/x#A9");
  EXPECT_EQ(s->ReadHyperlink(s->FindCell(1, 1)).Target, "http:/x#A9");
  EXPECT_EQ(s->ReadAsTextAt(1, 1), "5");
  for (const auto& [r, c] : {std::pair{0u, 1u}, std::pair{1u, 0u}}) {
    EXPECT_EQ(s->FindHyperlink(s->FindCell(r, c)), nullptr) << r << c;
    EXPECT_EQ(s->ReadAsTextAt(r, c), "") << r << c;
  }
  EXPECT_EQ(s->ReadHyperlink(s->FindCell(0, 0)).Tooltip, "tip");
  EXPECT_EQ(s->ReadHyperlink(s->FindCell(1, 1)).Tooltip, "");  // outside the tooltip's range
  EXPECT_EQ(s->ReadHyperlink(s->FindCell(3, 0)).Target, "#A9");
  EXPECT_EQ(s->ReadHyperlink(s->FindCell(4, 0)).Target, "file:../../f.xls");
}

TEST_F(Biff8LinksTest, LinksAndCommentsRoundTrip) {
  TsWorkbook book;
  TsWorksheet* s = book.AddWorksheet("S");
  const char* targets[] = {"#S!B5", "https://a.example/x?y=1#part", "C:\\a b\\c.xls", "docs\\readme.txt",
                           "mailto:x@y.z"};
  for (uint32_t i = 0; i < 5; ++i) s->WriteHyperlinkAt(i, 0, targets[i], i == 1 ? "hint" : "");
  s->WriteCommentAt(0, 1, "a note");
  const std::string file = WriteToString(book, sfidExcel8());
  EXPECT_EQ(book.GetErrorMsg(), "");
  ReadFromString(FBook, file, sfidExcel8());
  TsWorksheet* b = FBook.GetFirstWorksheet();
  EXPECT_EQ(b->ReadHyperlink(b->FindCell(0, 0)).Target, "#S!B5");
  EXPECT_EQ(b->ReadHyperlink(b->FindCell(1, 0)).Target, "https://a.example/x?y=1#part");
  EXPECT_EQ(b->ReadHyperlink(b->FindCell(1, 0)).Tooltip, "hint");
  EXPECT_EQ(b->ReadHyperlink(b->FindCell(2, 0)).Target, "file:///C:/a%20b/c.xls");
  EXPECT_EQ(b->ReadHyperlink(b->FindCell(3, 0)).Target, "docs\\readme.txt");
  EXPECT_EQ(b->ReadHyperlink(b->FindCell(4, 0)).Target, "mailto:x@y.z");
  EXPECT_EQ(b->ReadComment(b->FindCell(0, 1)), "a note");
}

TEST_F(Biff8LinksTest, LinksWithATargetFrame) {
  // Made by tests/data/biff8/make_framed_link.py: the frame "_blank" stands
  // before the moniker; the third link holds its target as plain text.
  FBook.ReadFromFile(celvane::testing::TestDataDir() + "/biff8/framed_link.xls", sfidExcel8());
  TsWorksheet* s = FBook.GetFirstWorksheet();
  EXPECT_EQ(s->ReadHyperlink(s->FindCell(0, 0)).Target, "https://example.org/framed");
  EXPECT_EQ(s->ReadHyperlink(s->FindCell(1, 0)).Target, "https://example.org/page#part");
  EXPECT_EQ(s->ReadHyperlink(s->FindCell(2, 0)).Target, "https://example.org/as-text");
  EXPECT_EQ(FBook.GetErrorMsg(), "");
}

TEST_F(Biff8LinksTest, ALinkToNothingIsLeftOutAndTheFileReadsBack) {
  TsWorkbook book;
  TsWorksheet* s = book.AddWorksheet("S");
  s->WriteHyperlinkAt(0, 0, "#");
  s->WriteText(0, 0, "nowhere");
  s->WriteHyperlinkAt(1, 0, "https://example.org");
  s->WriteText(1, 0, "https://example.org");
  const std::string file = WriteToString(book, sfidExcel8());
  EXPECT_NE(book.GetErrorMsg().find("The hyperlink of cell A1 has no target and was not written."),
            std::string::npos);
  const auto links = RecordsWithId(SplitRecords(StreamOf(file, "Workbook")), ridHLink);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].DWord(kFlags), 0x03u);  // the moniker that follows, absolute

  ReadFromString(FBook, file, sfidExcel8());
  TsWorksheet* b = FBook.GetFirstWorksheet();
  EXPECT_EQ(b->FindHyperlink(b->FindCell(0, 0)), nullptr);
  EXPECT_EQ(b->ReadHyperlink(b->FindCell(1, 0)).Target, "https://example.org");
}

// A tooltip follows its link; a link of a tooltip alone, as .xlsx can hold
// one, has no target and is left out with its tooltip.
TEST_F(Biff8LinksTest, ATooltipIsWrittenOnlyAfterItsLink) {
  TsWorkbook book;
  TsWorksheet* s = book.AddWorksheet("S");
  s->WriteHyperlinkAt(0, 0, "#", "only a tip");
  s->WriteHyperlinkAt(1, 0, "https://example.org", "a tip");
  const std::string file = WriteToString(book, sfidExcel8());
  EXPECT_NE(book.GetErrorMsg().find("The hyperlink of cell A1 has no target and was not written."),
            std::string::npos)
      << book.GetErrorMsg();
  const auto records = SplitRecords(StreamOf(file, "Workbook"));
  const auto tips = RecordsWithId(records, ridHLinkTooltip);
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].Word(2), 1u);  // its row
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].Id == ridHLinkTooltip) {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(records[i - 1].Id, ridHLink);
    }
  ReadFromString(FBook, file, sfidExcel8());
  TsWorksheet* b = FBook.GetFirstWorksheet();
  EXPECT_EQ(b->ReadHyperlink(b->FindCell(1, 0)).Tooltip, "a tip");
}

TEST_F(Biff8LinksTest, AMonikerOfAnUnknownKindIsNotGuessedAt) {
  const std::string head =
      std::string("\xD0\xC9\xEA\x79\xF9\xBA\xCE\x11\x8C\x82\x00\xAA\x00\x4B\xA9\x0B", 16) + DW(2);
  const std::string itemMoniker("\x04\x03\x00\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  TsWorksheet* s = ReadSheet(
      Rec(ridHLink, W(0) + W(0) + W(0) + W(0) + head + DW(0x09) + itemMoniker + DW(3) + U16(u"A9") + W(0)));
  EXPECT_EQ(s->Hyperlinks().Count(), 0);
  EXPECT_NE(FBook.GetErrorMsg().find("A1 uses a kind of link that is not read"), std::string::npos);
}

TEST_F(Biff8LinksTest, CommentRecords) {
  auto obj = [](uint16_t AType, uint16_t AId) {
    return Rec(ridObj, W(0x15) + W(0x12) + W(AType) + W(AId) + std::string(14, '\0') + W(0) + W(0));
  };
  auto txo = [](uint16_t ALength) {
    return Rec(ridTxo, std::string(10, '\0') + W(ALength) + std::string(6, '\0'));
  };
  auto text = [](const std::string& AText) { return Rec(ridContinue, std::string(1, '\0') + AText); };
  auto note = [](uint16_t ARow, uint16_t AId) { return Rec(ridNote, W(ARow) + W(0) + W(0) + W(AId) + W(0)); };
  const std::string records =
      obj(0x19, 1) + txo(5) + text("first") + Rec(ridContinue, std::string(16, '\0')) + obj(0x08, 2) +
      txo(3) + text("pic") +  // a picture, not a comment
      obj(0x19, 3) + txo(6) + text("second") + note(0, 1) + note(1, 3) + note(2, 2) + note(3, 9);
  TsWorksheet* s = ReadSheet(records);
  EXPECT_EQ(s->ReadComment(s->FindCell(0, 0)), "first");
  EXPECT_EQ(s->ReadComment(s->FindCell(1, 0)), "second");
  EXPECT_EQ(s->Comments().Count(), 2);
}

}  // namespace
}  // namespace celvane
