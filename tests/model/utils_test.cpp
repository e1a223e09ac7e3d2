/*
 * Tests the model's helper functions: error texts, number and date parsing, rich text keys, string
 * helpers, record initialisers, comparisons and stream sniffing. Most tests run a table of inputs
 * against expected results. Output arguments and records are often loaded with stale values first,
 * so a helper that forgets to write or reset one is caught. Many cases pin down refusals too: some
 * helpers return false, others throw, and callers depend on which.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <tuple>

#include "model/dozPageLayout.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/DateTime.h"
#include "runtime/Streams.h"
#include "tests/support/TimeZoneScope.h"

namespace celvane {
namespace {

TEST(ErrorValueText, TableAndReverseLookup) {
  const std::pair<TsErrorValue, const char*> cases[] = {{errOK, ""},
                                                        {errEmptyIntersection, "#NULL!"},
                                                        {errDivideByZero, "#DIV/0!"},
                                                        {errWrongType, "#VALUE!"},
                                                        {errIllegalRef, "#REF!"},
                                                        {errWrongName, "#NAME?"},
                                                        {errOverflow, "#NUM!"},
                                                        {errArgError, "#N/A"},
                                                        {errFormulaNotSupported, "<FMLA?>"}};
  // Each text must lead back to its own value, which also makes the empty string a valid spelling
  // of errOK.
  for (const auto& [err, text] : cases) {
    EXPECT_EQ(GetErrorValueStr(err), text);
    TsErrorValue back = errWrongType;
    ASSERT_TRUE(TryStrToErrorValue(text, back)) << text;
    EXPECT_EQ(back, err);
  }
  // Values without a text of their own get a fallback. It works in one direction only, as
  // "#UNKNOWN!" is refused by the lookup below.
  EXPECT_EQ(GetErrorValueStr(static_cast<TsErrorValue>(9)), "#UNKNOWN!");
  EXPECT_EQ(GetErrorValueStr(static_cast<TsErrorValue>(200)), "#UNKNOWN!");

  TsErrorValue err = errOK;
  // The lookup ignores case, but it takes neither a leading space nor a text without its closing
  // mark.
  EXPECT_TRUE(TryStrToErrorValue("#div/0!", err));
  EXPECT_EQ(err, errDivideByZero);
  EXPECT_TRUE(TryStrToErrorValue("<fmla?>", err));
  EXPECT_EQ(err, errFormulaNotSupported);
  for (const char* bad : {"#UNKNOWN!", "#FORMULA?", "#NULL", " #N/A", "x"}) {
    // Reset before each attempt to show that a failed lookup leaves the caller's value as it was.
    err = errArgError;
    EXPECT_FALSE(TryStrToErrorValue(bad, err)) << bad;
    EXPECT_EQ(err, errArgError);
  }
}

TEST(ErrorValueText, PrefixedByCellOrSheet) {
  std::string prefix = "old";
  TsErrorValue err = errOK;
  // The error text itself ends in the separator. The prefix must end at the first "!", or "#REF!"
  // would be cut apart.
  ASSERT_TRUE(TryPrefixedStrToErrorValue("Sheet1!#REF!", '!', prefix, err));
  EXPECT_EQ(prefix, "Sheet1");
  EXPECT_EQ(err, errIllegalRef);
  // With no prefix in the text, the old "Sheet1" has to be cleared rather than left standing.
  ASSERT_TRUE(TryPrefixedStrToErrorValue("#N/A", '!', prefix, err));
  EXPECT_EQ(prefix, "");
  EXPECT_EQ(err, errArgError);
  EXPECT_FALSE(TryPrefixedStrToErrorValue("x!y", '!', prefix, err));
}

// One input with its expected outputs. A separator of '\0' means the text gave no evidence for it,
// and when Ok is false the remaining fields are not compared.
struct FloatAutoCase {
  const char* Text;
  bool Ok;
  double Number;
  char DecSep;
  char ThouSep;
  const char* Warning;
};

// Separators are inferred from the text. With both kinds present, the last is the decimal one. A
// repeated one must separate thousands, in groups of three, so "1,23,456" fails. A single one is
// read as decimal: "1,234" gives 1.234 with a warning, since it could also mean 1234. "12,5%" has
// no such doubt and gives 0.125.
TEST(NumberText, FloatWithUnknownSeparators) {
  const FloatAutoCase cases[] = {
      {"1,234.56", true, 1234.56, '.', ',', ""},
      {"1.234,56", true, 1234.56, ',', '.', ""},
      {"1,234", true, 1.234, ',', '\0', "Assuming usage of decimal separator in \"1,234\"."},
      {"1.234", true, 1.234, '.', '\0', "Assuming usage of decimal separator in \"1.234\"."},
      {"1,234,567", true, 1234567, '\0', ',', ""},
      {"1.234.567,5", true, 1234567.5, ',', '.', ""},
      {"12,5%", true, 0.125, ',', '\0', ""},
      {"50 %", true, 0.5, '\0', '\0', ""},
      {"1,234%", true, 0.01234, ',', '\0', ""},
      {"-3.5", true, -3.5, '.', '\0', ""},
      {"1234", true, 1234, '\0', '\0', ""},
      {"1 234", false, 0, 0, 0, ""},
      {"1,23,456", false, 0, 0, 0, ""},
      {"1,2345.6", false, 0, 0, 0, ""},
      {"12a", false, 0, 0, 0, ""},
      {"a1,5", false, 0, 0, 0, ""},
      {" 1.5", false, 0, 0, 0, ""},
      {"", false, 0, 0, 0, ""},
  };
  for (const FloatAutoCase& c : cases) {
    SCOPED_TRACE(c.Text);
    double number = -1;
    char dec = 'x', thou = 'x';
    // On success the warning must be overwritten even when there is nothing to warn about.
    std::string warning = "stale";
    ASSERT_EQ(TryStrToFloatAuto(c.Text, number, dec, thou, warning), c.Ok);
    if (!c.Ok) continue;
    EXPECT_DOUBLE_EQ(number, c.Number);
    EXPECT_EQ(dec, c.DecSep);
    EXPECT_EQ(thou, c.ThouSep);
    EXPECT_EQ(warning, c.Warning);
  }
}

// Accepts "n/d" or a whole number, one space and "n/d". Signs, a zero denominator, a second slash
// and a number without a slash are refused.
TEST(NumberText, Fractions) {
  double number;
  bool mixed;
  int32_t digits;
  ASSERT_TRUE(TryFractionStrToFloat("3/4", number, mixed, digits));
  EXPECT_DOUBLE_EQ(number, 0.75);
  EXPECT_FALSE(mixed);
  EXPECT_EQ(digits, 1);
  ASSERT_TRUE(TryFractionStrToFloat("1 3/16", number, mixed, digits));
  // 1 + 3/16 = 1.1875. The digit count of 2 fits the denominator 16, not the numerator 3.
  EXPECT_DOUBLE_EQ(number, 1.1875);
  EXPECT_TRUE(mixed);
  EXPECT_EQ(digits, 2);
  for (const char* bad : {"3/0", "1/2/3", "-1/2", "1/", "/4", "3", "a/b", "1 /2", ""})
    EXPECT_FALSE(TryFractionStrToFloat(bad, number, mixed, digits)) << bad;
}

TEST(NumberText, Percentages) {
  // The sign is optional: "50" is divided by 100 just like "50%".
  for (const char* text : {"50%", "50"}) {
    double number = 0;
    ASSERT_TRUE(TryPercentStrToFloat(text, number)) << text;
    EXPECT_DOUBLE_EQ(number, 0.5);
  }
  double number;
  // Just one sign is stripped, so the second one remains as an invalid character, and a sign alone
  // leaves no number.
  EXPECT_FALSE(TryPercentStrToFloat("50%%", number));
  EXPECT_FALSE(TryPercentStrToFloat("%", number));
}

// The result is the last convergent whose denominator stays within the limit. For pi these run 3,
// 22/7, 333/106, 355/113, and the next denominator, 33102, exceeds 1000. For 0.001 with limit 100
// the next step would be 1/1000, so the value becomes zero, written as 0/100 with the limit as
// denominator. The sign goes to the numerator.
TEST(NumberText, FloatToFractionByContinuedFractions) {
  struct Case {
    double Value;
    int64_t MaxDenom;
    int64_t Num;
    int64_t Denom;
  };
  const Case cases[] = {
      {0.75, 100, 3, 4},
      {0.333333, 10, 1, 3},
      {0.001, 100, 0, 100},
      {-0.75, 100, -3, 4},
      {3.14159265358979, 1000, 355, 113},
      {2.5, 10, 5, 2},
      // The integer part beyond 32 bits.
      {1e15, 100, 1000000000000000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    int64_t num = 0, denom = 0;
    FloatToFraction(c.Value, c.MaxDenom, num, denom);
    EXPECT_EQ(num, c.Num);
    EXPECT_EQ(denom, c.Denom);
  }
  int64_t num, denom;
  // 1e19 lies above the int64 maximum of about 9.22e18, and NaN has no integer part, so these must
  // throw instead of converting.
  EXPECT_THROW(FloatToFraction(1e19, 100, num, denom), ERoDadovedirad);
  EXPECT_THROW(FloatToFraction(-1e19, 100, num, denom), ERoDadovedirad);
  EXPECT_THROW(FloatToFraction(std::nan(""), 100, num, denom), ERoDadovedirad);
  try {
    FloatToFraction(1e19, 100, num, denom);
  } catch (const ERoDadovedirad& e) {
    EXPECT_STREQ(e.what(), "Range error");
  }
}

// Halves move away from zero on both sides, unlike rounding to even, which would turn 2.5 into 2.
TEST(NumberText, RoundToIntIsHalfAwayFromZero) {
  EXPECT_EQ(RoundToInt(2.5), 3);
  EXPECT_EQ(RoundToInt(-2.5), -3);
  EXPECT_EQ(RoundToInt(0), 0);
  EXPECT_EQ(RoundToInt(2.49), 2);
  EXPECT_EQ(RoundToInt(-2.51), -3);
  // Doubles near 1e15 are 0.125 apart, so the half is stored exactly and must round up.
  EXPECT_EQ(RoundToInt(1e15 + 0.5), 1000000000000001);
  EXPECT_THROW(RoundToInt(1e300), ERoDadovedirad);
}

// Splits a criterion into operator and operand, and text without an operator means equality. Only
// one operator is removed, so "=<1" looks for the text "<1". A lone "<" has nothing to compare
// with and is taken as text, while "=" and "<>" alone compare with an empty value. Blanks after
// the operator are kept.
TEST(Criteria, AnalyzeCompareStr) {
  const std::tuple<const char*, TsCompareOp, const char*> cases[] = {
      {">=10", cmpGreaterOrEqual, "10"},
      {"<>", cmpNotEqual, ""},
      {"abc", cmpEqual, "abc"},
      {"=", cmpEqual, ""},
      {"<5", cmpLess, "5"},
      {"<= 3", cmpLessOrEqual, " 3"},
      {">x", cmpGreater, "x"},
      {"=a", cmpEqual, "a"},
      {"x", cmpEqual, "x"},
      {"<", cmpEqual, "<"},
      {"=<1", cmpEqual, "<1"},
  };
  for (const auto& [text, op, value] : cases) {
    TsCompareOp got = cmpNone;
    EXPECT_EQ(AnalyzeCompareStr(text, got), value) << text;
    EXPECT_EQ(got, op) << text;
  }
}

// The key is the text, the marker "|@|", then one triple per run in the order first index, font
// index, extra index, joined by semicolons.
TEST(RichTextKey, RoundTrip) {
  const TsRichTextParams runs{{1, 2, -1}, {3, 0, -1}};
  const std::string key = RichTextToKeyStr("Hello", runs);
  EXPECT_EQ(key, "Hello|@|1,2,-1;3,0,-1");
  std::string text;
  // Holds an old run so that the size check below proves the list is replaced, not extended.
  TsRichTextParams back{{9, 9, 9}};
  KeyStrToRichText(key, text, back);
  EXPECT_EQ(text, "Hello");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].FirstIndex, 1);
  EXPECT_EQ(back[0].FontIndex, 2);
  EXPECT_EQ(back[0].ExtraIndex, -1);
  EXPECT_EQ(back[1].FirstIndex, 3);
  EXPECT_EQ(back[1].FontIndex, 0);

  // Without runs the marker is left out, so plain text is its own key and reads back with an empty
  // run list.
  EXPECT_EQ(RichTextToKeyStr("plain", {}), "plain");
  KeyStrToRichText("plain", text, back);
  EXPECT_EQ(text, "plain");
  EXPECT_TRUE(back.empty());

  // Once the marker is present, at least one complete numeric triple must follow, and a trailing
  // semicolon counts as the start of another.
  for (const char* bad : {"x|@|1,2", "x|@|", "x|@|1,2,3;", "x|@|1,a,3"})
    EXPECT_THROW(KeyStrToRichText(bad, text, back), EConvertError) << bad;
}

TEST(RichTextKey, RemoveCRFromLineBreaksMovesLaterRuns) {
  // Characters: a b CR LF c d CR; the run at "c" (5) moves to 4, the run at "b" stays.
  std::string text = "ab\r\ncd\r";
  TsRichTextParams runs{{2, 1, 0}, {5, 2, 0}};
  // The CR at the very end goes as well, though no LF follows it.
  RemoveCRFromLineBreaks(text, runs);
  EXPECT_EQ(text, "ab\ncd");
  EXPECT_EQ(runs[0].FirstIndex, 2);
  EXPECT_EQ(runs[1].FirstIndex, 4);

  // Positions count characters, not bytes; two breaks move a run by two.
  text = "ä\r\nx\r\nb";
  // The characters are ä CR LF x CR LF b, so b is the seventh. In UTF-8 bytes it would be the
  // eighth, as ä takes two.
  runs = {{7, 1, 0}};
  RemoveCRFromLineBreaks(text, runs);
  EXPECT_EQ(text, "ä\nx\nb");
  EXPECT_EQ(runs[0].FirstIndex, 5);

  // A CR inside the text with no LF after it is content and stays, so the run does not move.
  text = "a\rb";
  runs = {{3, 1, 0}};
  RemoveCRFromLineBreaks(text, runs);
  EXPECT_EQ(text, "a\rb");
  EXPECT_EQ(runs[0].FirstIndex, 3);
}

TEST(TextHelpers, SplitStrKeepsEmptyPieces) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitStr("a;;b", ';'), (V{"a", "", "b"}));
  // Quotes have no special meaning here: the separator inside them still splits.
  EXPECT_EQ(SplitStr("a b;\"c;d\"", ';'), (V{"a b", "\"c", "d\""}));
  EXPECT_EQ(SplitStr("a;", ';'), (V{"a", ""}));
  EXPECT_EQ(SplitStr("abc", ';'), (V{"abc"}));
  // Empty input gives no pieces at all, whereas "a;" above gives a second, empty one.
  EXPECT_EQ(SplitStr("", ';'), V{});
}

// A quote is added only at an end that lacks one, so "abc with just its opening quote gains the
// closing one. A lone quote character counts as content and is wrapped on both sides. Quotes
// inside the text are not doubled.
TEST(TextHelpers, QuotingAndUnquoting) {
  const std::pair<const char*, const char*> quoted[] = {
      {"", "\"\""},       {"x", "\"x\""},       {"\"", "\"\"\""},    {"\"abc\"", "\"abc\""},
      {"abc", "\"abc\""}, {"\"abc", "\"abc\""}, {"a\"b", "\"a\"b\""}};
  for (const auto& [in, out] : quoted) EXPECT_EQ(EnsureQuoted(in, '"'), out) << in;
  EXPECT_EQ(EnsureQuoted("it", '\''), "'it'");

  // Only a matching pair is removed, and just the outer one. Mixed quotes leave the text as it is,
  // while a single lone quote gives an empty string.
  const std::pair<const char*, const char*> unquoted[] = {
      {"'abc'", "abc"}, {"\"abc\"", "abc"}, {"'abc\"", "'abc\""}, {"'", ""},
      {"''", ""},       {"abc", "abc"},     {"'a'b'", "a'b"},     {"", ""}};
  for (const auto& [in, out] : unquoted) EXPECT_EQ(UnquoteStr(in), out) << in;
}

TEST(TextHelpers, WildcardsAndHyperlinks) {
  // Matching ignores case and must cover the whole text. "?" stands for exactly one character, so
  // "h?lo" cannot match the five letters of Hello.
  EXPECT_TRUE(MatchesWildcard("Hello", "h*O"));
  EXPECT_TRUE(MatchesWildcard("Hello", "h?llo"));
  EXPECT_FALSE(MatchesWildcard("Hello", "h?lo"));
  EXPECT_FALSE(MatchesWildcard("Hello!", "hello"));

  std::string target, bookmark = "stale";
  // The first "#" separates, and later ones belong to the bookmark. Without one, as in the next
  // call, the bookmark must be cleared.
  SplitHyperlink("file.xlsx#Sheet1!A1#x", target, bookmark);
  EXPECT_EQ(target, "file.xlsx");
  EXPECT_EQ(bookmark, "Sheet1!A1#x");
  SplitHyperlink("http://example.com", target, bookmark);
  EXPECT_EQ(target, "http://example.com");
  EXPECT_EQ(bookmark, "");

  std::string path = "C:\\data\\a.xls";
  FixHyperlinkPathDelims(path);
  EXPECT_EQ(path, "C:/data/a.xls");
}

TEST(TextHelpers, Utf8SplittingAndRepair) {
  using V = std::vector<std::string>;
  V chars{"stale"};
  // One character each of one, two, three and four bytes.
  EXPECT_TRUE(SplitUTF8Chars("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", chars));
  EXPECT_EQ(chars, (V{"a", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}));
  // False reports damage, but the list is still filled, with "?" in place of each bad byte.
  EXPECT_FALSE(SplitUTF8Chars("a\xC3", chars));
  EXPECT_EQ(chars, (V{"a", "?"}));
  // A stray continuation byte gives one "?", and the truncated three-byte character gives two, one
  // per byte present. The literal is split because "b" is a hex digit and would otherwise join the
  // \x80 escape.
  EXPECT_FALSE(
      SplitUTF8Chars("\x80"
                     "b\xE2\x82",
                     chars));
  EXPECT_EQ(chars, (V{"?", "b", "?", "?"}));
  EXPECT_TRUE(SplitUTF8Chars("", chars));
  EXPECT_TRUE(chars.empty());

  std::string text =
      "a\xFF"
      "b\xC3(\xE2\x82\xAC";
  // The repair works in place. 0xC3 announces a second byte, but "(" cannot be one, so only 0xC3
  // is replaced and the bracket survives.
  EXPECT_FALSE(ReplaceInvalidUTF8(text));
  EXPECT_EQ(text, "a?b?(\xE2\x82\xAC");
  text = "ok \xC3\xA4";
  EXPECT_TRUE(ReplaceInvalidUTF8(text));
  EXPECT_EQ(text, "ok \xC3\xA4");
}

// Styles appear in a fixed order whatever the order in the set, and the normal position is not
// mentioned. Red is the lowest byte of a colour, so 0x0000FF reads as red and 0xFF0000 as blue.
TEST(TextHelpers, FontDescription) {
  const TsFont font("Arial", 10, {fssBold, fssStrikeOut, fssUnderline, fssItalic}, 0x0000FF, fpSubscript);
  EXPECT_EQ(GetFontAsString(&font), "Arial; size 10.0; red; bold; italic; underline; strikeout; subscript");
  const TsFont small("Times", 8.5f, {}, 0x000000, fpSuperscript);
  EXPECT_EQ(GetFontAsString(&small), "Times; size 8.5; black; superscript");
  const TsFont large("Big", 120, {}, 0xFF0000);
  EXPECT_EQ(GetFontAsString(&large), "Big; size 120.0; blue");
  EXPECT_EQ(GetFontAsString(nullptr), "");
}

// Results are serial day numbers with the time as a fraction of a day. A numeric offset such as
// +02:00 is read but does not shift the time, while "Z" converts from UTC to local time.
TEST(ISO8601, DatesTimesAndDurations) {
  // 2024-03-01 is day 45352 after 1899-12-30.
  const double day = 45352;
  const double noon30 = day + 12.5 / 24;
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("2024-03-01T12:30:00"), noon30);
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("2024-03-01T12:30:00.5"), noon30 + 0.5 / 86400);
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("2024-03-01T12:30:00+02:00"), noon30);
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("2024-03-01T12:30:00-05:00"), noon30);
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("2024-03-01T12:30:00.25+01:00"), noon30 + 0.25 / 86400);
  {
    // 12:30 UTC is 14:30 two hours east of Greenwich.
    TTimeZoneScope zone("UTC-2");
    EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("2024-03-01T12:30:00Z"), noon30 + 2.0 / 24);
  }
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("2024-03-01"), day);
  // Before 1899-12-30 the time of day counts from the day's start, as the serials do.
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("1899-12-29T06:00:00"), -0.75);
  // Empty text is zero, not an error, unlike the malformed texts at the end.
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime(""), 0);

  // Durations may run past a day: 36 hours are 1.5 days, plus 30 of the 1440 minutes in a day.
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("PT36H30M"), 1.5 + 30.0 / 1440);
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("PT30M"), 30.0 / 1440);
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("PT1H30M15.5S"), (1 + (30 + 15.5 / 60) / 60) / 24);
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("PT45S"), 45.0 / 86400);
  EXPECT_DOUBLE_EQ(ISO8601StrToDateTime("PT2H"), 2.0 / 24);

  for (const char* bad : {"2024-13-01T00:00:00", "2024-03-01T25:00:00", "PTxH", "hello", "2024-03-01T"})
    EXPECT_THROW(ISO8601StrToDateTime(bad), EConvertError) << bad;
}

// Fields are filled with other values first, so the checks show a real reset rather than the
// constructor's work.
TEST(RecordInit, FormatRecordDefaults) {
  TsCellFormat fmt;
  fmt.Name = "x";
  fmt.FontIndex = 3;
  fmt.UsedFormattingFields = {uffBorder, uffFont};
  fmt.Border = {cbNorth};
  fmt.BorderStyles[2] = {lsDouble, 0x123456};
  fmt.NumberFormatStr = "0.00";
  InitFormatRecord(fmt);
  EXPECT_EQ(fmt.Name, "");
  EXPECT_EQ(fmt.FontIndex, 0);
  EXPECT_TRUE(fmt.UsedFormattingFields.Empty());
  EXPECT_TRUE(fmt.Border.Empty());
  EXPECT_EQ(fmt.NumberFormatStr, "");
  // -1 stands for no number format, as 0 would be a usable index.
  EXPECT_EQ(fmt.NumberFormatIndex, -1);
  // Protection is not reset to empty: a fresh format locks its cell.
  EXPECT_EQ(fmt.Protection, TsCellProtections{cpLockCell});
  for (const TsCellBorderStyle& s : fmt.BorderStyles) {
    EXPECT_EQ(s.LineStyle, lsThin);
    EXPECT_EQ(s.Color, 0u);
  }
  EXPECT_EQ(fmt.Background.Style, fsNoFill);
  EXPECT_EQ(fmt.Background.FgColor, scTransparent);
  EXPECT_EQ(fmt.Background.BgColor, scTransparent);
}

TEST(RecordInit, CellImageCryptoAndHeaderFooterImage) {
  TCell cell;
  cell.ContentType = cctNumber;
  cell.SetNumber(5);
  cell.FormatIndex = 4;
  cell.Flags = {cfHasFormula};
  cell.SetText("x");
  // Everything loaded above is wiped and only the new position remains, so a cell object can be
  // reused.
  InitCellAt(3, 4, cell);
  EXPECT_EQ(cell.Row, 3u);
  EXPECT_EQ(cell.Col, 4u);
  EXPECT_EQ(cell.ContentType, cctEmpty);
  EXPECT_EQ(cell.NumberValue, 0);
  EXPECT_EQ(cell.FormatIndex, 0);
  EXPECT_TRUE(cell.Flags.Empty());
  EXPECT_TRUE(cell.Text().empty());

  TsImage img;
  img.HyperlinkTarget = "x";
  img.Picture = std::make_shared<int>(1);
  // The arguments are row, column, both offsets, both scales and the rotation. Whatever is not
  // passed is reset: the index to -1, and the old picture and link are dropped.
  InitImageRecord(img, 1, 2, 3.5, 4.5, 0.5, 2, 90);
  EXPECT_EQ(img.Row, 1u);
  EXPECT_EQ(img.Col, 2u);
  EXPECT_EQ(img.OffsetX, 3.5);
  EXPECT_EQ(img.OffsetY, 4.5);
  EXPECT_EQ(img.ScaleX, 0.5);
  EXPECT_EQ(img.ScaleY, 2);
  EXPECT_EQ(img.Rotation, 90);
  EXPECT_EQ(img.Index, -1);
  EXPECT_EQ(img.Picture, nullptr);
  EXPECT_EQ(img.HyperlinkTarget, "");

  TsCryptoInfo crypto{"hash", caSHA512, "salt", 100000};
  InitCryptoInfo(crypto);
  EXPECT_EQ(crypto.PasswordHash, "");
  EXPECT_EQ(crypto.Algorithm, caNone);
  EXPECT_EQ(crypto.SaltValue, "");
  EXPECT_EQ(crypto.SpinCount, 0);

  TsHeaderFooterImage hf;
  hf.ImageIndex = 7;
  hf.ScaleX = 1.5;
  InitHeaderFooterImageRecord(hf);
  EXPECT_EQ(hf.ImageIndex, -1);
  // Only the image index is reset; the scale stays as the caller set it. Do not count on this call
  // to clear a reused record.
  EXPECT_EQ(hf.ScaleX, 1.5);
}

TEST(RecordInit, SortParams) {
  TsSortParams params;
  // Three keys are made, pointing at indexes 0, 1 and 2. With these arguments they sort text
  // first, while the call by rows with priority 0 leaves the options empty.
  InitSortParams(params, true, 3, 1);
  EXPECT_TRUE(params.SortByCols);
  EXPECT_EQ(params.Priority, 1);
  ASSERT_EQ(params.Keys.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(params.Keys[i].ColRowIndex, i);
    EXPECT_EQ(params.Keys[i].Options, TsSortOptions{skoTextFirst});
  }
  // The same record is used again, so the key list must shrink from three to two.
  InitSortParams(params, false, 2, 0);
  EXPECT_FALSE(params.SortByCols);
  ASSERT_EQ(params.Keys.size(), 2u);
  EXPECT_TRUE(params.Keys[1].Options.Empty());
  // A negative count has to give an empty list rather than reach the vector's size, where it would
  // turn into a huge unsigned number.
  InitSortParams(params, false, -1, 0);
  EXPECT_TRUE(params.Keys.empty());
}

// Formulas are written with "." for decimals and "," for thousands and lists, whatever the locale.
// Date, time and currency settings still follow the defaults or the workbook.
TEST(RecordInit, FormatSettingsForFormula) {
  TFormatSettings german;
  german.DecimalSeparator = ',';
  german.ThousandSeparator = '.';
  german.ListSeparator = ';';
  german.DateSeparator = '.';
  german.ShortDateFormat = "dd.mm.yyyy";
  german.CurrencyString = "€";
  // Makes the German settings the defaults for the calls below, so the fixed formula separators
  // stand out.
  TDefaultFormatSettingsScope scope(german);

  TFormatSettings fs = InitFormatSettingsForFormula(nullptr);
  EXPECT_EQ(fs.DecimalSeparator, '.');
  EXPECT_EQ(fs.ThousandSeparator, ',');
  EXPECT_EQ(fs.ListSeparator, ',');
  EXPECT_EQ(fs.DateSeparator, '.');
  EXPECT_EQ(fs.ShortDateFormat, "dd.mm.yyyy");
  EXPECT_EQ(fs.CurrencyString, "€");

  TsBasicWorkbook book;
  TFormatSettings& wb = book.FormatSettings();
  // A decimal separator the formula settings must ignore, even though it comes from the workbook
  // itself.
  wb.DecimalSeparator = ';';
  wb.DateSeparator = '-';
  wb.TimeSeparator = '.';
  wb.ShortDateFormat = "yyyy-mm-dd";
  wb.LongTimeFormat = "hh.nn.ss";
  wb.ShortTimeFormat = "hh.nn";
  wb.LongDateFormat = "not copied";
  fs = InitFormatSettingsForFormula(&book);
  EXPECT_EQ(fs.DecimalSeparator, '.');
  EXPECT_EQ(fs.DateSeparator, '-');
  EXPECT_EQ(fs.TimeSeparator, '.');
  EXPECT_EQ(fs.ShortDateFormat, "yyyy-mm-dd");
  EXPECT_EQ(fs.LongTimeFormat, "hh.nn.ss");
  EXPECT_EQ(fs.ShortTimeFormat, "hh.nn");
  // The long date format comes from the defaults, not from the workbook, which supplies just some
  // of the date and time fields.
  EXPECT_EQ(fs.LongDateFormat, german.LongDateFormat);
}

TEST(RecordInit, CellRanges) {
  // Corners may come in any order. Rows and columns are sorted separately, so (5,7) and (2,3)
  // become rows 2 to 5 and columns 3 to 7.
  const TsCellRange r = InitCellRange(5, 7, 2, 3);
  EXPECT_EQ((std::array{r.Row1, r.Col1, r.Row2, r.Col2}), (std::array<uint32_t, 4>{2, 3, 5, 7}));
  // Unsigned: $FFFFFFFF is the largest index, not -1.
  const TsCellRange3d r3 = InitCellRange3d(2, 1, 0xFFFFFFFF, 0, 4, 9);
  EXPECT_EQ((std::array{r3.Row1, r3.Col1, r3.Row2, r3.Col2}), (std::array<uint32_t, 4>{4, 0, 0xFFFFFFFF, 9}));
  // Sheets keep the order given, here 2 before 1, although rows and columns are sorted.
  EXPECT_EQ(r3.Sheet1, 2);
  EXPECT_EQ(r3.Sheet2, 1);

  uint32_t r1 = 0, c1 = 4, r2 = 9, c2 = 6;
  // The bounds are cut in place to the overlap. Rows 0 to 9 shrink to 2 to 5, while columns 4 to 6
  // already lie within 3 to 7 and stay.
  ClipCellRange(InitCellRange3d(0, 0, 2, 3, 5, 7), r1, c1, r2, c2);
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{2, 4, 5, 6}));
}

TEST(Equality, FontsAndFormulas) {
  const TsFont f("Arial", 10, {fssBold}, 0x0000FF);
  // Names compare without regard to case, and sizes within a small tolerance: a difference of
  // 0.0005 passes, 0.01 does not.
  EXPECT_TRUE(SameFontAttr(&f, "aRIAL", 10.0005f, {fssBold}, 0x0000FF, fpNormal));
  EXPECT_FALSE(SameFontAttr(&f, "Arial", 10.01f, {fssBold}, 0x0000FF, fpNormal));
  EXPECT_FALSE(SameFontAttr(&f, "Arial", 10, {}, 0x0000FF, fpNormal));
  EXPECT_FALSE(SameFontAttr(&f, "Arial", 10, {fssBold}, 0x0000FE, fpNormal));
  EXPECT_FALSE(SameFontAttr(&f, "Arial", 10, {fssBold}, 0x0000FF, fpSubscript));
  EXPECT_FALSE(SameFontAttr(nullptr, "Arial", 10, {fssBold}, 0x0000FF, fpNormal));
  const TsFont g("ARIAL", 10, {fssBold}, 0x0000FF);
  EXPECT_TRUE(SameFont(&f, &g));
  // Two null fonts are equal, but a null font never equals a real one.
  EXPECT_TRUE(SameFont(nullptr, nullptr));
  EXPECT_FALSE(SameFont(&f, nullptr));
  EXPECT_FALSE(SameFont(nullptr, &f));

  TCell cell;
  EXPECT_FALSE(HasFormula(nullptr));
  EXPECT_FALSE(HasFormula(&cell));
  cell.Flags.Include(cfHasFormula);
  EXPECT_TRUE(HasFormula(&cell));
}

TEST(Equality, CellBorders) {
  TsCellFormat a, b;
  InitFormatRecord(a);
  InitFormatRecord(b);
  // This style must not count as long as uffBorder is missing from both formats.
  b.BorderStyles[0] = {lsDouble, 0x123456};
  EXPECT_TRUE(SameCellBorders(&a, &b));  // neither has uffBorder
  // A null format stands for one without borders.
  EXPECT_TRUE(SameCellBorders(&a, nullptr));

  a.SetBorders({cbNorth}, 0, lsThin);
  EXPECT_FALSE(SameCellBorders(&a, &b));
  b.SetBorders({cbNorth}, 0, lsThin);
  // Equal again because SetBorders replaced the double north line of b with the same thin one that
  // a has.
  EXPECT_TRUE(SameCellBorders(&a, &b));
  // Styles of borders that are not drawn count as well.
  b.BorderStyles[cbSouth] = {lsDouble, 0x123456};
  EXPECT_FALSE(SameCellBorders(&a, &b));
  b.BorderStyles[cbSouth] = a.BorderStyles[cbSouth];
  // Adds south beside north. The south style has just been made equal, so only the set of drawn
  // borders differs now.
  b.SetBorders({cbSouth}, 0, lsThin);
  EXPECT_FALSE(SameCellBorders(&a, &b));

  // uffBorder with an empty border set has no borders.
  TsCellFormat c;
  InitFormatRecord(c);
  c.UsedFormattingFields.Include(uffBorder);
  EXPECT_TRUE(SameCellBorders(&c, nullptr));
}

// The check reads the first bytes wherever the stream stands and then puts the position back, so
// it can run in the middle of other reading. A stream too short for the signature gives false
// rather than an error.
TEST(StreamTest, ZipSignatureKeepsPosition) {
  TMemoryStream zip(std::string_view("PK\x03\x04rest", 8));
  zip.SetPosition(5);
  EXPECT_TRUE(HasZipSignature(zip));
  EXPECT_EQ(zip.Position(), 5);

  TMemoryStream shortStream(std::string_view("PK\x03", 3));
  shortStream.SetPosition(2);
  EXPECT_FALSE(HasZipSignature(shortStream));
  EXPECT_EQ(shortStream.Position(), 2);

  TMemoryStream other(std::string_view("PK\x05\x06", 4));
  EXPECT_FALSE(HasZipSignature(other));
}

// A zero byte marks content as binary, unless a UTF-16 byte order mark comes first, since such
// text is full of zero bytes. The compound file signature needs all eight bytes, so its first four
// alone pass as text, as does an empty stream.
TEST(StreamTest, FileContentKindFromTheFirstBytes) {
  const std::pair<std::string, TsFileContentKind> cases[] = {
      {std::string("PK\x03\x04\0\0", 6), fckZipPackage},
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10), fckCompoundFile},
      {std::string("\xD0\xCF\x11\xE0", 4), fckText},
      {std::string("a;b\0c", 5), fckBinary},
      {std::string("\xFF\xFE"
                   "a\0;\0",
                   6),
       fckText},
      {std::string("\xFE\xFF\0a", 4), fckText},
      {"plain;text\r\n", fckText},
      {"", fckText},
      {std::string(4096, 'x') + std::string(1, '\0'), fckText},  // only the start is looked at
  };
  for (const auto& [bytes, kind] : cases) {
    TMemoryStream stream(bytes);
    stream.SetPosition(1);
    // Read back instead of assuming 1, so the check holds whatever the stream makes of that
    // position when it has no bytes.
    const int64_t position = stream.Position();
    EXPECT_EQ(GetFileContentKind(stream), kind) << bytes.size();
    EXPECT_EQ(stream.Position(), position);
  }
}

TEST(SmallHelpers, EnsureOrderAndByteOrder) {
  int32_t a = 5, b = -2;
  EnsureOrder(a, b);
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, 5);
  // A pair already in order must not be swapped back.
  EnsureOrder(a, b);
  EXPECT_EQ(a, -2);

  const std::u16string text = u"Ab\u00e4";
  const std::u16string le = WideStringToLE(text);
  // Looking at bytes in memory keeps the test valid on hosts of either byte order. Each character
  // takes two bytes, so the third one starts at byte 4.
  const auto* bytes = reinterpret_cast<const unsigned char*>(le.data());
  EXPECT_EQ(bytes[0], 'A');
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[4], 0xE4);
  EXPECT_EQ(WideStringLEToN(le), text);
  uint32_t v = DWordToLE(0x01020304);
  // The lowest byte of the value, 0x04, must come first in memory.
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&v)[0], 0x04);
}

}  // namespace
}  // namespace celvane
