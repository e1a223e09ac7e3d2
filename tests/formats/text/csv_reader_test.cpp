/*
 * Checks what the CSV reader makes of given bytes: which cells arise, with which type and value,
 * and which inputs it refuses. A test sets the parameters and workbook settings first, then feeds
 * a string to Read or a scratch file to ReadFromFile. The cells land in FBook, and Sheet() gives
 * access to them, often for ExpectCells to compare with a table. Settings changed by one step stay
 * in force for later reads of the same test, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../../support/ScratchDir.h"
#include "csv_fixture.h"
#include "runtime/ReadBudget.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane::testing {
namespace {

// Type decides which of the last two members counts: Text for cctUTF8String, Number for numbers,
// dates and booleans. The other one is not compared.
struct Expect {
  uint32_t Row;
  uint32_t Col;
  TCellContentType Type;
  std::string Text;   // for texts
  double Number = 0;  // numbers, dates, booleans (0 or 1)
};

// An equal count plus a hit for each expected place leaves no room for an extra cell, provided the
// expected places are distinct. A failed ASSERT leaves this function but not the calling test, so
// the checks after the call still run.
void ExpectCells(TsWorksheet& ASheet, const std::vector<Expect>& AExpected) {
  EXPECT_EQ(ASheet.GetCellCount(), AExpected.size());
  for (const Expect& e : AExpected) {
    SCOPED_TRACE(::testing::Message() << "cell " << e.Row << "," << e.Col);
    const PCell cell = ASheet.FindCell(e.Row, e.Col);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->ContentType, e.Type);
    switch (e.Type) {
      case cctUTF8String:
        EXPECT_EQ(cell->Text().Str(), e.Text);
        break;
      case cctNumber:
        EXPECT_DOUBLE_EQ(cell->NumberValue, e.Number);
        break;
      case cctDateTime:
        EXPECT_DOUBLE_EQ(cell->DateTimeValue, e.Number);
        break;
      case cctBool:
        EXPECT_EQ(cell->BoolValue, e.Number != 0);
        break;
      default:
        break;
    }
  }
}

void WriteFile(const std::string& AName, const std::string& AContent) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a reader opens it. Binary mode keeps "\r\n" and zero bytes as they are on every
  // platform.
  std::ofstream(AName, std::ios::binary) << AContent;
}

// A read stops once its cells and texts pass the memory it may take, with a
// message that names the limit; the next read under the limit goes through.
TEST_F(CsvTest, AReadStopsAtItsMemoryLimit) {
  // The limit outlives a single read, so it is tied to a scope: the destructor sets it to 0
  // however the test ends, by a failed assertion or an unexpected exception too.
  struct TLimit {
    TLimit() { SetReadMemoryLimit(uint64_t{8} << 20); }
    ~TLimit() { SetReadMemoryLimit(0); }
  } limit;
  // 300,000 cells, about 12 MB of cell records.
  const std::string numbers = DupeString(DupeString("1;", 99) + "1\n", 3000);
  // Three cells, but 12 MB of text: one text of 6 MB fits under the limit of 8 MB, the two
  // together do not. The read can stop here only if texts are counted as well as cell records.
  const std::string longTexts = std::string(6 << 20, 'x') + "\n" + std::string(6 << 20, 'y') + "\n1\n";
  for (const std::string* text : {&numbers, &longTexts}) {
    try {
      Read(*text);
      ADD_FAILURE() << "no limit met";
    } catch (const EReadMemoryExceeded& e) {
      EXPECT_STREQ(e.what(), "The workbook needs more memory than the 8 MB allowed.");
    }
  }
  // The limit of 8 MB is still set here, so this also shows that the memory counted for the two
  // failed reads does not weigh on the next one.
  Read("1;2\n3;4\n");
  EXPECT_EQ(Sheet().GetCellCount(), 4u);
}

TEST_F(CsvTest, ReadsFileIntoSheetNamedAfterIt) {
  ScratchDir dir;
  WriteFile(dir.File("a.csv"), "1;2,5;TRUE;x\r\n");
  FBook.FormatSettings().DecimalSeparator = ',';
  FBook.ReadFromFile(dir.File("a.csv"), CSVFormatID());
  ASSERT_EQ(FBook.GetWorksheetCount(), 1);
  EXPECT_EQ(Sheet().Name(), "a");
  ExpectCells(Sheet(), {{0, 0, cctNumber, "", 1},
                        {0, 1, cctNumber, "", 2.5},
                        {0, 2, cctBool, "", 1},
                        {0, 3, cctUTF8String, "x"}});

  // The same file goes into the same book again: the number, 2.5 and the boolean must give way to
  // the raw texts, "2,5" with its comma included.
  CSVParams().DetectContentType = false;
  FBook.ReadFromFile(dir.File("a.csv"), CSVFormatID());
  ExpectCells(Sheet(), {{0, 0, cctUTF8String, "1"},
                        {0, 1, cctUTF8String, "2,5"},
                        {0, 2, cctUTF8String, "TRUE"},
                        {0, 3, cctUTF8String, "x"}});
}

TEST_F(CsvTest, FileNameThatIsNoSheetNameStillOpens) {
  ScratchDir dir;
  WriteFile(dir.File("report[1].csv"), "x");
  FBook.ReadFromFile(dir.File("report[1].csv"), CSVFormatID());
  // Each bracket, not allowed in a sheet name, becomes an underscore: "report[1]" gives
  // "report_1_".
  EXPECT_EQ(Sheet().Name(), "report_1_");
  ExpectCells(Sheet(), {{0, 0, cctUTF8String, "x"}});
}

TEST_F(CsvTest, DetectsTypesOfCellTexts) {
  struct Case {
    std::string Input;
    Expect Cell;
  };
  // The near misses matter most: "E5" has no digit before its exponent and stays text, a leading
  // apostrophe forces text and is dropped, and "1,5" is text because the comma is not the decimal
  // separator here. The date is read month first; 45366 is the day number of 15 March 2024.
  const std::vector<Case> cases = {
      {"true", {0, 0, cctBool, "", 1}},        {"False", {0, 0, cctBool, "", 0}},
      {"007", {0, 0, cctNumber, "", 7}},       {"-1.25", {0, 0, cctNumber, "", -1.25}},
      {".5", {0, 0, cctNumber, "", 0.5}},      {"1e3", {0, 0, cctNumber, "", 1000}},
      {"E5", {0, 0, cctUTF8String, "E5"}},     {"'42", {0, 0, cctUTF8String, "42"}},
      {"1,5", {0, 0, cctUTF8String, "1,5"}},   {"03/15/2024", {0, 0, cctDateTime, "", 45366}},
      {"word", {0, 0, cctUTF8String, "word"}}, {"  7", {0, 0, cctNumber, "", 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Input);
    Read(c.Input);
    ExpectCells(Sheet(), {c.Cell});
  }
}

// The reader takes shortcuts for plain numbers and plain words; each cell must
// still be what the full typed-input path makes of the same text.
TEST_F(CsvTest, ShortcutsAgreeWithTypedInput) {
  const std::vector<std::string> inputs = {"12",
                                           "-3.5",
                                           "007",
                                           "1.",
                                           ".5",
                                           "-",
                                           "1.2.3",
                                           "1e5",
                                           "5%",
                                           "$5",
                                           "5 USD",
                                           "(4 USD)",
                                           "1/2",
                                           "1 1/2",
                                           "03/15/2024",
                                           "12:30",
                                           "alpha",
                                           "charlie",
                                           "Customer 12, region 5",
                                           "Price $5",
                                           "Total 5 USD",
                                           "USD5",
                                           "Item 1/2",
                                           "Meet 12:30",
                                           "Rate 5%",
                                           "e5",
                                           "x1e3",
                                           "a<b>c</b>",
                                           "x &amp; y",
                                           "  7",
                                           "7 ",
                                           "'12",
                                           "TRUE",
                                           "E5",
                                           "a  b",
                                           "12,5",
                                           "3,25",
                                           "-0",
                                           "1 000"};
  for (const char decimal : {'.', ','}) {
    std::string csv;
    // One input per row, so the row number is the index into inputs. The quotes are needed for "x
    // &amp; y", whose semicolon would otherwise cut the field in two; no input holds a quote that
    // would have to be doubled.
    for (const std::string& text : inputs) csv += '"' + text + "\"\n";
    FBook.FormatSettings().DecimalSeparator = decimal;
    CSVParams().Delimiter = ';';
    CSVParams().LineEnding = leLF;
    Read(csv);

    // The yardstick is a separate workbook with the same decimal separator, filled through the
    // typed-input path.
    TsWorkbook typed;
    typed.FormatSettings().DecimalSeparator = decimal;
    TsWorksheet* sheet = typed.AddWorksheet("typed");
    for (uint32_t row = 0; row < inputs.size(); ++row) {
      SCOPED_TRACE(::testing::Message() << "'" << inputs[row] << "' decimal " << decimal);
      PCell want = sheet->AddCell(row, 0);
      bool value = false;
      // Boolean texts are tried before the typed input, in the order the CSV reader follows, where
      // a boolean text wins over a number.
      if (IsBoolValue(inputs[row], CSVParams().TrueText, CSVParams().FalseText, value))
        sheet->WriteBoolValue(want, value);
      else
        sheet->WriteCellValueAsStringWithSettings(want, inputs[row], typed.FormatSettings());
      const PCell got = Sheet().FindCell(row, 0);
      ASSERT_NE(got, nullptr);
      ASSERT_EQ(got->ContentType, want->ContentType);
      EXPECT_EQ(got->Text().View(), want->Text().View());
      if (want->ContentType == cctNumber || want->ContentType == cctDateTime) {
        // Compared exactly, without the small tolerance of EXPECT_DOUBLE_EQ: a shortcut must round
        // to the same double as the full path.
        EXPECT_EQ(got->NumberValue, want->NumberValue);
      }
      EXPECT_EQ(Sheet().Cells().RichTextParams(got).size(), sheet->Cells().RichTextParams(want).size());
      // A format index has meaning only within its own workbook, so each one is resolved in its
      // book and the formats' contents are compared instead of the indexes.
      const TsCellFormat* gotFormat = FBook.GetPointerToCellFormat(got->FormatIndex);
      const TsCellFormat* wantFormat = typed.GetPointerToCellFormat(want->FormatIndex);
      EXPECT_EQ(gotFormat->NumberFormat, wantFormat->NumberFormat);
      EXPECT_EQ(gotFormat->NumberFormatStr, wantFormat->NumberFormatStr);
    }
  }
}

TEST_F(CsvTest, TrueAndFalseTextsComeFromTheParameters) {
  CSVParams().TrueText = "yes";
  // "YES" matches although the case differs, while "true" falls back to plain text once another
  // word has taken its place.
  Read("yes;YES;true;1");
  ExpectCells(Sheet(), {{0, 0, cctBool, "", 1},
                        {0, 1, cctBool, "", 1},
                        {0, 2, cctUTF8String, "true"},
                        {0, 3, cctNumber, "", 1}});
  // A number-like boolean text wins over the number.
  CSVParams().TrueText = "1";
  Read("1;2");
  ExpectCells(Sheet(), {{0, 0, cctBool, "", 1}, {0, 1, cctNumber, "", 2}});
}

TEST_F(CsvTest, EmptyFieldsMakeNoCells) {
  // Rows and columns are counted even where no cell arises: the empty line is row 1 and the lone
  // delimiter row 2, which puts "y" in row 3.
  Read(";;x\r\n\r\n;\r\ny;");
  ExpectCells(Sheet(), {{0, 2, cctUTF8String, "x"}, {3, 0, cctUTF8String, "y"}});
}

TEST_F(CsvTest, HonoursDelimiterQuoteAndWhitespaceParameters) {
  CSVParams().Delimiter = ',';
  Read("a,\"b,c\",d\r\n\"x\"\"y\"");
  ExpectCells(Sheet(), {{0, 0, cctUTF8String, "a"},
                        {0, 1, cctUTF8String, "b,c"},
                        {0, 2, cctUTF8String, "d"},
                        {1, 0, cctUTF8String, "x\"y"}});

  CSVParams().Delimiter = ';';
  // A quote character of 0 switches quoting off, so the quotes stay in the text; the blanks and
  // the tab around them are trimmed.
  CSVParams().QuoteChar = 0;
  CSVParams().IgnoreOuterWhitespace = true;
  Read("  \"a\" \t;b");
  ExpectCells(Sheet(), {{0, 0, cctUTF8String, "\"a\""}, {0, 1, cctUTF8String, "b"}});

  // Line ends inside a quoted value take the parameters' line ending.
  CSVParams().QuoteChar = '"';
  CSVParams().LineEnding = leCRLF;
  Read("\"1\n2\"");
  ExpectCells(Sheet(), {{0, 0, cctUTF8String, "1\r\n2"}});
}

TEST_F(CsvTest, ConvertsTheTextEncoding) {
  struct Case {
    std::string Encoding;
    std::string Input;
    std::vector<Expect> Cells;
  };
  // Literals are split after some hex escapes because a following letter such as "c" or "b" would
  // be taken as a further hex digit. Texts with zero bytes are given their length, as the
  // constructor would otherwise stop at the first zero: the mark and six units make 14 bytes.
  const std::vector<Case> cases = {
      // Guessed: byte-order marks, valid UTF-8, else ISO-8859-1.
      {"",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9;1",
       {{0, 0, cctUTF8String, "caf\xC3\xA9"}, {0, 1, cctNumber, "", 1}}},
      {"", "caf\xC3\xA9", {{0, 0, cctUTF8String, "caf\xC3\xA9"}}},
      {"", "caf\xE9;\xB5", {{0, 0, cctUTF8String, "caf\xC3\xA9"}, {0, 1, cctUTF8String, "\xC2\xB5"}}},
      {"",
       std::string("\xFF\xFE"
                   "a\0;\0\xE9\0\r\0\n\0"
                   "2\0",
                   14),
       {{0, 0, cctUTF8String, "a"}, {0, 1, cctUTF8String, "\xC3\xA9"}, {1, 0, cctNumber, "", 2}}},
      {"", std::string("\xFE\xFF\0a\0;\0b", 8), {{0, 0, cctUTF8String, "a"}, {0, 1, cctUTF8String, "b"}}},
      {"",
       "{%encoding cp1252}\r\n\x80",
       {{0, 0, cctUTF8String, "{%encoding cp1252}"}, {1, 0, cctUTF8String, "\xE2\x82\xAC"}}},
      // Given: the parameters win over the guess.
      {"cp1252",
       "\x80;caf\xE9",
       {{0, 0, cctUTF8String, "\xE2\x82\xAC"}, {0, 1, cctUTF8String, "caf\xC3\xA9"}}},
      {"ISO-8859-1", "\xC3\xA9", {{0, 0, cctUTF8String, "\xC3\x83\xC2\xA9"}}},
      // A byte that is no UTF-8 is read as its ISO-8859-1 character, never as "?".
      {"utf8",
       "a\xFF"
       "b",
       {{0, 0, cctUTF8String,
         "a\xC3\xBF"
         "b"}}},
      {"cp1252", "\x81", {{0, 0, cctUTF8String, "\xC2\x81"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Input);
    CSVParams().Encoding = c.Encoding;
    Read(c.Input);
    ExpectCells(Sheet(), c.Cells);
  }
}

TEST_F(CsvTest, ByteOrderMarkGoesBeforeTheFirstFieldIsCut) {
  for (const char* bom : {"\xEF\xBB\xBF", "\xFF\xFE"}) {
    const bool utf16 = bom[0] == '\xFF';
    // The first field opens with a quote on purpose. Were the mark still in front of it, the quote
    // would not be the field's first character and "a;b" would be cut at its semicolon.
    std::string text = "\"a;b\";c\n\"d\"";
    if (utf16) {
      std::string wide;
      for (const char c : text) wide += std::string{c, '\0'};
      text = wide;
    }
    SCOPED_TRACE(utf16 ? "UTF-16" : "UTF-8");
    Read(bom + text);
    ExpectCells(Sheet(),
                {{0, 0, cctUTF8String, "a;b"}, {0, 1, cctUTF8String, "c"}, {1, 0, cctUTF8String, "d"}});
  }
}

// The guess is made from the file's start; what follows may still prove it wrong.
TEST_F(CsvTest, TextThatIsNoUTF8FurtherOnIsReadInTheEightBitEncoding) {
  // Long enough to push the telling bytes past the start of the file, from which the guess is
  // made.
  const std::string ascii(3000, 'x');
  struct Case {
    const char* Name;
    std::string Input;
    std::vector<Expect> Cells;
  };
  const std::vector<Case> cases = {
      {"ASCII, then Latin-1",
       ascii + "\ncaf\xE9",
       {{0, 0, cctUTF8String, ascii}, {1, 0, cctUTF8String, "caf\xC3\xA9"}}},
      // UTF-8 read before the proof goes again as the 8-bit text it was.
      {"UTF-8 look-alike, then Latin-1",
       "\xC3\xA9\n" + ascii + "\ncaf\xE9",
       {{0, 0, cctUTF8String, "\xC3\x83\xC2\xA9"},
        {1, 0, cctUTF8String, ascii},
        {2, 0, cctUTF8String, "caf\xC3\xA9"}}},
      {"UTF-8 throughout",
       ascii + "\n\xE2\x82\xAC",
       {{0, 0, cctUTF8String, ascii}, {1, 0, cctUTF8String, "\xE2\x82\xAC"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Read(c.Input);
    ExpectCells(Sheet(), c.Cells);
  }
}

// Large texts are decoded piece by piece: characters cut between two pieces
// arrive whole.
TEST_F(CsvTest, CharactersCutBetweenReadsArriveWhole) {
  CSVParams().LineEnding = leLF;
  std::string utf8;
  uint32_t rows = 0;
  // Each row holds characters of 2, 3 and 4 bytes, and its length grows with the digits of the row
  // number, so cuts between pieces fall at varying places within the characters. The text runs
  // past 1 MB to need more than one piece.
  for (; utf8.size() < (size_t{1} << 20) + 1000; ++rows)
    utf8 += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80;" + std::to_string(rows) + "\n";
  struct Case {
    const char* Encoding;
    std::string Input;
  };
  std::u16string wide = UTF8ToUTF16(utf8);
  std::string utf16le("\xFF\xFE");
  for (const char16_t unit : wide)
    utf16le += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  // The third input ends in a lone \xE9, which proves the UTF-8 guess wrong at the very last byte.
  // The whole text is then read as ISO-8859-1: that byte makes one more cell, and the extra
  // character at the front shows up in row 0. The other two inputs end in "\n" and in a zero byte,
  // so the last byte tells the cases apart.
  for (const Case& c : {Case{"", utf8}, Case{"", utf16le}, Case{"", "\xC3\xA9" + utf8 + "\xE9"}}) {
    SCOPED_TRACE(c.Input.size());
    CSVParams().Encoding = c.Encoding;
    Read(c.Input);
    const bool eightBit = c.Input.back() == '\xE9';
    ASSERT_EQ(Sheet().GetCellCount(), 2 * rows + (eightBit ? 1 : 0));
    for (const uint32_t row : {0u, 1u, rows / 2, rows - 1}) {
      SCOPED_TRACE(row);
      const std::string first = Sheet().ReadAsTextAt(row, 0);
      // Read as ISO-8859-1, the 9 bytes of a row's text become 9 characters of two UTF-8 bytes
      // each, 18 in all; row 0 has 4 more for the added character.
      if (eightBit)
        EXPECT_EQ(
            first,
            row == 0
                ? "\xC3\x83\xC2\xA9\xC3\x83\xC2\xA9\xC3\xA2\xC2\x82\xC2\xAC\xC3\xB0\xC2\x9F\xC2\x98\xC2\x80"
                : "\xC3\x83\xC2\xA9\xC3\xA2\xC2\x82\xC2\xAC\xC3\xB0\xC2\x9F\xC2\x98\xC2\x80");
      else
        EXPECT_EQ(first, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
      EXPECT_EQ(Sheet().ReadAsTextAt(row, 1), std::to_string(row));
    }
  }
}

// Detection may hand any file to the CSV reader; a file that is no text must
// not open as garbage cells, while text of every encoding still opens.
TEST_F(CsvTest, DetectionRefusesFilesThatAreNoText) {
  ScratchDir dir;
  struct Case {
    const char* Name;
    std::string Content;
    const char* Message;  // "" when the file opens
  };
  // "wide.txt" holds zero bytes just as "data.csv" does, but its byte-order mark explains them as
  // halves of UTF-16 units.
  const std::vector<Case> cases = {
      {"book.xlsx", std::string("PK\x03\x04\x14\0\0\0", 8) + "[Content_Types].xml",
       "seems to be a ZIP package"},
      {"book.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(1000, '\0'),
       "seems to be a compound document"},
      {"data.csv", std::string("a;b\r\n\0\x01\x02\x03", 9), "holds binary data"},
      {"data.dat", "a;1\r\n", ""},
      {"wide.txt",
       std::string("\xFF\xFE"
                   "a\0;\0"
                   "1\0",
                   8),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = dir.File(c.Name);
    WriteFile(file, c.Content);
    TsWorkbook book;
    if (*c.Message == 0) {
      book.ReadFromFile(file, -1);
      EXPECT_EQ(book.GetFirstWorksheet()->ReadAsTextAt(0, 0), "a");
      EXPECT_EQ(book.GetFirstWorksheet()->ReadAsTextAt(0, 1), "1");
      continue;
    }
    try {
      book.ReadFromFile(file, -1);
      ADD_FAILURE() << "opened";
    } catch (const ERoDadovediradReader& e) {
      // Searching backwards from position 0 can match nowhere but at the start, so this tests that
      // the message begins with the quoted file name and the reason.
      EXPECT_EQ(std::string(e.what()).rfind("\"" + file + "\" " + c.Message, 0), 0u) << e.what();
    }
    // A refused file must leave no sheet behind, which a fresh book for each case makes certain to
    // see.
    EXPECT_EQ(book.GetWorksheetCount(), 0);
  }
  // Zero bytes are text where the parameters name a UTF-16 encoding.
  CSVParams().Encoding = "ucs2le";
  const std::string file = dir.File("bare.csv");
  WriteFile(file, std::string("a\0;\0"
                              "1\0",
                              6));
  TsWorkbook book;
  book.ReadFromFile(file, -1);
  EXPECT_EQ(book.GetFirstWorksheet()->ReadAsTextAt(0, 1), "1");
}

TEST_F(CsvTest, UnknownEncodingFailsTheRead) {
  CSVParams().Encoding = "no-such-encoding";
  EXPECT_THROW(Read("x"), EConvertError);
}

TEST_F(CsvTest, ClipboardStreamEndsAtItsZeroByte) {
  Read(std::string("x;1\r\n\0", 6), {spClipboard});
  ExpectCells(Sheet(), {{0, 0, cctUTF8String, "x"}, {0, 1, cctNumber, "", 1}});
  // In UTF-16 only whole zero units end the text: the last character's zero
  // byte (high in little-endian, low in big-endian) belongs to it.
  struct TCase {
    const char* Encoding;
    // In order: no ending zero at all, a lone zero byte after the last character, two whole zero
    // units, and big-endian U+0100, whose own low byte is zero, followed by a lone zero byte.
    std::string Bytes;
  } const cases[] = {
      {"ucs2le", std::string("\xFF\xFEx\0;\0A\0", 8)},
      {"ucs2le", std::string("\xFF\xFEx\0;\0A\0\0", 9)},
      {"ucs2le", std::string("\xFF\xFEx\0;\0A\0\0\0\0\0", 12)},
      {"ucs2be", std::string("\xFE\xFF\0x\0;\x01\0\0", 9)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Encoding) + ", " + std::to_string(c.Bytes.size()) + " bytes");
    CSVParams().Encoding = c.Encoding;
    FBook.RemoveAllWorksheets();
    Read(c.Bytes, {spClipboard});
    EXPECT_EQ(Sheet().ReadAsTextAt(0, 0), "x");
    // The byte after the mark tells the order: "x" itself in little-endian, its zero high byte in
    // big-endian.
    EXPECT_EQ(Sheet().ReadAsTextAt(0, 1), c.Bytes[2] == 'x' ? "A" : "\u0100");
  }
}

TEST_F(CsvTest, HugeSheetsStopAtTheCaps) {
  // As many delimiters as there are columns put "x" at the first index past the cap. The rest of
  // that row is dropped, yet the next row is still read.
  Read(std::string(kCSVMaxColCount, ';') + "x;y\r\nz");
  ExpectCells(Sheet(), {{1, 0, cctUTF8String, "z"}});
  EXPECT_NE(FBook.GetErrorMsg().find("more columns"), std::string::npos);

  // "a" ends row 0 and the further line ends lead to row kCSVMaxRowCount, one past the last index
  // allowed, so "b" is the first value left out.
  Read("a\n" + std::string(kCSVMaxRowCount - 1, '\n') + "b\nc");
  ExpectCells(Sheet(), {{0, 0, cctUTF8String, "a"}});
  EXPECT_NE(FBook.GetErrorMsg().find("more rows"), std::string::npos);
}

TEST_F(CsvTest, StringListIsReadLikeAStream) {
  TStringList lines;
  lines.Add("1;a");
  lines.Add("b");
  TsCSVReader reader(&FBook);
  reader.ReadFromStrings(lines, {});
  ExpectCells(Sheet(), {{0, 0, cctNumber, "", 1}, {0, 1, cctUTF8String, "a"}, {1, 0, cctUTF8String, "b"}});
}

TEST(CsvEncoding, GuessesFromTheSample) {
  struct Case {
    std::string Sample;
    std::string Encoding;
  };
  // A sample is taken as the whole text unless the second argument is false, so "ab\xC3", which
  // ends inside a character, is no UTF-8. "\xC0\x80" is an overlong form of the zero character,
  // which UTF-8 forbids.
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBFx", "utf8bom"},
      {"\xFF\xFEx", "ucs2le"},
      {"\xFE\xFFx", "ucs2be"},
      {"plain", "utf8"},
      {"", "utf8"},
      {"ab\xC3x", "iso88591"},
      {"\xE9", "iso88591"},
      {"ab\xC3", "iso88591"},
      {"{%encoding koi8-r}\xE9", "koi8-r"},
      {"ab\xC0\x80", "iso88591"},
  };
  for (const Case& c : cases) EXPECT_EQ(GuessEncoding(c.Sample), c.Encoding) << c.Sample;
  // A sample cut from a longer file may end inside a character.
  EXPECT_EQ(GuessEncoding("ab\xE2\x82", false), "utf8");
  // Being cut short excuses an unfinished character at the end, not a broken one before it: "x"
  // cannot follow \xE2.
  EXPECT_EQ(GuessEncoding("ab\xE2x", false), "iso88591");
  EXPECT_EQ(GuessEncoding("ab\xE2\x82", true), "iso88591");
}

}  // namespace
}  // namespace celvane::testing
