#include <array>

#include "model/dozEnumNames.h"

namespace celvane {

namespace {

constexpr std::array<const char*, 7> HorAlignmentNames = {
    "haDefault", "haLeft", "haCenter", "haRight", "haJustified", "haDistributed", "haFilled"};
constexpr std::array<const char*, 4> VertAlignmentNames = {"vaDefault", "vaTop", "vaCenter", "vaBottom"};
constexpr std::array<const char*, 6> CellBorderNames = {"cbNorth", "cbWest",   "cbEast",
                                                        "cbSouth", "cbDiagUp", "cbDiagDown"};
constexpr std::array<const char*, 3> BiDiModeNames = {"bdDefault", "bdLTR", "bdRTL"};
constexpr std::array<const char*, 19> FillStyleNames = {
    "fsNoFill",         "fsSolidFill",     "fsGray75",         "fsGray50",           "fsGray25",
    "fsGray12",         "fsGray6",         "fsStripeHor",      "fsStripeVert",       "fsStripeDiagUp",
    "fsStripeDiagDown", "fsThinStripeHor", "fsThinStripeVert", "fsThinStripeDiagUp", "fsThinStripeDiagDown",
    "fsHatchDiag",      "fsThinHatchDiag", "fsThickHatchDiag", "fsThinHatchHor"};
constexpr std::array<const char*, 20> NumberFormatNames = {
    "nfGeneral",  "nfFixed",     "nfFixedTh",      "nfExp",           "nfPercentage",
    "nfFraction", "nfCurrency",  "nfCurrencyRed",  "nfShortDateTime", "nfShortDate",
    "nfLongDate", "nfShortTime", "nfLongTime",     "nfShortTimeAM",   "nfLongTimeAM",
    "nfDayMonth", "nfMonthYear", "nfTimeInterval", "nfText",          "nfCustom"};
constexpr std::array<const char*, 4> TextRotationNames = {"trHorizontal", "rt90DegreeClockwiseRotation",
                                                          "rt90DegreeCounterClockwiseRotation", "rtStacked"};
constexpr std::array<const char*, 13> LineStyleNames = {
    "lsThin",        "lsMedium",     "lsDashed",  "lsDotted",        "lsThick",      "lsDouble",
    "lsHair",        "lsMediumDash", "lsDashDot", "lsMediumDashDot", "lsDashDotDot", "lsMediumDashDotDot",
    "lsSlantDashDot"};
constexpr std::array<const char*, 7> ContentTypeNames = {
    "cctEmpty", "cctFormula", "cctNumber", "cctUTF8String", "cctDateTime", "cctBool", "cctError"};
constexpr std::array<const char*, 9> ErrorValueNames = {
    "errOK",        "errEmptyIntersection", "errDivideByZero", "errWrongType",          "errIllegalRef",
    "errWrongName", "errOverflow",          "errArgError",     "errFormulaNotSupported"};
constexpr std::array<const char*, 2> PageOrientationNames = {"spoPortrait", "spoLandscape"};
constexpr std::array<const char*, 5> CellFlagNames = {"cfHasComment", "cfHyperlink", "cfMerged",
                                                      "cfHasFormula", "cf3dFormula"};
constexpr std::array<const char*, 2> CellProtectionNames = {"cpLockCell", "cpHideFormulas"};
constexpr std::array<const char*, 7> SheetOptionNames = {
    "soShowGridLines", "soShowHeaders",     "soHasFrozenPanes",    "soHidden",
    "soProtected",     "soPanesProtection", "soAutoDetectCellType"};
constexpr std::array<const char*, 9> WorkbookOptionNames = {
    "boVirtualMode",      "boBufStream",    "boFileStream",      "boAutoCalc",
    "boCalcBeforeSaving", "boReadFormulas", "boWriteZoomFactor", "boAbortReadOnFormulaError",
    "boIgnoreFormulas"};
constexpr std::array<const char*, 3> WorkbookProtectionNames = {"bpLockRevision", "bpLockStructure",
                                                                "bpLockWindows"};
constexpr std::array<const char*, 13> WorksheetProtectionNames = {
    "spFormatCells",   "spFormatColumns",     "spFormatRows",         "spDeleteColumns", "spDeleteRows",
    "spInsertColumns", "spInsertRows",        "spInsertHyperlinks",   "spCells",         "spSort",
    "spObjects",       "spSelectLockedCells", "spSelectUnlockedCells"};
constexpr std::array<const char*, 14> PrintOptionNames = {
    "poPrintGridLines", "poPrintHeaders",      "poPrintPagesByRows",   "poMonochrome",
    "poDraftQuality",   "poPrintCellComments", "poDefaultOrientation", "poUseStartPageNumber",
    "poCommentsAtEnd",  "poHorCentered",       "poVertCentered",       "poDifferentOddEven",
    "poDifferentFirst", "poFitPages"};

template <size_t N>
std::string Name(const std::array<const char*, N>& ANames, size_t AOrdinal) {
  return AOrdinal < N ? ANames[AOrdinal] : std::to_string(AOrdinal);
}

template <typename E, typename M, size_t N>
std::string Join(TsSet<E, M> ASet, const std::array<const char*, N>& ANames, std::string_view ASeparator) {
  std::string text;
  for (size_t i = 0; i < N; ++i) {
    if (!ASet.Contains(static_cast<E>(i))) continue;
    if (!text.empty()) text += ASeparator;
    text += ANames[i];
  }
  return text;
}

}  // namespace

std::string EnumName(TsHorAlignment AValue) {
  return Name(HorAlignmentNames, AValue);
}
std::string EnumName(TsVertAlignment AValue) {
  return Name(VertAlignmentNames, AValue);
}
std::string EnumName(TsCellBorder AValue) {
  return Name(CellBorderNames, AValue);
}
std::string EnumName(TsBiDiMode AValue) {
  return Name(BiDiModeNames, AValue);
}
std::string EnumName(TsFillStyle AValue) {
  return Name(FillStyleNames, AValue);
}
std::string EnumName(TsNumberFormat AValue) {
  return Name(NumberFormatNames, AValue);
}
std::string EnumName(TsTextRotation AValue) {
  return Name(TextRotationNames, AValue);
}
std::string EnumName(TsLineStyle AValue) {
  return Name(LineStyleNames, AValue);
}
std::string EnumName(TCellContentType AValue) {
  return Name(ContentTypeNames, AValue);
}
std::string EnumName(TsErrorValue AValue) {
  return Name(ErrorValueNames, AValue);
}
std::string EnumName(TsPageOrientation AValue) {
  return Name(PageOrientationNames, AValue);
}

std::string SetNames(TsCellFlags ASet, std::string_view ASeparator) {
  return Join(ASet, CellFlagNames, ASeparator);
}
std::string SetNames(TsCellBorders ASet, std::string_view ASeparator) {
  return Join(ASet, CellBorderNames, ASeparator);
}
std::string SetNames(TsCellProtections ASet, std::string_view ASeparator) {
  return Join(ASet, CellProtectionNames, ASeparator);
}
std::string SetNames(TsSheetOptions ASet, std::string_view ASeparator) {
  return Join(ASet, SheetOptionNames, ASeparator);
}
std::string SetNames(TsWorkbookOptions ASet, std::string_view ASeparator) {
  return Join(ASet, WorkbookOptionNames, ASeparator);
}
std::string SetNames(TsWorkbookProtections ASet, std::string_view ASeparator) {
  return Join(ASet, WorkbookProtectionNames, ASeparator);
}
std::string SetNames(TsWorksheetProtections ASet, std::string_view ASeparator) {
  return Join(ASet, WorksheetProtectionNames, ASeparator);
}
std::string SetNames(TsPrintOptions ASet, std::string_view ASeparator) {
  return Join(ASet, PrintOptionNames, ASeparator);
}

}  // namespace celvane
