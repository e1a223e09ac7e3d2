#pragma once
// The run-time's dynamically typed value: what the model keeps where a value
// may be a number, a date, a text, a Boolean or nothing (operands of
// conditional-format rules, values passed to the virtual-mode events). A date
// is its own kind, although it is stored as a double, so that writers can tell
// it from a plain number.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "runtime/DateTime.h"

namespace celvane {

enum TVarType : uint8_t { varEmpty, varNull, varBoolean, varInteger, varDouble, varDate, varString };

class TVariant {
 public:
  TVariant() = default;
  TVariant(bool AValue) : FType(varBoolean), FInt(AValue ? 1 : 0) {}
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) TVariant(T AValue)
      : FType(varInteger), FInt(static_cast<int64_t>(AValue)) {}
  TVariant(double AValue) : FType(varDouble), FDouble(AValue) {}
  TVariant(const char* AValue) : FType(varString), FString(AValue ? AValue : "") {}
  TVariant(std::string_view AValue) : FType(varString), FString(AValue) {}
  TVariant(const std::string& AValue) : FType(varString), FString(AValue) {}
  TVariant(std::string&& AValue) : FType(varString), FString(std::move(AValue)) {}

  static TVariant Null() {
    TVariant v;
    v.FType = varNull;
    return v;
  }
  static TVariant FromDateTime(TDateTime AValue) {
    TVariant v(AValue);
    v.FType = varDate;
    return v;
  }

  TVarType VarType() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }
  bool IsNull() const { return FType == varNull; }
  bool IsString() const { return FType == varString; }
  bool IsNumeric() const { return FType == varInteger || FType == varDouble; }

  // Each accessor answers for its own kind only; other kinds give 0, false or "".
  bool AsBoolean() const { return FType == varBoolean && FInt != 0; }
  int64_t AsInteger() const { return FType == varInteger ? FInt : 0; }
  double AsDouble() const {
    if (FType == varInteger) return static_cast<double>(FInt);
    return (FType == varDouble || FType == varDate) ? FDouble : 0.0;
  }
  const std::string& AsString() const { return FString; }

  friend bool operator==(const TVariant& A, const TVariant& B) {
    if (A.FType != B.FType) return false;
    switch (A.FType) {
      case varBoolean:
      case varInteger:
        return A.FInt == B.FInt;
      case varDouble:
      case varDate:
        return A.FDouble == B.FDouble;
      case varString:
        return A.FString == B.FString;
      default:
        return true;
    }
  }

 private:
  TVarType FType = varEmpty;
  int64_t FInt = 0;
  double FDouble = 0;
  std::string FString;
};

}  // namespace celvane
