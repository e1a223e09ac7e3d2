/*
 * Writes a range of cells as tabbed text and reads such text back into a sheet. PasteCustomText
 * cuts the text with SplitLines and SplitFields and moves each formula by way of
 * ShiftFormulaReferences; PasteCustomExtent cuts it the same way to tell the target rectangle
 * beforehand, so the two must stay in step. The text carries no addresses, so the caller has to
 * keep the copied range and pass it to the paste.
 */
#include "app/customcopy.h"

#include <vector>

#include "model/worksheet_bulk.h"

namespace celvane {

namespace {

// Characters with codes below 33 off both ends.
std::string Trimmed(const std::string& AText) {
  // The casts to unsigned char matter where char is signed: the bytes of a UTF-8 letter would be
  // negative there, count as below 33 and be cut off. Text of blanks alone ends with first equal
  // to last and gives an empty string.
  size_t first = 0;
  size_t last = AText.size();
  while (first < last && static_cast<unsigned char>(AText[first]) < 33) ++first;
  while (last > first && static_cast<unsigned char>(AText[last - 1]) < 33) --last;
  return AText.substr(first, last - first);
}

// Accepts CR, LF and CR LF as line ends. Blank lines inside the text stay, so the rows below keep
// their distance, but those at the end go, including lines of tabs alone. "a\r\n\r\nb\n\t\n" gives
// "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& AText) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  while (!lines.empty() && Trimmed(lines.back()).empty()) lines.pop_back();
  return lines;
}

// Gives at least one field even for an empty line, which keeps the modulo by the field count in
// PasteCustomText from dividing by zero.
std::vector<std::string> SplitFields(const std::string& ALine) {
  std::vector<std::string> fields(1);
  for (const char c : ALine) {
    if (c == '\t')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

}  // namespace

std::string CopyRangeAsText(const TsWorksheet* ASheet, const TsCellRange& ARange) {
  std::string text;
  for (uint32_t r = ARange.Row1; r <= ARange.Row2; ++r) {
    for (uint32_t c = ARange.Col1; c <= ARange.Col2; ++c) {
      // The tab is written before the cell is looked up, so a missing cell still takes its place
      // and the later fields stay in their columns.
      if (c > ARange.Col1) text += '\t';
      const TCell* cell = ASheet->FindCell(r, c);
      if (!cell) continue;
      if (cell->Flags.Contains(cfHasFormula)) {
        const std::string formula = ASheet->ReadFormulaAsString(cell, false);
        // The leading "=" is what the paste tells a formula by, so it is added when the formula's
        // text comes without it.
        if (!formula.empty() && formula[0] != '=') text += '=';
        text += formula;
      } else {
        text += ASheet->ReadAsText(cell);
      }
    }
    text += '\n';
  }
  return text;
}

std::string ShiftFormulaReferences(TsWorksheet* ASheet, const std::string& AFormula, uint32_t AFromRow,
                                   uint32_t AFromCol, uint32_t AToRow, uint32_t AToCol) {
  // RebaseFormulaText gets the text without the "=", and exactly one is put back.
  const std::string body = AFormula.starts_with('=') ? AFormula.substr(1) : AFormula;
  return "=" + RebaseFormulaText(ASheet, body, AFromRow, AFromCol, AToRow, AToCol);
}

bool PasteCustomText(TsWorksheet* ASheet, const std::string& AText, const TsCellRange& ACopyRange,
                     const TsCellRange& ADest) {
  const std::vector<std::string> lines = SplitLines(AText);
  if (lines.empty()) return false;
  std::vector<std::vector<std::string>> block;
  for (const std::string& line : lines) block.push_back(SplitFields(line));
  const uint32_t rowCount = static_cast<uint32_t>(block.size());
  const auto write = [&](uint32_t ARow, uint32_t ACol, uint32_t AFromRow, uint32_t AFromCol,
                         const std::string& AField) {
    // Trimming comes before the test for "=", so a formula with blanks in front is still written
    // as a formula.
    const std::string field = Trimmed(AField);
    if (field.empty()) return;
    if (field[0] == '=')
      ASheet->WriteFormulaAt(ARow, ACol,
                             ShiftFormulaReferences(ASheet, field, AFromRow, AFromCol, ARow, ACol));
    else
      ASheet->WriteTextAt(ARow, ACol, field);
  };
  if (ADest.Row1 == ADest.Row2 && ADest.Col1 == ADest.Col2) {
    // The first line sets the width: longer lines are cut to it and shorter ones end early.
    // PasteCustomExtent counts on the same rule.
    const uint32_t colCount = static_cast<uint32_t>(block[0].size());
    for (uint32_t i = 0; i < rowCount; ++i)
      for (uint32_t j = 0; j < colCount && j < block[i].size(); ++j)
        write(ADest.Row1 + i, ADest.Col1 + j, ACopyRange.Row1 + i, ACopyRange.Col1 + j, block[i][j]);
    return true;
  }
  for (uint32_t r = ADest.Row1; r <= ADest.Row2; ++r) {
    const uint32_t li = (r - ADest.Row1) % rowCount;
    const uint32_t fields = static_cast<uint32_t>(block[li].size());
    for (uint32_t c = ADest.Col1; c <= ADest.Col2; ++c) {
      const uint32_t fi = (c - ADest.Col1) % fields;
      write(r, c, ACopyRange.Row1 + li, ACopyRange.Col1 + fi, block[li][fi]);
    }
  }
  return true;
}

TsCellRange PasteCustomExtent(const std::string& AText, const TsCellRange& ADest) {
  if (ADest.Row1 != ADest.Row2 || ADest.Col1 != ADest.Col2) return ADest;
  const std::vector<std::string> lines = SplitLines(AText);
  if (lines.empty()) return ADest;
  const uint32_t cols = static_cast<uint32_t>(SplitFields(lines[0]).size());
  // Both ends are inclusive, hence the - 1: three lines with two fields in the first, pasted at
  // row 4, column 1, reach row 6 and column 2.
  return {ADest.Row1, ADest.Col1, ADest.Row1 + static_cast<uint32_t>(lines.size()) - 1,
          ADest.Col1 + cols - 1};
}

}  // namespace celvane
