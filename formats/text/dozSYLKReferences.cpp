#include "formats/text/dozSYLKReferences.h"

#include <algorithm>

#include "model/dozAddress.h"

namespace celvane {

namespace {

bool IsNameChar(char AChar) {
  const auto c = static_cast<unsigned char>(AChar);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c >= 0x80;
}

// The number after "R" or "C" at AAt: absolute ("R5"), relative ("R[-2]") or none ("R", the
// cell's own); AFar when it names a place before the first or past ALimit. False when what stands
// there is no such number (an unclosed bracket).
bool ReadCoordinate(std::string_view AText, size_t& AAt, uint32_t ABase, uint32_t ALimit, bool& AFar) {
  // More digits than this lie past any sheet whatever they say.
  constexpr size_t MaxDigits = 12;
  const bool relative = AAt < AText.size() && AText[AAt] == '[';
  size_t p = AAt + (relative ? 1 : 0);
  bool negative = false;
  if (relative && p < AText.size() && (AText[p] == '-' || AText[p] == '+')) negative = AText[p++] == '-';
  const size_t digits = p;
  int64_t value = 0;
  for (; p < AText.size() && AText[p] >= '0' && AText[p] <= '9'; ++p)
    if (p - digits < MaxDigits) value = value * 10 + (AText[p] - '0');
  const bool tooLong = p - digits > MaxDigits;
  if (relative) {
    if (p == digits || p >= AText.size() || AText[p] != ']') return false;
    ++p;
    const int64_t place = int64_t{ABase} + (negative ? -value : value);
    AFar = AFar || tooLong || place < 0 || place > int64_t{ALimit};
  } else if (p > digits) {
    AFar = AFar || tooLong || value == 0 || value - 1 > int64_t{ALimit};
  }
  AAt = p;
  return true;
}

// Whether a reference (R1C1, R[1]C, RC, R3, C2) starts at AAt, and where it ends.
bool ReadReference(std::string_view AText, size_t AAt, uint32_t ARow, uint32_t ACol, size_t& AEnd,
                   bool& AFar) {
  if (AAt > 0 && IsNameChar(AText[AAt - 1])) return false;
  size_t p = AAt;
  bool any = false;
  if (p < AText.size() && (AText[p] == 'R' || AText[p] == 'r')) {
    ++p;
    if (!ReadCoordinate(AText, p, ARow, MaxSheetRow, AFar)) return false;
    any = true;
  }
  if (p < AText.size() && (AText[p] == 'C' || AText[p] == 'c')) {
    ++p;
    if (!ReadCoordinate(AText, p, ACol, MaxSheetCol, AFar)) return false;
    any = true;
  }
  // A function or a name that starts so (ROUND, Cost) is no reference.
  if (!any || (p < AText.size() && (IsNameChar(AText[p]) || AText[p] == '(' || AText[p] == '[')))
    return false;
  AEnd = p;
  return true;
}

}  // namespace

std::string FarReferencesAsRefErrors(std::string_view AFormula, uint32_t ARow, uint32_t ACol,
                                     bool& AReplaced) {
  AReplaced = false;
  std::string result;
  result.reserve(AFormula.size());
  for (size_t i = 0; i < AFormula.size();) {
    const char c = AFormula[i];
    if (c == '"') {
      // A quoted text up to its closing quote; a doubled quote stays inside.
      size_t end = i + 1;
      for (; end < AFormula.size(); ++end) {
        if (AFormula[end] != '"') continue;
        if (end + 1 < AFormula.size() && AFormula[end + 1] == '"') {
          ++end;
          continue;
        }
        break;
      }
      end = std::min(end + 1, AFormula.size());
      result.append(AFormula.substr(i, end - i));
      i = end;
      continue;
    }
    size_t end = 0;
    bool far = false;
    if ((c == 'R' || c == 'r' || c == 'C' || c == 'c') && ReadReference(AFormula, i, ARow, ACol, end, far)) {
      // A range is one reference: a far corner makes the whole of it #REF!.
      size_t second = 0;
      if (end < AFormula.size() && AFormula[end] == ':' &&
          ReadReference(AFormula, end + 1, ARow, ACol, second, far))
        end = second;
      if (far) {
        result += "#REF!";
        AReplaced = true;
      } else {
        result.append(AFormula.substr(i, end - i));
      }
      i = end;
      continue;
    }
    result += c;
    ++i;
  }
  return result;
}

}  // namespace celvane
