#include "formats/ods/ods_writer.h"
#include "formula/dozExprParser.h"
#include "formula/dozSheetNameText.h"
#include "model/dozAddress.h"
#include "model/dozCrypto.h"
#include "model/dozstrings_io.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// The first cell of a name's range ($Sheet1.$A$1); empty for a range that no longer exists.
std::string BaseCellAddress(const TsDefinedName& AName, const TsWorkbook* AWorkbook) {
  const TsWorksheet* sheet = AWorkbook->GetWorksheetByIndex(AName.Range.Sheet1);
  if (!sheet || AName.IsRefError()) return {};
  return AbsoluteSheetNameODS(sheet->Name()) + "." + GetCellString(AName.Range.Row1, AName.Range.Col1, {});
}

std::string ProtectionAttributes(const TsCryptoInfo& AInfo) {
  std::string s;
  if (!AInfo.PasswordHash.empty())
    s += Format(" table:protection-key=\"%s\"", UTF8TextToXMLText(AInfo.PasswordHash));
  const std::string algorithm = HashAlgorithmToStr(AInfo.Algorithm, 1);
  if (!algorithm.empty()) s += Format(" table:protection-key-digest-algorithm=\"%s\"", algorithm);
  return s;
}

}  // namespace

void TsSpreadOpenDocWriter::WriteNamedExpressions(int32_t ASheetIndex) {
  const TsDefinedNames* names = &FWorkbook->DefinedNames();
  const TsWorksheet* sheet = ASheetIndex >= 0 ? FWorkbook->GetWorksheetByIndex(ASheetIndex) : nullptr;
  if (sheet) names = &sheet->DefinedNames();
  const bool printArea = sheet && sheet->PageLayout().NumPrintRanges() > 0;
  if (names->Count() == 0 && !printArea) return;
  TXMLTextWriter& out = *FOut;
  // One list per table: the print area stands first among the sheet's own names.
  out << "<table:named-expressions>";
  if (printArea) WritePrintAreaExpression(sheet);
  std::string address, base;
  for (int32_t i = 0; i < names->Count(); ++i) {
    const TsDefinedName* name = names->GetItem(i);
    if (name->IsFormula()) {
      WriteFormulaName(*name, sheet);
      continue;
    }
    name->RangeAsStringODS(address, FWorkbook);
    base = BaseCellAddress(*name, FWorkbook);
    const bool range = !base.empty();
    out << (range ? "<table:named-range table:name=\"" : "<table:named-expression table:name=\"");
    out.AppendXMLText(name->Name);
    out << (range ? "\" table:cell-range-address=\"" : "\" table:expression=\"");
    out.AppendXMLText(address);
    if (range) {
      out << "\" table:base-cell-address=\"";
      out.AppendXMLText(base);
    }
    out << "\" />";
  }
  out << "</table:named-expressions>";
}

void TsSpreadOpenDocWriter::WriteFormulaName(const TsDefinedName& AName, const TsWorksheet* ASheet) {
  const TsWorksheet* sheet = ASheet ? ASheet : FWorkbook->GetFirstWorksheet();
  std::string text;
  try {
    TsSpreadsheetParser parser(const_cast<TsWorksheet*>(sheet));
    parser.SetExpression(fdExcelA1, AName.Formula);
    text = parser.GetExpression(fdOpenDocument);
  } catch (const std::exception&) {
    FWorkbook->AddErrorMsgFmt(rsNameNotWritten, AName.Name);
    return;
  }
  TXMLTextWriter& out = *FOut;
  out << "<table:named-expression table:name=\"";
  out.AppendXMLText(AName.Name);
  out << "\" table:base-cell-address=\"";
  out.AppendXMLText(AbsoluteSheetNameODS(sheet->Name()) + ".$A$1");
  out << "\" table:expression=\"of:=";
  out.AppendXMLText(text);
  out << "\" />";
}

std::string TsSpreadOpenDocWriter::GetSheetProtection(const TsWorksheet* ASheet) const {
  if (!ASheet->Options().Contains(soProtected)) return {};
  return " table:protected=\"true\"" + ProtectionAttributes(ASheet->CryptoInfo());
}

std::string TsSpreadOpenDocWriter::GetSheetProtectionExt(const TsWorksheet* ASheet) const {
  if (!ASheet->Options().Contains(soProtected)) return {};
  std::string s = "<loext:table-protection";
  if (!ASheet->Protection().Contains(spSelectUnlockedCells)) s += " loext:select-unprotected-cells=\"true\"";
  if (!ASheet->Protection().Contains(spSelectLockedCells)) s += " loext:select-protected-cells=\"true\"";
  return s + "/>";
}

std::string TsSpreadOpenDocWriter::GetWorkbookProtection() const {
  if (!FWorkbook->Protection().Contains(bpLockStructure)) return {};
  return " table:structure-protected=\"true\"" + ProtectionAttributes(FWorkbook->CryptoInfo());
}

}  // namespace celvane
