#pragma once
// OpenDocument spreadsheets (.ods): what the package reader, the package writer
// and the chart parts share. Parsed number formats become number-style XML,
// header and footer code texts become region XML and back, the page-layout
// records the reader collects, the format's limits, and the names of the
// conditional-format conditions as OpenDocument writes them. Nothing here
// touches a stream or a package.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/package/dozXMLCommon.h"
#include "model/dozConditionalFormat.h"
#include "model/dozHeaderFooterParser.h"
#include "model/dozPageLayout.h"
#include "model/dozReaderWriter.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/Variant.h"

namespace celvane {

// ------------------------------------------------------------------ limits

inline constexpr int32_t kODSMaxRowCount = 1048576;
inline constexpr int32_t kODSMaxColCount = 1024;
inline constexpr int32_t kODSMaxCharsInTextCell = 65535;
// The rotate() of a draw:transform turns by radians.
inline constexpr double kDegreesPerRadian = 57.29577951308232;

void InitODSLimitations(TsSpreadsheetFormatLimitations& ALimitations);

// The file name of a path: what follows its last "/" or "\".
std::string FileNamePart(std::string_view APath);

// Appends AText to a paragraph, escaped; runs of blanks that a reader would
// fold, blanks at the paragraph's ends and tabs become the elements that keep
// them. AText starts or ends the paragraph as the two flags say.
void AppendSpacedText(std::string& AOut, std::string_view AText, bool AAtParagraphStart,
                      bool AAtParagraphEnd = true);

// A link into the workbook names its cell as "Sheet!A1" in the model and as
// "Sheet.A1" in OpenDocument; any other bookmark (a name) is the same in both.
std::string ExcelBookmarkToODS(std::string_view ABookmark);
std::string ODSBookmarkToExcel(std::string_view ABookmark);

// -------------------------------------------------- conditional-format names

// The calcext:value text of each condition, "%s" standing for an operand; the
// texts hold their XML escapes and are written as they stand.
extern const std::array<const char*, 38> ODSCFConditionNames;  // by TsCFCondition
extern const std::array<const char*, 6> ODSCFValueKindNames;   // by TsCFValueKind
extern const std::array<const char*, 22> ODSCFIconSetNames;    // by TsCFIconSet

// An operand of a conditional-format cell rule as condition text: numbers in
// AFormatSettings, "=..." formulas of AWorksheet in the OpenDocument dialect,
// cell addresses as [.$B$3], other texts quoted; not escaped.
void CFOperandToODSText(std::string& AText, const TVariant& AValue, TsWorksheet* AWorksheet,
                        const TFormatSettings& AFormatSettings);
// vkNone for a text that names no kind (compared exactly).
TsCFValueKind ODSTextToCFValueKind(std::string_view AText);
// The operands of a rule's calcext:value: "between(1,10)" gives 1 and 10, ">=5" gives 5,
// with AFunctionForm "formula-is(...)" gives what stands in the brackets. False when the
// text has no operands where they belong; an empty text raises Exception.
bool ExtractODSCFOperands(std::string_view AText, bool AFunctionForm, std::string& AOperand1,
                          std::string& AOperand2);

// ------------------------------------------------------------ number styles

// A number format as OpenDocument number styles: one style per section (at
// most three), the last one carrying the maps that choose the others.
class TsSpreadOpenDocNumFormatParser : public TsNumFormatParser {
 public:
  // AFormatSettings gives the date and time separators that are written.
  using TsNumFormatParser::TsNumFormatParser;

  void WriteNumberStyle(TXMLTextWriter& AOut, const std::string& AStyleName) const;

 private:
  void WriteSectionStyle(TXMLTextWriter& AOut, int32_t ASectionIndex, const std::string& AStyleName) const;
  void WriteStyleMaps(TXMLTextWriter& AOut, const std::string& AStyleName) const;
};

// ---------------------------------------------------- headers and footers

// A header or footer font with the name of the automatic text style that
// carries it in the region XML.
class TXMLHeaderFooterFont : public TsHeaderFooterFont {
 public:
  using TsHeaderFooterFont::Assign;
  using TsHeaderFooterFont::TsHeaderFooterFont;
  void Assign(const TsHeaderFooterFont& ASource) override;

  std::string StyleName;
};

// Header and footer texts between the model's code text and OpenDocument
// region XML. Every font it adds to the font list is a TXMLHeaderFooterFont.
class TsSpreadOpenDocHeaderFooterParser : public TsHeaderFooterParser {
 public:
  // Text mode: parses the code text at once.
  TsSpreadOpenDocHeaderFooterParser(const std::string& AText, TsHeaderFooterFontList* AFontList,
                                    const TsHeaderFooterFont* ADefaultFont);
  // XML mode: ANode is the first child of a style:header, style:header-left,
  // style:footer or style:footer-left element; AFontList holds the fonts of
  // the text styles with their StyleName. Parses at once.
  static std::unique_ptr<TsSpreadOpenDocHeaderFooterParser> CreateFromNode(
      TDOMNode ANode, TsHeaderFooterFontList* AFontList, const TsHeaderFooterFont* ADefaultFont);

  // The three regions of a text-mode parse.
  void WriteHeaderFooterRegions(TXMLTextWriter& AOut) const;

 protected:
  int32_t FindCurrFont() override;
  void Parse() override;

 private:
  TsSpreadOpenDocHeaderFooterParser(TDOMNode ANode, TsHeaderFooterFontList* AFontList,
                                    const TsHeaderFooterFont* ADefaultFont);
  int32_t FindStyleFont(std::string_view AStyleName) const;
  void AddNodeElement(TDOMNode ANode);

  TDOMNode FNode;
  bool FIsXML = false;
  int32_t FSpanFontIndex = 0;
};

// ------------------------------------------------- column and row styles

// A column width (or row height) that the automatic styles of content.xml
// declare once and the columns (rows) name.
struct TColumnStyleData {
  std::string Name;
  double ColWidth = -1;  // workbook units; -1 when the style gives none
  bool PageBreak = false;
};

struct TRowStyleData {
  std::string Name;
  double RowHeight = 0;  // workbook units
  TsRowHeightType RowHeightType = rhtDefault;
  bool PageBreak = false;
};

// ------------------------------------------------------ page-layout records

struct TPageLayoutData {
  TPageLayoutData() : PageLayout(std::make_unique<TsPageLayout>(nullptr)) {}
  std::string Name;
  std::unique_ptr<TsPageLayout> PageLayout;
};

struct TMasterPageData {
  std::string Name;
  std::string PageLayoutName;
};

// Registers the reader and writer; the id is also kept for OpenDocumentFormatID().
TsSpreadFormatID RegisterOpenDocumentFormat();
TsSpreadFormatID OpenDocumentFormatID();

}  // namespace celvane
