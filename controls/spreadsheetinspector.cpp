/*
 * Shows the state of a workbook, sheet, cell, row or column as a two-column table of property
 * names and values. Notifications from the workbook source, a new mode and a toggled group all
 * lead to UpdateInspector, which looks up the active cell afresh and lets one builder for the
 * current mode fill a list of "key=value" lines. Only then is the list split into table items, so
 * the builders never touch the widget. FExpandedNodes decides which groups are written out in
 * full; a double click on a group's line flips its entry and rebuilds the table.
 */
#include "controls/spreadsheetinspector.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <array>
#include <cmath>

#include "controls/ctrlstrings.h"
#include "model/dozAddress.h"
#include "model/dozCFLook.h"
#include "model/dozColors.h"
#include "model/dozCrypto.h"
#include "model/dozEnumNames.h"
#include "model/dozReaderWriter.h"
#include "model/dozUtils.h"
#include "runtime/CountText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

const char* TrueFalse(bool AValue) {
  return AValue ? "True" : "False";
}

// A hash or salt is a secret's stand-in: the inspector says whether one is there, never what it is.
const char* SetOrNone(const std::string& AValue) {
  // Only the emptiness of the text is used, so no part of it can reach the table or a copy made
  // through Lines.
  return AValue.empty() ? "(none)" : "(set)";
}

// Header and footer texts on one line: every CR LF becomes the two characters "\n".
std::string OneLine(const std::string& AText) {
  std::string s;
  for (size_t i = 0; i < AText.size(); ++i) {
    // Only the pair CR LF is replaced; a lone CR or LF is copied as it stands. The length test
    // comes first so that a CR at the very end of the text is not followed by a read past it.
    if (AText[i] == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') {
      s += "\\n";
      // Steps over the LF, which would otherwise be copied after the replacement and break the
      // line after all.
      ++i;
    } else {
      s += AText[i];
    }
  }
  return s;
}

template <size_t N>
std::string JoinNames(const std::array<std::string, N>& ANames) {
  std::string s;
  // The separator goes before each name except the first. An empty name keeps its place, so "a",
  // "" and "c" give "a, , c" and the positions can still be counted.
  for (size_t i = 0; i < N; ++i) s += (i ? ", " : "") + ANames[i];
  return s;
}

std::string CharText(char AChar) {
  // A zero character means that none is set and gives an empty text, where a one-character string
  // would carry an embedded NUL into the table.
  return AChar ? std::string(1, AChar) : std::string();
}

int32_t Signed(uint32_t AIndex) {
  // NoRowCol is the marker for "no row or column". It is shown as -1 and not as the large unsigned
  // number it is stored as, and UpdateRow and UpdateCol reject it by its sign.
  return AIndex == NoRowCol ? -1 : int32_t(AIndex);
}

}  // namespace

TsSpreadsheetInspector::TsSpreadsheetInspector(QWidget* AParent) : QTableWidget(0, 2, AParent) {
  // The groups listed here start open. The field is set directly and not through SetExpandedNodes,
  // so nothing is rebuilt yet: the table has no rows until a source, a mode or a group change
  // calls UpdateInspector.
  FExpandedNodes = {ienFormatSettings, ienConditionalFormats, ienPageLayout, ienFonts,
                    ienFormats,        ienEmbeddedObj,        ienImages,     ienCryptoInfo};
  setHorizontalHeaderLabels({"Properties", "Values"});
  verticalHeader()->hide();
  // The table is for display only: a double click is free to open and close groups because it
  // never starts an editor.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Each value keeps to one line and is cut off at the right when the column is too narrow;
  // UpdateInspector puts the full text in the tooltip.
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  horizontalHeader()->setStretchLastSection(true);
  // The row height is worked out once, from the font the widget has at construction, with four
  // pixels to spare.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

TsSpreadsheetInspector::~TsSpreadsheetInspector() {
  // Attaching to no source ends the link before the widget's own members are destroyed.
  FLink.Attach(this, nullptr);
}

void TsSpreadsheetInspector::SetWorkbookSource(TsWorkbookSource* ASource) {
  // Attach reports whether there is anything to do. On false the table is left as it is.
  if (!FLink.Attach(this, ASource)) return;
  // The listener is called by hand so that the new source is shown at once. niWorkbook is in the
  // set that every mode reacts to, so this call rebuilds the table whatever the mode, also when
  // the new source is null.
  ListenerNotification({niWorkbook, niWorksheet, niSelection});
}

void TsSpreadsheetInspector::RemoveWorkbookSource() {
  // A removal that arrives while the link is already detaching ends here, so the detaching is not
  // started a second time from within itself.
  if (FLink.Detaching()) return;
  SetWorkbookSource(nullptr);
  // Rebuilds without relying on SetWorkbookSource, which returns early when Attach answers false.
  // The table therefore shows its form without a source in either case.
  UpdateInspector();
}

void TsSpreadsheetInspector::SetMode(TsInspectorMode AValue) {
  // Setting the mode it already has costs no rebuild, and so keeps the table's items and
  // selection.
  if (AValue == FMode) return;
  FMode = AValue;
  UpdateInspector();
}

void TsSpreadsheetInspector::SetExpandedNodes(TsInspectorExpandedNodes AValue) {
  // This test matters to ToggleGroupOfLine, which calls here even when the line it was given
  // belongs to no group.
  if (AValue == FExpandedNodes) return;
  FExpandedNodes = AValue;
  UpdateInspector();
}

void TsSpreadsheetInspector::ListenerNotification(TsNotificationItems AChangedItems, void*) {
  // A new workbook or sheet rebuilds every mode: no line may speak of what the source has freed.
  TsNotificationItems items{niWorkbook, niWorksheet};
  // Each mode adds the changes that can alter its own lines. For example, niCol alone rebuilds the
  // table in imCol mode, but in imRow mode it meets none of the listed items and is ignored. A
  // builder that starts to show something new needs the matching item added here, or its line goes
  // stale.
  switch (FMode) {
    case imWorkbook:
      break;
    case imWorksheet:
      // A cell changes the sheet's extent, and a comment or link command its counts.
      items = items + TsNotificationItems{niWorksheetZoom, niSelection, niCell};
      break;
    case imCellValue:
    case imCellProperties:
      items = items + TsNotificationItems{niCell, niSelection};
      break;
    case imRow:
      items = items + TsNotificationItems{niSelection, niRow, niCellRanges};
      break;
    case imCol:
      items = items + TsNotificationItems{niSelection, niCol};
      break;
  }
  // The product is the intersection of the two sets, so one common item is enough, and several of
  // them in one notification still cause a single rebuild.
  if (!(AChangedItems * items).Empty()) UpdateInspector();
}

TsInspectorLines TsSpreadsheetInspector::Lines() const {
  TsInspectorLines lines;
  // Reads the lines back from the table and not from the source, so the result is what was last
  // shown. UpdateInspector splits at the first "=", and joining with "=" restores the line
  // exactly. A missing item counts as an empty text.
  for (int r = 0; r < rowCount(); ++r) {
    const QTableWidgetItem* key = item(r, 0);
    const QTableWidgetItem* value = item(r, 1);
    lines.push_back((key ? key->text().toStdString() : std::string()) + "=" +
                    (value ? value->text().toStdString() : std::string()));
  }
  return lines;
}

void TsSpreadsheetInspector::UpdateInspector() {
  // Everything is looked up anew on each call and no pointer to a book, sheet or cell is kept
  // afterwards, as the source may free them between two notifications. Without a source all three
  // stay null, and the builders have to cope with that.
  TsWorkbookSource* source = WorkbookSource();
  TsWorkbook* book = source ? source->Workbook() : nullptr;
  TsWorksheet* sheet = source ? source->Worksheet() : nullptr;
  const TCell* cell = nullptr;
  if (sheet) {
    // The position is stored even when no cell record exists there, because AddConditionalRules
    // needs it for empty cells too. Without a sheet the two fields keep their old values, so they
    // may be used only after a test that there is a sheet.
    FCurrRow = sheet->ActiveCellRow();
    FCurrCol = sheet->ActiveCellCol();
    cell = sheet->FindCell(FCurrRow, FCurrCol);
  }
  TsInspectorLines lines;
  switch (FMode) {
    case imWorkbook:
      UpdateWorkbook(book, lines);
      break;
    case imWorksheet:
      UpdateWorksheet(sheet, lines);
      break;
    case imCellValue:
      UpdateCellValue(cell, lines);
      break;
    case imCellProperties:
      UpdateCellProperties(cell, lines);
      break;
    case imRow:
      // Without a sheet, or with NoRowCol as the active row, -1 is passed on. UpdateRow then adds
      // nothing and the table ends up empty.
      UpdateRow(sheet ? int64_t(Signed(FCurrRow)) : -1, lines);
      break;
    case imCol:
      UpdateCol(sheet ? int64_t(Signed(FCurrCol)) : -1, lines);
      break;
  }
  // Painting is held back while the items are replaced, so that the half-filled table is not seen.
  // It must be switched on again on the way out, which is why nothing returns in between.
  setUpdatesEnabled(false);
  setRowCount(int(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) {
    // The first "=" is the border, so a value may contain more of them: "UTF8StringValue=a=b"
    // gives the key "UTF8StringValue" and the value "a=b". A key must therefore never contain "="
    // itself. A line without one becomes a key with an empty value.
    const size_t eq = lines[i].find('=');
    const std::string key = lines[i].substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : lines[i].substr(eq + 1);
    // The table takes ownership of each item and deletes the one it replaces, so pointers from
    // item() are not valid across a rebuild.
    setItem(int(i), 0, new QTableWidgetItem(QString::fromStdString(key)));
    auto* valueItem = new QTableWidgetItem(QString::fromStdString(value));
    valueItem->setToolTip(valueItem->text());
    setItem(int(i), 1, valueItem);
  }
  setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- groups

void TsSpreadsheetInspector::ToggleGroupOfLine(int32_t ARow) {
  const QTableWidgetItem* keyItem = item(ARow, 0);
  // There is no item for a row outside the table, and such a call does nothing.
  if (!keyItem) return;
  const std::string key = keyItem->text().toStdString();
  // The name is searched for anywhere in the key, so the "(+) " or "(-) " in front does not
  // matter. The reverse is that any key containing one of these names acts as a group line, which
  // is to be kept in mind when lines are added or renamed.
  const auto has = [&key](const char* AText) { return key.find(AText) != std::string::npos; };
  // The change is made on a copy. SetExpandedNodes compares it with the field, and would see no
  // difference if the field had been altered directly.
  TsInspectorExpandedNodes nodes = FExpandedNodes;
  const auto flip = [&nodes](TsInspectorExpandedNode ANode) {
    if (nodes.Contains(ANode))
      nodes.Exclude(ANode);
    else
      nodes.Include(ANode);
  };
  if (has("FormatSettings") || has("Format settings"))
    flip(ienFormatSettings);
  else if (has("Conditional formats") || has("ConditionalFormats"))
    flip(ienConditionalFormats);
  else if (has("Page layout") || has("PageLayout"))
    flip(ienPageLayout);
  else if (has("Images")) {
    // The workbook view reads ienEmbeddedObj for its "Images" group and the worksheet view reads
    // ienImages. Both are flipped so that the group, open in both views at the start, stays in
    // step when the mode is changed.
    flip(ienEmbeddedObj);
    flip(ienImages);
  } else if (has("Fonts"))
    flip(ienFonts);
  else if (has("Cell formats"))
    flip(ienFormats);
  else if (has("CryptoInfo"))
    flip(ienCryptoInfo);
  // If no name matched, the set is unchanged and this call returns without a rebuild. Otherwise
  // the rebuild deletes the items, and keyItem must not be used after it.
  SetExpandedNodes(nodes);
}

void TsSpreadsheetInspector::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  // Only the height of the click counts, so the value column works as well as the key column. The
  // result is negative when the click falls below the last row.
  const int row = rowAt(AEvent->position().toPoint().y());
  if (row >= 0) {
    // The row is selected before the toggle, since the rebuild may add or remove rows. The lines
    // above a toggled group do not move, so the group's own line normally keeps its row number.
    selectRow(row);
    ToggleGroupOfLine(row);
  }
  // The event ends here and is not handed to the base class, so the table's own handling of a
  // double click does not run.
  AEvent->accept();
}

// ---------------------------------------------------------------- cell value

void TsSpreadsheetInspector::UpdateCellValue(const TCell* ACell, TsInspectorLines& AStrings) {
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  // An empty position has no cell record. The active position is then taken from the sheet, and
  // without a sheet the two keys are kept with empty values.
  if (!ACell) {
    if (sheet) {
      AStrings.push_back(Format("Row=%d", Signed(sheet->ActiveCellRow())));
      AStrings.push_back(Format("Col=%d", Signed(sheet->ActiveCellCol())));
    } else {
      AStrings.push_back("Row=");
      AStrings.push_back("Col=");
    }
    AStrings.push_back("ContentType=(none)");
    return;
  }
  // Row and column are shown as stored, counted from 0: a cell in the third row of the grid gives
  // "Row=2".
  AStrings.push_back(Format("Row=%d", ACell->Row));
  AStrings.push_back(Format("Col=%d", ACell->Col));
  AStrings.push_back("Flags=[" + SetNames(ACell->Flags, ",") + "]");
  AStrings.push_back("ContentType=" + EnumName(ACell->ContentType));
  // The key of the value line depends on the content type, and only the member that belongs to
  // that type is read. Types not listed, such as an empty cell that only carries a format, add no
  // value line.
  switch (ACell->ContentType) {
    case cctNumber:
      AStrings.push_back(Format("NumberValue=%g", ACell->NumberValue));
      break;
    case cctDateTime:
      AStrings.push_back(Format("DateTimeValue=%g", ACell->DateTimeValue));
      break;
    case cctUTF8String:
      AStrings.push_back("UTF8StringValue=" + std::string(ACell->Text().View()));
      break;
    case cctBool:
      // True is written as -1, not 1.
      AStrings.push_back(ACell->BoolValue ? "BoolValue=-1" : "BoolValue=0");
      break;
    case cctError:
      AStrings.push_back("ErrorValue=" + EnumName(ACell->ErrorValue));
      break;
    default:
      break;
  }
  // This line is written for every cell that exists, so it is there with an empty value when there
  // is no sheet to ask.
  AStrings.push_back("FormulaValue=" + (sheet ? sheet->ReadFormulaAsString(ACell, true) : std::string()));
  // The flag saves the lookup for cells without a link, and the pointer is still tested before
  // use. The line is left out when either fails. The tooltip is added in brackets only if it has a
  // text.
  if (sheet && ACell->Flags.Contains(cfHyperlink))
    if (const TsHyperlink* link = sheet->FindHyperlink(ACell))
      AStrings.push_back("Hyperlink=" + link->Target +
                         (link->Tooltip.empty() ? std::string() : " (tooltip: " + link->Tooltip + ")"));
  if (sheet && ACell->Flags.Contains(cfHasComment))
    AStrings.push_back("Comment=" + sheet->ReadComment(ACell));
}

// ---------------------------------------------------------------- cell format

void TsSpreadsheetInspector::UpdateCellProperties(const TCell* ACell, TsInspectorLines& AStrings) {
  // An index of -1 stands for "no format", so an empty position gets the same lines as a formatted
  // cell, filled with defaults.
  UpdateFormatProperties(ACell ? ACell->FormatIndex : -1, AStrings);
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  std::string runs;
  if (ACell && sheet)
    for (const TsRichTextParam& p : sheet->Cells().RichTextParams(ACell))
      runs += Format("; Font #%d at pos %d", p.FontIndex, p.FirstIndex);
  // Every run was added with "; " in front, and cutting the first two characters removes the one
  // too many: "; Font #1 at pos 3; Font #2 at pos 7" becomes "Font #1 at pos 3; Font #2 at pos 7".
  // The cut needs at least those two characters, hence the test for empty first.
  AStrings.push_back("Rich-text parameters=" + (runs.empty() ? std::string("(none)") : runs.substr(2)));
  uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  // The four corners are filled in by FindMergedRange and are used only if it succeeds.
  if (sheet && TsWorksheet::IsMerged(ACell) && sheet->FindMergedRange(ACell, r1, c1, r2, c2))
    AStrings.push_back("Merged range=" +
                       GetCellRangeString(r1, c1, r2, c2, {rfRelRow, rfRelCol, rfRelRow2, rfRelCol2}));
  else
    AStrings.push_back("Merged range=(none)");
  // The test is for a position and not for ACell, because a rule can cover a cell that has no
  // record. The sheet is tested first, as FCurrRow and FCurrCol are fresh only if UpdateInspector
  // found one.
  if (sheet && FCurrRow != NoRowCol && FCurrCol != NoRowCol) AddConditionalRules(*sheet, AStrings);
}

// The rules that cover the active cell, in the order they are applied, each saying whether it
// holds there.
void TsSpreadsheetInspector::AddConditionalRules(TsWorksheet& ASheet, TsInspectorLines& AStrings) const {
  // Each entry holds two indexes and a result: Format counts in the workbook's list of conditional
  // formats, Rule within that format, and Holds says whether the condition is met here.
  const std::vector<TsCFRuleAt> rules = ASheet.ConditionalRulesAt(FCurrRow, FCurrCol);
  AStrings.push_back("Conditional formats=" + (rules.empty()
                                                   ? std::string("(none)")
                                                   : CountOf(int64_t(rules.size()), "rule", "rules")));
  const TsConditionalFormatList& list = ASheet.Workbook()->ConditionalFormats();
  for (const TsCFRuleAt& at : rules) {
    const TsConditionalFormat* format = list.GetItem(at.Format);
    // All ranges of the format are listed, separated by spaces, and not just the one that contains
    // the active cell. A format with several matching rules therefore repeats the same ranges on
    // each of its lines.
    std::string ranges;
    for (const TsCellRange& r : format->CellRanges())
      ranges +=
          (ranges.empty() ? "" : " ") + GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2, rfAllRel, true);
    AStrings.push_back(Format("  %s=%s (%s)", ranges, CFRuleInWords(*format->GetRule(at.Rule)),
                              at.Holds ? "holds" : "does not hold"));
  }
}

// Shared by the cell, row and column views, which pass the format index of their record. Each
// property is written whether it is set or not, so the list keeps its order and a reader can tell
// a default from a missing line.
void TsSpreadsheetInspector::UpdateFormatProperties(int32_t AFormatIndex, TsInspectorLines& AStrings) {
  TsWorkbook* book = WorkbookSource() ? WorkbookSource()->Workbook() : nullptr;
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  TsCellFormat format;
  // Without a workbook there is nowhere to look the index up, so even a valid index is then
  // treated as the default format.
  const bool real = AFormatIndex != -1 && book;
  if (real) format = book->GetCellFormat(AFormatIndex);
  // A member of the format counts only if its field is marked as used; otherwise it holds a value
  // that has no effect and must not be shown as a setting. As `real` is tested first, a true
  // answer also means that book is not null, which the lines below rely on.
  const auto used = [&](TsUsedFormattingField AField) {
    return real && format.UsedFormattingFields.Contains(AField);
  };
  AStrings.push_back(real ? Format("FormatIndex=%d", AFormatIndex) : "FormatIndex=(default)");
  AStrings.push_back(
      used(uffFont) ? Format("FontIndex=%d (%s)", format.FontIndex, book->GetFontAsString(format.FontIndex))
                    : "FontIndex=(default)");
  AStrings.push_back(used(uffTextRotation) ? "TextRotation=" + EnumName(format.TextRotation)
                                           : "TextRotation=(default)");
  AStrings.push_back(used(uffHorAlign) ? "HorAlignment=" + EnumName(format.HorAlignment)
                                       : "HorAlignment=(default)");
  AStrings.push_back(used(uffVertAlign) ? "VertAlignment=" + EnumName(format.VertAlignment)
                                        : "VertAlignment=(default)");
  // Being marked as used is itself the setting here; there is no separate value to read.
  AStrings.push_back(used(uffWordWrap) ? "Wordwrap=True" : "Wordwrap=(default)");
  AStrings.push_back(used(uffBorder) ? "Borders=" + SetNames(format.Border) : "Borders=(none)");
  // Runs over the border enum by number, which also serves as the index into BorderStyles. The
  // styles are listed for every border of a real format, including those that the "Borders" line
  // does not name as switched on.
  for (int b = cbNorth; b <= cbDiagDown; ++b) {
    const TsCellBorder border = TsCellBorder(b);
    if (real)
      AStrings.push_back(Format("BorderStyles[%s]=%s, %s", EnumName(border),
                                EnumName(format.BorderStyles[b].LineStyle),
                                GetColorName(format.BorderStyles[b].Color)));
    else
      AStrings.push_back(Format("BorderStyles[%s]=(default)", EnumName(border)));
  }
  if (used(uffBackground)) {
    AStrings.push_back("Style=" + EnumName(format.Background.Style));
    // Colours are written as eight hexadecimal digits with leading zeros, so a value of
    // hexadecimal 123 appears as $00000123, followed by its name.
    AStrings.push_back(Format("PatternColor=$%.8x (%s)", format.Background.FgColor,
                              GetColorName(format.Background.FgColor)));
    AStrings.push_back(Format("BackgroundColor=$%.8x (%s)", format.Background.BgColor,
                              GetColorName(format.Background.BgColor)));
  } else {
    AStrings.push_back("Style=(default)");
    AStrings.push_back("PatternColor=(default)");
    AStrings.push_back("BackgroundColor=(default)");
  }
  // The format holds only an index into the workbook's number formats. The pointer is null both
  // when the field is unused and when the lookup finds nothing, and the two cases give the same
  // default lines.
  const TsNumFormatParams* params =
      used(uffNumberFormat) ? book->GetNumberFormat(format.NumberFormatIndex) : nullptr;
  if (params) {
    AStrings.push_back(Format("NumberFormatIndex=%d", format.NumberFormatIndex));
    AStrings.push_back("NumberFormat=" + EnumName(params->GetNumFormat()));
    AStrings.push_back("NumberFormatStr=" + params->GetNumFormatStr());
  } else {
    AStrings.push_back("NumberFormatIndex=-1");
    AStrings.push_back("NumberFormat=(default)");
    AStrings.push_back("NumberFormatStr=(none)");
  }
  AStrings.push_back(used(uffBiDi) ? "BiDiMode=" + EnumName(format.BiDiMode) : "BiDi=(default)");
  if (real) {
    std::string names;
    // A cell's own protection takes effect only while the sheet is protected and spCells is part
    // of that protection. In every other case names stays empty and the line reads "(not
    // protected)", whatever the format itself contains.
    if (sheet && sheet->IsProtected() && sheet->Protection().Contains(spCells))
      names = SetNames(format.Protection);
    AStrings.push_back("Protection=" + (names.empty() ? std::string("(not protected)") : names));
  } else {
    AStrings.push_back("Protection=(default)");
  }
}

// ---------------------------------------------------------------- row and column

void TsSpreadsheetInspector::UpdateRow(int64_t ARow, TsInspectorLines& AStrings) {
  TsWorkbook* book = WorkbookSource() ? WorkbookSource()->Workbook() : nullptr;
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  // Adds no line at all unless there is a sheet and the row is its active one; the -1 from
  // UpdateInspector is stopped here as well. This test must stay ahead of the conversion to
  // uint32_t below, which would turn -1 into a huge row number.
  if (!book || !sheet || ARow < 0 || ARow != Signed(sheet->ActiveCellRow())) return;
  const std::string unit = SizeUnitNames[book->Units()];
  AStrings.push_back(Format("Row=%d", ARow));
  if (const TRow* record = sheet->FindRow(uint32_t(ARow))) {
    // The height is stored in the workbook's own unit and is shown in that unit first, then in
    // points. A height of 25.4 mm, for example, is followed by 72.0 pt.
    AStrings.push_back(Format("Height=%.1f %s (%.1f pt)", double(record->Height), unit,
                              book->ConvertUnits(record->Height, book->Units(), suPoints)));
    static const char* types[] = {"Default", "Custom", "Auto"};
    // The type is used as an index into the three names. The upper limit of 2 keeps a larger value
    // inside the array, where it reads "Auto".
    AStrings.push_back(Format("RowHeightType=%s", types[std::min<int>(record->RowHeightType, 2)]));
    UpdateFormatProperties(record->FormatIndex, AStrings);
    AStrings.push_back(Format("Hidden=%s", TrueFalse(record->Options.Contains(croHidden))));
    AStrings.push_back(Format("PageBreak=%s", TrueFalse(record->Options.Contains(croPageBreak))));
  } else {
    // A row without a record has no size, format or options of its own. The key alone carries the
    // message, and the sheet's default height is shown in its place.
    AStrings.push_back("No row record=");
    AStrings.push_back(Format("DefaultRowHeight=%.1f %s (%.1f pt)",
                              double(sheet->ReadDefaultRowHeight(book->Units())), unit,
                              double(sheet->ReadDefaultRowHeight(suPoints))));
  }
}

void TsSpreadsheetInspector::UpdateCol(int64_t ACol, TsInspectorLines& AStrings) {
  TsWorkbook* book = WorkbookSource() ? WorkbookSource()->Workbook() : nullptr;
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  // The same conditions as in UpdateRow, with the active column in place of the active row.
  if (!book || !sheet || ACol < 0 || ACol != Signed(sheet->ActiveCellCol())) return;
  const std::string unit = SizeUnitNames[book->Units()];
  AStrings.push_back(Format("Col=%d", ACol));
  if (const TCol* record = sheet->FindCol(uint32_t(ACol))) {
    AStrings.push_back(Format("Width=%.1f %s (%.1f pt)", double(record->Width), unit,
                              book->ConvertUnits(record->Width, book->Units(), suPoints)));
    // Only cwtCustom is told apart; any other width type is reported as "Default".
    AStrings.push_back(Format("ColWidthType=%s", record->ColWidthType == cwtCustom ? "Custom" : "Default"));
    UpdateFormatProperties(record->FormatIndex, AStrings);
    AStrings.push_back(Format("Hidden=%s", TrueFalse(record->Options.Contains(croHidden))));
    AStrings.push_back(Format("PageBreak=%s", TrueFalse(record->Options.Contains(croPageBreak))));
  } else {
    // As for rows, the sheet's default applies where no record exists, so it is read twice, once
    // in the workbook's unit and once in points.
    AStrings.push_back("No column record=");
    AStrings.push_back(Format("DefaultColWidth=%.1f %s (%.1f pt)",
                              double(sheet->ReadDefaultColWidth(book->Units())), unit,
                              double(sheet->ReadDefaultColWidth(suPoints))));
  }
}

// ---------------------------------------------------------------- workbook

void TsSpreadsheetInspector::AddCryptoInfo(const TsCryptoInfo& AInfo, TsInspectorLines& AStrings) const {
  // Used for the workbook and for the worksheet. Both follow the same entry in FExpandedNodes, so
  // opening the group in one view opens it in the other. Closed, it is one line marked "(+)";
  // open, it has a "(-)" line with its details indented below. The other groups follow the same
  // pattern.
  if (!FExpandedNodes.Contains(ienCryptoInfo)) {
    AStrings.push_back(std::string("(+) CryptoInfo=") + rsMore);
    return;
  }
  AStrings.push_back("(-) CryptoInfo=");
  AStrings.push_back(std::string("  PasswordHash=") + SetOrNone(AInfo.PasswordHash));
  AStrings.push_back("  Algorithm=" + HashAlgorithmToStr(AInfo.Algorithm, 0));
  AStrings.push_back(std::string("  SaltValue=") + SetOrNone(AInfo.SaltValue));
  AStrings.push_back(Format("  SpinCount=%d", AInfo.SpinCount));
}

void TsSpreadsheetInspector::UpdateWorkbook(TsWorkbook* AWorkbook, TsInspectorLines& AStrings) {
  if (!AWorkbook) {
    // With no workbook the main keys are still listed with empty values. The group lines carry no
    // "(+)" here because there is nothing to open.
    for (const char* line : {"FileName=", "FileFormat=", "Options=", "ActiveWorksheet=", "FormatSettings=",
                             "Images=", "Protection="})
      AStrings.push_back(line);
    return;
  }
  TsWorkbook& book = *AWorkbook;
  AStrings.push_back("FileName=" + book.FileName());
  // The format by its name as the file dialogs list it ("Excel 2007+ XML").
  const TsSpreadFormatData* format = FormatRegistry().GetFormatData(book.FileFormatID());
  // The format is unknown when the ID is -1 and also when the registry has no entry for it. The
  // pointer has to be tested before its name is read.
  AStrings.push_back(book.FileFormatID() == -1 || !format ? std::string("FileFormat=(unknown)")
                                                          : "FileFormat=" + format->FormatName());
  AStrings.push_back("ActiveWorksheet=" +
                     (book.ActiveWorksheet() ? book.ActiveWorksheet()->Name() : std::string()));
  AStrings.push_back("Options=" + SetNames(book.Options()));
  if (FExpandedNodes.Contains(ienFormatSettings)) {
    const TFormatSettings& fs = book.FormatSettings();
    AStrings.push_back("(-) FormatSettings=");
    // The separators are single characters that may be zero, and CharText turns those into an
    // empty value.
    AStrings.push_back("  ThousandSeparator=" + CharText(fs.ThousandSeparator));
    AStrings.push_back("  DecimalSeparator=" + CharText(fs.DecimalSeparator));
    AStrings.push_back("  ListSeparator=" + CharText(fs.ListSeparator));
    AStrings.push_back("  DateSeparator=" + CharText(fs.DateSeparator));
    AStrings.push_back("  TimeSeparator=" + CharText(fs.TimeSeparator));
    AStrings.push_back("  ShortDateFormat=" + fs.ShortDateFormat);
    AStrings.push_back("  LongDateFormat=" + fs.LongDateFormat);
    AStrings.push_back("  ShortTimeFormat=" + fs.ShortTimeFormat);
    AStrings.push_back("  LongTimeFormat=" + fs.LongTimeFormat);
    AStrings.push_back("  TimeAMString=" + fs.TimeAMString);
    AStrings.push_back("  TimePMString=" + fs.TimePMString);
    AStrings.push_back("  ShortMonthNames=" + JoinNames(fs.ShortMonthNames));
    AStrings.push_back("  LongMonthNames=" + JoinNames(fs.LongMonthNames));
    AStrings.push_back("  ShortDayNames=" + JoinNames(fs.ShortDayNames));
    AStrings.push_back("  LongDayNames=" + JoinNames(fs.LongDayNames));
    AStrings.push_back("  CurrencyString=" + fs.CurrencyString);
    AStrings.push_back(Format("  PosCurrencyFormat=%d", fs.CurrencyFormat));
    AStrings.push_back(Format("  NegCurrencyFormat=%d", fs.NegCurrFormat));
    AStrings.push_back(Format("  TwoDigitYearCenturyWindow=%d", fs.TwoDigitYearCenturyWindow));
  } else {
    AStrings.push_back(std::string("(+) FormatSettings=") + rsMore);
  }
  // In this view "Images" means the pictures stored in the workbook, each listed once with its own
  // size. The worksheet view uses the same heading for the places where a sheet shows them.
  if (FExpandedNodes.Contains(ienEmbeddedObj)) {
    AStrings.push_back("(-) Images=");
    for (int32_t i = 0; i < book.GetEmbeddedObjCount(); ++i) {
      const TsEmbeddedObj* obj = book.GetEmbeddedObj(i);
      // The size is held in the workbook's unit and is converted, so the line reads in millimetres
      // whatever unit the book uses.
      AStrings.push_back(Format("  Image%d=%s, w=%.2f mm, h=%.2f mm", i, obj->FileName(),
                                book.ConvertUnits(obj->ImageWidth(), book.Units(), suMillimeters),
                                book.ConvertUnits(obj->ImageHeight(), book.Units(), suMillimeters)));
    }
  } else {
    AStrings.push_back(std::string("(+) Images=") + rsMore);
  }
  // The numbers count from 0 and are the ones that "FontIndex" and the rich-text runs refer to, so
  // a cell's font can be looked up in this list.
  if (FExpandedNodes.Contains(ienFonts)) {
    AStrings.push_back("(-) Fonts=");
    for (int32_t i = 0; i < book.GetFontCount(); ++i)
      AStrings.push_back(Format("  Font%d=%s", i, book.GetFontAsString(i)));
  } else {
    AStrings.push_back(std::string("(+) Fonts=") + rsMore);
  }
  if (FExpandedNodes.Contains(ienFormats)) {
    AStrings.push_back("(-) Cell formats=");
    for (int32_t i = 0; i < book.GetNumCellFormats(); ++i)
      AStrings.push_back(Format("  CellFormat%d=%s", i, book.GetCellFormatAsString(i)));
  } else {
    AStrings.push_back(std::string("(+) Cell formats=") + rsMore);
  }
  AStrings.push_back("Protection=" +
                     (book.Protection().Empty() ? std::string("(default)") : SetNames(book.Protection())));
  AddCryptoInfo(book.CryptoInfo(), AStrings);
}

// ---------------------------------------------------------------- worksheet

void TsSpreadsheetInspector::AddPageLayout(TsWorksheet* ASheet, TsInspectorLines& AStrings) const {
  // The sheet must not be null: UpdateWorksheet has dealt with that case before it calls here. The
  // sheet's workbook, however, is tested below before it is used.
  if (!FExpandedNodes.Contains(ienPageLayout)) {
    AStrings.push_back(std::string("(+) Page layout=") + rsMore);
    return;
  }
  const TsPageLayout& pl = ASheet->PageLayout();
  const TsWorkbook* book = ASheet->Workbook();
  AStrings.push_back("(-) Page layout=");
  AStrings.push_back("  Orientation=" + EnumName(pl.Orientation()));
  AStrings.push_back(Format("  Page width=%.1f mm", pl.PageWidth()));
  AStrings.push_back(Format("  Page height=%.1f mm", pl.PageHeight()));
  AStrings.push_back(Format("  Left margin=%.1f mm", pl.LeftMargin()));
  AStrings.push_back(Format("  Right margin=%.1f mm", pl.RightMargin()));
  AStrings.push_back(Format("  Top margin=%.1f mm", pl.TopMargin()));
  AStrings.push_back(Format("  Bottom margin=%.1f mm", pl.BottomMargin()));
  AStrings.push_back(Format("  Header distance=%.1f mm", pl.HeaderMargin()));
  AStrings.push_back(Format("  Footer distance=%.1f mm", pl.FooterMargin()));
  // The stored page number counts only when its option is set. Without it the number is not shown,
  // since the numbering is then automatic.
  AStrings.push_back(pl.Options().Contains(poUseStartPageNumber)
                         ? Format("  Start page number=%d", pl.StartPageNumber())
                         : std::string("  Start page number=automatic"));
  AStrings.push_back(Format("  Scaling factor (Zoom)=%d%%", pl.ScalingFactor()));
  AStrings.push_back(Format("  Copies=%d", pl.Copies()));
  // The texts are stored by index: 0 for the first page, 1 for odd pages and 2 for even pages. If
  // either option is set, all three are listed. Otherwise the text at index 1 serves every page
  // and is the only one shown.
  if (pl.Options().Contains(poDifferentOddEven) || pl.Options().Contains(poDifferentFirst)) {
    AStrings.push_back("  Header (first)=" + OneLine(pl.GetHeaders(0)));
    AStrings.push_back("  Header (odd)=" + OneLine(pl.GetHeaders(1)));
    AStrings.push_back("  Header (even)=" + OneLine(pl.GetHeaders(2)));
    AStrings.push_back("  Footer (first)=" + OneLine(pl.GetFooters(0)));
    AStrings.push_back("  Footer (odd)=" + OneLine(pl.GetFooters(1)));
    AStrings.push_back("  Footer (even)=" + OneLine(pl.GetFooters(2)));
  } else {
    AStrings.push_back("  Header=" + OneLine(pl.GetHeaders(1)));
    AStrings.push_back("  Footer=" + OneLine(pl.GetFooters(1)));
  }
  const char* sections[] = {"left", "center", "right"};
  // Goes through the left, centre and right sections of the header and then those of the footer.
  // Every section gets a line, also when it has no image.
  for (const bool header : {true, false})
    for (int s = hfsLeft; s <= hfsRight; ++s) {
      const TsHeaderFooterImage& image = header ? pl.GetHeaderImage(TsHeaderFooterSectionIndex(s))
                                                : pl.GetFooterImage(TsHeaderFooterSectionIndex(s));
      const std::string label = Format("  %s, %s", header ? "HeaderImage" : "FooterImage", sections[s]);
      // The image is only an index into the workbook's embedded objects. A negative index, one
      // beyond the end or a missing workbook leaves the value empty; without this test a wrong
      // index would be followed to an object that does not exist.
      if (book && image.ImageIndex >= 0 && image.ImageIndex < book->GetEmbeddedObjCount())
        AStrings.push_back(label + "=" + book->GetEmbeddedObj(image.ImageIndex)->FileName());
      else
        AStrings.push_back(label + (s == hfsLeft ? " =" : "="));
    }
  // Keeps the key visible when no range is set; the loop below then does not run.
  if (pl.NumPrintRanges() == 0) AStrings.push_back("  Print ranges=");
  for (int32_t i = 0; i < pl.NumPrintRanges(); ++i) {
    const TsCellRange& r = pl.GetPrintRange(i);
    // Stored rows count from 0 and shown rows from 1, while columns become letters. Rows 0 to 9
    // and columns 0 to 2 give "$A$1:$C$10". The number after "#" is the index itself and starts at
    // 0.
    AStrings.push_back(Format("  Print range #%d=$%s$%s:$%s$%s", i, GetColString(r.Col1),
                              std::to_string(r.Row1 + 1), GetColString(r.Col2), std::to_string(r.Row2 + 1)));
  }
  const TsRowColRange& rows = pl.RepeatedRows();
  // Rows 0 to 1 give "$1:$2", and a range with equal ends gives just "$1". A last index of
  // UINT32_MAX means that no end is set and is also shown as a single row. It has to be caught
  // before the 1 is added, which would not give a usable row number.
  if (!pl.HasRepeatedRows())
    AStrings.push_back("  Repeated rows=");
  else if (rows.LastIndex == rows.FirstIndex || rows.LastIndex == UINT32_MAX)
    AStrings.push_back("  Repeated rows=$" + std::to_string(rows.FirstIndex + 1));
  else
    AStrings.push_back("  Repeated rows=$" + std::to_string(rows.FirstIndex + 1) + ":$" +
                       std::to_string(rows.LastIndex + 1));
  const TsRowColRange& cols = pl.RepeatedCols();
  // The same cases as for the rows, but written in letters: columns 0 to 1 give "$A:$B".
  if (!pl.HasRepeatedCols())
    AStrings.push_back("  Repeated columns=");
  else if (cols.LastIndex == cols.FirstIndex || cols.LastIndex == UINT32_MAX)
    AStrings.push_back("  Repeated columns=$" + GetColString(cols.FirstIndex));
  else
    AStrings.push_back("  Repeated columns=$" + GetColString(cols.FirstIndex) + ":$" +
                       GetColString(cols.LastIndex));
  AStrings.push_back("  Options=" + SetNames(pl.Options(), "; "));
}

void TsSpreadsheetInspector::UpdateWorksheet(TsWorksheet* AWorksheet, TsInspectorLines& AStrings) {
  // Without a sheet the main keys are listed with empty values, so the table keeps its outline
  // instead of going blank.
  if (!AWorksheet) {
    for (const char* line :
         {"Name=", "Index=", "First row=", "Last row=", "First column=", "Last column=", "Active cell=",
          "Selection=", "Default column width=", "Default row height=", "Zoom factor=", "Page layout=",
          "Options=", "Protection=", "TabColor=", "Conditional formats="})
      AStrings.push_back(line);
    return;
  }
  TsWorksheet& sheet = *AWorksheet;
  TsWorkbook* book = sheet.Workbook();
  // A sheet without a workbook has no unit of its own, so millimetres are assumed. The conversion
  // of the image offsets below relies on the same assumption.
  const TsSizeUnits units = book ? book->Units() : suMillimeters;
  const std::string unit = SizeUnitNames[units];
  AStrings.push_back("Name=" + sheet.Name());
  AStrings.push_back(Format("Index=%d", sheet.GetIndex()));
  // The limits are passed through Signed, so a limit of NoRowCol appears as -1.
  AStrings.push_back(Format("First row=%d", Signed(sheet.GetFirstRowIndex())));
  AStrings.push_back(Format("Last row=%d", Signed(sheet.GetLastRowIndex())));
  AStrings.push_back(Format("First column=%d", Signed(sheet.GetFirstColIndex())));
  AStrings.push_back(Format("Last column=%d", Signed(sheet.GetLastColIndex())));
  // Both coordinates must be set before they are turned into a cell name, as NoRowCol has no name.
  // The value stays empty otherwise.
  const bool active = sheet.ActiveCellRow() != NoRowCol && sheet.ActiveCellCol() != NoRowCol;
  AStrings.push_back("Active cell=" +
                     (active ? GetCellString(sheet.ActiveCellRow(), sheet.ActiveCellCol()) : std::string()));
  AStrings.push_back("Selection=" + sheet.GetSelectionAsString());
  AStrings.push_back(Format("Default column width=%.1f %s", double(sheet.ReadDefaultColWidth(units)), unit));
  AStrings.push_back(Format("Default row height=%.1f %s", double(sheet.ReadDefaultRowHeight(units)), unit));
  // The factor is a fraction, so 1.25 is shown as 125%. It is rounded because a product such as
  // 28.9999 would be cut down to 28 by a plain conversion.
  AStrings.push_back(Format("Zoom factor=%d%%", int32_t(std::lround(sheet.ZoomFactor() * 100))));
  AStrings.push_back("Comments=" + CountOf(sheet.Comments().Count(), "item", "items"));
  AStrings.push_back("Hyperlinks=" + CountOf(sheet.Hyperlinks().Count(), "item", "items"));
  AStrings.push_back("MergedCells=" + CountOf(sheet.MergedCells().Count(), "item", "items"));
  AStrings.push_back(Format("TabColor=$%.8x (%s)", sheet.TabColor(), GetColorName(sheet.TabColor())));
  AddPageLayout(AWorksheet, AStrings);
  if (FExpandedNodes.Contains(ienImages)) {
    AStrings.push_back("(-) Images=");
    for (int32_t i = 0; i < sheet.GetImageCount(); ++i) {
      const TsImage image = sheet.GetImage(i);
      // The sheet's image refers to its picture by index. The object stays null without a workbook
      // or with an index out of range, and each use below has to allow for that.
      const TsEmbeddedObj* obj = book && image.Index >= 0 && image.Index < book->GetEmbeddedObjCount()
                                     ? book->GetEmbeddedObj(image.Index)
                                     : nullptr;
      // Without a workbook the value is returned unchanged, which fits the millimetres assumed for
      // the unit in that case.
      const auto mm = [&](double AValue) {
        return book ? book->ConvertUnits(AValue, units, suMillimeters) : AValue;
      };
      AStrings.push_back(Format("  Row=%d", image.Row));
      AStrings.push_back(Format("  Col=%d", image.Col));
      // The size is that of the stored picture, before the scale factors listed below. If the
      // picture cannot be found, the index is still shown, with an empty name and a size of 0.00.
      AStrings.push_back(Format("  Index=%d [%s; %.2fmm x %.2fmm]", image.Index,
                                obj ? obj->FileName() : std::string(), obj ? mm(obj->ImageWidth()) : 0.0,
                                obj ? mm(obj->ImageHeight()) : 0.0));
      AStrings.push_back(Format("  OffsetX=%.2f mm", mm(image.OffsetX)));
      AStrings.push_back(Format("  OffsetY=%.2f mm", mm(image.OffsetY)));
      AStrings.push_back(Format("  ScaleX=%.2f", image.ScaleX));
      AStrings.push_back(Format("  ScaleY=%.2f", image.ScaleY));
      AStrings.push_back(Format("  RotationAngle=%.1f\u00b0", image.Rotation));
      AStrings.push_back("  HyperlinkTarget=" + image.HyperlinkTarget);
      AStrings.push_back("  HyperlinkTooltip=" + image.HyperlinkToolTip);
    }
  } else {
    AStrings.push_back(std::string("(+) Images=") + rsMore);
  }
  AStrings.push_back("Options=" + SetNames(sheet.Options()));
  // Three cases are told apart: a sheet that is not protected, a protected one with no particular
  // items, shown as "(default)", and a protected one whose items are named.
  if (sheet.IsProtected())
    AStrings.push_back("Protection=" + (sheet.Protection().Empty() ? std::string("(default)")
                                                                   : SetNames(sheet.Protection())));
  else
    AStrings.push_back("Protection=(not protected)");
  // Added whether or not the sheet is protected, so that the line stays there as a group to open.
  AddCryptoInfo(sheet.CryptoInfo(), AStrings);
}

}  // namespace celvane
