#pragma once
// The model's enumeration members in words, as the user reads them where the
// program shows a format or an option ("centered", "number", "automatic
// calculation"), never the members' own names; a value outside its enumeration
// (a record copied from a file may carry any byte) shows its number. Sets are
// their members' words joined by ASeparator.
#include <string>
#include <string_view>

#include "model/dozTypes.h"

namespace celvane {

std::string EnumName(TsHorAlignment AValue);
std::string EnumName(TsVertAlignment AValue);
std::string EnumName(TsCellBorder AValue);
std::string EnumName(TsBiDiMode AValue);
std::string EnumName(TsFillStyle AValue);
std::string EnumName(TsNumberFormat AValue);
std::string EnumName(TsTextRotation AValue);
std::string EnumName(TsLineStyle AValue);
std::string EnumName(TCellContentType AValue);
std::string EnumName(TsErrorValue AValue);
std::string EnumName(TsPageOrientation AValue);

std::string SetNames(TsCellFlags ASet, std::string_view ASeparator = ", ");
std::string SetNames(TsCellBorders ASet, std::string_view ASeparator = ", ");
std::string SetNames(TsCellProtections ASet, std::string_view ASeparator = ", ");
std::string SetNames(TsSheetOptions ASet, std::string_view ASeparator = ", ");
std::string SetNames(TsWorkbookOptions ASet, std::string_view ASeparator = ", ");
std::string SetNames(TsWorkbookProtections ASet, std::string_view ASeparator = ", ");
std::string SetNames(TsWorksheetProtections ASet, std::string_view ASeparator = ", ");
std::string SetNames(TsPrintOptions ASet, std::string_view ASeparator = ", ");

}  // namespace celvane
