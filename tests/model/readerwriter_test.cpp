/*
 * Checks what format readers and writers inherit from their base classes, using a small line-based
 * text format as the concrete case. Two probe classes let a test set the answers and limits that a
 * format normally fixes, and record which stream class reached them; two bare classes leave the
 * text handling to the base. The tests fill a workbook, call one step of the base class, such as
 * the cell loop, the limits check or the password check, and compare the output, the workbook's
 * error log or the raised message. The last test runs the whole path, from workbook to file and
 * back.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "model/dozReaderWriter.h"
#include "model/dozStreams.h"
#include "tests/model/line_format.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

using testing::RaisedMessage;
using testing::TagA;
using testing::TLineReader;
using testing::TLineWriter;

// Stands in for an encrypted or plain format: the two flags are the answers CheckPassword works
// with, so a test sets them before the call. Reading itself still goes to the line reader.
class TProbeReader : public TLineReader<TagA> {
 public:
  using TLineReader<TagA>::TLineReader;
  bool Encrypted = false;
  bool Decrypts = false;
  std::string StreamType;

  bool IsEncrypted(TStream&) override { return Encrypted; }
  bool SupportsDecryption() override { return Decrypts; }
  void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) override {
    // typeid on a reference gives the class of the object behind it, so this records the concrete
    // stream that ReadFromFile opened and not the declared TStream.
    StreamType = typeid(AStream).name();
    TLineReader<TagA>::ReadFromStream(AStream, APassword, AParams);
  }
  // Replaces the whole set of limits, so a caller starts from a default-constructed set and
  // changes just the fields it needs.
  void SetLimits(const TsSpreadsheetFormatLimitations& ALimits) { FLimitations = ALimits; }
};

// The writing counterpart of TProbeReader. It notes the concrete stream class before the line
// writer produces output, and opens the limits and the number format list to the tests.
class TProbeWriter : public TLineWriter<TagA> {
 public:
  using TLineWriter<TagA>::TLineWriter;
  std::string StreamType;
  bool LargePieces = false;

  bool WritesInLargePieces() const override { return LargePieces; }
  void WriteToStream(TStream& AStream, TsStreamParams AParams) override {
    StreamType = typeid(AStream).name();
    TLineWriter<TagA>::WriteToStream(AStream, AParams);
  }
  void SetLimits(const TsSpreadsheetFormatLimitations& ALimits) { FLimitations = ALimits; }
  // Hands out the writer's own list by reference, so that a test can put an entry in before
  // ListAllNumFormats runs and count the entries afterwards.
  TStringList& NumFormats() { return FNumFormatList; }
};

// A bare text format that relies on the base text conversions.
class TBareReader : public TsCustomSpreadReader {
 public:
  using TsCustomSpreadReader::TsCustomSpreadReader;
  void ReadBlank(TStream&) override {}
  void ReadBool(TStream&) override {}
  void ReadFormula(TStream&) override {}
  void ReadLabel(TStream&) override {}
  void ReadNumber(TStream&) override {}
};

class TBareWriter : public TsCustomSpreadWriter {
 public:
  using TsCustomSpreadWriter::TsCustomSpreadWriter;
  void WriteBlank(TStream&, uint32_t, uint32_t, PCell) override {}
  void WriteBool(TStream&, uint32_t, uint32_t, bool, PCell) override {}
  void WriteDateTime(TStream&, uint32_t, uint32_t, double, PCell) override {}
  void WriteError(TStream&, uint32_t, uint32_t, TsErrorValue, PCell) override {}
  void WriteLabel(TStream&, uint32_t, uint32_t, std::string_view, PCell) override {}
  void WriteNumber(TStream&, uint32_t, uint32_t, double, PCell) override {}
};

// Only the full four bytes PK 03 04 at the start lead to rejection. Content that is empty, stops
// after three bytes or differs in the fourth byte is accepted.
TEST(ReaderWriterBase, ContentCheckRejectsOnlyZipSignatures) {
  struct Case {
    std::string Content;
    bool Accepted;
  };
  // The escape \x04 ends before "rest" because r is not a hex digit. Text beginning with a digit
  // or a letter from a to f would become part of the escape and change the bytes under test.
  const Case cases[] = {
      {"", true}, {"PK\x03\x04rest", false}, {"PK\x03\x03", true}, {"PK\x03", true}, {"hello", true}};
  for (const Case& c : cases) {
    TMemoryStream stream(c.Content);
    EXPECT_EQ(TsCustomSpreadReader::CheckFileFormat(stream), c.Accepted) << c.Content;
  }
}

// Each kind of content must reach its own write method, so the sheet holds one cell of each kind.
// The first field of an output line names the method that ran, followed by row and column.
TEST(ReaderWriterBase, CellLoopDispatchesByContentAndAddsComments) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteNumber(0, 0, 1.5);
  sheet->WriteText(0, 1, "abc");
  sheet->WriteBoolValue(0, 2, true);
  sheet->WriteErrorValue(0, 3, errDivideByZero);
  sheet->WriteDateTime(0, 4, 45000.25);
  sheet->WriteBlank(0u, 5u);
  const PCell formula = sheet->WriteFormulaAt(1, 0, "A1*2");
  // A formula cell with a value writes the formula only.
  book.LockFormulas();
  // The lock keeps the formula in place while its result is stored. Without it WriteNumber would
  // drop the formula, and the cell would come out as a number line.
  sheet->WriteNumber(formula, 3);
  book.UnlockFormulas();
  sheet->WriteCommentAt(1, 0, "note");

  TProbeWriter writer(&book);
  TMemoryStream out;
  writer.WriteCellsToStream(out, sheet->Cells());
  // The cell at row 1 gives an f line and no n line for its value 3, and its comment follows right
  // after it.
  EXPECT_EQ(out.DataString(),
            "n\t0\t0\t1.5\n"
            "s\t0\t1\tabc\n"
            "b\t0\t2\t1\n"
            "e\t0\t3\t2\n"
            "d\t0\t4\t45000.25\n"
            "blank\t0\t5\n"
            "f\t1\t0\tA1*2\n"
            "comment\t1\t0\tnote\n");
}

// Too many rows or columns are only logged in the workbook, so writing can go on, whereas a sheet
// name over the limit raises an exception.
TEST(ReaderWriterBase, LimitsCheckLogsRowsAndColumnsAndStopsAtLongSheetNames) {
  struct Case {
    uint32_t LastRow;
    uint32_t LastCol;
    const char* Log;
  };
  // Indexes count from zero: last row 65535 means 65536 rows and still fits, while last row 65536
  // means 65537 rows and is reported. The same holds for columns 255 and 256.
  const Case cases[] = {
      {65535, 255, ""},
      {65536, 0,
       "This workbook contains 65537 rows, but the selected file format does not support more than 65536 "
       "rows."},
      {0, 256,
       "This workbook contains 257 columns, but the selected file format does not support more than 256 "
       "columns."},
  };
  for (const Case& c : cases) {
    // A new workbook for each case keeps the log of one case out of the comparison for the next.
    TsWorkbook book;
    book.AddWorksheet("S")->WriteNumber(c.LastRow, c.LastCol, 1);
    TProbeWriter writer(&book);
    writer.CheckLimitations();
    EXPECT_EQ(book.GetErrorMsg(), c.Log);
  }
  // A column past the last that has a width alone loses no cell, and the line says so.
  {
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("S");
    sheet->WriteNumber(0, 255, 1);
    // Column 300 has a width record but no cell, and the last cell sits in column 255, the last
    // one that fits. The message therefore speaks of formats and widths rather than of too many
    // columns.
    sheet->WriteColWidth(300, 30, suMillimeters);
    TProbeWriter writer(&book);
    writer.CheckLimitations();
    EXPECT_EQ(
        book.GetErrorMsg(),
        "The formats and widths of the columns past the 256 columns that this file format holds are left "
        "out; no cell lies there.");
  }

  TsSpreadsheetFormatLimitations limits;
  limits.MaxSheetNameLength = 31;
  TsWorkbook book;
  book.AddWorksheet(std::string(31, 'a'));
  std::string wide;
  // Each pass adds one character of two UTF-8 bytes, so the name has 31 characters in 62 bytes. It
  // passes only if the length is counted in characters.
  for (int i = 0; i < 31; ++i) wide += "\xc3\xa9";
  book.AddWorksheet(wide);
  TProbeWriter writer(&book);
  writer.SetLimits(limits);
  EXPECT_NO_THROW(writer.CheckLimitations());
  // The workbook itself takes the name of 32 characters; the error comes when the writer compares
  // it with the limit of its format.
  book.AddWorksheet(std::string(32, 'b'));
  EXPECT_EQ(RaisedMessage([&] { writer.CheckLimitations(); }),
            "File cannot be written because the name of worksheet \"" + std::string(32, 'b') +
                "\" is too long (max 31 characters).");
}

TEST(ReaderWriterBase, PasswordCheckByEncryptionAndDecryptionSupport) {
  struct Case {
    bool Encrypted;
    bool Decrypts;
    std::string Password;
    std::string Queried;
    const char* Message;
    std::string PasswordAfter;
  };
  // The handler is asked only for an encrypted stream, a reader that can decrypt and an empty
  // password. In the last case it would answer "asked", but the password "given" is already there
  // and stays.
  const Case cases[] = {
      {false, false, "", "", "(nothing raised)", ""},
      {true, false, "pw", "", "File is encrypted.", "pw"},
      {true, true, "", "", "Password required to open this workbook.", ""},
      {true, true, "", "asked", "(nothing raised)", "asked"},
      {true, true, "given", "asked", "(nothing raised)", "given"},
  };
  for (const Case& c : cases) {
    TsWorkbook book;
    // No handler is installed when the case has no answer, so the third case covers a workbook
    // that cannot ask for a password at all.
    if (!c.Queried.empty()) book.OnQueryPassword = [&] { return c.Queried; };
    TProbeReader reader(&book);
    reader.Encrypted = c.Encrypted;
    reader.Decrypts = c.Decrypts;
    TMemoryStream stream("x");
    // CheckPassword may fill in the password through its reference, so it gets a copy, which is
    // compared with PasswordAfter even when the call raised.
    std::string password = c.Password;
    EXPECT_EQ(RaisedMessage([&] { reader.CheckPassword(stream, password); }), c.Message);
    EXPECT_EQ(password, c.PasswordAfter);
  }
  TsWorkbook book;
  TProbeReader reader(&book);
  reader.Encrypted = reader.Decrypts = true;
  TMemoryStream stream("x");
  std::string none;
  // Repeats the case without password and handler to check the exception class, since the table
  // compares the message alone.
  EXPECT_THROW(reader.CheckPassword(stream, none), ERoDadovediradPasswordError);
}

// The bare classes supply handlers for single cells but none for lines of text. Reading or writing
// a whole stream then ends in the base class, which raises the message for an unsupported format.
TEST(ReaderWriterBase, TextBasesWithoutLineHandlersRaiseUnsupported) {
  TsWorkbook book;
  TBareReader reader(&book);
  TMemoryStream in("a\nb\n");
  EXPECT_EQ(RaisedMessage([&] { reader.ReadFromStream(in, "", {}); }),
            "Tried to read a spreadsheet using an unsupported format");
  TBareWriter writer(&book);
  TMemoryStream out;
  EXPECT_EQ(RaisedMessage([&] { writer.WriteToStream(out, {}); }),
            "Tried to write a spreadsheet using an unsupported format");
}

TEST(ReaderWriterBase, SheetDimensionsAreClampedToTheLimits) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  TProbeWriter writer(&book);
  // Starting at 9 shows that the call really sets all four results to 0 for a sheet without cells.
  uint32_t r1 = 9, r2 = 9, c1 = 9, c2 = 9;
  writer.GetSheetDimensions(sheet, r1, r2, c1, c2);
  EXPECT_EQ((std::vector<uint32_t>{r1, r2, c1, c2}), (std::vector<uint32_t>{0, 0, 0, 0}));

  sheet->WriteNumber(3, 2, 1);
  sheet->WriteNumber(70000, 300, 1);
  writer.GetSheetDimensions(sheet, r1, r2, c1, c2);
  // The first row and column come from the cell at 3, 2. The last ones would be 70000 and 300, and
  // are cut to 65535 and 255, the highest indexes within the limits.
  EXPECT_EQ((std::vector<uint32_t>{r1, r2, c1, c2}), (std::vector<uint32_t>{3, 65535, 2, 255}));

  // In virtual mode the declared counts replace the cells: 10 rows and 4 columns give 0 to 9 and 0
  // to 3, although the cells written above are still there.
  book.SetOptions(book.Options() + TsWorkbookOptions{boVirtualMode});
  sheet->SetVirtualRowCount(10);
  sheet->SetVirtualColCount(4);
  writer.GetSheetDimensions(sheet, r1, r2, c1, c2);
  EXPECT_EQ((std::vector<uint32_t>{r1, r2, c1, c2}), (std::vector<uint32_t>{0, 9, 0, 3}));
}

TEST(ReaderWriterBase, NumberFormatListHoldsEachTextOnceIgnoringCase) {
  TsWorkbook book;
  book.AddNumberFormat("0.00");
  book.AddNumberFormat("dd/mm/yyyy");
  TProbeWriter writer(&book);
  // Entered before the workbook's formats are collected, so its spelling in capitals stays at
  // index 0 and the workbook's "dd/mm/yyyy" must not be added beside it.
  writer.NumFormats().Add("DD/MM/YYYY");
  writer.ListAllNumFormats();
  EXPECT_EQ(writer.FindNumFormatInList("dd/mm/yyyy"), 0);
  // Only a lower bound is checked, because the position depends on which other formats the
  // workbook has.
  EXPECT_GE(writer.FindNumFormatInList("0.00"), 1);
  EXPECT_EQ(writer.FindNumFormatInList("0.000"), -1);
  const int32_t count = writer.NumFormats().Count();
  // A second pass finds every text already in the list, so the count must not grow.
  writer.ListAllNumFormats();
  EXPECT_EQ(writer.NumFormats().Count(), count);
}

// When all row records share one height, that height becomes the sheet's default and the records
// are removed. Rows then look the same as before, but need no records.
TEST(ReaderWriterBase, EqualRowHeightsBecomeTheDefault) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  for (uint32_t r = 0; r < 10; ++r) sheet->WriteRowHeight(r, 20, suPoints);
  sheet->WriteNumber(9, 0, 1);
  TProbeReader reader(&book);
  reader.UnifyRowHeights(sheet);
  EXPECT_EQ(sheet->Rows().Count(), 0);
  EXPECT_NEAR(sheet->ReadDefaultRowHeight(suPoints), 20, 1e-3);

  // One height that differs keeps every record.
  TsWorksheet* mixed = book.AddWorksheet("M");
  for (uint32_t r = 0; r < 3; ++r) mixed->WriteRowHeight(r, r == 1 ? 22 : 20, suPoints);
  reader.UnifyRowHeights(mixed);
  EXPECT_EQ(mixed->Rows().Count(), 3);
}

TEST(ReaderWriterBase, ColumnRecordsKeepTheDefaultWidthOfTheColumnsBetweenThem) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteDefaultColWidth(20, suMillimeters);
  // Both records say 30, yet columns 0, 2 and 4 have none and show the default of 20. Making 30
  // the default would widen those columns, so nothing may change here.
  for (const uint32_t c : {1u, 3u}) sheet->WriteColWidth(c, 30, suMillimeters);
  TProbeReader reader(&book);
  reader.UnifyColWidths(sheet);
  EXPECT_NEAR(sheet->ReadDefaultColWidth(suMillimeters), 20, 1e-3);
  EXPECT_EQ(sheet->Cols().Count(), 2);
  for (const uint32_t c : {0u, 2u, 4u}) EXPECT_NEAR(sheet->GetColWidth(c, suMillimeters), 20, 1e-3) << c;
  for (const uint32_t c : {1u, 3u}) EXPECT_NEAR(sheet->GetColWidth(c, suMillimeters), 30, 1e-3) << c;

  // A record for every column: the trailing run of equal, empty columns takes
  // the default over, and a record that showed the old default keeps it.
  TsWorksheet* full = book.AddWorksheet("F");
  full->WriteDefaultColWidth(20, suMillimeters);
  TsSpreadsheetFormatLimitations limits;
  // With a limit of five columns, the records for columns 0 to 4 cover the full width of the
  // format, so no column in range depends on the old default.
  limits.MaxColCount = 5;
  reader.SetLimits(limits);
  full->WriteColWidth(0, 10, suMillimeters);
  // This record shows the default of 20 rather than a width of its own. Once the default becomes
  // 12 it must still show 20.
  full->WriteColWidth(1, 20, suMillimeters, cwtDefault);
  full->WriteColWidth(2, 12, suMillimeters);
  full->WriteColWidth(3, 12, suMillimeters);
  full->WriteColWidth(4, 12, suMillimeters);
  // The cell makes column 2 a used one, so its record stays although its width equals the new
  // default. Only the records of columns 3 and 4 go, which leaves three.
  full->WriteNumber(5, 2, 1);
  reader.UnifyColWidths(full);
  ASSERT_EQ(full->Cols().Count(), 3);
  EXPECT_EQ(full->Cols().Last()->Col, 2u);
  EXPECT_NEAR(full->ReadDefaultColWidth(suMillimeters), 12, 1e-3);
  // Column 5 never had a record, so it follows the default from 20 to 12.
  const float widths[] = {10, 20, 12, 12, 12, 12};
  for (uint32_t c = 0; c < 6; ++c) EXPECT_NEAR(full->GetColWidth(c, suMillimeters), widths[c], 1e-3) << c;
}

// Without options the data goes through memory; boFileStream and boBufStream choose other streams,
// and the file stream wins when both are set. The file's content must be the same whichever is
// used.
TEST(ReaderWriterBase, StreamKindFollowsTheWorkbookOptions) {
  testing::ScratchDir dir;
  struct Case {
    TsWorkbookOptions Options;
    std::string Expected;
    bool LargePieces = false;
    // Takes over Expected unless a case names its own value, which only the cases with large
    // pieces need: the reader has no such setting and keeps following the options.
    std::string ReaderExpected = Expected;
  };
  // A writer that hands out large pieces itself writes into the file whatever the options say.
  const Case cases[] = {
      {{}, typeid(TMemoryStream).name()},
      {{boFileStream}, typeid(TFileStream).name()},
      {{boBufStream}, typeid(TBufStream).name()},
      {{boFileStream, boBufStream}, typeid(TFileStream).name()},
      {{}, typeid(TFileStream).name(), true, typeid(TMemoryStream).name()},
      {{boBufStream}, typeid(TFileStream).name(), true, typeid(TBufStream).name()},
  };
  const std::string file = dir.File("a.lna");
  for (const Case& c : cases) {
    TsWorkbook book;
    book.SetOptions(c.Options);
    book.AddWorksheet("S")->WriteNumber(0, 0, 7);
    TProbeWriter writer(&book);
    writer.LargePieces = c.LargePieces;
    // Every case writes to the same path, so from the second case on the file exists and its old
    // content has to be replaced.
    writer.WriteToFile(file, true, {});
    EXPECT_EQ(writer.StreamType, c.Expected);
    EXPECT_EQ(testing::FileContent(file), "LINES-A\nsheet\tS\nactive\t0\t0\nn\t0\t0\t7\n");

    TsWorkbook back;
    back.SetOptions(c.Options);
    TProbeReader reader(&back);
    reader.ReadFromFile(file, "", {});
    EXPECT_EQ(reader.StreamType, c.ReaderExpected);
    // Stops the test here if no sheet was read, because the next line dereferences the first one.
    ASSERT_EQ(back.GetWorksheetCount(), 1);
    EXPECT_EQ(back.GetFirstWorksheet()->ReadAsNumberAt(0, 0), 7);
  }
}

}  // namespace
}  // namespace celvane
