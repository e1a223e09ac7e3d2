// One small workbook per feature, saved to every format that holds a workbook
// and read back: it comes back equal, or the save's log says what the format
// leaves out. With CELVANE_ROUNDTRIP_OUT set the saved files and what they must
// show are written there, for tests/data/roundtrip/libreoffice_check.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsbiff8.h"
#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "formats/text/xlsxml.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/FormatSettings.h"
#include "runtime/StrUtils.h"
#include "runtime/Streams.h"

namespace celvane::testing {
namespace {

struct TFormat {
  const char* Name;
  const char* Extension;
  TsSpreadFormatID (*Id)();
};

struct TFeature {
  const char* Name;
  void (*Build)(TsWorkbook&);
  // By format name: the line of the save's log that says the format leaves the
  // feature out; a format not named keeps it.
  std::vector<std::pair<std::string, std::string>> LeftOut;
};

void Widths(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Widths");
  for (uint32_t c = 0; c <= 5; ++c) sheet->WriteNumber(0, c, c + 1);
  sheet->WriteDefaultColWidth(20, suMillimeters);
  sheet->WriteColWidth(1, 35, suMillimeters);
  sheet->WriteColWidth(3, 9.5, suMillimeters);
  sheet->WriteColWidth(4, 60, suMillimeters);
}

void CarriageReturns(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Texts");
  sheet->WriteText(0, 0, "one\r\ntwo");
  sheet->WriteText(0, 1, "_x000D_ as text");
}

void Comments(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Notes");
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteCommentAt(0, 0, "typed\nlines");
  sheet->WriteCommentAt(1, 1, "plain");
}

void DateFormats(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Dates");
  sheet->WriteDateTimeWithFormat(0, 0, EncodeDate(2007, 4, 9), nfCustom, "mm/dd/yyyy");
  sheet->WriteDateTimeWithFormat(1, 0, EncodeDate(2007, 4, 9) + 0.75, nfCustom, "mm/dd/yyyy h:mm");
  sheet->WriteDateTimeWithFormat(2, 0, EncodeDate(2024, 12, 31), nfShortDate);
}

// Date-times before the epoch, with a time of day, and the epoch itself.
void NegativeDates(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Before");
  const double values[] = {-1.2, -12344.6789, -0.25, 0, -36521.75};
  for (uint32_t row = 0; row < std::size(values); ++row)
    sheet->WriteDateTimeWithFormat(row, 0, values[row], nfCustom, "mm/dd/yyyy h:mm");
}

void DocumentProperties(TsWorkbook& ABook) {
  ABook.AddWorksheet("Props")->WriteText(0, 0, "x");
  ABook.MetaData().SetTitle("Plans");
}

// Rows of the features of other changes (names, "#" links, multi-range rules,
// negative date-times, literal-text formats, merges over value-saved formulas)
// join this table as they land.
const TFeature kFeatures[] = {
    {"widths", Widths, {}},
    {"carriage_returns", CarriageReturns, {}},
    {"comments", Comments, {{"BIFF8", "This file format cannot hold 2 comments; the save leaves them out."}}},
    {"date_formats", DateFormats, {}},
    {"negative_dates", NegativeDates, {}},
    {"document_properties", DocumentProperties, {}},
};

const TFormat kFormats[] = {
    {"xlsx", ".xlsx", OOXMLFormatID},
    {"ods", ".ods", OpenDocumentFormatID},
    {"BIFF8", ".xls", [] { return sfidExcel8(); }},
    {"BIFF5", ".xls", [] { return sfidExcel5(); }},
    {"Excel 2003 XML", ".xml", ExcelXMLFormatID},
};

// What a reader must see: one line per filled cell, "address<TAB>text" with
// each line break as "\n", then one per column up to the last, "column<TAB>width in mm".
std::string Shown(TsWorksheet& ASheet) {
  std::string result;
  for (const TCell* cell : ASheet.Cells().GetEnumerator()) {
    if (cell->ContentType == cctEmpty) continue;
    std::string text = StringReplaceAll(ASheet.ReadAsText(cell), "\r\n", "\n");
    text = StringReplaceAll(StringReplaceAll(text, "\r", "\n"), "\n", "\\n");
    result += GetCellString(cell->Row, cell->Col) + "\t" + text + "\n";
  }
  for (uint32_t c = 0; c <= ASheet.GetLastColIndex(); ++c) {
    char width[32];
    std::snprintf(width, sizeof(width), "%.2f", ASheet.GetColWidth(c, suMillimeters));
    result += GetColString(c) + "\t" + width + "\n";
  }
  return result;
}

std::string FormatText(const TsWorksheet& ASheet, const TCell* ACell) {
  TsNumberFormat kind = nfGeneral;
  std::string text;
  ASheet.ReadNumFormat(ACell, kind, text);
  return text;
}

void ExpectEqual(TsWorkbook& AOriginal, TsWorkbook& ABack, const std::string& AWhere) {
  ASSERT_EQ(ABack.GetWorksheetCount(), AOriginal.GetWorksheetCount()) << AWhere;
  for (int32_t i = 0; i < AOriginal.GetWorksheetCount(); ++i) {
    TsWorksheet& a = *AOriginal.GetWorksheetByIndex(i);
    TsWorksheet& b = *ABack.GetWorksheetByIndex(i);
    for (const TCell* cell : a.Cells().GetEnumerator()) {
      const TCell* other = b.FindCell(cell->Row, cell->Col);
      const std::string at = AWhere + " " + GetCellString(cell->Row, cell->Col);
      if (cell->ContentType != cctEmpty) {
        ASSERT_NE(other, nullptr) << at;
        EXPECT_EQ(b.ReadAsText(other), a.ReadAsText(cell)) << at;
        EXPECT_EQ(FormatText(b, other), FormatText(a, cell)) << at;
      }
      EXPECT_EQ(b.ReadComment(other), a.ReadComment(cell)) << at;
    }
    for (uint32_t c = 0; c <= a.GetLastColIndex(); ++c) {
      const double width = a.GetColWidth(c, suMillimeters);
      EXPECT_NEAR(b.GetColWidth(c, suMillimeters), width, width * 0.01) << AWhere << " column " << c;
    }
  }
  EXPECT_EQ(ABack.MetaData().Title(), AOriginal.MetaData().Title()) << AWhere;
}

TEST(RoundTripTable, EveryFeatureComesBackOrTheSaveSaysItIsLeftOut) {
  TsFormatRegistryScope registry;
  TDefaultFormatSettingsScope settings(DefaultFormatSettings());
  RegisterBiff5Format();
  RegisterBiff8Format();
  RegisterOOXMLFormat();
  RegisterOpenDocumentFormat();
  RegisterExcelXMLFormat();
  const char* out = std::getenv("CELVANE_ROUNDTRIP_OUT");
  for (const TFeature& feature : kFeatures) {
    TsWorkbook book;
    feature.Build(book);
    for (const TFormat& format : kFormats) {
      const std::string where = std::string(feature.Name) + " as " + format.Name;
      TMemoryStream stream;
      book.WriteToStream(stream, format.Id());
      const std::string log = book.GetErrorMsg();
      std::string leftOut;
      for (const auto& [name, line] : feature.LeftOut)
        if (name == format.Name) leftOut = line;
      TsWorkbook back;
      stream.SetPosition(0);
      back.ReadFromStream(stream, format.Id());
      if (!leftOut.empty())
        EXPECT_NE(log.find(leftOut), std::string::npos) << where << ": " << log;
      else
        ExpectEqual(book, back, where);
      if (!out || !leftOut.empty()) continue;
      const std::string stem = std::string(out) + "/" + feature.Name + "_" +
                               (format.Id() == sfidExcel5() ? std::string("biff5") : "") + format.Extension;
      std::ofstream(stem, std::ios::binary) << stream.DataString();
      std::ofstream(stem + ".expected") << Shown(*book.GetFirstWorksheet());
    }
  }
}

}  // namespace
}  // namespace celvane::testing
