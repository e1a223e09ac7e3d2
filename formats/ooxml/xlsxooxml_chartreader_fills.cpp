// Fills, lines and colours of chart elements (c:spPr), and the pictures that
// image fills show.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ooxml/xlsxooxml_chartreader.h"
#include "formats/ooxml/xlsxooxml_chartreader_values.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "model/chart/dozChartUtils.h"
#include "model/chart/dozPatterns.h"
#include "model/dozColors.h"
#include "model/roDadovedirad.h"

namespace celvane {

using namespace chartxml;

namespace {

// The words of a:pattFill's prst.
bool HatchStyleOf(std::string_view AName, TsChartFillPatternStyle& AStyle) {
  struct TEntry {
    std::string_view Name;
    TsChartFillPatternStyle Style;
  };
  // The suffixes do not follow the words evenly: ltHorz and ltVert are the Thin styles, but
  // ltUpDiag and ltDnDiag are the Narrow ones, and the Thin diagonals belong to wdUpDiag and
  // wdDnDiag. Look each word up before changing an entry.
  static constexpr TEntry kHatches[] = {
      {"pct5", dozGray05},
      {"pct10", dozGray10},
      {"pct20", dozGray20},
      {"pct25", dozGray25},
      {"pct30", dozGray30},
      {"pct40", dozGray40},
      {"pct50", dozGray50},
      {"pct60", dozGray60},
      {"pct70", dozGray70},
      {"pct75", dozGray75},
      {"pct80", dozGray80},
      {"pct90", dozGray90},
      {"dkHorz", dozHorThick},
      {"dkVert", dozVertThick},
      {"dkUpDiag", dozDiagUpThick},
      {"dkDnDiag", dozDiagDownThick},
      {"ltHorz", dozHorThin},
      {"ltVert", dozVertThin},
      {"wdUpDiag", dozDiagUpThin},
      {"wdDnDiag", dozDiagDownThin},
      {"openDmnd", dozHatchThin},
      {"lgGrid", dozCrossThin},
      {"narHorz", dozHorNarrow},
      {"narVert", dozVertNarrow},
      {"ltUpDiag", dozDiagUpNarrow},
      {"ltDnDiag", dozDiagDownNarrow},
      {"smGrid", dozCrossNarrow},
      {"dashHorz", dozHorDash},
      {"dashVert", dozVertDash},
      {"dashUpDiag", dozDiagUpDash},
      {"dashDnDiag", dozDiagDownDash},
      {"dotDmnd", dozHatchDot},
      {"dotGrid", dozCrossDot},
      {"diagBrick", dozBrickDiag},
      {"horzBrick", dozBrickHor},
      {"lgCheck", dozCheckerBoardLarge},
      {"smCheck", dozCheckerBoardSmall},
      {"lgConfetti", dozConfettiLarge},
      {"smConfetti", dozConfettiSmall},
      {"solidDmnd", dozDiamond},
      {"divot", dozDivot},
      {"plaid", dozPlaid},
      {"shingle", dozShingle},
      {"sphere", dozSphere},
      {"trellis", dozTrellis},
      {"wave", dozWave},
      {"weave", dozWeave},
      {"zigZag", dozZigZag},
  };
  for (const TEntry& e : kHatches)
    if (e.Name == AName) {
      AStyle = e.Style;
      return true;
    }
  // AStyle is untouched here, so the caller's value stands when the word is not in the table.
  return false;
}

// Finds the line style for the val of a:prstDash. AStyle is an int32_t and not the enum because
// line styles also include the numbers that AddRawLinePattern returns for custom dashes. A word
// outside the table returns false and leaves AStyle alone.
bool DashStyleOf(std::string_view AName, int32_t& AStyle) {
  struct TEntry {
    std::string_view Name;
    TsChartLinePatternStyle Style;
  };
  // Several words share one style: sysDot is read as dot and sysDash as dash, so the difference
  // between them does not reach the model.
  static constexpr TEntry kDashes[] = {{"solid", clsSolid},
                                       {"dot", clsDot},
                                       {"sysDot", clsDot},
                                       {"dash", clsDash},
                                       {"sysDash", clsDash},
                                       {"dashDot", clsDashDot},
                                       {"lgDash", clsLongDash},
                                       {"lgDashDot", clsLongDashDot},
                                       {"lgDashDotDot", clsLongDashDotDot}};
  for (const TEntry& e : kDashes)
    if (e.Name == AName) {
      AStyle = e.Style;
      return true;
    }
  return false;
}

// The a:alpha children of a colour element into ATransparency.
void ReadAlpha(TDOMNode AColor, float& ATransparency) {
  // With several a:alpha children the last one that parses wins. With none, ATransparency keeps
  // the value the caller passed in.
  for (TDOMNode node = AColor.first_child(); node; node = node.next_sibling()) {
    int32_t alpha = 0;
    if (Is(node, "a:alpha") && TryInt(Val(node), alpha)) ATransparency = AlphaToTransparency(alpha);
  }
}

}  // namespace

// Sends each child of a c:spPr to the line or to the fill. Either target may be null, and its
// elements are then skipped. What the element does not mention stays as it was in the model, so
// callers can pass objects that already hold defaults.
void TsSpreadOOXMLChartReader::ReadChartFillAndLine(TDOMNode ANode, TsChart* AChart, TsChartFill* AFill,
                                                    TsChartLine* ALine) {
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "a:ln")) {
      if (!ALine) continue;
      bool hide = false;
      ReadChartLineElement(node, ALine, hide);
      // Hiding comes after the whole a:ln has been read, so a width, colour or dash that follows
      // a:noFill inside it cannot bring the line back.
      if (hide) ALine->SetNoLine();
      continue;
    }
    if (!AFill) continue;
    if (Is(node, "a:noFill")) {
      AFill->SetNoFill();
    } else if (Is(node, "a:solidFill")) {
      // The style becomes solid even when no colour can be read below; the fill then shows the
      // colour it already had.
      AFill->Style = cfsSolid;
      ReadChartColor(node.first_child(), AFill->Color);
    } else if (Is(node, "a:gradFill")) {
      ReadChartGradientFill(node, AChart, AFill);
    } else if (Is(node, "a:pattFill")) {
      ReadChartHatchFill(node, AChart, AFill);
    } else if (Is(node, "a:blipFill")) {
      ReadChartImageFill(node, AChart, AFill);
    }
  }
}

// ANode is the first child of the element that holds the colour, not the holder itself, because
// the loop walks the siblings from there. A null node, an unknown theme name or a malformed hex
// value leaves AColor.Color as it came in, which is how defaults get through.
void TsSpreadOOXMLChartReader::ReadChartColor(TDOMNode ANode, TsChartColor& AColor) {
  // Neutral values: a factor of 1 and an offset of 0 stand for a colour without luminance changes.
  double lumMod = 1, lumOff = 0;
  for (TDOMNode node = ANode; node; node = node.next_sibling()) {
    if (Is(node, "a:schemeClr")) {
      // Charts name text and background colours by role, while the lookup below is by the theme's
      // own slots, so tx1 is looked up as dk1 and bg2 as lt2. Other names, such as accent1, go
      // through unchanged.
      std::string name = Val(node);
      if (name == "tx1")
        name = "dk1";
      else if (name == "tx2")
        name = "dk2";
      else if (name == "bg1")
        name = "lt1";
      else if (name == "bg2")
        name = "lt2";
      const TsColor theme = FOOXMLReader.FindThemeColor(name);
      if (theme != scNotDefined) {
        AColor.Color = theme;
        // Tint changes the colour at once, in file order. The luminance factor and offset are
        // gathered first and applied together after the loop, because LumModOffColor needs both.
        // DrawingML writes 100 % as 100000, so a lumMod of 75000 becomes 0.75.
        for (TDOMNode mod = node.first_child(); mod; mod = mod.next_sibling()) {
          int32_t value = 0;
          if (!TryInt(Val(mod), value)) continue;
          if (Is(mod, "a:tint"))
            AColor.Color = TintedColor(AColor.Color, value / kDrawingMLFraction);
          else if (Is(mod, "a:lumMod"))
            lumMod = value / kDrawingMLFraction;
          else if (Is(mod, "a:lumOff"))
            lumOff = value / kDrawingMLFraction;
          else if (Is(mod, "a:alpha"))
            AColor.Transparency = AlphaToTransparency(value);
        }
      }
      AColor.Color = LumModOffColor(AColor.Color, lumMod, lumOff);
    } else if (Is(node, "a:srgbClr")) {
      std::string text = Val(node);
      // A leading # would make the text seven characters long and fail the length check below, so
      // it is removed first.
      if (!text.empty() && text[0] == '#') text.erase(0, 1);
      TsColor color = 0;
      if (text.size() == 6 && TryHTMLHexColorToColor(text, color)) AColor.Color = color;
      // Alpha is read even when the hex value was refused, so transparency can change while the
      // colour stays.
      ReadAlpha(node, AColor.Transparency);
    }
  }
}

// ADefault is a by-value copy that ReadChartColor overwrites in place. The caller's colour is not
// touched, and whatever the XML does not give comes back from the default.
TsChartColor TsSpreadOOXMLChartReader::ReadChartColorOver(TDOMNode ANode, TsChartColor ADefault) {
  ReadChartColor(ANode, ADefault);
  return ADefault;
}

// Builds a gradient from the stops and the a:lin or a:path element, then hands it to the chart's
// gradient list. The stops wait in a vector because their positions depend on the gradient's
// style, which may be known only after a:gsLst has been passed.
void TsSpreadOOXMLChartReader::ReadChartGradientFill(TDOMNode ANode, TsChart* AChart, TsChartFill* AFill) {
  auto gradient = std::make_unique<TsChartGradient>();
  gradient->Style = cgsLinear;
  std::vector<TsChartGradientStep> steps;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "a:gsLst")) {
      for (TDOMNode gs = node.first_child(); gs; gs = gs.next_sibling()) {
        if (!Is(gs, "a:gs")) continue;
        double pos = 0;
        // A stop without a readable position sits at 0 and is not dropped.
        if (!TryFloat(GetAttrValue(gs, "pos"), pos)) pos = 0;
        // Positions are stored as fractions, so pos 25000 becomes 0.25. A stop whose colour cannot
        // be read is white.
        steps.push_back({static_cast<float>(pos / kDrawingMLFraction),
                         ReadChartColorOver(gs.first_child(), ChartColor(0xFFFFFF))});
      }
    } else if (Is(node, "a:lin")) {
      gradient->Style = cgsLinear;
      double angle = 0;
      // Within -180 .. 180, the way the angle was turned before it was written clockwise.
      if (TryFloat(GetAttrValue(node, "ang"), angle)) {
        // The file counts clockwise in 60000ths of a degree, hence the minus sign. For ang 2700000
        // this is -45, turned to 315 within the circle, and the next line brings it back to -45.
        // Exactly 180 stays 180.
        gradient->Angle = AngleInCircle(-angle / kDrawingMLDegree);
        if (gradient->Angle > 180) gradient->Angle -= 360;
      }
    } else if (Is(node, "a:path")) {
      // A path value other than these three leaves the style as it is.
      const std::string path = GetAttrValue(node, "path");
      if (path == "rect")
        gradient->Style = cgsRectangular;
      else if (path == "circle")
        gradient->Style = cgsRadial;
      else if (path == "shape")
        gradient->Style = cgsShape;
      const TDOMNode rect = node.child("a:fillToRect");
      double l = 0, t = 0;
      // The centre is taken from the left and top insets of a:fillToRect: l and t of 50000 give
      // 0.5 and 0.5, the middle. An inset that does not parse counts as 0, the left or top edge.
      gradient->CenterX =
          TryFloat(GetAttrValue(rect, "l"), l) ? static_cast<float>(l / kDrawingMLFraction) : 0;
      gradient->CenterY =
          TryFloat(GetAttrValue(rect, "t"), t) ? static_cast<float>(t / kDrawingMLFraction) : 0;
    }
  }
  // Path gradients run from the outside in: the model's steps from the centre out.
  for (TsChartGradientStep& step : steps) {
    // Turns the direction for every style but the linear one: a stop at 0.25 moves to 0.75. The
    // stops are still added in file order.
    if (gradient->Style != cgsLinear) step.Value = 1 - step.Value;
    gradient->AddStep(step.Value, step.Color);
  }
  AFill->Style = cfsGradient;
  // The gradient is moved into the call, so the local pointer must not be used after this line.
  // The fill refers to the gradient by the value returned here.
  AFill->Gradient = AChart->Gradients.AddGradientCopy("", std::move(gradient));
}

// Registers the pattern with the chart and points the fill at it. Nothing in AFill changes before
// the pattern word has been recognised.
void TsSpreadOOXMLChartReader::ReadChartHatchFill(TDOMNode ANode, TsChart* AChart, TsChartFill* AFill) {
  // A pattern that is missing or unknown leaves the fill as it was.
  TsChartFillPatternStyle style = dozGray05;
  if (!HatchStyleOf(GetAttrValue(ANode, "prst"), style)) return;
  // Black on white applies when a:fgClr or a:bgClr is missing or holds no readable colour.
  TsChartColor color = ChartColor(0x000000), bgColor = ChartColor(0xFFFFFF);
  if (const TDOMNode fg = ANode.child("a:fgClr")) color = ReadChartColorOver(fg.first_child(), color);
  if (const TDOMNode bg = ANode.child("a:bgClr")) bgColor = ReadChartColorOver(bg.first_child(), bgColor);
  AFill->Hatch = AChart->FillPatterns.AddRawFillPattern("", style, color, bgColor);
  AFill->Style = cfsPattern;
}

// Links the fill to a picture that is already in the workbook. The way there is r:embed, the
// chart's relationship target, its file name and then the embedded object of that name, so
// ReadChartImages must have run before this for the picture to be found.
void TsSpreadOOXMLChartReader::ReadChartImageFill(TDOMNode ANode, TsChart* AChart, TsChartFill* AFill) {
  std::string relID;
  double scaleX = 1, scaleY = 1;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "a:blip")) {
      relID = GetAttrValue(node, "r:embed");
    } else if (Is(node, "a:tile")) {
      double value = 0;
      // A missing or unreadable scale counts as the whole, giving 1. An sx of 50000 gives 0.5.
      scaleX = (TryFloat(GetAttrValue(node, "sx"), value) ? value : kDrawingMLFraction) / kDrawingMLFraction;
      scaleY = (TryFloat(GetAttrValue(node, "sy"), value) ? value : kDrawingMLFraction) / kDrawingMLFraction;
    }
  }
  if (relID.empty()) {
    AFill->Style = cfsImage;
    return;
  }
  TsWorkbook& book = *FOOXMLReader.Workbook();
  const std::string target = FChartRels.FindTarget(relID);
  const int32_t index = target.empty() ? -1 : book.FindEmbeddedObj(FileNameOf(target));
  // A picture the package does not have (or the workbook refused) leaves the fill as it was.
  if (index < 0) return;
  const TsEmbeddedObj* picture = book.GetEmbeddedObj(index);
  // A side stays at -1 unless the picture has a size and a scale other than 1. Each side is
  // decided on its own: a picture 40 mm wide with sx 50000 gets a width of 20, and its height
  // stays -1 if sy is missing.
  double width = -1, height = -1;
  const double pictureWidth = book.ConvertUnits(picture->ImageWidth(), book.Units(), suMillimeters);
  const double pictureHeight = book.ConvertUnits(picture->ImageHeight(), book.Units(), suMillimeters);
  if (pictureWidth > 0 && scaleX != 1) width = pictureWidth * scaleX;
  if (pictureHeight > 0 && scaleY != 1) height = pictureHeight * scaleY;
  // Numbered by the count before the picture is added, so the first one in an empty list is
  // FillImage0.
  const std::string name = "FillImage" + std::to_string(AChart->Images.Count());
  AFill->Image = AChart->Images.AddImage(name, index, static_cast<float>(width), static_cast<float>(height));
  AFill->Style = cfsImage;
}

// For elements that have a line but no fill in the model, such as trend lines and error bars:
// fills in the same c:spPr are ignored. A null ALine is accepted.
void TsSpreadOOXMLChartReader::ReadChartLine(TDOMNode ANode, TsChart*, TsChartLine* ALine) {
  if (!ALine) return;
  bool hide = false;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling())
    if (Is(node, "a:ln")) ReadChartLineElement(node, ALine, hide);
  if (hide) ALine->SetNoLine();
}

// Reads one a:ln into ALine. A hidden line is reported through AHide, which is set to true here
// but not reset, so the caller must start it at false and call SetNoLine itself afterwards.
void TsSpreadOOXMLChartReader::ReadChartLineElement(TDOMNode ANode, TsChartLine* ALine, bool& AHide) {
  int64_t width = 0;
  // The width comes first because the solid fill below passes ALine->Width on to SetSolid. It is
  // in EMU, 36000 to the millimetre, so w of 12700, one point, gives about 0.35 mm. Without a
  // readable w the old width stays.
  if (TryInt64(GetAttrValue(ANode, "w"), width))
    ALine->Width = static_cast<float>(EMUToMillimetres(static_cast<double>(width)));
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (Is(node, "a:noFill")) {
      AHide = true;
    } else if (Is(node, "a:solidFill")) {
      // A solid line whose colour cannot be read is black.
      ALine->SetSolid(ReadChartColorOver(node.first_child(), ChartColor(0x000000)), ALine->Width);
    } else if (Is(node, "a:prstDash")) {
      int32_t style = clsSolid;
      if (DashStyleOf(Val(node), style)) ALine->SetStyle(style);
    } else if (Is(node, "a:custDash")) {
      const TDOMNode ds = node.child("a:ds");
      int64_t dash = 0, space = 0;
      // Both numbers are needed for a pattern. If either fails to parse, the line keeps its style
      // and no pattern is registered.
      if (!TryInt64(GetAttrValue(ds, "d"), dash) || !TryInt64(GetAttrValue(ds, "sp"), space)) continue;
      const std::string name = "LinePattern" + std::to_string(RawLinePatternCount());
      ALine->SetStyle(
          AddRawLinePattern(name, static_cast<float>(EMUToMillimetres(static_cast<double>(dash))), 1, 0, 0,
                            static_cast<float>(EMUToMillimetres(static_cast<double>(space))), false));
    }
  }
}

// Loads the pictures that the chart part refers to into the workbook, where ReadChartImageFill
// later finds them by file name. It goes by the relationships and not by the fills, so a picture
// is loaded whether or not a fill uses it.
void TsSpreadOOXMLChartReader::ReadChartImages(TStream& APackage, TsChart*) {
  TsWorkbook& book = *FOOXMLReader.Workbook();
  for (int32_t i = 0; i < FChartRels.Count(); ++i) {
    const TXlsxRelationship* rel = FChartRels.GetItem(i);
    // Comparing just the end of the type accepts both the transitional and the strict form of the
    // relationship, whose beginnings differ.
    if (!std::string_view(rel->RelType).ends_with("/image")) continue;
    const std::string path = ResolvePartTarget(FChartPartName, rel->Target);
    // The path is noted before the part is unzipped, so a path already in the set is not added
    // twice, and one that failed is not tried again.
    if (path.empty() || !FLoadedImages.insert(path).second) continue;
    TMemoryStream stream;
    // A missing picture only costs the fills that show it.
    if (!FOOXMLReader.UnzipPart(APackage, path, stream) || stream.GetSize() == 0) continue;
    // Unzipping has written to the stream, so it goes back to the start before the picture is read
    // from it.
    stream.Seek(0, soBeginning);
    // The name given here is the key for FindEmbeddedObj in ReadChartImageFill; both must be built
    // with FileNameOf.
    book.AddEmbeddedObj(stream, FileNameOf(path));
  }
}

}  // namespace celvane
