/*
 * Prints what the reader makes of an OpenDocument file chosen through the ODS_DUMP environment
 * variable: per sheet its cells, column and row records and default sizes, then the workbook's
 * names and fonts. It holds no expectations and serves for looking at a file by hand.
 */
#include <cstdlib>
#include <iostream>
#include "model/dozUtils.h"
#include "model/dozAddress.h"
#include "tests/formats/ods/ods_fixture.h"
namespace celvane {
namespace {
class OdsDump : public testing::OdsTest {};
TEST_F(OdsDump, Dump) {
  const char* path = std::getenv("ODS_DUMP");
  // Without the variable the test counts as skipped, so an ordinary run needs no file.
  if (!path) GTEST_SKIP();
  TsWorkbook book;
  // Asks for formulas to be read, since the f= field of each cell line prints them.
  book.SetOptions({boReadFormulas});
  book.ReadFromFile(path, OpenDocumentFormatID());
  // Messages from reading are printed, not checked, so the dump goes on with whatever was loaded.
  std::cout << "errors: " << book.GetErrorMsg() << "\n";
  for (int i = 0; i < book.GetWorksheetCount(); ++i) {
    TsWorksheet* s = book.GetWorksheetByIndex(i);
    std::cout << "== " << s->Name() << " cells " << s->GetCellCount() << " frozen " << s->FrozenRows() << "/" << s->FrozenCols()
              << " prot " << s->IsProtected() << " names " << s->DefinedNames().Count() << "\n";
    for (PCell c : s->Cells().GetEnumerator()) {
      const TsCellFormat* f = book.GetPointerToCellFormat(c->FormatIndex);
      std::cout << GetCellString(c->Row, c->Col) << " t" << int(c->ContentType) << " [" << s->ReadAsText(c) << "] f=" << s->ReadFormula(c)
                << " fmt=" << book.GetCellFormatAsString(c->FormatIndex) << " nf=" << f->NumberFormatStr
                << (s->HasComment(c) ? " comment=" + s->ReadComment(c) : "") << (s->IsMerged(c) ? " merged" : "") << "\n";
    }
    for (const TCol* c : s->Cols()) std::cout << "col " << c->Col << " w=" << c->Width << " t" << int(c->ColWidthType) << " opt" << c->Options.ToOrdinal() << " fmt" << c->FormatIndex << "\n";
    for (const TRow* r : s->Rows()) std::cout << "row " << r->Row << " h=" << r->Height << " t" << int(r->RowHeightType) << " opt" << r->Options.ToOrdinal() << " fmt" << r->FormatIndex << "\n";
    std::cout << "defcolw " << s->ReadDefaultColWidth(suMillimeters) << " defrowh " << s->ReadDefaultRowHeight(suMillimeters) << "\n";
  }
  // RangeAsString fills t, which is made anew for each name.
  for (int i = 0; i < book.DefinedNames().Count(); ++i) { std::string t; book.DefinedNames().GetItem(i)->RangeAsString(t, &book); std::cout << "name " << book.DefinedNames().GetItem(i)->Name << " " << t << "\n"; }
  for (int i = 0; i < book.GetFontCount(); ++i) std::cout << "font " << i << " " << book.GetFontAsString(i) << "\n";
}
}  // namespace
}  // namespace celvane
