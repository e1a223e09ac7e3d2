/*
 * Scans a workbook for content that a file format cannot keep as it is and adds what it finds to
 * the workbook's error log. LogLeftOut counts whole kinds of content and joins them into one
 * message; the other public functions search cell texts, comments or defined names and report a
 * count with the first place or name found. They share no state: each call scans the workbook
 * afresh, and a scan that finds nothing logs nothing.
 */
#include "model/dozLeftOut.h"

#include <string>
#include <vector>

#include "model/dozAddress.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_writers.h"
#include "runtime/CountText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Kinds kept per sheet are summed over the worksheets, the others are asked of the workbook. The
// switch has no default, so a kind without a case counts as 0 and LogLeftOut passes over it.
int64_t CountOfKind(const TsWorkbook& AWorkbook, TsLeftOutKind AKind) {
  int64_t count = 0;
  switch (AKind) {
    case lokComments:
      for (int32_t i = 0; i < AWorkbook.GetWorksheetCount(); ++i)
        count += AWorkbook.GetWorksheetByIndex(i)->Comments().Count();
      break;
    case lokPictures:
      for (int32_t i = 0; i < AWorkbook.GetWorksheetCount(); ++i)
        count += AWorkbook.GetWorksheetByIndex(i)->GetImageCount();
      break;
    case lokCharts:
      // A chart shown by many frames is left out as many times.
      count = AWorkbook.Charts().GetFrameCount();
      break;
    case lokConditionalFormats:
      count = AWorkbook.GetNumConditionalFormats();
      break;
    case lokDocumentProperties:
      // A flag in the form of a count: 1 makes LogLeftOut name the properties, however many are
      // filled in.
      count = AWorkbook.MetaData().IsEmpty() ? 0 : 1;
      break;
    case lokNames:
      count = AWorkbook.DefinedNames().Count();
      for (int32_t i = 0; i < AWorkbook.GetWorksheetCount(); ++i)
        count += AWorkbook.GetWorksheetByIndex(i)->DefinedNames().Count();
      break;
    case lokMergedCells:
      for (int32_t i = 0; i < AWorkbook.GetWorksheetCount(); ++i)
        count += AWorkbook.GetWorksheetByIndex(i)->MergedCells().Count();
      break;
  }
  return count;
}

// A single item takes an article instead of a number. ACount has no effect for the document
// properties, whose case breaks out to the fixed phrase at the end.
std::string Words(TsLeftOutKind AKind, int64_t ACount) {
  switch (AKind) {
    case lokComments:
      return ACount == 1 ? "a comment" : CountOf(ACount, "comment", "comments");
    case lokPictures:
      return ACount == 1 ? "a picture" : CountOf(ACount, "picture", "pictures");
    case lokCharts:
      return ACount == 1 ? "a chart" : CountOf(ACount, "chart", "charts");
    case lokConditionalFormats:
      return ACount == 1 ? "a conditional format"
                         : CountOf(ACount, "conditional format", "conditional formats");
    case lokNames:
      return ACount == 1 ? "a defined name" : CountOf(ACount, "defined name", "defined names");
    case lokMergedCells:
      return ACount == 1 ? "a merged cell range" : CountOf(ACount, "merged cell range", "merged cell ranges");
    case lokDocumentProperties:
      break;
  }
  return "the document properties";
}

}  // namespace

void LogLeftOut(TsWorkbook& AWorkbook, TsLeftOutKinds AKinds) {
  std::vector<std::string> parts;
  bool one = true;
  // The order of this list, not that of the enum, is the order of the phrases in the message.
  for (const TsLeftOutKind kind : {lokComments, lokPictures, lokCharts, lokConditionalFormats, lokNames,
                                   lokMergedCells, lokDocumentProperties}) {
    if (!AKinds.Contains(kind)) continue;
    const int64_t count = CountOfKind(AWorkbook, kind);
    if (count == 0) continue;
    // Ends up true only when the sole phrase stands for a single item, since a second kind finds
    // parts filled and clears it. The document properties count as 1 but read as a plural, so they
    // take the wording for many. This must come before the push_back, or parts would never be
    // empty here.
    one = parts.empty() && count == 1 && kind != lokDocumentProperties;
    parts.push_back(Words(kind, count));
  }
  if (parts.empty()) return;
  std::string list = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) list += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
  AWorkbook.AddErrorMsg(Format(one ? rsLeftOutOne : rsLeftOutMany, list));
}

namespace {

// Steps from one carriage return to the next; one that ends the text counts as lone, and testing
// for the end first keeps the read of the next character in range. "a\r\nb" gives false, "a\rb"
// and "a\r" give true.
bool HoldsLoneCarriageReturn(std::string_view AText) {
  for (size_t at = AText.find('\r'); at != std::string_view::npos; at = AText.find('\r', at + 1))
    if (at + 1 == AText.size() || AText[at + 1] != '\n') return true;
  return false;
}

// A text like "a\n\rb" matches here and in HoldsLoneCarriageReturn too, as its carriage return has
// no line feed after it.
bool HoldsCarriageReturnLineFeed(std::string_view AText) {
  return AText.find("\r\n") != std::string_view::npos || AText.find("\n\r") != std::string_view::npos;
}

void LogCellCarriageReturnLineFeeds(TsWorkbook& AWorkbook, int64_t ACount, const std::string& AFirst) {
  if (ACount == 0) return;
  AWorkbook.AddErrorMsg(
      ACount == 1 ? Format(rsCellLineBreakCRLFOne, AFirst)
                  : Format(rsCellLineBreakCRLFMany, CountOf(ACount, "cell text", "cell texts"), AFirst));
}

void LogCommentCarriageReturns(TsWorkbook& AWorkbook, int64_t ACount, const std::string& AFirst) {
  if (ACount == 0) return;
  AWorkbook.AddErrorMsg(
      ACount == 1 ? Format(rsCommentCarriageReturnOne, AFirst)
                  : Format(rsCommentCarriageReturnMany, CountOf(ACount, "comment", "comments"), AFirst));
}

}  // namespace

void LogCarriageReturnLineFeeds(TsWorkbook& AWorkbook) {
  int64_t cells = 0, comments = 0;
  std::string firstCell, firstComment;
  for (int32_t i = 0; i < AWorkbook.GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = AWorkbook.GetWorksheetByIndex(i);
    // The increment sits last in the condition, so it runs only for a cell that passed the other
    // tests: it counts matches, and its old value 0 marks the first one, whose address is kept.
    for (const TCell* cell : sheet->Cells().GetEnumerator())
      if (cell->ContentType == cctUTF8String && HoldsCarriageReturnLineFeed(cell->Text().View()) &&
          cells++ == 0)
        firstCell = sheet->Name() + "!" + GetCellString(cell->Row, cell->Col);
    // Comments are tested for any carriage return, a lone one included, which is wider than the
    // test for cells.
    for (const TsComment* comment : sheet->Comments().GetEnumerator())
      if (comment->Text.find('\r') != std::string::npos && comments++ == 0)
        firstComment = sheet->Name() + "!" + GetCellString(comment->Row, comment->Col);
  }
  LogCellCarriageReturnLineFeeds(AWorkbook, cells, firstCell);
  LogCommentCarriageReturns(AWorkbook, comments, firstComment);
}

void LogLoneCarriageReturns(TsWorkbook& AWorkbook) {
  int64_t count = 0;
  std::string first;
  for (int32_t i = 0; i < AWorkbook.GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = AWorkbook.GetWorksheetByIndex(i);
    for (const TCell* cell : sheet->Cells().GetEnumerator()) {
      if (cell->ContentType != cctUTF8String || !HoldsLoneCarriageReturn(cell->Text().View())) continue;
      if (count++ == 0) first = sheet->Name() + "!" + GetCellString(cell->Row, cell->Col);
    }
  }
  if (count == 0) return;
  AWorkbook.AddErrorMsg(
      count == 1 ? Format(rsLoneCarriageReturnOne, first)
                 : Format(rsLoneCarriageReturnMany, CountOf(count, "cell text", "cell texts"), first));
}

void LogHiddenNames(TsWorkbook& AWorkbook) {
  int64_t count = 0;
  std::string first;
  // Captures count and first by reference, so the count runs on across all lists. The workbook's
  // own names are visited first and so take precedence as the name shown.
  const auto visit = [&](const TsDefinedNames& ANames) {
    for (int32_t i = 0; i < ANames.Count(); ++i)
      if (ANames.GetItem(i)->Hidden && count++ == 0) first = ANames.GetItem(i)->Name;
  };
  visit(AWorkbook.DefinedNames());
  for (int32_t i = 0; i < AWorkbook.GetWorksheetCount(); ++i)
    visit(AWorkbook.GetWorksheetByIndex(i)->DefinedNames());
  if (count == 0) return;
  AWorkbook.AddErrorMsg(
      count == 1 ? Format(rsHiddenNameShownOne, first)
                 : Format(rsHiddenNameShownMany, CountOf(count, "hidden name", "hidden names"), first));
}

}  // namespace celvane
