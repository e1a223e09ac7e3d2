// The document properties of .xls files: read from the summary streams of a
// file LibreOffice wrote, kept by BIFF8 and BIFF5 saves, and damaged streams
// that give what lies before the damage and never cost the workbook.
#include <gtest/gtest.h>

#include "formats/biff/dozOLEBasic.h"
#include "formats/biff/xlsbiff2.h"
#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsbiff8.h"
#include "formats/biff/xlscommon_docprops.h"
#include "model/dozUtils.h"
#include "tests/formats/biff/BiffRecords.h"
#include "tests/support/TestData.h"
#include "tests/support/TimeZoneScope.h"

namespace celvane {
namespace {

using namespace celvane::testing;

void FillProperties(TsMetaData& AMeta) {
  AMeta.SetTitle("Quarterly figures");
  AMeta.SetSubject("Sales by r\xC3\xA9gion \xE6\x97\xA5\xE6\x9C\xAC");
  AMeta.SetAuthorsText("Ann Author;Ben Editor");
  AMeta.SetLastModifiedBy("Cleo");
  AMeta.Keywords().Add("sales");
  AMeta.Keywords().Add("2024");
  AMeta.Comments().Add("First line");
  AMeta.Comments().Add("second line");
  AMeta.SetDateCreated(EncodeDate(2024, 3, 5) + EncodeTime(9, 30, 15, 0));
  AMeta.SetDateLastModified(EncodeDate(2024, 4, 6) + EncodeTime(17, 45, 0, 0));
  AMeta.AddCustom("Project", "Orion");
  AMeta.AddCustom(
      "Pr\xC3\xBC"
      "fer",
      "Dana");
}

void ExpectSameProperties(const TsMetaData& A, const TsMetaData& B, const std::string& AWhere) {
  EXPECT_EQ(B.Title(), A.Title()) << AWhere;
  EXPECT_EQ(B.Subject(), A.Subject()) << AWhere;
  EXPECT_EQ(B.GetAuthorsText(), A.GetAuthorsText()) << AWhere;
  EXPECT_EQ(B.LastModifiedBy(), A.LastModifiedBy()) << AWhere;
  EXPECT_EQ(B.Keywords().Text(), A.Keywords().Text()) << AWhere;
  EXPECT_EQ(B.Comments().Text(), A.Comments().Text()) << AWhere;
  EXPECT_NEAR(B.DateCreated(), A.DateCreated(), 1e-8) << AWhere;
  EXPECT_NEAR(B.DateLastModified(), A.DateLastModified(), 1e-8) << AWhere;
  EXPECT_EQ(B.Custom().Text(), A.Custom().Text()) << AWhere;
}

class BiffDocPropsTest : public ::testing::Test {
 protected:
  BiffDocPropsTest() : FZone("UTC") {
    RegisterBiff2Format();
    RegisterBiff5Format();
    RegisterBiff8Format();
  }
  TTimeZoneScope FZone;
  TsFormatRegistryScope FRegistry;
};

// LibreOffice stores them as UTF-8 texts (code page 65001), keywords in one
// text and the user-defined ones in the second section of the other stream.
TEST_F(BiffDocPropsTest, ReadsWhatLibreOfficeWrote) {
  TsWorkbook book;
  book.ReadFromFile(celvane::testing::TestDataDir() + "/biff8/lo_docprops.xls", sfidExcel8());
  const TsMetaData& meta = book.MetaData();
  EXPECT_EQ(meta.Title(), "Quarterly figures");
  EXPECT_EQ(meta.Subject(), "Sales by r\xC3\xA9gion");
  EXPECT_EQ(meta.GetAuthorsText(), "Ann Author");
  ASSERT_EQ(meta.Keywords().Count(), 2);
  EXPECT_EQ(meta.Keywords()[0], "sales");
  EXPECT_EQ(meta.Keywords()[1], "2024");
  ASSERT_EQ(meta.Comments().Count(), 2);
  EXPECT_EQ(meta.Comments()[1], "second line");
  EXPECT_NEAR(meta.DateCreated(), EncodeDate(2024, 3, 5) + EncodeTime(9, 30, 15, 0), 1e-8);
  EXPECT_GT(meta.DateLastModified(), EncodeDate(2024, 1, 1));
  ASSERT_EQ(meta.Custom().Count(), 2);
  EXPECT_EQ(meta.Custom()[0], "Project=Orion");
  EXPECT_EQ(meta.Custom()[1], "Reviewer=Cleo");
  EXPECT_EQ(book.GetErrorMsg(), "");
}

// BIFF8 and BIFF5 files hold them in their compound file; BIFF2 files are no
// compound file and the save says so.
TEST_F(BiffDocPropsTest, SavesKeepThemWhereTheFormatHasTheStreams) {
  const struct {
    const char* Name;
    TsSpreadFormatID Format;
    bool Kept;
  } cases[] = {{"BIFF8", sfidExcel8(), true}, {"BIFF5", sfidExcel5(), true}, {"BIFF2", sfidExcel2(), false}};
  for (const auto& c : cases) {
    TsWorkbook book;
    book.AddWorksheet("S")->WriteNumber(0, 0, 1);
    FillProperties(book.MetaData());
    const std::string file = WriteToString(book, c.Format);
    const bool saidLeftOut = book.GetErrorMsg().find("the document properties") != std::string::npos;
    EXPECT_EQ(saidLeftOut, !c.Kept) << c.Name << ": " << book.GetErrorMsg();
    if (!c.Kept) continue;
    TsWorkbook back;
    ReadFromString(back, file, c.Format);
    ExpectSameProperties(book.MetaData(), back.MetaData(), c.Name);
    EXPECT_EQ(back.GetErrorMsg(), "") << c.Name;
  }
  // A workbook without properties gets no summary streams.
  TsWorkbook plain;
  plain.AddWorksheet("S")->WriteNumber(0, 0, 1);
  TMemoryStream file(WriteToString(plain, sfidExcel8()));
  EXPECT_FALSE(TsSpreadBIFFReader::CompoundFileHasStream(file, kSummaryInformationStream));
  EXPECT_FALSE(TsSpreadBIFFReader::CompoundFileHasStream(file, kDocumentSummaryInformationStream));
}

void PutDWordAt(std::string& ABytes, size_t AOffset, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) ABytes[AOffset + i] = static_cast<char>((AValue >> (8 * i)) & 0xFF);
}
uint32_t DWordAt(const std::string& ABytes, size_t AOffset) {
  return LoadDWordLE(reinterpret_cast<const uint8_t*>(ABytes.data()) + AOffset);
}

// Every count, offset and length of a property set is outside input: a damaged
// one ends the read with what came before it, and no count sizes an allocation.
TEST_F(BiffDocPropsTest, DamagedStreamsGiveWhatLiesBeforeTheDamage) {
  TsMetaData meta;
  FillProperties(meta);
  const std::string summary = SummaryInformationBytes(meta);
  const std::string custom = DocumentSummaryInformationBytes(meta);
  // The summary section follows the stream header; its entries (identifier,
  // offset) follow its size and count: code page, title, subject, author, ...
  constexpr size_t kSection = 48;
  const auto valueAt = [&](size_t AEntry) { return kSection + DWordAt(summary, kSection + 12 + 8 * AEntry); };
  const uint32_t customSection = DWordAt(custom, 48 + 16);
  const struct {
    const char* Name;
    std::function<void(std::string&, std::string&)> Damage;
    const char* Title;
    const char* Subject;
    int32_t CustomCount;
  } cases[] = {
      {"subject longer than the stream",
       [&](std::string& S, std::string&) { PutDWordAt(S, valueAt(2) + 4, 0xFFFFFFF0); }, "Quarterly figures",
       "", 2},
      {"title offset outside the section",
       [&](std::string& S, std::string&) { PutDWordAt(S, kSection + 12 + 8, 0x7FFFFFFF); }, "", "", 2},
      {"property count past the section",
       [&](std::string& S, std::string&) { PutDWordAt(S, kSection + 4, 0xFFFFFFFF); }, "Quarterly figures",
       nullptr, 2},
      {"section beyond the stream", [&](std::string& S, std::string&) { PutDWordAt(S, 44, 0xFFFFFF00); }, "",
       "", 2},
      {"wrong byte order", [&](std::string& S, std::string&) { S[0] = 0; }, "", "", 2},
      {"stream cut inside the subject", [&](std::string& S, std::string&) { S.resize(valueAt(2) + 10); },
       "Quarterly figures", "", 2},
      {"dictionary count huge",
       [&](std::string&, std::string& C) {
         PutDWordAt(C, customSection + DWordAt(C, customSection + 12), 0xFFFFFFFF);
       },
       "Quarterly figures", nullptr, 0},
      {"dictionary name longer than the stream",
       [&](std::string&, std::string& C) {
         PutDWordAt(C, customSection + DWordAt(C, customSection + 12) + 8, 0xFFFFFFFF);
       },
       "Quarterly figures", nullptr, 0},
      {"custom stream cut short", [&](std::string&, std::string& C) { C.resize(C.size() - 6); },
       "Quarterly figures", nullptr, 1},
  };
  for (const auto& c : cases) {
    std::string s = summary;
    std::string d = custom;
    c.Damage(s, d);
    TsMetaData back;
    const std::string damage = ReadDocumentProperties(s, d, back);
    EXPECT_NE(damage, "") << c.Name;
    EXPECT_EQ(back.Title(), c.Title) << c.Name;
    if (c.Subject) {
      EXPECT_EQ(back.Subject(), c.Subject) << c.Name;
    }
    EXPECT_EQ(back.Custom().Count(), c.CustomCount) << c.Name;
  }
}

// Through the reader: the cells are read, the properties before the damage
// kept, and the log names the damage.
TEST_F(BiffDocPropsTest, DamagedStreamNeverCostsTheWorkbook) {
  TsWorkbook book;
  book.AddWorksheet("S")->WriteNumber(0, 0, 7);
  FillProperties(book.MetaData());
  TMemoryStream saved(WriteToString(book, sfidExcel8()));
  TMemoryStream workbook;
  TOLEStorage::ReadOLEStream(saved, workbook, "Workbook");
  std::string summary = SummaryInformationBytes(book.MetaData());
  PutDWordAt(summary, 48 + DWordAt(summary, 48 + 12 + 16) + 4, 0xFFFFFFF0);
  TMemoryStream file;
  TOLEStorage::WriteOLEStream(file, workbook, "Workbook", {{kSummaryInformationStream, summary}});
  TsWorkbook back;
  ReadFromString(back, file.DataString(), sfidExcel8());
  EXPECT_EQ(back.GetWorksheetByIndex(0)->ReadAsText(back.GetWorksheetByIndex(0)->FindCell(0, 0)), "7");
  EXPECT_EQ(back.MetaData().Title(), "Quarterly figures");
  EXPECT_EQ(back.MetaData().Subject(), "");
  EXPECT_NE(back.GetErrorMsg().find("The document properties of the file are damaged"), std::string::npos)
      << back.GetErrorMsg();
}

}  // namespace
}  // namespace celvane
