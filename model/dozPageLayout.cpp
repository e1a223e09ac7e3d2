/*
 * Keeps a worksheet's print settings: page size and margins, scaling, header and footer texts with
 * their pictures, print ranges and repeated rows and columns. Setters that imply a print option
 * switch it as they store the value, so the options follow the last call. A header or footer is
 * one coded string; SplitHeaderFooterText and JoinHeaderFooterText convert between it and its
 * left, centre and right parts, and adding a picture goes through both. ShiftLines moves the
 * ranges and repeated lines when rows or columns are inserted or deleted.
 */
#include "model/dozPageLayout.h"

#include <algorithm>
#include <utility>

#include "model/dozColors.h"
#include "model/dozHeaderFooterParser.h"
#include "model/strings/dozstrings_layout.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

template <typename T>
void Order(T& A, T& B) {
  if (B < A) std::swap(A, B);
}

// Whether a section text holds "&G" (or "&g") as a code, not as the tail of a literal "&&".
bool HasImageCode(std::string_view AText) {
  for (size_t i = 0; i + 1 < AText.size(); ++i) {
    if (AText[i] != '&') continue;
    if (AText[i + 1] == 'G' || AText[i + 1] == 'g') return true;
    // Skips the second character of the pair, so in "&&G" the second "&" cannot start a code,
    // while "&&&G" still holds one.
    ++i;
  }
  return false;
}

// Adds the code at the end of the section, once at most; a text that already has it there is left
// as it is. "Title" with a picture on the left becomes "&L&G&CTitle", the plain text having
// counted as the centre.
void AddImageCode(std::string& AText, TsHeaderFooterSectionIndex ASection) {
  std::array<std::string, 3> parts;
  TsPageLayout::SplitHeaderFooterText(AText, parts[hfsLeft], parts[hfsCenter], parts[hfsRight]);
  if (HasImageCode(parts[ASection])) return;
  parts[ASection] += "&G";
  AText = TsPageLayout::JoinHeaderFooterText(parts[hfsLeft], parts[hfsCenter], parts[hfsRight]);
}

void TagImageSections(const std::array<std::string, 3>& ATexts, std::string& ATags) {
  static constexpr char kLetters[3] = {'L', 'C', 'R'};
  // One character per section: a space for no picture, the section's letter when one of the three
  // texts shows a picture there, "x" when two or three do. Pictures on the left in two texts and
  // in the centre of one give "xC ".
  ATags = "   ";
  for (const std::string& text : ATexts) {
    if (text.empty()) continue;
    const TsHeaderFooterParser parser(text);
    for (int s = hfsLeft; s <= hfsRight; ++s)
      if (parser.IsImageInSection(static_cast<TsHeaderFooterSectionIndex>(s)))
        ATags[s] = ATags[s] == ' ' ? kLetters[s] : 'x';
  }
}

}  // namespace

// The margins are given in inches and stored in millimetres, 0.7 becoming 17.78.
TsPageLayout::TsPageLayout(TsWorksheet* AWorksheet)
    : FWorksheet(AWorksheet),
      FOrientation(spoPortrait),
      FPageWidth(210),
      FPageHeight(297),
      FLeftMargin(InToMM(0.7)),
      FRightMargin(InToMM(0.7)),
      FTopMargin(InToMM(0.787401575)),
      FBottomMargin(InToMM(0.787401575)),
      FHeaderMargin(InToMM(0.3)),
      FFooterMargin(InToMM(0.3)),
      FStartPageNumber(1),
      FScalingFactor(100),
      FFitWidthToPages(0),
      FFitHeightToPages(0),
      FCopies(1) {}

void TsPageLayout::Assign(const TsPageLayout& ASource) {
  // The assignment copies every member, the owning sheet too, so this layout's own sheet is saved
  // first and put back after it.
  TsWorksheet* const worksheet = FWorksheet;
  *this = ASource;
  FWorksheet = worksheet;
}

void TsPageLayout::SetStartPageNumber(int32_t AValue) {
  FStartPageNumber = AValue;
  // Storing a number also turns its use on, even when the value is the default 1.
  FOptions.Include(poUseStartPageNumber);
}

void TsPageLayout::SetScalingFactor(int32_t AValue) {
  FScalingFactor = AValue;
  // A fixed scale and fitting to pages exclude each other: this setter clears poFitPages, the two
  // fit setters set it, and the last call decides. The values of the other mode are kept.
  FOptions.Exclude(poFitPages);
}

void TsPageLayout::SetFitWidthToPages(int32_t AValue) {
  FFitWidthToPages = AValue;
  FOptions.Include(poFitPages);
}

void TsPageLayout::SetFitHeightToPages(int32_t AValue) {
  FFitHeightToPages = AValue;
  FOptions.Include(poFitPages);
}

const std::string& TsPageLayout::GetHeaders(int32_t AIndex) const {
  if (AIndex < 0 || AIndex > 2) throw ERoDadovedirad(rsIllegalHeaderIndex);
  return FHeaders[AIndex];
}

void TsPageLayout::SetHeaders(int32_t AIndex, const std::string& AText) {
  // An index outside 0 to 2 throws std::out_of_range from at(), not the ERoDadovedirad of the
  // getter.
  FHeaders.at(AIndex) = AText;
}

const std::string& TsPageLayout::GetFooters(int32_t AIndex) const {
  if (AIndex < 0 || AIndex > 2) throw ERoDadovedirad(rsIllegalFooterIndex);
  return FFooters[AIndex];
}

void TsPageLayout::SetFooters(int32_t AIndex, const std::string& AText) {
  FFooters.at(AIndex) = AText;
}

bool TsPageLayout::HasHeader() const {
  return std::any_of(FHeaders.begin(), FHeaders.end(), [](const std::string& s) { return !s.empty(); });
}

bool TsPageLayout::HasFooter() const {
  return std::any_of(FFooters.begin(), FFooters.end(), [](const std::string& s) { return !s.empty(); });
}

void TsPageLayout::AddHeaderImage(int32_t AHeaderIndex, TsHeaderFooterSectionIndex ASection,
                                  int32_t AImageIndex, double AScaleX, double AScaleY) {
  // The picture is stored per section, not per text: a later call for the same section replaces it
  // for all three header texts, while the "&G" code goes only into the text named by AHeaderIndex.
  FHeaderImages[ASection] = {AImageIndex, AScaleX, AScaleY};
  AddImageCode(FHeaders.at(AHeaderIndex), ASection);
}

void TsPageLayout::AddFooterImage(int32_t AFooterIndex, TsHeaderFooterSectionIndex ASection,
                                  int32_t AImageIndex, double AScaleX, double AScaleY) {
  FFooterImages[ASection] = {AImageIndex, AScaleX, AScaleY};
  AddImageCode(FFooters.at(AFooterIndex), ASection);
}

bool TsPageLayout::HasHeaderFooterImages() const {
  // A negative ImageIndex marks a section without a picture. The texts are not consulted, unlike
  // in GetImageSections, which goes by their codes alone.
  auto hasImage = [](const TsHeaderFooterImage& AImage) { return AImage.ImageIndex >= 0; };
  return std::any_of(FHeaderImages.begin(), FHeaderImages.end(), hasImage) ||
         std::any_of(FFooterImages.begin(), FFooterImages.end(), hasImage);
}

void TsPageLayout::GetImageSections(std::string& AHeaderTags, std::string& AFooterTags) const {
  TagImageSections(FHeaders, AHeaderTags);
  TagImageSections(FFooters, AFooterTags);
}

// Only the axis of the edit is mapped, and a range that loses all its lines is dropped, which
// lowers the index of those after it. Deleting rows 3 to 6 turns a range over rows 5 to 9 into
// rows 3 to 5.
void TsPageLayout::ShiftLines(const TsLineEdit& AEdit) {
  std::erase_if(FPrintRanges, [&](TsCellRange& ARange) {
    return !(AEdit.IsRow ? AEdit.MapSpan(ARange.Row1, ARange.Row2) : AEdit.MapSpan(ARange.Col1, ARange.Col2));
  });
  TsRowColRange& titles = AEdit.IsRow ? FRepeatedRows : FRepeatedCols;
  // UINT32_MAX as the first index means that no lines repeat. It must not be mapped, since a
  // deletion would subtract from it and leave an index that looks like a real line.
  if (titles.FirstIndex != UINT32_MAX && !AEdit.MapSpan(titles.FirstIndex, titles.LastIndex)) titles = {};
}

void TsPageLayout::SetRepeatedRows(uint32_t AFirst, uint32_t ALast) {
  Order(AFirst, ALast);
  FRepeatedRows = {AFirst, ALast};
}

void TsPageLayout::SetRepeatedCols(uint32_t AFirst, uint32_t ALast) {
  Order(AFirst, ALast);
  FRepeatedCols = {AFirst, ALast};
}

// Each axis is ordered by itself, so any two opposite corners will do: (5, 3) and (2, 7) give rows
// 2 to 5 and columns 3 to 7. Overlapping or equal ranges are kept as separate entries; the result
// is the new range's index.
int32_t TsPageLayout::AddPrintRange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
  Order(ARow1, ARow2);
  Order(ACol1, ACol2);
  FPrintRanges.push_back({ARow1, ACol1, ARow2, ACol2});
  return NumPrintRanges() - 1;
}

const TsCellRange& TsPageLayout::GetPrintRange(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= NumPrintRanges()) throw ERoDadovedirad(rsIllegalPrintRangeIndex);
  return FPrintRanges[AIndex];
}

// Text before the first section code belongs to the centre, and a section named twice gets both
// stretches joined. "A&LB&&C&RD" gives left "B&&C", centre "A" and right "D". AText must not view
// one of the output strings, as they are cleared before it is read.
void TsPageLayout::SplitHeaderFooterText(std::string_view AText, std::string& ALeft, std::string& ACenter,
                                         std::string& ARight) {
  ALeft.clear();
  ACenter.clear();
  ARight.clear();
  std::string* current = &ACenter;
  size_t start = 0;
  size_t i = 0;
  while (i < AText.size()) {
    // A lone "&" at the very end has no partner and stays as text.
    if (AText[i] != '&' || i + 1 >= AText.size()) {
      ++i;
      continue;
    }
    std::string* next = nullptr;
    switch (AText[i + 1]) {
      case 'L':
      case 'l':
        next = &ALeft;
        break;
      case 'C':
      case 'c':
        next = &ACenter;
        break;
      case 'R':
      case 'r':
        next = &ARight;
        break;
      default:
        break;
    }
    if (next) {
      current->append(AText.substr(start, i - start));
      current = next;
      start = i + 2;
    }
    // Steps over both characters of every pair, so the "&C" within "&&C" is not taken for a
    // section code. Codes other than the section ones stay in the text.
    i += 2;
  }
  current->append(AText.substr(start));
}

std::string TsPageLayout::JoinHeaderFooterText(std::string_view ALeft, std::string_view ACenter,
                                               std::string_view ARight) {
  // A text with only a centre needs no "&C", as SplitHeaderFooterText puts uncoded text there;
  // three empty parts give an empty string, which HasHeader and HasFooter count as none.
  if (ALeft.empty() && ARight.empty()) return std::string(ACenter);
  std::string result;
  if (!ALeft.empty()) result.append("&L").append(ALeft);
  if (!ACenter.empty()) result.append("&C").append(ACenter);
  if (!ARight.empty()) result.append("&R").append(ARight);
  return result;
}

bool IsPrintLayoutName(std::string_view AName) {
  return SameText(AName, "_xlnm.Print_Area") || SameText(AName, "_xlnm.Print_Titles");
}

// Tells whether the layout has content for a print name: ranges for the area, repeated rows or
// columns for the titles. Any other name gives false.
bool PageLayoutHoldsName(const TsPageLayout& ALayout, std::string_view AName) {
  if (SameText(AName, "_xlnm.Print_Area")) return ALayout.NumPrintRanges() > 0;
  if (SameText(AName, "_xlnm.Print_Titles")) return ALayout.HasRepeatedRows() || ALayout.HasRepeatedCols();
  return false;
}

}  // namespace celvane
