// The parse-tree side of the formula store: freeing parsers, and rewriting the
// references inside the trees when rows or columns of a sheet come or go or a
// cell moves.
#include <algorithm>
#include <cstddef>
#include <string>

#include "formula/dozExprNodes.h"
#include "formula/dozExprParser.h"
#include "model/dozClasses.h"
#include "model/roDadovedirad.h"
#include "runtime/AsciiChars.h"

namespace celvane {

namespace {

struct TLineFixParams {
  const TsLineEdit* Edit;
  const TsWorksheet* Sheet;
};

// The reference nodes of a tree that name ASheet: a cell on it, a range
// without sheet in a formula of it, a 3-D range that starts or ends there. A
// reference that already holds an error is left alone.
TsCellExprNode* AffectedCell(TsExprNode* ANode, const TsWorksheet* ASheet) {
  auto* cell = dynamic_cast<TsCellExprNode*>(ANode);
  if (!cell || cell->Error() != errOK || cell->GetWorksheet() != ASheet) return nullptr;
  return cell;
}

TsCellRangeExprNode* AffectedRange(TsExprNode* ANode, const TsWorksheet* ASheet) {
  auto* range = dynamic_cast<TsCellRangeExprNode*>(ANode);
  if (!range || range->Error() != errOK) return nullptr;
  if (range->GetWorksheet(1) != ASheet && range->GetWorksheet(2) != ASheet) return nullptr;
  return range;
}

// Whole columns are untouched by rows coming or going, whole rows by columns.
bool SpansAllLines(const TsCellRange& ARange, bool AIsRow) {
  return AIsRow ? IsWholeColumnRange(ARange.Row1, ARange.Row2) : IsWholeRowRange(ARange.Col1, ARange.Col2);
}

// A reference to deleted lines alone becomes #REF!; ranges shrink or grow.
void FixCellRefOnLines(TsExprNode* ANode, void* AData1, void*, bool& AChanged) {
  const auto& params = *static_cast<const TLineFixParams*>(AData1);
  const TsLineEdit& edit = *params.Edit;
  if (TsCellExprNode* cell = AffectedCell(ANode, params.Sheet)) {
    uint32_t v = edit.IsRow ? cell->Row() : cell->Col();
    const uint32_t old = v;
    if (!edit.MapLine(v))
      cell->SetError(errIllegalRef);
    else if (v == old)
      return;
    else if (edit.IsRow)
      cell->SetRow(v);
    else
      cell->SetCol(v);
    AChanged = true;
    return;
  }
  TsCellRangeExprNode* range = AffectedRange(ANode, params.Sheet);
  if (!range || SpansAllLines(range->GetRange(), edit.IsRow)) return;
  TsCellRange r = range->GetRange();
  uint32_t& first = edit.IsRow ? r.Row1 : r.Col1;
  uint32_t& last = edit.IsRow ? r.Row2 : r.Col2;
  const uint32_t oldFirst = first, oldLast = last;
  if (!edit.MapSpan(first, last)) {
    range->SetError(errIllegalRef);
    AChanged = true;
    return;
  }
  if (first == oldFirst && last == oldLast) return;
  range->SetRange(r);
  AChanged = true;
}

// The cell a move takes away: its sheet and its place before the move.
struct TMovedCell {
  const TsWorksheet* Sheet;
  uint32_t Row;
  uint32_t Col;
};

void FixCellRefOnMove(TsExprNode* ANode, void* AData1, void* AData2, bool& AChanged) {
  const auto* moved = static_cast<const TMovedCell*>(AData1);
  const auto* to = static_cast<const TsCellRange*>(AData2);
  TsCellExprNode* cell = AffectedCell(ANode, moved->Sheet);
  if (!cell || cell->Row() != moved->Row || cell->Col() != moved->Col) return;
  cell->SetRow(to->Row1);
  cell->SetCol(to->Col1);
  AChanged = true;
}

void IterateAndRebuild(TsFormulas& AFormulas, TsExprNodeProc AProc, void* AData1, void* AData2) {
  for (TsFormula* f : AFormulas.GetEnumerator())
    if (f->Parser && f->Parser->IterateNodes(AProc, AData1, AData2))
      AFormulas.SetFormulaText(*f, f->Parser->GetExpression(fdExcelA1));
}

}  // namespace

void TsFormulaParserDeleter::operator()(TsSpreadsheetParser* AParser) const {
  delete AParser;
}

// ------------------------------------------------------------ texts

namespace {

constexpr char kRowMark = '\x01';

// A row number in a reference follows a column letter or a "$".
bool EndsReferenceColumn(char AChar) {
  return (AChar >= 'A' && AChar <= 'Z') || (AChar >= 'a' && AChar <= 'z') || AChar == '$';
}

std::string RowNumberText(uint32_t ARow) {
  return std::to_string(static_cast<uint64_t>(ARow) + 1);
}

}  // namespace

bool TsFormulaText::Encode(std::string_view AText, uint32_t ARow, std::string& AEncoded) {
  AEncoded.clear();
  if (AText.find(kRowMark) != std::string_view::npos) {
    AEncoded.assign(AText);
    return false;
  }
  const std::string row = RowNumberText(ARow);
  bool marked = false;
  // AText up to `copied` is in AEncoded; what follows is appended at the next mark or the end.
  size_t copied = 0;
  for (size_t i = 1; i < AText.size(); ++i) {
    if (!IsAsciiDigit(AText[i]) || !EndsReferenceColumn(AText[i - 1])) continue;
    size_t end = i;
    while (end < AText.size() && IsAsciiDigit(AText[end])) ++end;
    if (AText.substr(i, end - i) == row) {
      AEncoded.append(AText.substr(copied, i - copied));
      AEncoded.push_back(kRowMark);
      copied = end;
      marked = true;
    }
    i = end - 1;
  }
  AEncoded.append(AText.substr(copied));
  return marked;
}

TsFormulaText TsFormulaText::FromEncoded(std::string_view AEncoded, bool AMarked) {
  TsFormulaText text;
  if (AEncoded.empty()) return text;
  auto* block = static_cast<TBlock*>(::operator new(offsetof(TBlock, Data) + AEncoded.size() + 1));
  block->Refs = 1;
  block->Size = static_cast<uint32_t>(AEncoded.size());
  block->Tree = nullptr;
  block->Marked = AMarked;
  std::char_traits<char>::copy(block->Data, AEncoded.data(), AEncoded.size());
  block->Data[AEncoded.size()] = '\0';
  text.FBlock = block;
  return text;
}

TsFormulaText TsFormulaText::Make(std::string_view AText, uint32_t ARow) {
  std::string encoded;
  const bool marked = Encode(AText, ARow, encoded);
  return FromEncoded(encoded, marked);
}

std::string TsFormulaText::Str(uint32_t ARow) const {
  if (!FBlock) return {};
  const std::string_view data(FBlock->Data, FBlock->Size);
  if (!FBlock->Marked) return std::string(data);
  const std::string row = RowNumberText(ARow);
  std::string text;
  text.reserve(data.size() + 4 * row.size());
  for (const char c : data)
    if (c == kRowMark)
      text.append(row);
    else
      text.push_back(c);
  return text;
}

namespace {

// A character that continues a name, a number or a function's name.
bool ContinuesName(char AChar) {
  return IsAsciiLetter(AChar) || IsAsciiDigit(AChar) || AChar == '_' || AChar == '.' || AChar == '\\' ||
         AChar == '?' || AChar == kRowMark || static_cast<unsigned char>(AChar) >= 0x80;
}

// Whether the mark at AData[AIndex] ends a cell reference: one to three column
// letters up to the last column (XFD), each side maybe with "$", standing alone.
bool MarkEndsCellReference(std::string_view AData, size_t AIndex) {
  size_t i = AIndex;
  if (i > 0 && AData[i - 1] == '$') --i;
  uint32_t col = 0;
  size_t letters = 0;
  while (i > 0 && IsAsciiLetter(AData[i - 1]) && letters < 4) {
    --i;
    ++letters;
  }
  if (letters == 0 || letters > 3) return false;
  for (size_t k = i; k < i + letters; ++k)
    col = col * 26 + static_cast<uint32_t>((AData[k] | 0x20) - 'a' + 1);
  if (col > 16384) return false;
  if (i > 0 && AData[i - 1] == '$') --i;
  if (i > 0 && ContinuesName(AData[i - 1])) return false;
  const size_t next = AIndex + 1;
  if (next >= AData.size()) return true;
  if (ContinuesName(AData[next]) || AData[next] == '(' || AData[next] == '!') return false;
  // "Q1:Q4!B1": the first sheet of a span of sheets, not the corner of a range.
  if (AData[next] == ':') {
    size_t k = next + 1;
    while (k < AData.size() && (ContinuesName(AData[k]) || AData[k] == '$')) ++k;
    if (k < AData.size() && AData[k] == '!') return false;
  }
  return true;
}

}  // namespace

bool TsFormulaText::MarksOnlyReferenceRows() const {
  if (!FBlock || !FBlock->Marked) return true;
  const std::string_view data(FBlock->Data, FBlock->Size);
  // Texts, quoted sheet names and bracketed parts end at their closing character.
  char closing = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (closing) {
      if (c == kRowMark) return false;
      if (c == closing) closing = 0;
      continue;
    }
    if (c == '"' || c == '\'')
      closing = c;
    else if (c == '[')
      closing = ']';
    else if (c == kRowMark && !MarkEndsCellReference(data, i))
      return false;
  }
  return true;
}

size_t TsFormulaText::MarkCount() const {
  if (!FBlock || !FBlock->Marked) return 0;
  return static_cast<size_t>(std::count(FBlock->Data, FBlock->Data + FBlock->Size, kRowMark));
}

TsFormulaText TsFormulaText::Detached() const {
  return FBlock ? FromEncoded(std::string_view(FBlock->Data, FBlock->Size), FBlock->Marked) : TsFormulaText();
}

TsFormulaText TsFormulaText::Rebased(uint32_t AFrom, uint32_t ATo) const {
  return Make(Str(AFrom), ATo);
}

void TsFormulaText::Release() {
  if (FBlock && --FBlock->Refs == 0) {
    TsSharedTreeDeleter()(FBlock->Tree);
    ::operator delete(FBlock);
  }
  FBlock = nullptr;
}

void TsFormulaText::SetSharedTree(TsSharedTreePtr ATree) const {
  if (!FBlock) return;
  TsSharedTreeDeleter()(FBlock->Tree);
  FBlock->Tree = ATree.release();
}

void TsFormulas::SetFormulaText(TsFormula& AFormula, std::string_view AText) {
  const bool marked = TsFormulaText::Encode(AText, AFormula.Row, FEncoded);
  TLastText& last = FLastTexts[AFormula.Col % kSharedColumns];
  if (last.Col == AFormula.Col) {
    if (last.Text.Holds(FEncoded, marked)) {
      AFormula.FText = last.Text;
      return;
    }
    if (last.Before.Holds(FEncoded, marked)) {
      std::swap(last.Text, last.Before);
      AFormula.FText = last.Text;
      return;
    }
    last.Before = std::move(last.Text);
  } else {
    last.Before = TsFormulaText();
  }
  AFormula.FText = TsFormulaText::FromEncoded(FEncoded, marked);
  last.Col = AFormula.Col;
  last.Text = AFormula.FText;
}

const TsFormulaText* TsFormulas::LastTextOfColumn(uint32_t ARow, uint32_t ACol, std::string_view AText) {
  const TLastText& last = FLastTexts[ACol % kSharedColumns];
  if (last.Col != ACol || last.Text.empty()) return nullptr;
  const bool marked = TsFormulaText::Encode(AText, ARow, FEncoded);
  if (last.Text.Holds(FEncoded, marked)) return &last.Text;
  return last.Before.Holds(FEncoded, marked) ? &last.Before : nullptr;
}

bool TsFormulas::FixLineReferences(TsFormula& AFormula, const TsLineEdit& AEdit, const TsWorksheet* ASheet) {
  if (!AFormula.Parser || !ASheet) return false;
  TLineFixParams params{&AEdit, ASheet};
  return AFormula.Parser->IterateNodes(&FixCellRefOnLines, &params, nullptr);
}

void TsFormulas::RebaseText(TsFormula& AFormula, uint32_t AFromRow) {
  if (AFromRow != AFormula.Row && AFormula.FText.Marked())
    AFormula.FText = AFormula.FText.Rebased(AFromRow, AFormula.Row);
}

void TsFormulas::FixReferenceToMovedCell(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol,
                                         uint32_t ANewRow, uint32_t ANewCol) {
  if (!ASheet) return;
  TMovedCell moved{ASheet, ARow, ACol};
  TsCellRange to{ANewRow, ANewCol, ANewRow, ANewCol};
  IterateAndRebuild(*this, &FixCellRefOnMove, &moved, &to);
}

}  // namespace celvane
