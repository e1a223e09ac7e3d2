// The user's defined names in Excel 2003 XML: NamedRange elements whose
// RefersTo holds a range or a formula in R1C1 notation, in a Names element of
// the workbook (workbook names) or of a worksheet (the sheet's own names,
// beside its print names).
#include "formats/text/xlsxml.h"
#include "formula/dozExprParser.h"
#include "formula/dozSheetNameText.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "model/strings/dozstrings_io.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Gives the sheet's name as formula text, or an empty string when no sheet has that index;
// NameRefersTo takes the empty string as a lost sheet.
std::string SheetText(const TsWorkbook* ABook, int32_t AIndex) {
  const TsWorksheet* sheet = ABook->GetWorksheetByIndex(AIndex);
  return sheet ? FormulaSheetName(sheet->Name(), fdExcelA1) : std::string();
}

}  // namespace

// ------------------------------------------------------------------- writing

bool TsSpreadExcelXMLWriter::NameRefersTo(const TsDefinedName& AName, const TsWorksheet* ASheet,
                                          std::string& AText) {
  if (AName.IsFormula()) {
    // A workbook name has no sheet of its own, so the first sheet serves as the parser's context;
    // the cast is there because the parser takes a non-const sheet.
    TsWorksheet* sheet = const_cast<TsWorksheet*>(ASheet ? ASheet : FWorkbook->GetFirstWorksheet());
    if (!sheet) return false;
    try {
      TsSpreadsheetParser parser(sheet);
      parser.AddDefinedNames();
      parser.SetCarryUnknownNames(true);
      parser.SetExpression(fdExcelA1, AName.Formula);
      // A reference to B3 without dollar signs thus comes out as R[2]C[1], counted from A1.
      TCell origin;  // relative references of a name count from the first cell
      AText = "=" + parser.GetR1C1Expression(&origin);
    } catch (const std::exception&) {
      // A formula that cannot be converted costs only this name: WriteUserNames logs it and goes
      // on with the next.
      return false;
    }
    // A range on a sheet the workbook lacks has no R1C1 text; #REF! would lose it.
    return !HasLostReference(AName.Formula, AText);
  }
  const TsCellRange3d& r = AName.Range;
  const std::string sheet1 = SheetText(FWorkbook, r.Sheet1);
  // Without the sheet only the bare error can be written; AddUserName reads it back as sheet index
  // -1.
  if (sheet1.empty()) {
    AText = "=#REF!";
  } else if (AName.IsRefError()) {
    // The sheet still exists though its cells are gone, so its name is kept in front of the error
    // and survives a round trip.
    AText = "=" + sheet1 + "!#REF!";
  } else {
    const std::string sheet2 = r.Sheet2 != r.Sheet1 ? SheetText(FWorkbook, r.Sheet2) : sheet1;
    // Whole columns and rows are tested first, as the branches below would spell out their first
    // and last row or column.
    if (IsWholeColumnRange(r.Row1, r.Row2) || IsWholeRowRange(r.Col1, r.Col2))
      AText = "=" + (sheet2 == sheet1 ? sheet1 : SheetSpanText(sheet1, sheet2)) + "!" +
              GetWholeRangeString_R1C1(r.Row1, r.Col1, r.Row2, r.Col2, {}, 0, 0);
    else if (r.Row1 == r.Row2 && r.Col1 == r.Col2 && sheet2 == sheet1)
      AText = "=" + sheet1 + "!" + GetCellString_R1C1(r.Row1, r.Col1, {}, 0, 0);
    else
      AText = "=" + GetCellRangeString3d_R1C1(sheet1, sheet2, r.Row1, r.Col1, r.Row2, r.Col2, {}, 0, 0);
  }
  return true;
}

void TsSpreadExcelXMLWriter::WriteUserNames(const TsDefinedNames& ANames, const TsWorksheet* ASheet,
                                            std::string_view AIndent) {
  std::string refersTo;
  for (int32_t i = 0; i < ANames.Count(); ++i) {
    const TsDefinedName& name = *ANames.GetItem(i);
    // The page layout's print names are not the user's to write here. HasUserNames makes the same
    // test, so the two must change together.
    if (ASheet && PageLayoutHoldsName(ASheet->PageLayout(), name.Name)) continue;
    // The text is built before the element is started, so a name that fails leaves no half-written
    // tag behind.
    if (!NameRefersTo(name, ASheet, refersTo)) {
      FWorkbook->AddErrorMsgFmt(rsNameNotWritten, name.Name);
      continue;
    }
    *FOut << AIndent;
    FOut->StartElement("NamedRange");
    FOut->Attribute("ss:Name", BuiltInNameToExcelXML(name.Name));
    FOut->Attribute("ss:RefersTo", refersTo);
    // Written only when set; NoteUserName reads a missing attribute as not hidden.
    if (name.Hidden) FOut->AttributeRaw("ss:Hidden", "1");
    FOut->EndTightElement();
    *FOut << "\r\n";
  }
}

bool TsSpreadExcelXMLWriter::HasUserNames(const TsDefinedNames& ANames, const TsWorksheet* ASheet) {
  for (int32_t i = 0; i < ANames.Count(); ++i)
    if (!ASheet || !PageLayoutHoldsName(ASheet->PageLayout(), ANames.GetItem(i)->Name)) return true;
  return false;
}

// Output goes through FOut, which is set only while WriteToStream runs, so the stream parameter
// stays unused.
void TsSpreadExcelXMLWriter::WriteWorkbookNames(TStream&) {
  if (!HasUserNames(FWorkbook->DefinedNames(), nullptr)) return;
  *FOut << "  <Names>\r\n";
  WriteUserNames(FWorkbook->DefinedNames(), nullptr, "    ");
  *FOut << "  </Names>\r\n";
}

// ------------------------------------------------------------------- reading

void TsSpreadExcelXMLReader::NoteUserName(TDOMNode ANode, TsWorksheet* AWorksheet) {
  const std::string hidden = GetAttrValue(ANode, "ss:Hidden");
  // Nothing is resolved yet. The list keeps file order, which decides between duplicates of the
  // same kind in AddUserName.
  FPendingNames.push_back({AWorksheet, BuiltInNameFromExcelXML(GetAttrValue(ANode, "ss:Name")),
                           Trim(GetAttrValue(ANode, "ss:RefersTo")),
                           hidden == "1" || SameText(hidden, "true")});
}

void TsSpreadExcelXMLReader::ReadWorkbookNames(TDOMNode ANode) {
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && IsExcelXMLElement(child.name(), "NamedRange"))
      NoteUserName(child, nullptr);
}

// Goes through the list twice; AddUserName returns early in the pass a name does not belong to.
void TsSpreadExcelXMLReader::AddPendingNames() {
  // Ranges first, so that a formula may use any of them.
  for (const bool formulas : {false, true})
    for (const TPendingName& name : FPendingNames) AddUserName(name, formulas);
  FPendingNames.clear();
}

void TsSpreadExcelXMLReader::AddUserName(const TPendingName& AName, bool AFormulas) {
  TsDefinedNames& names = AName.Worksheet ? AName.Worksheet->DefinedNames() : FWorkbook->DefinedNames();
  if (!TsDefinedName::ValidName(AName.Name)) {
    // Both passes get here with an invalid name, so only the second one logs it, to give one
    // message instead of two.
    if (AFormulas) FWorkbook->AddErrorMsgFmt(rsInvalidNameNotRead, AName.Name);
    return;
  }
  std::string_view text = AName.RefersTo;
  if (text.starts_with('=')) text.remove_prefix(1);
  // An empty text or a lone "=" defines nothing and is dropped without a message.
  if (text.empty()) return;
  std::string sheet1, sheet2, prefix;
  uint32_t r1, c1, r2, c2;
  TsRelFlags flags;
  TsErrorValue error = errOK;
  // A reference without a sheet, such as R1C1:R2C2, does not count as a range, since a stored
  // range needs sheet indexes; it is left to the formula pass.
  const bool range = (ParseCellRangeString3d_R1C1(text, 0, 0, sheet1, sheet2, r1, c1, r2, c2, flags) ||
                      ParseWholeRangeString3d_R1C1(text, 0, 0, sheet1, sheet2, r1, c1, r2, c2, flags)) &&
                     !sheet1.empty();
  // #REF! alone names no sheet; Sheet1!#REF! the sheet whose cells were deleted.
  const bool refError =
      !range && ((TryStrToErrorValue(text, error) && error == errIllegalRef) ||
                 (TryPrefixedStrToErrorValue(text, '!', prefix, error) && error == errIllegalRef));
  // For "Sheet1!R1C1" range is true, so the name passes only when AFormulas is false. An existing
  // name is never replaced: the first of two ranges wins, and a range wins over a formula of the
  // same name even when it stands later in the file.
  if ((!range && !refError) != AFormulas || names.Exists(AName.Name)) return;
  int32_t added = -1;
  if (refError) {
    // 'It''s'!#REF! looks up the sheet It's, while #REF! alone gets -1. UINT32_MAX as row and
    // column stands for the lost cells.
    const int32_t sheet =
        prefix.empty() ? -1
                       : FWorkbook->GetWorksheetIndexByName(StringReplaceAll(UnquoteStr(prefix), "''", "'"));
    added = names.Add(AName.Name, sheet, sheet, UINT32_MAX, UINT32_MAX);
  } else if (range) {
    // A reference to one sheet leaves the second name empty; first and last sheet are then the
    // same.
    if (sheet2.empty()) sheet2 = sheet1;
    const int32_t first = FWorkbook->GetWorksheetIndexByName(StringReplaceAll(sheet1, "''", "'"));
    const int32_t last = FWorkbook->GetWorksheetIndexByName(StringReplaceAll(sheet2, "''", "'"));
    if (first < 0 || last < 0) {
      FWorkbook->AddErrorMsgFmt(rsNameNotRead, AName.Name);
      return;
    }
    added = names.Add(AName.Name, first, last, r1, c1, r2, c2);
  } else {
    TsWorksheet* sheet = AName.Worksheet ? AName.Worksheet : FWorkbook->GetFirstWorksheet();
    if (!sheet) return;
    try {
      TsSpreadsheetParser parser(sheet);
      parser.AddDefinedNames();
      parser.SetCarryUnknownNames(true);
      TCell origin;  // relative references of a name count from the first cell
      parser.SetR1C1Expression(&origin, text);
      // Stored in A1 notation, the dialect NameRefersTo parses when writing; R[2]C[1] becomes B3
      // again.
      added = names.AddFormula(AName.Name, parser.GetExpression(fdExcelA1));
    } catch (const std::exception&) {
      FWorkbook->AddErrorMsgFmt(rsNameNotRead, AName.Name);
    }
  }
  // Still -1 when the formula failed to parse, so there is no item to mark.
  if (added >= 0) names.GetItem(added)->Hidden = AName.Hidden;
}

}  // namespace celvane
