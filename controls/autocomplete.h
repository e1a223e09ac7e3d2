#pragma once
// Completion of what is typed into a cell from the texts of the same column:
// typing the start of a text that already stands in the block of data around
// the cell offers the rest, selected, so that Enter takes it and a further key
// replaces it; the typed part takes the case of the text offered. Numbers and
// formulas are never completed.
#include <QObject>
#include <cstdint>
#include <string>

namespace celvane {

class TsWorksheet;
class TsCustomWorksheetGrid;

// The one text of column ACol's block of data around ARow (the cells above
// and below up to the first without content) that starts with ATyped in any
// case and is longer; empty when there is none or more than one.
std::string ColumnCompletion(const TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol,
                             const std::string& ATyped);

class TsColumnAutoComplete : public QObject {
 public:
  // Listens to AGrid's editor, whose earlier handlers keep running first.
  explicit TsColumnAutoComplete(TsCustomWorksheetGrid* AGrid);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AValue) { FEnabled = AValue; }

 private:
  void TextChanged(const std::string& AText);

  TsCustomWorksheetGrid* FGrid;
  bool FEnabled = true;
  bool FCompleting = false;
  // What the user typed so far, without the offered rest.
  std::string FTyped;
};

}  // namespace celvane
