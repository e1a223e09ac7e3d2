#pragma once
// The text typed into a cell's editor, written into its sheet: the grid's
// in-place editor and the cell editor write through here.
#include <cstdint>
#include <string>

#include "model/roDadovedirad.h"

namespace celvane {

// A text typed for the cell at (ARow, ACol), or for its merge base. A text
// starting with "=" is a formula in the localized dialect: it is parsed here,
// for that cell, and the write stores the tree, so that the check that keeps a
// broken formula in its editor and the write read it alike and only once.
class TsEditedText {
 public:
  // Raises the parser's message for a formula that does not parse.
  TsEditedText(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol, std::string AText);

  // True when this is AText typed for that cell of ASheet.
  bool Holds(const TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText) const;
  // Writes the text into its cell, created when missing, as one undoable edit ("Typing in B3");
  // nothing for a cell the protection rule locks. Raises what the writers raise. Once only: the
  // formula's tree goes to the cell.
  void Write();

 private:
  TsWorksheet* FSheet;
  uint32_t FRow, FCol;          // where it was typed
  uint32_t FBaseRow, FBaseCol;  // where it goes
  std::string FText;
  TsFormulaParserPtr FParser;
};

// TsEditedText(ASheet, ARow, ACol, AText).Write().
void WriteEditedText(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText);

}  // namespace celvane
