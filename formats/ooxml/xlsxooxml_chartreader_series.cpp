// The series of a chart part: cell ranges, title cell, fill and line,
// markers, data labels, data-point styles, trend line and error bars.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/ooxml/xlsxooxml_chartreader.h"
#include "formats/ooxml/xlsxooxml_chartreader_values.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxstrings.h"
#include "model/chart/dozChartUtils.h"
#include "model/dozColors.h"
#include "model/numformat/dozNumFormat.h"
#include "model/roDadovedirad.h"

namespace celvane {

using namespace chartxml;

namespace {

// LF, CR LF and CR all become CR LF.
std::string CRLFLineBreaks(std::string_view AText) {
  std::string text;
  // The input's length is just a starting size: each lone CR or LF grows to two characters.
  text.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] == '\r') {
      // Steps over the LF of a CR LF pair, which would otherwise count as a second break. "a", CR,
      // LF, "b", LF, "c" therefore comes out with two breaks, not three.
      if (i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
      text += "\r\n";
    } else if (AText[i] == '\n') {
      text += "\r\n";
    } else {
      text += AText[i];
    }
  }
  return text;
}

// Words without an entry, auto and picture among them, become an asterisk. The word none does not
// belong here: ReadChartSeriesMarker handles it first by switching the symbols off.
TsChartSeriesSymbol SymbolOf(std::string_view AVal) {
  struct TEntry {
    std::string_view Name;
    TsChartSeriesSymbol Symbol;
  };
  static constexpr TEntry kSymbols[] = {
      {"square", cssRect},       {"circle", cssCircle}, {"diamond", cssDiamond},
      {"triangle", cssTriangle}, {"star", cssStar},     {"x", cssX},
      {"plus", cssPlus},         {"dash", cssDash},     {"dot", cssDot}};
  for (const TEntry& e : kSymbols)
    if (e.Name == AVal) return e.Symbol;
  return cssAsterisk;
}

// Positions without an entry, such as bestFit, fall back to lpDefault.
TsChartLabelPosition LabelPositionOf(std::string_view AVal) {
  struct TEntry {
    std::string_view Name;
    TsChartLabelPosition Position;
  };
  static constexpr TEntry kPositions[] = {
      {"ctr", lpCenter}, {"inBase", lpNearOrigin}, {"inEnd", lpInside}, {"outEnd", lpOutside},
      {"l", lpLeft},     {"r", lpRight},           {"t", lpAbove},      {"b", lpBelow}};
  for (const TEntry& e : kPositions)
    if (e.Name == AVal) return e.Position;
  return lpDefault;
}

// A missing or unknown shape gives a plain rectangle.
TsChartLabelCalloutShape CalloutShapeOf(std::string_view AVal) {
  struct TEntry {
    std::string_view Name;
    TsChartLabelCalloutShape Shape;
  };
  static constexpr TEntry kShapes[] = {{"rect", lcsRectangle},
                                       {"roundRect", lcsRoundRect},
                                       {"ellipse", lcsEllipse},
                                       {"rightArrowCallout", lcsRightArrow},
                                       {"downArrowCallout", lcsDownArrow},
                                       {"leftArrowCallout", lcsLeftArrow},
                                       {"upArrowCallout", lcsUpArrow},
                                       {"wedgeRectCallout", lcsRectangleWedge},
                                       {"wedgeRoundRectCallout", lcsRoundRectWedge},
                                       {"wedgeEllipseCallout", lcsEllipseWedge}};
  for (const TEntry& e : kShapes)
    if (e.Name == AVal) return e.Shape;
  return lcsRectangle;
}

}  // namespace

// Walks the children of a c:ser once and passes each to its reader. What depends on more than one
// child, namely smoothing, the label format and hidden lines, is kept in locals and settled after
// the loop, so it does not depend on the order of the elements.
void TsSpreadOOXMLChartReader::ReadChartSeriesProps(TDOMNode ANode, TsChartSeries* ASeries) {
  TsChart* chart = ASeries->Chart();
  // Null for series that are not line-like; markers, smoothing and hidden lines are skipped for
  // those.
  auto* lineSeries = dynamic_cast<TsCustomLineSeries*>(ASeries);
  bool smooth = false;
  // The format of the cells, for labels without a format of their own.
  std::string valueFormat;
  bool lineHidden = false;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "c:order")) {
      TryInt(Val(node), ASeries->Index);
    } else if (Is(node, "c:tx")) {
      ReadChartSeriesTitle(node, ASeries);
    } else if (Is(node, "c:cat")) {
      std::string formatCode;
      ReadChartSeriesRange(node, ASeries->LabelRange, formatCode);
      TsChartAxis* axis = ASeries->GetXAxis();
      // On a date axis the categories also serve as x values. The copy has to follow the call that
      // fills LabelRange.
      if (axis->DateTimeAxis) ASeries->XRange.CopyFrom(&ASeries->LabelRange);
      // The axis takes the cells' format just where it has none yet, so a format it already has,
      // for instance from an earlier series on the same axis, is kept. Date formats and other
      // formats go to separate fields.
      if (IsDateTimeFormatString(formatCode)) {
        if (axis->DateTimeLabelFormat.empty()) axis->DateTimeLabelFormat = formatCode;
      } else if (axis->LabelFormat.empty()) {
        axis->LabelFormat = formatCode;
      }
    } else if (Is(node, "c:xVal")) {
      std::string formatCode;
      ReadChartSeriesRange(node, ASeries->XRange, formatCode);
    } else if (Is(node, "c:val") || Is(node, "c:yVal")) {
      // Once the y range is filled, later value elements are ignored, and valueFormat stays with
      // the range it came from.
      if (!ASeries->YRange.IsEmpty()) continue;
      ReadChartSeriesRange(node, ASeries->YRange, valueFormat);
    } else if (Is(node, "c:bubbleSize")) {
      // SizeRange is null for series without bubble sizes, and the element is then ignored.
      if (TsChartRange* sizes = ASeries->SizeRange()) {
        std::string formatCode;
        ReadChartSeriesRange(node, *sizes, formatCode);
      }
    } else if (Is(node, "c:spPr")) {
      ReadChartFillAndLine(node, chart, &ASeries->Fill, &ASeries->Line);
      // In pugixml a child of a null node is again null, so a c:spPr without a:ln simply gives
      // false. The flag is needed in addition to the hidden line itself because ShowLines is
      // decided at the end.
      lineHidden = !node.child("a:ln").child("a:noFill").empty();
    } else if (Is(node, "c:marker")) {
      if (lineSeries) ReadChartSeriesMarker(node, lineSeries);
    } else if (Is(node, "c:dLbls")) {
      ReadChartSeriesLabels(node, ASeries);
    } else if (Is(node, "c:dPt")) {
      ReadChartDataPointStyle(node, ASeries);
    } else if (Is(node, "c:trendline")) {
      ReadChartSeriesTrendline(node, ASeries);
    } else if (Is(node, "c:errBars")) {
      ReadChartSeriesErrorBars(node, ASeries);
    } else if (Is(node, "c:smooth")) {
      // A c:smooth without val turns smoothing on, which matches the default of the schema.
      smooth = Val(node) != "0";
    }
  }
  if (lineSeries && smooth) lineSeries->Interpolation = ciCubicSpline;
  // A format from c:dLbls takes precedence. The cells' format steps in here because c:dLbls may
  // come before or after the values.
  if (ASeries->LabelFormat.empty()) ASeries->LabelFormat = valueFormat;
  // Lines whose line the file hides show only their symbols.
  if (lineSeries && lineHidden && lineSeries->DrawnAsLine()) lineSeries->ShowLines = false;
}

// Takes the cell range from c:f and the number format from c:numCache of a reference. Cached
// values are not read, and children other than c:strRef and c:numRef, such as literal numbers, are
// skipped.
void TsSpreadOOXMLChartReader::ReadChartSeriesRange(TDOMNode ANode, TsChartRange& ARange,
                                                    std::string& AFormatCode) {
  // Cleared first so that a reference without a number cache, such as one to text cells, gives an
  // empty format and not one left from an earlier call.
  AFormatCode.clear();
  for (TDOMNode ref = ANode.first_child(); ref; ref = ref.next_sibling()) {
    if (!Is(ref, "c:strRef") && !Is(ref, "c:numRef")) continue;
    for (TDOMNode node = ref.first_child(); node; node = node.next_sibling()) {
      if (Is(node, "c:f"))
        ChartRangeFromText(GetNodeTextContent(node), ARange);
      else if (Is(node, "c:numCache"))
        if (const TDOMNode code = node.child("c:formatCode")) AFormatCode = GetNodeTextContent(code);
    }
  }
}

// Looks for the cell that holds the series title and stops at the first reference that can be
// parsed. A title written as literal text has no c:strRef and does not set TitleAddr.
void TsSpreadOOXMLChartReader::ReadChartSeriesTitle(TDOMNode ANode, TsChartSeries* ASeries) {
  for (TDOMNode ref = ANode.first_child(); ref; ref = ref.next_sibling()) {
    if (!Is(ref, "c:strRef")) continue;
    if (ChartCellAddrFromText(GetNodeTextContent(ref.child("c:f")), ASeries->TitleAddr)) return;
  }
}

void TsSpreadOOXMLChartReader::ReadChartSeriesMarker(TDOMNode ANode, TsCustomLineSeries* ASeries) {
  // The presence of c:marker is enough to show symbols; c:symbol with none takes that back below.
  ASeries->ShowSymbols = true;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "c:symbol")) {
      const std::string val = Val(node);
      if (val == "none")
        ASeries->ShowSymbols = false;
      else
        ASeries->Symbol = SymbolOf(val);
    } else if (Is(node, "c:size")) {
      int32_t points = 0;
      // One size in points serves for both sides: 7 points make a symbol about 2.47 mm wide and
      // high.
      if (TryInt(Val(node), points)) ASeries->SymbolWidth = ASeries->SymbolHeight = PtsToMM(points);
    } else if (Is(node, "c:spPr")) {
      ReadChartFillAndLine(node, ASeries->Chart(), &ASeries->SymbolFill, &ASeries->SymbolBorder);
    }
  }
}

// Reads the labels of the whole series: format, box, font, position, separator, callout shape and
// the parts of the text to show. Elements without a branch of their own are compared with the flag
// table.
void TsSpreadOOXMLChartReader::ReadChartSeriesLabels(TDOMNode ANode, TsChartSeries* ASeries) {
  struct TFlag {
    std::string_view Name;
    TsChartDataLabel Label;
  };
  // c:showVal and c:showBubbleSize share cdlValue, so either one switches the value on.
  static constexpr TFlag kFlags[] = {{"c:showLegendKey", cdlSymbol},       {"c:showVal", cdlValue},
                                     {"c:showCatName", cdlCategory},       {"c:showSerName", cdlSeriesName},
                                     {"c:showPercent", cdlPercentage},     {"c:showBubbleSize", cdlValue},
                                     {"c:showLeaderLines", cdlLeaderLines}};
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "c:numFmt")) {
      // Checked for presence so that a c:numFmt without the attribute does not wipe the format. A
      // format set here also stops ReadChartSeriesProps from using that of the cells.
      if (HasAttr(node, "formatCode")) ASeries->LabelFormat = GetAttrValue(node, "formatCode");
    } else if (Is(node, "c:spPr")) {
      ReadChartFillAndLine(node, ASeries->Chart(), &ASeries->LabelBackground, &ASeries->LabelBorder);
    } else if (Is(node, "c:txPr")) {
      // The font comes from the default run properties of the first paragraph; further paragraphs
      // are not looked at.
      for (TDOMNode pPr = node.child("a:p").first_child(); pPr; pPr = pPr.next_sibling())
        if (Is(pPr, "a:pPr")) ReadChartFont(pPr.child("a:defRPr"), ASeries->LabelFont);
    } else if (Is(node, "c:dLblPos")) {
      ASeries->LabelPosition = LabelPositionOf(Val(node));
    } else if (Is(node, "c:separator")) {
      ASeries->LabelSeparator = CRLFLineBreaks(GetNodeTextContent(node));
    } else if (Is(node, "c:extLst")) {
      // The callout shape is an Office extension nested in c:extLst. Names are compared with their
      // prefix as written, so c15 has to appear literally.
      for (TDOMNode ext = node.first_child(); ext; ext = ext.next_sibling()) {
        if (!Is(ext, "c:ext")) continue;
        for (TDOMNode shape = ext.first_child(); shape; shape = shape.next_sibling())
          if (Is(shape, "c15:spPr"))
            if (const TDOMNode geometry = shape.child("a:prstGeom"))
              ASeries->LabelCalloutShape = CalloutShapeOf(GetAttrValue(geometry, "prst"));
      }
    } else {
      // Flags are added and not removed: a 0 leaves whatever DataLabels already contains.
      for (const TFlag& flag : kFlags)
        if (Is(node, flag.Name) && Val(node) == "1") ASeries->DataLabels.Include(flag.Label);
    }
  }
}

// Collects one c:dPt in locals and adds it to the series' point styles at the end, since the
// index, the formatting and the explosion come from separate children.
void TsSpreadOOXMLChartReader::ReadChartDataPointStyle(TDOMNode ANode, TsChartSeries* ASeries) {
  // A point takes from its series the fill and the line its c:spPr does not give.
  TsChartFill fill;
  TsChartLine line;
  bool hasFill = false, hasLine = false;
  int32_t index = 0, explosion = 0;
  bool hasIndex = false;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "c:idx")) {
      hasIndex = TryInt(Val(node), index);
    } else if (Is(node, "c:spPr")) {
      for (TDOMNode part = node.first_child(); part; part = part.next_sibling()) {
        // ReadChartFillAndLine does not report what it found, so the children are checked here as
        // well. A kind of fill added there must be added to this list too, or points would lose
        // it. a:noFill counts as given: such a point is meant to be empty and not to take the
        // series' fill.
        hasLine = hasLine || Is(part, "a:ln");
        hasFill = hasFill || Is(part, "a:noFill") || Is(part, "a:solidFill") || Is(part, "a:gradFill") ||
                  Is(part, "a:pattFill") || Is(part, "a:blipFill");
      }
      ReadChartFillAndLine(node, ASeries->Chart(), &fill, &line);
    } else if (Is(node, "c:explosion")) {
      if (!TryInt(Val(node), explosion)) explosion = 0;
    }
  }
  // Without a readable index the point cannot be placed and is dropped. Null stands for a fill or
  // line that was not given. The pointers lead to locals and are valid just during the call.
  if (hasIndex)
    ASeries->DataPointStyles.AddStyle(index, hasFill ? &fill : nullptr, hasLine ? &line : nullptr, explosion);
}

// Fills the series' trend line from c:trendline. Series that do not allow one ignore the element
// entirely.
void TsSpreadOOXMLChartReader::ReadChartSeriesTrendline(TDOMNode ANode, TsChartSeries* ASeries) {
  if (!ASeries->TrendlineAllowed) return;
  TsChartTrendline& trend = ASeries->Trendline;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    const std::string val = Val(node);
    if (Is(node, "c:name")) {
      trend.Title = GetNodeTextContent(node);
    } else if (Is(node, "c:spPr")) {
      ReadChartLine(node, ASeries->Chart(), &trend.Line);
    } else if (Is(node, "c:trendlineType")) {
      if (val == "linear")
        trend.TrendlineType = tltLinear;
      else if (val == "log")
        trend.TrendlineType = tltLogarithmic;
      else if (val == "exp")
        trend.TrendlineType = tltExponential;
      else if (val == "power")
        trend.TrendlineType = tltPower;
      else if (val == "poly")
        trend.TrendlineType = tltPolynomial;
      else if (val == "movingAvg")
        FOOXMLReader.Workbook()->AddErrorMsg(rsTrendlineMovingAverageNotSupported);
    } else if (Is(node, "c:order")) {
      TryInt(val, trend.PolynomialDegree);
    } else if (Is(node, "c:forward")) {
      TryFloat(val, trend.ExtrapolateForward);
    } else if (Is(node, "c:backward")) {
      TryFloat(val, trend.ExtrapolateBackward);
    } else if (Is(node, "c:intercept")) {
      // The intercept is forced just when its number parses, so a c:intercept of 0 does force the
      // line through the origin, while a broken value leaves it free.
      if (TryFloat(val, trend.YInterceptValue)) trend.ForceYIntercept = true;
    } else if (Is(node, "c:dispRSqr")) {
      if (val == "1") trend.DisplayRSquare = true;
    } else if (Is(node, "c:dispEq")) {
      if (val == "1") trend.DisplayEquation = true;
    } else if (Is(node, "c:trendlineLbl")) {
      TsTrendlineEquation& equation = trend.Equation;
      const TDOMNode numFmt = node.child("c:numFmt");
      if (HasAttr(numFmt, "formatCode")) equation.NumberFormat = GetAttrValue(numFmt, "formatCode");
      if (const TDOMNode spPr = node.child("c:spPr"))
        ReadChartFillAndLine(spPr, ASeries->Chart(), &equation.Fill, &equation.Border);
      // ReadChartTextProps also returns a rotation; the equation takes the font and drops the
      // angle.
      float angle = 0;
      ReadChartTextProps(node.child("c:txPr"), equation.Font, angle);
      ReadChartManualLayout(node.child("c:layout"), ASeries->Chart(), equation.Left, equation.Top);
    }
  }
}

// Works in two passes. The first finds the direction and the type, since the second must know
// which bars to fill and which sides the values are for, wherever those two elements stand.
void TsSpreadOOXMLChartReader::ReadChartSeriesErrorBars(TDOMNode ANode, TsChartSeries* ASeries) {
  // Without c:errDir the bars are the y bars, as charts other than x-y ones have them.
  TsChartErrorBars* bars = nullptr;
  std::string type;
  // Stops as soon as both are known; the first usable direction and the first non-empty type
  // count.
  for (TDOMNode node = ANode.first_child(); node && (!bars || type.empty()); node = node.next_sibling()) {
    if (Is(node, "c:errDir") && !bars) {
      const std::string dir = Val(node);
      if (dir == "x")
        bars = &ASeries->XErrorBars;
      else if (dir == "y")
        bars = &ASeries->YErrorBars;
    } else if (Is(node, "c:errBarType") && type.empty()) {
      type = Val(node);
    }
  }
  if (!bars) bars = &ASeries->YErrorBars;
  const bool both = type == "both", plus = type == "plus", minus = type == "minus";
  // Index 0 is the plus side and 1 the minus side. A type other than both, plus or minus shows
  // neither.
  bars->SetShow(0, both || plus);
  bars->SetShow(1, both || minus);
  TsWorkbook* book = FOOXMLReader.Workbook();
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "c:errValType")) {
      const std::string val = Val(node);
      if (val == "fixedVal") {
        bars->SetKind(cebkConstant);
      } else if (val == "percentage") {
        bars->SetKind(cebkPercentage);
      } else if (val == "cust") {
        // The values of custom bars come from the cell ranges that c:plus and c:minus give further
        // down.
        bars->SetKind(cebkCellRange);
      } else if (val == "stdDev") {
        // Bars by standard deviation or standard error have no kind in the model, so they are
        // hidden and a message is logged.
        bars->SetVisible(false);
        book->AddErrorMsg(rsErrorBarStdDevNotSupported);
      } else if (val == "stdErr") {
        bars->SetVisible(false);
        book->AddErrorMsg(rsErrorBarStdErrNotSupported);
      }
    } else if (Is(node, "c:val")) {
      double value = 0;
      if (!TryFloat(Val(node), value)) continue;
      // One number serves the sides that are shown: with type plus and a val of 5, ValuePos
      // becomes 5 and ValueNeg is unchanged.
      if (both || plus) bars->ValuePos = value;
      if (both || minus) bars->ValueNeg = value;
    } else if (Is(node, "c:plus") || Is(node, "c:minus")) {
      std::string formatCode;
      // The range reader insists on returning a format, which error bars have no use for.
      ReadChartSeriesRange(node, Is(node, "c:plus") ? bars->RangePos : bars->RangeNeg, formatCode);
    } else if (Is(node, "c:spPr")) {
      ReadChartLine(node, ASeries->Chart(), &bars->Line);
    } else if (Is(node, "c:noEndCap")) {
      // The element is a negation, so its value is turned round: 1 means no end caps.
      bars->ShowEndCap = Val(node) != "1";
    }
  }
}

}  // namespace celvane
