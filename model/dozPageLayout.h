#pragma once
// A worksheet's print settings. The model does not print: the file formats
// read and write these values. Lengths are millimetres; header and footer
// texts are in the code language of dozHeaderFooterParser.h.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/dozLineEdit.h"
#include "model/dozTypes.h"

namespace celvane {

struct TsHeaderFooterImage {
  int32_t ImageIndex = -1;  // into the workbook's embedded objects; -1 = none
  double ScaleX = 0;
  double ScaleY = 0;
};

// First and last row (or column); UINT32_MAX in FirstIndex means none.
struct TsRowColRange {
  uint32_t FirstIndex = UINT32_MAX;
  uint32_t LastIndex = UINT32_MAX;
};

class TsPageLayout {
 public:
  explicit TsPageLayout(TsWorksheet* AWorksheet);

  // Everything but the worksheet.
  void Assign(const TsPageLayout& ASource);

  TsWorksheet* Worksheet() const { return FWorksheet; }

  TsPageOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TsPageOrientation AValue) { FOrientation = AValue; }
  double PageWidth() const { return FPageWidth; }
  void SetPageWidth(double AValue) { FPageWidth = AValue; }
  double PageHeight() const { return FPageHeight; }
  void SetPageHeight(double AValue) { FPageHeight = AValue; }
  double LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(double AValue) { FLeftMargin = AValue; }
  double RightMargin() const { return FRightMargin; }
  void SetRightMargin(double AValue) { FRightMargin = AValue; }
  double TopMargin() const { return FTopMargin; }
  void SetTopMargin(double AValue) { FTopMargin = AValue; }
  double BottomMargin() const { return FBottomMargin; }
  void SetBottomMargin(double AValue) { FBottomMargin = AValue; }
  double HeaderMargin() const { return FHeaderMargin; }
  void SetHeaderMargin(double AValue) { FHeaderMargin = AValue; }
  double FooterMargin() const { return FFooterMargin; }
  void SetFooterMargin(double AValue) { FFooterMargin = AValue; }

  int32_t StartPageNumber() const { return FStartPageNumber; }
  // Also adds poUseStartPageNumber.
  void SetStartPageNumber(int32_t AValue);
  int32_t ScalingFactor() const { return FScalingFactor; }
  // Also removes poFitPages.
  void SetScalingFactor(int32_t AValue);
  int32_t FitWidthToPages() const { return FFitWidthToPages; }
  // Both fit setters also add poFitPages.
  void SetFitWidthToPages(int32_t AValue);
  int32_t FitHeightToPages() const { return FFitHeightToPages; }
  void SetFitHeightToPages(int32_t AValue);
  int32_t Copies() const { return FCopies; }
  void SetCopies(int32_t AValue) { FCopies = AValue; }
  TsPrintOptions Options() const { return FOptions; }
  void SetOptions(TsPrintOptions AValue) { FOptions = AValue; }

  // Index 0 first page, 1 odd (or all) pages, 2 even pages. The getters raise
  // ERoDadovedirad outside 0..2; the setters expect a valid index.
  const std::string& GetHeaders(int32_t AIndex) const;
  void SetHeaders(int32_t AIndex, const std::string& AText);
  const std::string& GetFooters(int32_t AIndex) const;
  void SetFooters(int32_t AIndex, const std::string& AText);
  bool HasHeader() const;
  bool HasFooter() const;

  // One image per section, shared by the three headers (footers).
  const TsHeaderFooterImage& GetHeaderImage(TsHeaderFooterSectionIndex ASection) const {
    return FHeaderImages[ASection];
  }
  const TsHeaderFooterImage& GetFooterImage(TsHeaderFooterSectionIndex ASection) const {
    return FFooterImages[ASection];
  }
  // Stores the section's image and puts "&G" into that section of header
  // (footer) AHeaderIndex unless it has an image code already.
  void AddHeaderImage(int32_t AHeaderIndex, TsHeaderFooterSectionIndex ASection, int32_t AImageIndex,
                      double AScaleX, double AScaleY);
  void AddFooterImage(int32_t AFooterIndex, TsHeaderFooterSectionIndex ASection, int32_t AImageIndex,
                      double AScaleX, double AScaleY);
  bool HasHeaderFooterImages() const;
  // One character per section (left, centre, right): ' ' no header shows an
  // image there, 'L'/'C'/'R' exactly one does, 'x' several do.
  void GetImageSections(std::string& AHeaderTags, std::string& AFooterTags) const;

  const TsRowColRange& RepeatedRows() const { return FRepeatedRows; }
  const TsRowColRange& RepeatedCols() const { return FRepeatedCols; }
  // The smaller index becomes the first.
  void SetRepeatedRows(uint32_t AFirst, uint32_t ALast);
  void SetRepeatedCols(uint32_t AFirst, uint32_t ALast);
  bool HasRepeatedRows() const { return FRepeatedRows.FirstIndex != UINT32_MAX; }
  bool HasRepeatedCols() const { return FRepeatedCols.FirstIndex != UINT32_MAX; }

  // The corners are put in order; returns the index of the new range.
  int32_t AddPrintRange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2);
  // Raises ERoDadovedirad for an index outside the list.
  const TsCellRange& GetPrintRange(int32_t AIndex) const;
  int32_t NumPrintRanges() const { return static_cast<int32_t>(FPrintRanges.size()); }
  // The print ranges and titles after a block of rows or columns was inserted
  // or deleted: they move, grow or shrink; those whose lines all went go.
  void ShiftLines(const TsLineEdit& AEdit);
  void ClearPrintRanges() { FPrintRanges.clear(); }

  // Text before any section code belongs to the centre. A section code that
  // comes again continues that section, so no text is lost whatever the order.
  static void SplitHeaderFooterText(std::string_view AText, std::string& ALeft, std::string& ACenter,
                                    std::string& ARight);
  static std::string JoinHeaderFooterText(std::string_view ALeft, std::string_view ACenter,
                                          std::string_view ARight);

 private:
  TsWorksheet* FWorksheet;
  TsPageOrientation FOrientation;
  double FPageWidth;
  double FPageHeight;
  double FLeftMargin;
  double FRightMargin;
  double FTopMargin;
  double FBottomMargin;
  double FHeaderMargin;
  double FFooterMargin;
  int32_t FStartPageNumber;
  int32_t FScalingFactor;
  int32_t FFitWidthToPages;
  int32_t FFitHeightToPages;
  int32_t FCopies;
  TsPrintOptions FOptions;
  std::array<std::string, 3> FHeaders;
  std::array<std::string, 3> FFooters;
  std::array<TsHeaderFooterImage, 3> FHeaderImages;
  std::array<TsHeaderFooterImage, 3> FFooterImages;
  TsRowColRange FRepeatedRows;
  TsRowColRange FRepeatedCols;
  std::vector<TsCellRange> FPrintRanges;
};

// The print area and print titles as the Excel formats hold them among a
// sheet's names (_xlnm.Print_Area, _xlnm.Print_Titles). The readers put them
// into the page layout; a sheet's list of names holds one only where the
// layout could not take its text (Sheet1!#REF!).
bool IsPrintLayoutName(std::string_view AName);
// Whether ALayout gives the name AName (one of the two above), so that a
// writer writes it from the layout and not from the list of names.
bool PageLayoutHoldsName(const TsPageLayout& ALayout, std::string_view AName);

}  // namespace celvane
