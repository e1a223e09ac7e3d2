// The cell record's slot: a value or a text, never both, so that the record
// stays three words. The slot changes form only here.
#include <new>

#include "model/dozTypes.h"

namespace celvane {

const TsCellText& TCell::EmptyText() {
  static const TsCellText empty;
  return empty;
}

void TCell::SetText(std::string_view AText) {
  if (FHoldsText) {
    FText = AText;
    return;
  }
  // AText cannot lie in the slot: the slot holds no text.
  new (&FText) TsCellText();
  FHoldsText = true;
  FText = AText;
}

void TCell::SetText(const TsCellText& AText) {
  if (FHoldsText) {
    FText = AText;
    return;
  }
  new (&FText) TsCellText(AText);
  FHoldsText = true;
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
