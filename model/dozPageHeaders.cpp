/*
 * Turns a page layout's three header and three footer texts into blocks of text runs for a given
 * page. The constructor parses each text that is not empty and gathers the fonts in one shared
 * list; Header and Footer then choose the parser for the page and fill in the fields the caller
 * supplies. SheetFields prepares the fields that do not depend on the page, so a caller still has
 * to set Page and PageCount on its result.
 */
#include "model/dozPageHeaders.h"

#include <filesystem>

#include "model/roDadovedirad.h"
#include "runtime/DateTime.h"

namespace celvane {

namespace {

std::string FieldText(TsHeaderFooterToken AToken, const TsHeaderFooterFields& AFields) {
  switch (AToken) {
    case hftSheetName:
      return AFields.SheetName;
    case hftPath:
      return AFields.Path;
    case hftFileName:
      return AFields.FileName;
    case hftDate:
      return AFields.Date;
    case hftTime:
      return AFields.Time;
    case hftPage:
      return std::to_string(AFields.Page);
    case hftPageCount:
      return std::to_string(AFields.PageCount);
    default:
      return {};
  }
}

// Neighbouring runs of one font become one, so that a painter measures each stretch once.
void AddRun(TsHeaderFooterLine& ALine, std::string AText, int32_t AFontIndex) {
  // A field without a value, such as the path of a workbook with no file name, leaves no run;
  // SectionBlock relies on this to tell whether a section has text.
  if (AText.empty()) return;
  if (!ALine.empty() && ALine.back().FontIndex == AFontIndex)
    ALine.back().Text += AText;
  else
    ALine.push_back({std::move(AText), AFontIndex});
}

TsHeaderFooterBlock SectionBlock(const TsHeaderFooterSection& ASection, const TsHeaderFooterFields& AFields) {
  TsHeaderFooterBlock block;
  if (ASection.empty()) return block;
  block.Lines.emplace_back();
  for (const TsHeaderFooterElement& element : ASection) {
    // An index below 0 falls back to font 0, the default font that the constructor puts first in
    // the list.
    const int32_t font = std::max(element.FontIndex, 0);
    switch (element.Token) {
      case hftText:
        AddRun(block.Lines.back(), element.TextValue, font);
        break;
      case hftNewLine:
        // Opens a line even if no text follows, so blank lines keep their place: text, break,
        // break, text gives three lines, the middle one empty.
        block.Lines.emplace_back();
        break;
      case hftImage:
        block.Image = true;
        break;
      default:
        AddRun(block.Lines.back(), FieldText(element.Token, AFields), font);
        break;
    }
  }
  // A section that holds only a picture or empty fields shows no line.
  bool anyText = false;
  for (const TsHeaderFooterLine& line : block.Lines) anyText = anyText || !line.empty();
  if (!anyText) block.Lines.clear();
  return block;
}

}  // namespace

TsPageHeaders::TsPageHeaders(const TsPageLayout& ALayout, const TsFont& ADefaultFont)
    : FDefaultFont(ADefaultFont), FOptions(ALayout.Options()) {
  // Font 0 is the default, the font of a text that names none.
  FFonts.push_back(TsHeaderFooterFont::CreateFrom(FDefaultFont));
  // Has to run after font 0 is in the list and before the loop below, which fills in the missing
  // names and sizes of the fonts in FFonts.
  ParseAll(ALayout);
  for (const auto& font : FFonts) {
    if (font->FontName.empty()) font->FontName = FDefaultFont.FontName;
    if (!(font->FontSize > 0)) font->FontSize = FDefaultFont.FontSize;
  }
}

TsPageHeaders::~TsPageHeaders() = default;

void TsPageHeaders::ParseAll(const TsPageLayout& ALayout) {
  for (int32_t i = 0; i < 3; ++i) {
    FHeaders[i] = ParseOne(ALayout.GetHeaders(i));
    FFooters[i] = ParseOne(ALayout.GetFooters(i));
    // Set by any of the three texts, whether or not the options ever show it, so HasHeader can be
    // true while a given page gets empty blocks.
    FHasHeader = FHasHeader || FHeaders[i];
    FHasFooter = FHasFooter || FFooters[i];
  }
}

std::unique_ptr<TsHeaderFooterParser> TsPageHeaders::ParseOne(const std::string& AText) {
  if (AText.empty()) return nullptr;
  return std::make_unique<TsHeaderFooterParser>(AText, &FFonts, &FDefaultFont);
}

// The first page wins over odd and even: with both options set, a first page numbered 4 gives 0
// and a later page 4 gives 2.
int32_t TsPageHeaders::TextIndex(TsPrintOptions AOptions, bool AFirstOfSheet, int32_t APage) {
  if (AFirstOfSheet && AOptions.Contains(poDifferentFirst)) return 0;
  if (AOptions.Contains(poDifferentOddEven) && APage % 2 == 0) return 2;
  return 1;
}

TsHeaderFooterBlocks TsPageHeaders::Blocks(const TParsers& AParsers, bool AFirstOfSheet,
                                           const TsHeaderFooterFields& AFields) const {
  TsHeaderFooterBlocks blocks;
  // An empty text has no parser, and its pages then show three empty blocks; they do not fall back
  // to the text of the odd pages.
  const TsHeaderFooterParser* parser = AParsers[TextIndex(FOptions, AFirstOfSheet, AFields.Page)].get();
  if (!parser) return blocks;
  for (int s = hfsLeft; s <= hfsRight; ++s)
    blocks[s] = SectionBlock(parser->Section(static_cast<TsHeaderFooterSectionIndex>(s)), AFields);
  return blocks;
}

TsHeaderFooterBlocks TsPageHeaders::Header(bool AFirstOfSheet, const TsHeaderFooterFields& AFields) const {
  return Blocks(FHeaders, AFirstOfSheet, AFields);
}

TsHeaderFooterBlocks TsPageHeaders::Footer(bool AFirstOfSheet, const TsHeaderFooterFields& AFields) const {
  return Blocks(FFooters, AFirstOfSheet, AFields);
}

TsHeaderFooterFields TsPageHeaders::SheetFields(const TsWorksheet& ASheet, TDateTime ANow) {
  TsHeaderFooterFields fields;
  fields.SheetName = ASheet.Name();
  const TsWorkbook* book = ASheet.Workbook();
  const TFormatSettings settings = book ? book->FormatSettings() : DefaultFormatSettings();
  if (book && !book->FileName().empty()) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(book->FileName(), error);
    // If the absolute path cannot be found, the name is split as it was given, so Path may be
    // relative or empty.
    if (error) path = book->FileName();
    fields.FileName = path.filename().string();
    fields.Path = path.parent_path().string();
    // The parent of "/data/book.ods" is "/data" and needs the separator, while that of "/book.ods"
    // is "/" and already ends in it.
    if (!fields.Path.empty() && fields.Path.back() != std::filesystem::path::preferred_separator)
      fields.Path += std::filesystem::path::preferred_separator;
  }
  fields.Date = FormatDateTime(settings.ShortDateFormat, ANow, settings);
  fields.Time = FormatDateTime(settings.ShortTimeFormat, ANow, settings);
  return fields;
}

}  // namespace celvane
