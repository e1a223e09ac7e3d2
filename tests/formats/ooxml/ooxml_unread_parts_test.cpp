/*
 * Checks what the reader reports about package content it does not take over. One helper pair
 * builds relationship parts as text, and a hand-made workbook uses them to point at tables, pivot
 * tables, an embedded object, a drawing and a VBA project. The first test reads that package and
 * expects one sentence with the counts, both from the book and in the log. The second test goes
 * the other way: it writes a book with the project's own writer, reads it back and expects an
 * empty message.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/dozUnreadParts.h"
#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {
namespace {

// Common prefix of the relationship types; the last word, such as "table" or "drawing", is
// appended where it is used. The VBA project's type does not start with it and is spelled out in
// full.
const std::string kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Relationships(const std::string& AItems) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + AItems +
         "</Relationships>";
}

std::string Relationship(const std::string& AId, const std::string& AType, const std::string& ATarget) {
  return "<Relationship Id=\"" + AId + "\" Type=\"" + AType + "\" Target=\"" + ATarget + "\"/>";
}

// A workbook of one worksheet and one chart sheet, with a VBA project, two
// tables, two pivot tables, an embedded object, a drawing of a picture-less
// shape and a group, and two formats that live only in the x14 extension.
TXlsxFixture PackageWithUnreadParts() {
  // The two x14:conditionalFormatting elements are what the message counts as 2 conditional
  // formats. The sheet's r:id="rId9" must match the id of the drawing relationship below.
  TXlsxFixture fixture;
  fixture.Sheets = {
      {"Data",
       SheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                "<drawing r:id=\"rId9\"/>"
                "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" "
                "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
                "<x14:conditionalFormattings>"
                "<x14:conditionalFormatting><x14:cfRule type=\"iconSet\"/></x14:conditionalFormatting>"
                "<x14:conditionalFormatting><x14:cfRule type=\"iconSet\"/></x14:conditionalFormatting>"
                "</x14:conditionalFormattings></ext></extLst>")},
      {"Chart1", ""}};
  fixture.Parts["xl/_rels/workbook.xml.rels"] =
      Relationships(Relationship("rId1", kRels + "worksheet", "worksheets/sheet1.xml") +
                    Relationship("rId2", kRels + "chartsheet", "chartsheets/sheet1.xml") +
                    Relationship("rId3", "http://schemas.microsoft.com/office/2006/relationships/vbaProject",
                                 "vbaProject.bin"));
  // Just the relationships of the tables, pivot tables and embedded object are set up here; no
  // part is added for their targets.
  fixture.Parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      Relationships(Relationship("rId1", kRels + "table", "../tables/table1.xml") +
                    Relationship("rId2", kRels + "table", "../tables/table2.xml") +
                    Relationship("rId3", kRels + "pivotTable", "../pivotTables/pivotTable1.xml") +
                    Relationship("rId4", kRels + "pivotTable", "../pivotTables/pivotTable2.xml") +
                    Relationship("rId5", kRels + "oleObject", "../embeddings/oleObject1.bin") +
                    Relationship("rId9", kRels + "drawing", "../drawings/drawing1.xml"));
  // Leaves its twoCellAnchor element open, so that whatever is appended after it supplies the
  // shape and the closing tag. Used twice below, once for xdr:sp and once for xdr:grpSp, which
  // gives the 2 shapes of the message.
  const std::string anchor =
      "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff>"
      "<xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col>"
      "<xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>";
  fixture.Parts["xl/drawings/drawing1.xml"] =
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" +
      anchor +
      "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Arrow\"/></xdr:nvSpPr></xdr:sp></xdr:twoCellAnchor>" +
      anchor + "<xdr:grpSp/></xdr:twoCellAnchor></xdr:wsDr>";
  return fixture;
}

TEST_F(OoxmlTest, WhatTheReadPassesOverIsNamedOnceWithItsCounts) {
  Read(PackageWithUnreadParts().Zip());
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 0), "1");
  EXPECT_EQ(
      FBook.UnreadParts().Message(),
      "This workbook holds 2 shapes, an embedded object, 2 tables, 2 pivot tables, 2 conditional formats "
      "and a VBA project that are not read; saving will not keep them.");
  // The sheet and the workbook both contribute counts, yet the log must hold one joined sentence.
  EXPECT_EQ(CountOf(Log(), "This workbook holds"), 1u);
}

TEST_F(OoxmlTest, OurOwnPackageHoldsNothingUnread) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteNumber(0, 0, 1);
  // A comment and a conditional format make the writer add elements close to those counted above;
  // what the reader does take over must not be reported.
  sheet->WriteCommentAt(0, 0, "note");
  sheet->WriteConditionalCellFormat({0, 0, 3, 0}, cfcAboveAverage, 0);
  Read(Write(book));
  EXPECT_EQ(FBook.UnreadParts().Message(), "");
}

}  // namespace
}  // namespace celvane::testing
