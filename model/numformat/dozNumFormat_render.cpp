// Rendering a number or a date-time serial under parsed number-format sections.
// This is the display path of every cell, so it works on the stored sections
// only and keeps allocations to the few short texts it returns.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "model/numformat/dozNumFormatKinds.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

constexpr double MSecsPerDayF = 86400000.0;

void AppendChar(std::string& AText, char AChar) {
  if (AChar != 0) AText += AChar;
}

void AppendInt(std::string& AText, int64_t AValue, int AMinDigits = 1) {
  // Dates and times are mostly one or two digits.
  if (AValue >= 0 && AValue < 100 && AMinDigits <= 2) {
    if (AValue >= 10 || AMinDigits == 2) AText += static_cast<char>('0' + AValue / 10);
    AText += static_cast<char>('0' + AValue % 10);
    return;
  }
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof(buf), AValue);
  const auto len = static_cast<int>(res.ptr - buf);
  if (len < AMinDigits) AText.append(static_cast<size_t>(AMinDigits - len), '0');
  AText.append(buf, res.ptr);
}

std::string IntText(int64_t AValue) {
  std::string r;
  AppendInt(r, AValue);
  return r;
}

int32_t ClampToInt32(int64_t AValue) {
  return static_cast<int32_t>(std::clamp<int64_t>(AValue, INT32_MIN, INT32_MAX));
}

bool KindAt(const TsNumFormatElements& E, int64_t AIndex, TsNumFormatElementKinds AKinds) {
  return AIndex >= 0 && AIndex < static_cast<int64_t>(E.size()) && AKinds.Contains(E[AIndex].Token);
}

bool KindAt(const TsNumFormatElements& E, int64_t AIndex, TsNumFormatElementKind AKind) {
  return AIndex >= 0 && AIndex < static_cast<int64_t>(E.size()) && E[AIndex].Token == AKind;
}

int32_t SkipKinds(const TsNumFormatElements& E, int32_t AIndex, TsNumFormatElementKinds AKinds) {
  while (KindAt(E, AIndex, AKinds)) ++AIndex;
  return AIndex;
}

std::string CollectLiterals(const TsNumFormatElements& E, int32_t& AIndex) {
  std::string r;
  while (KindAt(E, AIndex, nfkLiteralKinds)) r += E[AIndex++].TextValue;
  return r;
}

// The digits of AValue (finite, >= 0) with ADecimals places. The value is taken
// with the 15 significant digits a double carries and rounded half away from
// zero, so 0.125 gives 0.13 and 2.5 gives 3 like the integer rounding does.
void FixedDigits(double AValue, int64_t ADecimals, std::string& AInt, std::string& ADec) {
  AInt.clear();
  ADec.clear();
  if (ADecimals < 0) ADecimals = 0;
  if (AValue == 0) {
    AInt.assign(1, '0');
    ADec.assign(static_cast<size_t>(ADecimals), '0');
    return;
  }
  // Fast path for the usual display sizes: away from a tie the 15-digit rounding
  // below cannot decide otherwise than rounding the scaled value directly (the
  // two differ by less than 1e-5 for values below 1e9).
  static constexpr double Pow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  static constexpr uint64_t IntPow10[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};
  if (ADecimals <= 9) {
    const double x = AValue * Pow10[ADecimals];
    if (x < 1e9) {
      const auto whole = static_cast<uint64_t>(x);
      const double frac = x - static_cast<double>(whole);
      if (std::fabs(frac - 0.5) > 1e-5) {
        const uint64_t r = whole + (frac > 0.5 ? 1 : 0);
        AppendInt(AInt, static_cast<int64_t>(r / IntPow10[ADecimals]));
        if (ADecimals > 0)
          AppendInt(ADec, static_cast<int64_t>(r % IntPow10[ADecimals]), static_cast<int>(ADecimals));
        return;
      }
    }
  }

  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof(buf), AValue, std::chars_format::scientific, 14);
  // d.dddddddddddddde+XX
  char digits[16];
  digits[0] = buf[0];
  std::memcpy(digits + 1, buf + 2, 14);
  int32_t exponent = 0;
  const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<size_t>(res.ptr - buf)));
  if (e) {
    const char* p = e + 1;
    if (*p == '+') ++p;
    std::from_chars(p, res.ptr, exponent);
  }
  // digits[j] stands for 10^(pointPos - 1 - j).
  int64_t pointPos = exponent + 1;
  int64_t count = 15;
  const int64_t keep = pointPos + ADecimals;
  if (keep < count) {
    if (keep < 0) {
      count = 0;
    } else {
      const bool up = digits[keep] >= '5';
      count = keep;
      if (up) {
        int64_t j = count - 1;
        while (j >= 0 && digits[j] == '9') digits[j--] = '0';
        if (j >= 0) {
          ++digits[j];
        } else {
          std::memmove(digits + 1, digits, static_cast<size_t>(count));
          digits[0] = '1';
          ++count;
          ++pointPos;
        }
      }
    }
  }
  auto digitAt = [&](int64_t j) { return j >= 0 && j < count ? digits[j] : '0'; };
  if (pointPos <= 0) {
    AInt.assign(1, '0');
  } else {
    AInt.reserve(static_cast<size_t>(pointPos));
    for (int64_t j = 0; j < pointPos; ++j) AInt += digitAt(j);
  }
  ADec.reserve(static_cast<size_t>(ADecimals));
  for (int64_t t = 0; t < ADecimals; ++t) ADec += digitAt(pointPos + t);
}

std::string WholeDigits(double AValue) {
  std::string i, d;
  FixedDigits(AValue, 0, i, d);
  return i;
}

// Mantissa digits (before and after the point) and exponent of AValue (finite,
// >= 0) with ASignificant significant digits.
void ExponentDigits(double AValue, int64_t ASignificant, std::string& AInt, std::string& ADec,
                    int32_t& AExponent) {
  // A double has no more than 17 significant digits; the rest are zeros.
  const int64_t precision = std::clamp<int64_t>(ASignificant - 1, 0, 16);
  char buf[48];
  const auto res = std::to_chars(buf, buf + sizeof(buf), AValue, std::chars_format::scientific,
                                 static_cast<int>(precision));
  const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<size_t>(res.ptr - buf)));
  AInt.assign(1, buf[0]);
  ADec.clear();
  if (precision > 0) ADec.assign(static_cast<const char*>(buf + 2), e);
  if (ASignificant - 1 > precision) ADec.append(static_cast<size_t>(ASignificant - 1 - precision), '0');
  AExponent = 0;
  const char* p = e + 1;
  if (*p == '+') ++p;
  std::from_chars(p, res.ptr, AExponent);
}

void AppendExponent(std::string& AText, std::string_view ALetter, bool AAlwaysSign, int32_t AExponent,
                    int64_t ADigits) {
  AText += ALetter;
  if (AExponent < 0)
    AText += '-';
  else if (AAlwaysSign)
    AText += '+';
  std::string digits = IntText(AExponent < 0 ? -static_cast<int64_t>(AExponent) : AExponent);
  if (static_cast<int64_t>(digits.size()) < ADigits)
    AText.append(static_cast<size_t>(ADigits - static_cast<int64_t>(digits.size())), '0');
  AText += digits;
}

// The pattern form "0E+00": one mantissa digit, the exponent sign always for
// "+", only when negative for "-".
std::string PatternExponentStr(double AValue, std::string_view ALetter, std::string_view ASign,
                               int64_t ADigits) {
  std::string i, d;
  int32_t exponent = 0;
  ExponentDigits(AValue, 1, i, d, exponent);
  AppendExponent(i, ALetter, ASign == "+", exponent, ADigits);
  return i;
}

struct TDateTimeParts {
  bool Decoded = false;
  int64_t Days = 0;
  int64_t MSecOfDay = 0;
  int32_t Hour = 0;
  int32_t Minute = 0;
  int32_t Second = 0;
  int32_t MSec = 0;
  int64_t Year = 0;
  int32_t Month = 0;
  int32_t Day = 0;
  int32_t DayOfWeek = 0;  // 1 = Sunday
};

// Whole days and the time of day come from the same rounding, so
// that a value just below midnight shows the next day at 0:00 everywhere. A
// clock time is rounded to the millisecond and then shows what the clock has
// reached, cut at the smallest unit shown (16:17:36.96 as "mm:ss.0" is 17:36.9),
// as the other programs show it; a duration ([h], [mm], [ss]) is rounded to its
// smallest unit shown, so 59.6 s shown as "[h]:mm:ss" carry into the minutes.
void DecodeParts(double AValue, const TsNumFormatElements& E, TDateTimeParts& AParts) {
  AParts.Decoded = true;
  bool elapsed = false;
  double unit = 0;
  double fraction = 0;
  for (const auto& e : E) {
    switch (e.Token) {
      case nekSecondFraction:
        fraction = e.IntValue == 1 ? 100 : e.IntValue == 2 ? 10 : 1;
        break;
      case nekSecond:
        unit = 1000;
        elapsed = elapsed || e.IntValue < 0;
        break;
      case nekMinute:
        if (unit == 0 || unit > 60000) unit = 60000;
        elapsed = elapsed || e.IntValue < 0;
        break;
      case nekHour:
        if (unit == 0) unit = 3600000;
        elapsed = elapsed || e.IntValue < 0;
        break;
      default:
        break;
    }
  }
  if (fraction != 0) unit = fraction;
  if (!elapsed || unit == 0) unit = 1;
  const auto msPerDay = static_cast<int64_t>(MSecsPerDayF);
  const auto step = static_cast<int64_t>(unit);
  if (std::fabs(AValue) < 1e8) {
    // Below 1e8 days every millisecond count is exact in a double. Before the
    // epoch the day is the one at or before the value and the time counts on
    // from its start, as for every other day.
    const int64_t total = static_cast<int64_t>(std::floor(AValue * MSecsPerDayF / unit + 0.5)) * step;
    AParts.Days = total / msPerDay;
    AParts.MSecOfDay = total % msPerDay;
    if (AParts.MSecOfDay < 0) {
      AParts.MSecOfDay += msPerDay;
      --AParts.Days;
    }
  } else {
    const double whole = std::floor(AValue);
    AParts.Days = static_cast<int64_t>(std::clamp(whole, -1e14, 1e14));
    AParts.MSecOfDay = static_cast<int64_t>((AValue - whole) * MSecsPerDayF / unit + 0.5) * step;
    if (AParts.MSecOfDay >= msPerDay) {
      AParts.MSecOfDay -= msPerDay;
      ++AParts.Days;
    }
  }
  int64_t ms = AParts.MSecOfDay;
  AParts.Hour = static_cast<int32_t>(ms / 3600000);
  ms %= 3600000;
  AParts.Minute = static_cast<int32_t>(ms / 60000);
  ms %= 60000;
  AParts.Second = static_cast<int32_t>(ms / 1000);
  AParts.MSec = static_cast<int32_t>(ms % 1000);

  // Civil date of day number Days (0 = 1899-12-30), proleptic Gregorian.
  const int64_t z = AParts.Days + 719468 - 25569;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  AParts.Day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  AParts.Month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  AParts.Year = yoe + era * 400 + (AParts.Month <= 2 ? 1 : 0);
  AParts.DayOfWeek = static_cast<int32_t>(1 + ((AParts.Days + 6) % 7 + 7) % 7);
}

void AppendTimeValue(std::string& AText, int64_t AValue, int32_t ACount) {
  AppendInt(AText, AValue, (ACount == 2 || ACount == -2) ? 2 : 1);
}

bool AllSpaces(std::string_view AText) {
  return std::all_of(AText.begin(), AText.end(), [](char c) { return c == ' '; });
}

// The condition bracket of a section ("[<100]"), or none.
const TsNumFormatElement* SectionCondition(const TsNumFormatSection& ASection) {
  for (const TsNumFormatElement& e : ASection.Elements)
    if (e.Token == nekCondition) return &e;
  return nullptr;
}

bool MeetsCondition(double AValue, const TsNumFormatElement& ACondition) {
  const std::string& op = ACondition.TextValue;
  const double x = ACondition.FloatValue;
  if (op == "<") return AValue < x;
  if (op == "<=") return AValue <= x;
  if (op == ">") return AValue > x;
  if (op == ">=") return AValue >= x;
  if (op == "<>") return AValue != x;
  return AValue == x;
}

// Without conditions the sections serve positive, negative and zero values.
// With a condition in one of the first two sections, each section up to the
// third serves the values its condition admits, the first that admits one
// winning; a section without a condition admits what its place does without
// conditions, and the last of them takes the rest. The first section, and a
// later one chosen by its own condition, show the value's sign, unless the
// condition only admits values below zero (as the negative section without
// conditions does); the section of the rest shows none, as in LibreOffice.
size_t ChooseSection(const TsNumFormatSections& ASections, double AValue, bool& AShowsSign) {
  AShowsSign = false;
  const size_t count = ASections.size();
  const bool conditional = SectionCondition(ASections[0]) || (count >= 2 && SectionCondition(ASections[1]));
  if (!conditional) {
    if (AValue < 0 && count >= 2) return 1;
    if (AValue == 0 && count >= 3) return 2;
    AShowsSign = true;
    return 0;
  }
  const size_t last = std::min<size_t>(count, 3) - 1;
  for (size_t i = 0; i <= last; ++i) {
    const TsNumFormatElement* condition = SectionCondition(ASections[i]);
    bool admits = i == last;
    if (!admits && condition) admits = MeetsCondition(AValue, *condition);
    if (!admits && !condition) admits = i == 0 ? AValue >= 0 : AValue < 0;
    if (!admits) continue;
    const bool belowZero = condition && condition->FloatValue == 0 &&
                           (condition->TextValue == "<" || condition->TextValue == "<=");
    AShowsSign = !belowZero && (i == 0 || condition);
    return i;
  }
  return last;
}

}  // namespace

std::string FormatGeneralValue(double AValue, const TFormatSettings& AFormatSettings) {
  return FloatToStr(AValue, AFormatSettings);
}

bool ShowsZero(std::string_view AText) {
  for (char c : AText) {
    if (c >= '1' && c <= '9') return false;
    if (c == 'E' || c == 'e') return true;
  }
  return true;
}

bool ExponentRunAhead(const TsNumFormatElements& AElements, int32_t AIndex) {
  const auto& E = AElements;
  if (!KindAt(E, AIndex, nfkIntKinds)) return false;
  auto isExponent = [&](int32_t k) {
    return KindAt(E, k, nekExpChar) && KindAt(E, k + 1, nekExpSign) && KindAt(E, k + 2, nekExpDigits);
  };
  const int32_t k = SkipKinds(E, AIndex, nfkIntKinds);
  if (isExponent(k)) return true;
  return KindAt(E, k, nekDecimalSep) && isExponent(SkipKinds(E, k + 1, nfkDecKinds));
}

bool FractionRunAhead(const TsNumFormatElements& AElements, int32_t AIndex, int32_t& ADigits) {
  const auto& E = AElements;
  ADigits = 0;
  int32_t j = AIndex;
  if (KindAt(E, j, nfkIntGroupKinds)) j = SkipKinds(E, SkipKinds(E, j, nfkIntGroupKinds), nfkLiteralKinds);
  if (!KindAt(E, j, nfkNumKinds)) return false;
  j = SkipKinds(E, SkipKinds(E, j, nfkNumKinds), nfkLiteralKinds);
  if (!KindAt(E, j, nekFractionSlash)) return false;
  j = SkipKinds(E, j + 1, nfkLiteralKinds);
  if (!KindAt(E, j, nfkDenKinds)) return false;
  int64_t d = 0;
  for (; KindAt(E, j, nfkDenKinds); ++j) {
    if (E[j].Token == nekDenFixed)
      d = -static_cast<int64_t>(E[j].IntValue);
    else
      d += E[j].IntValue;
  }
  ADigits = ClampToInt32(d);
  return true;
}

namespace {

// Pads the integer digits ADigits on the left with the zeros and blanks the
// elements [AFrom, ATo) ask for.
void PadIntDigits(std::string& ADigits, const TsNumFormatElements& E, int32_t AFrom, int32_t ATo) {
  int64_t w = 0;
  for (int32_t j = ATo - 1; j >= AFrom; --j) {
    const auto kind = E[j].Token;
    const bool zero = nfkZeroKinds.Contains(kind);
    if (!zero && !nfkSpaceKinds.Contains(kind)) continue;
    w += std::max(0, E[j].IntValue);
    if (static_cast<int64_t>(ADigits.size()) < w)
      ADigits.insert(0, static_cast<size_t>(w) - ADigits.size(), zero ? '0' : ' ');
  }
}

// The integer runs of a number that literals split ("###-####"): each pair is the
// first and the past-the-end element of a run; one run where nothing splits it.
std::vector<std::pair<int32_t, int32_t>> SplitIntRuns(const TsNumFormatElements& E, int32_t AIndex) {
  std::vector<std::pair<int32_t, int32_t>> runs;
  int32_t end = SkipKinds(E, AIndex, nfkIntGroupKinds);
  runs.emplace_back(AIndex, end);
  int32_t digits = 0;
  for (;;) {
    const int32_t next = SkipKinds(E, end, nfkLiteralKinds);
    if (next == end || !KindAt(E, next, nfkIntKinds) || ExponentRunAhead(E, next) ||
        FractionRunAhead(E, next, digits))
      break;
    end = SkipKinds(E, next, nfkIntKinds);
    runs.emplace_back(next, end);
  }
  return runs;
}

// The integer part over runs split by literals: the later runs take as many
// digits from the right as they have places, the first run the rest.
std::string FormatSplitIntRuns(std::string_view ADigits, const TFormatSettings& AFormatSettings,
                               const TsNumFormatElements& E,
                               const std::vector<std::pair<int32_t, int32_t>>& ARuns, bool AGroup) {
  std::string rest = ADigits == "0" ? std::string() : std::string(ADigits);
  std::vector<std::string> pieces(ARuns.size());
  for (size_t r = ARuns.size() - 1; r > 0; --r) {
    int64_t places = 0;
    for (int32_t j = ARuns[r].first; j < ARuns[r].second; ++j) places += std::max(0, E[j].IntValue);
    const size_t take = std::min(rest.size(), static_cast<size_t>(places));
    pieces[r] = rest.substr(rest.size() - take);
    rest.resize(rest.size() - take);
    PadIntDigits(pieces[r], E, ARuns[r].first, ARuns[r].second);
  }
  int32_t index = ARuns[0].first;
  std::string result = FormatDigitRun(rest, AFormatSettings, E, index, nfkIntGroupKinds, false, AGroup);
  for (size_t r = 1; r < ARuns.size(); ++r) {
    index = ARuns[r - 1].second;
    result += CollectLiterals(E, index);
    result += pieces[r];
  }
  return result;
}

}  // namespace

std::string FormatDigitRun(std::string_view ADigits, const TFormatSettings& AFormatSettings,
                           const TsNumFormatElements& AElements, int32_t& AIndex,
                           TsNumFormatElementKinds AValidKinds, bool AFromLeft, bool AGroup) {
  const auto& E = AElements;
  std::string r(ADigits);
  if (!AFromLeft) {
    const int32_t last = SkipKinds(E, AIndex, AValidKinds);
    const int32_t k = last - 1;
    // A zero shows no integer digit where the run has no zero of its own: ".00",
    // "#" and "#,###".
    const bool noZero = last == AIndex || (k == AIndex && KindAt(E, k, nfkPlaceholderKinds)) ||
                        (k == AIndex && KindAt(E, k, nekIntGrouped) && E[k].IntValue == 0);
    if (ADigits == "0" && noZero) r.clear();
    PadIntDigits(r, E, AIndex, last);
    AIndex = last;
    const char sep = AFormatSettings.ThousandSeparator;
    if (AGroup && sep != 0) {
      for (auto p = static_cast<int64_t>(r.size()) - 2; p > 1 && r[p - 2] != ' ' && r[p - 1] != ' '; p -= 3)
        r.insert(static_cast<size_t>(p - 1), 1, sep);
    }
    return r;
  }

  if (ADigits == "0" && KindAt(E, AIndex, nfkPlaceholderKinds)) r.clear();
  while (!r.empty() && r.back() == '0') r.pop_back();
  int64_t w = 0;
  int32_t j = AIndex;
  for (; KindAt(E, j, AValidKinds); ++j) {
    const auto kind = E[j].Token;
    const bool zero = nfkZeroKinds.Contains(kind);
    if (!zero && !nfkSpaceKinds.Contains(kind)) continue;
    w += std::max(0, E[j].IntValue);
    if (static_cast<int64_t>(r.size()) < w) r.append(static_cast<size_t>(w) - r.size(), zero ? '0' : ' ');
  }
  AIndex = j;
  return r;
}

std::string FormatFixedNumber(double AValue, const TFormatSettings& AFormatSettings,
                              const TsNumFormatElements& AElements, int32_t& AIndex) {
  const auto& E = AElements;
  const bool grouped = KindAt(E, AIndex, nekIntGrouped);
  int32_t point = -1;
  for (int32_t j = AIndex; j < static_cast<int32_t>(E.size()); ++j) {
    if (E[j].Token == nekDecimalSep) {
      point = j;
      break;
    }
  }
  int64_t decimals = 0;
  if (point >= 0)
    for (int32_t j = point + 1; KindAt(E, j, nfkDecKinds); ++j) decimals += std::max(0, E[j].IntValue);

  std::string intDigits, decDigits;
  FixedDigits(AValue, decimals, intDigits, decDigits);
  const auto runs = SplitIntRuns(E, AIndex);
  std::string result;
  if (runs.size() > 1) {
    result = FormatSplitIntRuns(intDigits, AFormatSettings, E, runs, grouped);
    AIndex = runs.back().second;
  } else {
    result = FormatDigitRun(intDigits, AFormatSettings, E, AIndex, nfkIntGroupKinds, false, grouped);
  }
  if (decimals > 0) {
    AIndex = point + 1;
    const std::string d = FormatDigitRun(decDigits, AFormatSettings, E, AIndex, nfkDecKinds, true, false);
    if (!d.empty()) {
      AppendChar(result, AFormatSettings.DecimalSeparator);
      result += d;
    }
  }
  return result;
}

std::string FormatExponentNumber(double AValue, const TFormatSettings& AFormatSettings,
                                 const TsNumFormatElements& AElements, int32_t& AIndex) {
  const auto& E = AElements;
  if (!ExponentRunAhead(E, AIndex)) return FormatFixedNumber(AValue, AFormatSettings, E, AIndex);
  const int32_t k = SkipKinds(E, AIndex, nfkIntKinds);
  auto exponentDigits = [&](int32_t& j) {
    int64_t x = 0;
    for (; KindAt(E, j, nekExpDigits); ++j) x += std::max(0, E[j].IntValue);
    return x;
  };

  if (KindAt(E, k, nekExpChar)) {
    int32_t j = k + 2;
    const int64_t x = exponentDigits(j);
    const std::string s = PatternExponentStr(AValue, E[k].TextValue, E[k + 1].TextValue, x);
    const size_t e = s.find_first_of("eE");
    int32_t idx = AIndex;
    std::string result =
        FormatDigitRun(std::string_view(s).substr(0, e), AFormatSettings, E, idx, nfkIntKinds, false, false);
    result += std::string_view(s).substr(e);
    AIndex = j;
    return result;
  }

  const int32_t point = k;
  int64_t nd = 0;
  int32_t j = point + 1;
  for (; KindAt(E, j, nfkDecKinds); ++j)
    if (E[j].Token != nekDecOptional) nd += std::max(0, E[j].IntValue);
  const std::string& letter = E[j].TextValue;
  const std::string& sign = E[j + 1].TextValue;
  j += 2;
  const int64_t x = exponentDigits(j);

  // Integer positions with a "#" among them ("##0.0E+0") make the exponent a
  // multiple of their count, engineering notation: 12345 shows as 12.3E+3.
  int64_t group = 0;
  bool optional = false;
  for (int32_t i = AIndex; i < point; ++i) {
    group += std::max(0, E[i].IntValue);
    optional = optional || E[i].Token == nekIntOptional;
  }
  std::string mantInt, mantDec, expPart;
  if (nd > 0 && optional && group > 1 && AValue != 0) {
    int32_t exponent = 0;
    ExponentDigits(AValue, nd + 1, mantInt, mantDec, exponent);
    int64_t shift = 0;
    // Rounding to more digits may carry into the next power; a second pass settles it.
    for (int pass = 0; pass < 2; ++pass) {
      shift = ((exponent % group) + group) % group;
      const int32_t before = exponent;
      ExponentDigits(AValue, nd + 1 + shift, mantInt, mantDec, exponent);
      if (exponent == before) break;
    }
    mantInt += mantDec.substr(0, static_cast<size_t>(shift));
    mantDec.erase(0, static_cast<size_t>(shift));
    AppendExponent(expPart, letter, !(AValue >= 1 && sign == "-"), exponent - static_cast<int32_t>(shift), x);
  } else if (nd == 0) {
    const std::string s = PatternExponentStr(AValue, letter, sign, x);
    const size_t e = s.find_first_of("eE");
    mantInt = s.substr(0, e);
    expPart = s.substr(e);
  } else {
    int32_t exponent = 0;
    ExponentDigits(AValue, nd + 1, mantInt, mantDec, exponent);
    // The exponent form always writes its sign; "E-" drops it for large values.
    AppendExponent(expPart, "E", !(AValue >= 1 && sign == "-"), exponent, x);
  }

  std::string result;
  if (nd == 0) {
    result = mantInt;
  } else {
    int32_t idx = AIndex;
    result = FormatDigitRun(mantInt, AFormatSettings, E, idx, nfkIntKinds, false, false);
  }
  AppendChar(result, AFormatSettings.DecimalSeparator);
  if (nd > 0) {
    int32_t idx = point + 1;
    result += FormatDigitRun(mantDec, AFormatSettings, E, idx, nfkDecKinds, true, false);
  }
  result += expPart;
  AIndex = j;
  return result;
}

std::string FormatFractionNumber(double AValue, const TFormatSettings& AFormatSettings, int32_t ADigits,
                                 const TsNumFormatElements& AElements, int32_t& AIndex) {
  const auto& E = AElements;
  double v = AValue;
  std::string slash = "/";
  const bool mixed = KindAt(E, AIndex, nfkIntGroupKinds);
  const bool fixedDenominator = mixed ? ADigits < 0 : ADigits < 1;
  bool tooLarge = false;

  std::string intText, sep1;
  if (mixed) {
    double whole = 0;
    if (v >= 1) {
      whole = std::trunc(v);
      v -= whole;
    }
    const bool group = E[AIndex].Token == nekIntGrouped;
    intText = FormatDigitRun(WholeDigits(whole), AFormatSettings, E, AIndex, nfkIntGroupKinds, false, group);
    sep1 = CollectLiterals(E, AIndex);
  }

  std::string numDigits, denDigits;
  if (fixedDenominator) {
    const double den = -static_cast<double>(ADigits);
    const double num = den * v;
    tooLarge = !std::isfinite(num);
    numDigits = WholeDigits(tooLarge ? 0 : num);
    denDigits = WholeDigits(den);
  } else if (v >= 2147483648.0) {
    // No fraction part worth a digit is left at this size.
    numDigits = WholeDigits(v);
    denDigits.assign(1, '1');
  } else {
    const int64_t maxDen = RoundToInt(std::pow(10.0, std::min(ADigits, 18)));
    int64_t num = 0, den = 0;
    FloatToFraction(v, maxDen, num, den);
    numDigits = IntText(num);
    denDigits = IntText(den);
  }

  std::string numText = FormatDigitRun(numDigits, AFormatSettings, E, AIndex, nfkNumKinds, false, false);
  std::string sep2 = CollectLiterals(E, AIndex);
  if (KindAt(E, AIndex, nekFractionSlash)) ++AIndex;
  std::string sep3 = CollectLiterals(E, AIndex);
  std::string denText = FormatDigitRun(denDigits, AFormatSettings, E, AIndex, nfkDenKinds, false, false);
  if (tooLarge) return FormatGeneralValue(AValue, AFormatSettings);

  if (numDigits == "0") {
    if (!numText.empty() && AllSpaces(numText)) {
      denText.assign(denText.size(), ' ');
      slash.assign(1, ' ');
    } else if (numText.empty()) {
      sep1.clear();
      sep2.clear();
      sep3.clear();
      denText.clear();
      slash.clear();
    }
  }
  if (intText.empty()) sep1.clear();
  std::string f = numText + sep2 + slash + sep3 + denText;
  if (intText.empty()) {
    if (!Trim(f).empty()) return f;
    intText.assign(1, '0');
  }
  return intText + sep1 + f;
}

namespace {

// Appends the year, month or day that AElement shows of the date AParts.
void AppendDatePart(std::string& AText, const TsNumFormatElement& AElement, const TDateTimeParts& AParts,
                    const TFormatSettings& AFormatSettings) {
  switch (AElement.Token) {
    case nekYear:
      if (AElement.IntValue == 1 || AElement.IntValue == 2)
        AppendInt(AText, AParts.Year % 100, 2);
      else if (AElement.IntValue == 4)
        AppendInt(AText, AParts.Year);
      break;
    case nekMonth: {
      const int32_t m = AParts.Month;
      if (AElement.IntValue == 1 || AElement.IntValue == 2)
        AppendInt(AText, m, AElement.IntValue);
      else if (AElement.IntValue == 3)
        AText += AFormatSettings.ShortMonthNames[m - 1];
      else if (AElement.IntValue == 4)
        AText += AFormatSettings.LongMonthNames[m - 1];
      break;
    }
    case nekDay: {
      if (AElement.IntValue == 1 || AElement.IntValue == 2)
        AppendInt(AText, AParts.Day, AElement.IntValue);
      else if (AElement.IntValue == 3)
        AText += AFormatSettings.ShortDayNames[AParts.DayOfWeek - 1];
      else if (AElement.IntValue == 4)
        AText += AFormatSettings.LongDayNames[AParts.DayOfWeek - 1];
      break;
    }
    default:
      break;
  }
}

// Appends the hours, minutes, seconds, their fraction or the AM/PM marker that AElement shows of the
// time AParts; a count in brackets ([h]) counts the whole days in.
void AppendTimePart(std::string& AText, const TsNumFormatElement& AElement, const TDateTimeParts& AParts,
                    const TFormatSettings& AFormatSettings) {
  switch (AElement.Token) {
    case nekHour: {
      int64_t h = AParts.Hour;
      if (AElement.IntValue < 0) {
        h += AParts.Days * 24;
      } else if (AElement.TextValue == "AM") {
        h %= 12;
        if (h == 0) h = 12;
      }
      AppendTimeValue(AText, h, AElement.IntValue);
      break;
    }
    case nekMinute: {
      const int64_t m =
          AElement.IntValue < 0 ? AParts.Days * 1440 + AParts.Hour * 60 + AParts.Minute : AParts.Minute;
      AppendTimeValue(AText, m, AElement.IntValue);
      break;
    }
    case nekSecond: {
      const int64_t s = AElement.IntValue < 0
                            ? AParts.Days * 86400 + AParts.Hour * 3600 + AParts.Minute * 60 + AParts.Second
                            : AParts.Second;
      AppendTimeValue(AText, s, AElement.IntValue);
      break;
    }
    case nekSecondFraction: {
      const int32_t ms = AParts.MSec;
      if (AElement.IntValue == 1)
        AppendInt(AText, ms / 100);
      else if (AElement.IntValue == 2)
        AppendInt(AText, ms / 10, 2);
      else if (AElement.IntValue == 3)
        AppendInt(AText, ms, 3);
      break;
    }
    case nekAMPM: {
      const bool am = AParts.MSecOfDay < 43200000;
      const std::string& t = AElement.TextValue;
      const size_t slash = t.find('/');
      if (LowerCase(t) == "ampm")
        AText += am ? AFormatSettings.TimeAMString : AFormatSettings.TimePMString;
      else if (slash != std::string::npos)
        AText += am ? t.substr(0, slash) : t.substr(slash + 1);
      else
        AText += am ? "AM" : "PM";
      break;
    }
    default:
      break;
  }
}

// The text of the number that starts at AIndex, its digits with their separators, an exponent or a
// fraction, moving AIndex past it; nothing where no number starts there. ASigned tells whether a
// minus sign goes before it (not before a number shown as zero).
std::optional<std::string> FormatNumberRun(double AValue, const TFormatSettings& AFormatSettings,
                                           const TsNumFormatElements& AElements, int32_t& AIndex,
                                           bool& ASigned) {
  const auto& E = AElements;
  const auto kind = E[AIndex].Token;
  const int32_t start = AIndex;
  int32_t digits = 0;
  std::string t;
  // A number without integer places (".00") starts at its decimal separator.
  if (nfkIntGroupKinds.Contains(kind) || (kind == nekDecimalSep && KindAt(E, AIndex + 1, nfkDecKinds))) {
    if (ExponentRunAhead(E, AIndex))
      t = FormatExponentNumber(AValue, AFormatSettings, E, AIndex);
    else if (FractionRunAhead(E, AIndex, digits))
      t = FormatFractionNumber(AValue, AFormatSettings, digits, E, AIndex);
    else
      t = FormatFixedNumber(AValue, AFormatSettings, E, AIndex);
    ASigned = !ShowsZero(t);
  } else if (nfkNumKinds.Contains(kind) && FractionRunAhead(E, AIndex, digits)) {
    t = FormatFractionNumber(AValue, AFormatSettings, digits, E, AIndex);
    ASigned = true;
  } else {
    return std::nullopt;
  }
  if (AIndex <= start) AIndex = start + 1;
  return t;
}

// Appends an element that is no run of digits: a literal, a separator, or a part of the date or
// time AValue is, decoded into AParts at the first that needs it.
void AppendElementText(std::string& AText, const TsNumFormatElement& AElement,
                       const TFormatSettings& AFormatSettings, double AValue,
                       const TsNumFormatElements& AElements, TDateTimeParts& AParts) {
  auto parts = [&]() -> const TDateTimeParts& {
    if (!AParts.Decoded) DecodeParts(AValue, AElements, AParts);
    return AParts;
  };
  switch (AElement.Token) {
    case nekText:
    case nekSign:
    case nekSignBracket:
    case nekPercent:
    case nekCurrency:
    case nekSpace:
    case nekEscaped:
      AText += AElement.TextValue;
      break;
    case nekThousandSep:
      AppendChar(AText, AFormatSettings.ThousandSeparator);
      break;
    case nekDecimalSep:
      AppendChar(AText, AFormatSettings.DecimalSeparator);
      break;
    case nekYear:
    case nekMonth:
    case nekDay:
      AppendDatePart(AText, AElement, parts(), AFormatSettings);
      break;
    case nekHour:
    case nekMinute:
    case nekSecond:
    case nekSecondFraction:
    case nekAMPM:
      AppendTimePart(AText, AElement, parts(), AFormatSettings);
      break;
    case nekDateTimeSep:
      if (AElement.TextValue == "/")
        AppendChar(AText, AFormatSettings.DateSeparator);
      else if (AElement.TextValue == ":")
        AppendChar(AText, AFormatSettings.TimeSeparator);
      else
        AText += AElement.TextValue;
      break;
    case nekCharWidth:
      AText += ' ';
      break;
    default:
      break;
  }
}

}  // namespace

std::string ConvertFloatToStr(double AValue, const TsNumFormatParams* AParams,
                              const TFormatSettings& AFormatSettings) {
  if (std::isnan(AValue)) return {};
  if (!AParams || AParams->Sections.empty() || !std::isfinite(AValue))
    return FormatGeneralValue(AValue, AFormatSettings);

  const auto& sections = AParams->Sections;
  bool showsSign = false;
  const size_t sectionIndex = ChooseSection(sections, AValue, showsSign);
  const TsNumFormatSection& section = sections[sectionIndex];
  const TsNumFormatElements& E = section.Elements;
  const auto& fs = AFormatSettings;
  // The text format shapes texts; a number under it shows as it does in General.
  if (section.Kind == TsNumSectionFlags{nsfText}) return FormatGeneralValue(AValue, fs);

  const bool negative = AValue < 0;
  const bool signHere = showsSign && negative;
  // A date before the epoch is a day of the calendar like any other, shown
  // without a sign; numbers and durations show their size.
  const bool calendar = section.Kind.Contains(nsfDate) && !section.Kind.Contains(nsfPercent) &&
                        !section.Kind.Contains(nsfFactor);
  double v = calendar ? AValue : std::fabs(AValue);
  if (section.Kind.Contains(nsfPercent)) v *= 100;
  if (section.Kind.Contains(nsfFactor)) v *= section.Factor;
  if (!std::isfinite(v)) return FormatGeneralValue(AValue, fs);

  TDateTimeParts dt;
  std::string result;
  if (section.Kind.Contains(nsfDate) || section.Kind.Contains(nsfTime)) result.reserve(32);
  // The minus sign leads the text, before literals such as "$" ahead of the number.
  bool signShown = false;
  auto showSign = [&]() {
    if (!signHere || signShown) return;
    result.insert(0, 1, '-');
    signShown = true;
  };
  const auto count = static_cast<int32_t>(E.size());
  int32_t i = 0;
  while (i < count) {
    const TsNumFormatElement& e = E[i];
    if (e.Token == nekGeneral) {
      showSign();
      result += FormatGeneralValue(v, fs);
      ++i;
      continue;
    }
    bool signedRun = false;
    if (auto number = FormatNumberRun(v, fs, E, i, signedRun)) {
      if (signedRun) showSign();
      result += *number;
      continue;
    }
    AppendElementText(result, e, fs, v, E, dt);
    ++i;
  }
  return result;
}

}  // namespace celvane
