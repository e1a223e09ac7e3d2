#pragma once
// The headers and footers of printed pages: the page layout's code texts read
// once by the header/footer parser, then, for each page, the text it shows
// (first page, odd or even pages), its fields filled in (page, page count,
// date, time, sheet, file and path) and cut into lines of runs in one font.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/dozHeaderFooterParser.h"
#include "model/dozPageLayout.h"

namespace celvane {

class TsWorksheet;

// A stretch of one line in one font of TsPageHeaders::Fonts().
struct TsHeaderFooterRun {
  std::string Text;
  int32_t FontIndex = 0;
};
using TsHeaderFooterLine = std::vector<TsHeaderFooterRun>;

// What one section (left, centre or right) shows on one page.
struct TsHeaderFooterBlock {
  std::vector<TsHeaderFooterLine> Lines;
  // The section shows the layout's picture of that section (GetHeaderImage, GetFooterImage).
  bool Image = false;
  bool Empty() const { return Lines.empty() && !Image; }
};
using TsHeaderFooterBlocks = std::array<TsHeaderFooterBlock, 3>;  // by TsHeaderFooterSectionIndex

// What the fields show on one page.
struct TsHeaderFooterFields {
  int32_t Page = 1;
  int32_t PageCount = 1;
  std::string SheetName;
  std::string FileName;
  // The folder of the file, with its trailing separator.
  std::string Path;
  std::string Date;
  std::string Time;
};

class TsPageHeaders {
 public:
  // ADefaultFont is the font in force where a text names none.
  TsPageHeaders(const TsPageLayout& ALayout, const TsFont& ADefaultFont);
  ~TsPageHeaders();
  TsPageHeaders(const TsPageHeaders&) = delete;
  TsPageHeaders& operator=(const TsPageHeaders&) = delete;

  // AFirstOfSheet: the page is the first the sheet prints.
  TsHeaderFooterBlocks Header(bool AFirstOfSheet, const TsHeaderFooterFields& AFields) const;
  TsHeaderFooterBlocks Footer(bool AFirstOfSheet, const TsHeaderFooterFields& AFields) const;
  bool HasHeader() const { return FHasHeader; }
  bool HasFooter() const { return FHasFooter; }
  // Every font a run names; an empty name or size is the default font's.
  const TsHeaderFooterFontList& Fonts() const { return FFonts; }

  // Which of the layout's three texts a page shows: 0 the first page, 1 odd
  // (or all) pages, 2 even pages.
  static int32_t TextIndex(TsPrintOptions AOptions, bool AFirstOfSheet, int32_t APage);
  // The fields of ASheet's pages but the page numbers, at ANow.
  static TsHeaderFooterFields SheetFields(const TsWorksheet& ASheet, TDateTime ANow);

 private:
  using TParsers = std::array<std::unique_ptr<TsHeaderFooterParser>, 3>;
  void ParseAll(const TsPageLayout& ALayout);
  std::unique_ptr<TsHeaderFooterParser> ParseOne(const std::string& AText);
  TsHeaderFooterBlocks Blocks(const TParsers& AParsers, bool AFirstOfSheet,
                              const TsHeaderFooterFields& AFields) const;

  TsHeaderFooterFont FDefaultFont;
  TsHeaderFooterFontList FFonts;
  TParsers FHeaders;
  TParsers FFooters;
  TsPrintOptions FOptions;
  bool FHasHeader = false;
  bool FHasFooter = false;
};

}  // namespace celvane
