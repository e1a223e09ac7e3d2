// The Excel conversions every Excel format shares: serial dates, built-in
// number formats, code pages and paper sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "formats/biff/xlsbiff8.h"
#include "formats/biff/xlscommon_records.h"
#include "model/dozTypes.h"
#include "model/excel/xlscommon.h"
#include "runtime/Exceptions.h"
#include "runtime/Streams.h"

namespace celvane {
namespace {

// Each row is checked in both directions, so it must hold a pair that converts back to itself. In
// mode 1 the shift is 1462 days: 35064 + 1462 = 36526, and 36526 - 1462 = 35064 on the way back. 0
// and 0.75 carry no date and pass unshifted, while -1 gives 1461.
TEST(ExcelDates, SerialsOfBothSystems) {
  struct Case {
    double Serial;
    int32_t Mode;
    double Date;
  };
  const Case cases[] = {
      {1.5, 1, 1463.5},   // 1904 system: 1462 days later
      {0.75, 0, 0.75},    // a time stays a time
      {0.75, 1, 0.75},    //
      {0, 1, 0},          // midnight is a time too
      {-1, 1, 1461},      // negative dates are shifted
      {36526, 0, 36526},  // 1 January 2000 in the 1900 system
      {35064, 1, 36526},  // ... and in the 1904 system
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ConvertExcelDateTimeToDateTime(c.Serial, c.Mode), c.Date) << c.Serial << " " << c.Mode;
    EXPECT_DOUBLE_EQ(ConvertDateTimeToExcelDateTime(c.Date, c.Mode), c.Serial) << c.Date << " " << c.Mode;
  }
}

// EXPECT_STREQ compares the full text, so the blank after the last full stop counts and trimming
// it would fail here. The two directions word the message differently: one puts the function name
// in brackets, the other ends it with a colon.
TEST(ExcelDates, UnknownModeRaisesWithTheTrailingBlank) {
  try {
    ConvertExcelDateTimeToDateTime(100, 2);
    // Reached only when nothing was thrown. FAIL also returns from the test, so the second
    // direction is then not tried.
    FAIL();
  } catch (const ERoDadovedirad& e) {
    EXPECT_STREQ(
        e.what(),
        "[ConvertExcelDateTimeToDateTime] Unknown datemode 2. Please correct rodadovedirad source code. ");
  }
  try {
    ConvertDateTimeToExcelDateTime(100, -1);
    FAIL();
  } catch (const ERoDadovedirad& e) {
    EXPECT_STREQ(
        e.what(),
        "ConvertDateTimeToExcelDateTime: unknown datemode -1. Please correct rodadovedirad source code. ");
  }
}

TEST(ExcelDates, HostileSerialsPassThrough) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is equal to nothing, itself included, so the result needs isnan and not EXPECT_EQ.
  EXPECT_TRUE(std::isnan(ConvertExcelDateTimeToDateTime(nan, 1)));
  EXPECT_TRUE(std::isnan(ConvertDateTimeToExcelDateTime(nan, 1)));
  EXPECT_EQ(ConvertExcelDateTimeToDateTime(1e300, 0), 1e300);
  // Exact equality holds even with the 1904 shift: neighbouring doubles near 1e300 lie about 1e284
  // apart, so adding 1462 rounds back to the same value.
  EXPECT_EQ(ConvertExcelDateTimeToDateTime(1e300, 1), 1e300);
  EXPECT_TRUE(std::isinf(ConvertExcelDateTimeToDateTime(HUGE_VAL, 1)));
}

TEST(BuiltinBiffFormats, TableWithDefaultSettings) {
  TFormatSettings fs;
  TStringList list;
  // An entry already in the list; the count below proves that the table replaces it and is not
  // appended to it.
  list.Add("left over");
  AddBuiltinBiffFormats(list, fs, 163);
  // The last argument is an index and not a count: 163 gives the entries 0 to 163, which makes
  // 164.
  ASSERT_EQ(list.Count(), 164);
  struct Case {
    int32_t Index;
    const char* Text;
  };
  // In entry 13 the escaped question mark is a plain one; it breaks up a character sequence that
  // older C++ standards read as a trigraph for a backslash. The empty texts hold the places of
  // indexes without a format, so that each format stays at its own index.
  const Case cases[] = {{0, ""},
                        {1, "0"},
                        {4, "#,##0.00"},
                        {9, "0%"},
                        {11, "0.00E+00"},
                        {13, "# ?\?/??"},
                        {23, ""},
                        {36, ""},
                        {37, "_(#,##0_);(#,##0)"},
                        {40, "_(#,##0.00_);[Red](#,##0.00)"},
                        {42, "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
                        {43, "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)"},
                        {44, "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)"},
                        {15, "d-mmm-yy"},
                        {18, "h:mm AM/PM"},
                        {45, "mm:ss"},
                        {46, "[h]:mm:ss"},
                        {47, "mm:ss.0"},
                        {48, "##0.0E+0"},
                        {49, "@"},
                        {50, ""},
                        {163, ""}};
  for (const Case& c : cases) EXPECT_EQ(list[c.Index], c.Text) << c.Index;
  // The short date follows the settings.
  EXPECT_EQ(list[14], BuildDateTimeFormatString(nfShortDate, fs));
  // Entry 22 is entry 14 with a time added, so a changed short date format has to reach both.
  EXPECT_EQ(list[22], list[14] + " h:mm");
  // The expected text comes from the builder and the same settings, so the check holds whatever
  // layout they give a currency.
  EXPECT_EQ(list[8], BuildCurrencyFormatString(nfCurrencyRed, fs, 2, -1, -1, "?"));
  EXPECT_NE(list[5], list[7]);  // 0 and 2 decimals
}

TEST(BuiltinBiffFormats, CurrencyStringAndShortLists) {
  TFormatSettings fs;
  fs.CurrencyString = "\xE2\x82\xAC";  // the euro sign
  fs.ShortDateFormat = "dd.mm.yyyy";
  TStringList list;
  AddBuiltinBiffFormats(list, fs, 49);
  ASSERT_EQ(list.Count(), 50);
  EXPECT_EQ(list[41],
            "_(\"\xE2\x82\xAC\"* #,##0_);_(\"\xE2\x82\xAC\"* (#,##0);_(\"\xE2\x82\xAC\"* \"-\"_);_(@_)");
  // Only the presence of the sign is checked, not its place in the format.
  EXPECT_NE(list[5].find("\xE2\x82\xAC"), std::string::npos);
  EXPECT_EQ(list[14], "dd.mm.yyyy");
  // Below 49 the table is never cut short.
  AddBuiltinBiffFormats(list, fs, 10);
  // Asking for index 10 still gives the entries 0 to 49. The list held 50 entries from the call
  // before, so this count also shows that they were replaced and not doubled.
  EXPECT_EQ(list.Count(), 50);
}

TEST(ExcelNumFormatParser, TimeFormatsEndInAmPm) {
  TFormatSettings fs;
  // The minutes code nn comes out as mm, and the ampm marker as AM/PM.
  EXPECT_EQ(TsExcelNumFormatParser("hh:nn ampm", fs).GetFormatString(), "hh:mm AM/PM");
  EXPECT_EQ(TsExcelNumFormatParser("h:nn:ss AM/PM", fs).GetFormatString(), "h:mm:ss AM/PM");
  // Not a time format: nothing is changed or cut.
  EXPECT_EQ(TsExcelNumFormatParser("0.00;\"ampm\"", fs).GetFormatString(),
            TsNumFormatParser("0.00;\"ampm\"", fs).GetFormatString());
}

TEST(CodePages, ValuesAndNames) {
  struct Case {
    uint16_t Value;
    const char* Name;
  };
  const Case table[] = {{437, "cp437"},   {850, "cp850"},   {866, "cp866"},
                        {874, "cp874"},   {1200, "ucs2le"}, {1250, "cp1250"},
                        {1251, "cp1251"}, {1252, "cp1252"}, {1258, "cp1258"}};
  for (const Case& c : table) {
    // The outputs start with values that no row expects, here "x" and below 0, so a lookup that
    // reports success without storing a result fails.
    std::string name = "x";
    ASSERT_TRUE(CodePageNameOfValue(c.Value, name)) << c.Value;
    EXPECT_EQ(name, c.Name);
    uint16_t value = 0;
    ASSERT_TRUE(CodePageValueOfName(c.Name, value)) << c.Name;
    EXPECT_EQ(value, c.Value);
  }
  std::string name = "cp850";
  // 0x8001 is a second value for cp1252. It works in this direction only: the name cp1252 gives
  // 1252, as the table above checks.
  ASSERT_TRUE(CodePageNameOfValue(0x8001, name));
  EXPECT_EQ(name, "cp1252");
  // A value we do not convert leaves the name alone.
  for (uint16_t unknown : {0, 10001, 65001, 0xFFFF}) EXPECT_FALSE(CodePageNameOfValue(unknown, name));
  EXPECT_EQ(name, "cp1252");
  uint16_t value = 7;
  // The lookup minds the case: "CP1250" is refused although "cp1250" is in the table. A caller
  // with a name from outside has to lower it first.
  for (const char* unknown : {"utf8", "", "CP1250", "cp99999"})
    EXPECT_FALSE(CodePageValueOfName(unknown, value));
  EXPECT_EQ(value, 7);
}

// Sets one environment variable for its scope.
class TEnvScope {
 public:
  TEnvScope(const char* AName, const char* AValue) : FName(AName) {
    // The old value is copied before the variable is changed, because the pointer from getenv may
    // not survive a later setenv or unsetenv.
    if (const char* old = std::getenv(AName)) FOld = old;
    // A null value removes the variable, which is not the same as setting it to an empty text.
    if (AValue)
      ::setenv(AName, AValue, 1);
    else
      ::unsetenv(AName);
  }
  // Puts back the state found by the constructor: the old value, or no variable at all if there
  // was none.
  ~TEnvScope() {
    if (FOld)
      ::setenv(FName, FOld->c_str(), 1);
    else
      ::unsetenv(FName);
  }

 private:
  // Only the pointer is kept, so the name must outlive the scope; the string literals used below
  // do.
  const char* FName;
  std::optional<std::string> FOld;
};

TEST(CodePages, SystemCodePageFromTheLocale) {
  struct Case {
    const char* LcAll;
    const char* Lang;
    const char* Expected;
  };
  // The page is taken from the part after the dot, without a modifier such as @euro and in any
  // case of letters: "pl_PL.windows-1250@euro" gives cp1250. Where that part names no 8-bit page,
  // the answer is cp1252.
  const Case cases[] = {{nullptr, "ru_RU.CP1251", "cp1251"},
                        {nullptr, "pl_PL.windows-1250@euro", "cp1250"},
                        {nullptr, "en_US.UTF-8", "cp1252"},
                        {nullptr, "C", "cp1252"},
                        {nullptr, nullptr, "cp1252"},
                        {"de_DE.UTF-8", "ru_RU.CP1251", "cp1252"},  // the first variable set decides
                        {nullptr, "xx.CP850", "cp850"},
                        {nullptr, "xx.ucs2le", "cp1252"}};  // a 16-bit encoding is no 8-bit page
  for (const Case& c : cases) {
    // LC_CTYPE is cleared for each case too, so that a value from the machine running the test
    // cannot decide the result. The three scopes end with each pass of the loop, so no case sees
    // the variables of another.
    TEnvScope all("LC_ALL", c.LcAll), ctype("LC_CTYPE", nullptr), lang("LANG", c.Lang);
    EXPECT_EQ(SystemCodePage(), c.Expected) << (c.Lang ? c.Lang : "-");
  }
}

TEST(CodePages, ConverterTakesASCIIAsItStandsOnlyWhereThePageKeepsIt) {
  struct Case {
    bool ToUTF8;
    const char* CodePage;
    std::string Text;
    std::string Expected;
  };
  const Case cases[] = {
      {true, "cp1252", "plain a\\b~", "plain a\\b~"},
      {true, "cp1252", "caf\xE9", "caf\xC3\xA9"},
      {false, "cp1251", "\xD0\x9F!", "\xCF!"},
      // Shift-JIS reads the backslash and the tilde as yen and overline: no shortcut there.
      {true, "shift_jis", "a\\~", "a\xC2\xA5\xE2\x80\xBE"},
      {true, "no-such-page", "\xE9", "\xC3\xA9"},  // the fallback, cp1252
  };
  for (const Case& c : cases) {
    // The second argument is the fallback page, used when the page passed to Convert is unknown.
    // That is why "no-such-page" reads the byte E9 as cp1252 does.
    TsCodePageConverter converter(c.ToUTF8, "cp1252");
    EXPECT_EQ(converter.Convert(c.Text, c.CodePage), c.Expected) << c.CodePage;
  }
  // The same converter follows a change of code page.
  TsCodePageConverter reader(true, "");
  // The same byte must give two different letters, so a conversion set up for cp1252 may not be
  // reused once the page is cp1251.
  EXPECT_EQ(reader.Convert("\xE9", "cp1252"), "\xC3\xA9");
  EXPECT_EQ(reader.Convert("\xE9", "cp1251"), "\xD0\xB9");
  // With an empty fallback an unknown page raises, even for a plain ASCII text.
  EXPECT_THROW(reader.Convert("x", "no-such-page"), EConvertError);
}

TEST(PaperSizes, CodesOfSizes) {
  EXPECT_EQ(PaperSizes.size(), 91u);
  // Comparing the addresses shows that both names stand for one table and not for two equal
  // copies.
  EXPECT_EQ(&ExcelPaperSizes, &PaperSizes);
  struct Case {
    double Width;
    double Height;
    int32_t Code;
  };
  // The codes are indexes into the table and the first match wins. 279.4 x 215.9 is entry 75
  // exactly, yet the result is 1, because entry 1 already fits when turned. Sizes are compared
  // with a small tolerance, as 215.9000001 shows.
  const Case cases[] = {
      {210, 297, 9},            // A4
      {297, 210, 9},            // A4 landscape: the first entry in either orientation
      {215.9, 279.4, 1},        // Letter
      {279.4, 215.9, 1},        //
      {215.9000001, 279.4, 1},  // after a unit conversion
      {297, 420, 8},            // A3
      {100, 100, 0},            // no such paper
      {0, 0, 0},                //
      {std::numeric_limits<double>::quiet_NaN(), 297, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindPaperSizeCode(c.Width, c.Height), c.Code) << c.Width << "x" << c.Height;
  EXPECT_EQ(PaperSizes[75].Width, 279.4);
  EXPECT_EQ(PaperSizes[75].Height, 215.9);
  EXPECT_EQ(PaperSizes[90].Width, 304.8);
  // Entry 71 has no width, yet a size of 0 x 0 must give code 0 above.
  EXPECT_EQ(PaperSizes[71].Width, 0);
}

// The CODEPAGE record as the binary readers and writers see it.
class TCodePageReader : public TsSpreadBIFF8Reader {
 public:
  using TsSpreadBIFF8Reader::TsSpreadBIFF8Reader;
  // Builds a whole record: id 0x0042, length 2, then the value with its low byte first, so 1251
  // (0x04E3) becomes E3 04. NextRecord has to step onto the record before ReadCODEPAGE can take
  // its body.
  void Read(uint16_t AValue) {
    const uint8_t record[6] = {
        0x42, 0x00, 0x02, 0x00, static_cast<uint8_t>(AValue & 0xFF), static_cast<uint8_t>(AValue >> 8)};
    TsBIFFRecordReader R(record, sizeof(record));
    ASSERT_TRUE(R.NextRecord());
    ReadCODEPAGE(R);
  }
  using TsSpreadBIFF8Reader::ConvertCodePageText;
};

class TCodePageWriter : public TsSpreadBIFF8Writer {
 public:
  using TsSpreadBIFF8Writer::TsSpreadBIFF8Writer;
  // Returns the record with its 4-byte header, so the test can compare every byte written.
  std::string Write(const std::string& ACodePage) {
    TMemoryStream stream;
    WriteCODEPAGE(stream, ACodePage);
    return stream.DataString();
  }
};

TEST(CodePages, TheRecordIsReadThroughTheTable) {
  TsWorkbook book;
  TCodePageReader reader(&book);
  reader.Read(1251);
  EXPECT_EQ(reader.CodePage(), "cp1251");
  EXPECT_EQ(reader.ConvertCodePageText("\xC0\xE1"), "\xD0\x90\xD0\xB1");
  // A value outside the table leaves the code page as it was.
  reader.Read(10001);
  // Value 10001 is not in the table, so the page set by the first record stays in force.
  EXPECT_EQ(reader.CodePage(), "cp1251");
  reader.Read(0x8001);
  EXPECT_EQ(reader.CodePage(), "cp1252");
  // Byte 80 tells cp1252 from true Latin 1: it is the euro sign in the first and a control
  // character in the second.
  EXPECT_EQ(reader.ConvertCodePageText("\x80"), "\xE2\x82\xAC");
}

TEST(CodePages, TheWriterFallsBackToLatin1WithAMessage) {
  struct Case {
    const char* Name;
    uint16_t Value;
    const char* CodePage;
    const char* Message;  // "" for none
  };
  // The writer lowers the name before looking it up: "CP1250" is accepted, and "KOI8-R" appears as
  // "koi8-r" in the message. An unsupported name still gives a complete record, with 1252 (0x04E4)
  // as its value.
  const Case cases[] = {
      {"CP1250", 1250, "cp1250", ""},
      {"ucs2le", 1200, "ucs2le", ""},
      {"utf8", 1252, "cp1252", "Code page \"utf8\" is not supported. Using \"cp1252\" (Latin 1) instead."},
      {"KOI8-R", 1252, "cp1252",
       "Code page \"koi8-r\" is not supported. Using \"cp1252\" (Latin 1) instead."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new workbook for each case keeps the message of one case out of the next.
    TsWorkbook book;
    TCodePageWriter writer(&book);
    const std::string record = writer.Write(c.Name);
    EXPECT_EQ(record, std::string("\x42\x00\x02\x00", 4) + static_cast<char>(c.Value & 0xFF) +
                          static_cast<char>(c.Value >> 8));
    EXPECT_EQ(writer.CodePage(), c.CodePage);
    EXPECT_EQ(book.GetErrorMsg(), c.Message);
  }
}

}  // namespace
}  // namespace celvane
