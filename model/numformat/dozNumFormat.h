#pragma once
// Number formats: the parsed model of a format text (sections of typed
// elements), the parser that reads and classifies it, the format texts written
// back and built for the built-in kinds, the rendering of numbers and dates, the
// shared parameter objects with the workbook's list of distinct formats, and the
// small kind tests and typed-value recognisers built on them.
//
// A format text is parsed once per distinct format (TsNumFormatList keeps it);
// rendering works on the stored sections and never parses.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/dozTypes.h"
#include "runtime/FormatSettings.h"
#include "runtime/StringList.h"
#include "runtime/TsSet.h"

namespace celvane {

// ------------------------------------------------------------------ the model

enum TsNumFormatElementKind : uint32_t {
  nekGeneral,
  nekText,
  nekThousandSep,
  nekDecimalSep,
  nekYear,
  nekMonth,
  nekDay,
  nekHour,
  nekMinute,
  nekSecond,
  nekSecondFraction,
  nekAMPM,
  nekMonthOrMinute,
  nekDateTimeSep,
  nekSign,
  nekSignBracket,
  nekIntOptional,
  nekIntZero,
  nekIntSpace,
  nekIntGrouped,
  nekDecZero,
  nekDecOptional,
  nekDecSpace,
  nekExpChar,
  nekExpSign,
  nekExpDigits,
  nekPercent,
  nekFactor,
  nekFractionSlash,
  nekNumOptional,
  nekNumSpace,
  nekNumZero,
  nekDenOptional,
  nekDenSpace,
  nekDenZero,
  nekDenFixed,
  nekCurrency,
  nekCountry,
  nekColor,
  nekCondition,
  nekConditionExtra,
  nekSpace,
  nekEscaped,
  nekRepeat,
  nekCharWidth,
  nekTextPlaceholder
};
using TsNumFormatElementKinds = TsSet<TsNumFormatElementKind>;

// A condition bracket ("[<100]") keeps its number in FloatValue and its
// operator ("<", "<=", "=", "<>", ">=", ">") in TextValue, so that the format
// text can be written back unchanged.
struct TsNumFormatElement {
  TsNumFormatElementKind Token = nekGeneral;
  int32_t IntValue = 0;
  double FloatValue = 0;
  std::string TextValue;
};
using TsNumFormatElements = std::vector<TsNumFormatElement>;

enum TsNumSectionFlag : uint8_t {
  nsfPercent,
  nsfExponent,
  nsfCurrency,
  nsfFraction,
  nsfDate,
  nsfTime,
  nsfInterval,
  nsfText,
  nsfColor,
  nsfThousands,
  nsfFactor
};
using TsNumSectionFlags = TsSet<TsNumSectionFlag>;

struct TsNumFormatSection {
  TsNumFormatElements Elements;
  TsNumSectionFlags Kind;
  TsNumberFormat NumFormat = nfGeneral;
  uint8_t Decimals = 0;
  uint8_t MinIntDigits = 0;
  double Factor = 0;
  int32_t FracInt = 0;
  int32_t FracNumerator = 0;
  // Digit count, or minus the fixed denominator ("?/16" gives -16).
  int32_t FracDenominator = 0;
  std::string CurrencySymbol;
  TsColor Color = 0;
};
// Section 0 positive values, 1 negative, 2 zero, 3 text.
using TsNumFormatSections = std::vector<TsNumFormatSection>;
inline constexpr int32_t MaxNumFormatSections = 4;

// Status codes of the parser.
inline constexpr int32_t psOK = 0;
inline constexpr int32_t psErrNoValidColorIndex = 1;
inline constexpr int32_t psErrNoValidBracketContent = 3;
inline constexpr int32_t psErrNoValidDateTimeFormat = 7;
inline constexpr int32_t psErrQuoteExpected = 8;
inline constexpr int32_t psErrMultipleCurrSymbols = 9;
inline constexpr int32_t psErrMultipleFracSymbols = 10;
inline constexpr int32_t psErrMultipleExpChars = 11;
inline constexpr int32_t psErrGeneralExpected = 12;

// ---------------------------------------------------------------- the parser

// Reads one format text in its constructor and classifies its sections. Never
// raises for bad text: the first error is in Status().
//
// Derived parsers of the file formats override BuildFormatString. Because the
// classification compares that text with built-in texts, a derived parser
// constructs its base with TDeferParse and calls Parse() at the end of its own
// constructor, so that its override is the one classification sees.
class TsNumFormatParser {
 public:
  TsNumFormatParser(std::string_view AFormatString, const TFormatSettings& AFormatSettings);
  virtual ~TsNumFormatParser() = default;
  TsNumFormatParser(const TsNumFormatParser&) = delete;
  TsNumFormatParser& operator=(const TsNumFormatParser&) = delete;

  int32_t Status() const { return FStatus; }
  // Whether the text has more than MaxNumFormatSections sections: the ones after the fourth are not
  // read, and the format is the first four.
  bool SectionsIgnored() const { return FSectionsIgnored; }
  int32_t SectionCount() const { return static_cast<int32_t>(FSections.size()); }
  // A copy of section AIndex; an empty section outside the list.
  TsNumFormatSection GetSection(int32_t AIndex) const;
  const TsNumFormatSections& Sections() const { return FSections; }
  uint8_t GetDecimals() const;
  std::string GetCurrencySymbol() const;
  bool IsDateTimeFormat() const;
  bool IsTimeFormat() const;

  TsNumberFormat GetNumFormat() const;
  std::string GetFormatString() const { return BuildFormatString(); }
  void ApplyDecimals(uint8_t ADecimals);

 protected:
  struct TDeferParse {};
  TsNumFormatParser(std::string_view AFormatString, const TFormatSettings& AFormatSettings, TDeferParse);
  // Reads the text given to the constructor and classifies the sections.
  void Parse();

  virtual std::string BuildFormatString() const;

  // Cursor.
  char NextChar();
  char PrevChar();
  int32_t CountRepeats(char AChar);
  bool AtEnd() const { return FCurrentPos >= FEndPos; }
  // The whole UTF-8 character under the cursor; the cursor ends on its last byte.
  std::string ReadUTF8Char();

  void AppendSection();
  void AppendElement(TsNumFormatElementKind AKind, std::string_view AText = {});
  void AppendElement(TsNumFormatElementKind AKind, int32_t AValue, std::string_view AText = {});
  void AppendElement(TsNumFormatElementKind AKind, double AValue);
  void PushElement(TsNumFormatElement AElement);

  // Readers.
  void ParseFormatText();
  void ReadFormatPart();
  void ReadNumberPart();
  void ReadOptionalDigits(bool AAfterPoint, bool AAfterSlash);
  void ReadFixedDenominator();
  void ReadExponent();
  void TurnIntegerToNumerator();
  void ReadDateTimePart();
  void ReadAMPM();
  void ReadQuotedText();
  void ReadGeneral();
  void ReadBracket();
  void ReadCurrencyBracket();
  void ReadCondition();
  void AddColorFromName(const std::string& AName);
  bool IsRegisteredCurrencyText(const std::string& AText) const;

  // Classification.
  void ClassifySections();
  void ClassifySection(int32_t AIndex);
  void ResolveMonthMinute(TsNumFormatSection& ASection);
  static void InsertElementAfter(TsNumFormatSection& ASection, int32_t AIndex, TsNumFormatElementKind AKind,
                                 int32_t AValue, std::string_view AText = {});
  static void RemoveElement(TsNumFormatSection& ASection, int32_t AIndex);

  std::string FText;
  char FCurrentChar = 0;
  int64_t FCurrentPos = 0;
  int64_t FStartPos = 0;
  int64_t FEndPos = 0;
  int32_t FSectionIndex = 0;
  int32_t FStatus = 0;
  bool FSectionsIgnored = false;
  // Of the current section: the integer runs no fraction slash has taken yet, and the last hour.
  std::vector<size_t> FOpenIntegers;
  int64_t FLastHour = -1;
  TFormatSettings FFormatSettings;
  TsNumFormatSections FSections;
};

// ---------------------------------------------------- format text and builders

std::string GetSectionFormatString(const TsNumFormatSection& ASection, bool AAllowLocalizedAMPM = true);

// ADecimals -1 takes the settings' currency decimals. Raises ERoDadovedirad for
// the date and time kinds.
std::string BuildNumberFormatString(TsNumberFormat ANumberFormat, const TFormatSettings& AFormatSettings,
                                    int32_t ADecimals = -1, int32_t AMinIntDigits = 1);
// Negative layouts take the settings' ones; ACurrencySymbol "?" the settings'
// currency string. Layouts beyond the tables (positive above 3, negative above
// 15) use layout 0.
std::string BuildCurrencyFormatString(TsNumberFormat ANumberFormat, const TFormatSettings& AFormatSettings,
                                      int32_t ADecimals, int32_t APosCurrFormat, int32_t ANegCurrFormat,
                                      const std::string& ACurrencySymbol, bool APadPositive = false);
std::string BuildDateTimeFormatString(TsNumberFormat ANumberFormat, const TFormatSettings& AFormatSettings,
                                      std::string_view AFormatString = {});
// A negative ADenominatorDigits is a fixed denominator.
std::string BuildFractionFormatString(bool AMixedFraction, int32_t ANumeratorDigits,
                                      int32_t ADenominatorDigits);
std::string AddAMPM(std::string_view ATimeFormatString, const TFormatSettings& AFormatSettings);
std::string DeleteAMPMMarkers(std::string_view ATimeFormatString);
std::string AddIntervalBrackets(std::string_view AFormatString);
// Samples of AValue in every positive (APositive) or negative currency layout.
void BuildCurrencyFormatList(TStringList& AList, bool APositive, double AValue,
                             const std::string& ACurrencySymbol);

// The currency layout tables, "%0:s" the number and "%1:s" the symbol.
extern const std::array<const char*, 4> PosCurrFormatPatterns;
extern const std::array<const char*, 16> NegCurrFormatPatterns;

// --------------------------------------------------------- parameters, lists

class TsNumFormatParams {
 public:
  TsNumFormatParams() = default;
  virtual ~TsNumFormatParams() = default;

  virtual TsNumberFormat GetNumFormat() const;
  virtual std::string GetNumFormatStr() const;

  bool SectionsEqual(const TsNumFormatSections& ASections) const;
  void SetCurrSymbol(const std::string& ASymbol);
  void SetDecimals(uint8_t ADecimals);
  void SetNegativeRed(bool AEnable);
  void SetThousandSep(bool AEnable);
  void RemoveElement(int32_t ASectionIndex, int32_t AElementIndex);
  void InsertElementAt(int32_t ASectionIndex, int32_t AElementIndex, TsNumFormatElementKind AKind);

  bool AllowLocalizedAMPM = true;
  TsNumFormatSections Sections;
};

// The distinct number formats of a workbook. Every item is created by the list
// (AddFormat), so the list always frees its items; OwnsData is kept for the
// callers that ask. Items must not be edited in place while they are in a list:
// Find looks them up by the key taken when they were added.
class TsNumFormatList {
 public:
  TsNumFormatList(const TFormatSettings& AFormatSettings, bool AOwnsData);
  virtual ~TsNumFormatList();
  TsNumFormatList(const TsNumFormatList&) = delete;
  TsNumFormatList& operator=(const TsNumFormatList&) = delete;

  int32_t AddFormat(const TsNumFormatSections& ASections);
  int32_t AddFormat(std::string_view AFormatStr);
  int32_t Find(const TsNumFormatSections& ASections) const;
  // Nullptr outside the list.
  TsNumFormatParams* Items(int32_t AIndex) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void Delete(int32_t AIndex);
  void Clear();
  virtual void AddBuiltinFormats() {}

  bool OwnsData() const { return FOwnsData; }
  const TFormatSettings& FormatSettings() const { return FFormatSettings; }

 protected:
  // The class of new items.
  virtual std::unique_ptr<TsNumFormatParams> NewNumFormatParams() const;

 private:
  int32_t FindKey(const std::string& AKey, const TsNumFormatSections& ASections) const;
  void Reindex() const;

  bool FOwnsData;
  TFormatSettings FFormatSettings;
  std::vector<std::unique_ptr<TsNumFormatParams>> FItems;
  mutable std::vector<std::string> FKeys;
  // Key of the sections -> first index with those sections.
  mutable std::unordered_map<std::string, int32_t> FIndex;
};

// A text that equals for exactly the sections that SectionsEqual calls equal.
std::string NumFormatSectionsKey(const TsNumFormatSections& ASections);
bool SameNumFormatSections(const TsNumFormatSections& A, const TsNumFormatSections& B);

std::unique_ptr<TsNumFormatParams> CreateNumFormatParams(std::string_view AFormatString,
                                                         const TFormatSettings& AFormatSettings);
int32_t ParamsOfNumFormatStr(std::string_view AFormatString, const TFormatSettings& AFormatSettings,
                             TsNumFormatParams& AParams);

// ----------------------------------------------------------------- kind tests

bool IsCurrencyFormat(TsNumberFormat ANumFormat);
bool IsDateTimeFormat(TsNumberFormat ANumFormat);
bool IsDateTimeFormatString(std::string_view AFormatString);
bool IsDateTimeParams(const TsNumFormatParams* AParams);
bool IsTimeParams(const TsNumFormatParams* AParams);
bool IsTimeIntervalParams(const TsNumFormatParams* AParams);
bool IsTextParams(const TsNumFormatParams* AParams);

// The literal texts of all sections with AText for each "@"; AText itself without params.
std::string ApplyTextFormat(std::string_view AText, const TsNumFormatParams* AParams);

bool IsBoolValue(std::string_view AText, std::string_view ATrueText, std::string_view AFalseText,
                 bool& AValue);
bool IsNumberValue(std::string_view AText, bool AAutoDetectNumFormat, const TFormatSettings& AFormatSettings,
                   double& ANumber, TsNumberFormat& ANumFormat, int32_t& ADecimals,
                   std::string& ACurrencySymbol, std::string& AWarning);
bool IsDateTimeValue(std::string_view AText, const TFormatSettings& AFormatSettings, double& ADateTime,
                     TsNumberFormat& ANumFormat);
bool HasCharTwice(std::string_view AText, char AChar);

// Unset marks: 255 for the layouts and currency decimals, '\0' for separators,
// empty texts, 0xFFFF for the two-digit-year window.
void InitUnsetFormatSettings(TFormatSettings& AFormatSettings);
void ReplaceUnsetFormatSettings(TFormatSettings& AFormatSettings, const TFormatSettings& ADefaults);

// ------------------------------------------------------------------ rendering

std::string ConvertFloatToStr(double AValue, const TsNumFormatParams* AParams,
                              const TFormatSettings& AFormatSettings);
std::string FormatGeneralValue(double AValue, const TFormatSettings& AFormatSettings);

// The steps of the element walk; each rendering step leaves AIndex on the first
// element after the run it rendered.
bool ExponentRunAhead(const TsNumFormatElements& AElements, int32_t AIndex);
bool FractionRunAhead(const TsNumFormatElements& AElements, int32_t AIndex, int32_t& ADigits);
std::string FormatFixedNumber(double AValue, const TFormatSettings& AFormatSettings,
                              const TsNumFormatElements& AElements, int32_t& AIndex);
std::string FormatExponentNumber(double AValue, const TFormatSettings& AFormatSettings,
                                 const TsNumFormatElements& AElements, int32_t& AIndex);
std::string FormatFractionNumber(double AValue, const TFormatSettings& AFormatSettings, int32_t ADigits,
                                 const TsNumFormatElements& AElements, int32_t& AIndex);
std::string FormatDigitRun(std::string_view ADigits, const TFormatSettings& AFormatSettings,
                           const TsNumFormatElements& AElements, int32_t& AIndex,
                           TsNumFormatElementKinds AValidKinds, bool AFromLeft, bool AGroup);
bool ShowsZero(std::string_view AText);

}  // namespace celvane
