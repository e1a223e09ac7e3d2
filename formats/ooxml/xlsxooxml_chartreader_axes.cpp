// Axes, legend, titles and the text properties and fonts of a chart part.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "formats/ooxml/xlsxooxml_chartreader.h"
#include "formats/ooxml/xlsxooxml_chartreader_values.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "model/chart/dozChartUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "model/roDadovedirad.h"

namespace celvane {

using namespace chartxml;

namespace {

// The rotation DrawingML writes for "not rotated, use the default" (-60,000,000 / -60000).
constexpr double kDefaultRotationDegrees = 1000;

// Gives the raw value in 60000ths of a degree, clockwise as DrawingML counts; callers convert it
// and turn the sign. False for a missing attribute lets them keep their own default.
bool TryRotation(TDOMNode ABodyPr, int32_t& ARot) {
  return HasAttr(ABodyPr, "rot") && TryInt(GetAttrValue(ABodyPr, "rot"), ARot);
}

}  // namespace

// Fills one axis from a c:catAx, c:dateAx or c:valAx, on top of what SetAxisDefaults set. The id
// and the delete flag go back to the plot area, which uses them to link series; visibility is not
// decided here.
void TsSpreadOOXMLChartReader::ReadChartAxis(TDOMNode ANode, TsChart* AChart, TsChartAxis& AAxis,
                                             int64_t& AAxisID, bool& ADelete) {
  // The flag is cleared first, so an element without c:delete counts as an axis that is kept.
  ADelete = false;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    const std::string val = Val(node);
    if (Is(node, "c:axId")) {
      int64_t id = 0;
      if (TryInt64(val, id) && id >= 0) AAxisID = id;
    } else if (Is(node, "c:delete")) {
      if (val == "1") ADelete = true;
    } else if (Is(node, "c:axPos")) {
      if (val == "l")
        AAxis.Alignment = caaLeft;
      else if (val == "t")
        AAxis.Alignment = caaTop;
      else if (val == "r")
        AAxis.Alignment = caaRight;
      else if (val == "b")
        AAxis.Alignment = caaBottom;
    } else if (Is(node, "c:scaling")) {
      ReadChartAxisScaling(node, AAxis);
    } else if (Is(node, "c:majorGridlines") || Is(node, "c:minorGridlines")) {
      TsChartLine& grid = Is(node, "c:majorGridlines") ? AAxis.MajorGridLines : AAxis.MinorGridLines;
      if (const TDOMNode spPr = node.child("c:spPr")) ReadChartLine(spPr, AChart, &grid);
    } else if (Is(node, "c:title")) {
      ReadChartTitle(node, AChart, AAxis.Title);
    } else if (Is(node, "c:numFmt")) {
      const std::string code = GetAttrValue(node, "formatCode");
      // These two codes stand for the short date of the workbook's own settings. They must be
      // tested before the general date check, which would otherwise store them literally and make
      // this a date axis.
      if (code == "m/d/yyyy" || code == "mm/dd/yyyy") {
        AAxis.LabelFormat = FOOXMLReader.Workbook()->FormatSettings().ShortDateFormat;
      } else if (IsDateTimeFormatString(code)) {
        AAxis.DateTimeAxis = true;
        AAxis.DateTimeLabelFormat = code;
      } else if (code != "General") {
        AAxis.LabelFormat = code;
      } else {
        // "General" means no particular format, which the model expresses with an empty string.
        AAxis.LabelFormat.clear();
      }
    } else if (Is(node, "c:majorTickMark")) {
      AAxis.MajorTicks = ReadChartAxisTickMarks(node);
    } else if (Is(node, "c:minorTickMark")) {
      AAxis.MinorTicks = ReadChartAxisTickMarks(node);
    } else if (Is(node, "c:spPr")) {
      // Only the line of the shape properties is read; an axis has no area to fill.
      ReadChartLine(node, AChart, &AAxis.AxisLine);
    } else if (Is(node, "c:majorUnit")) {
      double value = 0;
      // The automatic interval is switched off only for a number that converts, so an unusable
      // value leaves the axis automatic.
      if (TryFloat(val, value)) {
        AAxis.AutomaticMajorInterval = false;
        AAxis.SetMajorInterval(static_cast<float>(value));
      }
    } else if (Is(node, "c:minorUnit")) {
      double value = 0;
      if (TryFloat(val, value)) {
        AAxis.AutomaticMinorInterval = false;
        AAxis.SetMinorInterval(static_cast<float>(value));
      }
    } else if (Is(node, "c:txPr")) {
      float angle = 0;
      ReadChartTextProps(node, AAxis.LabelFont, angle);
      // The marker for the default rotation, -60000000, comes back from ReadChartTextProps as
      // exactly 1000 degrees and must become 0, not a real angle.
      AAxis.LabelRotation = angle == kDefaultRotationDegrees ? 0 : angle;
    } else if (Is(node, "c:tickLblPos")) {
      AAxis.ShowLabels = val != "none";
    } else if (Is(node, "c:crosses")) {
      if (val == "min" || val == "autoZero")
        AAxis.Position = capStart;
      else if (val == "max")
        AAxis.Position = capEnd;
    } else if (Is(node, "c:crossesAt")) {
      double value = 0;
      // A numeric crossing needs both fields: the mode that says a value counts, and the value
      // itself.
      if (TryFloat(val, value)) {
        AAxis.Position = capValue;
        AAxis.PositionValue = static_cast<float>(value);
      }
    }
  }
}

// Limits are set only from numbers that convert, so a missing or unusable c:min or c:max leaves
// that end of the axis as it was.
void TsSpreadOOXMLChartReader::ReadChartAxisScaling(TDOMNode ANode, TsChartAxis& AAxis) {
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    const std::string val = Val(node);
    double value = 0;
    if (Is(node, "c:orientation")) {
      // Only "maxMin" reverses the axis; any other value gives the normal direction.
      AAxis.Inverted = val == "maxMin";
    } else if (Is(node, "c:max")) {
      if (TryFloat(val, value)) AAxis.SetMax(value);
    } else if (Is(node, "c:min")) {
      if (TryFloat(val, value)) AAxis.SetMin(value);
    } else if (Is(node, "c:logBase")) {
      if (TryFloat(val, value)) {
        // The file has no separate switch for a logarithmic axis: a usable c:logBase is what turns
        // it on.
        AAxis.Logarithmic = true;
        AAxis.LogBase = value;
      }
    }
  }
}

// The result is a set, so "cross" is expressed as inside and outside together, and "none" or an
// unknown value as the empty set.
TsChartAxisTicks TsSpreadOOXMLChartReader::ReadChartAxisTickMarks(TDOMNode ANode) {
  const std::string val = Val(ANode);
  if (val == "in") return {catInside};
  if (val == "out") return {catOutside};
  if (val == "cross") return {catInside, catOutside};
  return {};
}

void TsSpreadOOXMLChartReader::ReadChartLegend(TDOMNode ANode, TsChartLegend& ALegend) {
  // ReadChartElement has hidden the legend beforehand; the presence of the element is enough to
  // show it, even without children.
  ALegend.SetVisible(true);
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    const std::string val = Val(node);
    if (Is(node, "c:legendPos")) {
      if (val == "r")
        ALegend.Position = legRight;
      else if (val == "t")
        ALegend.Position = legTop;
      else if (val == "b")
        ALegend.Position = legBottom;
      else if (val == "l")
        ALegend.Position = legLeft;
    } else if (Is(node, "c:overlay")) {
      ALegend.CanOverlapPlotArea = val == "1";
    } else if (Is(node, "c:spPr")) {
      ReadChartFillAndLine(node, ALegend.Chart(), ALegend.Background.get(), ALegend.Border.get());
    } else if (Is(node, "c:txPr")) {
      // The legend takes only the font; the angle is needed for the call and then dropped.
      float angle = 0;
      ReadChartTextProps(node, ALegend.Font, angle);
    }
  }
}

// Serves the chart title as well as the axis titles. An axis keeps a flag for default rotation
// beside the angle, so the method first has to find out whose title it got.
void TsSpreadOOXMLChartReader::ReadChartTitle(TDOMNode ANode, TsChart* AChart, TsChartText& AText) {
  TsChartAxis* axis = nullptr;
  for (TsChartAxis* candidate : {&AChart->XAxis, &AChart->YAxis, &AChart->X2Axis, &AChart->Y2Axis})
    if (&candidate->Title == &AText) {
      axis = candidate;
      break;
    }
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "c:tx")) {
      // A title without c:rich gives an empty node here, so the loop does not run and caption and
      // rotation stay as they were.
      for (TDOMNode part = node.child("c:rich").first_child(); part; part = part.next_sibling()) {
        int32_t rot = 0;
        if (Is(part, "a:bodyPr") && TryRotation(part, rot)) {
          if (!axis) {
            AText.RotationAngle = rot == 1000 || rot == 0 ? 0 : static_cast<float>(-rot / kDrawingMLDegree);
          } else if (rot == 1000) {
            axis->DefaultTitleRotation = true;
          } else {
            // The sign changes because the file counts clockwise and the model counter-clockwise:
            // -5400000 gives 90 degrees, text that reads upwards.
            AText.RotationAngle = rot == 0 ? 0 : static_cast<float>(-rot / kDrawingMLDegree);
            // An angle given in the file ends the default that SetAxisDefaults had switched on.
            axis->DefaultTitleRotation = false;
          }
        } else if (Is(part, "a:p")) {
          // A paragraph is split into runs wherever its formatting changes, so their texts are
          // joined without a separator: "Sales " and "2024" give "Sales 2024".
          std::string caption;
          for (TDOMNode item = part.first_child(); item; item = item.next_sibling()) {
            if (Is(item, "a:pPr"))
              ReadChartFont(item.child("a:defRPr"), AText.Font);
            else if (Is(item, "a:r"))
              caption += GetNodeTextContent(item.child("a:t"));
          }
          AText.Caption = caption;
        }
      }
    } else if (Is(node, "c:spPr")) {
      ReadChartFillAndLine(node, AChart, AText.Background.get(), AText.Border.get());
    }
  }
}

// The file gives positions as fractions of the chart's size, so the size is first converted from
// the workbook's units to millimetres. In a chart 120 mm wide, an x of 0.25 gives 30 mm.
void TsSpreadOOXMLChartReader::ReadChartManualLayout(TDOMNode ANode, TsChart* AChart, double& ALeft,
                                                     double& ATop) {
  const TDOMNode layout = ANode.child("c:manualLayout");
  if (!layout) return;
  const TsWorkbook& book = *FOOXMLReader.Workbook();
  const double width = book.ConvertUnits(AChart->Width, book.Units(), suMillimeters);
  const double height = book.ConvertUnits(AChart->Height, book.Units(), suMillimeters);
  // Only a place from the chart's edge says where the element stands; the
  // default mode, "factor", moves it from a place only a renderer knows.
  const auto place = [&](const char* AMode, const char* AValue, double ASize, double& ATarget) {
    double fraction = 0;
    // Each direction is judged on its own: x may be usable while y has another mode or no number,
    // and then only ALeft changes.
    if (Val(layout.child(AMode)) == "edge" && TryFloat(Val(layout.child(AValue)), fraction))
      ATarget = fraction * ASize;
  };
  place("c:xMode", "c:x", width, ALeft);
  place("c:yMode", "c:y", height, ATop);
}

void TsSpreadOOXMLChartReader::ReadChartTextProps(TDOMNode ANode, TsFont& AFont, float& AAngle) {
  // The angle is set before any return, so the caller gets 0 even for another element or one
  // without a rotation.
  AAngle = 0;
  if (!Is(ANode, "c:txPr")) return;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    int32_t rot = 0;
    if (Is(node, "a:bodyPr")) {
      // Turned to counter-clockwise here, so 2700000 in the file gives -45. The marker for default
      // rotation is passed on as 1000, and the caller has to deal with it.
      if (TryRotation(node, rot)) AAngle = static_cast<float>(-rot / kDrawingMLDegree);
    } else if (Is(node, "a:p")) {
      if (const TDOMNode defRPr = node.child("a:pPr").child("a:defRPr")) ReadChartFont(defRPr, AFont);
    }
  }
}

void TsSpreadOOXMLChartReader::ReadChartFont(TDOMNode ANode, TsFont& AFont) {
  // Callers pass the result of a child lookup without testing it; an element that is not there
  // ends here and leaves the font alone.
  if (!Is(ANode, "a:defRPr") && !Is(ANode, "a:rPr")) return;
  int32_t size = 0;
  // The size is in hundredths of a point: 1050 gives 10.5.
  if (TryInt(GetAttrValue(ANode, "sz"), size)) AFont.Size = static_cast<float>(size / 100.0);
  // A style the element does not name stays as the font had it: a title's
  // font starts bold, and b="0" makes it plain.
  const auto style = [&](const char* AAttr, TsFontStyle AStyle,
                         std::initializer_list<std::string_view> AOff) {
    if (!HasAttr(ANode, AAttr)) return;
    const std::string value = GetAttrValue(ANode, AAttr);
    // The off values are listed and everything else switches the style on, because underline and
    // strike have many kinds in the file, such as "sng" or "dbl", but only one in the model.
    if (std::find(AOff.begin(), AOff.end(), value) != AOff.end())
      AFont.Style.Exclude(AStyle);
    else
      AFont.Style.Include(AStyle);
  };
  style("b", fssBold, {"0", "false"});
  style("i", fssItalic, {"0", "false"});
  style("u", fssUnderline, {"0", "none"});
  style("strike", fssStrikeOut, {"noStrike"});
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    // Black is the base if the fill has no colour that can be read. Only the colour part is taken,
    // since the font field holds no transparency.
    if (Is(node, "a:solidFill"))
      AFont.Color = ReadChartColorOver(node.first_child(), ChartColor(0x000000)).Color;
    else if (Is(node, "a:latin") && HasAttr(node, "typeface"))
      AFont.FontName = GetAttrValue(node, "typeface");
  }
}

}  // namespace celvane
