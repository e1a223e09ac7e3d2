#pragma once
// Pictures in a workbook: the process-wide image-type registry with one size
// reader per format, the embedded objects (byte-exact image files the
// workbook keeps) with the list the workbook owns, and the list of image
// records a worksheet owns together with the arithmetic that places an image
// on the cell grid.
//
// The workbook and the worksheet hold one list each and forward to it; the
// lists take what they need from their owner (unit conversion, error log, row
// and column sizes) as arguments, so they work without a workbook.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/dozTypes.h"
#include "runtime/Streams.h"

namespace celvane {

// ---------------------------------------------------------------- registry

// Reads the pixel size and the resolution (pixels per inch) of an image that
// starts at the first byte of AData; False when the data is not of this type.
// Readers never look outside AData.
using TsImageSizeReader = bool (*)(std::span<const uint8_t> AData, uint32_t& AWidth, uint32_t& AHeight,
                                   double& AResX, double& AResY);

struct TImageTypeRecord {
  std::string Ext;  // without dots, separated by "|"; the first is the default
  std::string MimeType;
  TsImageSizeReader SizeReader = nullptr;
};

// The registry; the position of an entry is its image type id. Filled with
// the built-in types on first use.
std::vector<TImageTypeRecord>& ImageTypeRegistry();
// Back to the built-in types: png, jpeg, tiff, bmp, gif, svg, wmf, emf, pcx.
void InitImageTypes();

int32_t RegisterImageType(const std::string& AMimeType, const std::string& AExt,
                          TsImageSizeReader AGetImageSize);
// Empty for an id outside the registry.
std::string GetImageMimeType(int32_t AImageType);
std::string GetImageTypeExt(int32_t AImageType);

// The type of the image and its natural size in inches; -1 (sizes 0) when no
// reader accepts it. With a valid AImageType only that type is tried. The
// stream is read from position 0 and left there.
int32_t GetImageSize(TStream& AStream, double& AWidth, double& AHeight, int32_t AImageType = -1);
int32_t GetImageSize(std::span<const uint8_t> AData, double& AWidth, double& AHeight,
                     int32_t AImageType = -1);

bool GetPNGSize(std::span<const uint8_t> AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX,
                double& AResY);
bool GetJPEGSize(std::span<const uint8_t> AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX,
                 double& AResY);
bool GetTIFFSize(std::span<const uint8_t> AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX,
                 double& AResY);
bool GetBMPSize(std::span<const uint8_t> AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX,
                double& AResY);
bool GetGIFSize(std::span<const uint8_t> AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX,
                double& AResY);
bool GetSVGSize(std::span<const uint8_t> AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX,
                double& AResY);
bool GetWMFSize(std::span<const uint8_t> AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX,
                double& AResY);
bool GetEMFSize(std::span<const uint8_t> AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX,
                double& AResY);
bool GetPCXSize(std::span<const uint8_t> AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX,
                double& AResY);

// ---------------------------------------------------------------- embedded objects

class TsEmbeddedObj {
 public:
  TsEmbeddedObj() = default;
  TsEmbeddedObj(const TsEmbeddedObj&) = delete;
  TsEmbeddedObj& operator=(const TsEmbeddedObj&) = delete;

  // Copies ASize bytes from AStream's position, or with -1 the whole of
  // AStream (which is rewound first), and detects type and size (inches).
  // On False the bytes stay, ImageType is -1 and FileName is unchanged.
  bool LoadFromStream(TStream& AStream, const std::string& AName, int64_t ASize = -1);

  const std::string& FileName() const { return FFileName; }
  // Nil until the first load.
  TMemoryStream* Stream() const { return FStream.get(); }
  int32_t ImageType() const { return FImageType; }
  // Inches after loading; the workbook's units once the workbook added the object.
  double ImageWidth() const { return FImageWidth; }
  void SetImageWidth(double AValue) { FImageWidth = AValue; }
  double ImageHeight() const { return FImageHeight; }
  void SetImageHeight(double AValue) { FImageHeight = AValue; }
  // The chart whose own package folder holds the picture; -1 for none.
  int32_t ChartIndex() const { return FChartIndex; }
  void SetChartIndex(int32_t AValue) { FChartIndex = AValue; }

 private:
  std::string FFileName;
  std::unique_ptr<TMemoryStream> FStream;
  int32_t FImageType = -1;
  double FImageWidth = 0;
  double FImageHeight = 0;
  int32_t FChartIndex = -1;
};

using TsInchesToUnits = std::function<double(double AInches)>;
using TsAddErrorMsg = std::function<void(const std::string& AMsg)>;

// The workbook's embedded objects; the list index is the embedded-object index
// used everywhere else. Objects are only appended, and removed all at once.
class TsEmbeddedObjList {
 public:
  // The new object's index, or -1 after logging "Image format not supported."
  // through AAddErrorMsg; nothing is raised. The size is converted from inches
  // with AInchesToUnits.
  int32_t AddEmbeddedObj(TStream& AStream, const std::string& AName, int64_t ASize,
                         const TsInchesToUnits& AInchesToUnits, const TsAddErrorMsg& AAddErrorMsg);
  // Exact comparison; -1 when none.
  int32_t FindEmbeddedObj(std::string_view AFileName) const;
  // Raises EListError outside the list.
  TsEmbeddedObj* GetEmbeddedObj(int32_t AIndex) const;
  int32_t GetEmbeddedObjCount() const { return static_cast<int32_t>(FItems.size()); }
  void RemoveAllEmbeddedObj() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TsEmbeddedObj>> FItems;
};

// ---------------------------------------------------------------- placing images

struct TsGridLineSize {
  uint32_t Index = 0;
  double Size = 0;
};

// The sizes along one direction of a sheet (columns or rows) in workbook units:
// every line has DefaultSize except those listed in Lines (ascending index).
struct TsGridAxisSizes {
  double DefaultSize = 0;
  std::vector<TsGridLineSize> Lines;
};

struct TsGridSizes {
  TsGridAxisSizes Cols;
  TsGridAxisSizes Rows;
};

// One axis of a TsGridSizes with the position of every listed line, so that
// finding the line under a position, or where a line starts, is a search and
// not a walk from line 0. A size below zero (or not finite) counts as zero, a
// line listed twice keeps its first size, and lines at the last index and
// beyond are left out.
class TsGridAxisIndex {
 public:
  explicit TsGridAxisIndex(const TsGridAxisSizes& AAxis);

  double Start(uint32_t AIndex) const;
  // The line under APos, counted from line 0, and APos's offset in it. A
  // position on a line's far edge stays in that line; past the end it is the
  // last index.
  void Locate(double APos, uint32_t& AIndex, double& AOffset) const;
  // From line AFirst on, the line in which AEdge lies and where that line
  // starts: the far end of a drawing anchored in AFirst. With a zero default
  // size a drawing that reaches past the last listed line ends in it;
  // otherwise the count goes on to UINT32_MAX.
  uint32_t EdgeLine(uint32_t AFirst, double AEdge, double& AStart) const;

 private:
  struct TLine {
    uint32_t Index;
    double Start;
    double End;
  };
  // The first line from AFirst on, before ALimit, whose far edge is not
  // before APos, with its start; ALimit when there is none.
  uint32_t FirstReaching(uint32_t AFirst, uint32_t ALimit, double APos, double& AStart) const;
  // Where the run of default-sized lines that follows listed line ALine - 1
  // begins (line 0 at position 0 for ALine 0).
  void RunStart(size_t ALine, double& APos, uint32_t& AIndex) const;

  double FDefault = 0;
  std::vector<TLine> FLines;
};

// The column widths and row heights of a sheet taken once, for placing many
// drawings: each one then costs a few searches, whatever the sheet holds.
class TsDrawingGrid {
 public:
  explicit TsDrawingGrid(const TsGridSizes& AGrid) : FCols(AGrid.Cols), FRows(AGrid.Rows) {}

  // An absolute position (workbook units from the sheet's top-left corner) as
  // anchor cell and offsets.
  void CalcImageCell(double AX, double AY, uint32_t& ARow, uint32_t& ACol, double& ARowOffs,
                     double& AColOffs) const;
  // Where a drawing of AWidth x AHeight anchored at (ARow, ACol) with offsets
  // ends, and where it starts in sheet coordinates.
  void CalcDrawingExtent(double AWidth, double AHeight, uint32_t& ARow, uint32_t& ACol, uint32_t& ARow2,
                         uint32_t& ACol2, double AOffsetY, double AOffsetX, double& ARowOffset2,
                         double& AColOffset2, double& AX, double& AY) const;

 private:
  TsGridAxisIndex FCols;
  TsGridAxisIndex FRows;
};

// An absolute position (workbook units from the sheet's top-left corner) as
// anchor cell and offsets. A position on a column's right edge stays in that
// column. AWidth and AHeight are not used.
void CalcImageCell(const TsGridSizes& AGrid, double AX, double AY, double AWidth, double AHeight,
                   uint32_t& ARow, uint32_t& ACol, double& ARowOffs, double& AColOffs);
// The scales that make embedded object AIndex AWidth x AHeight large (1 where
// the object's size is 0).
void CalcImageScale(const TsEmbeddedObjList& AObjects, int32_t AIndex, double AWidth, double AHeight,
                    double& AScaleX, double& AScaleY);
// CalcImageCell and CalcImageScale.
void CalcImageCellAndScale(const TsGridSizes& AGrid, const TsEmbeddedObjList& AObjects, int32_t AIndex,
                           double AX, double AY, double AWidth, double AHeight, uint32_t& ARow,
                           uint32_t& ACol, double& ARowOffs, double& AColOffs, double& AScaleX,
                           double& AScaleY);

// TsWorksheet::CalcDrawingExtent.
using TsDrawingExtentFunc = std::function<void(
    double AWidth, double AHeight, uint32_t& ARow, uint32_t& ACol, uint32_t& ARow2, uint32_t& ACol2,
    double AOffsetY, double AOffsetX, double& ARowOffset2, double& AColOffset2, double& AX, double& AY)>;

// A worksheet's image records; the list index is the sheet's image index.
class TsWorksheetImages {
 public:
  TsWorksheetImages() = default;
  TsWorksheetImages(const TsWorksheetImages&) = delete;
  TsWorksheetImages& operator=(const TsWorksheetImages&) = delete;

  // AIndex (the embedded object) is stored without validation.
  int32_t WriteImage(uint32_t ARow, uint32_t ACol, int32_t AIndex, double AOffsetX, double AOffsetY,
                     double AScaleX, double AScaleY, double ARotation);
  int32_t GetImageCount() const { return static_cast<int32_t>(FItems.size()); }
  // Raise EListError outside the list.
  TsImage GetImage(int32_t AIndex) const;
  TsImage* GetPointerToImage(int32_t AIndex) const;
  void RemoveImage(int32_t AIndex);
  void RemoveAllImages();

  // Anchor, offsets, displayed size, bottom-right cell and offsets, and the
  // absolute top-left position of image AIndex.
  void CalcImageExtent(int32_t AIndex, const TsEmbeddedObjList& AObjects,
                       const TsDrawingExtentFunc& ADrawingExtent, uint32_t& ARow1, uint32_t& ACol1,
                       uint32_t& ARow2, uint32_t& ACol2, double& ARowOffs1, double& AColOffs1,
                       double& ARowOffs2, double& AColOffs2, double& AX, double& AY, double& AWidth,
                       double& AHeight) const;

  const std::vector<std::unique_ptr<TsImage>>& Items() const { return FItems; }

 private:
  std::vector<std::unique_ptr<TsImage>> FItems;
};

}  // namespace celvane
