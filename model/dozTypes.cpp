/*
 * Gives the shared model types their non-inline behaviour: cell format setters, document metadata,
 * and the error log of the workbook base. The format setters store a value and update the matching
 * bit in UsedFormattingFields together. Per-cell problems are first gathered by text and reach the
 * error log only when they are flushed, so GetErrorMsg does not show them before that.
 */
#include "model/dozTypes.h"
#include "model/strings/dozstrings_io.h"

#include <algorithm>

namespace celvane {

namespace {

// The separator goes between entries only, so an empty list gives an empty string and empty
// entries still keep their place.
std::string JoinEntries(const TStringList& AList, std::string_view ASeparator) {
  std::string result;
  for (int32_t i = 0; i < AList.Count(); ++i) {
    if (i > 0) result += ASeparator;
    result += AList[i];
  }
  return result;
}

}  // namespace

// These tables are indexed by enum ordinal, so their order must follow the enumerations in the
// header.
const std::array<const char*, 6> SizeUnitNames{"chars", "lines", "mm", "cm", "pt", "in"};
const std::array<const char*, 3> RowHeightTypeNames{"Default", "Custom", "Auto"};
const std::array<const char*, 2> ColWidthTypeNames{"Default", "Custom"};

TsCSVParams& CSVParams() {
  static TsCSVParams params;
  return params;
}

void InitUTF8FormatSettings(TFormatSettings& ASettings) {
  ASettings = DefaultFormatSettings();
}

void TsCellFormat::SetBackground(TsFillStyle AStyle, TsColor APatternColor, TsColor ABackgroundColor) {
  Background.Style = AStyle;
  Background.FgColor = APatternColor;
  Background.BgColor = ABackgroundColor;
  UsedFormattingFields.Include(uffBackground);
}

void TsCellFormat::SetBackgroundColor(TsColor AColor) {
  SetBackground(fsSolidFill, AColor, AColor);
}

void TsCellFormat::SetBorders(TsCellBorders ABorders, TsColor AColor, TsLineStyle ALineStyle) {
  // Either of these two colours means "no line": the borders named are taken out, while their old
  // BorderStyles entries stay behind unused.
  const bool remove = AColor == scTransparent || AColor == scNotDefined;
  for (int i = cbNorth; i <= cbDiagDown; ++i) {
    const auto cb = static_cast<TsCellBorder>(i);
    if (!ABorders.Contains(cb)) continue;
    if (remove) {
      Border.Exclude(cb);
    } else {
      Border.Include(cb);
      BorderStyles[i] = {ALineStyle, AColor};
    }
  }
  // The flag follows the whole set, not just ABorders: removing cbNorth while cbSouth remains
  // keeps uffBorder.
  if (Border.Empty())
    UsedFormattingFields.Exclude(uffBorder);
  else
    UsedFormattingFields.Include(uffBorder);
}

void TsCellFormat::SetFont(int32_t AFontIndex) {
  FontIndex = AFontIndex;
  UsedFormattingFields.Include(uffFont);
}

TsFont::TsFont(const std::string& AFontName, float ASize, TsFontStyles AStyle, TsColor AColor,
               TsFontPosition APosition)
    : FontName(AFontName), Size(ASize), Style(AStyle), Color(AColor), Position(APosition) {}

// Copies field by field, so a field added to TsFont must be added here too.
void TsFont::CopyOf(const TsFont& AFont) {
  FontName = AFont.FontName;
  Size = AFont.Size;
  Style = AFont.Style;
  Color = AFont.Color;
  Position = AFont.Position;
  Underline = AFont.Underline;
}

TsMetaData::TsMetaData() {
  FAuthors.SetDelimiter(';');
  FAuthors.SetStrictDelimiter(true);
}

void TsMetaData::Clear() {
  FLastModifiedBy.clear();
  FTitle.clear();
  FSubject.clear();
  FDateCreated = 0;
  FDateLastModified = 0;
  FAuthors.Clear();
  FComments.Clear();
  FKeywords.Clear();
  FCustom.Clear();
}

// A known name is overwritten at its index, so the order of entries holds and no name is added
// twice through here.
int32_t TsMetaData::AddCustom(const std::string& AName, const std::string& AValue) {
  int32_t idx = FCustom.IndexOfName(AName);
  if (idx >= 0) {
    FCustom.SetStrings(idx, AName + FCustom.NameValueSeparator() + AValue);
    return idx;
  }
  return FCustom.Add(AName + FCustom.NameValueSeparator() + AValue);
}

std::string TsMetaData::GetAuthorsText() const {
  return JoinEntries(FAuthors, ";");
}

// Split by hand: only ";" separates, and a quote in a name is just a character.
void TsMetaData::SetAuthorsText(const std::string& AText) {
  FAuthors.Clear();
  // Without this return the loop would add one empty author, and IsEmpty would turn false.
  if (AText.empty()) return;
  size_t start = 0;
  for (;;) {
    const size_t p = AText.find(';', start);
    if (p == std::string::npos) {
      // The rest after the last ";" is added even when empty: "A;;B" gives "A", "", "B", and "A;"
      // gives "A", "".
      FAuthors.Add(AText.substr(start));
      break;
    }
    FAuthors.Add(AText.substr(start, p - start));
    start = p + 1;
  }
}

bool TsMetaData::IsEmpty() const {
  return FLastModifiedBy.empty() && FTitle.empty() && FSubject.empty() && FAuthors.Empty() &&
         FComments.Empty() && FKeywords.Empty() && FCustom.Empty() && FDateCreated == 0 &&
         FDateLastModified == 0;
}

// The two select protections come after spObjects in the enumeration and so stay out of the
// initial set.
TsBasicWorksheet::TsBasicWorksheet() : FProtection(TsWorksheetProtections::Range(spFormatCells, spObjects)) {}

TsBasicWorkbook::TsBasicWorkbook() {
  InitUTF8FormatSettings(FFormatSettings);
}

void TsBasicWorkbook::AddErrorMsg(const std::string& AMsg) {
  FErrorMsgList.Add(AMsg);
}

void TsBasicWorkbook::AddCellProblem(const std::string& AProblem, const std::string& ACell) {
  constexpr size_t kCellsNamed = 5;
  // Few kinds of problem meet in one read, so a walk finds them fast enough.
  auto it = std::find_if(FCellProblems.begin(), FCellProblems.end(),
                         [&](const TCellProblem& p) { return p.Text == AProblem; });
  if (it == FCellProblems.end())
    it = FCellProblems.insert(FCellProblems.end(), TCellProblem{AProblem, 0, {}});
  ++it->Count;
  // Count rises on every report, but only the first five cells are named, which bounds the length
  // of the message.
  if (it->FirstCells.size() < kCellsNamed) it->FirstCells.push_back(ACell);
}

void TsBasicWorkbook::FlushCellProblems() {
  for (const TCellProblem& p : FCellProblems) {
    std::string cells;
    for (const std::string& c : p.FirstCells) cells += (cells.empty() ? "" : ", ") + c;
    if (p.Count == 1)
      AddErrorMsgFmt(rsCellProblemInCell, p.Text, cells);
    else if (p.Count == p.FirstCells.size())
      AddErrorMsgFmt(rsCellProblemInCells, p.Text, static_cast<int64_t>(p.Count), cells);
    else
      AddErrorMsgFmt(rsCellProblemInMoreCells, p.Text, static_cast<int64_t>(p.Count), cells,
                     static_cast<int64_t>(p.Count - p.FirstCells.size()));
  }
  // Emptied so that a later flush does not log the same problems again.
  FCellProblems.clear();
}

std::string TsBasicWorkbook::GetErrorMsg() const {
  return JoinEntries(FErrorMsgList, "\n");
}

}  // namespace celvane
