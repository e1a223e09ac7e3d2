#pragma once
// Puts a raw value into a cell without the typed writers, for tests that
// need cell content but are not about writing it.
#include <string>

#include "model/roDadovedirad.h"

namespace celvane::testing {

// The cell at (ARow, ACol) with its content type set; the caller fills the value.
inline PCell PutRaw(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, TCellContentType AType) {
  PCell cell = ASheet->GetCell(ARow, ACol);
  cell->ContentType = AType;
  return cell;
}

inline PCell PutNumber(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, double AValue) {
  PCell cell = PutRaw(ASheet, ARow, ACol, cctNumber);
  cell->SetNumber(AValue);
  return cell;
}

inline PCell PutText(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText) {
  PCell cell = PutRaw(ASheet, ARow, ACol, cctUTF8String);
  cell->SetText(AText);
  return cell;
}

inline PCell PutBool(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, bool AValue) {
  PCell cell = PutRaw(ASheet, ARow, ACol, cctBool);
  cell->SetBool(AValue);
  return cell;
}

inline PCell PutError(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, TsErrorValue AValue) {
  PCell cell = PutRaw(ASheet, ARow, ACol, cctError);
  cell->SetError(AValue);
  return cell;
}

inline PCell PutDateTime(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, double AValue) {
  PCell cell = PutRaw(ASheet, ARow, ACol, cctDateTime);
  cell->SetDateTime(AValue);
  return cell;
}

}  // namespace celvane::testing
