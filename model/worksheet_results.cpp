// Writing a formula's result into its cell.
#include <string>
#include <string_view>

#include "formula/dozExprResults.h"
#include "model/dozDependents.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// The content a result gives its cell: a value of one type or a text, for a
// link result with the link's target.
struct TResultContent {
  // The default of no type makes a fresh content an empty one. Link and Target are filled only by
  // a hyperlink result, whose Type is a text.
  TCellContentType Type = cctEmpty;
  // Carries every non-text value as a double: numbers and dates as they are, booleans as 1 or 0,
  // errors as their code. Type tells how WriteResult has to turn it back.
  double Value = 0;
  std::string Text;
  bool Link = false;
  std::string Target;
};

TResultContent ValueContent(TCellContentType AType, double AValue) {
  TResultContent content;
  content.Type = AType;
  content.Value = AValue;
  return content;
}

TResultContent TextContent(std::string AText) {
  TResultContent content;
  content.Type = cctUTF8String;
  content.Text = std::move(AText);
  return content;
}

// The content of the cell a reference result points to; #REF! for a sheet that is gone.
TResultContent ReferencedContent(const TsWorksheet& ASheet, const TsExpressionResult& AResult) {
  TsWorkbook* book = ASheet.Workbook();
  // A sheet name in the result wins over its sheet pointer; with neither, the reference points
  // into the formula's own sheet.
  const TsWorksheet* sheet = !AResult.CellSheetName.empty() ? book->GetWorksheetByName(AResult.CellSheetName)
                             : AResult.Worksheet            ? AResult.Worksheet
                                                            : &ASheet;
  if (!sheet) return ValueContent(cctError, errIllegalRef);
  const TCell* source = sheet->FindCell(AResult.CellRow, AResult.CellCol);
  // A place without a cell counts as an empty one, so a reference to it clears the target instead
  // of raising an error.
  switch (source ? source->ContentType : cctEmpty) {
    case cctNumber:
      return ValueContent(cctNumber, source->NumberValue);
    case cctUTF8String:
      // Only the characters are taken over; a referenced cell's link or rich text formatting does
      // not travel with them.
      return TextContent(source->Text().Str());
    case cctDateTime:
      return ValueContent(cctDateTime, source->DateTimeValue);
    case cctBool:
      return ValueContent(cctBool, source->BoolValue ? 1 : 0);
    case cctError:
      return ValueContent(cctError, source->ErrorValue);
    default:
      return ValueContent(cctEmpty, 0);
  }
}

// False for a result that writes nothing.
bool ContentOf(const TsWorksheet& ASheet, const TsExpressionResult& AResult, TResultContent& AContent) {
  // Reduces the many result types to the six contents that WriteResult can store. AContent is left
  // untouched when the answer is false.
  switch (AResult.ResultType) {
    case rtEmpty:
      AContent = ValueContent(cctEmpty, 0);
      return true;
    case rtBoolean:
      AContent = ValueContent(cctBool, AResult.BooleanValue ? 1 : 0);
      return true;
    case rtInteger:
      AContent = ValueContent(cctNumber, static_cast<double>(AResult.IntegerValue));
      return true;
    case rtFloat:
      AContent = ValueContent(cctNumber, AResult.FloatValue);
      return true;
    case rtDateTime:
      AContent = ValueContent(cctDateTime, AResult.DateTimeValue);
      return true;
    case rtString:
      AContent = TextContent(AResult.StringValue);
      return true;
    case rtHyperlink: {
      const std::string& value = AResult.StringValue;
      // The text before the first separator is the target, the rest is what the cell shows: "T",
      // separator, "D" gives Target "T" and Text "D". Without a separator the whole value serves
      // as both. Further separators stay in the shown text.
      const size_t p = value.find(HyperlinkSeparator);
      AContent = TextContent(p == std::string::npos ? value : value.substr(p + HyperlinkSeparator.size()));
      AContent.Link = true;
      AContent.Target = p == std::string::npos ? value : value.substr(0, p);
      return true;
    }
    case rtError:
      AContent = ValueContent(cctError, AResult.ErrorValue);
      return true;
    case rtCell:
      AContent = ReferencedContent(ASheet, AResult);
      return true;
    default:
      // WriteResult then returns at once: the cell keeps its old content and no listener is told.
      return false;
  }
}

// A result that the cell shows already is not written again: a recalculation
// that changes nothing then tells no listener of every formula cell.
bool ShowsAlready(const TsCells& ACells, const TCell* ACell, const TResultContent& AContent) {
  // Only type and value are compared below, so whatever carries more than these is written again:
  // a link result, whose target is not checked here, and a cell with rich text or a link of its
  // own.
  if (AContent.Link || ACell->ContentType != AContent.Type || !ACells.RichTextParams(ACell).empty() ||
      TsWorksheet::HasHyperlink(ACell))
    return false;
  switch (AContent.Type) {
    case cctNumber:
      // An exact comparison: the smallest difference counts as a change, and a NaN, unequal even
      // to itself, is written each time.
      return ACell->NumberValue == AContent.Value;
    case cctDateTime:
      return ACell->DateTimeValue == AContent.Value;
    case cctBool:
      return ACell->BoolValue == (AContent.Value != 0);
    case cctError:
      return ACell->ErrorValue == static_cast<TsErrorValue>(AContent.Value);
    case cctUTF8String:
      return ACell->Text().View() == AContent.Text;
    case cctEmpty:
      // The types are equal at this point, and an empty cell has no value left to differ in.
      return true;
    default:
      return false;
  }
}

}  // namespace

void TsWorksheet::WriteResult(PCell ACell, const TsExpressionResult& AResult) {
  TResultContent content;
  // The order of the tests matters: the cell must exist and ContentOf must have filled the content
  // before ShowsAlready reads both.
  if (!ACell || !ContentOf(*this, AResult, content) || ShowsAlready(*FCells, ACell, content)) return;
  // The link goes in first, then the switch below stores the text to show, since a link result has
  // the text type.
  if (content.Link) StoreHyperlink(ACell, content.Target, std::string());
  switch (content.Type) {
    case cctUTF8String:
      SetTextContent(ACell, content.Text, {}, nullptr);
      break;
    case cctEmpty:
      // A linked cell shows its link's target.
      if (HasHyperlink(ACell))
        SetTextContent(ACell, std::string_view{}, {}, nullptr);
      else
        ACell->ContentType = cctEmpty;
      break;
    case cctNumber:
      ACell->ContentType = cctNumber;
      ACell->SetNumber(content.Value);
      break;
    case cctDateTime:
      ACell->ContentType = cctDateTime;
      ACell->SetDateTime(content.Value);
      break;
    case cctBool:
      ACell->ContentType = cctBool;
      ACell->SetBool(content.Value != 0);
      break;
    case cctError:
      ACell->ContentType = cctError;
      // Turns the double back into the error code it was made from in ContentOf or
      // ReferencedContent.
      ACell->SetError(static_cast<TsErrorValue>(content.Value));
      break;
    default:
      break;
  }
  // Told only after the content is in place, and the range sums before the listeners, so that a
  // listener runs when both the cell and the sums know of the change. A sheet without a workbook
  // has no sums to tell.
  if (FWorkbook) FWorkbook->Dependencies().RangeSums().ResultChanged(this, ACell->Row, ACell->Col);
  TellCellListeners(ACell->Row, ACell->Col);
}

}  // namespace celvane
