// What a save keeps that it used to lose, format by format.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsbiff8.h"
#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "formats/text/dozSYLK.h"
#include "model/dozPageLayout.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/FormatSettings.h"
#include "runtime/Streams.h"

namespace celvane::testing {
namespace {

class SaveLossesTest : public ::testing::Test {
 protected:
  SaveLossesTest() : FSettings(DefaultFormatSettings()) {
    RegisterBiff5Format();
    RegisterBiff8Format();
    RegisterOOXMLFormat();
    RegisterOpenDocumentFormat();
    RegisterSYLKFormat();
  }

  // ABook written as AFormat and read back into a workbook whose settings
  // AAdjust may change first, as another user's program would have them.
  static std::unique_ptr<TsWorkbook> RoundTrip(TsWorkbook& ABook, TsSpreadFormatID AFormat,
                                               void (*AAdjust)(TFormatSettings&) = nullptr) {
    TMemoryStream stream;
    ABook.WriteToStream(stream, AFormat);
    auto back = std::make_unique<TsWorkbook>();
    if (AAdjust) AAdjust(back->FormatSettings());
    stream.SetPosition(0);
    back->ReadFromStream(stream, AFormat);
    return back;
  }

  TsFormatRegistryScope FRegistry;
  TDefaultFormatSettingsScope FSettings;
};

TEST_F(SaveLossesTest, XlsxKeepsCarriageReturnsAndEmptyNotesInCellsAndComments) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteText(0, 0, "one\r\ntwo");
  sheet->WriteText(0, 1, "lone\rreturn and _x000D_ as text");
  const int32_t bold = book.AddFont("Arial", 10, {fssBold}, 0);
  sheet->WriteText(sheet->GetCell(0, 2), "rich\r\nline", {{5, bold, -1}});
  sheet->WriteFormula(sheet->GetCell(0, 3), "\"a\"&CHAR(13)&\"b\"");
  sheet->CalcFormulas();
  sheet->WriteCommentAt(1, 0, "typed\nlines");
  sheet->WriteCommentAt(1, 1, "read\r\nlines");
  sheet->WriteCommentAt(1, 2, "", "Ann");
  const auto back = RoundTrip(book, OOXMLFormatID());
  const TsWorksheet& s = *back->GetFirstWorksheet();
  EXPECT_EQ(s.ReadAsTextAt(0, 0), "one\r\ntwo");
  EXPECT_EQ(s.ReadAsTextAt(0, 1), "lone\rreturn and _x000D_ as text");
  EXPECT_EQ(s.ReadAsTextAt(0, 2), "rich\r\nline");
  EXPECT_EQ(s.ReadAsTextAt(0, 3), "a\rb");
  EXPECT_EQ(s.ReadComment(s.FindCell(1, 0)), "typed\nlines");
  EXPECT_EQ(s.ReadComment(s.FindCell(1, 1)), "read\r\nlines");
  // A note of its author without text stays a note.
  ASSERT_TRUE(s.HasComment(s.FindCell(1, 2)));
  EXPECT_EQ(s.FindComment(s.FindCell(1, 2))->Author, "Ann");
}

// A date format that happens to be this program's short date is no built-in
// short date: another program shows that one in its own way.
TEST_F(SaveLossesTest, DateFormatsKeepTheirTextWhereverTheyAreRead) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteDateTimeWithFormat(sheet->GetCell(0, 0), EncodeDate(2007, 4, 9), nfCustom, "mm/dd/yyyy");
  sheet->WriteDateTimeWithFormat(sheet->GetCell(0, 1), EncodeDate(2007, 4, 9) + 0.5, nfCustom,
                                 "mm/dd/yyyy h:mm");
  const struct {
    const char* Name;
    TsSpreadFormatID Format;
  } formats[] = {{"xlsx", OOXMLFormatID()}, {"BIFF8", sfidExcel8()}, {"BIFF5", sfidExcel5()}};
  for (const auto& f : formats) {
    const auto back = RoundTrip(book, f.Format,
                                [](TFormatSettings& ASettings) { ASettings.ShortDateFormat = "dd/mm/yyyy"; });
    const TsWorksheet& s = *back->GetFirstWorksheet();
    EXPECT_EQ(s.ReadAsTextAt(0, 0), "04/09/2007") << f.Name;
    EXPECT_EQ(s.ReadAsTextAt(0, 1), "04/09/2007 12:00") << f.Name;
  }
}

// Widths come back as they were; the Excel formats, which have a default
// width of the sheet, give a record only to the columns that had one.
TEST_F(SaveLossesTest, ColumnWidthsComeBackInEveryFormat) {
  const struct {
    const char* Name;
    TsSpreadFormatID Format;
    bool SheetDefault;
  } formats[] = {{"xlsx", OOXMLFormatID(), true},
                 {"BIFF8", sfidExcel8(), true},
                 {"BIFF5", sfidExcel5(), true},
                 {"ods", OpenDocumentFormatID(), false}};
  for (const char* font : {"Arial", "Calibri", "Times New Roman", "Some Font"}) {
    TsWorkbook book;
    book.SetDefaultFont(font, 11);
    TsWorksheet* sheet = book.AddWorksheet("S");
    for (uint32_t c = 0; c <= 4; ++c) sheet->WriteNumber(0, c, c);
    sheet->WriteDefaultColWidth(20, suMillimeters);
    sheet->WriteColWidth(1, 35, suMillimeters);
    sheet->WriteColWidth(3, 9.5, suMillimeters);
    for (const auto& f : formats) {
      const auto back = RoundTrip(book, f.Format);
      const TsWorksheet& s = *back->GetFirstWorksheet();
      EXPECT_NEAR(s.GetColWidth(1, suMillimeters), 35, 0.05) << f.Name << " " << font;
      EXPECT_NEAR(s.GetColWidth(3, suMillimeters), 9.5, 0.05) << f.Name << " " << font;
      EXPECT_NEAR(s.GetColWidth(2, suMillimeters), 20, 0.05) << f.Name << " " << font;
      EXPECT_NEAR(s.GetColWidth(4, suMillimeters), 20, 0.05) << f.Name << " " << font;
      if (!f.SheetDefault) continue;
      EXPECT_NEAR(s.ReadDefaultColWidth(suMillimeters), 20, 0.05) << f.Name << " " << font;
      EXPECT_EQ(s.FindCol(2), nullptr) << f.Name << " " << font;
      EXPECT_EQ(s.FindCol(4), nullptr) << f.Name << " " << font;
    }
  }
}

// A save says in one line what its format cannot hold, each kind once with its count.
TEST_F(SaveLossesTest, WritersNameWhatTheirFormatCannotHold) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteCommentAt(0, 0, "note");
  sheet->WriteConditionalCellFormat({0, 0, 3, 0}, cfcAboveAverage, 0);
  sheet->WriteConditionalCellFormat({0, 1, 3, 1}, cfcBelowAverage, 0);
  book.MetaData().SetTitle("Plans");
  const struct {
    const char* Name;
    TsSpreadFormatID Format;
    const char* Line;
  } cases[] = {
      {"BIFF8", sfidExcel8(),
       "This file format cannot hold 2 conditional formats; the save leaves them out."},
      {"BIFF5", sfidExcel5(),
       "This file format cannot hold 2 conditional formats; the save leaves them out."},
      {"SYLK", SYLKFormatID(),
       "This file format cannot hold 2 conditional formats; the save leaves them out."},
      {"xlsx", OOXMLFormatID(), ""},
      {"ods", OpenDocumentFormatID(), ""},
  };
  for (const auto& c : cases) {
    TMemoryStream stream;
    book.WriteToStream(stream, c.Format);
    const std::string log = book.GetErrorMsg();
    const size_t at = log.find("This file format cannot hold");
    if (*c.Line) {
      EXPECT_NE(log.find(c.Line), std::string::npos) << c.Name << ": " << log;
      EXPECT_EQ(log.find("This file format cannot hold", at + 1), std::string::npos) << c.Name << ": " << log;
    } else {
      EXPECT_EQ(at, std::string::npos) << c.Name << ": " << log;
    }
  }
}

// A carriage return alone comes back from .xlsx and .ods as it was; .xls saves
// turn it into a line break and say so, once, with the count and the first
// cell. An .ods save keeps a line break of CR LF as a line feed and says so.
TEST_F(SaveLossesTest, LoneCarriageReturnsComeBackOrTheSaveSaysItChangesThem) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Texts");
  sheet->WriteText(0, 0, "pair\r\nkept");
  sheet->WriteText(1, 0, "lone\rreturn");
  sheet->WriteText(2, 1, "at the end\r");
  const std::string line =
      "2 cell texts hold a carriage return without a line feed (the first in Texts!A2); this file format "
      "keeps "
      "each as a line break.";
  const std::string pairLine =
      "A cell text holds a line break of a carriage return and a line feed (in Texts!A1); this file format "
      "keeps it as a line feed.";
  const struct {
    const char* Name;
    TsSpreadFormatID Format;
    bool Kept;
    bool PairKept;
  } cases[] = {{"xlsx", OOXMLFormatID(), true, true},
               {"ods", OpenDocumentFormatID(), true, false},
               {"BIFF8", sfidExcel8(), false, true},
               {"BIFF5", sfidExcel5(), false, true}};
  for (const auto& c : cases) {
    const auto back = RoundTrip(book, c.Format);
    const std::string log = book.GetErrorMsg();
    EXPECT_EQ(log.find(line) != std::string::npos, !c.Kept) << c.Name << ": " << log;
    EXPECT_EQ(log.find(pairLine) != std::string::npos, !c.PairKept) << c.Name << ": " << log;
    TsWorksheet* s = back->GetFirstWorksheet();
    EXPECT_EQ(s->ReadAsText(s->FindCell(0, 0)), c.PairKept ? "pair\r\nkept" : "pair\nkept") << c.Name;
    if (c.Kept) {
      EXPECT_EQ(s->ReadAsText(s->FindCell(1, 0)), "lone\rreturn") << c.Name;
      EXPECT_EQ(s->ReadAsText(s->FindCell(2, 1)), "at the end\r") << c.Name;
    } else {
      EXPECT_NE(s->ReadAsText(s->FindCell(1, 0)), "lone\rreturn") << c.Name;
    }
  }
  // Line breaks of CR LF alone are no change to report.
  TsWorkbook pairs;
  pairs.AddWorksheet("S")->WriteText(0, 0, "a\r\nb");
  TMemoryStream stream;
  pairs.WriteToStream(stream, sfidExcel8());
  EXPECT_EQ(pairs.GetErrorMsg().find("carriage return"), std::string::npos) << pairs.GetErrorMsg();
}

// A font code that names the face's style after a comma comes back as written.
TEST_F(SaveLossesTest, HeaderFooterFontCodesKeepTheirStyleNames) {
  const char* const codes[] = {
      "&C&\"Times New Roman,Regular\"&9Centre",
      "&L&\"Arial,Bold Italic\"&BLeft&R&\"Courier New\"Right",
      "&L&\"Arial,Bold\"One&\"Arial\"Two",
  };
  for (const TsSpreadFormatID format :
       {OOXMLFormatID(), OpenDocumentFormatID(), sfidExcel8(), sfidExcel5()}) {
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("S");
    sheet->WriteNumber(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
      TsWorksheet* s = i == 0 ? sheet : book.AddWorksheet("S" + std::to_string(i));
      s->PageLayout().SetHeaders(1, codes[i]);
      s->PageLayout().SetFooters(1, codes[i]);
    }
    const auto back = RoundTrip(book, format);
    for (int i = 0; i < 3; ++i) {
      const TsPageLayout& layout = back->GetWorksheetByIndex(i)->PageLayout();
      EXPECT_EQ(layout.GetHeaders(1), codes[i]) << format;
      EXPECT_EQ(layout.GetFooters(1), codes[i]) << format;
    }
  }
}

}  // namespace
}  // namespace celvane::testing
