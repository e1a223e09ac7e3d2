#include "formats/ods/ods_writer.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozCrypto.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// A sheet name in a cell-range address: "$" and, where needed, quotes.
std::string SheetRef(const std::string& AName) {
  std::string s = FormulaSheetName(AName, fdOpenDocument);
  return s.front() == '$' ? s : "$" + s;
}

std::string RangeAddress(const TsDefinedName& AName, const TsWorkbook* AWorkbook) {
  const TsWorksheet* sheet1 = AWorkbook->GetWorksheetByIndex(AName.Range.Sheet1);
  const TsWorksheet* sheet2 = AWorkbook->GetWorksheetByIndex(AName.Range.Sheet2);
  if (!sheet1) return {};
  if (!sheet2) sheet2 = sheet1;
  const TsCellRange3d& r = AName.Range;
  std::string text = SheetRef(sheet1->Name()).append(".").append(GetCellString(r.Row1, r.Col1, {}));
  if (sheet1 != sheet2 || r.Row1 != r.Row2 || r.Col1 != r.Col2)
    text.append(":").append(SheetRef(sheet2->Name())).append(".").append(GetCellString(r.Row2, r.Col2, {}));
  return text;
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
  for (int32_t i = 0; i < names->Count(); ++i) {
    const TsDefinedName* name = names->GetItem(i);
    const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(name->Range.Sheet1);
    const std::string address = name->IsRefError() ? std::string() : RangeAddress(*name, FWorkbook);
    if (address.empty()) {
      out << "<table:named-expression table:name=\"";
      out.AppendXMLText(name->Name);
      out << "\" table:expression=\"";
      out.AppendXMLText((sheet ? SheetRef(sheet->Name()) + "." : std::string()) + "#REF!");
      out << "\" />";
    } else {
      out << "<table:named-range table:name=\"";
      out.AppendXMLText(name->Name);
      out << "\" table:cell-range-address=\"";
      out.AppendXMLText(address);
      out << "\" />";
    }
  }
  out << "</table:named-expressions>";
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
