#pragma once
// An indexed list of colours, for the file formats that name colours by index:
// the BIFF readers resolve font, cell-format and palette colours through it,
// the BIFF writers collect a workbook's colours into it, and the Office Open
// XML reader uses it for its indexed colours.
#include <cstdint>
#include <span>
#include <vector>

#include "model/dozTypes.h"

namespace celvane {

class TsPalette {
 public:
  TsPalette() = default;
  virtual ~TsPalette() = default;

  // ABigEndian: AColor is given as $RRGGBB. Duplicates are allowed; the new index.
  int32_t AddColor(TsColor AColor, bool ABigEndian = false);
  // Black, white, red, green, blue, yellow, magenta, cyan; twice with
  // AWithDuplicates, as the first 16 entries of a BIFF palette.
  virtual void AddBuiltinColors(bool AWithDuplicates);
  // Excel's 56 default colours (its palette indexes 8 .. 63).
  void AddExcelColors();
  // The index of the first equal entry, the colour appended when there is none.
  int32_t AddUniqueColor(TsColor AColor, bool ABigEndian = false);
  void Clear() { FColors.clear(); }
  // The colours the cell formats of every sheet use (backgrounds, fonts,
  // borders), then the sheet's tab colour, in the order of the cells.
  void CollectFromWorkbook(const TsWorkbook* AWorkbook);

  // The searches run over the indexes 0 .. max(Count, AMaxPaletteCount) - 1;
  // indexes at or beyond Count read as scNotDefined (whose colour bytes are
  // black). -1 when nothing is found or the range is empty.
  int32_t FindClosestColorIndex(TsColor AColor, int32_t AMaxPaletteCount = -1) const;
  int32_t FindColor(TsColor AColor, int32_t AMaxPaletteCount = -1, int32_t AStartIndex = 0) const;

  // scNotDefined outside the palette.
  TsColor GetColor(int32_t AIndex) const;
  int32_t Count() const { return static_cast<int32_t>(FColors.size()); }
  // Ignored outside the palette.
  void SetColor(int32_t AIndex, TsColor AColor);
  // Shortens a longer palette to ACount entries.
  void Trim(int32_t ACount);
  void UseColors(std::span<const TsColor> AColors, bool ABigEndian = false);

 private:
  std::vector<TsColor> FColors;
};

// Converts the entries 0 .. AHighIndex of a table from $RRGGBB to TsColor order.
void MakeLEPalette(std::span<TsColor> AColors, int32_t AHighIndex);

}  // namespace celvane
