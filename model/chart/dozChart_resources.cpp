/*
 * Holds the line and fill settings of a chart and the named lists of gradients, patterns and
 * images that fills draw on. Adding to a list first settles the name through ResourceName, then
 * looks it up: a known name has its entry changed in place, a new one is appended, and the index
 * comes back either way. Entries are owned through unique pointers, so their addresses survive the
 * growth of the list. A gradient keeps its steps sorted by value, which its end and step getters
 * depend on.
 */
#include <algorithm>
#include <cmath>

#include "model/chart/dozChartBase.h"
#include "model/chart/dozChartListIndex.h"
#include "model/chart/dozPatterns.h"
#include "model/chart/dozstrings_chart.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

template <typename T>
int32_t IndexOfResource(const std::vector<std::unique_ptr<T>>& AItems, std::string_view AName) {
  // The names are compared with SameText and the first match wins; -1 means that there is none.
  for (size_t i = 0; i < AItems.size(); ++i)
    if (SameText(AItems[i]->Name, AName)) return static_cast<int32_t>(i);
  return -1;
}

// An unnamed resource is called APrefix + (count + 1); should a resource have
// been given that very name, the next free number is taken so that the unnamed
// one does not overwrite it.
template <typename T>
std::string ResourceName(const std::vector<std::unique_ptr<T>>& AItems, const std::string& AName,
                         std::string_view APrefix) {
  if (!AName.empty()) return AName;
  // With two items the search starts at 3; if G3 is taken, the name becomes G4. The list is
  // finite, so a free number is always found.
  for (size_t n = AItems.size() + 1;; ++n) {
    std::string name(APrefix);
    name.append(UIntToStr(n));
    if (IndexOfResource(AItems, name) < 0) return name;
  }
}

// The resource of that name, appended when there is none yet.
template <typename T>
int32_t FindOrAppend(std::vector<std::unique_ptr<T>>& AItems, const std::string& AName) {
  const int32_t index = IndexOfResource(AItems, AName);
  // Callers set the fields of the entry afterwards, so adding under a known name overwrites that
  // entry and keeps its index.
  if (index >= 0) return index;
  AItems.push_back(std::make_unique<T>());
  AItems.back()->Name = AName;
  return static_cast<int32_t>(AItems.size()) - 1;
}

// Copies of every item of ASource in place of ATarget's.
template <typename T>
void CopyItems(std::vector<std::unique_ptr<T>>& ATarget, const std::vector<std::unique_ptr<T>>& ASource) {
  // Without this test, copying a list onto itself would clear the source before it is read.
  if (&ATarget == &ASource) return;
  ATarget.clear();
  ATarget.reserve(ASource.size());
  // The order is kept, so an index into the source list means the same entry in the copy.
  for (const auto& item : ASource) ATarget.push_back(std::make_unique<T>(*item));
}

}  // namespace

TsChartColor ChartColor(TsColor AColor, float ATransparency) {
  return {ATransparency, AColor};
}

// ---------------------------------------------------------------- lines and fills

void TsChartLine::CopyFrom(const TsChartLine* ASource) {
  if (!ASource) return;
  Style = ASource->Style;
  Width = ASource->Width;
  Color = ASource->Color;
}

TsChartLinePatternStyle TsChartLine::GetStyle() const {
  // Style is a plain number that can also lie outside the built-in patterns; such a number is
  // reported as clsCustom. The test relies on clsSolid and clsLongDashDotDot being the first and
  // last of the built-in values.
  return Style >= clsSolid && Style <= clsLongDashDotDot ? static_cast<TsChartLinePatternStyle>(Style)
                                                         : clsCustom;
}

void TsChartLine::SetProps(int32_t AStyle, TsChartColor AColor, float AWidth) {
  Style = AStyle;
  Color = AColor;
  // A negative width asks for the default; zero is kept as given.
  Width = AWidth < 0 ? DefaultChartLineWidth : AWidth;
}

void TsChartFill::CopyFrom(const TsChartFill* ASource) {
  if (!ASource) return;
  Style = ASource->Style;
  Color = ASource->Color;
  Gradient = ASource->Gradient;
  Hatch = ASource->Hatch;
  Image = ASource->Image;
}

// ---------------------------------------------------------------- gradients

TsChartGradient::TsChartGradient() : Steps{{0, ChartBlack}, {1, ChartWhite}} {}

// Puts a step in its sorted place or recolours the one already there. With steps at 0 and 1, a
// value of 0.5 goes between them, while 1.2 is clamped to 1 and changes the last step.
void TsChartGradient::AddStep(float AValue, TsChartColor AColor) {
  const float value = std::clamp(AValue, 0.0f, 1.0f);
  auto target = Steps.end();
  for (auto it = Steps.begin(); it != Steps.end(); ++it) {
    // Values this close count as the same step, so rounding noise does not create near duplicates.
    if (std::fabs(it->Value - value) < 1e-6) {
      target = it;
      break;
    }
    if (it->Value > value) {
      // Inserting invalidates the loop's iterators, so the loop has to end here; target keeps the
      // valid one that insert returns.
      target = Steps.insert(it, TsChartGradientStep{});
      break;
    }
  }
  // No step was equal or greater, or the list was empty, so the new step goes last.
  if (target == Steps.end()) target = Steps.insert(Steps.end(), TsChartGradientStep{});
  target->Value = value;
  target->Color = AColor;
}

void TsChartGradient::Assign(const TsChartGradient* ASource) {
  if (!ASource || ASource == this) return;
  Name = ASource->Name;
  Style = ASource->Style;
  Steps = ASource->Steps;
  CenterX = ASource->CenterX;
  CenterY = ASource->CenterY;
  Angle = ASource->Angle;
}

float TsChartGradient::GetEndValue(int32_t AIndex) const {
  // Index 0 is the start and 1 the end; any other index, or a gradient without steps, gives 0.
  if (Steps.empty() || (AIndex != 0 && AIndex != 1)) return 0;
  return AIndex == 0 ? Steps.front().Value : Steps.back().Value;
}

TsChartColor TsChartGradient::GetEndColor(int32_t AIndex) const {
  if (Steps.empty() || (AIndex != 0 && AIndex != 1)) return {};
  return AIndex == 0 ? Steps.front().Color : Steps.back().Color;
}

TsChartGradientStep TsChartGradient::GetStep(int32_t AIndex) const {
  // An empty list must leave here, as clamping to an upper bound of -1 would be undefined.
  if (Steps.empty()) return {};
  // An index outside the list gives the nearest end step instead of failing.
  return Steps[static_cast<size_t>(std::clamp(AIndex, 0, NumSteps() - 1))];
}

// Takes ownership of the gradient and returns its index, or -1 for null. Under a known name the
// existing object takes over the content and the one passed in is destroyed, so pointers to the
// list's object stay valid.
int32_t TsChartGradientList::AddGradientCopy(const std::string& AName,
                                             std::unique_ptr<TsChartGradient> AGradient) {
  if (!AGradient) return -1;
  const std::string name = ResourceName(FItems, AName, "G");
  const int32_t index = IndexOfName(name);
  if (index >= 0) {
    TsChartGradient* target = FItems[static_cast<size_t>(index)].get();
    target->Assign(AGradient.get());
    // Assign has also copied the source's own name, which must give way to the one the entry is
    // listed under.
    target->Name = name;
    return index;
  }
  AGradient->Name = name;
  FItems.push_back(std::move(AGradient));
  return Count() - 1;
}

int32_t TsChartGradientList::AddGradient(const std::string& AName, TsChartGradientStyle AStyle,
                                         TsChartColor AStartColor, TsChartColor AEndColor, double AAngle,
                                         double ACenterX, double ACenterY, double AStartStep,
                                         double AEndStep) {
  // An unnamed gradient gets a name that is still free, so the lookup that follows appends a new
  // entry for it.
  const std::string name = ResourceName(FItems, AName, "G");
  const int32_t index = FindOrAppend(FItems, name);
  TsChartGradient* g = FItems[static_cast<size_t>(index)].get();
  g->Name = name;
  g->Style = AStyle;
  g->AddStep(static_cast<float>(AStartStep), AStartColor);
  g->AddStep(static_cast<float>(AEndStep), AEndColor);
  g->Angle = AAngle;
  g->CenterX = static_cast<float>(ACenterX);
  g->CenterY = static_cast<float>(ACenterY);
  return index;
}

TsChartGradient* TsChartGradientList::GetItem(int32_t AIndex) const {
  return CheckedListItem(FItems, AIndex);
}

int32_t TsChartGradientList::IndexOfName(std::string_view AName) const {
  return IndexOfResource(FItems, AName);
}

void TsChartGradientList::CopyFrom(const TsChartGradientList& ASource) {
  CopyItems(FItems, ASource.FItems);
}

// ---------------------------------------------------------------- fill patterns

int32_t TsChartFillPatternList::AddRawFillPattern(const std::string& AName, int32_t ARawPatternIndex,
                                                  TsChartColor AColor, TsChartColor ABgColor) {
  // Only this way of adding checks the index against the number of raw patterns, and it does so
  // before the list is touched. AddFillPatternBg takes the index as it is.
  if (ARawPatternIndex < 0 || ARawPatternIndex >= RawFillPatternCount())
    throw Exception(rsRawFillPatternNotDefined);
  return AddFillPatternBg(AName, ARawPatternIndex, AColor, ABgColor);
}

int32_t TsChartFillPatternList::AddFillPatternBg(const std::string& AName, int32_t APatternIndex,
                                                 TsChartColor AColor, TsChartColor ABgColor) {
  const int32_t index = FindOrAppend(FItems, ResourceName(FItems, AName, "Pattern"));
  TsChartFillPattern* p = FItems[static_cast<size_t>(index)].get();
  p->PatternIndex = APatternIndex;
  p->Color = AColor;
  p->BgColor = ABgColor;
  return index;
}

int32_t TsChartFillPatternList::AddFillPattern(const std::string& AName, int32_t APatternIndex,
                                               TsChartColor AColor) {
  // The background has transparency 1, which makes it fully transparent, so only the pattern's own
  // colour shows.
  return AddFillPatternBg(AName, APatternIndex, AColor, ChartColor(0xFFFFFF, 1));
}

TsChartFillPattern* TsChartFillPatternList::GetItem(int32_t AIndex) const {
  return CheckedListItem(FItems, AIndex);
}

int32_t TsChartFillPatternList::IndexOfName(std::string_view AName) const {
  return IndexOfResource(FItems, AName);
}

void TsChartFillPatternList::CopyFrom(const TsChartFillPatternList& ASource) {
  CopyItems(FItems, ASource.FItems);
}

// Both the name and the background colour must match, so a pattern with the right name but another
// background gives -1.
int32_t TsChartFillPatternList::IndexOfPatternBg(std::string_view AName, TsChartColor ABgColor) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (SameText(FItems[i]->Name, AName) && FItems[i]->BgColor == ABgColor) return static_cast<int32_t>(i);
  return -1;
}

// ---------------------------------------------------------------- image fills

int32_t TsChartImagelist::AddImage(const std::string& AName, int32_t AImageIndex, float AWidth,
                                   float AHeight) {
  // An image added under a known name replaces that entry's index and size, while an unnamed one
  // gets a new entry.
  const int32_t index = FindOrAppend(FItems, ResourceName(FItems, AName, "Img"));
  TsChartImage* img = FItems[static_cast<size_t>(index)].get();
  img->ImageIndex = AImageIndex;
  img->Width = AWidth;
  img->Height = AHeight;
  return index;
}

TsChartImage* TsChartImagelist::GetItem(int32_t AIndex) const {
  return CheckedListItem(FItems, AIndex);
}

int32_t TsChartImagelist::IndexOfName(std::string_view AName) const {
  return IndexOfResource(FItems, AName);
}

void TsChartImagelist::CopyFrom(const TsChartImagelist& ASource) {
  CopyItems(FItems, ASource.FItems);
}

}  // namespace celvane
