#pragma once
// The patterns of the TEXT function. A pattern with a "%" conversion ("%.2f",
// "%d") is a printf-like template that must hold exactly one floating
// conversion; our own parser reads it, because a pattern may come from a file
// and so never reaches a C formatting routine. Any other pattern is a date/time
// or number format ("0.00", "0%", "yyyy-mm-dd").
#include <string>
#include <string_view>

#include "runtime/FormatSettings.h"

namespace celvane {

// False when the pattern cannot render AValue (a printf-like pattern that is
// not exactly one %f, %e or %g conversion, an unreadable number format, or a value
// that is no finite number).
bool FormatTextPattern(double AValue, std::string_view APattern, const TFormatSettings& ASettings,
                       std::string& AText);

// The printf-like form alone: flags "-+ 0#", width and precision of at most
// three digits each, "%%" for a percent sign.
bool FormatPrintfPattern(double AValue, std::string_view APattern, const TFormatSettings& ASettings,
                         std::string& AText);

}  // namespace celvane
