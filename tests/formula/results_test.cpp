/*
 * Checks the helpers that turn one formula argument into a number, text, boolean, date, error or
 * cell, and those that build results from values or reference text. An argument either carries its
 * value itself or points to a cell, and the two can be read differently: text in a cell follows
 * the workbook's number settings, text passed directly follows the process defaults. Blank,
 * missing and unreadable arguments have fixed fallbacks such as 0, NaN or an empty string.
 * ArgsToFloatArray gathers numbers from whole argument lists and ranges, with an error code and a
 * text flag beside the data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "formula/dozExprParser.h"
#include "formula/dozExprResults.h"
#include "model/roDadovedirad.h"
#include "tests/support/CellValues.h"

namespace celvane {
namespace {

// Sheet1 holds one cell of every kind; the workbook reads numbers with a
// decimal comma, the process default with a point, so each test shows which
// of the two settings a helper used.
class ResultsFixture : public ::testing::Test {
 public:
  // This fills row 1 with one sample of each kind, which the tests address by zero-based row and
  // column: Ref(0, 6) is G1. Changing a sample changes the expected values in several tables
  // below.
  ResultsFixture() : FDefaults(PointSettings()) {
    TFormatSettings& fs = book.FormatSettings();
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    fs.ShortDateFormat = "yyyy-mm-dd";
    fs.DateSeparator = '-';
    fs.LongTimeFormat = "hh:nn:ss";
    sheet = book.AddWorksheet("Sheet1");
    sheet2 = book.AddWorksheet("Sheet2");
    Number(sheet, 0, 0, 1.5);             // A1
    Text(sheet, 0, 1, "1,5");             // B1
    Text(sheet, 0, 2, "12");              // C1
    Text(sheet, 0, 3, "x");               // D1
    // E1 holds an empty text, while K1 further down is a cell with no content. Both count as
    // empty, but only E1 counts as text.
    Text(sheet, 0, 4, "");                // E1
    Bool(sheet, 0, 5, true);              // F1
    Error(sheet, 0, 6, errDivideByZero);  // G1
    DateTime(sheet, 0, 7, 45000);         // H1: 2023-03-15
    DateTime(sheet, 0, 8, 0.5);           // I1: 12:00
    DateTime(sheet, 0, 9, 45000.25);      // J1
    sheet->GetCell(0, 10);                // K1: empty, formatted
    Number(sheet, 0, 11, 1e20);           // L1
    Number(sheet, 0, 12, -2.7);           // M1
    Number(sheet2, 0, 0, 42);             // Sheet2!A1
  }

  // Static, because the constructor calls it to build the first member, before the rest of the
  // fixture exists.
  static TFormatSettings PointSettings() {
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ',';
    return fs;
  }

  static PCell Number(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, double AValue) {
    return testing::PutNumber(ASheet, ARow, ACol, AValue);
  }
  static void Text(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText) {
    testing::PutText(ASheet, ARow, ACol, AText);
  }
  static void Bool(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, bool AValue) {
    testing::PutBool(ASheet, ARow, ACol, AValue);
  }
  static void Error(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, TsErrorValue AValue) {
    testing::PutError(ASheet, ARow, ACol, AValue);
  }
  static void DateTime(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, double AValue) {
    testing::PutDateTime(ASheet, ARow, ACol, AValue);
  }

  // CellResult leaves the worksheet unset, and the helpers need it to find the cell. The cell need
  // not exist: Ref(50, 50) serves as a reference to nothing.
  TsExpressionResult Ref(uint32_t ARow, uint32_t ACol) const {
    TsExpressionResult r = CellResult(ARow, ACol);
    r.Worksheet = sheet;
    return r;
  }
  // A hyperlink result keeps its target and its label in one string, parted by |#@#|, and the
  // helpers read the label.
  static TsExpressionResult Hyperlink(const std::string& AText) {
    TsExpressionResult r = StringResult(AText);
    r.ResultType = rtHyperlink;
    return r;
  }
  // Sets the type and nothing else, for kinds such as rtMissingArg that carry no value.
  static TsExpressionResult OfType(TsResultType AType) {
    TsExpressionResult r;
    r.ResultType = AType;
    return r;
  }

  // Declared ahead of the workbook, so the point settings are in force before the workbook is
  // built and last until it has been destroyed.
  TDefaultFormatSettingsScope FDefaults;
  TsWorkbook book;
  TsWorksheet* sheet;
  TsWorksheet* sheet2;
};

struct TFloatCase {
  const char* Name;
  // A function rather than a value, so that a row can refer to the sheets of the fixture running
  // the test.
  std::function<TsExpressionResult(const ResultsFixture&)> Arg;
  double Float;       // ArgToFloat; NaN compares as NaN
  double FloatOrNaN;  // ArgToFloatOrNaN
};

// NaN is not equal to itself, so an expected NaN needs a test of its own.
void ExpectSame(double AExpected, double AActual, const char* AName) {
  if (std::isnan(AExpected))
    EXPECT_TRUE(std::isnan(AActual)) << AName << " gave " << AActual;
  else
    EXPECT_DOUBLE_EQ(AExpected, AActual) << AName;
}

// ArgToFloat takes booleans as 1 or 0 and blanks as 0, while ArgToFloatOrNaN turns both into NaN,
// which lets a caller leave them out. The text "1,5" shows the two settings: passed directly it is
// no number under the decimal point, but in B1 the workbook's comma makes it 1.5. A range is not
// reduced to its first cell and counts as a blank.
TEST_F(ResultsFixture, NumberViewsOfEveryArgumentKind) {
  const double NaN = std::nan("");
  using F = const ResultsFixture&;
  const std::vector<TFloatCase> cases = {
      {"true", [](F) { return BooleanResult(true); }, 1, NaN},
      {"integer", [](F) { return IntegerResult(-7); }, -7, -7},
      {"float", [](F) { return FloatResult(2.25); }, 2.25, 2.25},
      {"date", [](F) { return DateTimeResult(45000.5); }, 45000.5, 45000.5},
      {"text with point", [](F) { return StringResult("2.5"); }, 2.5, 2.5},
      {"text with comma", [](F) { return StringResult("1,5"); }, NaN, NaN},
      {"empty text", [](F) { return StringResult(""); }, NaN, NaN},
      {"hyperlink", [](F) { return Hyperlink("http://a|#@#|3.5"); }, 3.5, 3.5},
      {"error", [](F) { return ErrorResult(errOverflow); }, NaN, NaN},
      {"empty", [](F) { return EmptyResult(); }, 0, NaN},
      {"missing arg", [](F) { return OfType(rtMissingArg); }, 0, NaN},
      {"range", [](F f) { return CellRangeResult(f.sheet, 0, 0, 0, 0, 1, 1); }, 0, NaN},
      {"number cell", [](F f) { return f.Ref(0, 0); }, 1.5, 1.5},
      {"text cell, workbook comma", [](F f) { return f.Ref(0, 1); }, 1.5, 1.5},
      {"text cell, no number", [](F f) { return f.Ref(0, 3); }, NaN, NaN},
      {"boolean cell", [](F f) { return f.Ref(0, 5); }, 1, NaN},
      {"error cell", [](F f) { return f.Ref(0, 6); }, NaN, NaN},
      {"date cell", [](F f) { return f.Ref(0, 7); }, 45000, 45000},
      {"formatted empty cell", [](F f) { return f.Ref(0, 10); }, 0, NaN},
      {"no cell", [](F f) { return f.Ref(50, 50); }, 0, NaN},
  };
  for (const TFloatCase& c : cases) {
    const TsExpressionResult arg = c.Arg(*this);
    ExpectSame(c.Float, ArgToFloat(arg), c.Name);
    ExpectSame(c.FloatOrNaN, ArgToFloatOrNaN(arg), c.Name);
  }
}

// Numbers lose their fraction, so -2.7 becomes -2 and not -3. Text is stricter: it must be a whole
// number as it stands, so "4.5" gives 0 and not 4.
TEST_F(ResultsFixture, IntegerViewTruncatesTowardZero) {
  const std::vector<std::pair<TsExpressionResult, int32_t>> cases = {
      {FloatResult(-2.7), -2},
      {FloatResult(3.99), 3},
      {DateTimeResult(45000.75), 45000},
      {BooleanResult(true), 1},
      {StringResult("42"), 42},
      {StringResult("4.5"), 0},
      {Hyperlink("t|#@#|17"), 17},
      {Ref(0, 12), -2},  // -2.7 in a cell
      {Ref(0, 2), 12},   // text "12"
      {Ref(0, 1), 0},    // text "1,5" is no whole number
      {Ref(0, 5), 1},
      {Ref(0, 6), 0},
      {EmptyResult(), 0},
  };
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(cases[i].second, ArgToInt(cases[i].first)) << "case " << i;

  // An integer keeps its low 32 bits: 5000000000 - 2^32.
  TsExpressionResult big = IntegerResult(0);
  big.IntegerValue = 5000000000;
  EXPECT_EQ(705032704, ArgToInt(big));
  // What no integer can hold gives 0 instead of undefined behaviour.
  EXPECT_EQ(0, ArgToInt(FloatResult(1e300)));
  // Infinity is handled like 1e300, since converting either to an integer is undefined in C++.
  EXPECT_EQ(0, ArgToInt(FloatResult(INFINITY)));
}

// Number cells are written with a point even though the workbook uses a comma; its settings shape
// the dates instead. The date value decides which parts appear: 45000 has no fraction and shows
// the date, 0.5 has no whole days and shows the time, and 45000.25 shows both, a quarter of a day
// being 06:00. Errors and blanks give an empty text.
TEST_F(ResultsFixture, TextViewOfEveryArgumentKind) {
  const std::vector<std::pair<TsExpressionResult, std::string>> cases = {
      {BooleanResult(true), "1"},
      {BooleanResult(false), "0"},
      {IntegerResult(-12), "-12"},
      {FloatResult(2.5), "2.5"},
      {FloatResult(1e20), "1E20"},
      {StringResult("abc"), "abc"},
      {Hyperlink("http://x.org|#@#|Show me"), "Show me"},
      {Hyperlink("http://x.org"), "http://x.org"},
      {ErrorResult(errWrongType), ""},
      {Ref(0, 0), "1.5"},
      {Ref(0, 11), "1E020"},  // number cells use "%g"
      {Ref(0, 1), "1,5"},
      {Ref(0, 5), "1"},
      {Ref(0, 6), ""},
      {Ref(0, 7), "2023-03-15"},
      {Ref(0, 8), "12:00:00"},
      {Ref(0, 9), "2023-03-15 06:00:00"},
      {Ref(0, 10), ""},
      {Ref(50, 50), ""},
  };
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(cases[i].second, ArgToString(cases[i].first)) << "case " << i;
}

TEST_F(ResultsFixture, BooleanViewReadsTextOnlyInCells) {
  struct TCase {
    TsExpressionResult Arg;
    bool Loose;   // ABooleanOnly false
    bool Strict;  // ABooleanOnly true
  };
  // Starts as a reference to A1 and is then pointed at row index 5, where the text "1" has just
  // been put.
  TsExpressionResult textOne = Ref(0, 0);
  Text(sheet, 5, 0, "1");
  textOne.CellRow = 5;
  // In the loose reading any number other than 0 is true, and 0.5 is not cut down to 0 first. The
  // strict reading accepts booleans alone, whether passed directly or held in a cell.
  const std::vector<TCase> cases = {
      {StringResult("1"), false, false}, {BooleanResult(true), true, true},
      {IntegerResult(2), true, false},   {IntegerResult(0), false, false},
      {FloatResult(0.5), true, false},   {textOne, true, false},
      {Ref(0, 5), true, true},           {Ref(0, 3), false, false},
      {Ref(50, 50), false, false},       {ErrorResult(errArgError), false, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].Loose, ArgToBoolean(cases[i].Arg, false)) << "case " << i;
    EXPECT_EQ(cases[i].Strict, ArgToBoolean(cases[i].Arg, true)) << "case " << i;
  }
}

TEST_F(ResultsFixture, DateTimeViewReadsTextWithTheGivenSettings) {
  // A copy, so the changes below do not reach the process settings and the helper must use what it
  // is given.
  TFormatSettings fs = ExprFormatSettings();
  fs.ShortDateFormat = "mm/dd/yyyy";
  fs.DateSeparator = '/';
  fs.TimeSeparator = ':';
  EXPECT_DOUBLE_EQ(45000, ArgToDateTime(StringResult("03/15/2023"), fs));
  // Six hours are 6/24 = 0.25 of a day, and a time without a date has no whole days.
  EXPECT_DOUBLE_EQ(0.25, ArgToDateTime(StringResult("06:00"), fs));
  EXPECT_TRUE(std::isnan(ArgToDateTime(StringResult("soon"), fs)));

  EXPECT_DOUBLE_EQ(45000, ArgToDateTime(Ref(0, 7), fs));
  EXPECT_DOUBLE_EQ(0, ArgToDateTime(Ref(0, 0), fs));  // a number cell is no date
  EXPECT_DOUBLE_EQ(1, ArgToDateTime(BooleanResult(true), fs));
  EXPECT_DOUBLE_EQ(3, ArgToDateTime(IntegerResult(3), fs));
}

// ArgIsError writes to its output only when it finds an error, so a caller can pass its own result
// and return at once on true. Text that merely looks like an error code is not one.
TEST_F(ResultsFixture, ErrorsArePassedOnFromValuesAndCells) {
  TsExpressionResult out = StringResult("untouched");
  EXPECT_TRUE(ArgIsError(ErrorResult(errArgError), out));
  EXPECT_EQ(rtError, out.ResultType);
  EXPECT_EQ(errArgError, out.ErrorValue);
  EXPECT_TRUE(ArgIsError(Ref(0, 6), out));
  EXPECT_EQ(errDivideByZero, out.ErrorValue);

  // The calls above have overwritten the variable, so it is set again before testing that nothing
  // is written.
  out = StringResult("untouched");
  EXPECT_FALSE(ArgIsError(Ref(0, 0), out));
  EXPECT_FALSE(ArgIsError(StringResult("#N/A"), out));
  EXPECT_EQ("untouched", out.StringValue);

  EXPECT_EQ(errDivideByZero, ArgToErrorValue(Ref(0, 6)));
  EXPECT_EQ(errOverflow, ArgToErrorValue(ErrorResult(errOverflow)));
  EXPECT_EQ(errOK, ArgToErrorValue(Ref(0, 0)));
}

// Emptiness and being text are separate questions: an empty string answers yes to both. The number
// 0 is not empty, and neither is a missing argument, which has a type of its own.
TEST_F(ResultsFixture, EmptyAndTextTests) {
  struct TCase {
    TsExpressionResult Arg;
    bool Empty;
    bool IsString;
  };
  const std::vector<TCase> cases = {
      {EmptyResult(), true, false},     {StringResult(""), true, true},
      {StringResult("a"), false, true}, {IntegerResult(0), false, false},
      {Ref(50, 50), true, false},       {Ref(0, 10), true, false},
      {Ref(0, 4), true, true},          {Ref(0, 3), false, true},
      {Ref(0, 0), false, false},        {OfType(rtMissingArg), false, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].Empty, ArgIsEmpty(cases[i].Arg)) << "case " << i;
    EXPECT_EQ(cases[i].IsString, ArgIsString(cases[i].Arg)) << "case " << i;
  }
}

TEST_F(ResultsFixture, CellOfAnotherSheetIsFoundByName) {
  // The reference still points to Sheet1, where A1 is 1.5, so 42 proves that the sheet name takes
  // precedence over the worksheet pointer.
  TsExpressionResult arg = Ref(0, 0);
  arg.CellSheetName = "sheet2";  // sheet names match without regard to case
  EXPECT_EQ(sheet2->FindCell(0, 0), ArgToCell(arg));
  EXPECT_DOUBLE_EQ(42, ArgToFloat(arg));

  // An unknown sheet name does not fall back to the worksheet in the reference. The cell is simply
  // not found and reads as 0.
  arg.CellSheetName = "NoSuchSheet";
  EXPECT_EQ(nullptr, ArgToCell(arg));
  EXPECT_DOUBLE_EQ(0, ArgToFloat(arg));

  // A long sheet name is kept whole, so the reference still finds its sheet.
  const std::string longName = "A sheet whose name is longer than thirty-two characters";
  TsWorksheet* longSheet = book.AddWorksheet(longName);
  Number(longSheet, 2, 2, 7);
  // Sheet1 has nothing at this position, so 7 can only come from the sheet with the long name.
  TsExpressionResult longRef = Ref(2, 2);
  longRef.CellSheetName = longName;
  EXPECT_DOUBLE_EQ(7, ArgToFloat(longRef));

  EXPECT_EQ(nullptr, ArgToCell(IntegerResult(1)));
}

TEST_F(ResultsFixture, FloatArrayFromRangeSkipsWhatIsNoNumber) {
  // A3 = 1, B3 empty but formatted, C3 = TRUE, D3 = "x", E3 = "2.5"
  Number(sheet, 2, 0, 1);
  sheet->GetCell(2, 1)->FormatIndex = 1;
  Bool(sheet, 2, 2, true);
  Text(sheet, 2, 3, "x");
  Text(sheet, 2, 4, "2.5");
  TsExprFloatArray data;
  // Both outputs start with wrong values, to show that the call resets them even when nothing went
  // wrong.
  TsErrorValue err = errWrongName;
  bool hadText = true;
  ArgsToFloatArray({CellRangeResult(sheet, 0, 0, 2, 0, 2, 4)}, true, data, err, hadText);
  EXPECT_EQ((TsExprFloatArray{1, 2.5}), data);
  EXPECT_EQ(errOK, err);
  EXPECT_FALSE(hadText);  // text cells do not count as text arguments

  // The error takes the place of the blank in B3. With the flag true it empties the array,
  // although A3 had already supplied a number; with the flag false the cell is passed over like
  // any other that is no number.
  Error(sheet, 2, 1, errOverflow);
  ArgsToFloatArray({CellRangeResult(sheet, 0, 0, 2, 0, 2, 4)}, true, data, err, hadText);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(errOverflow, err);
  ArgsToFloatArray({CellRangeResult(sheet, 0, 0, 2, 0, 2, 4)}, false, data, err, hadText);
  EXPECT_EQ((TsExprFloatArray{1, 2.5}), data);
  EXPECT_EQ(errOK, err);
}

// A boolean passed directly counts as 1, while the boolean in F1 is left out. Without the error
// flag the error, "abc" and the empty argument are dropped too, leaving 1, 2, 3.5, 1.5 and 4.
TEST_F(ResultsFixture, FloatArrayFromValuesAndTexts) {
  TsExprFloatArray data;
  TsErrorValue err;
  bool hadText;
  const TsExprParameterArray args = {
      BooleanResult(true), IntegerResult(2), StringResult("3.5"), Ref(0, 0),        ErrorResult(errArgError),
      StringResult("abc"), Ref(0, 5),        EmptyResult(),       DateTimeResult(4)};
  ArgsToFloatArray(args, false, data, err, hadText);
  EXPECT_EQ((TsExprFloatArray{1, 2, 3.5, 1.5, 4}), data);
  EXPECT_TRUE(hadText);
  EXPECT_EQ(errOK, err);

  // The error argument stands before "abc", and its own code is the one reported. In the next call
  // there is no error argument, so the unreadable text itself gives errWrongType.
  ArgsToFloatArray(args, true, data, err, hadText);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(errArgError, err);

  ArgsToFloatArray({IntegerResult(1), StringResult("abc")}, true, data, err, hadText);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(errWrongType, err);
}

// The order of the results matters as well as their number: 0 to 299 from the first sheet must
// come before 1000 to 1299 from the second.
TEST_F(ResultsFixture, FloatArrayWalksSheetsRowsAndManyCells) {
  // 300 numbers in column Z of both sheets: more than two growth steps.
  TsExprFloatArray expected;
  for (TsWorksheet* s : {sheet, sheet2})
    for (uint32_t row = 0; row < 300; ++row) {
      Number(s, row, 25, row + (s == sheet2 ? 1000 : 0));
      expected.push_back(row + (s == sheet2 ? 1000 : 0));
    }
  TsExprFloatArray data;
  TsErrorValue err;
  bool hadText;
  ArgsToFloatArray({CellRangeResult(sheet, 0, 1, 0, 25, 299, 25)}, true, data, err, hadText);
  EXPECT_EQ(expected, data);

  // Sheet indexes that name no sheet are skipped.
  ArgsToFloatArray({CellRangeResult(sheet, 1, 7, 0, 25, 1, 25)}, true, data, err, hadText);
  EXPECT_EQ((TsExprFloatArray{1000, 1001}), data);
  ArgsToFloatArray({CellRangeResult(sheet, -3, -1, 0, 25, 1, 25)}, true, data, err, hadText);
  EXPECT_TRUE(data.empty());

  // Within the rectangle, row by row, left to right.
  Number(sheet, 0, 24, -1);
  Number(sheet, 0, 26, 99);  // right of the rectangle
  Number(sheet, 1, 3, 98);   // left of it
  // Columns Y and Z over two rows: Y1 is -1, Z1 is 0, Y2 does not exist and Z2 is 1.
  ArgsToFloatArray({CellRangeResult(sheet, 0, 0, 0, 24, 1, 25)}, true, data, err, hadText);
  EXPECT_EQ((TsExprFloatArray{-1, 0, 1}), data);
}

// NaN cannot leave FloatResult as a number: it becomes an error result, so formulas see
// errWrongType instead. Infinity stays a float.
TEST(ResultMakers, SetTypeAndValue) {
  const TsExpressionResult nan = FloatResult(std::nan(""));
  EXPECT_EQ(rtError, nan.ResultType);
  EXPECT_EQ(errWrongType, nan.ErrorValue);
  EXPECT_EQ(rtFloat, FloatResult(INFINITY).ResultType);

  const TsExpressionResult i = IntegerResult(-5);
  EXPECT_EQ(rtInteger, i.ResultType);
  EXPECT_EQ(-5, i.IntegerValue);
  EXPECT_EQ(rtEmpty, EmptyResult().ResultType);
  EXPECT_EQ(rtDateTime, DateTimeResult(1.5).ResultType);

  const TsExpressionResult c = CellResult(3, 4);
  EXPECT_EQ(rtCell, c.ResultType);
  EXPECT_EQ(nullptr, c.Worksheet);
  EXPECT_EQ(3u, c.CellRow);
  EXPECT_EQ(4u, c.CellCol);
  EXPECT_EQ("rtString", ResultTypeName(rtString));
  EXPECT_EQ("rtMissingArg", ResultTypeName(rtMissingArg));
}

// Rows and columns are stored from 0, so $C$10 becomes row 9, column 2, and the dollar signs leave
// no trace in these fields. Quotes around a sheet name are kept as part of it.
TEST(ResultMakers, CellFromText) {
  struct TCase {
    const char* Text;
    const char* Sheet;
    uint32_t Row;
    uint32_t Col;
  };
  const TCase cases[] = {{"B3", "", 2, 1},
                         {"$C$10", "", 9, 2},
                         {"Sheet2!B3", "Sheet2", 2, 1},
                         {"'My Sheet'!A1", "'My Sheet'", 0, 0}};
  for (const TCase& c : cases) {
    const TsExpressionResult r = CellResultFromText(c.Text);
    EXPECT_EQ(rtCell, r.ResultType) << c.Text;
    EXPECT_EQ(c.Sheet, r.CellSheetName) << c.Text;
    EXPECT_EQ(c.Row, r.CellRow) << c.Text;
    EXPECT_EQ(c.Col, r.CellCol) << c.Text;
  }
}

// Sheet names become indexes, and a text without one takes the index of the sheet passed in. An
// unknown name still gives a range, with -1 for both sheets, rather than an error;
// ArgsToFloatArray finds no cells under negative indexes. Only text that is no reference at all
// yields errIllegalRef.
TEST_F(ResultsFixture, CellRangeFromText) {
  struct TCase {
    const char* Text;
    int32_t Sheet1, Sheet2;
    uint32_t Row1, Col1, Row2, Col2;
  };
  const TCase cases[] = {
      {"A1:B5", 0, 0, 0, 0, 4, 1},
      {"Sheet2!C3:D4", 1, 1, 2, 2, 3, 3},
      {"Sheet1:Sheet2!A1:B2", 0, 1, 0, 0, 1, 1},
      {"B2", 0, 0, 1, 1, 1, 1},  // one cell is a one-cell block
      {"Nowhere!A1:B2", -1, -1, 0, 0, 1, 1},
  };
  for (const TCase& c : cases) {
    const TsExpressionResult r = CellRangeResultFromText(sheet, c.Text);
    // Stops at a wrong type, because the range fields compared below have no meaning in an error
    // result.
    ASSERT_EQ(rtCellRange, r.ResultType) << c.Text;
    EXPECT_EQ(sheet, r.Worksheet);
    EXPECT_EQ(c.Sheet1, r.CellRange.Sheet1) << c.Text;
    EXPECT_EQ(c.Sheet2, r.CellRange.Sheet2) << c.Text;
    EXPECT_EQ(c.Row1, r.CellRange.Row1) << c.Text;
    EXPECT_EQ(c.Col1, r.CellRange.Col1) << c.Text;
    EXPECT_EQ(c.Row2, r.CellRange.Row2) << c.Text;
    EXPECT_EQ(c.Col2, r.CellRange.Col2) << c.Text;
  }
  const TsExpressionResult bad = CellRangeResultFromText(sheet, "not a range");
  EXPECT_EQ(rtError, bad.ResultType);
  EXPECT_EQ(errIllegalRef, bad.ErrorValue);
}

}  // namespace
}  // namespace celvane
