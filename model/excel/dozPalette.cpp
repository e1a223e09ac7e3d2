/*
 * Keeps a list of colours addressed by index, fills it from fixed tables, a given span or a
 * workbook, and searches it for an equal or the nearest colour. Colours given as $RRGGBB are
 * converted on entry, so stored entries and search arguments share the TsColor order. Indexes come
 * from the order of insertion, so filling the list in another order changes the indexes of its
 * colours. Collecting adds to what is already there, which lets fixed colours be loaded first and
 * keep their places.
 */
#include "model/excel/dozPalette.h"

#include <algorithm>

#include "model/dozColors.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// $RRGGBB, as the program's colour tables and web colours are written.
constexpr TsColor BuiltinColors[8] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00,
                                      0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};

// Entry i belongs to Excel's index i + 8, so 0x800000 at position 8 is index 16. Some colours
// occur twice, such as 0x000080 at positions 10 and 24; removing the repeats would shift the
// entries behind them.
constexpr TsColor ExcelColors[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  //
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  //
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  //
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  //
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  //
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  //
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// Sums the squared differences of the three colour bytes and ignores the top byte. The result lies
// between 0 and 3 * 255 * 255 = 195075, and the byte order does not matter as long as both colours
// share it.
int64_t ColorDistance(TsColor A, TsColor B) {
  int64_t sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int64_t d = int64_t((A >> shift) & 0xFF) - int64_t((B >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

}  // namespace

int32_t TsPalette::AddColor(TsColor AColor, bool ABigEndian) {
  FColors.push_back(ABigEndian ? FlipColorBytes(AColor) : AColor);
  return Count() - 1;
}

void TsPalette::AddBuiltinColors(bool AWithDuplicates) {
  for (int pass = AWithDuplicates ? 2 : 1; pass > 0; --pass)
    for (TsColor color : BuiltinColors) AddColor(color, true);
}

void TsPalette::AddExcelColors() {
  for (TsColor color : ExcelColors) AddColor(color, true);
}

// The colour is converted before the search, because entries are stored converted, and is then
// added without the flag so that it is not converted twice.
int32_t TsPalette::AddUniqueColor(TsColor AColor, bool ABigEndian) {
  const TsColor color = ABigEndian ? FlipColorBytes(AColor) : AColor;
  const int32_t index = FindColor(color, -1, 0);
  return index >= 0 ? index : AddColor(color);
}

namespace {

// The colours a cell format brings: backgrounds, font, borders, in that order.
std::vector<TsColor> FormatColors(const TsWorkbook* AWorkbook, const TsCellFormat& AFormat) {
  std::vector<TsColor> colors;
  if (AFormat.UsedFormattingFields.Contains(uffBackground)) {
    colors.push_back(AFormat.Background.BgColor);
    colors.push_back(AFormat.Background.FgColor);
  }
  if (AFormat.UsedFormattingFields.Contains(uffFont))
    if (const TsFont* font = AWorkbook->GetFont(AFormat.FontIndex)) colors.push_back(font->Color);
  if (AFormat.UsedFormattingFields.Contains(uffBorder))
    for (TsCellBorder b : {cbNorth, cbWest, cbEast, cbSouth, cbDiagUp, cbDiagDown})
      if (AFormat.Border.Contains(b)) colors.push_back(AFormat.BorderStyles[b].Color);
  return colors;
}

}  // namespace

void TsPalette::CollectFromWorkbook(const TsWorkbook* AWorkbook) {
  if (!AWorkbook) return;
  // A format gives the same colours each time, so each is looked at once, at
  // the first cell that uses it; the order of the colours stays that of the
  // cells. A format whose colours are all in the palette already adds nothing,
  // so the cells are walked only until every format that may add one was met.
  const int32_t formatCount = AWorkbook->GetNumCellFormats();
  // An empty list means that the format has nothing left to add, either from the start or because
  // one of its cells was met.
  std::vector<std::vector<TsColor>> pending(static_cast<size_t>(std::max(formatCount, 0)));
  int32_t pendingCount = 0;
  for (int32_t i = 0; i < formatCount; ++i) {
    const TsCellFormat* fmt = AWorkbook->GetPointerToCellFormat(i);
    if (!fmt) continue;
    std::vector<TsColor> colors = FormatColors(AWorkbook, *fmt);
    // This also holds for a format without colours, which therefore never counts as pending.
    if (std::all_of(colors.begin(), colors.end(), [&](TsColor c) { return FindColor(c, -1, 0) >= 0; }))
      continue;
    pending[static_cast<size_t>(i)] = std::move(colors);
    ++pendingCount;
  }
  for (int32_t s = 0; s < AWorkbook->GetWorksheetCount(); ++s) {
    const TsWorksheet* sheet = AWorkbook->GetWorksheetByIndex(s);
    if (pendingCount > 0)
      sheet->Cells().VisitRect(0, 0, UINT32_MAX, UINT32_MAX, [&](const TCell* ACell) {
        // An index outside the list stands for the default format.
        int32_t index = ACell->FormatIndex;
        if (index < 0 || index >= formatCount) index = 0;
        std::vector<TsColor>& colors = pending[static_cast<size_t>(index)];
        if (colors.empty()) return true;
        for (TsColor c : colors) AddUniqueColor(c);
        // Emptied so that later cells of this format return at once and the count falls just once
        // per format.
        colors = {};
        return --pendingCount > 0;
      });
    // Stands outside the test on pendingCount, so a tab colour is added even when no format is
    // left to look for.
    if (sheet->TabColor() != scNotDefined) AddUniqueColor(sheet->TabColor());
  }
}

// The strict comparison lets the lowest index win a tie. With black and white as entries and
// AMaxPaletteCount 16, the colour 0x101010 is 768 away from entry 0 and equally far from the black
// read at index 2, so 0 is returned.
int32_t TsPalette::FindClosestColorIndex(TsColor AColor, int32_t AMaxPaletteCount) const {
  const int32_t last = std::max(Count(), AMaxPaletteCount);
  int32_t result = -1;
  int64_t best = INT64_MAX;
  for (int32_t i = 0; i < Count(); ++i) {
    const int64_t d = ColorDistance(AColor, FColors[static_cast<size_t>(i)]);
    if (d < best) {
      best = d;
      result = i;
    }
  }
  // Every index beyond the entries reads as the same colour, so only the first can win.
  if (last > Count() && ColorDistance(AColor, scNotDefined) < best) result = Count();
  return result;
}

int32_t TsPalette::FindColor(TsColor AColor, int32_t AMaxPaletteCount, int32_t AStartIndex) const {
  const int32_t last = std::max(Count(), AMaxPaletteCount);
  const int32_t start = std::max(AStartIndex, 0);
  for (int32_t i = start; i < Count(); ++i)
    if (FColors[static_cast<size_t>(i)] == AColor) return i;
  // With 8 entries and AMaxPaletteCount 16, scNotDefined is found at 8 from start 0, at 10 from
  // start 10, and not at all from start 16.
  if (AColor == scNotDefined && std::max(start, Count()) < last) return std::max(start, Count());
  return -1;
}

TsColor TsPalette::GetColor(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return scNotDefined;
  return FColors[static_cast<size_t>(AIndex)];
}

void TsPalette::SetColor(int32_t AIndex, TsColor AColor) {
  if (AIndex >= 0 && AIndex < Count()) FColors[static_cast<size_t>(AIndex)] = AColor;
}

void TsPalette::Trim(int32_t ACount) {
  if (ACount >= 0 && ACount < Count()) FColors.resize(static_cast<size_t>(ACount));
}

void TsPalette::UseColors(std::span<const TsColor> AColors, bool ABigEndian) {
  FColors.clear();
  for (TsColor color : AColors) AddColor(color, ABigEndian);
}

// AHighIndex is inclusive: 7 converts eight entries and -1 none. A value beyond the span is cut to
// its size.
void MakeLEPalette(std::span<TsColor> AColors, int32_t AHighIndex) {
  const size_t count = std::min(AColors.size(), static_cast<size_t>(std::max(AHighIndex + 1, 0)));
  for (size_t i = 0; i < count; ++i) AColors[i] = FlipColorBytes(AColors[i]);
}

}  // namespace celvane
