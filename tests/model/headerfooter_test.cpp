/*
 * Checks how header and footer code text is split into left, centre and right sections of tokens,
 * and how it is written back. Without fonts, a parse yields just tokens and text. With a font list
 * and a default font, each element also carries an index into that list, which the parser extends
 * as new fonts turn up. The list therefore has to be read together with the parser's elements, as
 * the fixture does. Expected rebuilt strings hold only what differs from the default font, so they
 * depend on the fixture's values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dozHeaderFooterParser.h"

namespace celvane {
namespace {

// One expected element. Text stays empty for fields, line breaks and images; in these tests text
// elements alone carry a value.
struct TExpected {
  TsHeaderFooterToken Token;
  std::string Text;
};

// The size check uses ASSERT so that the loop never indexes past the shorter list. It leaves just
// this helper; the calling test runs on.
void ExpectSection(const TsHeaderFooterSection& ASection, const std::vector<TExpected>& AExpected,
                   const std::string& AWhat) {
  ASSERT_EQ(ASection.size(), AExpected.size()) << AWhat;
  for (size_t i = 0; i < AExpected.size(); ++i) {
    EXPECT_EQ(ASection[i].Token, AExpected[i].Token) << AWhat << " element " << i;
    EXPECT_EQ(ASection[i].TextValue, AExpected[i].Text) << AWhat << " element " << i;
  }
}

// A parse with fonts against an Arial 10 default.
class HeaderFooterFonts : public ::testing::Test {
 protected:
  // A function that returns a value cannot use ASSERT, so the range checks only record a failure.
  // The at() call then throws for a bad index, -1 included, instead of reading outside the list.
  const TsHeaderFooterFont& FontOf(const TsHeaderFooterElement& AElement) {
    EXPECT_GE(AElement.FontIndex, 0);
    EXPECT_LT(static_cast<size_t>(AElement.FontIndex), Fonts.size());
    return *Fonts.at(AElement.FontIndex);
  }

  TsHeaderFooterFont Default{"Arial", 10, {}, 0};
  // Each test gets a new fixture and so an empty list, but parsers within one test share it and
  // indexes continue from one to the next.
  TsHeaderFooterFontList Fonts;
};

TEST(HeaderFooterParser, PageOfPagesGivesTextAndFields) {
  const TsHeaderFooterParser parser("Page &P of &N");
  // Text before any section code belongs to the centre.
  ExpectSection(parser.Section(hfsCenter),
                {{hftText, "Page "}, {hftPage, ""}, {hftText, " of "}, {hftPageCount, ""}}, "centre");
  EXPECT_TRUE(parser.Section(hfsLeft).empty());
  EXPECT_TRUE(parser.Section(hfsRight).empty());
  // -1 marks an element parsed without a font list.
  for (const auto& e : parser.Section(hfsCenter)) EXPECT_EQ(e.FontIndex, -1);
}

TEST(HeaderFooterParser, CodesWithoutFonts) {
  // Section codes are case-sensitive: "&lA" drops the unknown code and leaves "A" in the centre.
  // "&&" becomes one ampersand without splitting the text, and "\r\n" counts as one line break.
  // Returning to a section appends to it, as "Pre&LL&CC" shows. A lone ampersand at the end and an
  // unclosed font name yield no element.
  const struct {
    const char* Text;
    std::vector<TExpected> Left, Center, Right;
  } cases[] = {
      {"", {}, {}, {}},
      {"&LLeft&RRight", {{hftText, "Left"}}, {}, {{hftText, "Right"}}},
      {"&lA", {}, {{hftText, "A"}}, {}},
      {"A&&B", {}, {{hftText, "A&B"}}, {}},
      {"&A&Z&F&D&T&P&N&G",
       {},
       {{hftSheetName, ""},
        {hftPath, ""},
        {hftFileName, ""},
        {hftDate, ""},
        {hftTime, ""},
        {hftPage, ""},
        {hftPageCount, ""},
        {hftImage, ""}},
       {}},
      {"a\r\nb\rc\nd",
       {},
       {{hftText, "a"},
        {hftNewLine, ""},
        {hftText, "b"},
        {hftNewLine, ""},
        {hftText, "c"},
        {hftNewLine, ""},
        {hftText, "d"}},
       {}},
      // Style and font codes close the text before them even without fonts.
      {"x&By&\"Arial\"z", {}, {{hftText, "x"}, {hftText, "y"}, {hftText, "z"}}, {}},
      {"Pre&LL&CC", {{hftText, "L"}}, {{hftText, "Pre"}, {hftText, "C"}}, {}},
      {"\xC3\xA4&R\xE2\x82\xAC", {}, {{hftText, "\xC3\xA4"}}, {{hftText, "\xE2\x82\xAC"}}},
      {"end&", {}, {{hftText, "end"}}, {}},
      {"&\"unclosed", {}, {}, {}},
  };
  for (const auto& c : cases) {
    const TsHeaderFooterParser parser(c.Text);
    ExpectSection(parser.Section(hfsLeft), c.Left, std::string(c.Text) + " left");
    ExpectSection(parser.Section(hfsCenter), c.Center, std::string(c.Text) + " centre");
    ExpectSection(parser.Section(hfsRight), c.Right, std::string(c.Text) + " right");
  }
}

TEST(HeaderFooterParser, ImagesBySection) {
  const TsHeaderFooterParser parser("&L&G&Cx&R&P");
  EXPECT_TRUE(parser.IsImageInSection(hfsLeft));
  EXPECT_FALSE(parser.IsImageInSection(hfsCenter));
  EXPECT_FALSE(parser.IsImageInSection(hfsRight));
}

TEST(HeaderFooterParser, MissingFontListOrDefaultFontRaises) {
  TsHeaderFooterFont font;
  TsHeaderFooterFontList fonts;
  // Each pointer is left out in turn, so each message is tested by itself. ADD_FAILURE is reached
  // only if the constructor returns.
  try {
    TsHeaderFooterParser parser("x", nullptr, &font);
    ADD_FAILURE() << "no exception";
  } catch (const ERoDadovedirad& e) {
    EXPECT_STREQ(e.what(), "[TsHeaderFooterParser.Create] FontList must not be nil.");
  }
  try {
    TsHeaderFooterParser parser("x", &fonts, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const ERoDadovedirad& e) {
    EXPECT_STREQ(e.what(), "[TsHeaderFooterParser.Create] DefaultFont must not be nil.");
  }
}

TEST_F(HeaderFooterFonts, FontNameAndSizeApplyToTheFollowingText) {
  const TsHeaderFooterParser parser("&\"Times New Roman,Bold\"&12Title", &Fonts, &Default);
  ExpectSection(parser.Section(hfsCenter), {{hftText, "Title"}}, "centre");
  const TsHeaderFooterFont& font = FontOf(parser.Section(hfsCenter)[0]);
  EXPECT_EQ(font.FontName, "Times New Roman");
  EXPECT_EQ(font.FontSize, 12);
  // The face's style after the comma is no text and no style code, and it is written back as it was.
  EXPECT_TRUE(font.Style.Empty());
  EXPECT_EQ(font.FontStyleName, "Bold");
  // The centre code is written even though the input had none.
  EXPECT_EQ(parser.BuildHeaderFooter(), "&C&\"Times New Roman,Bold\"&12Title");
}

TEST_F(HeaderFooterFonts, ColorCodes) {
  const TsHeaderFooterParser red("&KFF0000Red", &Fonts, &Default);
  // The code's digits run red, green, blue, while the stored value has red in the lowest byte:
  // FF0000 becomes 0x0000FF.
  EXPECT_EQ(FontOf(red.Section(hfsCenter)[0]).Color, 0x0000FFu);

  // Lower-case digits end the code at once and stay text.
  const TsHeaderFooterParser lower("&Kff0000", &Fonts, &Default);
  ExpectSection(lower.Section(hfsCenter), {{hftText, "ff0000"}}, "lower case");

  // Six digits at most: text that begins with A to F is not eaten by the colour.
  const TsHeaderFooterParser date("&K00FF00Date", &Fonts, &Default);
  ExpectSection(date.Section(hfsCenter), {{hftText, "Date"}}, "text after colour");
  EXPECT_EQ(FontOf(date.Section(hfsCenter)[0]).Color, 0x00FF00u);
  EXPECT_EQ(date.BuildHeaderFooter(), "&C&K00FF00Date");
}

TEST_F(HeaderFooterFonts, StyleCodesToggle) {
  // The first two codes cancel out, so "Plain" has no style; the third switches bold on for
  // "Bold".
  const TsHeaderFooterParser parser("&B&BPlain&BBold&R&IItalic", &Fonts, &Default);
  const auto& center = parser.Section(hfsCenter);
  ExpectSection(center, {{hftText, "Plain"}, {hftText, "Bold"}}, "centre");
  EXPECT_TRUE(FontOf(center[0]).Style.Empty());
  EXPECT_EQ(FontOf(center[1]).Style, TsHeaderFooterFontStyles{hffsBold});
  // A new section starts with the default font again.
  EXPECT_EQ(FontOf(parser.Section(hfsRight)[0]).Style, TsHeaderFooterFontStyles{hffsItalic});

  const struct {
    char Code;
    TsHeaderFooterFontStyle Style;
  } codes[] = {{'B', hffsBold},         {'I', hffsItalic},    {'U', hffsUnderline},
               {'E', hffsDblUnderline}, {'S', hffsStrikeout}, {'H', hffsShadow},
               {'O', hffsOutline},      {'Y', hffsSubscript}, {'X', hffsSuperscript}};
  for (const auto& c : codes) {
    const TsHeaderFooterParser one(std::string("&") + c.Code + "t", &Fonts, &Default);
    // Comparing the whole set also catches a code that switches on a second style.
    EXPECT_EQ(FontOf(one.Section(hfsCenter)[0]).Style, TsHeaderFooterFontStyles{c.Style}) << c.Code;
  }
}

TEST_F(HeaderFooterFonts, TextCarriesTheFontInEffectWhenItWasClosed) {
  // The style code closes the first "x" before bold takes effect, so equal text on both sides
  // still gives two elements.
  const TsHeaderFooterParser parser("x&Bx", &Fonts, &Default);
  const auto& center = parser.Section(hfsCenter);
  ASSERT_EQ(center.size(), 2u);
  EXPECT_TRUE(FontOf(center[0]).Style.Empty());
  EXPECT_TRUE(FontOf(center[1]).Style.Contains(hffsBold));
  EXPECT_EQ(parser.BuildHeaderFooter(), "&Cx&Bx");
}

TEST_F(HeaderFooterFonts, FontsAreFoundOrAppended) {
  Fonts.push_back(TsHeaderFooterFont::CreateWithValues("ARIAL", 12, {hffsBold}, 0));
  // "&12&B" gives Arial 12 bold, which matches the seeded entry 0. "&C" goes back to the default
  // font, so the next "&B" gives Arial 10 bold, which is new and becomes entry 1.
  const TsHeaderFooterParser parser("&12&BA&C&BB", &Fonts, &Default);
  const auto& center = parser.Section(hfsCenter);
  ASSERT_EQ(center.size(), 2u);
  EXPECT_EQ(center[0].FontIndex, 0);  // same font, name compared ignoring case
  // Arial 12 without bold, in effect only between two codes, is not stored.
  ASSERT_EQ(Fonts.size(), 2u);
  EXPECT_EQ(center[1].FontIndex, 1);
  EXPECT_EQ(Fonts[1]->FontName, "Arial");
  EXPECT_EQ(Fonts[1]->FontSize, 10);
  EXPECT_EQ(Fonts[1]->Style, TsHeaderFooterFontStyles{hffsBold});
}

TEST_F(HeaderFooterFonts, BuildWritesEveryDifferenceInFixedOrder) {
  // Sections come out left, centre, right, and size goes before style: "&B&8" returns as "&8&B".
  // Line breaks all become "\r\n". "arial" equals the default name when case is ignored, so no
  // font code is written.
  const struct {
    const char* Text;
    const char* Built;
  } cases[] = {
      {"A&&B", "&CA&&B"},
      {"&X&U&BT", "&C&B&U&XT"},
      {"&L&\"Courier\"A&C&KFF0000B", "&L&\"Courier\"A&C&KFF0000B"},
      {"&LA&B&8B&RC", "&LA&8&BB&RC"},
      {"a\r\nb\nc", "&Ca\r\nb\r\nc"},
      {"&P&LL", "&LL&C&P"},
      {"&\"arial\"x", "&Cx"},
  };
  for (const auto& c : cases) {
    // A list per case keeps fonts found in one case from affecting the next.
    TsHeaderFooterFontList fonts;
    const TsHeaderFooterParser parser(c.Text, &fonts, &Default);
    EXPECT_EQ(parser.BuildHeaderFooter(), c.Built) << c.Text;
  }
}

TEST_F(HeaderFooterFonts, SizeCodesKeepDecimalsAndMalformedOnesStayText) {
  const TsHeaderFooterParser decimal("&10.5Text", &Fonts, &Default);
  // 10.5 is exact in binary, so plain equality holds.
  EXPECT_EQ(FontOf(decimal.Section(hfsCenter)[0]).FontSize, 10.5);
  EXPECT_EQ(decimal.BuildHeaderFooter(), "&C&10.5Text");

  // ASSERT_NO_THROW runs its statement in a nested block, so the parser is created through a
  // pointer declared outside it and then handed to an owner.
  TsHeaderFooterParser* malformed = nullptr;
  ASSERT_NO_THROW(malformed = new TsHeaderFooterParser("A&1.2.3B", &Fonts, &Default));
  const std::unique_ptr<TsHeaderFooterParser> owner(malformed);
  ExpectSection(malformed->Section(hfsCenter), {{hftText, "A&1.2.3B"}}, "with fonts");
  EXPECT_EQ(FontOf(malformed->Section(hfsCenter)[0]).FontSize, 10);
  // The literal ampersand is doubled on writing, so parsing the result again gives the same text.
  EXPECT_EQ(malformed->BuildHeaderFooter(), "&CA&&1.2.3B");

  const TsHeaderFooterParser withoutFonts("A&1.2.3B");
  ExpectSection(withoutFonts.Section(hfsCenter), {{hftText, "A&1.2.3B"}}, "without fonts");
  const TsHeaderFooterParser lonePoint("&.x");
  ExpectSection(lonePoint.Section(hfsCenter), {{hftText, "&.x"}}, "lone point");
}

TEST(HeaderFooterFont, FromAModelFont) {
  // The red colour and the superscript position are set here to show that neither is carried over:
  // the colour ends as 0 and the style set has no superscript.
  const TsFont source("Calibri", 11.5f, {fssBold, fssStrikeOut, fssUnderline}, 0x0000FF, fpSuperscript);
  const auto font = TsHeaderFooterFont::CreateFrom(source);
  EXPECT_EQ(font->FontName, "Calibri");
  EXPECT_EQ(font->FontSize, 11.5);
  EXPECT_EQ(font->Style, (TsHeaderFooterFontStyles{hffsBold, hffsStrikeout, hffsUnderline}));
  EXPECT_EQ(font->Color, 0u);

  // Copying from another header or footer font does keep the colour.
  const auto copy =
      TsHeaderFooterFont::CreateFrom(*TsHeaderFooterFont::CreateWithValues("X", 9, {hffsShadow}, 5));
  EXPECT_EQ(copy->FontName, "X");
  EXPECT_EQ(copy->FontSize, 9);
  EXPECT_EQ(copy->Style, TsHeaderFooterFontStyles{hffsShadow});
  EXPECT_EQ(copy->Color, 5u);
}

}  // namespace
}  // namespace celvane
