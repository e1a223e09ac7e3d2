#pragma once
// The readers of what hangs off a worksheet through relationships, and of the
// document properties: conditional formats, comments, drawings with pictures
// and charts, header and footer images, core and custom properties. The
// package reader calls them at fixed places of a read.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/ooxml/xlsxooxml_chartreader.h"
#include "formats/package/dozXMLCommon.h"
#include "model/dozTypes.h"

namespace celvane {

class TsCFRanges;
class TsChart;
class TsDrawingGrid;
class TSheetData;
class TsSpreadOOXMLReader;
class TsWorksheet;
class TXlsxRelationshipList;

// One picture, chart or header/footer image of a drawing. Lengths in
// millimetres; anchor cells 0-based, -1 where the drawing gives none.
class TEmbeddedObjData {
 public:
  std::string RelID;
  std::string FileName;
  std::string Name;
  int32_t ImageIndex = -1;
  TsWorksheet* Worksheet = nullptr;
  bool IsChart = false;
  bool InChartSheet = false;
  bool IsHeaderFooter = false;
  double X = 0;
  double Y = 0;
  double Width = -1;
  double Height = -1;
  int32_t FromRow = -1;
  int32_t FromCol = -1;
  int32_t ToRow = -1;
  int32_t ToCol = -1;
  double FromRowOffset = 0;
  double FromColOffset = 0;
  double ToRowOffset = 0;
  double ToColOffset = 0;
  double Rotation = 0;
  std::string HFPosition;
  double HFWidth = 0;
  double HFHeight = 0;
  std::string HyperlinkTarget;
  std::string HyperlinkToolTip;
};

// A scale of 1 or more within 0.01 of a whole number is that number (the
// rounding of the file's lengths), any scale within 0.0001 of one too.
double SnapImageScale(double AScale);
enum TsVMLLengthResult : uint8_t { vlrOK, vlrNoLength, vlrUnknownUnit };
// The length of one item of a VML style ("width", "height") in millimetres:
// pt, mm, cm, in and px (96 per inch). vlrNoLength when the style has no such
// item or its value is no number.
TsVMLLengthResult VMLStyleLength(std::string_view AStyle, std::string_view AKey, double& AMillimetres);

class TsOOXMLFeatureReader {
 public:
  explicit TsOOXMLFeatureReader(TsSpreadOOXMLReader& AReader);
  ~TsOOXMLFeatureReader();
  TsOOXMLFeatureReader(const TsOOXMLFeatureReader&) = delete;
  TsOOXMLFeatureReader& operator=(const TsOOXMLFeatureReader&) = delete;

  // One conditionalFormatting element of a worksheet part.
  void ReadConditionalFormatting(TDOMNode ANode, TsWorksheet* AWorksheet);
  // The extLst of a worksheet part, after its conditionalFormatting elements:
  // the conditional formats kept only in the 2009 extension, that is the icon
  // sets that came with it and data bars that no rule of the sheet has read already.
  void ReadSheetExtensions(TDOMNode ANode, TsWorksheet* AWorksheet);
  // After a worksheet part: its comments part (ASheet.CommentsFile).
  void ReadComments(TSheetData& ASheet, TsWorksheet* AWorksheet);
  // After all sheets: drawings, header and footer images, image data and charts.
  void ReadEmbeddedObjects();
  // The root element of docProps/core.xml, then of docProps/custom.xml.
  void ReadMetaData(TDOMNode ARoot);

  const std::vector<std::unique_ptr<TEmbeddedObjData>>& EmbeddedObjList() const { return FEmbeddedObjList; }

 protected:
  // ---------------------------------------------------------------- conditional formats
  void ReadCFRule(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges);
  void ReadCFCellRule(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges, int32_t AFormat);
  void ReadCFAverage(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges, int32_t AFormat);
  void ReadCFTop10(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges, int32_t AFormat);
  void ReadCFTextRule(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges, int32_t AFormat);
  void ReadCFDateRule(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges, int32_t AFormat);
  void ReadCFExpression(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges, int32_t AFormat);
  void ColorRange(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges);
  void DataBars(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges);
  void ReadCFIconSet(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges);
  // An x14:cfRule over its ranges; false when the model cannot hold it.
  bool ReadX14Rule(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges);

  // ---------------------------------------------------------------- drawings
  void ReadDrawing(TDOMNode ARoot, TSheetData& ASheet);
  void ReadVMLHeaderFooterDrawing(TDOMNode ARoot, TSheetData& ASheet);
  void ReadMedia();
  void PlaceObject(TEmbeddedObjData& AObj);
  void PlaceChart(TEmbeddedObjData& AObj);
  void PlacePicture(TEmbeddedObjData& AObj);
  void PlaceHeaderFooterImage(TEmbeddedObjData& AObj);
  // An absolute anchor as the cell under its position, with offsets; AGrid is
  // the sheet's, taken once for all its anchors.
  void AnchorAbsolute(TEmbeddedObjData& AObj, const TsDrawingGrid& AGrid);
  // The package path of a relationship target of the drawing ADrawingPart;
  // "" for a target outside the package, which is never fetched.
  std::string InternalTarget(const std::string& ADrawingPart, const TXlsxRelationshipList& ARels,
                             const std::string& ARelID);
  // One line in the error log per message and read.
  void LogOnce(const std::string& AMessage);

  TsSpreadOOXMLReader& FReader;
  std::vector<std::unique_ptr<TEmbeddedObjData>> FEmbeddedObjList;
  std::unique_ptr<TsSpreadOOXMLChartReader> FCharts;
  std::unordered_set<std::string> FLogged;
  // The chart of each chart part on the sheet read last, nil for a part that
  // gave no chart: a part is read once, its further frames on that sheet are
  // frames of that chart, and a frame on another sheet shows a copy of it.
  std::unordered_map<std::string, TsChart*> FChartOfPart;
  // The x14:id of the data bars read from a sheet's own rules, whose
  // extension then adds nothing the model holds.
  std::vector<std::string> FExtendedRuleIDs;
};

}  // namespace celvane
