#pragma once
// What typed input reads beyond the numbers, fractions, amounts, dates and
// times of the run-time's conversions: the forms users type every day.
#include <string_view>

#include "model/roDadovedirad.h"
#include "runtime/FormatSettings.h"

namespace celvane {

// Writes AValue to ACell when it is one of those forms: "TRUE"/"FALSE" in any
// case as a boolean; an ISO date "2024-03-16" or date and time
// "2024-03-16 14:30" in that form; a long date with the settings' month names
// ("March 17, 2024", "17 March 2024", a day name before it allowed); a number
// with thousands separators ("1,234.5") with a number format that shows them;
// and two whole numbers with the date separator between them that make a day
// and month in the settings' order ("10/2") as that date of the current year,
// so that only texts that are no date ("3/45") are left for the fractions.
// Without AAutoDetect the value is written without a number format.
bool WriteEverydayInput(TsWorksheet& ASheet, PCell ACell, std::string_view AValue, bool AAutoDetect,
                        const TFormatSettings& ASettings);

// True when the first word of AText, a letter run, is one of ASettings'
// month or day names, long or short, in any case: such a text may be a long date.
bool StartsWithDateWord(std::string_view AText, const TFormatSettings& ASettings);

}  // namespace celvane
