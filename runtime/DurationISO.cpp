// ISO 8601 durations of DateTimeISO.h.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "runtime/DateTimeISO.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

bool SkipLetter(std::string_view AText, size_t& APos, char AUpper) {
  if (APos >= AText.size() || std::toupper(static_cast<unsigned char>(AText[APos])) != AUpper) return false;
  ++APos;
  return true;
}

// The number before the designator AUpper, when the text goes on with one.
bool ReadPart(std::string_view AText, size_t& APos, char AUpper, double& AValue, bool& AAny) {
  size_t end = APos;
  while (end < AText.size() && (std::isdigit(static_cast<unsigned char>(AText[end])) || AText[end] == '.'))
    ++end;
  if (end == APos) return true;  // the part is not there
  size_t after = end;
  if (!SkipLetter(AText, after, AUpper)) return true;  // the digits belong to a later part
  if (!TryStrToFloat(AText.substr(APos, end - APos), AValue, '.')) return false;
  APos = after;
  AAny = true;
  return true;
}

}  // namespace

std::string DurationToISO8601(double ADays, int32_t ADecimals) {
  const bool negative = ADays < 0;
  const int64_t totalMs = std::llround(std::fabs(ADays) * static_cast<double>(MSecsPerDay));
  const int64_t hours = totalMs / 3600000;
  const int64_t minutes = totalMs / 60000 % 60;
  const int64_t seconds = totalMs / 1000 % 60;
  const int64_t ms = totalMs % 1000;
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%sPT%02lldH%02lldM%02lld", negative ? "-" : "",
                static_cast<long long>(hours), static_cast<long long>(minutes),
                static_cast<long long>(seconds));
  std::string text = buffer;
  if (ms != 0) {
    std::snprintf(buffer, sizeof(buffer), ".%03lld", static_cast<long long>(ms));
    text += buffer;
  } else if (ADecimals > 0) {
    text.append(".").append(static_cast<size_t>(std::min(ADecimals, 3)), '0');
  }
  return text + "S";
}

bool TryISO8601ToDuration(std::string_view AText, double& ADays) {
  size_t p = 0;
  const bool negative = p < AText.size() && AText[p] == '-';
  if (negative) ++p;
  if (!SkipLetter(AText, p, 'P')) return false;
  double d = 0, h = 0, m = 0, s = 0;
  bool any = false;
  if (!ReadPart(AText, p, 'D', d, any)) return false;
  if (SkipLetter(AText, p, 'T')) {
    bool time = false;
    if (!ReadPart(AText, p, 'H', h, time) || !ReadPart(AText, p, 'M', m, time) ||
        !ReadPart(AText, p, 'S', s, time))
      return false;
    if (!time) return false;  // a "T" with nothing after it
    any = true;
  }
  if (!any || p != AText.size()) return false;
  // A file may claim any count: beyond a billion hours there is no date left to show.
  const double days = std::min(d + ((s / 60 + m) / 60 + h) / 24, 1e9 / 24);
  ADays = negative ? -days : days;
  return true;
}

}  // namespace celvane
