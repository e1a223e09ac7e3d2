#pragma once
// What the .xlsx reader, the writer and the chart parts share: the relationship
// list of one package part, the rules that turn relationship targets into
// package paths, the part names and identifiers of the package, the format
// limits, small functions on attribute values, and the tables that translate the
// model's enumerations to and from their SpreadsheetML names.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/dozConditionalFormat.h"
#include "model/dozReaderWriter.h"
#include "model/dozTypes.h"
#include "runtime/FormatSettings.h"
#include "runtime/Variant.h"

namespace celvane {

class TXMLTextWriter;

// ------------------------------------------------------------ identifiers

inline constexpr const char* kNsSpreadsheetML = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kNsOfficeRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kNsPackageRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kNsContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* kNsDrawingML = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kNsSpreadsheetDrawing =
    "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
inline constexpr const char* kNsChart = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr const char* kNsCoreProperties =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr const char* kNsDublinCore = "http://purl.org/dc/elements/1.1/";
inline constexpr const char* kNsDublinCoreTerms = "http://purl.org/dc/terms/";
inline constexpr const char* kNsCustomProperties =
    "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
inline constexpr const char* kNsPropertyTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
inline constexpr const char* kNsVML = "urn:schemas-microsoft-com:vml";
inline constexpr const char* kNsVMLOffice = "urn:schemas-microsoft-com:office:office";
inline constexpr const char* kNsVMLExcel = "urn:schemas-microsoft-com:office:excel";

// Relationship types: the office-document relationships namespace, "/" and a word.
inline constexpr const char* kRelTypeOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kRelTypeWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* kRelTypeStyles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kRelTypeSharedStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr const char* kRelTypeComments =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
inline constexpr const char* kRelTypeHyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr const char* kRelTypeDrawing =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
inline constexpr const char* kRelTypeVMLDrawing =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";
inline constexpr const char* kRelTypeImage =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr const char* kRelTypeChart =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
inline constexpr const char* kRelTypeCustomProperties =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
inline constexpr const char* kRelTypeCoreProperties =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

inline constexpr const char* kMimeRelationships = "application/vnd.openxmlformats-package.relationships+xml";
inline constexpr const char* kMimeXML = "application/xml";
inline constexpr const char* kMimeVMLDrawing = "application/vnd.openxmlformats-officedocument.vmlDrawing";
inline constexpr const char* kMimeWorkbook =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
// An .xlsm package keeps its macros only under this workbook type.
inline constexpr const char* kMimeMacroWorkbook = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
inline constexpr const char* kMimeWorksheet =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr const char* kMimeDrawing = "application/vnd.openxmlformats-officedocument.drawing+xml";
inline constexpr const char* kMimeComments =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";
inline constexpr const char* kMimeStyles =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
inline constexpr const char* kMimeSharedStrings =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
inline constexpr const char* kMimeCoreProperties =
    "application/vnd.openxmlformats-package.core-properties+xml";
inline constexpr const char* kMimeCustomProperties =
    "application/vnd.openxmlformats-officedocument.custom-properties+xml";
inline constexpr const char* kMimeChart = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// ------------------------------------------------------------ part names

inline constexpr const char* kPartContentTypes = "[Content_Types].xml";
inline constexpr const char* kPartPackageRels = "_rels/.rels";
inline constexpr const char* kPartWorkbook = "xl/workbook.xml";
inline constexpr const char* kPartWorkbookRels = "xl/_rels/workbook.xml.rels";
inline constexpr const char* kPartTheme = "xl/theme/theme1.xml";
inline constexpr const char* kPartStyles = "xl/styles.xml";
inline constexpr const char* kPartSharedStrings = "xl/sharedStrings.xml";
inline constexpr const char* kFolderWorksheets = "xl/worksheets/";
inline constexpr const char* kFolderWorksheetRels = "xl/worksheets/_rels/";
inline constexpr const char* kFolderDrawings = "xl/drawings/";
inline constexpr const char* kFolderDrawingRels = "xl/drawings/_rels/";
inline constexpr const char* kFolderMedia = "xl/media/";
inline constexpr const char* kFolderCharts = "xl/charts/";
inline constexpr const char* kFolderChartRels = "xl/charts/_rels/";
inline constexpr const char* kPartCoreProperties = "docProps/core.xml";
inline constexpr const char* kPartCustomProperties = "docProps/custom.xml";

// ------------------------------------------------------------ relationships

// One Relationship element of a .rels part; Target is relative to the folder of
// the part that owns the .rels part, or an external URL.
class TXlsxRelationship {
 public:
  std::string RelID;
  std::string Target;
  std::string RelType;
};

// The relationships of one part, in document order.
class TXlsxRelationshipList {
 public:
  TXlsxRelationship* Add(const std::string& ARelID, const std::string& ARelType, const std::string& ATarget);
  // The target of the first relationship whose id is exactly ARelID; "" when none.
  std::string FindTarget(std::string_view ARelID) const;
  TXlsxRelationship* GetItem(int32_t AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).get(); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void Clear() {
    FItems.clear();
    FByID.clear();
  }

 private:
  std::vector<std::unique_ptr<TXlsxRelationship>> FItems;
  // Id to the first relationship of that id: a part may hold thousands.
  std::unordered_map<std::string, const TXlsxRelationship*> FByID;
};

// The line of the log for cells (and comments) that lie beyond the sheet's
// last row or column and are not read.
std::string CellsBeyondSheetMessage(std::string_view ASheetName);
// A cell reference of letters and digits, whatever its size: one that does not
// parse lies beyond the sheet.
bool HasCellReferenceForm(std::string_view AText);

// The path of the .rels part that holds the relationships of APartPath.
std::string MakeRelsPath(std::string_view APartPath);
// The package path of a relationship target: relative to the folder of the
// part that holds the relationship ("" for the package's own), or from the
// package root when it starts with "/"; "." and ".." steps are resolved.
std::string ResolvePartTarget(std::string_view ASourcePart, std::string_view ATarget);
// The last step of a path ("xl/media/image1.png" gives "image1.png").
std::string FileNameOf(const std::string& APath);

// ------------------------------------------------------------ attribute values

// "1", "true" in any case. An empty text is neither true nor false.
bool StrIsTrue(std::string_view AText);
// "0", "false" in any case.
bool StrIsFalse(std::string_view AText);
// The empty text is a solid fill; an unknown name no fill.
TsFillStyle StrToFillStyle(std::string_view AText);
// The empty text and unknown names are thin lines.
TsLineStyle StrToLineStyle(std::string_view AText);
TsCFValueKind StrToCFValueKind(std::string_view AText);

// "FF" and the colour's red, green and blue bytes in upper-case hex ("FFFF0000" for red).
std::string ColorToExcelStr(TsColor AColor);
// A color element with the colour as its rgb attribute.
void WriteColorElement(TXMLTextWriter& AOut, TsColor AColor);
// A cfvo element: the value object of a colour scale, data bar or icon set.
void WriteCFValueObject(TXMLTextWriter& AOut, TsCFValueKind AKind, double AValue);
// The text of a formula element for one operand of a conditional-format rule,
// not yet escaped for XML.
std::string CFOperandToStr(const TVariant& AOperand, const TFormatSettings& AFormatSettings);

// A target that names something outside the package: a URI with a scheme
// ("http://...", "file:...", "mailto:..."). Such targets are never fetched.
bool HasURIScheme(std::string_view ATarget);

// Drawing lengths are English Metric Units.
inline constexpr double kEMUPerMillimetre = 36000.0;
// The last row and column index of a sheet.
inline constexpr uint32_t kOOXMLMaxRow = 1048575;
inline constexpr uint32_t kOOXMLMaxCol = 16383;
void InitOOXMLLimitations(TsSpreadsheetFormatLimitations& ALimits);

// ------------------------------------------------------------ name tables

// By TsFillStyle; "darkTellis" is the name the format has always read and written.
extern const std::array<const char*, 19> FillPatternNames;
// By TsLineStyle.
extern const std::array<const char*, 13> BorderStyleNames;
// By TsCFCondition: the cfRule type, and its operator or time period ("" for none).
extern const std::array<const char*, 38> CFTypeNames;
extern const std::array<const char*, 38> CFOperatorNames;
// From cfcLastYear to cfcExpression; %0:s is the rule's first cell.
extern const std::array<const char*, 4> CFYearFormulas;
// From cfcBeginsWith to cfcNextMonth; %0:s the first cell, %1:s the text operand.
extern const std::array<const char*, 16> CFFormulaTemplates;
// By TsCFIconSet.
extern const std::array<const char*, 22> CFIconSetNames;

// The attributes of sheetProtection besides "sheet", in the order they are
// written. A lock is set by "1" (absent or "0" leaves the action open), any
// other is cleared by "0" (absent or "1" locks the action), as the format's
// defaults have it.
struct TXlsxProtectionAttribute {
  const char* Name;
  TsWorksheetProtection Member;
  bool IsLock;
};
inline constexpr TXlsxProtectionAttribute SheetProtectionAttributes[] = {
    {"objects", spObjects, true},
    {"selectLockedCells", spSelectLockedCells, true},
    {"selectUnlockedCells", spSelectUnlockedCells, true},
    {"deleteColumns", spDeleteColumns, false},
    {"deleteRows", spDeleteRows, false},
    {"formatCells", spFormatCells, false},
    {"formatColumns", spFormatColumns, false},
    {"formatRows", spFormatRows, false},
    {"insertColumns", spInsertColumns, false},
    {"insertHyperlinks", spInsertHyperlinks, false},
    {"insertRows", spInsertRows, false},
    {"sort", spSort, false},
};

// ------------------------------------------------------------ registration

// Registers the reader and writer of .xlsx and .xlsm packages; called once from
// the start-up routine, after the BIFF formats.
void RegisterOOXMLFormat();
// The id the registry gave the format; -1 before RegisterOOXMLFormat.
TsSpreadFormatID OOXMLFormatID();

}  // namespace celvane
