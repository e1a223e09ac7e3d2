#pragma once
// Type-safe Pascal-style Format: %s %d %u %x %g %f %e %n %m %p with optional
// index ("%0:s"), "-" for left alignment, width and precision ("%8.2f", "%*d"
// is not supported). "%%" is a percent sign. A mismatch between a conversion and
// its argument raises EConvertError; user or file text is only ever an argument.
// Precision: %d %u %x minimum digits; %s maximum characters; %g %e significant
// digits (default 15, exponents of at least three digits); %f %n %m decimals
// (default 2, for %m the settings' CurrencyDecimals).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/FormatSettings.h"

namespace celvane {

class TFormatArg {
 public:
  enum Kind : uint8_t { akInt, akUInt, akFloat, akString, akChar, akPointer };

  template <typename T>
  requires(std::is_integral_v<T>&& std::is_signed_v<T> && !std::is_same_v<T, char> &&
           !std::is_same_v<T, bool>) TFormatArg(T AValue)
      : FKind(akInt), FInt(AValue) {}
  template <typename T>
  requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool>) TFormatArg(T AValue)
      : FKind(akUInt), FUInt(AValue) {}
  template <typename T>
  requires std::is_enum_v<T> TFormatArg(T AValue) : FKind(akInt), FInt(static_cast<int64_t>(AValue)) {}
  TFormatArg(bool AValue) : FKind(akInt), FInt(AValue ? 1 : 0) {}
  TFormatArg(double AValue) : FKind(akFloat), FFloat(AValue) {}
  TFormatArg(float AValue) : FKind(akFloat), FFloat(AValue) {}
  TFormatArg(char AValue) : FKind(akChar), FString(1, AValue) {}
  TFormatArg(const char* AValue) : FKind(akString), FString(AValue ? AValue : "") {}
  TFormatArg(std::string_view AValue) : FKind(akString), FString(AValue) {}
  TFormatArg(const std::string& AValue) : FKind(akString), FString(AValue) {}
  TFormatArg(const void* AValue) : FKind(akPointer), FUInt(reinterpret_cast<uintptr_t>(AValue)) {}

  Kind GetKind() const { return FKind; }
  int64_t AsInt() const { return FInt; }
  uint64_t AsUInt() const { return FUInt; }
  double AsFloat() const { return FFloat; }
  const std::string& AsString() const { return FString; }

 private:
  Kind FKind;
  int64_t FInt = 0;
  uint64_t FUInt = 0;
  double FFloat = 0;
  std::string FString;
};

std::string FormatArgs(std::string_view AFormat, const std::vector<TFormatArg>& AArgs,
                       const TFormatSettings& ASettings);

template <typename... Args>
std::string Format(std::string_view AFormat, const Args&... AArgs) {
  return FormatArgs(AFormat, std::vector<TFormatArg>{TFormatArg(AArgs)...}, DefaultFormatSettings());
}

template <typename... Args>
std::string FormatWith(const TFormatSettings& ASettings, std::string_view AFormat, const Args&... AArgs) {
  return FormatArgs(AFormat, std::vector<TFormatArg>{TFormatArg(AArgs)...}, ASettings);
}

}  // namespace celvane
