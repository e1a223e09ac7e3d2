/*
 * Turns enumeration values and sets of them into readable English text through constant tables
 * indexed by ordinal. An EnumName overload hands its value and table to Name, which falls back to
 * the number for an ordinal beyond the table. A SetNames overload hands its set to Join, which
 * walks the table and strings together the names of the members present. The overloads differ just
 * in the argument type that selects the table, so the tables must follow the enumerations'
 * declarations exactly. Nothing here is changed at run time, so calls share no mutable state.
 */
#include <array>

#include "model/dozEnumNames.h"

namespace celvane {

namespace {

// Each table is in the enumeration's order.
constexpr std::array<const char*, 8> HorAlignmentNames = {
    "default", "left", "centered", "right", "justified", "distributed", "filled", "centered across"};
// The declared size has to equal the number of strings. One string too many does not compile, but
// one too few leaves a null pointer at the end, which cannot be turned into a std::string.
constexpr std::array<const char*, 4> VertAlignmentNames = {"default", "top", "centered", "bottom"};
// Serves both EnumName for a single border and SetNames for a set of them, so a changed wording
// shows in both.
constexpr std::array<const char*, 6> CellBorderNames = {"top",    "left",        "right",
                                                        "bottom", "diagonal up", "diagonal down"};
constexpr std::array<const char*, 3> BiDiModeNames = {"default", "left to right", "right to left"};
// Position carries the meaning: 0 is "no fill", 1 "solid", and 18, the last, "thin horizontal
// crosshatch". A style inserted in the middle of the enumeration needs its string at the same
// place, or the names behind it shift by one.
constexpr std::array<const char*, 19> FillStyleNames = {"no fill",
                                                        "solid",
                                                        "75% gray",
                                                        "50% gray",
                                                        "25% gray",
                                                        "12.5% gray",
                                                        "6.25% gray",
                                                        "horizontal stripes",
                                                        "vertical stripes",
                                                        "diagonal stripes up",
                                                        "diagonal stripes down",
                                                        "thin horizontal stripes",
                                                        "thin vertical stripes",
                                                        "thin diagonal stripes up",
                                                        "thin diagonal stripes down",
                                                        "diagonal crosshatch",
                                                        "thin diagonal crosshatch",
                                                        "thick diagonal crosshatch",
                                                        "thin horizontal crosshatch"};
// The ordinals run from 0, "General", to 19, "Custom". One name contains a comma, "Currency,
// negative in red", so a caller that lists several of these should not split the result at commas.
constexpr std::array<const char*, 20> NumberFormatNames = {"General",
                                                           "Fixed",
                                                           "Fixed with thousands separator",
                                                           "Exponential",
                                                           "Percentage",
                                                           "Fraction",
                                                           "Currency",
                                                           "Currency, negative in red",
                                                           "Short date and time",
                                                           "Short date",
                                                           "Long date",
                                                           "Short time",
                                                           "Long time",
                                                           "Short time with AM/PM",
                                                           "Long time with AM/PM",
                                                           "Day and month",
                                                           "Month and year",
                                                           "Time interval",
                                                           "Text",
                                                           "Custom"};
constexpr std::array<const char*, 4> TextRotationNames = {"horizontal", "90\u00b0 clockwise",
                                                          "90\u00b0 counter-clockwise", "stacked"};
// The first entry is already a visible line, "thin": this table has no name for the absence of a
// line.
constexpr std::array<const char*, 13> LineStyleNames = {"thin",
                                                        "medium",
                                                        "dashed",
                                                        "dotted",
                                                        "thick",
                                                        "double",
                                                        "hair",
                                                        "medium dashed",
                                                        "dash-dot",
                                                        "medium dash-dot",
                                                        "dash-dot-dot",
                                                        "medium dash-dot-dot",
                                                        "slanted dash-dot"};
constexpr std::array<const char*, 7> ContentTypeNames = {"empty",     "formula", "number", "text",
                                                         "date/time", "Boolean", "error"};
// Ordinal 0 is "none", the state without an error; from 1 on the texts are error codes in the form
// a cell shows, so ordinal 2 gives "#DIV/0!" and ordinal 7 gives "#N/A".
constexpr std::array<const char*, 9> ErrorValueNames = {"none",   "#NULL!", "#DIV/0!", "#VALUE!",  "#REF!",
                                                        "#NAME?", "#NUM!",  "#N/A",    "#FORMULA?"};
constexpr std::array<const char*, 2> PageOrientationNames = {"portrait", "landscape"};
// From here on, apart from the page orientations above, the tables serve sets and are read by
// Join. None of their names is empty or contains a comma, which keeps a list joined with ", "
// unambiguous.
constexpr std::array<const char*, 5> CellFlagNames = {"comment", "hyperlink", "merged", "formula",
                                                      "formula on several sheets"};
constexpr std::array<const char*, 2> CellProtectionNames = {"locked", "formula hidden"};
constexpr std::array<const char*, 7> SheetOptionNames = {
    "grid lines shown", "headers shown",   "frozen panes",       "hidden",
    "protected",        "panes protected", "cell types detected"};
constexpr std::array<const char*, 9> WorkbookOptionNames = {"virtual mode",
                                                            "buffered stream",
                                                            "file stream",
                                                            "automatic calculation",
                                                            "calculation before saving",
                                                            "formulas read",
                                                            "zoom factor written",
                                                            "reading stops at a formula error",
                                                            "formulas ignored"};
constexpr std::array<const char*, 3> WorkbookProtectionNames = {"revisions locked", "structure locked",
                                                                "windows locked"};
// These are fragments naming an action or object, as in "deleting rows" or "cells". They do not
// say whether membership permits or forbids it, so the surrounding text has to.
constexpr std::array<const char*, 13> WorksheetProtectionNames = {"formatting cells",
                                                                  "formatting columns",
                                                                  "formatting rows",
                                                                  "deleting columns",
                                                                  "deleting rows",
                                                                  "inserting columns",
                                                                  "inserting rows",
                                                                  "inserting hyperlinks",
                                                                  "cells",
                                                                  "sorting",
                                                                  "objects",
                                                                  "selecting locked cells",
                                                                  "selecting unlocked cells"};
// The order decides the order of the output as well: a set with members 13 and 0 reads "grid lines
// printed" first and "fitted to pages" last.
constexpr std::array<const char*, 14> PrintOptionNames = {
    "grid lines printed",   "headers printed",       "pages by rows",       "monochrome",
    "draft quality",        "cell comments printed", "default orientation", "own start page number",
    "comments at the end",  "centered horizontally", "centered vertically", "different odd and even pages",
    "different first page", "fitted to pages"};

// N is deduced from the table, so the bound cannot drift from its size. With the four vertical
// alignments, ordinal 3 gives "bottom" and ordinal 7 gives the text "7", so a value cast from bad
// input is still printable. The callers rely on the enumerations converting implicitly to size_t.
template <size_t N>
std::string Name(const std::array<const char*, N>& ANames, size_t AOrdinal) {
  return AOrdinal < N ? ANames[AOrdinal] : std::to_string(AOrdinal);
}

// Names come out in table order, whatever the order in which members were added. Borders 2 and 0
// with the separator ", " give "top, right"; an empty set gives an empty text. The walk covers
// ordinals 0 to N - 1, so a new member of the enumeration shows up once its name is in the table.
template <typename E, typename M, size_t N>
std::string Join(TsSet<E, M> ASet, const std::array<const char*, N>& ANames, std::string_view ASeparator) {
  std::string text;
  for (size_t i = 0; i < N; ++i) {
    if (!ASet.Contains(static_cast<E>(i))) continue;
    // Testing the text so far, not the index, puts separators just between names even when the
    // first ordinals are absent. This works because no name is empty.
    if (!text.empty()) text += ASeparator;
    text += ANames[i];
  }
  return text;
}

}  // namespace

// The argument's type alone picks the table, here and in the overloads below. A new enumeration
// needs its own table and overload.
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

// The caller's separator is placed between names as it stands, so any space wanted after a comma
// has to be part of it.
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
