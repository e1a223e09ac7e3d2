// The chart part as a whole: chart space, chart element, the plot area with
// its axes, and the chart-type groups that make the series.
#include "formats/ooxml/xlsxooxml_chartreader.h"

#include <cmath>
#include <exception>
#include <functional>
#include <vector>

#include "formats/ooxml/xlsxooxml_chartreader_values.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxstrings.h"
#include "model/chart/dozChartUtils.h"
#include "model/chart/dozstrings_chart.h"
#include "model/roDadovedirad.h"
#include "runtime/ReadBudget.h"

namespace celvane {

using namespace chartxml;

// Builds a chart model from one chart part. ReadChartPart loads the XML and its relationships,
// asks the caller for the chart, then passes the elements down to ReadChartElement and
// ReadChartPlotArea. The plot area reads its axes before its chart-type groups, because the groups
// link series to axes through the ids that the axis pass stored. A group goes to the reader method
// in its kind's row; the pie and stock readers make their series themselves, the others share
// ReadChartGroupSeries. Axis ids and delete flags belong to the current chart, so they are reset
// for each part.
TsSpreadOOXMLChartReader::TsSpreadOOXMLChartReader(TsSpreadOOXMLReader& AReader)
    : TsBasicSpreadChartReader(&AReader), FOOXMLReader(AReader) {}

// The value -1 marks a slot without an axis. ReadChartAxis stores only ids from 0 up and
// ReadChartSeriesAxis looks up only such ids, so an unset slot never matches a c:axId.
void TsSpreadOOXMLChartReader::ResetAxisIDs() {
  FXAxisID = FYAxisID = FX2AxisID = FY2AxisID = -1;
  FXAxisDelete = FYAxisDelete = FX2AxisDelete = FY2AxisDelete = false;
}

// False has two meanings for the caller. Before AMakeChart has run, there is no chart; after a
// failure further down, the chart exists but its series have been cleared, while a title or legend
// read by then stays.
bool TsSpreadOOXMLChartReader::ReadChartPart(TStream& APackage, const std::function<TsChart*()>& AMakeChart,
                                             const std::string& APartName) {
  TsWorkbook* book = FOOXMLReader.Workbook();
  FChartPartName = APartName;
  // Relationships and axis ids of the previous part must go first: the same relationship ids and
  // axis ids can occur again in the next chart with another meaning.
  FChartRels.Clear();
  ResetAxisIDs();
  std::unique_ptr<TXMLDocument> doc;
  try {
    // A part that is no XML raises a message that names it.
    doc = FOOXMLReader.ReadPart(APartName);
    // Reading the relationships shares the try block with the part itself, so a reader error in
    // either one ends the call before a chart is made.
    if (doc) FOOXMLReader.ReadRels(MakeRelsPath(APartName), FChartRels);
  } catch (const ERoDadovediradReader& e) {
    book->AddErrorMsgFmt(rsChartPartLeftOut, e.what());
    return false;
  }
  // A null document without an exception is the other way to fail: it gets its own message, again
  // before AMakeChart is called.
  if (!doc) {
    book->AddErrorMsgFmt(rsNoChartPart, APartName);
    return false;
  }
  TsChart* chart = AMakeChart();
  if (!chart) return false;
  try {
    // The pictures come before the elements, so they are loaded by the time an image fill in the
    // chart space or below it is read.
    ReadChartImages(APackage, chart);
    for (TDOMNode node = doc->document_element().first_child(); node; node = node.next_sibling()) {
      if (Is(node, "c:chart"))
        ReadChartElement(node, chart);
      else if (Is(node, "c:spPr"))
        ReadChartFillAndLine(node, chart, chart->Background.get(), chart->Border.get());
    }
  } catch (const EReadMemoryExceeded&) {
    // The read as a whole is over its limit.
    throw;
  } catch (const std::exception& e) {
    // Series made before the failure may be half filled, so they are all dropped instead of being
    // left in the chart.
    chart->Series.Clear();
    book->AddErrorMsgFmt(rsChartPartUnreadable, APartName, e.what());
    FChartRels.Clear();
    return false;
  }
  FChartRels.Clear();
  return true;
}

void TsSpreadOOXMLChartReader::ReadChartElement(TDOMNode ANode, TsChart* AChart) {
  // A legend is shown only if the part has a c:legend; ReadChartLegend switches it on again.
  AChart->Legend.SetVisible(false);
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "c:title"))
      ReadChartTitle(node, AChart, AChart->Title);
    else if (Is(node, "c:plotArea"))
      ReadChartPlotArea(node, AChart);
    else if (Is(node, "c:legend"))
      ReadChartLegend(node, AChart->Legend);
  }
}

// Gives an axis its state for an absent element: hidden, without grid lines, with an unrotated
// label and an empty title. The axis becomes visible later, when ReadChartSeriesAxis finds a
// series that uses it, so an axis element alone does not show it.
void TsSpreadOOXMLChartReader::SetAxisDefaults(TsChartAxis& AAxis) {
  AAxis.Title.Caption.clear();
  AAxis.DefaultTitleRotation = true;
  AAxis.LabelRotation = 0;
  AAxis.SetVisible(false);
  AAxis.MajorGridLines.SetNoLine();
  AAxis.MinorGridLines.SetNoLine();
}

// Walks the children three times: first to learn whether a group has x and y values, then to read
// the axes, then to read the groups. The axis elements follow the groups in the file, but the axis
// slots depend on the kind of group and the series need the axis ids.
void TsSpreadOOXMLChartReader::ReadChartPlotArea(TDOMNode ANode, TsChart* AChart) {
  bool xy = false;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling())
    if (const TsOOXMLChartKind* kind = OOXMLChartKindOfGroup(node); kind && kind->Parts.Contains(ckpXYValues))
      xy = true;

  TsChartFillElement& plot = AChart->PlotArea;
  // The fill must exist before a c:spPr is read into it. White is what remains if the file gives
  // no fill of its own.
  if (!plot.Background) plot.Background = std::make_unique<TsChartFill>();
  plot.Background->SetSolid(ChartColor(0xFFFFFF));
  // This has to run before the axis pass, since it would wipe out what ReadChartAxis reads.
  for (TsChartAxis* axis : {&AChart->XAxis, &AChart->YAxis, &AChart->X2Axis, &AChart->Y2Axis})
    SetAxisDefaults(*axis);

  // Ties a model axis to the two reader fields that hold its id and its delete flag, so that one
  // call can fill all three.
  struct TAxisSlot {
    TsChartAxis* Axis;
    int64_t* ID;
    bool* Delete;
  };
  const TAxisSlot x{&AChart->XAxis, &FXAxisID, &FXAxisDelete};
  const TAxisSlot y{&AChart->YAxis, &FYAxisID, &FYAxisDelete};
  const TAxisSlot x2{&AChart->X2Axis, &FX2AxisID, &FX2AxisDelete};
  const TAxisSlot y2{&AChart->Y2Axis, &FY2AxisID, &FY2AxisDelete};
  const std::vector<TAxisSlot> catSlots{x, x2};
  // Value axes are assigned by their order in the file. With x and y values both directions are
  // c:valAx, so the first is x, the second y, the third y2 and the fourth x2. Otherwise x comes
  // from a category or date axis, and the value axes are y, then y2.
  const std::vector<TAxisSlot> valSlots =
      xy ? std::vector<TAxisSlot>{x, y, y2, x2} : std::vector<TAxisSlot>{y, y2};
  size_t catCount = 0, dateCount = 0, valCount = 0;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    const TAxisSlot* slot = nullptr;
    const bool date = Is(node, "c:dateAx");
    if (Is(node, "c:catAx")) {
      // The counter goes up even when no slot is left, so a third category axis leaves slot null
      // and is skipped.
      if (catCount < catSlots.size()) slot = &catSlots[catCount];
      ++catCount;
    } else if (date) {
      if (dateCount < catSlots.size()) slot = &catSlots[dateCount];
      ++dateCount;
    } else if (Is(node, "c:valAx")) {
      if (valCount < valSlots.size()) slot = &valSlots[valCount];
      ++valCount;
    } else if (Is(node, "c:spPr")) {
      ReadChartFillAndLine(node, AChart, plot.Background.get(), plot.Border.get());
    }
    if (!slot) continue;
    ReadChartAxis(node, AChart, *slot->Axis, *slot->ID, *slot->Delete);
    if (date) {
      slot->Axis->DateTimeAxis = true;
      // The fallback applies only if the axis had no date format in its c:numFmt, which
      // ReadChartAxis has stored by now.
      if (slot->Axis->DateTimeLabelFormat.empty()) slot->Axis->DateTimeLabelFormat = "yyyy-mm";
    }
  }

  // A deleted secondary axis stands for the primary one: its series stay there.
  if (FX2AxisDelete) {
    // Taking over the primary id means that the deleted axis's own id matches no slot any more. A
    // c:axId with that id then leaves the series' link as it was, and ReadChartSeriesAxis does not
    // show the deleted axis.
    FX2AxisID = FXAxisID;
    AChart->X2Axis.SetVisible(false);
  }
  if (FY2AxisDelete) {
    FY2AxisID = FYAxisID;
    AChart->Y2Axis.SetVisible(false);
  }
  // An x axis on the left means a chart with swapped directions. The model expresses this with
  // RotatedAxes, so the four axes return to their unrotated sides. A bar group read afterwards can
  // still set the flag from its c:barDir.
  if (AChart->XAxis.Alignment == caaLeft) {
    AChart->XAxis.Alignment = caaBottom;
    AChart->YAxis.Alignment = caaLeft;
    AChart->X2Axis.Alignment = caaTop;
    AChart->Y2Axis.Alignment = caaRight;
    AChart->RotatedAxes = true;
  }

  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (const TsOOXMLChartKind* kind = OOXMLChartKindOfGroup(node)) {
      // The model has no 3-D view: such a group is read as the flat one of its kind.
      if (!kind->Flat3DElement.empty() && Is(node, kind->Flat3DElement) && !FReported3D) {
        // The flag is kept across charts, so the message is logged once per reader, however many
        // 3-D groups follow.
        FReported3D = true;
        FOOXMLReader.Workbook()->AddErrorMsg(rs3DChartsReadFlat);
      }
      (this->*kind->ReadGroup)(node, AChart, *kind);
    } else if (Is(node, "c:spPr")) {
      ReadChartFillAndLine(node, AChart, plot.Background.get(), plot.Border.get());
    }
  }
}

// Runs before ReadChartSeriesProps, so these values last only where the c:ser says nothing else.
// The colour depends on the series' index, which gives neighbouring series different defaults.
void TsSpreadOOXMLChartReader::SetSeriesDefaults(TsChartSeries* ASeries) {
  ASeries->Fill.SetSolid(DefaultSeriesChartColor(ASeries->Index));
  ASeries->Line.SetNoLine();
}

// Works in two passes so that the last series is known when the axis ids are applied. Without a
// c:ser it returns nil and the axis ids have no effect, which callers use to skip the settings of
// an empty group.
TsChartSeries* TsSpreadOOXMLChartReader::ReadChartGroupSeries(TDOMNode ANode, TsChart* AChart,
                                                              TsChartSeriesClass ACreate, bool ADefaults) {
  TsChartSeries* last = nullptr;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (!Is(node, "c:ser")) continue;
    last = ACreate(AChart);
    if (ADefaults) SetSeriesDefaults(last);
    ReadChartSeriesProps(node, last);
  }
  // The axes of a group follow its series; they link the last one.
  if (last)
    for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling())
      if (Is(node, "c:axId")) ReadChartSeriesAxis(node, last);
  return last;
}

// Only the two stacked values change the mode; any other value leaves what the chart had.
void TsSpreadOOXMLChartReader::ReadChartGrouping(TDOMNode ANode, TsChart* AChart) {
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (!Is(node, "c:grouping")) continue;
    const std::string val = Val(node);
    if (val == "stacked")
      AChart->StackMode = csmStacked;
    else if (val == "percentStacked")
      AChart->StackMode = csmPercentStacked;
  }
}

void TsSpreadOOXMLChartReader::ReadChartAreaSeries(TDOMNode ANode, TsChart* AChart,
                                                   const TsOOXMLChartKind& AKind) {
  ReadChartGrouping(ANode, AChart);
  ReadChartGroupSeries(ANode, AChart, AKind.CreateSeries, true);
}

void TsSpreadOOXMLChartReader::ReadChartBarSeries(TDOMNode ANode, TsChart* AChart,
                                                  const TsOOXMLChartKind& AKind) {
  ReadChartGrouping(ANode, AChart);
  // The direction belongs to the whole chart, not to a series, and is applied even if the group
  // has none. It replaces what the plot area concluded from the side of the x axis.
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (!Is(node, "c:barDir")) continue;
    const std::string val = Val(node);
    if (val == "col")
      AChart->RotatedAxes = false;
    else if (val == "bar")
      AChart->RotatedAxes = true;
  }
  // Gap and overlap are chart-wide too, but a group without series must not change them.
  if (!ReadChartGroupSeries(ANode, AChart, AKind.CreateSeries, true)) return;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "c:gapWidth"))
      TryRoundedInt(Val(node), AChart->BarGapWidthPercent);
    else if (Is(node, "c:overlap"))
      TryRoundedInt(Val(node), AChart->BarOverlapPercent);
  }
}

void TsSpreadOOXMLChartReader::ReadChartBubbleSeries(TDOMNode ANode, TsChart* AChart,
                                                     const TsOOXMLChartKind& AKind) {
  int32_t scale = 100;
  bool width = false;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "c:bubbleScale")) {
      // A value that does not convert gives the full size of 100 percent, whatever the failed
      // conversion left in scale.
      if (!TryInt(Val(node), scale)) scale = 100;
    } else if (Is(node, "c:sizeRepresents")) {
      width = Val(node) == "w";
    }
  }
  // The bubble row's CreateSeries makes TsBubbleSeries.
  auto* last = static_cast<TsBubbleSeries*>(ReadChartGroupSeries(ANode, AChart, AKind.CreateSeries, true));
  if (!last) return;
  // The file counts in percent and the model in factors: 50 becomes 0.5. Scale and size mode go to
  // the last series of the group only.
  last->BubbleScale = scale / 100.0;
  last->BubbleSizeMode = width ? 0 : 1;
}

void TsSpreadOOXMLChartReader::ReadChartLineSeries(TDOMNode ANode, TsChart* AChart,
                                                   const TsOOXMLChartKind& AKind) {
  ReadChartGrouping(ANode, AChart);
  // The group's own smoothing is the chart's; each series may have one of its own.
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling())
    if (Is(node, "c:smooth") && Val(node) != "0") AChart->Interpolation = ciCubicSpline;
  ReadChartGroupSeries(ANode, AChart, AKind.CreateSeries, true);
}

void TsSpreadOOXMLChartReader::ReadChartPieSeries(TDOMNode ANode, TsChart* AChart,
                                                  const TsOOXMLChartKind& AKind) {
  // Pie and ring share this reader; only the ring takes a hole size, 50 percent if the file gives
  // none.
  const bool doughnut = AKind.Kind == ctRing;
  // The start is 12 o'clock, which is 90 degrees in the model's way of counting, for a file
  // without c:firstSliceAng.
  double startAngle = 90;
  int32_t holeSize = 50;
  TsPieSeries* last = nullptr;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "c:ser")) {
      // The pie and ring rows' CreateSeries make TsPieSeries.
      last = static_cast<TsPieSeries*>(AKind.CreateSeries(AChart));
      ReadChartSeriesProps(node, last);
    } else if (Is(node, "c:firstSliceAng")) {
      int32_t angle = 0;
      // The minus turns the direction round: 0 in the file gives 90, 90 gives 0, and 270 gives
      // -180, which NormalizeAngle brings into range below.
      if (TryRoundedInt(Val(node), angle)) startAngle = 90 - angle;
    } else if (Is(node, "c:holeSize") && doughnut) {
      TryRoundedInt(Val(node), holeSize);
    }
  }
  // Angle and hole size are applied after the loop, because their elements follow the c:ser
  // elements that make the series.
  if (!last) return;
  // Clockwise from the top in the file, counter-clockwise from 3 o'clock in the model.
  last->StartAngle = static_cast<int32_t>(NormalizeAngle(startAngle));
  if (doughnut) last->InnerRadiusPercent = holeSize;
}

void TsSpreadOOXMLChartReader::ReadChartRadarSeries(TDOMNode ANode, TsChart* AChart,
                                                    const TsOOXMLChartKind& /*AKind*/) {
  // The style must be known before any series is made, since it decides which of the two rows
  // supplies CreateSeries. The row passed in is therefore not used.
  bool filled = false;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling())
    if (Is(node, "c:radarStyle") && Val(node) == "filled") filled = true;
  ReadChartGroupSeries(ANode, AChart, OOXMLChartKindOf(filled ? ctFilledRadar : ctRadar)->CreateSeries, true);
}

void TsSpreadOOXMLChartReader::ReadChartScatterSeries(TDOMNode ANode, TsChart* AChart,
                                                      const TsOOXMLChartKind& AKind) {
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling())
    if (Is(node, "c:scatterStyle") && Val(node).starts_with("smooth")) AChart->Interpolation = ciCubicSpline;
  ReadChartGroupSeries(ANode, AChart, AKind.CreateSeries, true);
}

// Folds the c:ser elements of the group into one series in three steps: ranges first, then the
// common properties, then lines, bars and axes of the group.
void TsSpreadOOXMLChartReader::ReadChartStockSeries(TDOMNode ANode, TsChart* AChart,
                                                    const TsOOXMLChartKind& AKind) {
  // The stock row's CreateSeries makes TsStockSeries.
  auto* series = static_cast<TsStockSeries*>(AKind.CreateSeries(AChart));

  std::vector<TDOMNode> sers;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling())
    if (Is(node, "c:ser")) sers.push_back(node);
  // From the last series back: close, low, high, open.
  TsChartRange* ranges[] = {&series->YRange, &series->LowRange, &series->HighRange, &series->OpenRange};
  // Going backwards makes the close range the first to fill, whether or not there are open values.
  // Three series fill close, low and high and leave OpenRange empty; a fourth, the first in the
  // file, reaches OpenRange and turns the series into a candlestick.
  for (auto it = sers.rbegin(); it != sers.rend(); ++it) {
    for (TDOMNode node = it->first_child(); node; node = node.next_sibling()) {
      if (!Is(node, "c:val")) continue;
      for (TsChartRange* range : ranges) {
        // A range that is already filled belongs to a later series, so the search moves on to the
        // next one; the break then keeps one c:val from filling several ranges.
        if (!range->IsEmpty()) continue;
        std::string formatCode;
        ReadChartSeriesRange(node, *range, formatCode);
        if (range == &series->OpenRange) series->CandleStick = true;
        break;
      }
    }
  }
  // The parts are lines that the chart does not draw: their hidden lines are
  // not the series' line, which a high-low-close chart draws as the close ticks.
  const TsChartLine line = series->Line;
  for (TDOMNode ser : sers) ReadChartSeriesProps(ser, series);
  series->Line = line;
  // Without open values the close ticks take their line from the marker of the last c:ser, which
  // is the close series.
  if (!series->CandleStick && !sers.empty())
    ReadChartLine(sers.back().child("c:marker").child("c:spPr"), AChart, &series->Line);

  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "c:hiLowLines"))
      ReadChartLine(node.child("c:spPr"), AChart, &series->RangeLine);
    else if (Is(node, "c:upDownBars"))
      ReadChartStockUpDownBars(node, series);
    else if (Is(node, "c:axId"))
      ReadChartSeriesAxis(node, series);
  }
}

void TsSpreadOOXMLChartReader::ReadChartStockUpDownBars(TDOMNode ANode, TsStockSeries* ASeries) {
  TsChart* chart = ASeries->Chart();
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "c:gapWidth")) {
      double gap = 0;
      // The gap is a percentage of the bar width, the model wants the bar's share of the whole
      // step: 150 gives 100 / 2.5 = 40, and 0 gives 100. The test keeps out gaps of -100 and
      // below, where the divisor would be zero or negative.
      if (TryFloat(Val(node), gap) && gap / 100 + 1 > 0)
        ASeries->TickWidthPercent = static_cast<int32_t>(std::round(100 / (gap / 100 + 1)));
    } else if (Is(node, "c:upBars")) {
      ReadChartFillAndLine(node.child("c:spPr"), chart, &ASeries->CandleStickUpFill,
                           &ASeries->CandleStickUpBorder);
    } else if (Is(node, "c:downBars")) {
      ReadChartFillAndLine(node.child("c:spPr"), chart, &ASeries->CandleStickDownFill,
                           &ASeries->CandleStickDownBorder);
    }
  }
}

// Needs the ids from the axis pass of ReadChartPlotArea. A deleted axis still gets the link but
// stays hidden, and an unknown id changes nothing.
void TsSpreadOOXMLChartReader::ReadChartSeriesAxis(TDOMNode ANode, TsChartSeries* ASeries) {
  if (!Is(ANode, "c:axId") || !ASeries) return;
  int64_t id = 0;
  // Negative ids are refused because -1 stands for an empty slot and would match it.
  if (!TryInt64(Val(ANode), id) || id < 0) return;
  TsChart* chart = ASeries->Chart();
  if (id == FXAxisID) {
    ASeries->XAxis = calPrimary;
    if (!FXAxisDelete) chart->XAxis.SetVisible(true);
  } else if (id == FYAxisID) {
    ASeries->YAxis = calPrimary;
    if (!FYAxisDelete) chart->YAxis.SetVisible(true);
  } else if (id == FX2AxisID) {
    ASeries->XAxis = calSecondary;
    if (!FX2AxisDelete) chart->X2Axis.SetVisible(true);
  } else if (id == FY2AxisID) {
    ASeries->YAxis = calSecondary;
    if (!FY2AxisDelete) chart->Y2Axis.SetVisible(true);
  }
}

}  // namespace celvane
