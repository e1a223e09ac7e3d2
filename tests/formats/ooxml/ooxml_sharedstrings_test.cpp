// The shared-string part, read while it unpacks: every form an si takes, the
// namespaces a part may use, and parts too broken to read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {
namespace {

// A sheet whose row i holds shared string i in A1.
std::string SheetOfStrings(size_t ACount) {
  std::string rows;
  for (size_t i = 0; i < ACount; ++i)
    rows += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) + "\" t=\"s\"><v>" +
            std::to_string(i) + "</v></c></row>";
  return SheetDataXml(rows);
}

TEST_F(OoxmlTest, SharedStringsInEveryForm) {
  struct TCase {
    const char* Si;
    const char* Text;
  };
  const TCase cases[] = {
      {"<si><t>plain</t></si>", "plain"},
      {"<si><t>a &amp; b &lt;&gt; &quot;&apos; &#65;&#x42;</t></si>", "a & b <> \"' AB"},
      // Only the predefined entities are known.
      {"<si><t>&nbsp;x</t></si>", "&nbsp;x"},
      {"<si><t>_x0041__x000D_ _x005F_x0041_ _xD83D__xDE00_ _x00zz_</t></si>",
       "A\r _x0041_ \xF0\x9F\x98\x80 _x00zz_"},
      {"<si><t xml:space=\"preserve\">  two  </t></si>", "  two  "},
      {"<si><t> </t></si>", " "},
      {"<si><t>one\r\ntwo\rthree</t></si>", "one\ntwo\nthree"},
      {"<si/>", ""},
      {"<si><t/></si>", ""},
      // Runs join; a phonetic run and its properties are no part of the text.
      {"<si><r><t>Hel</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">lo </t></r><r><t/></r>"
       "<rPh sb=\"0\" eb=\"1\"><t>ha</t></rPh><phoneticPr fontId=\"0\"/></si>",
       "Hello "},
      {"<si><t>\xE6\xBC\xA2</t><rPh sb=\"0\" eb=\"1\"><t>kan</t></rPh></si>", "\xE6\xBC\xA2"},
      // Elements of other kinds are passed over, comments and instructions too.
      {"<si><!-- c --><extLst><t>no</t></extLst><?pi x?><t>kept</t></si>", "kept"},
  };
  std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst " + kMainNs + " count=\"99\">";
  for (const TCase& c : cases) sst += c.Si;
  sst += "</sst>";
  TXlsxFixture fixture;
  fixture.Sheets = {{"S", SheetOfStrings(std::size(cases))}};
  fixture.Parts["xl/sharedStrings.xml"] = sst;
  Read(fixture.Zip());
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Sheet().ReadAsTextAt(static_cast<uint32_t>(i), 0), cases[i].Text) << cases[i].Si;
  EXPECT_EQ(Log(), "");
}

// A part that binds SpreadsheetML to a prefix of its own, or uses "x:"
// without binding it, has the same strings and runs.
TEST_F(OoxmlTest, SharedStringsUnderAnyPrefix) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  for (const std::string& sst :
       {"<s:sst xmlns:s=\"" + main +
            "\"><s:si><s:t>first</s:t></s:si><s:si><s:r><s:rPr><s:i/></s:rPr>"
            "<s:t>it</s:t></s:r><s:r><s:t>al</s:t></s:r></s:si></s:sst>",
        std::string("<x:sst><x:si><x:t>first</x:t></x:si><x:si><x:r><x:rPr><x:i/></x:rPr><x:t>it</x:t></x:r>"
                    "<x:r><x:t>al</x:t></x:r></x:si></x:sst>")}) {
    TXlsxFixture fixture;
    fixture.Sheets = {{"S", SheetOfStrings(2)}};
    fixture.Parts["xl/sharedStrings.xml"] = sst;
    Read(fixture.Zip());
    EXPECT_EQ(Sheet().ReadAsTextAt(0, 0), "first") << sst;
    const TCell* rich = Sheet().FindCell(1, 0);
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->Text().View(), "ital");
    ASSERT_EQ(Sheet().Cells().RichTextParams(rich).size(), 1u) << sst;
    EXPECT_TRUE(FBook.GetFont(Sheet().Cells().RichTextParams(rich)[0].FontIndex)->Style.Contains(fssItalic));
  }
}

// A part written in UTF-16, with its byte-order mark, reads as the same text.
TEST_F(OoxmlTest, SharedStringsInUTF16) {
  const std::u16string sst =
      u"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><sst "
      u"xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>\x00E9t\x00E9</t></si></"
      u"sst>";
  std::string bytes;
  for (const char16_t c : sst) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  TXlsxFixture fixture;
  fixture.Sheets = {{"S", SheetOfStrings(1)}};
  fixture.Parts["xl/sharedStrings.xml"] = bytes;
  Read(fixture.Zip());
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 0), "\xC3\xA9t\xC3\xA9");
}

// A million texts, across every piece the unzipper hands out.
TEST_F(OoxmlTest, AMillionSharedStrings) {
  constexpr int kCount = 1000000;
  std::string sst = "<sst " + kMainNs + ">";
  for (int i = 0; i < kCount; ++i) sst += "<si><t>" + std::to_string(i % 1000) + "</t></si>";
  sst += "</sst>";
  TXlsxFixture fixture;
  fixture.Sheets = {
      {"S", SheetDataXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>500123</v>"
                         "</c><c r=\"C1\" t=\"s\"><v>999999</v></c><c r=\"D1\" t=\"s\"><v>1000000</v>"
                         "</c></row>")}};
  fixture.Parts["xl/sharedStrings.xml"] = sst;
  Read(fixture.Zip());
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 0), "0");
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 1), "123");
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 2), "999");
  // One past the last names no string.
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 3), "");
  EXPECT_EQ(Log(), "Error reading cell D1: there is no shared string 1000000.");
}

// A part that is no well-formed XML ends the read with its name.
TEST_F(OoxmlTest, BrokenSharedStringsEndTheRead) {
  const std::string cases[] = {
      "<sst " + kMainNs + "><si><t>a</si></sst>",
      "<sst " + kMainNs + "><si><t>a</t></si>",
      "<sst " + kMainNs + "><si><r><rPr><b></rPr><t>a</t></r></si></sst>",
      "<sst " + kMainNs + "><si><t>a</t></si></sst></si>",
      "no element",
  };
  for (const std::string& sst : cases) {
    TXlsxFixture fixture;
    fixture.Sheets = {{"S", SheetOfStrings(1)}};
    fixture.Parts["xl/sharedStrings.xml"] = sst;
    try {
      Read(fixture.Zip());
      ADD_FAILURE() << "read: " << sst;
    } catch (const ERoDadovediradReader& e) {
      EXPECT_EQ(std::string(e.what()).rfind("xl/sharedStrings.xml: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace celvane::testing
