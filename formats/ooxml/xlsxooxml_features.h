#pragma once
// Where the package reader and writer hand over to the parts of a workbook that
// have readers and writers of their own: conditional formats, comments with
// their VML drawings, drawings with images and charts, and the document
// properties. The core calls these at fixed places of a read or a write; a
// feature overrides its calls in a class of its own, which the two factories
// below create. Until then the defaults read nothing and write the least a
// package needs.
#include <cstdint>
#include <memory>
#include <string>

#include "formats/package/dozXMLCommon.h"

namespace celvane {

class TSheetData;
class TsSpreadOOXMLReader;
class TsSpreadOOXMLWriter;
class TStreamZipper;
class TsWorksheet;
class TXMLTextWriter;

class TsOOXMLReaderFeatures {
 public:
  explicit TsOOXMLReaderFeatures(TsSpreadOOXMLReader& AReader) : FReader(AReader) {}
  virtual ~TsOOXMLReaderFeatures() = default;
  TsOOXMLReaderFeatures(const TsOOXMLReaderFeatures&) = delete;
  TsOOXMLReaderFeatures& operator=(const TsOOXMLReaderFeatures&) = delete;

  // One conditionalFormatting element of a worksheet part.
  virtual void ReadConditionalFormatting(TDOMNode ANode, TsWorksheet* AWorksheet);
  // The extLst of a worksheet part, after its conditionalFormatting elements.
  virtual void ReadSheetExtensions(TDOMNode ANode, TsWorksheet* AWorksheet);
  // After a worksheet part: its comments part (ASheet.CommentsFile).
  virtual void ReadComments(TSheetData& ASheet, TsWorksheet* AWorksheet);
  // After all sheets: drawings, header and footer images, image data and charts.
  virtual void ReadEmbeddedObjects();
  // The root element of docProps/core.xml, then of docProps/custom.xml.
  virtual void ReadMetaData(TDOMNode /*ARoot*/) {}

 protected:
  TsSpreadOOXMLReader& FReader;
};

class TsOOXMLWriterFeatures {
 public:
  explicit TsOOXMLWriterFeatures(TsSpreadOOXMLWriter& AWriter) : FWriter(AWriter) {}
  virtual ~TsOOXMLWriterFeatures() = default;
  TsOOXMLWriterFeatures(const TsOOXMLWriterFeatures&) = delete;
  TsOOXMLWriterFeatures& operator=(const TsOOXMLWriterFeatures&) = delete;

  // Whether the sheet gets a comments part with its VML drawing, a drawing part
  // (images, charts) or a VML drawing of header and footer images. The
  // relationships and content types of the sheet follow these answers.
  virtual bool WritesComments(const TsWorksheet* /*AWorksheet*/) const { return false; }
  virtual bool WritesDrawing(const TsWorksheet* /*AWorksheet*/) const { return false; }
  virtual bool WritesHeaderFooterImages(const TsWorksheet* /*AWorksheet*/) const { return false; }
  virtual bool WritesCustomProperties() const { return false; }

  // The conditionalFormatting elements of the current sheet.
  virtual void WriteConditionalFormatting(TXMLTextWriter& /*AWriter*/, TsWorksheet* /*AWorksheet*/) {}
  // Per sheet, after its worksheet part: comments, VML drawings, drawings and
  // their relationships, into the part streams the writer keeps for them.
  virtual void WriteSheetParts(TsWorksheet* /*AWorksheet*/) {}
  // Before the sheets: the chart parts.
  virtual void WriteCharts() {}
  // More Override lines of "[Content_Types].xml" (charts).
  virtual void WriteContentTypes(TXMLTextWriter& /*AWriter*/) {}
  // Chart parts, between the worksheet relationships and the drawings.
  virtual void AddChartsToZip(TStreamZipper& /*AZipper*/) {}
  // docProps/core.xml, and docProps/custom.xml when WritesCustomProperties.
  virtual void WriteMetaData(TXMLTextWriter& AWriter);
  virtual void WriteCustomMetaData(TXMLTextWriter& /*AWriter*/) {}
  virtual void DestroyStreams() {}

 protected:
  TsSpreadOOXMLWriter& FWriter;
};

std::unique_ptr<TsOOXMLReaderFeatures> CreateOOXMLReaderFeatures(TsSpreadOOXMLReader& AReader);
std::unique_ptr<TsOOXMLWriterFeatures> CreateOOXMLWriterFeatures(TsSpreadOOXMLWriter& AWriter);

}  // namespace celvane
