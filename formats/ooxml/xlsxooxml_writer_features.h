#pragma once
// The writers of what hangs off a worksheet through relationships, and of the
// document properties: conditional formats, comments with their VML drawing,
// drawings with pictures, header and footer images, core and custom
// properties. The package writer calls them at fixed places of a write.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ooxml/xlsxooxml_chartwriter.h"
#include "formats/package/dozXMLCommon.h"

namespace celvane {

class TsCFCellRule;
class TsCFColorRangeRule;
class TsCFDatabarRule;
class TsCFIconSetRule;
class TsConditionalFormat;
class TsDrawingGrid;
class TsSpreadOOXMLWriter;
class TsWorksheet;
struct TsCellRange;

// A custom property name fit for the name attribute: what XML cannot hold is
// written "_xHHHH_", and a "_" that would read as such an escape "_x005F_".
std::string CustomPropertyName(std::string_view AName);

class TsOOXMLFeatureWriter {
 public:
  explicit TsOOXMLFeatureWriter(TsSpreadOOXMLWriter& AWriter);
  ~TsOOXMLFeatureWriter();
  TsOOXMLFeatureWriter(const TsOOXMLFeatureWriter&) = delete;
  TsOOXMLFeatureWriter& operator=(const TsOOXMLFeatureWriter&) = delete;

  // Whether the sheet gets a comments part with its VML drawing, a drawing part
  // (images, charts) or a VML drawing of header and footer images. The
  // relationships and content types of the sheet follow these answers.
  bool WritesComments(const TsWorksheet* AWorksheet) const;
  bool WritesDrawing(const TsWorksheet* AWorksheet) const;
  bool WritesHeaderFooterImages(const TsWorksheet* AWorksheet) const;
  bool WritesCustomProperties() const;

  // The conditionalFormatting elements of the current sheet.
  void WriteConditionalFormatting(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  // Per sheet, after its worksheet part: comments, VML drawings, drawings and
  // their relationships, into the part streams the package writer keeps for them.
  void WriteSheetParts(TsWorksheet* AWorksheet);
  // docProps/core.xml, and docProps/custom.xml when WritesCustomProperties.
  void WriteMetaData(TXMLTextWriter& AOut);
  void WriteCustomMetaData(TXMLTextWriter& AOut);
  // Before the sheets: the chart parts.
  void WriteCharts();
  // More Override lines of "[Content_Types].xml" (charts).
  void WriteContentTypes(TXMLTextWriter& AText);
  // Chart parts, between the worksheet relationships and the drawings.
  void AddChartsToZip(TStreamZipper& AZipper);
  void DestroyStreams();

 protected:
  // ---------------------------------------------------------------- conditional formats
  void WriteConditionalFormat(TXMLTextWriter& AOut, const TsConditionalFormat& AFormat, int32_t& APriority);
  void WriteConditionalFormatCellRule(TXMLTextWriter& AOut, const TsCFCellRule& ARule,
                                      const TsCellRange& ARange, int32_t APriority);
  void WriteConditionalFormatColorRangeRule(TXMLTextWriter& AOut, const TsCFColorRangeRule& ARule,
                                            int32_t APriority);
  void WriteConditionalFormatDataBarRule(TXMLTextWriter& AOut, const TsCFDatabarRule& ARule,
                                         int32_t APriority);
  void WriteConditionalFormatIconSetRule(TXMLTextWriter& AOut, const TsCFIconSetRule& ARule,
                                         int32_t APriority);

  // ---------------------------------------------------------------- comments and VML
  void WriteComments(TsWorksheet* AWorksheet);
  void WriteCommentsVmlDrawing(TsWorksheet* AWorksheet);
  // With the relationships part that names its images.
  void WriteHeaderFooterVmlDrawing(TsWorksheet* AWorksheet);
  // The head of a VML drawing whose shapes take AShapeCount ids; the id of each shape
  // comes from NextShapeId.
  void WriteVmlHead(TXMLTextWriter& AOut, int32_t AShapeCount);
  int32_t NextShapeId();

  // ---------------------------------------------------------------- drawings
  void WriteDrawings(TsWorksheet* AWorksheet);
  void WriteDrawingRels(TsWorksheet* AWorksheet);
  // AGrid is the sheet's, taken once for all its anchors.
  void WriteImageAnchor(TXMLTextWriter& AOut, const TsWorksheet* AWorksheet, const TsDrawingGrid& AGrid,
                        int32_t AImageIndex, int32_t& AId);
  // The charts of AWorksheet that the chart writer writes.
  std::vector<int32_t> WrittenCharts(const TsWorksheet* AWorksheet) const;
  // Once per write and message.
  void LogOnce(const std::string& AMessage);

  TsSpreadOOXMLWriter& FWriter;
  std::unique_ptr<TsSpreadOOXMLChartWriter> FCharts;
  // VML shape ids come in blocks of 1024 per drawing, over the whole package.
  int32_t FNextShapeBlock = 1;
  int32_t FShapeBlock = 0;
  int32_t FShapeInBlock = 0;
  // Drawing object ids, unique over the package.
  int32_t FNextDrawingObjectId = 2;
  // The VML drawings written so far; the next one's position in the writer's list.
  int32_t FVmlDrawingCount = 0;
  std::vector<std::string> FLogged;
};

}  // namespace celvane
