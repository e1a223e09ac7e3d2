#pragma once
// Lays out, draws and measures cell text made of runs in different fonts:
// wrapped at word boundaries, rotated either way, stacked letter above letter,
// right to left, with superscript and subscript runs. It draws on any canvas
// that can set a font, measure and write text, so it works without a screen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/dozGridGeometry.h"
#include "model/dozTypes.h"

namespace celvane {

// "No colour override" for PaintRichText.
inline constexpr TsColor NoTextColorOverride = 0x1FFFFFFF;

// What the painter needs of a canvas. TextOut places the text box's top-left
// corner (before rotation) at the point; the orientation turns it around that
// point, counter-clockwise for positive tenths of a degree.
class TsTextCanvas {
 public:
  virtual ~TsTextCanvas() = default;
  // The model font's name, style and colour at ASize points.
  virtual void SetFont(const TsFont& AFont, int32_t ASize) = 0;
  virtual void SetFontSize(int32_t ASize) = 0;
  virtual void SetFontColor(TsColor AColor) = 0;
  virtual void SetFontOrientation(int32_t ATenthsOfDegree) = 0;
  virtual void SetRightToLeft(bool ARightToLeft) = 0;
  virtual int32_t TextWidth(std::string_view AText) = 0;
  virtual int32_t TextHeight(std::string_view AText) = 0;
  // The current font's height above its baseline; pieces of a line in different sizes share one baseline.
  virtual int32_t TextAscent() = 0;
  virtual void TextOut(int32_t AX, int32_t AY, std::string_view AText) = 0;
};

struct TsLineInfo {
  size_t LineStart = 0;       // byte offset of the line's first character
  int32_t LineStartChar = 1;  // its 1-based character index
  std::vector<std::string> LastWords;
  int32_t SpaceCount = 0;
  int32_t FirstRunIndex = -1;  // run in force at the line start
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Ascent = 0;  // the greatest of its fonts, where the baseline lies below the line's top
};

class TsTextPainter {
 public:
  // Lays the text out at once; the canvas font changes while it works. AText must
  // outlive the painter.
  TsTextPainter(TsTextCanvas& ACanvas, const TsWorkbook* AWorkbook, const TsRect& ARect,
                std::string_view AText, const TsRichTextParams& ARichTextParams, int32_t AFontIndex,
                TsTextRotation ATextRotation, TsHorAlignment AHorAlignment, TsVertAlignment AVertAlignment,
                bool AWordWrap, bool ARightToLeft, double AZoomFactor,
                TsColor AOverrideTextColor = NoTextColorOverride);

  void Draw();
  // The top and bottom between which the lines are aligned vertically (the
  // layout of horizontal text does not depend on them).
  void SetVerticalRange(int32_t ATop, int32_t ABottom) {
    FRect.Top = ATop;
    FRect.Bottom = ABottom;
  }
  // Across the writing direction for rotated and stacked text, along it otherwise.
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  const std::vector<TsLineInfo>& Lines() const { return FLines; }
  int32_t LinesHeight() const { return FLinesHeight; }
  int32_t LongestLine() const { return FLongestLine; }

 private:
  // The run state: which run is in force and where the next one starts.
  struct TRunState {
    size_t Pos = 0;
    int32_t CharIndex = 1;
    int32_t RunIndex = -1;
    int32_t NextRunStart = INT32_MAX;
  };

  void SelectFont(int32_t AFontIndex);
  void InitRuns();
  // Switches to the next run when the character counter has reached its start.
  void AdvanceRun();
  void SetRunState(const TRunState& AState);
  // The run state and font at a line's first character, for drawing it.
  void StartLine(const TsLineInfo& ALine);
  // What ScanLine has put on a line so far.
  struct TLineScan {
    int64_t Available = 0;  // the width the line may take, INT64_MAX without word wrap
    int64_t Width = 0;
    int64_t TrailingSpaces = 0;
    bool SawSpace = false;
    std::string_view LastWord;
  };
  void ScanLine(TsLineInfo& ALine);
  // The spaces at the cursor onto the line; false when they make it too wide and end it.
  bool ScanSpaces(TsLineInfo& ALine, TLineScan& AScan);
  // The word at the cursor onto the line, measured as it grows when the line can wrap, in one
  // piece otherwise; false when the line ends before it or inside it.
  bool ScanWord(TsLineInfo& ALine, TLineScan& AScan);
  // The height a line takes at least in the run font: its height, or an "M"'s width when stacked.
  int32_t MinLineHeight();
  void ConsumeChar();
  // Width of a piece in the current font: its text width, or the sum of the
  // character heights for stacked text.
  int32_t PieceLength(std::string_view APiece);
  int32_t CharSize(std::string_view AText, size_t APos) const;
  void DrawLines();
  // One line's pieces from its start, advancing along the writing direction.
  void DrawLine(const TsLineInfo& ALine, size_t AEnd, int32_t AX, int32_t AY);
  template <typename TVisit>
  void ForEachPiece(const TsLineInfo& ALine, size_t AEnd, TVisit AVisit);
  void DrawStackedLine(const TsLineInfo& ALine, size_t AEnd, int32_t AX, int32_t AY);

  TsTextCanvas& FCanvas;
  const TsWorkbook* FWorkbook;
  TsRect FRect;
  std::string_view FText;
  TsRichTextParams FRichTextParams;
  int32_t FFontIndex;
  TsTextRotation FTextRotation;
  TsHorAlignment FHorAlignment;
  TsVertAlignment FVertAlignment;
  bool FWordWrap;
  bool FRightToLeft;
  double FZoomFactor;
  TsColor FOverrideTextColor;

  std::vector<TsLineInfo> FLines;
  int32_t FLinesHeight = 0;
  int32_t FLongestLine = 0;
  TRunState FState;
  int32_t FFontHeight = 0;
  // The run font's ascent at its full size (before super- or subscript makes it smaller).
  int32_t FFontAscent = 0;
  TsFontPosition FFontPos = fpNormal;
};

void PaintRichText(TsTextCanvas& ACanvas, const TsWorkbook* AWorkbook, const TsRect& ARect,
                   std::string_view AText, const TsRichTextParams& ARichTextParams, int32_t AFontIndex,
                   bool AWordWrap, TsHorAlignment AHorAlignment, TsVertAlignment AVertAlignment,
                   TsTextRotation ARotation, TsColor AOverrideTextColor, bool ARightToLeft,
                   double AZoomFactor);
int32_t MeasureRichTextWidth(TsTextCanvas& ACanvas, const TsWorkbook* AWorkbook, const TsRect& ARect,
                             std::string_view AText, const TsRichTextParams& ARichTextParams,
                             int32_t AFontIndex, TsTextRotation ARotation, bool AWordWrap, bool ARightToLeft,
                             double AZoomFactor);
int32_t MeasureRichTextHeight(TsTextCanvas& ACanvas, const TsWorkbook* AWorkbook, const TsRect& ARect,
                              std::string_view AText, const TsRichTextParams& ARichTextParams,
                              int32_t AFontIndex, TsTextRotation ARotation, bool AWordWrap, bool ARightToLeft,
                              double AZoomFactor);

}  // namespace celvane
