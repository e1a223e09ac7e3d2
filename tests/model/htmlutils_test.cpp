/*
 * Checks the conversion of HTML fragments to plain text with font runs and back, along with the
 * entity decoder, the attribute parser and the small integer stack it comes with. The conversion
 * tests share a fixture with an in-memory font list. A run stores a character position and an
 * index into that list, so tests compare either the index or the font behind it. The tests for the
 * way back to HTML derive from the same fixture, which lets them feed their output to the forward
 * conversion and compare the result with where they began.
 */
#include "model/html/dozHTMLUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/dozUtils.h"

namespace celvane {
namespace {

// ------------------------------------------------------------ references

TEST(HTMLEntities, DecodeReferences) {
  const struct {
    const char* text;
    // Some expected bytes are not the plain UTF-8 form of the number. 9001 is U+2329, which would
    // be E2 8C A9, yet it has to give E2 9F A8, the same as "&lang;". Zero, the surrogate D800,
    // 1114112 (one above the last code point) and a number too long for an integer each give
    // U+FFFD, the bytes EF BF BD.
    const char* decoded;
  } cases[] = {
      {"&amp; &#38; &#x26;", "& & &"},
      {"&#954;", "\xCE\xBA"},  // Greek small kappa
      {"&#254;", "\xC3\xBE"},  // small thorn
      {"&nbsp;", " "},
      {"a&zwj;b&zwnj;c&rlm;d", "abcd"},
      {"&lrm;", "\xE2\x80\x8E"},
      {"&lang;&#9001;&rang;", "\xE2\x9F\xA8\xE2\x9F\xA8\xE2\x9F\xA9"},
      {"&apos;&quot;&lt;&gt;", "'\"<>"},
      {"&Dagger;&dagger;&euro;&there4;", "\xE2\x80\xA1\xE2\x80\xA0\xE2\x82\xAC\xE2\x88\xB4"},
      // Every numeric reference: hex in any case, leading zeros, outside the table.
      {"&#x3c;&#X3C;&#x3C;&#0060;&#x003c;", "<<<<<"},
      {"&#193;&Aacute;", "\xC3\x81&Aacute;"},
      {"&#128512;&#x1F600;", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
      {"&#0;&#xD800;&#1114112;&#99999999999999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Not references: unknown or mis-cased names, no digits, no ";".
      {"&foo; &AMP; &#; &#x; &#xg; &amp &#65", "&foo; &AMP; &#; &#x; &#xg; &amp &#65"},
      {"&&lt;&", "&<&"},
      {"a & b", "a & b"},
  };
  // Text that is no reference comes back unchanged, and scanning goes on right behind the "&": in
  // "&&lt;&" the first "&" stays and the second one still starts "&lt;".
  for (const auto& c : cases) EXPECT_EQ(DecodeHTMLEntities(c.text), c.decoded) << c.text;
}

// Walks the whole table, so a new row is covered without a change here. As the lookup by number
// must return the row it started from, two rows with different names cannot share a code.
TEST(HTMLEntities, TableRowsAreFoundByNameAndCode) {
  // The table is ordered without regard to case, the capitalised name first. In plain byte order
  // "AElig" would stand before "Acirc", because "E" sorts before "c".
  const char* first[] = {"Acirc", "acirc", "acute", "AElig", "aelig"};
  for (size_t i = 0; i < std::size(first); ++i) EXPECT_EQ(HTMLEntities[i].Name, first[i]);
  for (const TsHTMLEntity& row : HTMLEntities) {
    TsHTMLEntity found{};
    size_t length = 0;
    // The caller passes the text behind the "&". The trailing "rest" shows that the length stops
    // after the ";": "acute;rest" gives 6.
    const std::string named = std::string(row.Name) + ";rest";
    ASSERT_TRUE(IsHTMLEntity(named, found, length)) << row.Name;
    EXPECT_EQ(found.Name, row.Name);
    EXPECT_EQ(length, row.Name.size() + 1);
    const std::string numeric = "#" + std::to_string(row.Code) + ";";
    ASSERT_TRUE(IsHTMLEntity(numeric, found, length)) << numeric;
    EXPECT_EQ(found.Name, row.Name);
    EXPECT_EQ(length, numeric.size());
  }
  TsHTMLEntity e{};
  size_t length = 0;
  // Hexadecimal 3BA is 3 * 256 + 11 * 16 + 10 = 954, the code of the kappa row. The length 6
  // covers "#", "x", three digits and ";".
  EXPECT_TRUE(IsHTMLEntity("#x3BA;", e, length));
  EXPECT_EQ(e.Name, "kappa");
  EXPECT_EQ(e.Code, 954);
  EXPECT_EQ(length, 6u);
  EXPECT_FALSE(IsHTMLEntity("#128512;", e, length));  // decodes, but names no row
  EXPECT_FALSE(IsHTMLEntity("Aacute;", e, length));
  // The name has to match right up to the ";", so a known name with a further letter behind it is
  // not found.
  EXPECT_FALSE(IsHTMLEntity("thetasymx;", e, length));
}

// Blanks are collapsed in the source text first and references are decoded afterwards. In the
// other order the blank from "&nbsp;" would be merged with its neighbours. Tabs and line breaks
// between words are left alone; only those at the two ends are treated specially.
TEST(HTMLEntities, CleanCollapsesBlanks) {
  const struct {
    const char* text;
    const char* cleaned;
  } cases[] = {
      {"  a   b\n", " a b "},
      {"   ", " "},
      {"\n\t\r", ""},
      {"", ""},
      {"a\tb\nc", "a\tb\nc"},
      {"\ta", "a"},   // leading white space without a blank
      {"a\t", "a "},  // trailing white space of any kind
      {"x  &amp;  y", "x & y"},
      {"a &nbsp; b", "a   b"},  // a decoded blank is not collapsed
      {"&#x3c;b&#x3E;", "<b>"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanHTMLString(c.text), c.cleaned) << c.text;
}

// ------------------------------------------------------------ attributes

std::vector<std::pair<std::string, std::string>> Items(const TsHTMLAttrList& AList) {
  // Copies the list into pairs, so that one comparison covers names, values, their number and
  // their order.
  std::vector<std::pair<std::string, std::string>> items;
  for (int32_t i = 0; i < AList.Count(); ++i)
    items.emplace_back(AList.GetItem(i).Name, AList.GetItem(i).Value);
  return items;
}

// A style attribute is kept as a whole and its properties follow as items of their own, with
// quotes around a value removed. Names come out in lower case, and a quote that is never closed
// ends with the text.
TEST(HTMLAttrList, ParseTagsAndStyles) {
  using Items_t = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* tag;
    Items_t items;
  } cases[] = {
      {"<td class=\"a b\" style=\"color: red; font-size:'12pt'\">",
       {{"class", "a b"},
        {"style", "color: red; font-size:'12pt'"},
        {"color", "red"},
        {"font-size", "12pt"}}},
      {"<FONT SIZE=+1 Color=red/>", {{"size", "+1"}, {"color", "red"}}},
      {"<br>", {}},
      {"<a b c=1>", {{"bc", "1"}}},
      {"<font face=\"Arial", {{"face", "Arial"}}},
      {"<span style=\"font-family: 'Times New Roman'; font-weight:700\">",
       {{"style", "font-family: 'Times New Roman'; font-weight:700"},
        {"font-family", "Times New Roman"},
        {"font-weight", "700"}}},
  };
  // One list serves all cases, so each Parse must also drop the items of the one before.
  TsHTMLAttrList list;
  for (const auto& c : cases) {
    list.Parse(c.tag);
    EXPECT_EQ(Items(list), c.items) << c.tag;
  }
  list.Parse("<td class=\"a b\" style=\"color: red\">");
  // The items are class, style and then color taken from the style, hence index 2. The search
  // ignores case.
  EXPECT_EQ(list.IndexOfName("COLOR"), 2);
  EXPECT_EQ(list.IndexOfName("width"), -1);
  try {
    list.Parse("td class=x");
    FAIL() << "no exception";
  } catch (const ERoDadovedirad& e) {
    EXPECT_STREQ(e.what(), "[THTMLAttrList.Parse] HTML tags expected.");
  }
  // A failed Parse leaves the list empty; the three items of the previous call do not survive.
  EXPECT_EQ(list.Count(), 0);
}

// ------------------------------------------------------------ a font list

class TFakeFontSource : public IsHTMLFontSource {
 public:
  // Index 0 is the default font, Arial 10 without styles and in colour 0. The expected sizes and
  // the runs with font index 0 below depend on it.
  TFakeFontSource() { Fonts.push_back(std::make_unique<TsFont>("Arial", 10.0f, TsFontStyles{}, 0)); }
  // Returns the first font with equal attributes, or -1 if there is none.
  int32_t FindFont(const std::string& AFontName, float ASize, TsFontStyles AStyle, TsColor AColor,
                   TsFontPosition APosition) const override {
    for (size_t i = 0; i < Fonts.size(); ++i)
      if (SameFontAttr(Fonts[i].get(), AFontName, ASize, AStyle, AColor, APosition))
        return static_cast<int32_t>(i);
    return -1;
  }
  // Takes ownership and returns the new index. The fonts are held by pointer, so a TsFont* from
  // GetFont stays valid when the vector grows. That matters because Convert passes font 0 as the
  // cell font while the conversion may add fonts.
  int32_t AddFontObject(std::unique_ptr<TsFont> AFont) override {
    Fonts.push_back(std::move(AFont));
    return static_cast<int32_t>(Fonts.size()) - 1;
  }
  // An index outside the list gives null instead of an error; BrokenRunsLoseNoText relies on this
  // with 77 and -1.
  TsFont* GetFont(int32_t AIndex) const override {
    return AIndex >= 0 && AIndex < static_cast<int32_t>(Fonts.size())
               ? Fonts[static_cast<size_t>(AIndex)].get()
               : nullptr;
  }
  // Adds without looking for an equal font first, so a test gets an index of its own.
  int32_t Add(const TsFont& AFont) { return AddFontObject(std::make_unique<TsFont>(AFont)); }

  std::vector<std::unique_ptr<TsFont>> Fonts;
};

class HTMLRichText : public ::testing::Test {
 protected:
  // The cell's font is the workbook's default font unless a test says otherwise.
  void Convert(const std::string& AHTML, const TsFont* AFont = nullptr, std::string_view APrefix = "") {
    // Plain and Runs are outputs that each call replaces, so a test may convert several times in a
    // row. The font list is kept between calls.
    HTMLToRichText(&Book, AFont ? AFont : Book.GetFont(0), AHTML, Plain, Runs, APrefix);
  }
  // The checked at() turns a missing run into an exception instead of an invalid read.
  const TsFont& RunFont(size_t ARun) { return *Book.GetFont(Runs.at(ARun).FontIndex); }
  std::vector<int32_t> Starts() const {
    std::vector<int32_t> starts;
    for (const TsRichTextParam& r : Runs) starts.push_back(r.FirstIndex);
    return starts;
  }

  TFakeFontSource Book;
  std::string Plain;
  TsRichTextParams Runs;
};

TEST_F(HTMLRichText, BoldRunThenCellFont) {
  Convert("<b>Hello</b> world");
  EXPECT_EQ(Plain, "Hello world");
  // Positions count from 1. "Hello" fills 1 to 5, and "</b>" opens a run at 6 that returns to the
  // cell font.
  ASSERT_EQ(Starts(), (std::vector<int32_t>{1, 6}));
  EXPECT_EQ(RunFont(0).Style, TsFontStyles{fssBold});
  EXPECT_EQ(Runs[1].FontIndex, 0);
  EXPECT_EQ(Runs[0].ExtraIndex, -1);
  // Converting again finds the bold font instead of adding another.
  Convert("x<strong>y</strong>");
  // The default font and one bold font: "strong" leads to the same attributes as "b".
  EXPECT_EQ(Book.Fonts.size(), 2u);
}

// Markup that is not converted stays in the text as typed: unknown tags, an end tag with nothing
// open, "font" without attributes, "b" with one, and a "<" that starts no tag.
TEST_F(HTMLRichText, TagsThatBecomeTextOrLineBreaks) {
  const struct {
    const char* html;
    const char* plain;
  } cases[] = {
      {"&#954;", "\xCE\xBA"},
      {"<p>x</p>", "<p>x</p>"},
      {"a<br>b<BR/>c<br class=\"x\">d", "a\nb\nc\nd"},
      {"</b>x", "</b>x"},
      {"<b></b>", "<b></b>"},  // no plain text at all: the HTML as it is
      {"<font>x</font>", "<font>x</font>"},
      {"<b class=\"x\">y", "<b class=\"x\">y"},
      {"<b>a</b> <i>b</i>", "a b"},  // blanks between tags stay
      {"a  &amp;\n b", "a  &\n b"},  // decoded, not collapsed
      {"1 < 2", "1 < 2"},
      {"a<b", "a<b"},
  };
  for (const auto& c : cases) {
    Convert(c.html);
    EXPECT_EQ(Plain, c.plain) << c.html;
  }
  Convert("<b></b>");
  // Where the HTML itself becomes the text there must be no runs, because their positions would
  // refer to the text without tags.
  EXPECT_TRUE(Runs.empty());
}

TEST_F(HTMLRichText, NestedTagsRestoreTheOuterFont) {
  Convert("<b>a<i>b</i>c</b>d<sub>2</sub><sup>3</sup>");
  EXPECT_EQ(Plain, "abcd23");
  // Each of the six characters starts a run, since a tag stands before each of them. The run that
  // "</sup>" would open at 7 lies behind the text and is missing.
  ASSERT_EQ(Starts(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(RunFont(0).Style, TsFontStyles{fssBold});
  EXPECT_EQ(RunFont(1).Style, (TsFontStyles{fssBold, fssItalic}));
  // "</i>" goes back to the bold font that was current before "<i>", by its index and not as a new
  // font.
  EXPECT_EQ(Runs[2].FontIndex, Runs[0].FontIndex);
  EXPECT_EQ(Runs[3].FontIndex, 0);
  EXPECT_EQ(RunFont(4).Position, fpSubscript);
  // "</sub>" and "<sup>" meet at character 6: the later run wins.
  EXPECT_EQ(RunFont(5).Position, fpSuperscript);
  // A run opened at the very end is dropped.
  Convert("a<u>");
  EXPECT_EQ(Plain, "a");
  EXPECT_TRUE(Runs.empty());
}

// The text has five characters in eight bytes. Counting bytes would place the runs at 1, 5 and 8.
// The reference "&#954;" counts as the one character it decodes to.
TEST_F(HTMLRichText, RunsCountCharactersNotBytes) {
  Convert("<b>\xCE\xBA\xCE\xB1</b>x&#954;<i>y</i>");
  EXPECT_EQ(Plain, "\xCE\xBA\xCE\xB1x\xCE\xBAy");
  // The run that "</i>" opens at character 6 lies beyond the five characters.
  EXPECT_EQ(Starts(), (std::vector<int32_t>{1, 3, 5}));
}

// One step is a factor of 1.2 on the default size 10: "+1" gives 12, while "5" and "x-large" are
// two steps up, 10 * 1.2 * 1.2 = 14.4. Results below 6 are raised to 6, as with 0.2em, which would
// be 2. Percent and em are taken from the current size, and an inch is 72 points.
TEST_F(HTMLRichText, FontSizes) {
  const struct {
    const char* attrs;
    float size;
  } cases[] = {
      {"size=\"+1\"", 12.0f},
      {"size=\"-2\"", 10 / 1.44f},
      {"size=\"3\"", 10.0f},
      {"size=\"5\"", 14.4f},
      {"size=\"x-large\"", 14.4f},
      {"size=\"small\"", 10 / 1.2f},
      {"size=\"1\"", 6.0f},  // 10 / 1.728 is below the floor
      {"size=\"larger\"", 12.0f},
      {"size=\"smaller\"", 10 / 1.2f},
      {"style=\"font-size:150%\"", 15.0f},
      {"style=\"font-size:-50%\"", 10.0f},  // a sign first: read as steps, and no integer
      {"style=\"font-size:2em\"", 20.0f},
      {"style=\"font-size:1.5rem\"", 15.0f},
      {"style=\"font-size:0.2em\"", 6.0f},
      {"size=\"18pt\"", 18.0f},
      {"size=\"1in\"", 72.0f},
      {"size=\"4\" style=\"font-size:9pt\"", 9.0f},  // the CSS property wins
      // Unreadable numbers leave the size.
      {"size=\"+1.5\"", 10.0f},
      {"style=\"font-size:x%\"", 10.0f},
      {"style=\"font-size:big em\"", 10.0f},
      {"size=\"+999\"", 10.0f},  // beyond what a float holds
  };
  for (const auto& c : cases) {
    Convert(std::string("<font ") + c.attrs + ">x</font>");
    // Even a size that cannot be read leaves one run, whose font then equals the default font. The
    // run behind "</font>" starts after the only character and is dropped.
    ASSERT_EQ(Runs.size(), 1u) << c.attrs;
    EXPECT_NEAR(RunFont(0).Size, c.size, 1e-4) << c.attrs;
  }
  // Keyword steps start from the default font, relative ones from the current font.
  const TsFont cellFont("Arial", 20.0f, {}, 0);
  Convert("<font size=\"+1\">x</font><font size=\"larger\">y</font>", &cellFont);
  EXPECT_NEAR(RunFont(0).Size, 12.0f, 1e-4);
  // 20 * 1.2 = 24. The "</font>" before it restored the cell font, otherwise this would be 12 *
  // 1.2 = 14.4.
  EXPECT_NEAR(RunFont(1).Size, 24.0f, 1e-4);
}

TEST_F(HTMLRichText, FontFaceColourAndStyles) {
  Convert(
      "<font face=\"Courier New, monospace\" color=\"#FF0000\" style=\"font-style:italic; font-weight:700; "
      "text-decoration:underline line-through\">x</font>");
  ASSERT_EQ(Runs.size(), 1u);
  EXPECT_EQ(RunFont(0).FontName, "Courier New");
  // A TsColor has red in its lowest byte, the reverse of the HTML notation: #FF0000 becomes
  // 0x0000FF.
  EXPECT_EQ(RunFont(0).Color, 0x0000FFu);
  EXPECT_EQ(RunFont(0).Style, (TsFontStyles{fssBold, fssItalic, fssUnderline, fssStrikeOut}));
  EXPECT_NEAR(RunFont(0).Size, 10.0f, 1e-6);

  // The cell font is italic here, so an empty style shows that "font-style:normal" takes a style
  // away.
  const TsFont italic("Arial", 10.0f, {fssItalic}, 0);
  Convert("<font style=\"font-style:normal; font-weight:bold\">x</font>", &italic);
  EXPECT_TRUE(RunFont(0).Style.Empty());
}

TEST_F(HTMLRichText, AttributePrefix) {
  // With a prefix only attributes that carry it count, so the red value wins although the green
  // one stands behind it.
  Convert("<font html:Color=\"#FF0000\" color=\"#00FF00\">x</font>", nullptr, "html:");
  EXPECT_EQ(RunFont(0).Color, 0x0000FFu);
  Convert("<font color=\"#00FF00\">x</font>", nullptr, "html:");
  // The tag is still converted, but with its only attribute ignored the font remains the cell
  // font.
  EXPECT_EQ(Runs[0].FontIndex, 0);
}

TEST_F(HTMLRichText, BadFontSizeRaisesButTypedInputDoesNot) {
  const std::string html = "a<font size=\"huge\">x</font>";
  try {
    Convert(html);
    FAIL() << "no exception";
  } catch (const ERoDadovedirad& e) {
    EXPECT_STREQ(e.what(), "No valid number or units (huge)");
  }
  // Leftovers in both outputs show that the failing call replaces them: the text becomes the HTML
  // and the runs are cleared.
  Plain = "stale";
  Runs.push_back({});
  EXPECT_FALSE(TryHTMLToRichText(&Book, Book.GetFont(0), html, Plain, Runs));
  EXPECT_EQ(Plain, html);
  EXPECT_TRUE(Runs.empty());
  EXPECT_TRUE(TryHTMLToRichText(&Book, Book.GetFont(0), "<b>a</b>b", Plain, Runs));
  EXPECT_EQ(Plain, "ab");
  EXPECT_EQ(Runs.size(), 2u);
}

TEST_F(HTMLRichText, MissingArgumentsRaise) {
  const struct {
    IsHTMLFontSource* book;
    const TsFont* font;
    const char* message;
  } cases[] = {
      {nullptr, Book.GetFont(0), "[TsHTMLAnalyzer.Create] Workbook required."},
      {&Book, nullptr, "[TsHTMLAnalyzer.Create] Font required."},
  };
  for (const auto& c : cases) {
    // Both entry points must raise here. TryHTMLToRichText turns bad content into a false result,
    // but not a missing workbook or font.
    for (const bool typed : {false, true}) {
      try {
        if (typed)
          TryHTMLToRichText(c.book, c.font, "x", Plain, Runs);
        else
          HTMLToRichText(c.book, c.font, "x", Plain, Runs);
        ADD_FAILURE() << "no exception";
      } catch (const ERoDadovedirad& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
}

// ------------------------------------------------------------ rich text to HTML

class RichTextHTML : public HTMLRichText {
 protected:
  // Writes HTML against font 0 as the cell font. ATagCase 0 gives lower case tags, 1 upper case
  // and 2 a capital first letter.
  std::string Compose(std::string_view AText, const TsRichTextParams& ARuns, std::string_view APrefix = "",
                      int32_t ATagCase = 0) {
    std::string html;
    RichTextToHTML(&Book, Book.GetFont(0), AText, ARuns, html, APrefix, ATagCase);
    return html;
  }
  // Builds runs from pairs of a start position, counted from 1, and a font index; the extra index
  // stays -1.
  static TsRichTextParams RunsAt(std::initializer_list<std::pair<int32_t, int32_t>> AStartsAndFonts) {
    TsRichTextParams runs;
    for (const auto& [start, font] : AStartsAndFonts) runs.push_back({start, font, -1});
    return runs;
  }
};

TEST_F(RichTextHTML, TagsForEachDifference) {
  const int32_t bold = Book.Add(TsFont("Arial", 10.0f, {fssBold}, 0));
  // Differs from the cell font in every respect, which fixes the nesting: font, i, u, s, sup,
  // closed in reverse order.
  const int32_t other =
      Book.Add(TsFont("Times", 9.6f, {fssUnderline, fssItalic, fssStrikeOut}, 0x0000FF, fpSuperscript));
  // The name differs from the cell font in case only, so no face attribute may appear.
  const int32_t sub = Book.Add(TsFont("ARIAL", 10.0f, {}, 0, fpSubscript));
  const int32_t red = Book.Add(TsFont("Arial", 10.0f, {}, 0x0000FF));
  // Each run is compared with the cell font and not with the run before it. That is why the change
  // from red to red bold closes the font tag and writes the colour again.
  const int32_t redBold = Book.Add(TsFont("Arial", 10.0f, {fssBold}, 0x0000FF));
  const struct {
    const char* text;
    TsRichTextParams runs;
    const char* prefix;
    int32_t tagCase;
    const char* html;
  } cases[] = {
      {"ab", {}, "", 0, "ab"},
      {"Hello world", RunsAt({{1, bold}, {6, 0}}), "", 0, "<b>Hello</b> world"},
      {"abc", RunsAt({{2, other}}), "", 0,
       "a<font face=\"Times\" size=\"9.6pt\" color=\"#FF0000\"><i><u><s><sup>bc</sup></s></u></i></font>"},
      {"H2O", RunsAt({{2, sub}, {3, 0}}), "", 1, "H<SUB>2</SUB>O"},
      {"abcd", RunsAt({{1, red}, {3, redBold}}), "html:", 2,
       "<Font html:Color=\"#FF0000\">ab</Font><Font html:Color=\"#FF0000\"><B>cd</B></Font>"},
      {"\xCE\xBA\xCE\xB1z", RunsAt({{2, bold}, {3, 0}}), "", 0, "\xCE\xBA<b>\xCE\xB1</b>z"},
  };
  for (const auto& c : cases) EXPECT_EQ(Compose(c.text, c.runs, c.prefix, c.tagCase), c.html) << c.html;
}

// Run positions refer to the text before escaping: 3 is the "y", although "&lt;" takes four
// characters in the output. Quotes are escaped in attribute values only, "<" and ">" in text only,
// and the single quotes around a font name are dropped.
TEST_F(RichTextHTML, TextsAndValuesAreEscaped) {
  const int32_t bold = Book.Add(TsFont("Arial", 10.0f, {fssBold}, 0));
  const int32_t odd = Book.Add(TsFont("'A&\"<B>'", 10.0f, {}, 0));
  EXPECT_EQ(Compose("a<b", {}), "a&lt;b");
  EXPECT_EQ(Compose("x<y & \"z\">", RunsAt({{3, bold}})), "x&lt;<b>y &amp; \"z\"&gt;</b>");
  EXPECT_EQ(Compose("q", RunsAt({{1, odd}})), "<font face=\"A&amp;&quot;<B>\">q</font>");
}

TEST_F(RichTextHTML, RoundTripKeepsTextAndRuns) {
  const int32_t bold = Book.Add(TsFont("Arial", 10.0f, {fssBold}, 0));
  const int32_t big = Book.Add(TsFont("Courier New", 14.0f, {fssItalic}, 0x00FF00));
  const std::string text = "1 < 2 & \xCE\xBA > &amp; \"q\"";
  // The runs cover "< " in bold, "2 & " in the cell font, "\xCE\xBA >" in the large font and then
  // the rest. The literal "&amp;" must come back as five characters, which needs its "&" escaped
  // on the way out.
  const TsRichTextParams runs = RunsAt({{3, bold}, {5, 0}, {9, big}, {12, 0}});
  HTMLToRichText(&Book, Book.GetFont(0), Compose(text, runs), Plain, Runs);
  EXPECT_EQ(Plain, text);
  ASSERT_EQ(Runs.size(), runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(Runs[i].FirstIndex, runs[i].FirstIndex) << i;
    // Equal indices, not just equal fonts: reading back must find the fonts in the list instead of
    // adding copies.
    EXPECT_EQ(Runs[i].FontIndex, runs[i].FontIndex) << i;
  }
}

TEST_F(RichTextHTML, BrokenRunsLoseNoText) {
  const int32_t bold = Book.Add(TsFont("Arial", 10.0f, {fssBold}, 0));
  // Starts behind the text, at zero, in falling order, below zero and at the largest integer, and
  // font indices that do not exist. Only the survival of the letters is checked, not which runs
  // result.
  const TsRichTextParams broken[] = {
      RunsAt({{9, bold}}),
      RunsAt({{0, bold}}),
      RunsAt({{3, bold}, {2, 0}}),
      RunsAt({{1, 77}, {2, -1}}),
      RunsAt({{-5, bold}, {INT32_MAX, 0}}),
  };
  for (const auto& runs : broken) {
    HTMLToRichText(&Book, Book.GetFont(0), Compose("abc", runs), Plain, Runs);
    EXPECT_NE(Plain.find("ab"), std::string::npos);
    EXPECT_NE(Plain.find('c'), std::string::npos);
  }
}

TEST(IntegerStack, PushAndPop) {
  TsIntegerStack stack;
  stack.Push(1);
  stack.Push(2);
  EXPECT_EQ(stack.Pop(), 2);
  EXPECT_EQ(stack.Pop(), 1);
  // An empty stack answers -1 instead of raising.
  EXPECT_EQ(stack.Pop(), -1);
}

}  // namespace
}  // namespace celvane
