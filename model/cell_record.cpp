// The cell record's slot: a value or a text, never both, so that the record
// stays three words. The slot changes form only here.
#include <new>

#include "model/dozTypes.h"

namespace celvane {

const TsCellText& TCell::EmptyText() {
  static const TsCellText empty;
  return empty;
}

// A slot that holds a value holds no text that a new one could be read from.
TsCellText& TCell::TextSlot() {
  if (!FHoldsText) {
    new (&FText) TsCellText();
    FHoldsText = true;
  }
  return FText;
}

void TCell::SetText(std::string_view AText) {
  TextSlot() = AText;
}

void TCell::SetText(const TsCellText& AText) {
  TextSlot() = AText;
}

void TCell::CopyFrom(const TCell& A) {
  if (A.FHoldsText)
    SetText(A.FText);
  else
    SetValue(A.NumberValue);
  Row = A.Row;
  Col = A.Col;
  FormatIndex = A.FormatIndex;
  Flags = A.Flags;
  ContentType = A.ContentType;
}

}  // namespace celvane
