// The look of chart elements: fills, strokes and fonts of the automatic
// styles, cell references, and the drawing objects of the object's
// styles.xml (gradients, hatches, dash patterns, image fills).
#include <algorithm>
#include <cmath>
#include <memory>

#include "formats/ods/dozOpenDocumentChart.h"
#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "formats/ods/odschart_reader_util.h"
#include "model/chart/dozChartRefs.h"
#include "model/chart/dozPatterns.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Serves as the colour under a hatch without a solid background and as the default end colour of a
// gradient.
constexpr TsColor kWhite = 0xFFFFFF;

// Tests for presence, not content: an attribute with an empty value counts as there.
bool HasAttr(TDOMNode ANode, const char* AName) {
  return static_cast<bool>(ANode.attribute(AName));
}

// The first of two attributes that is present.
pugi::xml_attribute EitherAttr(TDOMNode ANode, const char* AFirst, const char* ASecond) {
  // The first name wins whenever it is present, even with an empty value; the second is consulted
  // when the first is missing.
  const pugi::xml_attribute first = ANode.attribute(AFirst);
  return first ? first : ANode.attribute(ASecond);
}

// The result replaces a whole colour including its transparency, so callers must read the opacity
// after assigning it.
TsChartColor OpaqueColor(std::string_view AText) {
  return ChartColor(HTMLColorStrToColor(AText));
}

// AValue is written on success alone. Callers can preset a default and ignore the result, as
// percentOr does for gradients.
bool Percentage(std::string_view AText, double& AValue) {
  double value = 0;
  if (AText.empty() || !TryPercentStrToFloat(AText, value) || !std::isfinite(value)) return false;
  AValue = value;
  return true;
}

// The name fills refer to a drawing object by, decoded.
std::string ObjectName(TDOMNode ANode) {
  // A display name is taken as it stands, and draw:name is decoded when there is none. References
  // in fills and strokes are decoded before their lookup, so both sides compare in the same form.
  const pugi::xml_attribute display = ANode.attribute("draw:display-name");
  return display ? std::string(display.value()) : DecodeStyleName(GetAttrValue(ANode, "draw:name"));
}

// The pattern named AName, or a copy of it made for another background ("Hatch 1_3"), on ABackground.
int32_t IndexOfHatchOnBackground(const TsChartFillPatternList& APatterns, const std::string& AName,
                                 TsChartColor ABackground) {
  // An exact name on the right background comes first; the scan below is for copies that
  // ReadChartFillProps added under a numbered name.
  const int32_t plain = APatterns.IndexOfPatternBg(AName, ABackground);
  if (plain >= 0) return plain;
  for (int32_t i = 0; i < APatterns.Count(); ++i) {
    const TsChartFillPattern* pattern = APatterns.GetItem(i);
    const std::string_view name = pattern->Name;
    // For "Hatch 1" the name "Hatch 1_3" matches: the prefix fits, an underscore follows and the
    // rest is digits. "Hatch 10" fails at the underscore, "Hatch 1_" is too short and "Hatch 1_3b"
    // has a letter at the end.
    if (pattern->BgColor == ABackground && name.size() > AName.size() + 1 &&
        name.substr(0, AName.size()) == AName && name[AName.size()] == '_' &&
        name.find_first_not_of("0123456789", AName.size() + 1) == std::string_view::npos)
      return i;
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- fills and strokes

bool TsSpreadOpenDocChartReader::ReadChartFillProps(TDOMNode ANode, TsChart& AChart,
                                                    TsChartFill& AFill) const {
  // Tells the caller whether the properties say anything about a fill. ReadChartDataPointStyle
  // relies on this to decide if a point gets a fill of its own, so a newly supported attribute may
  // need adding here.
  const bool present = HasAttr(ANode, "draw:fill") || HasAttr(ANode, "draw:fill-color") ||
                       HasAttr(ANode, "draw:fill-gradient-name") || HasAttr(ANode, "draw:fill-hatch-name") ||
                       HasAttr(ANode, "draw:fill-image-name") || HasAttr(ANode, "draw:opacity");
  const pugi::xml_attribute fillColor = ANode.attribute("draw:fill-color");
  const std::string fill = GetAttrValue(ANode, "draw:fill");
  if (fill == "none") {
    // A fill word that none of the branches knows leaves the style as it was; the opacity is still
    // read.
    AFill.SetNoFill();
  } else if (fill == "gradient") {
    AFill.Style = cfsGradient;
    if (const pugi::xml_attribute name = ANode.attribute("draw:fill-gradient-name"))
      AFill.Gradient = AChart.Gradients.IndexOfName(DecodeStyleName(name.value()));
  } else if (fill == "hatch") {
    AFill.Style = cfsPattern;
    // Without a solid hatch the background is white with a transparency of 1. It takes part in the
    // lookup, because the same hatch with and without a background counts as two patterns.
    TsChartColor background = ChartColor(kWhite, 1);
    if (GetAttrValue(ANode, "draw:fill-hatch-solid") == "true" && fillColor)
      background = OpaqueColor(fillColor.value());
    // Clears an index that AFill may have brought along, for instance as a copy of the series
    // fill. Otherwise a missing hatch name would keep the old pattern.
    AFill.Hatch = -1;
    if (const pugi::xml_attribute name = ANode.attribute("draw:fill-hatch-name")) {
      const std::string hatch = DecodeStyleName(name.value());
      AFill.Hatch = IndexOfHatchOnBackground(AChart.FillPatterns, hatch, background);
      if (AFill.Hatch < 0) {
        // The same hatch on another background is a pattern of its own.
        if (const int32_t plain = AChart.FillPatterns.IndexOfName(hatch); plain >= 0) {
          const TsChartFillPattern* pattern = AChart.FillPatterns.GetItem(plain);
          // The list size makes the suffix: with three patterns present, "Hatch 1" on a new
          // background is added as "Hatch 1_3". The next fill with the same hatch and background
          // finds that entry instead of adding another.
          AFill.Hatch =
              AChart.FillPatterns.AddFillPatternBg(hatch + "_" + std::to_string(AChart.FillPatterns.Count()),
                                                   pattern->PatternIndex, pattern->Color, background);
        }
      }
    }
    // A hatch that cannot be found becomes a solid fill in the colour AFill already has.
    if (AFill.Hatch < 0) AFill.Style = cfsSolid;
  } else if (fill == "bitmap") {
    if (const pugi::xml_attribute name = ANode.attribute("draw:fill-image-name")) {
      AFill.Style = cfsImage;
      AFill.Image = AChart.Images.IndexOfName(DecodeStyleName(name.value()));
      // The size belongs to the image in the chart's list, not to the fill. Fills that name the
      // same image share it, and the last size read stays.
      if (TsChartImage* image = AFill.Image >= 0 ? AChart.Images.GetItem(AFill.Image) : nullptr) {
        double size = 0;
        if (LengthMm(GetAttrValue(ANode, "draw:fill-image-width"), size))
          image->Width = static_cast<float>(size);
        if (LengthMm(GetAttrValue(ANode, "draw:fill-image-height"), size))
          image->Height = static_cast<float>(size);
      }
    } else {
      AFill.Style = cfsSolid;
    }
  } else if (fill == "solid" || fill.empty()) {
    // A missing draw:fill is treated like "solid", so a style that gives just a colour still fills
    // the area.
    AFill.Style = cfsSolid;
    if (fillColor) AFill.Color = OpaqueColor(fillColor.value());
  }
  // Must stay after the branches, since assigning the fill colour above would overwrite the
  // transparency.
  ReadOpacity(GetAttrValue(ANode, "draw:opacity"), AFill.Color.Transparency);
  return present;
}

// Changes the parts of ALine that the properties name and leaves the others, so callers can preset
// a line or pass a copy of one. The result is true when at least one stroke attribute is present.
bool TsSpreadOpenDocChartReader::ReadChartLineProps(TDOMNode ANode, TsChart&, TsChartLine& ALine) const {
  const pugi::xml_attribute color = EitherAttr(ANode, "svg:stroke-color", "draw:stroke-color");
  const pugi::xml_attribute width = EitherAttr(ANode, "svg:stroke-width", "draw:stroke-width");
  const pugi::xml_attribute opacity = EitherAttr(ANode, "svg:stroke-opacity", "draw:stroke-opacity");
  const std::string stroke = GetAttrValue(ANode, "draw:stroke");
  if (stroke == "none") {
    ALine.SetNoLine();
  } else if (stroke == "solid") {
    ALine.Style = clsSolid;
  } else if (stroke == "dash") {
    if (const pugi::xml_attribute dash = ANode.attribute("draw:stroke-dash")) {
      // Dash patterns are looked up in a list outside the chart, the one ReadObjectStrokeDashStyle
      // adds to. An unknown name leaves the line style as it was.
      const int32_t pattern = IndexOfRawLinePattern(DecodeStyleName(dash.value()));
      if (pattern >= 0) ALine.SetStyle(pattern);
    }
  }
  if (color) ALine.Color = OpaqueColor(color.value());
  double mm = 0;
  if (width && LengthMm(width.value(), mm)) ALine.Width = static_cast<float>(mm);
  // Read after the colour, which would otherwise reset the transparency.
  if (opacity) ReadOpacity(opacity.value(), ALine.Color.Transparency);
  return HasAttr(ANode, "draw:stroke") || color || width || opacity;
}

void TsSpreadOpenDocChartReader::ReadChartFontProps(TDOMNode ANode, TsFont& AFont) const {
  // The properties name only the styles a text has ("normal" is left out), while the model starts
  // some fonts bold (axis titles).
  AFont.Style = {};
  FODSReader->ReadFont(ANode, AFont);
  // A name already in AFont is kept when the properties give none; the fallback is for a font that
  // still has no name after reading.
  if (AFont.FontName.empty()) AFont.FontName = "Liberation Sans";
}

void TsSpreadOpenDocChartReader::ReadChartFillElementStyle(TDOMNode AStyleNode, TsChart& AChart,
                                                           TsChartFillElement& AElement) const {
  // Border and background may be null in the model, so they are created on first use; existing
  // objects are updated in place.
  if (!AElement.Border) AElement.Border = std::make_unique<TsChartLine>();
  if (!AElement.Background) AElement.Background = std::make_unique<TsChartFill>();
  // Elements start without a border, so one appears only when the style asks for it. The
  // background is not reset and keeps what the style does not mention.
  AElement.Border->SetNoLine();
  for (TDOMNode child = AStyleNode.first_child(); child; child = child.next_sibling()) {
    if (!IsNamed(child, "style:graphic-properties")) continue;
    ReadChartLineProps(child, AChart, *AElement.Border);
    ReadChartFillProps(child, AChart, *AElement.Background);
  }
}

void TsSpreadOpenDocChartReader::ReadChartBackgroundStyle(TDOMNode ANode, TDOMNode AStylesNode,
                                                          TsChart& AChart,
                                                          TsChartFillElement& AElement) const {
  // Without a style the element is left alone: its border is not cleared and no missing parts are
  // created.
  if (const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(ANode, "chart:style-name")))
    ReadChartFillElementStyle(style, AChart, AElement);
}

// ---------------------------------------------------------------- cell references

void TsSpreadOpenDocChartReader::ReadChartCellAddr(TDOMNode ANode, const char* AAttrName,
                                                   TsChartCellAddr& ACellAddr) {
  ChartCellFromODS(FirstReference(GetAttrValue(ANode, AAttrName)), ACellAddr);
}

void TsSpreadOpenDocChartReader::ReadChartCellRange(TDOMNode ANode, const char* AAttrName,
                                                    TsChartRange& ARange) {
  // Does the same as ReadRange in the series reader but drops the result, so a caller has to look
  // at ARange itself.
  ChartRangeFromODS(FirstReference(GetAttrValue(ANode, AAttrName)), ARange);
}

// ---------------------------------------------------------------- drawing objects

void TsSpreadOpenDocChartReader::ReadObjectStyles(TDOMNode AStylesNode, TsChart& AChart) const {
  // Must run before the styles of the chart elements are read: fills and strokes refer to these
  // objects by name, and the lookups find just what has been added by then. Elements of other
  // kinds are skipped.
  for (TDOMNode node = AStylesNode.first_child(); node; node = node.next_sibling()) {
    if (IsNamed(node, "draw:gradient"))
      ReadObjectGradientStyle(node, AChart);
    else if (IsNamed(node, "draw:hatch"))
      ReadObjectHatchStyle(node, AChart);
    else if (IsNamed(node, "draw:stroke-dash"))
      ReadObjectStrokeDashStyle(node);
    else if (IsNamed(node, "draw:fill-image"))
      ReadObjectFillImageStyle(node, AChart);
  }
}

void TsSpreadOpenDocChartReader::ReadObjectGradientStyle(TDOMNode ANode, TsChart& AChart) const {
  // An unknown or missing style word gives a linear gradient.
  const auto style = static_cast<TsChartGradientStyle>(
      ChartWordIndex(ODSGradientStyleWords, GetAttrValue(ANode, "draw:style"), int32_t{cgsLinear}));
  const auto colorOr = [&](const char* AAttr, TsColor ADefault) {
    const pugi::xml_attribute attr = ANode.attribute(AAttr);
    return attr ? HTMLColorStrToColor(attr.value()) : ADefault;
  };
  // A percentage that is missing or unreadable leaves the default in place.
  const auto percentOr = [&](const char* AAttr, double ADefault) {
    double value = ADefault;
    Percentage(GetAttrValue(ANode, AAttr), value);
    return value;
  };
  const TsColor startColor = colorOr("draw:start-color", 0xC0C0C0);
  const TsColor endColor = colorOr("draw:end-color", kWhite);
  const double startIntensity = std::clamp(percentOr("draw:start-intensity", 1), 0.0, 1.0);
  const double endIntensity = std::clamp(percentOr("draw:end-intensity", 1), 0.0, 1.0);
  // A fraction of the way: 0.25 puts the first colour stop at a quarter, and the second stays at
  // 1. It is clamped to 0..1 when the steps are built.
  const double border = percentOr("draw:border", 0);
  double angle = 0;
  // Letters are filtered out, so "90deg" reads as 90, and text without a usable number gives 0. A
  // quarter turn is then added except for axial gradients: 300 becomes 390 and wraps to 30. fmod
  // keeps the sign, so -100 ends as -10.
  if (const pugi::xml_attribute attr = ANode.attribute("draw:angle")) {
    std::string digits;
    for (const char* p = attr.value(); *p; ++p)
      if ((*p >= '0' && *p <= '9') || *p == '+' || *p == '-' || *p == '.') digits += *p;
    if (!ReadNumber(digits, angle)) angle = 0;
    // The format turns the gradient from top to bottom; the model's 0 degrees run from left to right.
    angle = style == cgsAxial ? std::fmod(angle, 360.0) : std::fmod(angle + 90, 360.0);
  }
  const double centerX = percentOr("draw:cx", 0);
  const double centerY = percentOr("draw:cy", 0);
  // Full intensity leaves a colour as it is (the way through lightness would round it).
  const auto scaled = [](TsColor AColor, double AIntensity) {
    return ChartColor(AIntensity < 1 ? LumModOffColor(AColor, AIntensity, 0) : AColor);
  };
  // An axial gradient runs from the outside in: the model keeps it from the middle out.
  const bool axial = style == cgsAxial;
  auto gradient = std::make_unique<TsChartGradient>();
  gradient->Name = ObjectName(ANode);
  gradient->Style = style;
  gradient->Angle = angle;
  gradient->CenterX = static_cast<float>(centerX);
  gradient->CenterY = static_cast<float>(centerY);
  // The first colour stop lies where the border ends.
  gradient->Steps = {{static_cast<float>(std::clamp(border, 0.0, 1.0)),
                      axial ? scaled(endColor, startIntensity) : scaled(startColor, startIntensity)},
                     {1, axial ? scaled(startColor, endIntensity) : scaled(endColor, endIntensity)}};
  // The name is copied out first, because the gradient is moved away in the call and a reference
  // to its Name would depend on an object no longer owned here.
  const std::string name = gradient->Name;
  AChart.Gradients.AddGradientCopy(name, std::move(gradient));
}

void TsSpreadOpenDocChartReader::ReadObjectHatchStyle(TDOMNode ANode, TsChart& AChart) const {
  // An unknown or missing style word gives single lines.
  const auto multiplier = static_cast<TsLineFillPatternMultiplier>(
      ChartWordIndex(ODSHatchStyleWords, GetAttrValue(ANode, "draw:style"), int32_t{lfpmSingle}));
  const pugi::xml_attribute colorAttr = ANode.attribute("draw:color");
  // A hatch without a colour is drawn in black, the colour value 0.
  const TsChartColor color = ChartColor(colorAttr ? HTMLColorStrToColor(colorAttr.value()) : 0);
  double distance = 2;
  // The default of 2 mm is set again on failure, so it holds whatever the conversion left in
  // distance.
  if (!LengthMm(GetAttrValue(ANode, "draw:distance"), distance)) distance = 2;
  double rotation = 0;
  // The rotation is given in tenths of a degree: 450 becomes 45.
  if (ReadNumber(GetAttrValue(ANode, "draw:rotation"), rotation)) rotation /= 10;
  const auto d = static_cast<float>(distance);
  const auto a = static_cast<float>(rotation);
  // An existing line pattern with the same distance, angle, line width and multiplier is reused.
  // The colour is not part of it and goes into the chart's own list below, so hatches that differ
  // just in colour share one pattern.
  int32_t pattern = IndexOfLineFillPattern(d, a, 0.1f, multiplier);
  if (pattern < 0)
    pattern = AddLineFillPattern(Format("LinePattern%d", RawFillPatternCount()), d, a, 0.1f, multiplier);
  AChart.FillPatterns.AddFillPattern(ObjectName(ANode), pattern, color);
}

// Takes no chart, because dash patterns are added to a list that does not belong to one.
void TsSpreadOpenDocChartReader::ReadObjectStrokeDashStyle(TDOMNode ANode) const {
  // Set by lengthOr as a side effect: one length in percent makes the whole pattern relative. The
  // three lengths are therefore read into variables before the call that passes this flag; inside
  // its argument list the order of evaluation would not be fixed.
  bool relative = false;
  const auto lengthOr = [&](const char* AAttr, double ADefault) {
    double value = 0;
    bool percent = false;
    // A default is returned before the flag is touched, so a missing length has no say in whether
    // the pattern is relative.
    if (!EvalLengthStr(GetAttrValue(ANode, AAttr), value, percent) || !std::isfinite(value)) return ADefault;
    relative = relative || percent;
    return value;
  };
  // A missing first count means one dash, a missing second count no second group.
  const int32_t dots1 = StrToIntDef(GetAttrValue(ANode, "draw:dots1"), 1);
  const int32_t dots2 = StrToIntDef(GetAttrValue(ANode, "draw:dots2"), 0);
  const double dots1Length = lengthOr("draw:dots1-length", 3);
  const double dots2Length = lengthOr("draw:dots2-length", 0);
  const double distance = lengthOr("draw:distance", 3);
  AddRawLinePattern(ObjectName(ANode), static_cast<float>(dots1Length), dots1,
                    static_cast<float>(dots2Length), dots2, static_cast<float>(distance), relative);
}

void TsSpreadOpenDocChartReader::ReadObjectFillImageStyle(TDOMNode ANode, TsChart& AChart) const {
  const std::string href = GetAttrValue(ANode, "xlink:href");
  // Without a reference nothing is added, so a fill naming this image finds no entry.
  if (href.empty()) return;
  // The pictures of the object were read before, by their package paths (the folder, then Pictures/...).
  const std::string path = AChart.Name + href;
  // Stays -1 when no picture has this path. The image is added all the same, so its name can be
  // found although no picture belongs to it.
  int32_t index = -1;
  for (const auto& [picture, object] : FObjectPictures)
    if (picture == path) index = object;
  // The two -1 values are the width and height not yet known; ReadChartFillProps sets them when a
  // fill that uses the image gives a size.
  AChart.Images.AddImage(ObjectName(ANode), index, -1, -1);
}

}  // namespace celvane
