#pragma once
// Groups of number-format element kinds shared by the parser, the classifier,
// the renderer and the parameter editing.
#include "model/numformat/dozNumFormat.h"

namespace celvane {

inline constexpr TsNumFormatElementKinds nfkIntKinds{nekIntOptional, nekIntZero, nekIntSpace};
inline constexpr TsNumFormatElementKinds nfkIntGroupKinds{nekIntOptional, nekIntZero, nekIntSpace,
                                                          nekIntGrouped};
inline constexpr TsNumFormatElementKinds nfkDecKinds{nekDecZero, nekDecOptional, nekDecSpace};
inline constexpr TsNumFormatElementKinds nfkNumKinds{nekNumOptional, nekNumSpace, nekNumZero};
inline constexpr TsNumFormatElementKinds nfkDenKinds{nekDenOptional, nekDenSpace, nekDenZero, nekDenFixed};
inline constexpr TsNumFormatElementKinds nfkLiteralKinds{nekText,     nekSign,  nekSignBracket, nekPercent,
                                                         nekCurrency, nekSpace, nekEscaped};
inline constexpr TsNumFormatElementKinds nfkZeroKinds{nekIntZero, nekIntGrouped, nekDecZero, nekNumZero,
                                                      nekDenZero};
inline constexpr TsNumFormatElementKinds nfkSpaceKinds{nekIntSpace, nekDecSpace, nekNumSpace, nekDenSpace};
inline constexpr TsNumFormatElementKinds nfkPlaceholderKinds{nekIntOptional, nekIntSpace,    nekDecOptional,
                                                             nekDecSpace,    nekNumOptional, nekNumSpace,
                                                             nekDenOptional, nekDenSpace};
// Kinds whose value is their text (for equality and keys).
inline constexpr TsNumFormatElementKinds nfkTextValueKinds{
    nekText,        nekThousandSep, nekDecimalSep, nekAMPM,    nekDateTimeSep,   nekSign,
    nekSignBracket, nekExpChar,     nekExpSign,    nekPercent, nekFractionSlash, nekCurrency,
    nekCountry,     nekSpace,       nekEscaped,    nekRepeat,  nekCharWidth,     nekTextPlaceholder};

// The text of the number of a condition bracket, readable by the parser again.
std::string NumFormatConditionValueStr(double AValue);

}  // namespace celvane
