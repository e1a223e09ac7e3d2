// Parts and pieces of parts past the bound on one parsed document: the
// workbook opens without what it can do without, or the read ends naming the part.
#include <map>
#include <string>

#include "tests/formats/ods/chart_fixture.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/formats/package/DocumentBoundScope.h"

namespace celvane::testing {
namespace {

class OdsDocumentBound : public OdsChartTest {
 protected:
  // 400 KB of markup, about 6 MB parsed: past the lowered bound of 1 MB.
  const TDocumentBoundScope FBound{uint64_t{1} << 20};
  const std::string FEmpty = EmptyElements(100000);
  const std::string FCells =
      "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"5\"/>"
      "</table:table-row>";
};

TEST_F(OdsDocumentBound, AnOptionalPartIsLeftOutWithOneLine) {
  const std::map<std::string, std::string> cases = {
      {"meta.xml", "<office:document-meta><office:meta>" + FEmpty + "</office:meta></office:document-meta>"},
      {"settings.xml", "<office:document-settings>" + FEmpty + "</office:document-settings>"},
      {"META-INF/manifest.xml", "<manifest:manifest>" + FEmpty + "</manifest:manifest>"},
  };
  for (const auto& [part, text] : cases) {
    const std::string content = ContentXML("<table:table table:name=\"Sheet1\">" + FCells + "</table:table>");
    const auto book = Read(Package(content, StylesXML(), {{part, text}}));
    EXPECT_EQ(book->GetWorksheetByIndex(0)->ReadAsNumberAt(0, 0), 5) << part;
    const std::string log = book->GetErrorMsg();
    EXPECT_EQ(CountOf(log, part), 1u) << log;
    EXPECT_NE(log.find(part + ": An XML part of " + std::to_string(text.size()) +
                       " bytes would take about 6 MB once parsed, more than the 1 MB a part may take; "),
              std::string::npos)
        << log;
  }
}

// A chart object's content costs its chart, the part named.
TEST_F(OdsDocumentBound, AChartObjectIsLeftOut) {
  const auto book = Read(ChartPackage({{ChartContent(FEmpty)}}, FCells));
  EXPECT_EQ(book->GetChartCount(), 0);
  EXPECT_EQ(book->GetWorksheetByIndex(0)->ReadAsNumberAt(0, 0), 5);
  EXPECT_EQ(CountOf(book->GetErrorMsg(),
                    "The chart \"Object 1/\" is left out: Object 1/content.xml: An XML part of "),
            1u)
      << book->GetErrorMsg();
}

TEST_F(OdsDocumentBound, ARequiredPartEndsTheRead) {
  struct TCase {
    std::string Content, Styles, Message;
  };
  const std::string table = "<table:table table:name=\"Sheet1\">" + FCells + "</table:table>";
  const TCase cases[] = {
      {ContentXML(table), StylesXML(FEmpty), "styles.xml: An XML part of "},
      // content.xml is streamed; the styles before its tables are one piece.
      {ContentXML(table, FEmpty), StylesXML(), "An XML element of "},
  };
  for (const TCase& c : cases) {
    try {
      Read(Package(c.Content, c.Styles));
      ADD_FAILURE() << "read: " << c.Message;
    } catch (const ERoDadovediradReader& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.Message, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find("more than the 1 MB a part may take"), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace celvane::testing
