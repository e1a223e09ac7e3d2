// The DrawingML fills, outlines and colours of the shapes of a chart part.
#include <algorithm>
#include <cmath>

#include "formats/ooxml/xlsxooxml_chartwriter.h"
#include "model/chart/dozChartRefs.h"
#include "model/chart/dozChartUtils.h"
#include "model/dozUtils.h"
#include "model/images/dozImages.h"
#include "model/roDadovedirad.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// By TsChartLinePatternStyle; "" for the styles written otherwise.
constexpr const char* kDashWords[] = {"",        "",       "sysDot",    "dot",         "dash",
                                      "dashDot", "lgDash", "lgDashDot", "lgDashDotDot"};

// By TsChartGradientStyle, for the styles other than linear.
constexpr const char* kGradientPaths[] = {"", "rect", "circle", "circle", "shape", "rect", "shape"};

// Hatches of the pattern catalogue that have no preset word of their own.
std::string HatchWord(const std::string& AName) {
  // Upper-casing makes the match independent of the case of the catalogue's name. An empty result
  // tells WriteChartFill that no preset fits, and it falls back to a solid fill.
  const std::string name = UpperCase(AName);
  if (name == "BACKWARD") return "ltDnDiag";
  if (name == "FORWARD") return "ltUpDiag";
  if (name == "CROSSED") return "lgGrid";
  if (name == "HATCH_THICK") return "openDmnd";
  return "";
}

// DrawingML writes shares as whole 100000ths, so 0.25 becomes 25000. Used for gradient positions,
// gradient centres and picture scales.
int64_t Fraction(double AValue) {
  return RoundToInt(AValue * kDrawingMLFraction);
}

}  // namespace

// The fill goes before the outline, as the schema demands. Null pointers are allowed for both and
// come out as explicit a:noFill elements, so the reader does not put its automatic look in their
// place.
void TsSpreadOOXMLChartWriter::WriteChartShapeProps(TsChartXMLWriter& AOut, const TsChart& AChart,
                                                    const TsChartFill* AFill, const TsChartLine* ALine,
                                                    bool AHideLine) {
  AOut.Start("c:spPr");
  WriteChartFill(AOut, AChart, AFill);
  WriteChartLine(AOut, AChart, ALine, AHideLine);
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartColor(TsChartXMLWriter& AOut, const TsChartColor& AColor) {
  AOut.Start("a:srgbClr");
  AOut.Attribute("val", ColorToHexStr(AColor.Color));
  // A negative result means that there is no opacity to write, and the colour then stands without
  // a:alpha.
  if (const int32_t alpha = ChartOpacity(AColor, 100000); alpha >= 0) AOut.ValInt("a:alpha", alpha);
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartColorElement(TsChartXMLWriter& AOut, std::string_view AElementName,
                                                      const TsChartColor& AColor) {
  AOut.Start(AElementName);
  WriteChartColor(AOut, AColor);
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartFill(TsChartXMLWriter& AOut, const TsChart& AChart,
                                              const TsChartFill* AFill) {
  // An explicit a:noFill is not the same as no fill element at all. The cases below that stop at
  // an index outside its list write nothing, which leaves the fill to the reader.
  if (!AFill || AFill->Style == cfsNoFill) {
    AOut.Start("a:noFill");
    AOut.End();
    return;
  }
  switch (AFill->Style) {
    case cfsSolid:
      WriteChartColorElement(AOut, "a:solidFill", AFill->Color);
      break;
    case cfsGradient: {
      if (AFill->Gradient < 0 || AFill->Gradient >= AChart.Gradients.Count()) break;
      const TsChartGradient& gradient = *AChart.Gradients.GetItem(AFill->Gradient);
      const bool linear = gradient.Style == cgsLinear;
      AOut.Start("a:gradFill");
      AOut.Start("a:gsLst");
      for (const TsChartGradientStep& step : gradient.Steps) {
        AOut.Start("a:gs");
        // The path gradients of DrawingML run from the outside to the centre.
        AOut.AttributeInt("pos", Fraction(linear ? step.Value : 1 - step.Value));
        WriteChartColor(AOut, step.Color);
        AOut.End();
      }
      AOut.End();
      if (linear) {
        AOut.Start("a:lin");
        // The sign is turned because DrawingML measures the angle clockwise.
        AOut.AttributeInt("ang", RoundToInt(AngleInCircle(-gradient.Angle) * kDrawingMLDegree));
        AOut.Attribute("scaled", "1");
        AOut.End();
      } else {
        AOut.Start("a:path");
        // The upper bound keeps a style beyond the table on its last entry.
        AOut.Attribute("path", kGradientPaths[std::min<size_t>(gradient.Style, 6)]);
        AOut.Start("a:fillToRect");
        // The four insets shrink the target rectangle to the centre point: a CenterX of 0.3 gives
        // l 30000 and r 70000, which meet at 30 % of the width. An inset of 0 is the default and
        // is left out.
        if (gradient.CenterX != 0) AOut.AttributeInt("l", Fraction(gradient.CenterX));
        if (gradient.CenterX != 1) AOut.AttributeInt("r", Fraction(1 - gradient.CenterX));
        if (gradient.CenterY != 0) AOut.AttributeInt("t", Fraction(gradient.CenterY));
        if (gradient.CenterY != 1) AOut.AttributeInt("b", Fraction(1 - gradient.CenterY));
        AOut.End();
        AOut.End();
      }
      AOut.End();
      break;
    }
    case cfsPattern: {
      if (AFill->Hatch < 0 || AFill->Hatch >= AChart.FillPatterns.Count()) break;
      const TsChartFillPattern& pattern = *AChart.FillPatterns.GetItem(AFill->Hatch);
      std::string word;
      if (pattern.PatternIndex >= 0 && pattern.PatternIndex < RawFillPatternCount()) {
        const TsRawFillPattern* raw = GetRawFillPattern(pattern.PatternIndex);
        // The catalogue's own preset word comes first; HatchWord is asked only for patterns that
        // have none. A pattern index outside the catalogue leaves the word empty.
        word = raw->PresetName.empty() ? HatchWord(raw->Name) : raw->PresetName;
      }
      if (word.empty()) {
        // A hatch without a preset word keeps its foreground colour as a solid fill; the
        // background colour is lost.
        WriteChartColorElement(AOut, "a:solidFill", pattern.Color);
        break;
      }
      AOut.Start("a:pattFill");
      AOut.Attribute("prst", word);
      WriteChartColorElement(AOut, "a:fgClr", pattern.Color);
      WriteChartColorElement(AOut, "a:bgClr", pattern.BgColor);
      AOut.End();
      break;
    }
    case cfsImage: {
      if (AFill->Image < 0 || AFill->Image >= AChart.Images.Count()) break;
      // The fill reaches its picture in two steps: its index selects an entry of the chart's image
      // list, and that entry's ImageIndex selects the embedded object of the workbook. Both are
      // checked, since either may be out of range.
      const TsChartImage& image = *AChart.Images.GetItem(AFill->Image);
      const int32_t e = image.ImageIndex;
      if (e < 0 || e >= Book().GetEmbeddedObjCount()) break;
      const TsEmbeddedObj& object = *Book().GetEmbeddedObj(e);
      // Widths of the fill in millimetres against the picture's natural size in inches.
      double scaleX = 1, scaleY = 1, inchesX = 0, inchesY = 0;
      if (object.Stream() && GetImageSize(*object.Stream(), inchesX, inchesY, object.ImageType()) >= 0) {
        // The scale is the wanted width over the natural one, with 25.4 mm to the inch: a picture
        // one inch wide shown at 50.8 mm gives 2, written as 200000. Where the size cannot be read
        // or no width is set, the scale stays 1.
        if (image.Width > 0 && inchesX > 0) scaleX = image.Width / (inchesX * 25.4);
        if (image.Height > 0 && inchesY > 0) scaleY = image.Height / (inchesY * 25.4);
      }
      AOut.Start("a:blipFill");
      AOut.Start("a:blip");
      // Has to equal the Id that WriteChartRels gives the same embedded object, or the picture is
      // not found. Both skip objects outside the workbook's list, so they agree on which ones
      // exist.
      AOut.Attribute("r:embed", "rId" + std::to_string(int64_t{e} + 1000));
      AOut.End();
      AOut.Start("a:tile");
      AOut.Attribute("tx", "0");
      AOut.Attribute("ty", "0");
      AOut.AttributeInt("sx", Fraction(scaleX));
      AOut.AttributeInt("sy", Fraction(scaleY));
      AOut.Attribute("flip", "none");
      AOut.Attribute("algn", "tl");
      AOut.End();
      AOut.End();
      break;
    }
    default:
      break;
  }
}

void TsSpreadOOXMLChartWriter::WriteChartLine(TsChartXMLWriter& AOut, const TsChart& /*AChart*/,
                                              const TsChartLine* ALine, bool AHide) {
  AOut.Start("a:ln");
  // The missing line, the line style without a line and the hidden line all end in the same
  // explicit a:noFill inside a:ln, which keeps the reader from drawing its automatic outline.
  if (!ALine || ALine->IsNoLine() || AHide) {
    AOut.Start("a:noFill");
    AOut.End();
    AOut.End();
    return;
  }
  // Widths are whole EMU, 36000 to the millimetre, so 0.5 mm becomes 18000. The schema allows no
  // negative width, so a negative one is raised to 0.
  AOut.AttributeInt("w", std::max<int64_t>(0, MillimetresToEMU(ALine->Width)));
  WriteChartColorElement(AOut, "a:solidFill", ALine->Color);
  const TsChartLinePatternStyle style = ALine->GetStyle();
  if (style == clsCustom) {
    // A style outside the catalogue gives null, and the line is then written without a dash
    // element, which readers draw as solid.
    const TsRawLinePattern* pattern =
        ALine->Style >= 0 && ALine->Style < RawLinePatternCount() ? GetRawLinePattern(ALine->Style) : nullptr;
    if (pattern) {
      const double scale = pattern->RelativeToLineWidth ? std::max(ALine->Width, 1.0f) * 0.01 : 1.0;
      AOut.Start("a:custDash");
      AOut.Start("a:ds");
      AOut.AttributeInt("d", MillimetresToEMU(pattern->Dash1Length * scale));
      AOut.AttributeInt("sp", MillimetresToEMU(pattern->Distance * scale));
      AOut.End();
      AOut.End();
    }
  } else if (*kDashWords[style]) {
    // An empty word in the table means that no dash is written, so the line stays solid.
    AOut.Val("a:prstDash", kDashWords[style]);
  }
  AOut.End();
}

}  // namespace celvane
