/*
 * Writes the defined names of the workbook or of one sheet, and the protection settings of both.
 * Each name takes one of three paths: a valid range becomes a named range, a formula is translated
 * into the OpenDocument dialect, and a lost range becomes a named expression. The protection
 * methods write nothing unless the lock is set. Those that add attributes must run while the start
 * tag of their element is still open.
 */
#include "formats/ods/ods_writer.h"
#include "formula/dozExprParser.h"
#include "formula/dozSheetNameText.h"
#include "model/dozAddress.h"
#include "model/dozCrypto.h"
#include "model/strings/dozstrings_io.h"

namespace celvane {

namespace {

// The first cell of a name's range ($Sheet1.$A$1); empty for a range that no longer exists.
std::string BaseCellAddress(const TsDefinedName& AName, const TsWorkbook* AWorkbook) {
  const TsWorksheet* sheet = AWorkbook->GetWorksheetByIndex(AName.Range.Sheet1);
  // The empty result also serves WriteNamedExpressions as the sign that the name must not be
  // written as a range.
  if (!sheet || AName.IsRefError()) return {};
  return AbsoluteSheetNameODS(sheet->Name()) + "." + GetCellString(AName.Range.Row1, AName.Range.Col1, {});
}

}  // namespace

void TsSpreadOpenDocWriter::WriteNamedExpressions(int32_t ASheetIndex) {
  const TsDefinedNames* names = &FWorkbook->DefinedNames();
  const TsWorksheet* sheet = ASheetIndex >= 0 ? FWorkbook->GetWorksheetByIndex(ASheetIndex) : nullptr;
  // A negative index selects the workbook's names, and so does an index for which no sheet is
  // found.
  if (sheet) names = &sheet->DefinedNames();
  const bool printArea = sheet && sheet->PageLayout().NumPrintRanges() > 0;
  // Returning before the element is opened keeps an empty list out of the document.
  if (names->Count() == 0 && !printArea) return;
  TXMLTextWriter& out = *FOut;
  // One list per table: the print area stands first among the sheet's own names.
  out.StartElement("table:named-expressions");
  out.CloseStartTag();
  if (printArea) WritePrintAreaExpression(sheet);
  std::string address, base;
  for (int32_t i = 0; i < names->Count(); ++i) {
    const TsDefinedName* name = names->GetItem(i);
    // Names held by the page layout are skipped, since the print area has already been written
    // from the layout's ranges.
    if (sheet && PageLayoutHoldsName(sheet->PageLayout(), name->Name)) continue;
    if (name->IsFormula()) {
      WriteFormulaName(*name, sheet);
      continue;
    }
    name->RangeAsStringODS(address, FWorkbook);
    base = BaseCellAddress(*name, FWorkbook);
    // This one flag picks the element, the attribute for the address and the source of the base
    // cell, which have to agree.
    const bool range = !base.empty();
    out.StartElement(range ? "table:named-range" : "table:named-expression");
    out.Attribute("table:name", name->Name);
    out.Attribute(range ? "table:cell-range-address" : "table:expression", address);
    // A name of deleted cells counts from a cell too, or LibreOffice drops it.
    const TsWorksheet* origin = sheet ? sheet : FWorkbook->GetFirstWorksheet();
    if (range)
      out.Attribute("table:base-cell-address", base);
    else if (origin)
      out.Attribute("table:base-cell-address", AbsoluteSheetNameODS(origin->Name()) + ".$A$1");
    out.EndElement();
  }
  out.EndElement();
}

// Translates by parsing the formula as Excel A1 text and reading it back as OpenDocument. A
// workbook name has no sheet of its own, so the first sheet serves as its context and base.
void TsSpreadOpenDocWriter::WriteFormulaName(const TsDefinedName& AName, const TsWorksheet* ASheet) {
  const TsWorksheet* sheet = ASheet ? ASheet : FWorkbook->GetFirstWorksheet();
  std::string text;
  try {
    TsSpreadsheetParser parser(const_cast<TsWorksheet*>(sheet));
    // Names and functions that the engine does not know go over as they read.
    parser.SetCarryUnknownNames(true);
    parser.SetExpression(fdExcelA1, AName.Formula);
    text = parser.GetExpression(fdOpenDocument);
  } catch (const std::exception&) {
    // A formula that cannot be parsed ends as empty text and takes the same path as a lost
    // reference: the name is reported and left out, and the export goes on.
    text.clear();
  }
  // A range on a sheet the workbook lacks has no text here; #REF! would lose it.
  if (text.empty() || HasLostReference(AName.Formula, text)) {
    FWorkbook->AddErrorMsgFmt(rsNameNotWritten, AName.Name);
    return;
  }
  TXMLTextWriter& out = *FOut;
  out.StartElement("table:named-expression");
  out.Attribute("table:name", AName.Name);
  out.Attribute("table:base-cell-address", AbsoluteSheetNameODS(sheet->Name()) + ".$A$1");
  // The prefix "of:" marks the text as OpenFormula, so a result of [.A1]*2 is written as
  // of:=[.A1]*2.
  out.Attribute("table:expression", "of:=" + text);
  out.EndElement();
}

// Hash and algorithm are tested separately, so either can appear without the other.
void TsSpreadOpenDocWriter::WriteProtectionKey(const TsCryptoInfo& AInfo) {
  if (!AInfo.PasswordHash.empty()) FOut->Attribute("table:protection-key", AInfo.PasswordHash);
  const std::string algorithm = HashAlgorithmToStr(AInfo.Algorithm, 1);
  if (!algorithm.empty()) FOut->Attribute("table:protection-key-digest-algorithm", algorithm);
}

void TsSpreadOpenDocWriter::WriteSheetProtection(const TsWorksheet* ASheet) {
  if (!ASheet->Options().Contains(soProtected)) return;
  FOut->AttributeBool("table:protected", true);
  WriteProtectionKey(ASheet->CryptoInfo());
}

void TsSpreadOpenDocWriter::WriteSheetProtectionExt(const TsWorksheet* ASheet) {
  if (!ASheet->Options().Contains(soProtected)) return;
  TXMLTextWriter& out = *FOut;
  out.StartElement("loext:table-protection");
  // The protection set lists what is forbidden, while the attributes state what is allowed, so
  // each is written when its flag is absent. If only spSelectLockedCells is set, only
  // select-unprotected-cells appears.
  if (!ASheet->Protection().Contains(spSelectUnlockedCells))
    out.AttributeBool("loext:select-unprotected-cells", true);
  if (!ASheet->Protection().Contains(spSelectLockedCells))
    out.AttributeBool("loext:select-protected-cells", true);
  out.EndTightElement();
}

void TsSpreadOpenDocWriter::WriteWorkbookProtection() {
  if (!FWorkbook->Protection().Contains(bpLockStructure)) return;
  FOut->AttributeBool("table:structure-protected", true);
  WriteProtectionKey(FWorkbook->CryptoInfo());
}

}  // namespace celvane
