/*
 * Checks SYLK in both directions: records, one to a line, read into a workbook, and a workbook
 * written out as records. Read joins lines or takes the text whole, Write splits the result into
 * lines again, and both go through in-memory streams; some tests use files, where the sheet's name
 * comes from the file name. Records count rows and columns from 1, the cell calls from 0. Two
 * tests go beyond the format's records: one calls the function that replaces references past the
 * sheet, the other the check of sheet names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../support/ScratchDir.h"
#include "formats/text/dozSYLK.h"
#include "formats/text/dozSYLKReferences.h"
#include "runtime/DateTime.h"
#include "runtime/FormatSettings.h"
#include "tests/support/TestData.h"

namespace celvane::testing {
namespace {

// The SYLK writer with the sheet names of Excel's formats, for the check every save makes first.
class TsLimitedWriter : public TsSYLKWriter {
 public:
  explicit TsLimitedWriter(TsWorkbook* AWorkbook) : TsSYLKWriter(AWorkbook) {
    // The limit is set on the writer object alone, so CheckLimitations meets it without any other
    // format being registered.
    FLimitations.MaxSheetNameLength = 31;
  }
};

class SylkTest : public ::testing::Test {
 protected:
  // The registry scope is a member and so exists before the body registers the format in it.
  SylkTest() : FSettings(DefaultFormatSettings()) { RegisterSYLKFormat(); }

  void Read(const std::vector<std::string>& ALines) {
    std::string text;
    for (const std::string& line : ALines) text += line + "\r\n";
    Read(FBook, text);
  }
  static void Read(TsWorkbook& ABook, const std::string& AText) {
    TMemoryStream stream(AText);
    ABook.ReadFromStream(stream, SYLKFormatID());
  }
  static std::vector<std::string> Write(TsWorkbook& ABook) {
    TMemoryStream stream;
    ABook.WriteToStream(stream, SYLKFormatID());
    std::vector<std::string> lines;
    const std::string text = stream.DataString();
    // Cuts at each CR LF. A last piece without a line end is kept as a line, and text that ends in
    // CR LF adds no empty line after it.
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
  }
  TsWorksheet& Sheet() { return *FBook.GetFirstWorksheet(); }

  TsFormatRegistryScope FRegistry;
  TDefaultFormatSettingsScope FSettings;
  TsWorkbook FBook;
};

TEST_F(SylkTest, RecordsGiveValuesFormulasAndFormats) {
  // A record without Y stays in the row of the one before, so "C;X2" after "C;Y1;X1" is B1. A
  // semicolon inside a text or a number format is written twice.
  Read({"ID;PXYZ", "B;Y4;X4", "P;P0.00;;-0.00", "C;Y1;X1;K1.5", "C;X2;K\"abc;;def\"", "C;Y2;X1;KTRUE",
        "C;X2;K\"TRUE\"", "C;X3;K#DIV/0!", "C;Y3;X1;K3;ERC[1]*2", "C;X2;K5;EA1+1", "F;P0;FF2R;Y1;X1",
        "F;P0;FG0C;SBT;C3", "F;W1 3 12", "E"});
  TsWorksheet& s = Sheet();
  EXPECT_EQ(s.Name(), "Sheet1");
  EXPECT_EQ(s.FindCell(0, 0)->NumberValue, 1.5);
  EXPECT_EQ(s.FindCell(0, 1)->Text().Str(), "abc;def");
  EXPECT_TRUE(s.FindCell(1, 0)->BoolValue);
  // "TRUE" in quotes gives a boolean too, just like the bare word in the cell before.
  EXPECT_EQ(s.FindCell(1, 1)->ContentType, cctBool);
  EXPECT_EQ(s.FindCell(1, 2)->ErrorValue, errDivideByZero);
  // The formula stands in A3, so RC[1], one column to the right in the same row, is B3. The
  // formula after it is already in A1 form and is taken as it is.
  EXPECT_EQ(s.ReadFormula(s.FindCell(2, 0)), "B3*2");
  EXPECT_EQ(s.FindCell(2, 0)->NumberValue, 3);
  EXPECT_EQ(s.ReadFormula(s.FindCell(2, 1)), "A1+1");
  TsCellFormat fmt;
  s.ReadCellFormat(s.FindCell(0, 0), fmt);
  // P0 picks the first P record of the file, with its doubled semicolon made single.
  EXPECT_EQ(fmt.NumberFormatStr, "0.00;-0.00");
  EXPECT_EQ(fmt.HorAlignment, haRight);
  // The F record with C3 and no cell formats the whole third column, index 2: borders at top and
  // bottom, centred.
  EXPECT_EQ(FBook.GetCellFormat(s.GetColFormatIndex(2)).Border, (TsCellBorders{cbSouth, cbNorth}));
  EXPECT_EQ(FBook.GetCellFormat(s.GetColFormatIndex(2)).HorAlignment, haCenter);
  // "W1 3 12" gives the columns 1 to 3 a width of 12 characters; the comparison leaves room for
  // the conversion of units.
  for (uint32_t col = 0; col < 3; ++col) EXPECT_NEAR(s.GetColWidth(col, suChars), 12, 1e-3);
}

// Quattro Pro writes a boolean as its formula with an empty value, or as the
// formula's text in the value.
TEST_F(SylkTest, BooleansWrittenAsFormulasReadAsBooleans) {
  Read({"ID;PQPW", "C;Y1;X1;K;EFALSE()", "C;X2;KTRUE()", "C;X3;Kfalse", "C;X4;K", "E"});
  // The first cell has a formula but no value in the file, so its result is checked after a
  // calculation.
  FBook.CalcFormulas();
  TsWorksheet& s = Sheet();
  ASSERT_EQ(s.FindCell(0, 0)->ContentType, cctBool);
  EXPECT_FALSE(s.FindCell(0, 0)->BoolValue);
  EXPECT_EQ(s.ReadFormula(s.FindCell(0, 0)), "FALSE()");
  ASSERT_EQ(s.FindCell(0, 1)->ContentType, cctBool);
  EXPECT_TRUE(s.FindCell(0, 1)->BoolValue);
  EXPECT_EQ(s.ReadAsTextAt(0, 2), "FALSE");
  // An empty value without a formula is not a boolean; the cell shows no text.
  EXPECT_EQ(s.ReadAsTextAt(0, 3), "");
}

TEST_F(SylkTest, RecordsOutsideTheBoundsAreLoggedAndSkipped) {
  // The B record sets the bounds to one row and one column. Later records beyond them, or with a 0
  // for row or column, are skipped one by one, and reading goes on to the last, which fills A1.
  Read({"B;Y1;X1", "C;Y2;X1;K1", "C;Y1;X2;K1", "F;FG0D;Y3;X1", "C;Y1;X0;K1", "C;Y0;X1;K1", "C;Y1;X1;K7"});
  EXPECT_EQ(Sheet().GetCellCount(), 1u);
  EXPECT_EQ(Sheet().FindCell(0, 0)->NumberValue, 7);
  const std::string log = FBook.GetErrorMsg();
  EXPECT_NE(log.find("line1, \"C;Y2;X1;K1\": row is outside range."), std::string::npos);
  EXPECT_NE(log.find("line 2, C;Y1;X2;K1\": column is outside range."), std::string::npos);
  EXPECT_NE(log.find("line 3, F;FG0D;Y3;X1\": row 2  is outside range."), std::string::npos);
  EXPECT_NE(log.find("line 4, C;Y1;X0;K1\": column is outside range."), std::string::npos);
  EXPECT_NE(log.find("line5, \"C;Y0;X1;K1\": row is outside range."), std::string::npos);

  TsWorkbook bad;
  // A bare value that is no number, boolean or error code ends the read with an exception, unlike
  // the records above.
  EXPECT_THROW(Read(bad, "C;Y1;X1;Kabc\r\n"), EConvertError);
}

TEST_F(SylkTest, WriterPutsOutTheRecordsOfEachCell) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  s->WriteNumber(0, 0, 1.5);
  s->WriteBoolValue(0, 1, true);
  // B gives the size from 1 and, after D, the used area from 0: row 0 and column 0 to row 0 and
  // column 1. Each cell has its F record before its C record.
  EXPECT_EQ(Write(FBook), (std::vector<std::string>{"ID;PDOZ", "P;PGeneral", "B;Y1;X2;D0 0 0 1", "O;L;V0",
                                                    "F;P0;FG0D;Y1;X1", "C;Y1;X1;K1.5", "F;P0;FG0D;Y1;X2",
                                                    "C;Y1;X2;KTRUE", "E"}));
}

TEST_F(SylkTest, TextsCannotBreakTheirRecordAndEverythingReadsBack) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  // Written as it is, this text would begin a record of its own for I9 after the line break. The
  // break becomes a space and the semicolons are doubled, so it stays one value.
  s->WriteText(0, 0, "a;b\nC;Y9;X9;K1");
  s->WriteNumber(1, 0, 0.1);
  s->WriteNumber(1, 1, 2);
  s->WriteFormula(s->FindCell(1, 1), "A2*20");
  s->WriteDateTime(2, 0, EncodeDate(2024, 3, 1));
  s->WriteNumberWithFormat(3, 0, 0.25, nfPercentage, 1);
  s->WriteCommentAt(3, 1, "note;\nC;Y1");
  const std::vector<std::string> lines = Write(FBook);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "C;Y1;X1;K\"a;;b C;;Y9;;X9;;K1\""), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "C;Y2;X1;K0.1"), lines.end());
  // Seen from B2, A2 is one column to the left in the same row: RC[-1].
  EXPECT_NE(std::find(lines.begin(), lines.end(), "C;Y2;X2;K2;ERC[-1]*20"), lines.end());
  // A date is written as its day number; 1 March 2024 is day 45352.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "C;Y3;X1;K45352"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "C;Y4;X2;Anote;; C;;Y1"), lines.end());

  TsWorkbook back;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  Read(back, text);
  TsWorksheet& b = *back.GetFirstWorksheet();
  EXPECT_EQ(b.GetCellCount(), s->GetCellCount());
  // The semicolons come back single, but the line break does not return: it was written as a
  // space.
  EXPECT_EQ(b.ReadAsTextAt(0, 0), "a;b C;Y9;X9;K1");
  EXPECT_EQ(b.ReadFormula(b.FindCell(1, 1)), "A2*20");
  EXPECT_EQ(b.ReadAsTextAt(3, 0), "25.0%");
  EXPECT_EQ(b.ReadComment(b.FindCell(3, 1)), "note; C;Y1");
}

TEST_F(SylkTest, ReadsWhatLibreOfficeWrites) {
  FBook.ReadFromFile(celvane::testing::TestDataDir() + "/sylk/lo_written.slk", SYLKFormatID());
  TsWorksheet& s = Sheet();
  EXPECT_EQ(s.Name(), "lo_written");
  EXPECT_EQ(s.FindCell(0, 0)->NumberValue, 1.5);
  EXPECT_EQ(s.ReadFormula(s.FindCell(0, 1)), "A1*2");
  EXPECT_EQ(s.FindCell(0, 2)->Text().Str(), "text & <more>");
  EXPECT_EQ(s.FindCell(4, 1)->NumberValue, 1e20);
  EXPECT_EQ(s.ReadFormula(s.FindCell(4, 3)), "SUM(A5:C5)");
  EXPECT_EQ(s.FindCell(5, 0)->NumberValue, 1234.5678);
  EXPECT_EQ(FBook.GetErrorMsg(), "");
}

// A format record naming a number format the file lacks keeps the general
// format; one line says so for all of them.
TEST_F(SylkTest, MissingNumberFormatsFallBackOnce) {
  // Format 7 is missing, and 99999999999 does not even fit in 32 bits. Both cells keep their plain
  // display, and the log holds the line for the first one alone.
  Read({"ID;PX", "P;P0.00", "C;Y1;X1;K1.5", "F;P7;Y1;X1", "C;Y2;X1;K2.5", "F;P99999999999;Y2;X1",
        "C;Y3;X1;K3.25", "F;P0;Y3;X1", "E"});
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 0), "1.5");
  EXPECT_EQ(Sheet().ReadAsTextAt(1, 0), "2.5");
  EXPECT_EQ(Sheet().ReadAsTextAt(2, 0), "3.25");
  EXPECT_EQ(FBook.GetErrorMsg(),
            "line 3, \"F;P7;Y1;X1\": number format 7 does not exist; the general format is used.");
}

// LibreOffice writes a line break in a text as ESC " :".
TEST_F(SylkTest, EscapeSequencesAreNoRawBytes) {
  FBook.ReadFromFile(celvane::testing::TestDataDir() + "/sylk/lo_linebreak.slk", SYLKFormatID());
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 0), "line1\nline2");
  EXPECT_EQ(Sheet().ReadAsTextAt(1, 0), "caf\xC3\xA9");

  TsWorkbook book;
  Read(book,
       "ID;PX\r\nC;Y1;X1;K\"a\x1B:b\"\r\nC;Y2;X1;K\"c\x1BNd\"\r\nC;Y3;X1;K\"e\x1B\"\r\n"
       "C;Y4;X1;K1;An\x1B :o\r\nE\r\n");
  TsWorksheet& s = *book.GetFirstWorksheet();
  EXPECT_EQ(s.ReadAsTextAt(0, 0), "a\nb");
  EXPECT_EQ(s.ReadAsTextAt(1, 0), "cNd");
  EXPECT_EQ(s.ReadAsTextAt(2, 0), "e");
  EXPECT_EQ(s.ReadComment(s.FindCell(3, 0)), "n\no");
}

// A SYLK file may name any row or column; one past the sheet is no place of it.
TEST(SylkReferences, ThosePastTheSheetBecomeRefErrors) {
  const struct {
    const char* Formula;
    // The zero-based cell that holds the formula, from which offsets in square brackets are
    // counted.
    uint32_t Row, Col;
    const char* Expected;
  } cases[] = {
      {"R2147483647C2147483647", 0, 0, "#REF!"},
      {"R1C1+R[1048576]C", 0, 0, "R1C1+#REF!"},
      {"R1C1+R[1048575]C", 0, 0, "R1C1+R[1048575]C"},
      {"SUM(R1C1:R1048577C1)*2", 4, 4, "SUM(#REF!)*2"},
      {"R[-1]C+RC[-1]", 0, 3, "#REF!+RC[-1]"},
      {"C16385+C16384+R99999999999999999999C1", 0, 0, "#REF!+C16384+#REF!"},
      {"Sheet2!R0C1", 0, 0, "Sheet2!#REF!"},
      // Functions, names and texts that merely start like a reference stay.
      {"ROUND(R1C1,2)&\"R5000000C1\"\"R9999999C\"&Rate", 0, 0,
       "ROUND(R1C1,2)&\"R5000000C1\"\"R9999999C\"&Rate"},
  };
  for (const auto& c : cases) {
    bool replaced = false;
    EXPECT_EQ(FarReferencesAsRefErrors(c.Formula, c.Row, c.Col, replaced), c.Expected) << c.Formula;
    // The flag must be set exactly when the text was changed, since a caller cannot tell otherwise
    // whether there is something to report.
    EXPECT_EQ(replaced, std::string(c.Formula) != c.Expected) << c.Formula;
  }
}

TEST_F(SylkTest, AReferencePastTheSheetReadsAsRefErrorWithALogLine) {
  Read({"ID;PXYZ", "C;Y1;X1;K1", "C;Y1;X2;K0;ER2147483647C2147483647", "C;Y2;X1;K2;ER1C1*2", "E"});
  TsWorksheet& s = Sheet();
  EXPECT_EQ(s.ReadFormula(s.FindCell(0, 1)), "#REF!");
  // R1C1 without brackets is an absolute reference, so it reads as $A$1.
  EXPECT_EQ(s.ReadFormula(s.FindCell(1, 0)), "$A$1*2");
  EXPECT_NE(FBook.GetErrorMsg().find("past the sheet's last row or column read them as #REF!"),
            std::string::npos)
      << FBook.GetErrorMsg();
  // The log line names the cell concerned, so that the user can find it.
  EXPECT_NE(FBook.GetErrorMsg().find("Sheet1!B1"), std::string::npos) << FBook.GetErrorMsg();
}

// The one sheet of a text file is named after the file; a format that holds shorter names shortens it
// by the readers' rule and says so, where it refused the save before.
TEST_F(SylkTest, ASheetNamedAfterALongFileNameIsShortenedWhereAFormatLimitsNames) {
  ScratchDir dir;
  // 47 characters, 16 more than the limit of 31.
  const std::string name = "a_report_of_the_first_quarter_of_2026_by_region";
  const std::string file = dir.File(name + ".slk");
  {
    // A workbook of its own writes the file, so that FBook gets its sheet name from the file and
    // from nothing else.
    TsWorkbook book;
    book.AddWorksheet("S")->WriteNumber(0, 0, 7);
    book.WriteToFile(file, SYLKFormatID(), true);
  }
  FBook.ReadFromFile(file, SYLKFormatID());
  ASSERT_EQ(Sheet().Name(), name);
  TsLimitedWriter writer(&FBook);
  // The check changes the workbook itself: the sheet is renamed to the first 31 characters,
  // "a_report_of_the_first_quarter_o", and the log gives the full name.
  writer.CheckLimitations();
  EXPECT_EQ(Sheet().Name(), name.substr(0, 31));
  EXPECT_NE(FBook.GetErrorMsg().find("\"" + name + "\", is longer than the 31 characters"), std::string::npos)
      << FBook.GetErrorMsg();

  // A name the user gave stays the user's: the save refuses it as before.
  Sheet().SetName(name + "_mine");
  EXPECT_THROW(writer.CheckLimitations(), ERoDadovediradWriter);
}

}  // namespace
}  // namespace celvane::testing
