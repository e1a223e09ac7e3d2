/*
 * Builds small charts in memory, writes them as an OOXML workbook and checks with XPath how axis,
 * title, legend, font, fill and line settings appear in the chart part. The tests are tables of
 * TStyleCase given to Check, which makes a new chart, lets the case alter it, writes the book and
 * compares what it finds. The cases share the fixture's workbook, so charts are cleared between
 * them. Colours in the model hold red in the low byte, while the file has red first: 0x0000FF is
 * written as "ff0000".
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/chart/dozPatterns.h"
#include "tests/formats/ooxml/ooxml_chartwriter_fixture.h"

namespace celvane::testing {
namespace {

// One row of a test table. Build changes a chart that already has its series, so an expected value
// for a setting that Build leaves alone checks the default. Entries in Absent go to Count unsplit,
// so an attribute has to be written there as real XPath, "/@rot" and not "@rot".
struct TStyleCase {
  const char* Name;
  std::function<void(TsChart*, TsChartSeries*)> Build;
  std::vector<std::pair<std::string, std::string>> Values;  // XPath, attribute (val unless "@name=...")
  std::vector<std::string> Absent;
};

// Each case gets a new chart with one bar series. A path "//x@name" checks
// attribute name of //x, any other path its val.
class OoxmlChartStyleTest : public OoxmlChartWriteTest {
 protected:
  void Check(const std::vector<TStyleCase>& ACases) {
    for (const TStyleCase& c : ACases) {
      SCOPED_TRACE(c.Name);
      // The workbook outlives the loop pass, so a chart of the previous case would otherwise stay
      // on the sheet beside the new one.
      Sheet1()->RemoveCharts();
      TsChart* chart = NewChart();
      c.Build(chart, AddSeries<TsBarSeries>(chart));
      const TChartPart part = WriteChart();
      for (const auto& [spec, value] : c.Values) {
        // "//c:valAx/c:numFmt@formatCode" becomes the path "//c:valAx/c:numFmt" and the attribute
        // "formatCode". The cut is at the last @, so a spec with an @ in a predicate needs an
        // attribute name at its end as well.
        const size_t at = spec.rfind('@');
        const std::string path = at == std::string::npos ? spec : spec.substr(0, at);
        const std::string attr = at == std::string::npos ? "val" : spec.substr(at + 1);
        // One match is required, so the value compared next cannot come from one of several nodes.
        // Cases that expect "" from "@val" depend on this line: it is what proves that an element
        // such as a:noFill is there.
        EXPECT_EQ(part.Count(path), 1u) << path << "\n" << part.Text;
        EXPECT_EQ(part.Attr(path, attr.c_str()), value) << spec;
      }
      for (const std::string& path : c.Absent) EXPECT_EQ(part.Count(path), 0u) << path << "\n" << part.Text;
    }
    // Read after the loop, where no SCOPED_TRACE is active, so a failure here does not name the
    // case.
    EXPECT_EQ(Log(), "");
  }
};

// XAxis settings go to c:catAx or c:dateAx and YAxis settings to c:valAx. RotatedAxes does not
// swap these elements; it moves their positions, categories to "l" and values to "b".
TEST_F(OoxmlChartStyleTest, Axes) {
  Check({
      {"rotated bars",
       [](TsChart* C, TsChartSeries*) { C->RotatedAxes = true; },
       {{"//c:barChart/c:barDir", "bar"}, {"//c:catAx/c:axPos", "l"}, {"//c:valAx/c:axPos", "b"}},
       {}},
      {"minimum 0",
       [](TsChart* C, TsChartSeries*) {
         // The flag decides whether a bound is written, not the number: a minimum of 0 still needs
         // its c:min, while the automatic maximum has no element.
         C->YAxis.AutomaticMin = false;
         C->YAxis.Min = 0;
       },
       {{"//c:valAx/c:scaling/c:min", "0"}, {"//c:valAx/c:scaling/c:orientation", "minMax"}},
       {"//c:valAx/c:scaling/c:max", "//c:valAx/c:scaling/c:logBase"}},
      {"inverted logarithmic with a maximum",
       [](TsChart* C, TsChartSeries*) {
         // The schema fixes the order of the children of c:scaling, so these paths tie position
         // and name together: *[1][self::c:logBase] matches only if the first child is the log
         // base. The case sets no base, so 10 is the default.
         C->YAxis.Logarithmic = true;
         C->YAxis.Inverted = true;
         C->YAxis.AutomaticMax = false;
         C->YAxis.Max = 1000;
       },
       {{"//c:valAx/c:scaling/*[1][self::c:logBase]", "10"},
        {"//c:valAx/c:scaling/*[2][self::c:orientation]", "maxMin"},
        {"//c:valAx/c:scaling/*[3][self::c:max]", "1000"}},
       {}},
      {"major interval 5",
       [](TsChart* C, TsChartSeries*) {
         // Fixing the major interval leaves the minor one automatic, and the other axis must not
         // pick the value up.
         C->YAxis.AutomaticMajorInterval = false;
         C->YAxis.MajorInterval = 5;
       },
       {{"//c:valAx/c:majorUnit", "5"}},
       {"//c:valAx/c:minorUnit", "//c:catAx/c:majorUnit"}},
      {"crossing ticks",
       [](TsChart* C, TsChartSeries*) {
         // Inside and outside together become the single value "cross", inside alone "in". The y
         // axis is untouched, so "out" and "none" are its defaults.
         C->XAxis.MajorTicks = {catInside, catOutside};
         C->XAxis.MinorTicks = {catInside};
       },
       {{"//c:catAx/c:majorTickMark", "cross"},
        {"//c:catAx/c:minorTickMark", "in"},
        {"//c:valAx/c:majorTickMark", "out"},
        {"//c:valAx/c:minorTickMark", "none"}},
       {}},
      {"crossing at a value",
       [](TsChart* C, TsChartSeries*) {
         // Position is written on the element of the axis that owns it. A numeric position uses
         // c:crossesAt, a named one such as the end uses c:crosses.
         C->XAxis.Position = capValue;
         C->XAxis.PositionValue = 2.5;
         C->YAxis.Position = capEnd;
       },
       {{"//c:catAx/c:crossesAt", "2.5"}, {"//c:valAx/c:crosses", "max"}},
       {}},
      {"date axis without grid lines",
       [](TsChart* C, TsChartSeries*) {
         // DateTimeAxis replaces c:catAx with c:dateAx. A label format of its own sets
         // sourceLinked to 0; the value axis has none and stays at "General" with 1. Grid lines
         // are switched off by leaving their elements out.
         C->XAxis.DateTimeAxis = true;
         C->XAxis.DateTimeLabelFormat = "d mmm";
         C->XAxis.MajorGridLines.SetNoLine();
         C->XAxis.MinorGridLines.SetNoLine();
       },
       {{"//c:dateAx/c:numFmt@formatCode", "d mmm"},
        {"//c:dateAx/c:numFmt@sourceLinked", "0"},
        {"//c:valAx/c:numFmt@formatCode", "General"},
        {"//c:valAx/c:numFmt@sourceLinked", "1"}},
       {"//c:catAx", "//c:dateAx/c:majorGridlines", "//c:dateAx/c:minorGridlines"}},
      {"axis line, label format and turned labels",
       [](TsChart* C, TsChartSeries*) {
         C->YAxis.AxisLine = TsChartLine(ChartColor(0x0000FF), 0.5f);
         C->YAxis.LabelFormat = "#,##0";
         // Angles are written in 60000ths of a degree with the sign reversed: 45 * -60000 =
         // -2700000.
         C->YAxis.LabelRotation = 45;
       },
       {{"//c:valAx/c:numFmt@formatCode", "#,##0"},
        {"//c:valAx/c:numFmt@sourceLinked", "0"},
        {"//c:valAx/c:spPr/a:ln/a:solidFill/a:srgbClr", "ff0000"},
        {"//c:valAx/c:spPr/a:noFill@val", ""},
        {"//c:valAx/c:txPr/a:bodyPr@rot", "-2700000"}},
       {"//c:catAx/c:txPr/a:bodyPr/@rot"}},
      {"axis title in the axis' own direction and hidden labels",
       [](TsChart* C, TsChartSeries*) {
         // This case leaves DefaultTitleRotation alone, so the title gets no rot attribute. Hiding
         // the labels changes c:tickLblPos, but their text properties are still written, with 9 pt
         // as 900 hundredths.
         C->YAxis.Title.Caption = "Sales";
         C->YAxis.ShowLabels = false;
       },
       {{"//c:valAx/c:tickLblPos", "none"},
        {"//c:catAx/c:tickLblPos", "nextTo"},
        {"//c:catAx/c:txPr/a:p/a:pPr/a:defRPr@sz", "900"},
        {"//c:valAx/c:txPr/a:p/a:pPr/a:defRPr@sz", "900"}},
       {"//c:catAx/c:title", "//c:valAx/c:title/c:tx/c:rich/a:bodyPr/@rot"}},
      {"axis title turned its own way",
       [](TsChart* C, TsChartSeries*) {
         C->XAxis.Title.Caption = "Month";
         // With the default rotation off, the title's own angle is written: 90 * -60000 =
         // -5400000.
         C->XAxis.DefaultTitleRotation = false;
         C->XAxis.Title.RotationAngle = 90;
       },
       {{"//c:catAx/c:title/c:tx/c:rich/a:bodyPr@rot", "-5400000"}},
       {}},
      {"hidden x axis",
       [](TsChart* C, TsChartSeries*) { C->XAxis.SetVisible(false); },
       {{"//c:catAx/c:delete", "1"}, {"//c:valAx/c:delete", "0"}, {"//c:catAx/c:crosses", "min"}},
       {}},
  });
}

// An empty caption gives c:autoTitleDeleted and no c:title; a caption gives c:title and no
// c:autoTitleDeleted.
TEST_F(OoxmlChartStyleTest, TitlesLegendAndFonts) {
  Check({
      {"hidden legend, empty title",
       [](TsChart* C, TsChartSeries*) { C->Legend.SetVisible(false); },
       {{"//c:chart/c:autoTitleDeleted", "1"}},
       {"//c:legend", "//c:chart/c:title"}},
      {"legend at the bottom over the plot area",
       [](TsChart* C, TsChartSeries*) {
         C->Legend.Position = legBottom;
         C->Legend.CanOverlapPlotArea = true;
       },
       {{"//c:legend/c:legendPos", "b"},
        {"//c:legend/c:overlay", "1"},
        {"//c:legend/c:txPr/a:p/a:pPr/a:defRPr@sz", "900"}},
       {}},
      {"title rotated by 90 degrees",
       [](TsChart* C, TsChartSeries*) {
         C->Title.Caption = "Year";
         C->Title.RotationAngle = 90;
       },
       {{"//c:chart/c:title/c:tx/c:rich/a:bodyPr@rot", "-5400000"}, {"//c:chart/c:title/c:overlay", "0"}},
       {"//c:chart/c:autoTitleDeleted"}},
      {"font",
       [](TsChart* C, TsChartSeries*) {
         C->Title.Caption = "A & B";
         // Unset styles differ in form: bold and strike are always spelled out in these two font
         // cases ("0", "noStrike"), while italic and underline are left out. The size is repeated
         // on the text run as well as in the default properties.
         C->Title.Font = TsFont("Calibri", 11, {fssBold, fssUnderline}, 0x0000FF);
       },
       {{"//c:title//a:defRPr@sz", "1100"},
        {"//c:title//a:defRPr@b", "1"},
        {"//c:title//a:defRPr@strike", "noStrike"},
        {"//c:title//a:defRPr@u", "sng"},
        {"//c:title//a:defRPr@spc", "-1"},
        {"//c:title//a:defRPr/a:solidFill/a:srgbClr", "ff0000"},
        {"//c:title//a:defRPr/a:latin@typeface", "Calibri"},
        {"//c:title//a:r/a:rPr@sz", "1100"}},
       {"//c:title//a:defRPr/@i"}},
      {"font without a name",
       [](TsChart* C, TsChartSeries*) {
         C->Title.Caption = "x";
         // An empty font name omits a:latin instead of writing an empty typeface.
         C->Title.Font = TsFont("", 9, {fssItalic, fssStrikeOut}, 0);
       },
       {{"//c:title//a:defRPr@i", "1"},
        {"//c:title//a:defRPr@b", "0"},
        {"//c:title//a:defRPr@strike", "sngStrike"},
        {"//c:title//a:defRPr@sz", "900"}},
       {"//c:title//a:defRPr/@u", "//c:title//a:latin"}},
  });
  // The caption goes in as text.
  Sheet1()->RemoveCharts();
  // Check compares attributes, not element text, so this chart is built by hand. A caption escaped
  // twice would still show an entity after parsing.
  TsChart* chart = NewChart();
  chart->Title.Caption = "A & B";
  AddSeries<TsBarSeries>(chart);
  const TChartPart part = WriteChart();
  EXPECT_EQ(std::string(part.Doc.select_node("//c:title//a:r/a:t").node().text().as_string()), "A & B");
}

TEST_F(OoxmlChartStyleTest, FillsLinesAndColours) {
  const auto series = "//c:ser/c:spPr";
  // The prefix also serves the line cases, because a:ln is a child of c:spPr next to the fill.
  const std::string fill = std::string(series) + "/";
  // Transparency turns into opacity in 1000ths of a percent: (1 - 0.25) * 100000 = 75000; an
  // opaque colour gets no a:alpha. Line widths go from millimetres to EMU at 36000 each: 0.2645833
  // * 36000 = 9525, which is 0.75 pt.
  Check({
      {"opaque blue",
       [](TsChart*, TsChartSeries* S) { S->Fill.SetSolid(ChartColor(0xFF0000)); },
       {{fill + "a:solidFill/a:srgbClr", "0000ff"}},
       {fill + "a:solidFill/a:srgbClr/a:alpha"}},
      {"transparency 0.25",
       [](TsChart*, TsChartSeries* S) { S->Fill.SetSolid(ChartColor(0x00FF00, 0.25f)); },
       {{fill + "a:solidFill/a:srgbClr/a:alpha", "75000"}},
       {}},
      {"no fill",
       [](TsChart*, TsChartSeries* S) { S->Fill.SetNoFill(); },
       {{fill + "*[1][self::a:noFill]@val", ""}},
       {}},
      {"line of 0.75 pt",
       [](TsChart*, TsChartSeries* S) { S->Line.SetSolid(ChartColor(0), 0.2645833f); },
       {{fill + "a:ln@w", "9525"}, {fill + "a:ln/a:solidFill/a:srgbClr", "000000"}},
       {fill + "a:ln/a:prstDash"}},
      {"hidden line",
       [](TsChart*, TsChartSeries* S) { S->Line.SetNoLine(); },
       {{fill + "a:ln/a:noFill@val", ""}},
       {fill + "a:ln/@w"}},
      {"dashed line",
       [](TsChart*, TsChartSeries* S) { S->Line.SetStyle(clsLongDashDot); },
       {{fill + "a:ln/a:prstDash", "lgDashDot"}},
       {}},
      {"custom dash",
       [](TsChart*, TsChartSeries* S) {
         // Dash 300 and gap 200 come out as 108000 and 72000, each multiplied by 360, so their
         // ratio of 3 to 2 is kept.
         S->Line.Width = 0.5;
         S->Line.SetStyle(AddRawLinePattern("dash300", 300, 1, 0, 0, 200, true));
       },
       {{fill + "a:ln/a:custDash/a:ds@d", "108000"}, {fill + "a:ln/a:custDash/a:ds@sp", "72000"}},
       {}},
      {"radial gradient",
       [](TsChart* C, TsChartSeries* S) {
         S->Fill.Style = cfsGradient;
         // The start colour is listed first but sits at position 100000, the outer edge, and the
         // end colour at 0, the centre. A centre of 0.5, 0.5 puts all four sides of a:fillToRect
         // at 50000.
         S->Fill.Gradient =
             C->Gradients.AddGradient("", cgsRadial, ChartColor(0xFFFFFF), ChartColor(0), 0, 0.5, 0.5, 0, 1);
       },
       {{fill + "a:gradFill/a:gsLst/a:gs[1]@pos", "100000"},
        {fill + "a:gradFill/a:gsLst/a:gs[1]/a:srgbClr", "ffffff"},
        {fill + "a:gradFill/a:gsLst/a:gs[2]@pos", "0"},
        {fill + "a:gradFill/a:gsLst/a:gs[2]/a:srgbClr", "000000"},
        {fill + "a:gradFill/a:path@path", "circle"},
        {fill + "a:gradFill/a:path/a:fillToRect@l", "50000"},
        {fill + "a:gradFill/a:path/a:fillToRect@r", "50000"},
        {fill + "a:gradFill/a:path/a:fillToRect@t", "50000"},
        {fill + "a:gradFill/a:path/a:fillToRect@b", "50000"}},
       {fill + "a:gradFill/a:lin"}},
      {"linear gradient at 90 degrees",
       [](TsChart* C, TsChartSeries* S) {
         S->Fill.Style = cfsGradient;
         // Here the stops keep their order, the end colour at 100000. The angle is reversed as for
         // text but stays positive: (360 - 90) * 60000 = 16200000.
         S->Fill.Gradient =
             C->Gradients.AddGradient("", cgsLinear, ChartColor(0), ChartColor(0xFFFFFF), 90, 0, 0, 0, 1);
       },
       {{fill + "a:gradFill/a:lin@ang", "16200000"}, {fill + "a:gradFill/a:gsLst/a:gs[2]@pos", "100000"}},
       {}},
      {"hatch",
       [](TsChart* C, TsChartSeries* S) {
         S->Fill.Style = cfsPattern;
         S->Fill.Hatch =
             C->FillPatterns.AddRawFillPattern("", dozHorThick, ChartColor(0xFF), ChartColor(0xFFFFFF));
       },
       {{fill + "a:pattFill@prst", "dkHorz"},
        {fill + "a:pattFill/a:fgClr/a:srgbClr", "ff0000"},
        {fill + "a:pattFill/a:bgClr/a:srgbClr", "ffffff"}},
       {}},
      {"gradient that is not there",
       [](TsChart*, TsChartSeries* S) {
         // No gradient was added to this chart, so index 3 refers to nothing. The fill is then
         // left out without a log message, which makes a:ln the first child of c:spPr.
         S->Fill.Style = cfsGradient;
         S->Fill.Gradient = 3;
       },
       {{fill + "*[1][self::a:ln]@val", ""}},
       {}},
  });
}

}  // namespace
}  // namespace celvane::testing
