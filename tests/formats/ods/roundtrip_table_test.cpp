// One small workbook per mended fault of the .ods reader and writer, saved as
// .ods and read back: what each cell shows, its comment and link, and the
// widths of the columns come back equal. A workbook made from a hand-made
// package shows there what our reader read of it. With CELVANE_ROUNDTRIP_OUT
// set the packages and what they must show are written there, for
// tests/data/roundtrip/libreoffice_check.py.
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "runtime/DateTime.h"
#include "runtime/StrUtils.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

// content.xml and styles.xml with the namespaces another program needs.
const char* const kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\""
    " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\""
    " office:version=\"1.3\"";

class RoundTripTable : public testing::OdsTest {
 public:
  using OdsTest::Package;
};

std::string HandMadePackage(const std::string& ATables, const std::string& AAutomaticStyles = "") {
  const std::string content =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content") + kNamespaces +
      "><office:automatic-styles>" + AAutomaticStyles +
      "</office:automatic-styles><office:body><office:spreadsheet>" + ATables +
      "</office:spreadsheet></office:body></office:document-content>";
  const std::string styles =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles") + kNamespaces +
      "><office:styles><style:default-style style:family=\"table-cell\"/>"
      "</office:styles></office:document-styles>";
  const std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
      "<manifest:file-entry manifest:full-path=\"/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
      "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
      "</manifest:manifest>";
  return RoundTripTable::Package(content, styles, {{"META-INF/manifest.xml", manifest}});
}

std::string StringCell(const std::string& AParagraphs, const std::string& AAttributes = "") {
  return "<table:table-cell office:value-type=\"string\"" + AAttributes + ">" + AParagraphs +
         "</table:table-cell>";
}

// ------------------------------------------------------------ the workbooks

// A default of 17 mm, A 20 mm and B 40 mm; the formatted row makes the table reach the last column.
void ColumnWidths(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Widths");
  sheet->WriteDefaultColWidth(17, suMillimeters);
  sheet->WriteColWidth(0, 20, suMillimeters);
  sheet->WriteColWidth(1, 40, suMillimeters);
  sheet->WriteText(0, 0, "a");
  sheet->WriteText(0, 1, "b");
  TsCellFormat wrap;
  InitFormatRecord(wrap);
  wrap.UsedFormattingFields.Include(uffWordWrap);
  sheet->WriteRowFormatIndex(2, ABook.AddCellFormat(wrap));
}

// Formats whose number styles once changed what their cells show, each
// with the same values.
void NumberStyles(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Formats");
  const char* const formats[] = {"#0.#",
                                 ".00",
                                 ".0",
                                 "#,###",
                                 "[<=9999999]###\"-\"####;\"(\"###\")\"\" \"###\"-\"####",
                                 "#,##0;(#,##0)",
                                 "0.0#",
                                 "#,##0.0#",
                                 "\"$\"#,##0.00"};
  const double values[] = {0, 1.5, 2.336654, -12.5, 5551234};
  for (uint32_t row = 0; row < std::size(formats); ++row) {
    sheet->WriteText(row, 0, formats[row]);
    for (uint32_t col = 0; col < std::size(values); ++col)
      sheet->WriteNumberFormat(sheet->WriteNumber(row, col + 1, values[col]), nfCustom, formats[row]);
  }
  // A date format whose literal is escaped, written quoted.
  const uint32_t dates = std::size(formats);
  sheet->WriteText(dates, 0, "mmm\\-yy");
  const double days[] = {15000, 23366.54, 45292};
  for (uint32_t col = 0; col < std::size(days); ++col)
    sheet->WriteDateTimeWithFormat(dates, col + 1, days[col], nfCustom, "mmm\\-yy");
}

// Columns after the data hidden and formatted up to the last column, with merges.
void HiddenColumns(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Hidden");
  TsCellFormat wrap;
  InitFormatRecord(wrap);
  wrap.UsedFormattingFields.Include(uffWordWrap);
  const int32_t format = ABook.AddCellFormat(wrap);
  for (uint32_t col = 6; col < 1024; ++col) {
    sheet->WriteColFormatIndex(col, format);
    sheet->HideCol(col);
  }
  for (uint32_t row = 0; row < 4; ++row)
    for (uint32_t col = 0; col < 6; ++col) sheet->WriteNumber(row, col, row * 10 + col);
  sheet->WriteText(4, 0, "merged");
  sheet->MergeCells(4, 0, 4, 1);
  sheet->WriteText(5, 2, "block");
  sheet->MergeCells(5, 2, 6, 3);
}

void InternalLinks(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Sheet1");
  sheet->DefinedNames().Add("WSScope1", 0, 0, 5, 5);
  ABook.DefinedNames().Add("BookScope", 0, 0, 4, 4);
  const char* const targets[] = {"#Sheet1!WSScope1", "#Sheet1!B2", "#BookScope", "#"};
  for (uint32_t row = 0; row < std::size(targets); ++row) {
    sheet->WriteText(row, 0, std::string("to ") + targets[row]);
    sheet->WriteHyperlink(sheet->FindCell(row, 0), targets[row]);
  }
}

// Carriage returns without a line feed, in a text and in a comment, whose
// line breaks the save keeps as line feeds (and says so).
void LoneCarriageReturns(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Returns");
  sheet->WriteText(0, 0, "one\rtwo");
  sheet->WriteNumber(1, 0, 1);
  sheet->WriteCommentAt(1, 0, "note\rtwo");
}

// Lines of texts and comments, as every reader gives them: line feeds.
void Paragraphs(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Lines");
  sheet->WriteText(0, 0, "a\nb");
  sheet->WriteText(0, 1, "first\n\nthird");
  sheet->WriteNumber(1, 0, 2);
  sheet->WriteCommentAt(1, 0, "x\ny");
}

void ReadHandMade(TsWorkbook& ABook, const std::string& APackage) {
  ABook.SetOptions({boReadFormulas});
  TMemoryStream stream(APackage);
  ABook.ReadFromStream(stream, OpenDocumentFormatID());
}

// The last row repeated 2,000 times with a value and a styled cell.
std::string RepeatedLastRowPackage() {
  return HandMadePackage(
      "<table:table table:name=\"Rows\"><table:table-column table:number-columns-repeated=\"3\"/>"
      "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"><text:p>1</text:p>"
      "</table:table-cell></table:table-row><table:table-row table:number-rows-repeated=\"2000\">"
      "<table:table-cell office:value-type=\"float\" office:value=\"2\"><text:p>2</text:p></table:table-cell>"
      "<table:table-cell table:style-name=\"ce1\" office:value-type=\"string\"><text:p>x</text:p>"
      "</table:table-cell></table:table-row></table:table>",
      "<style:style style:name=\"ce1\" style:family=\"table-cell\"><style:table-cell-properties "
      "fo:wrap-option=\"wrap\"/></style:style>");
}

// Fields of a cell whose text stays what they show in this document.
std::string TextFieldsPackage() {
  return HandMadePackage(
      "<table:table table:name=\"Data\"><table:table-row>" +
      StringCell("<text:p>Sheet: <text:sheet-name>Data</text:sheet-name></text:p>") +
      StringCell("<text:p>In <text:span><text:sheet-name>Data</text:sheet-name></text:span></text:p>") +
      "</table:table-row></table:table>");
}

// LibreOffice's own style for (#,##0) shown on negative numbers: the closing
// parenthesis is an embedded text.
std::string EmbeddedTextPackage() {
  return HandMadePackage(
      "<table:table table:name=\"Embedded\"><table:table-row><table:table-cell table:style-name=\"ce1\" "
      "office:value-type=\"float\" office:value=\"-1234\"><text:p>(1,234)</text:p></table:table-cell>"
      "<table:table-cell table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"5678\">"
      "<text:p>5,678 </text:p></table:table-cell><table:table-cell table:style-name=\"ce2\" "
      "office:value-type=\"float\" office:value=\"5551234\"><text:p>555-1234</text:p></table:table-cell>"
      "</table:table-row></table:table>",
      "<number:number-style style:name=\"N1P0\"><number:number number:decimal-places=\"0\" "
      "number:min-integer-digits=\"1\" number:grouping=\"true\"/><number:text> </number:text>"
      "</number:number-style><number:number-style style:name=\"N1\"><number:text>(</number:text>"
      "<number:number number:decimal-places=\"0\" number:min-integer-digits=\"1\" number:grouping=\"true\">"
      "<number:embedded-text number:position=\"0\">)</number:embedded-text></number:number>"
      "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N1P0\"/></number:number-style>"
      "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"0\" "
      "number:min-integer-digits=\"0\"><number:embedded-text number:position=\"4\">-</number:embedded-text>"
      "</number:number></number:number-style>"
      "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
      "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>");
}

// A formula of a function the program lacks, whose stored result is the empty text.
std::string EmptyTextResultPackage() {
  return HandMadePackage(
      "<table:table table:name=\"Results\"><table:table-row>" + StringCell("<text:p>x</text:p>") +
      "<table:table-cell table:formula=\"of:=ASC([.A1])\" office:value-type=\"string\" "
      "office:string-value=\"\" calcext:value-type=\"string\"/></table:table-row></table:table>");
}

void RepeatedLastRow(TsWorkbook& ABook) {
  ReadHandMade(ABook, RepeatedLastRowPackage());
}
void TextFields(TsWorkbook& ABook) {
  ReadHandMade(ABook, TextFieldsPackage());
}
void EmbeddedText(TsWorkbook& ABook) {
  ReadHandMade(ABook, EmbeddedTextPackage());
}
void EmptyTextResult(TsWorkbook& ABook) {
  ReadHandMade(ABook, EmptyTextResultPackage());
}

// The built-in short date: our grid shows it in the settings' short date,
// LibreOffice in its locale's.
void ShortDate(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Dates");
  sheet->WriteDateTimeWithFormat(0, 0, EncodeDate(2001, 4, 1), nfShortDate);
  sheet->WriteDateTimeWithFormat(1, 0, EncodeDate(2024, 12, 31), nfShortDate);
}

struct TFeature {
  const char* Name;
  void (*Build)(TsWorkbook&);
  // The package a workbook was read from, for LibreOffice to show as well.
  std::string (*Source)() = nullptr;
  // Cells that LibreOffice shows otherwise in the en-US locale, by address.
  std::map<std::string, std::string> LibreOffice = {};
};

const TFeature kFeatures[] = {
    {"column_widths", ColumnWidths},
    {"number_styles", NumberStyles},
    {"hidden_columns", HiddenColumns},
    {"internal_links", InternalLinks},
    {"lone_carriage_returns", LoneCarriageReturns},
    {"paragraphs", Paragraphs},
    {"repeated_last_row", RepeatedLastRow, RepeatedLastRowPackage},
    {"text_fields", TextFields, TextFieldsPackage},
    {"embedded_text", EmbeddedText, EmbeddedTextPackage},
    {"empty_text_result", EmptyTextResult, EmptyTextResultPackage},
    {"short_date", ShortDate, nullptr, {{"A1", "4/1/2001"}, {"A2", "12/31/2024"}}},
};

// ------------------------------------------------------------ comparing

// The columns compared: a few past the last one, so that the default width after it shows.
uint32_t ColumnsShown(TsWorksheet& ASheet) {
  return std::min<uint32_t>(ASheet.GetLastColIndex() + 3, 16);
}

// Line breaks of every kind as "\n", as the check compares them.
std::string Escaped(std::string AText) {
  AText = StringReplaceAll(StringReplaceAll(std::move(AText), "\r\n", "\n"), "\r", "\n");
  return StringReplaceAll(std::move(AText), "\n", "\\n");
}

// What the LibreOffice check compares: "address<TAB>text" for each cell that
// shows something, "note:address<TAB>comment", "link:address<TAB>target" as
// OpenDocument writes it, and with AWidths "column<TAB>width in mm".
std::string Shown(TsWorksheet& ASheet, const std::map<std::string, std::string>& AOtherwise, bool AWidths) {
  std::string result;
  for (const TCell* cell : ASheet.Cells().GetEnumerator()) {
    const std::string at = GetCellString(cell->Row, cell->Col);
    const auto other = AOtherwise.find(at);
    const std::string text = other != AOtherwise.end() ? other->second : ASheet.ReadAsText(cell);
    if (!text.empty()) result += at + "\t" + Escaped(text) + "\n";
    if (const std::string note = ASheet.ReadComment(cell); !note.empty())
      result += "note:" + at + "\t" + Escaped(note) + "\n";
    if (const TsHyperlink* link = TsWorksheet::HasHyperlink(cell) ? ASheet.FindHyperlink(cell) : nullptr)
      result += "link:" + at + "\t" +
                (link->Target.rfind('#', 0) == 0 ? "#" + ExcelBookmarkToODS(link->Target.substr(1))
                                                 : link->Target) +
                "\n";
  }
  for (uint32_t c = 0; AWidths && c < ColumnsShown(ASheet); ++c) {
    char width[32];
    std::snprintf(width, sizeof(width), "%.2f", ASheet.GetColWidth(c, suMillimeters));
    result += GetColString(c) + "\t" + width + "\n";
  }
  return result;
}

void ExpectEqual(TsWorkbook& AOriginal, TsWorkbook& ABack, const std::string& AWhere) {
  ASSERT_EQ(ABack.GetWorksheetCount(), AOriginal.GetWorksheetCount()) << AWhere;
  for (int32_t i = 0; i < AOriginal.GetWorksheetCount(); ++i) {
    TsWorksheet& a = *AOriginal.GetWorksheetByIndex(i);
    TsWorksheet& b = *ABack.GetWorksheetByIndex(i);
    // A formatted row may come back with a blank cell of its format.
    const auto filled = [](TsWorksheet& ASheet) {
      int64_t count = 0;
      for (const TCell* cell : ASheet.Cells().GetEnumerator()) count += cell->ContentType != cctEmpty;
      return count;
    };
    EXPECT_EQ(filled(b), filled(a)) << AWhere;
    for (const TCell* cell : a.Cells().GetEnumerator()) {
      const TCell* other = b.FindCell(cell->Row, cell->Col);
      const std::string at = AWhere + " " + GetCellString(cell->Row, cell->Col);
      ASSERT_NE(other, nullptr) << at;
      EXPECT_EQ(other->ContentType, cell->ContentType) << at;
      EXPECT_EQ(b.ReadAsText(other), a.ReadAsText(cell)) << at;
      EXPECT_EQ(Escaped(b.ReadComment(other)), Escaped(a.ReadComment(cell))) << at;
      const TsHyperlink* linkA = TsWorksheet::HasHyperlink(cell) ? a.FindHyperlink(cell) : nullptr;
      const TsHyperlink* linkB = TsWorksheet::HasHyperlink(other) ? b.FindHyperlink(other) : nullptr;
      ASSERT_EQ(linkB != nullptr, linkA != nullptr) << at;
      if (linkA) EXPECT_EQ(linkB->Target, linkA->Target) << at;
    }
    for (uint32_t c = 0; c < ColumnsShown(a); ++c) {
      const double width = a.GetColWidth(c, suMillimeters);
      EXPECT_NEAR(b.GetColWidth(c, suMillimeters), width, width * 0.01) << AWhere << " column " << c;
      EXPECT_EQ(b.ColHidden(c), a.ColHidden(c)) << AWhere << " column " << c;
    }
  }
}

TEST_F(RoundTripTable, EveryOdsFixtureComesBackEqual) {
  const char* out = std::getenv("CELVANE_ROUNDTRIP_OUT");
  for (const TFeature& feature : kFeatures) {
    TsWorkbook book;
    feature.Build(book);
    const std::string saved = Write(book);
    auto back = Read(saved);
    ExpectEqual(book, *back, feature.Name);
    if (!out) continue;
    const std::string stem = std::string(out) + "/ods_" + feature.Name;
    std::ofstream(stem + ".ods", std::ios::binary) << saved;
    std::ofstream(stem + ".ods.expected") << Shown(*book.GetFirstWorksheet(), feature.LibreOffice, true);
    if (!feature.Source) continue;
    // A hand-made package names no column widths, whose default each program has of its own.
    std::ofstream(stem + "_source.ods", std::ios::binary) << feature.Source();
    std::ofstream(stem + "_source.ods.expected")
        << Shown(*book.GetFirstWorksheet(), feature.LibreOffice, false);
  }
}

}  // namespace
}  // namespace celvane
