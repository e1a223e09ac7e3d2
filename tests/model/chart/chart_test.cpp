/*
 * Checks the chart model from its smallest parts up: lines, fills and gradients, the named
 * resource lists, cell references, elements such as axes and legends, the chart with its series,
 * and the list of charts. Two rules recur. A copy takes over settings but stays with its own
 * chart, and adding a resource under a known name, whatever its case, changes the existing entry
 * and keeps its index. Charts also share process-wide lists of raw patterns, which fill with the
 * first user and empty with the last, so tests that count them must start from empty lists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "model/chart/dozChart.h"
#include "model/dozLeftOut.h"
#include "model/roDadovedirad.h"
#include "runtime/ReadBudget.h"

namespace celvane {
namespace {

// The axis setters below read NaN as "automatic".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A sheet outside any workbook, with the name set directly.
class NamedSheet : public TsWorksheet {
 public:
  // Sets the inherited name field, so tests of quoting and of the chart list get a named sheet
  // without building a workbook.
  explicit NamedSheet(const std::string& AName) { FName = AName; }
};

// Returns the text of the exception that the action throws, copied before the exception goes away.
// Other exception types pass through and fail the test, and an action that throws nothing gives a
// text that no expected message equals.
template <typename F>
std::string MessageOf(F AAction) {
  try {
    AAction();
  } catch (const Exception& e) {
    return e.what();
  }
  return "no exception";
}

// The raw pattern lists are global, so they are emptied before each test, for counts that start at
// 0, and again afterwards, for the tests that follow.
class Charts : public ::testing::Test {
 protected:
  void SetUp() override { FreeRawPatternLists(); }
  void TearDown() override { FreeRawPatternLists(); }
};

// ---------------------------------------------------------------- lines, fills, gradients

TEST(ChartLine, StylesWidthsAndCopies) {
  TsChartLine line;
  EXPECT_EQ(line.Style, clsSolid);
  EXPECT_NEAR(line.Width, 0.2645833, 1e-6);
  EXPECT_EQ(line.Color, ChartColor(0x000000));

  // A number beyond the built-in styles is kept in Style, while GetStyle reports it as custom.
  // Code that needs the actual pattern must therefore read the field.
  line.SetStyle(12);
  EXPECT_EQ(line.GetStyle(), clsCustom);
  EXPECT_EQ(line.Style, 12);
  TsChartLine copy;
  copy.CopyFrom(&line);
  EXPECT_EQ(copy.Style, 12);
  // Copying from null leaves the line as it was.
  copy.CopyFrom(nullptr);
  EXPECT_EQ(copy.Style, 12);

  line.SetStyle(clsLongDashDotDot);
  EXPECT_EQ(line.GetStyle(), clsLongDashDotDot);
  // A negative width asks for the default width, not for the one the line had before.
  line.SetProps(clsDash, ChartColor(0x0000FF, 0.5f), -1);
  EXPECT_EQ(line.Style, clsDash);
  EXPECT_EQ(line.Color, ChartColor(0x0000FF, 0.5f));
  EXPECT_FLOAT_EQ(line.Width, DefaultChartLineWidth);
  line.SetSolid(ChartColor(0x00FF00), 1.5f);
  EXPECT_EQ(line.Style, clsSolid);
  EXPECT_FLOAT_EQ(line.Width, 1.5f);
  line.SetNoLine();
  EXPECT_TRUE(line.IsNoLine());
}

// Removing the fill changes only the style, so the colour is still there when the fill is turned
// on again. A gradient index of -1 means that none is chosen, and copying carries the indexes
// along with the style.
TEST(ChartFill, NoFillKeepsTheColourAndCopyTakesTheIndexes) {
  TsChartFill fill = TsChartFill::CreateSolid(ChartColor(0x123456));
  fill.Hatch = 3;
  fill.SetNoFill();
  EXPECT_EQ(fill.Style, cfsNoFill);
  EXPECT_EQ(fill.Color.Color, 0x123456u);
  TsChartFill copy;
  EXPECT_EQ(copy.Style, cfsSolid);
  EXPECT_EQ(copy.Gradient, -1);
  copy.CopyFrom(&fill);
  EXPECT_EQ(copy.Style, cfsNoFill);
  EXPECT_EQ(copy.Hatch, 3);
  EXPECT_EQ(copy.Color.Color, 0x123456u);
  copy.SetSolid(ChartColor(0xFF));
  EXPECT_EQ(copy.Style, cfsSolid);
  EXPECT_EQ(copy.Color.Color, 0xFFu);
}

// Reduces a gradient to its step positions, so that order and count can be compared in one go.
std::vector<float> StepValues(const TsChartGradient& AGradient) {
  std::vector<float> v;
  for (const auto& s : AGradient.Steps) v.push_back(s.Value);
  return v;
}

// A new gradient already has steps at 0 and 1. Adding a step sorts it in by position, so 0.5 lands
// between them and becomes step 1.
TEST(ChartGradient, StepsStayOrderedAndClamped) {
  const TsChartColor red = ChartColor(0x0000FF);
  TsChartGradient g;
  EXPECT_EQ(StepValues(g), (std::vector<float>{0, 1}));
  EXPECT_EQ(g.GetEndColor(1), ChartColor(0xFFFFFF));
  g.AddStep(0.5f, red);
  EXPECT_EQ(StepValues(g), (std::vector<float>{0, 0.5f, 1}));
  EXPECT_EQ(g.GetStep(1).Color, red);

  TsChartGradient replaced;
  // A step at an occupied position replaces the one there, so the count stays at 2 and the end
  // takes the new colour.
  replaced.AddStep(1.0f, red);
  EXPECT_EQ(StepValues(replaced), (std::vector<float>{0, 1}));
  EXPECT_EQ(replaced.GetEndColor(1), red);
  TsChartGradient clamped;
  // Positions are clamped to 0 to 1 before the lookup, so 1.5 and -2 replace the two end steps
  // instead of adding any.
  clamped.AddStep(1.5f, red);
  clamped.AddStep(-2.0f, red);
  EXPECT_EQ(StepValues(clamped), (std::vector<float>{0, 1}));
  EXPECT_EQ(clamped.GetEndColor(0), red);

  TsChartGradient oneStep;
  // Writes the list directly, as AddStep on a new gradient could not get rid of the steps at 0 and
  // 1. The copy must then take over this single step and not keep its own two.
  oneStep.Steps = {{0.2f, red}};
  TsChartGradient target;
  target.Assign(&oneStep);
  target.AddStep(0.7f, ChartColor(0x00FF00));
  EXPECT_EQ(StepValues(target), (std::vector<float>{0.2f, 0.7f}));

  EXPECT_FLOAT_EQ(target.GetEndValue(0), 0.2f);
  EXPECT_FLOAT_EQ(target.GetEndValue(1), 0.7f);
  // Only 0 and 1 name an end. Other indexes give position 0 and a default colour.
  EXPECT_FLOAT_EQ(target.GetEndValue(2), 0);
  EXPECT_EQ(target.GetEndColor(-1), TsChartColor{});
  // Step indexes are clamped instead: -5 gives the first step and 9 the last.
  EXPECT_FLOAT_EQ(target.GetStep(-5).Value, 0.2f);
  EXPECT_FLOAT_EQ(target.GetStep(9).Value, 0.7f);
  // With no steps left there is nothing to clamp to, and a step with position 0 comes back.
  target.Steps.clear();
  EXPECT_FLOAT_EQ(target.GetStep(0).Value, 0);
}

TEST(ChartGradient, AssignCopiesEverything) {
  TsChartGradient source;
  source.Name = "Sunset";
  source.Style = cgsRadial;
  source.CenterX = 0.25f;
  source.CenterY = 0.75f;
  source.Angle = 30;
  source.AddStep(0.4f, ChartColor(0x00FFFF));
  TsChartGradient target;
  target.Assign(&source);
  EXPECT_EQ(target.Name, "Sunset");
  EXPECT_EQ(target.Style, cgsRadial);
  EXPECT_FLOAT_EQ(target.CenterX, 0.25f);
  EXPECT_FLOAT_EQ(target.CenterY, 0.75f);
  EXPECT_DOUBLE_EQ(target.Angle, 30);
  // The two steps a gradient starts with plus the added one at 0.4.
  EXPECT_EQ(target.NumSteps(), 3);
}

// ---------------------------------------------------------------- named resources

TEST(ChartResources, UnnamedGradientsArePrefixedAndNeverTakeAnExplicitName) {
  TsChartGradientList list;
  const TsChartColor a = ChartColor(0x111111);
  const TsChartColor b = ChartColor(0x222222);
  // The numbers after the colours are the angle, the centre as X and Y, and the positions of the
  // start and end colours.
  EXPECT_EQ(list.AddGradient("", cgsLinear, a, b, 0, 0, 0, 0, 1), 0);
  EXPECT_EQ(list.AddGradient("Blue", cgsAxial, a, b, 45, 0.5, 0.5, 0, 1), 1);
  // The generated name uses the entry's number in the whole list, not a count of the unnamed ones,
  // so the third entry becomes G3 although no G2 exists.
  EXPECT_EQ(list.AddGradient("", cgsLinear, a, b, 0, 0, 0, 0, 1), 2);
  EXPECT_EQ(list.GetItem(0)->Name, "G1");
  EXPECT_EQ(list.GetItem(2)->Name, "G3");

  // Takes the name that the next unnamed gradient would get, which forces the generator to move on
  // to a free one.
  EXPECT_EQ(list.AddGradient("G5", cgsLinear, a, b, 0, 0, 0, 0, 1), 3);
  // count + 1 would be "G5", which was given explicitly.
  EXPECT_EQ(list.AddGradient("", cgsLinear, a, b, 0, 0, 0, 0, 1), 4);
  EXPECT_EQ(list.GetItem(4)->Name, "G6");
  EXPECT_EQ(list.GetItem(3)->Name, "G5");

  const TsChartGradient* blue = list.GetItem(1);
  EXPECT_EQ(blue->Style, cgsAxial);
  EXPECT_DOUBLE_EQ(blue->Angle, 45);
  EXPECT_FLOAT_EQ(blue->CenterX, 0.5f);
  EXPECT_EQ(blue->GetEndColor(0), a);
  EXPECT_EQ(blue->GetEndColor(1), b);
  // Names are compared without regard to case.
  EXPECT_EQ(list.IndexOfName("BLUE"), 1);
  // Adding under a known name rewrites that entry, so fills that refer to index 1 stay valid and
  // the count stays at 5. Colours from 0.25 to 0.75 lie inside the range, so with the steps at 0
  // and 1 there are 4.
  EXPECT_EQ(list.AddGradient("blue", cgsRadial, b, a, 0, 0, 0, 0.25, 0.75), 1);
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.GetItem(1)->NumSteps(), 4);
  EXPECT_THROW(list.GetItem(5), EListError);
}

TEST(ChartResources, AGradientCopyIsAlwaysTakenOver) {
  TsChartGradientList list;
  auto first = std::make_unique<TsChartGradient>();
  // Kept to tell whether the list holds this very object, as the unique_ptr is empty after the
  // move.
  TsChartGradient* firstPtr = first.get();
  EXPECT_EQ(list.AddGradientCopy("Fade", std::move(first)), 0);
  EXPECT_EQ(list.GetItem(0), firstPtr);
  auto second = std::make_unique<TsChartGradient>();
  second->Style = cgsSquare;
  second->AddStep(0.5f, ChartColor(0xFF));
  // The name is known, so the contents move into the first object and its address stays the same.
  // Pointers handed out earlier keep working.
  EXPECT_EQ(list.AddGradientCopy("FADE", std::move(second)), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItem(0), firstPtr);
  EXPECT_EQ(firstPtr->Style, cgsSquare);
  EXPECT_EQ(firstPtr->NumSteps(), 3);
  EXPECT_EQ(list.AddGradientCopy("", std::make_unique<TsChartGradient>()), 1);
  EXPECT_EQ(list.GetItem(1)->Name, "G2");
}

TEST_F(Charts, PatternFillsAndTheirBackgrounds) {
  TsChartFillPatternList list;
  const TsChartColor red = ChartColor(0x0000FF);
  // The fixture has just emptied the raw patterns, so even index 0 is undefined at this point.
  EXPECT_EQ(MessageOf([&] { list.AddRawFillPattern("x", 0, red, red); }), "Raw fill pattern not defined.");
  // Keeps the raw patterns loaded for the rest of the test, as a chart would. With 51 of them the
  // valid indexes are 0 to 50, so 51 and -1 sit just outside on either side.
  const TsRawPatternsRef ref;
  EXPECT_EQ(MessageOf([&] { list.AddRawFillPattern("x", 51, red, red); }), "Raw fill pattern not defined.");
  EXPECT_EQ(MessageOf([&] { list.AddRawFillPattern("x", -1, red, red); }), "Raw fill pattern not defined.");
  // A refused pattern must leave no half-made entry behind.
  EXPECT_EQ(list.Count(), 0);

  EXPECT_EQ(list.AddRawFillPattern("", dozWave, red, ChartColor(0xFFFFFF)), 0);
  // Without a background colour the pattern gets a fully transparent white, so the transparency
  // and not the colour tells the two kinds apart.
  EXPECT_EQ(list.AddFillPattern("", dozPlaid, red), 1);
  EXPECT_EQ(list.GetItem(0)->Name, "Pattern1");
  EXPECT_EQ(list.GetItem(1)->Name, "Pattern2");
  EXPECT_FALSE(list.GetItem(0)->IsTransparentBg());
  EXPECT_TRUE(list.GetItem(1)->IsTransparentBg());
  EXPECT_EQ(list.GetItem(1)->BgColor, ChartColor(0xFFFFFF, 1));
  EXPECT_EQ(list.GetItem(1)->PatternIndex, dozPlaid);

  EXPECT_EQ(list.IndexOfName("PATTERN2"), 1);
  // This lookup wants the name and the background to match, transparency included, so the same
  // white at 0.5 is not found.
  EXPECT_EQ(list.IndexOfPatternBg("pattern1", ChartColor(0xFFFFFF)), 0);
  EXPECT_EQ(list.IndexOfPatternBg("pattern1", ChartColor(0xFFFFFF, 0.5f)), -1);
  EXPECT_EQ(list.IndexOfPatternBg("pattern1", ChartColor(0xFFFFFE)), -1);
  EXPECT_EQ(list.AddFillPatternBg("Pattern1", 999, red, red), 0);  // no range check here
  EXPECT_EQ(list.GetItem(0)->PatternIndex, 999);
}

// Follows the rules of the other resource lists: the unnamed image becomes Img1, and adding "img1"
// later finds it despite the case and replaces its image and size at index 0.
TEST(ChartResources, ImageFills) {
  TsChartImagelist list;
  EXPECT_EQ(list.AddImage("", 3, 10, 20), 0);
  EXPECT_EQ(list.AddImage("Logo", 4, 1, 2), 1);
  EXPECT_EQ(list.AddImage("img1", 5, 30, 40), 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(0)->Name, "Img1");
  EXPECT_EQ(list.GetItem(0)->ImageIndex, 5);
  EXPECT_FLOAT_EQ(list.GetItem(0)->Height, 40);
  EXPECT_EQ(list.IndexOfName("LOGO"), 1);
  EXPECT_THROW(list.GetItem(2), EListError);
}

// ---------------------------------------------------------------- references

TEST(ChartReferences, RangesCountCellsAndNameSheets) {
  NamedSheet sales("Sales 2024");
  TsChart chart;
  chart.Worksheet = &sales;
  TsChartRange range(&chart);
  EXPECT_TRUE(range.IsEmpty());
  EXPECT_EQ(range.NumCells(), 0);
  // Both corners belong to the range: (4 - 1 + 1) * (3 - 1 + 1) = 12 cells.
  range.Row1 = 1;  // B2:D5
  range.Col1 = 1;
  range.Row2 = 4;
  range.Col2 = 3;
  EXPECT_FALSE(range.IsEmpty());
  EXPECT_EQ(range.NumCells(), 12);
  // Rows and columns 1 to INT32_MAX make INT32_MAX of each, so the product and the steps towards
  // it need 64 bits.
  range.Row2 = INT32_MAX;
  range.Col2 = INT32_MAX;
  EXPECT_EQ(range.NumCells(), int64_t{INT32_MAX} * INT32_MAX);

  // A range without a sheet name uses the sheet of its chart, quoted because of the space.
  EXPECT_EQ(range.GetSheet1Name(), "'Sales 2024'");
  range.Sheet2 = "Data";
  EXPECT_EQ(range.GetSheet2Name(), "Data");
  // An apostrophe inside a quoted name is doubled, or it would end the quotes early.
  range.Sheet1 = "O'Neil data";
  EXPECT_EQ(range.GetSheet1Name(), "'O''Neil data'");

  // The copy takes over sheets and cells but not the chart, which stays null here.
  TsChartRange copy(nullptr);
  copy.CopyFrom(&range);
  EXPECT_EQ(copy.Chart(), nullptr);
  EXPECT_EQ(copy.Sheet1, "O'Neil data");
  EXPECT_EQ(copy.Row2, INT32_MAX);
  EXPECT_EQ(copy.GetSheet2Name(), "Data");

  TsChartCellAddr addr(&chart);
  EXPECT_FALSE(addr.IsUsed());
  EXPECT_EQ(addr.GetSheetName(), "'Sales 2024'");
  // One coordinate is not enough: an address counts as used only when row and column are both set.
  addr.Row = 0;
  EXPECT_FALSE(addr.IsUsed());
  addr.Col = 0;
  EXPECT_TRUE(addr.IsUsed());
  // With neither a sheet name nor a chart to ask, the name is empty.
  EXPECT_EQ(TsChartCellAddr(nullptr).GetSheetName(), "");
}

// ---------------------------------------------------------------- elements

TEST(ChartElements, FillElementCopiesOrFreesBackgroundAndBorder) {
  TsChartFillElement source(nullptr);
  source.Background->SetSolid(ChartColor(0xABCDEF));
  // A missing border is a valid state, and copying has to carry it over.
  source.Border.reset();
  source.SetVisible(false);
  TsChartFillElement target(nullptr);
  // Remembered to show that copying writes into the existing background, so pointers to it
  // survive.
  TsChartFill* keptBackground = target.Background.get();
  target.CopyFrom(&source);
  EXPECT_FALSE(target.GetVisible());
  EXPECT_EQ(target.Background.get(), keptBackground);
  EXPECT_EQ(target.Background->Color.Color, 0xABCDEFu);
  EXPECT_EQ(target.Border, nullptr);

  TsChartFillElement other(nullptr);
  other.CopyFrom(&target);
  EXPECT_EQ(other.Border, nullptr);
  // The opposite direction: the target has lost its border, and copying from an element with one
  // must create it again.
  const TsChartFillElement fresh(nullptr);
  target.CopyFrom(&fresh);
  ASSERT_NE(target.Border, nullptr);
  EXPECT_EQ(target.Border->Style, clsSolid);

  TsChartElement plain(nullptr);
  target.CopyFrom(&plain);  // not a fill element: only the visibility
  EXPECT_TRUE(target.GetVisible());
  ASSERT_NE(target.Background, nullptr);
}

// Each setter stores the value and clears the matching automatic flag, and NaN sets a limit's flag
// again.
TEST(ChartElements, AxisLimitsAndIntervals) {
  TsChartAxis axis(nullptr);
  EXPECT_TRUE(axis.AutomaticMax);
  axis.SetMax(5);
  EXPECT_FALSE(axis.AutomaticMax);
  EXPECT_DOUBLE_EQ(axis.Max, 5);
  axis.SetMax(kNaN);
  EXPECT_TRUE(axis.AutomaticMax);
  axis.SetMin(-2);
  EXPECT_FALSE(axis.AutomaticMin);
  EXPECT_DOUBLE_EQ(axis.Min, -2);

  axis.SetMajorInterval(2);
  EXPECT_FALSE(axis.AutomaticMajorInterval);
  EXPECT_DOUBLE_EQ(axis.MajorInterval, 2);
  // Zero differs between the intervals: a major interval of 0 means automatic, while a minor
  // interval of 0 stands as a fixed value. Only negative values and NaN make the minor one
  // automatic.
  axis.SetMajorInterval(0);
  EXPECT_TRUE(axis.AutomaticMajorInterval);
  axis.SetMinorInterval(0);
  EXPECT_FALSE(axis.AutomaticMinorInterval);
  EXPECT_DOUBLE_EQ(axis.MinorInterval, 0);
  axis.SetMinorInterval(-0.5);
  EXPECT_TRUE(axis.AutomaticMinorInterval);
  axis.SetMinorInterval(kNaN);
  EXPECT_TRUE(axis.AutomaticMinorInterval);
  axis.SetMinorCount(4);
  EXPECT_FALSE(axis.AutomaticMinorCount);
  EXPECT_EQ(axis.MinorCount, 4);
  axis.SetMinorCount(-1);
  EXPECT_TRUE(axis.AutomaticMinorCount);
}

TEST(ChartElements, AxisCopyKeepsItsOwnChart) {
  TsChart a;
  TsChart b;
  a.YAxis.Title.Caption = "Revenue";
  a.YAxis.CategoryRange.Row1 = 7;
  a.YAxis.Logarithmic = true;
  a.YAxis.MajorGridLines.SetStyle(clsDot);
  a.YAxis.SetMax(100);
  a.YAxis.MinorTicks = {catInside, catOutside};
  // Copies a vertical axis onto a horizontal one, so settings tied to the axis's place, such as
  // alignment and title rotation, visibly come along.
  b.XAxis.CopyFrom(&a.YAxis);
  EXPECT_EQ(b.XAxis.Title.Caption, "Revenue");
  EXPECT_FLOAT_EQ(b.XAxis.Title.RotationAngle, 90);
  EXPECT_EQ(b.XAxis.Alignment, caaLeft);
  EXPECT_EQ(b.XAxis.CategoryRange.Row1, 7);
  // The nested range and title must still point to the target's chart. Taking over the source's
  // pointer would tie them to a chart that may be destroyed first.
  EXPECT_EQ(b.XAxis.CategoryRange.Chart(), &b);
  EXPECT_EQ(b.XAxis.Title.Chart(), &b);
  EXPECT_TRUE(b.XAxis.Logarithmic);
  EXPECT_EQ(b.XAxis.MajorGridLines.Style, clsDot);
  EXPECT_FALSE(b.XAxis.AutomaticMax);
  EXPECT_EQ(b.XAxis.MinorTicks, (TsChartAxisTicks{catInside, catOutside}));
  // The crossing axis follows from which member of the chart this axis is, so the copied left
  // alignment does not change it.
  EXPECT_EQ(b.XAxis.GetCrossAxis(), &b.YAxis);
}

TEST(ChartElements, TitleRotationFollowsAlignmentAndRotatedAxes) {
  TsChart chart;
  EXPECT_DOUBLE_EQ(chart.YAxis.GetTitleRotationAngle(), 90);
  EXPECT_DOUBLE_EQ(chart.Y2Axis.GetTitleRotationAngle(), 90);
  EXPECT_DOUBLE_EQ(chart.XAxis.GetTitleRotationAngle(), 0);
  // Swapping the axes swaps the default angles too: the Y title lies flat and the X titles stand
  // upright.
  chart.RotatedAxes = true;
  EXPECT_DOUBLE_EQ(chart.YAxis.GetTitleRotationAngle(), 0);
  EXPECT_DOUBLE_EQ(chart.X2Axis.GetTitleRotationAngle(), 90);
  // With the default turned off, the title's own angle counts and the swapped axes have no say.
  chart.XAxis.DefaultTitleRotation = false;
  chart.XAxis.Title.RotationAngle = 33;
  EXPECT_DOUBLE_EQ(chart.XAxis.GetTitleRotationAngle(), 33);

  EXPECT_EQ(chart.XAxis.GetCrossAxis(), &chart.YAxis);
  EXPECT_EQ(chart.YAxis.GetCrossAxis(), &chart.XAxis);
  EXPECT_EQ(chart.X2Axis.GetCrossAxis(), &chart.Y2Axis);
  EXPECT_EQ(chart.Y2Axis.GetCrossAxis(), &chart.X2Axis);
  // Belongs to the chart but is none of its four axes, so it has no counterpart.
  TsChartAxis loose(&chart);
  EXPECT_EQ(loose.GetCrossAxis(), nullptr);
}

TEST(ChartElements, TextAndLegendCopies) {
  TsChart chart;
  chart.Title.Caption = "Sales";
  chart.Title.Font.Size = 20;
  chart.Title.PosX = 3;
  chart.SubTitle.CopyFrom(&chart.Title);
  EXPECT_EQ(chart.SubTitle.Caption, "Sales");
  EXPECT_FLOAT_EQ(chart.SubTitle.Font.Size, 20);
  EXPECT_DOUBLE_EQ(chart.SubTitle.PosX, 3);
  chart.Legend.Position = legBottom;
  chart.Legend.CanOverlapPlotArea = true;
  TsChartLegend legend(&chart);
  legend.CopyFrom(&chart.Legend);
  EXPECT_EQ(legend.Position, legBottom);
  EXPECT_TRUE(legend.CanOverlapPlotArea);
  // The title has no legend position to offer, so the legend keeps its own and takes only what
  // both classes share, here the unfilled background.
  legend.CopyFrom(&chart.Title);  // another class: only the fill-element part
  EXPECT_EQ(legend.Position, legBottom);
  EXPECT_EQ(legend.Background->Style, cfsNoFill);
}

// ---------------------------------------------------------------- the chart

TEST_F(Charts, ANewChartHasTheDocumentedDefaults) {
  // Nothing is loaded until a chart exists. The block below ends the chart's life before the final
  // counts are taken.
  EXPECT_EQ(RawFillPatternCount(), 0);
  {
    TsChart chart;
    EXPECT_EQ(RawFillPatternCount(), 51);
    EXPECT_EQ(RawLinePatternCount(), 9);
    EXPECT_EQ(chart.Chart(), nullptr);
    EXPECT_DOUBLE_EQ(chart.Width, 12);
    EXPECT_DOUBLE_EQ(chart.Height, 9);
    EXPECT_EQ(chart.PlotArea.Background->Style, cfsSolid);
    EXPECT_EQ(chart.PlotArea.Background->Color.Color, 0xFFFFFFu);
    EXPECT_EQ(chart.Floor.Background->Style, cfsNoFill);
    EXPECT_EQ(chart.Floor.Border->Style, clsSolid);

    // The axes are held by reference, so the loop checks the chart's own axes and not copies of
    // them.
    const struct {
      const TsChartAxis& Axis;
      TsChartAxisAlignment Alignment;
      TsChartAxisPosition Position;
      bool Visible;
      float TitleAngle;
    } axes[] = {{chart.XAxis, caaBottom, capStart, true, 0},
                {chart.X2Axis, caaTop, capEnd, false, 0},
                {chart.YAxis, caaLeft, capStart, true, 90},
                {chart.Y2Axis, caaRight, capEnd, false, 90}};
    for (const auto& a : axes) {
      EXPECT_EQ(a.Axis.Alignment, a.Alignment);
      EXPECT_EQ(a.Axis.Position, a.Position);
      EXPECT_EQ(a.Axis.GetVisible(), a.Visible);
      EXPECT_FLOAT_EQ(a.Axis.Title.RotationAngle, a.TitleAngle);
      EXPECT_TRUE(a.Axis.Title.Font.Style.Contains(fssBold));
      EXPECT_FLOAT_EQ(a.Axis.LabelFont.Size, 9);
      EXPECT_EQ(a.Axis.MajorTicks, TsChartAxisTicks{catOutside});
      EXPECT_TRUE(a.Axis.MinorTicks.Empty());
      EXPECT_EQ(a.Axis.MajorGridLines.Color.Color, 0xB3B3B3u);
      EXPECT_EQ(a.Axis.MinorGridLines.Color.Color, 0xDDDDDDu);
      EXPECT_EQ(a.Axis.PercentLabelFormat, "0%");
      EXPECT_DOUBLE_EQ(a.Axis.LogBase, 10);
      EXPECT_TRUE(a.Axis.Title.Border->IsNoLine());
    }
    EXPECT_FLOAT_EQ(chart.Title.Font.Size, 14);
    EXPECT_FLOAT_EQ(chart.SubTitle.Font.Size, 12);
    EXPECT_TRUE(chart.Title.Font.FontName.empty());
    EXPECT_EQ(chart.Title.Background->Style, cfsNoFill);
    EXPECT_FLOAT_EQ(chart.Legend.Font.Size, 9);
    EXPECT_TRUE(chart.Legend.GetVisible());
    EXPECT_EQ(chart.Legend.Position, legRight);
    EXPECT_EQ(chart.BarGapWidthPercent, 50);
    EXPECT_EQ(chart.GetChartType(), ctEmpty);
    // Compares addresses: the category labels are the X axis's range itself, so a change through
    // one shows in the other.
    EXPECT_EQ(&chart.GetCategoryLabelRange(), &chart.XAxis.CategoryRange);
    {
      // A second chart shares the loaded patterns instead of adding another 51, and its end must
      // not take them away from the first.
      TsChart second;
      EXPECT_EQ(RawFillPatternCount(), 51);
    }
    EXPECT_EQ(RawFillPatternCount(), 51);
  }
  // The last chart is gone, and the lists are freed with it.
  EXPECT_EQ(RawFillPatternCount(), 0);
  EXPECT_EQ(RawLinePatternCount(), 0);
}

// The series decide the type, and the order alone does not: a stock series wins over an earlier
// bar series, while a scatter chart stays one when a bar series follows. The constructor already
// registers a series with its chart.
TEST_F(Charts, ChartTypeComesFromTheSeries) {
  TsChart chart;
  new TsBarSeries(&chart);
  EXPECT_EQ(chart.GetChartType(), ctBar);
  EXPECT_FALSE(chart.IsScatterChart());
  new TsStockSeries(&chart);
  EXPECT_EQ(chart.GetChartType(), ctStock);

  TsChart scatter;
  new TsScatterSeries(&scatter);
  new TsBarSeries(&scatter);
  EXPECT_TRUE(scatter.IsScatterChart());

  TsChart ring;
  auto* pie = new TsPieSeries(&ring);
  // The hole in the middle is what turns a pie chart into a ring chart.
  pie->InnerRadiusPercent = 50;
  EXPECT_EQ(ring.GetChartType(), ctRing);
}

// Since the constructor has registered the series, AddSeries must recognise it and return its
// index. A second entry would list the same object twice.
TEST_F(Charts, AddSeriesRegistersOnce) {
  TsChart chart;
  auto* first = new TsLineSeries(&chart);
  auto* second = new TsLineSeries(&chart);
  EXPECT_EQ(chart.Series.Count(), 2);
  EXPECT_EQ(chart.AddSeries(first), 0);
  EXPECT_EQ(chart.AddSeries(second), 1);
  EXPECT_EQ(chart.Series.Count(), 2);
  EXPECT_EQ(chart.Series.GetItem(1), second);
  EXPECT_THROW(chart.Series.GetItem(2), EListError);
}

// ---------------------------------------------------------------- the chart list

TEST_F(Charts, TheChartListAnchorsCountsAndRemovesCharts) {
  // The sheets are declared before the list, so the list and its charts, which point to them, are
  // destroyed first.
  NamedSheet sheetA("A");
  NamedSheet sheetB("B");
  TsChartList list;
  auto* workbook = reinterpret_cast<TsWorkbook*>(&list);  // only stored
  // A chart needs a sheet. The refusal must come before anything is stored, as the count of 0
  // confirms.
  EXPECT_EQ(MessageOf([&] { list.AddChart(workbook, nullptr, 1, 1, 0, 0, 0, 0); }),
            "To do: Insert chart as new ChartSheet");
  EXPECT_EQ(list.GetChartCount(), 0);

  TsChart* a0 = list.AddChart(workbook, &sheetA, 80, 60, 2, 3, 1.5, 2.5);
  TsChart* b0 = list.AddChart(workbook, &sheetB, 1, 1, 0, 0, 0, 0);
  TsChart* a1 = list.AddChart(workbook, &sheetA, 1, 1, 0, 0, 0, 0);
  TsChart* b1 = list.AddChart(workbook, &sheetB, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(a0->Workbook, workbook);
  EXPECT_EQ(a0->Worksheet, &sheetA);
  EXPECT_DOUBLE_EQ(a0->Width, 80);
  EXPECT_DOUBLE_EQ(a0->Height, 60);
  EXPECT_EQ(a0->Row, 2u);
  EXPECT_EQ(a0->Col, 3u);
  EXPECT_DOUBLE_EQ(a0->OffsetX, 1.5);
  EXPECT_DOUBLE_EQ(a0->OffsetY, 2.5);
  // The index counts through the whole list, not per sheet: a1 is the second chart of its sheet
  // but stands at 2.
  EXPECT_EQ(a1->Index, 2);
  EXPECT_EQ(list.GetChartCount(), 4);
  EXPECT_EQ(list.GetChartCount(&sheetA), 2);
  EXPECT_EQ(list.GetChartByIndex(4), nullptr);
  EXPECT_EQ(list.GetChartByIndex(-1), nullptr);
  EXPECT_THROW(list.GetItem(4), EListError);

  // The charts of the two sheets alternate, so removal has to work on entries that are not
  // adjacent. The remaining ones keep their order and are renumbered, b0 from 1 to 0 and b1 from 3
  // to 1.
  list.RemoveCharts(&sheetA);
  ASSERT_EQ(list.GetChartCount(), 2);
  EXPECT_EQ(list.GetChartCount(&sheetA), 0);
  EXPECT_EQ(list.GetItem(0), b0);
  EXPECT_EQ(list.GetItem(1), b1);
  EXPECT_EQ(b0->Index, 0);
  EXPECT_EQ(b1->Index, 1);
  // The two remaining charts still hold the raw patterns, which go only with the last chart.
  EXPECT_EQ(RawFillPatternCount(), 51);
  list.RemoveAllCharts();
  EXPECT_EQ(RawFillPatternCount(), 0);
}

// A chart shown by many frames: frame 0 is the main anchor, the others follow
// in order; each frame counts against the read, and a save that leaves charts
// out counts every frame.
TEST_F(Charts, FramesOfOneChart) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  TsChart& chart = *sheet->WriteChart(80, 60, 2, 3, 1.5, 2.5);
  EXPECT_EQ(chart.FrameCount(), 1);
  // The fields are row, column, the X and Y offsets, width and height.
  chart.AddFrame({7, 8, 0.5, 0.25, 40, 30});
  chart.AddFrame({9, 1, 0, 0, 20, 10});
  ASSERT_EQ(chart.FrameCount(), 3);
  const TsChartFrame main = chart.Frame(0);
  EXPECT_EQ(main.Row, 2u);
  EXPECT_EQ(main.Col, 3u);
  EXPECT_DOUBLE_EQ(main.OffsetX, 1.5);
  EXPECT_DOUBLE_EQ(main.OffsetY, 2.5);
  EXPECT_DOUBLE_EQ(main.Width, 80);
  EXPECT_DOUBLE_EQ(main.Height, 60);
  EXPECT_EQ(chart.Frame(1).Row, 7u);
  EXPECT_DOUBLE_EQ(chart.Frame(1).OffsetY, 0.25);
  EXPECT_DOUBLE_EQ(chart.Frame(2).Width, 20);
  // Three frames make 0 to 2 valid, and an index on either side throws instead of being clamped.
  EXPECT_THROW(chart.Frame(3), EListError);
  EXPECT_THROW(chart.Frame(-1), EListError);

  sheet->WriteChart(10, 10, 0, 0, 0, 0);
  EXPECT_EQ(book.GetChartCount(), 2);
  // The first chart's 3 frames and the second one's single frame make 4, although there are only 2
  // charts. The message below gives the same 4.
  EXPECT_EQ(book.Charts().GetFrameCount(), 4);
  LogLeftOut(book, {lokCharts});
  EXPECT_EQ(book.GetErrorMsg(), "This file format cannot hold 4 charts; the save leaves them out.");

  // One MiB is far too little for a million frames, so the loop must be cut short by the budget
  // and not run to its end.
  SetReadMemoryLimit(uint64_t{1} << 20);
  {
    TsReadMemoryScope scope;
    const auto addMany = [&] {
      for (int i = 0; i < 1000000; ++i) chart.AddFrame({});
    };
    EXPECT_THROW(addMany(), EReadMemoryExceeded);
    // The chart is still usable after the exception, with the frames that fitted.
    EXPECT_LT(chart.FrameCount(), 1000000);
  }
  // The limit is global and would otherwise carry over into later tests.
  SetReadMemoryLimit(0);
}

}  // namespace
}  // namespace celvane
