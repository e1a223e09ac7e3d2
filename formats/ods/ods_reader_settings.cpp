/*
 * Carries the parts of an OpenDocument file that lie outside the cells into the workbook: defined
 * names, protection, view settings and metadata. The methods are independent of one another, and
 * each is given the XML node it starts from. Names and view settings refer to sheets by name, so
 * the sheets must exist before these are read. Names that hold a range go through
 * ParseRangeAddress, and other expressions go through the formula parser. A formula or date that
 * cannot be read is reported in the workbook's messages, and reading goes on.
 */
#include <algorithm>
#include <cstring>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "formats/ods/odsstrings.h"
#include "formula/dozExprParser.h"
#include "formula/dozKeptFormulas.h"
#include "model/dozAddress.h"
#include "model/dozCrypto.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_io.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// A sheet name of a cell-range address: "$" and quotes removed, doubled quotes undone.
// AText starts at the name; ALength gets the length of the name as written.
std::string SheetNameOf(std::string_view AText, size_t& ALength) {
  // For $'It''s'.A1 the result is It's with a length of 8, the position of the dot. A dot inside
  // quotes belongs to the name, and a missing closing quote makes the name run to the end of the
  // text.
  size_t i = 0;
  if (i < AText.size() && AText[i] == '$') ++i;
  std::string name;
  if (i < AText.size() && AText[i] == '\'') {
    for (++i; i < AText.size(); ++i) {
      if (AText[i] == '\'') {
        if (i + 1 < AText.size() && AText[i + 1] == '\'') {
          name += '\'';
          ++i;
          continue;
        }
        ++i;
        break;
      }
      name += AText[i];
    }
  } else {
    while (i < AText.size() && AText[i] != '.') name += AText[i++];
  }
  ALength = i;
  return name;
}

// An OpenDocument cell-range address such as $'My Sheet'.$A$1:.$B$2 (a
// second corner without sheet lies on the first one's sheet).
bool ParseRangeAddress(std::string_view AText, std::string& ASheet1, std::string& ASheet2, uint32_t& ARow1,
                       uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2) {
  // Reads one corner and reports how many characters it took. In Sheet1.$A$1:.$B$2 the sheet name
  // takes 6, the dot 1 and the cell 4, so AUsed is 11, the position of the colon. The dot is
  // required even when the sheet name is empty.
  const auto corner = [](std::string_view APart, std::string& ASheet, uint32_t& ARow, uint32_t& ACol,
                         size_t& AUsed) {
    size_t length = 0;
    std::string sheet = SheetNameOf(APart, length);
    std::string_view rest = APart.substr(length);
    if (rest.empty() || rest.front() != '.') return false;
    rest.remove_prefix(1);
    const size_t end = rest.find(':');
    TsRelFlags flags;
    if (!ParseCellStringWithFlags(rest.substr(0, end), ARow, ACol, flags)) return false;
    ASheet = std::move(sheet);
    AUsed = length + 1 + (end == std::string_view::npos ? rest.size() : end);
    return true;
  };
  size_t used = 0;
  if (!corner(AText, ASheet1, ARow1, ACol1, used)) return false;
  // A single cell is a range with two equal corners.
  if (used == AText.size()) {
    ASheet2 = ASheet1;
    ARow2 = ARow1;
    ACol2 = ACol1;
    return true;
  }
  if (AText[used] != ':') return false;
  const std::string_view second = AText.substr(used + 1);
  size_t used2 = 0;
  // The second corner has to use up the text. In .A1:.B2:.C3 it takes 3 of the 7 remaining
  // characters, so the address is refused. The corners are returned as written, without being put
  // in order.
  if (!corner(second, ASheet2, ARow2, ACol2, used2) || used2 != second.size()) return false;
  if (ASheet2.empty()) ASheet2 = ASheet1;
  return true;
}

// The text content of an element (its first text child).
std::string ElementText(TDOMNode ANode) {
  return GetNodeValue(ANode);
}

// Resets the record first, so that nothing of an earlier state is left. The key is stored as the
// document gives it.
void ReadCryptoInfo(TDOMNode ANode, TsCryptoInfo& AInfo) {
  InitCryptoInfo(AInfo);
  AInfo.PasswordHash = GetAttrValue(ANode, "table:protection-key");
  AInfo.Algorithm = StrToHashAlgorithm(GetAttrValue(ANode, "table:protection-key-digest-algorithm"));
}

// A named expression that is not a range (of:=0.05, [.A1]*2) as a name of a
// formula in Excel A1 text; one that the parser cannot take is left out.
void ReadFormulaName(TsWorkbook* ABook, TsDefinedNames& ANames, const std::string& AName,
                     std::string_view AExpression, TsWorksheet* ASheet) {
  // An unusable name, or one that is already defined, is passed over without a message.
  if (!TsDefinedName::ValidName(AName) || ANames.Exists(AName)) return;
  // The prefix and the equals sign are both optional, so of:=0.05, =0.05 and 0.05 all become 0.05.
  if (AExpression.rfind("of:", 0) == 0) AExpression.remove_prefix(3);
  if (!AExpression.empty() && AExpression.front() == '=') AExpression.remove_prefix(1);
  // The parser works on a sheet, so a name of the whole workbook borrows the first one.
  TsWorksheet* sheet = ASheet ? ASheet : ABook->GetFirstWorksheet();
  if (AExpression.empty() || !sheet) return;
  if (KeptTextNeedsWhatIsNotKept(AExpression, fdOpenDocument)) {
    ABook->AddErrorMsgFmt(rsNameOverWhatIsNotKept, AName);
    return;
  }
  // The name is added after both the parsing and the conversion have succeeded, so an exception
  // leaves no half-made entry behind.
  try {
    TsSpreadsheetParser parser(sheet);
    // Names and functions that the engine does not know go over as they read.
    parser.SetCarryUnknownNames(true);
    parser.SetExpression(fdOpenDocument, AExpression);
    ANames.AddFormula(AName, parser.GetExpression(fdExcelA1));
  } catch (const std::exception&) {
    ABook->AddErrorMsgFmt(rsNameNotRead, AName);
  }
}

}  // namespace

// Reads the names of one sheet, or those of the whole workbook when ASheet is null. An entry is
// tried as an error value, then as a range, and last as a formula.
void TsSpreadOpenDocReader::ReadDefinedNames(TDOMNode ANode, TsWorksheet* ASheet) {
  TDOMNode list;
  // The first list found is the one that is read.
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling())
    if (IsNamed(child, "table:named-expressions")) {
      list = child;
      break;
    }
  if (!list) return;
  TsDefinedNames& names = ASheet ? ASheet->DefinedNames() : FWorkbook->DefinedNames();
  for (TDOMNode item = list.first_child(); item; item = item.next_sibling()) {
    if (!IsNamed(item, "table:named-range") && !IsNamed(item, "table:named-expression")) continue;
    const std::string name = GetAttrValue(item, "table:name");
    const std::string range = GetAttrValue(item, "table:cell-range-address");
    const std::string base = GetAttrValue(item, "table:base-cell-address");
    const std::string expression = GetAttrValue(item, "table:expression");
    std::string sheet1, sheet2;
    // UINT32_MAX stands for no cell. The two error branches below leave it in place, so a name
    // whose target is gone is still added, without coordinates.
    uint32_t r1 = UINT32_MAX, c1 = UINT32_MAX, r2 = UINT32_MAX, c2 = UINT32_MAX;
    TsErrorValue err = errOK;
    std::string prefix;
    // The range itself is an error text and names no sheet, so the sheet comes from the base cell
    // address, or failing that from the first worksheet.
    if (TryStrToErrorValue(range, err) && err != errOK) {
      size_t length = 0;
      if (base.find('.') != std::string::npos)
        sheet1 = SheetNameOf(base, length);
      else if (const TsWorksheet* first = FWorkbook->GetFirstWorksheet())
        sheet1 = first->Name();
      sheet2 = sheet1;
    } else if ((TryPrefixedStrToErrorValue(expression, '.', prefix, err) && err != errOK) ||
               (TryPrefixedStrToErrorValue(expression, '!', prefix, err) && err != errOK)) {
      // Here the error stands at the end of the expression, after a dot or an exclamation mark,
      // and the text before it names the sheet.
      size_t length = 0;
      sheet1 = sheet2 = SheetNameOf(prefix, length);
    } else if (!ParseRangeAddress(range, sheet1, sheet2, r1, c1, r2, c2)) {
      // An empty range address ends up here too, since it has no dot after the sheet name. The
      // entry is then a formula, or is ignored if it has no expression either.
      if (!expression.empty()) ReadFormulaName(FWorkbook, names, name, expression, ASheet);
      continue;
    }
    if (!sheet1.empty() && sheet1.front() == '$') sheet1.erase(0, 1);
    if (!sheet2.empty() && sheet2.front() == '$') sheet2.erase(0, 1);
    // A corner without a sheet name is passed on as index -1.
    const int32_t s1 = sheet1.empty() ? -1 : FWorkbook->GetWorksheetIndexByName(sheet1);
    const int32_t s2 = sheet2.empty() ? -1 : FWorkbook->GetWorksheetIndexByName(sheet2);
    // The first definition of a name wins; later duplicates are dropped.
    if (!names.Exists(name)) names.Add(name, s1, s2, r1, c1, r2, c2);
  }
}

// Adds the structure lock to whatever protections the workbook already has. The key is read only
// for a document that declares itself protected.
void TsSpreadOpenDocReader::ReadDocumentProtection(TDOMNode ASpreadsheetNode) {
  if (GetAttrValue(ASpreadsheetNode, "table:structure-protected") != "true") return;
  TsWorkbookProtections protection = FWorkbook->Protection();
  protection.Include(bpLockStructure);
  FWorkbook->SetProtection(protection);
  ReadCryptoInfo(ASpreadsheetNode, FWorkbook->CryptoInfo());
}

// Sets the protected state either way, so a sheet without the attribute is explicitly unprotected.
void TsSpreadOpenDocReader::ReadSheetProtection(TDOMNode ATableNode, TsWorksheet* ASheet) {
  if (GetAttrValue(ATableNode, "table:protected") != "true") {
    ASheet->Protect(false);
    return;
  }
  // The starting set, which stays as it is when the table has no loext:table-protection child;
  // such a child changes the two selection entries alone.
  TsWorksheetProtections protection = TsWorksheetProtections::FromOrdinal(2047);
  for (TDOMNode child = ATableNode.first_child(); child; child = child.next_sibling()) {
    if (!IsNamed(child, "loext:table-protection")) continue;
    // The sense is reversed: the attribute grants the selection, while the set lists what is
    // forbidden. Anything but true, a missing attribute included, therefore puts the entry into
    // the set.
    if (GetAttrValue(child, "loext:select-unprotected-cells") != "true")
      protection.Include(spSelectUnlockedCells);
    else
      protection.Exclude(spSelectUnlockedCells);
    if (GetAttrValue(child, "loext:select-protected-cells") != "true")
      protection.Include(spSelectLockedCells);
    else
      protection.Exclude(spSelectLockedCells);
  }
  ASheet->SetProtection(protection);
  ASheet->Protect(true);
  ReadCryptoInfo(ATableNode, ASheet->CryptoInfo());
}

// Walks from the view settings through the views to their items. Items of a view apply to all
// sheets, while the entries under Tables apply to the sheet they name. The view's grid and header
// switches are held back until the end, when it is known which sheets have their own.
void TsSpreadOpenDocReader::ReadSettings(TDOMNode ASettingsNode) {
  bool showGrid = true;
  bool showHeaders = true;
  // The sheets whose table entry says on its own whether grid lines (headers) show.
  std::vector<const TsWorksheet*> ownGrid, ownHeaders;
  int64_t cursorCol = 0, cursorRow = 0, hsp = 0, vsp = 0;
  double zoom = 100;
  for (TDOMNode set = ASettingsNode.first_child(); set; set = set.next_sibling()) {
    if (set.type() != pugi::node_element || GetAttrValue(set, "config:name") != "ooo:view-settings") continue;
    for (TDOMNode views = set.first_child(); views; views = views.next_sibling()) {
      if (!IsNamed(views, "config:config-item-map-indexed") || GetAttrValue(views, "config:name") != "Views")
        continue;
      for (TDOMNode entry = views.first_child(); entry; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element) continue;
        for (TDOMNode item = entry.first_child(); item; item = item.next_sibling()) {
          if (IsNamed(item, "config:config-item")) {
            // Item names of a view are compared in lower case; those of a table further down are
            // compared as written.
            const std::string name = LowerCase(GetAttrValue(item, "config:name"));
            const std::string text = ElementText(item);
            if (name == "activetable") FActiveSheetName = text;
            if (name == "showgrid" && text == "false") showGrid = false;
            if (name == "hascolumnrowheaders" && text == "false") showHeaders = false;
            continue;
          }
          if (!IsNamed(item, "config:config-item-map-named") || GetAttrValue(item, "config:name") != "Tables")
            continue;
          for (TDOMNode table = item.first_child(); table; table = table.next_sibling()) {
            if (table.type() != pugi::node_element) continue;
            const std::string tableName = GetAttrValue(table, "config:name");
            // An entry for a sheet that the workbook does not have is skipped.
            TsWorksheet* sheet = tableName.empty() ? nullptr : FWorkbook->GetWorksheetByName(tableName);
            if (!sheet) continue;
            int64_t hsm = 0, vsm = 0;
            // A copy that the values below change; it takes effect with SetOptions once the whole
            // entry has been read.
            TsSheetOptions options = sheet->Options();
            for (TDOMNode value = table.first_child(); value; value = value.next_sibling()) {
              if (value.type() != pugi::node_element) continue;
              const std::string name = GetAttrValue(value, "config:name");
              const std::string text = ElementText(value);
              // Text that is not a whole number leaves the target unchanged.
              const auto whole = [&](int64_t& ATarget) {
                int64_t v = 0;
                if (TryStrToInt64(text, v)) ATarget = v;
              };
              if (name == "CursorPositionX") whole(cursorCol);
              if (name == "CursorPositionY") whole(cursorRow);
              if (name == "VerticalSplitMode") whole(vsm);
              if (name == "HorizontalSplitMode") whole(hsm);
              if (name == "VerticalSplitPosition") whole(vsp);
              if (name == "HorizontalSplitPosition") whole(hsp);
              if (name == "ZoomValue") {
                double v = 0;
                if (TryStrToFloat(text, v, FPointSettings)) zoom = v;
              }
              // A sheet counts as having its own setting only if the text is exactly true or
              // false; with other text it stays subject to the view's switch.
              const auto shows = [&](TsSheetOption AOption, std::vector<const TsWorksheet*>& AOwn) {
                if (text == "true")
                  options.Include(AOption);
                else if (text == "false")
                  options.Exclude(AOption);
                else
                  return;
                AOwn.push_back(sheet);
              };
              if (name == "ShowGrid") shows(soShowGridLines, ownGrid);
              if (name == "HasColumnRowHeaders") shows(soShowHeaders, ownHeaders);
            }
            // Mode 2 in one direction is enough to freeze the panes, and then both positions are
            // taken: the horizontal one as a number of columns, the vertical one as a number of
            // rows. As counts they may equal the limits.
            if (hsm == 2 || vsm == 2) {
              options.Include(soHasFrozenPanes);
              sheet->SetFrozenCols(static_cast<int32_t>(std::clamp<int64_t>(hsp, 0, kODSMaxColCount)));
              sheet->SetFrozenRows(static_cast<int32_t>(std::clamp<int64_t>(vsp, 0, kODSMaxRowCount)));
            } else {
              options.Exclude(soHasFrozenPanes);
            }
            sheet->SetOptions(options);
            // The cursor is an index, so its upper bound is one below the limit, unlike the frozen
            // counts above.
            sheet->SelectCell(static_cast<uint32_t>(std::clamp<int64_t>(cursorRow, 0, kODSMaxRowCount - 1)),
                              static_cast<uint32_t>(std::clamp<int64_t>(cursorCol, 0, kODSMaxColCount - 1)));
            // The document gives percent, the sheet takes a factor: 150 becomes 1.5.
            sheet->SetZoomFactor(zoom / 100);
          }
        }
      }
    }
  }
  // Covers the sheets without a table entry as well. The view's switches can only turn grid lines
  // and headers off here, and not on a sheet that stated its own choice.
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    TsSheetOptions options = sheet->Options();
    const auto own = [&](const std::vector<const TsWorksheet*>& AOwn) {
      return std::find(AOwn.begin(), AOwn.end(), sheet) != AOwn.end();
    };
    if (!showGrid && !own(ownGrid)) options.Exclude(soShowGridLines);
    if (!showHeaders && !own(ownHeaders)) options.Exclude(soShowHeaders);
    sheet->SetOptions(options);
  }
}

void TsSpreadOpenDocReader::ReadMetaData(TDOMNode AMetaNode) {
  TsMetaData& meta = FWorkbook->MetaData();
  // Shared by both dates, with the setter passed as a member pointer. A text that does not convert
  // is reported and leaves that date unset, while the other entries are still read.
  const auto date = [&](const std::string& AText, void (TsMetaData::*ASetter)(TDateTime)) {
    try {
      (meta.*ASetter)(ISO8601StrToDateTime(AText));
    } catch (const EConvertError&) {
      FWorkbook->AddErrorMsgFmt(rsDocumentDateDropped, AText);
    }
  };
  for (TDOMNode node = AMetaNode.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    const std::string text = ElementText(node);
    const std::string_view name = node.name();
    // The first author, description, title and subject are taken even when empty; the dates,
    // keywords and last author are skipped when they have no text.
    if (name == "meta:initial-creator") {
      meta.SetAuthorsText(text);
    } else if (name == "meta:creation-date") {
      if (!text.empty()) date(text, &TsMetaData::SetDateCreated);
    } else if (name == "meta:keyword") {
      // Keywords come one to an element, so they are added to the list rather than replacing it.
      if (!text.empty()) meta.Keywords().Add(text);
    } else if (name == "dc:creator") {
      if (!text.empty()) meta.SetLastModifiedBy(text);
    } else if (name == "dc:date") {
      if (!text.empty()) date(text, &TsMetaData::SetDateLastModified);
    } else if (name == "dc:description") {
      meta.Comments().SetText(text);
    } else if (name == "dc:title") {
      meta.SetTitle(text);
    } else if (name == "dc:subject") {
      meta.SetSubject(text);
    } else if (name == "meta:user-defined") {
      // A user-defined entry without a name is dropped, while one with a name is kept even if its
      // text is empty.
      const std::string custom = GetAttrValue(node, "meta:name");
      if (!custom.empty()) meta.AddCustom(custom, text);
    }
  }
}

}  // namespace celvane
