/*
 * Holds the word tables and small conversions used to read and write the XML parts of a workbook.
 * The tables are indexed by enum value, and the functions that read fill and border words search
 * them and cast the position back, so table and enum must keep the same order. Relationships go
 * into an owning list and an index by id; a target found there is relative to its source part
 * until ResolvePartTarget makes it a path in the package. Unknown words give a default value, not
 * an error.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/package/dozXMLCommon.h"
#include "model/dozAddress.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

// StrToFillStyle casts the position found here to TsFillStyle, so inserting or moving an entry
// changes the meaning of every later one.
const std::array<const char*, 19> FillPatternNames = {
    "none",        "solid",           "darkGray",       "mediumGray",   "lightGray",
    "gray125",     "gray0625",        "darkHorizontal", "darkVertical", "darkUp",
    "darkDown",    "lightHorizontal", "lightVertical",  "lightUp",      "lightDown",
    "darkTrellis", "lightTrellis",    "darkTellis",     "lightGrid"};

// The position is the value of TsLineStyle, in both directions.
const std::array<const char*, 13> BorderStyleNames = {
    "thin",        "medium",       "dashed",  "dotted",        "thick",      "double",
    "hair",        "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot",
    "slantDashDot"};

// Many conditions share a type word, and the entry at the same position in CFOperatorNames tells
// them apart: position 2 is "cellIs" with "greaterThan", position 25 is "timePeriod" with "today".
// The two tables must stay in step.
const std::array<const char*, 38> CFTypeNames = {
    "cellIs",     "cellIs",     "cellIs",       "cellIs",          "cellIs",          "cellIs",
    "cellIs",     "cellIs",     "aboveAverage", "aboveAverage",    "aboveAverage",    "aboveAverage",
    "top10",      "top10",      "top10",        "top10",           "duplicateValues", "uniqueValues",
    "beginsWith", "endsWith",   "containsText", "notContainsText", "containsErrors",  "notContainsErrors",
    "timePeriod", "timePeriod", "timePeriod",   "timePeriod",      "timePeriod",      "timePeriod",
    "timePeriod", "timePeriod", "timePeriod",   "timePeriod",      "expression",      "expression",
    "expression", "expression"};

// An empty entry marks a condition whose type word has no operator to go with it.
const std::array<const char*, 38> CFOperatorNames = {"equal",
                                                     "notEqual",
                                                     "greaterThan",
                                                     "lessThan",
                                                     "greaterThanOrEqual",
                                                     "lessThanOrEqual",
                                                     "between",
                                                     "notBetween",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "notContains",
                                                     "",
                                                     "",
                                                     "yesterday",
                                                     "today",
                                                     "tomorrow",
                                                     "last7Days",
                                                     "lastWeek",
                                                     "thisWeek",
                                                     "nextWeek",
                                                     "lastMonth",
                                                     "thisMonth",
                                                     "nextMonth",
                                                     "",
                                                     "",
                                                     "",
                                                     ""};

// These are full formulas because the time period words above stop at months. The cell reference
// goes in at %0:s.
const std::array<const char*, 4> CFYearFormulas = {"YEAR(%0:s)=YEAR(TODAY())-1", "YEAR(%0:s)=YEAR(TODAY())",
                                                   "YEAR(%0:s)=YEAR(TODAY())+1", ""};

// Runs parallel to positions 18 to 33 of CFTypeNames, from "beginsWith" to the last "timePeriod",
// so template 0 belongs to position 18. %0:s is the cell and %1:s the text looked for. The
// seven-day test counts today as one of the seven: with today as day 100 it accepts days 94 to
// 100.
const std::array<const char*, 16> CFFormulaTemplates = {
    R"(LEFT(%0:s,LEN("%1:s"))="%1:s")",
    R"(RIGHT(%0:s,Len("%1:s"))="%1:s")",
    R"(NOT(ISERROR(SEARCH("%1:s",%0:s))))",
    R"(ISERROR(SEARCH("%1:s",%0:s)))",
    "ISERROR(%0:s)",
    "NOT(ISERROR(%0:s))",
    "FLOOR(%s,1)=TODAY()-1",
    "FLOOR(%s,1)=TODAY()",
    "FLOOR(%s,1)=TODAY()+1",
    "AND(TODAY()-FLOOR(%0:s,1)<=6,FLOOR(%0:s,1)<=TODAY())",
    "AND(TODAY()-ROUNDDOWN(%0:s,0)>=(WEEKDAY(TODAY())),TODAY()-ROUNDDOWN(%0:s,0)<(WEEKDAY(TODAY())+7))",
    "AND(TODAY()-ROUNDDOWN(%0:s,0)<=WEEKDAY(TODAY())-1,ROUNDDOWN(%0:s,0)-TODAY()<=7-WEEKDAY(TODAY()))",
    "AND(ROUNDDOWN(%0:s,0)-TODAY()>(7-WEEKDAY(TODAY())),ROUNDDOWN(%0:s,0)-TODAY()<(15-WEEKDAY(TODAY()))"
    ")",
    "AND(MONTH(%0:s)=MONTH(EDATE(TODAY(),0-1)),YEAR(%0:s)=YEAR(EDATE(TODAY(),0-1)))",
    "AND(MONTH(%0:s)=MONTH(TODAY()),YEAR(%0:s)=YEAR(TODAY()))",
    "AND(MONTH(%0:s)=MONTH(EDATE(TODAY(),0+1)),YEAR(%0:s)=YEAR(EDATE(TODAY(),0+1)))"};

// Several sets share a name, such as "3Signs" and "5Quarters", so a name does not lead back to a
// single position.
const std::array<const char*, 22> CFIconSetNames = {
    "3Arrows",     "3ArrowsGray", "3Flags",      "3TrafficLights1", "3TrafficLights2", "3Signs",
    "3Symbols",    "3Symbols2",   "3Signs",      "3Signs",          "3Signs",          "3Signs",
    "4Arrows",     "4ArrowsGray", "4RedToBlack", "4Rating",         "4TrafficLights",  "5Arrows",
    "5ArrowsGray", "5Rating",     "5Quarters",   "5Quarters"};

// ------------------------------------------------------------ relationships

TXlsxRelationship* TXlsxRelationshipList::Add(const std::string& ARelID, const std::string& ARelType,
                                              const std::string& ATarget) {
  auto rel = std::make_unique<TXlsxRelationship>();
  rel->RelID = ARelID;
  rel->Target = ATarget;
  rel->RelType = ARelType;
  // The list owns the relationship and the index only points to it. The pointer survives growth of
  // the list, because the object itself stays where it is when its unique_ptr moves.
  FItems.push_back(std::move(rel));
  // An id that is already in the index keeps its first relationship; the later one is still in the
  // list.
  FByID.emplace(ARelID, FItems.back().get());
  return FItems.back().get();
}

// An unknown id gives an empty string, which a caller cannot tell from a relationship with an
// empty target.
std::string TXlsxRelationshipList::FindTarget(std::string_view ARelID) const {
  const auto hit = FByID.find(std::string(ARelID));
  return hit == FByID.end() ? std::string() : hit->second->Target;
}

std::string CellsBeyondSheetMessage(std::string_view ASheetName) {
  // MaxSheetRow counts from 0 and the message from 1, hence the addition.
  return Format("Cells beyond row %d or column %s of sheet \"%s\" were not read.",
                static_cast<int64_t>(MaxSheetRow + 1), GetColString(MaxSheetCol), std::string(ASheetName));
}

// Accepts ASCII letters followed by digits and nothing else: "AB12" passes, while "AB", "12",
// "A1B" and "$A$1" do not. Only the form is tested, so a row or column beyond the sheet passes as
// well.
bool HasCellReferenceForm(std::string_view AText) {
  size_t letters = 0;
  while (letters < AText.size() && ((AText[letters] >= 'A' && AText[letters] <= 'Z') ||
                                    (AText[letters] >= 'a' && AText[letters] <= 'z')))
    ++letters;
  if (letters == 0 || letters == AText.size()) return false;
  for (const char c : AText.substr(letters))
    if (c < '0' || c > '9') return false;
  return true;
}

// Puts _rels between folder and file name: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
// An empty path gives "_rels/.rels", the relationships of the package itself.
std::string MakeRelsPath(std::string_view APartPath) {
  const size_t slash = APartPath.rfind('/');
  const size_t p = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(APartPath.substr(0, p)) + "_rels/" + std::string(APartPath.substr(p)) + ".rels";
}

std::string FileNameOf(const std::string& APath) {
  return std::filesystem::path(APath).filename().string();
}

// A target with a leading slash starts at the package root, any other in the folder of the source
// part. From "xl/worksheets/sheet1.xml" the target "../drawings/drawing1.xml" leads to
// "xl/drawings/drawing1.xml".
std::string ResolvePartTarget(std::string_view ASourcePart, std::string_view ATarget) {
  std::string path;
  if (ATarget.starts_with('/')) {
    path = ATarget.substr(1);
  } else {
    const size_t slash = ASourcePart.rfind('/');
    if (slash != std::string_view::npos) path = ASourcePart.substr(0, slash + 1);
    path += ATarget;
  }
  // The pieces are views into path, which must therefore stay unchanged until the result is put
  // together.
  std::vector<std::string_view> parts;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(start, end - start);
    if (part == "..") {
      // A ".." with nothing left to remove is ignored, so the result cannot climb above the
      // package root.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string_view part : parts) {
    if (!result.empty()) result += '/';
    result += part;
  }
  return result;
}

// ------------------------------------------------------------ attribute values

bool StrIsTrue(std::string_view AText) {
  return AText == "1" || SameText(AText, "true");
}

// Not the opposite of StrIsTrue: an empty or unknown text is neither, which lets a caller keep its
// own default for a missing attribute.
bool StrIsFalse(std::string_view AText) {
  return AText == "0" || SameText(AText, "false");
}

// An empty text and an unknown one differ here: the first means a solid fill, the second none.
TsFillStyle StrToFillStyle(std::string_view AText) {
  if (AText.empty()) return fsSolidFill;
  for (size_t i = 0; i < FillPatternNames.size(); ++i)
    if (AText == FillPatternNames[i]) return static_cast<TsFillStyle>(i);
  return fsNoFill;
}

TsLineStyle StrToLineStyle(std::string_view AText) {
  for (size_t i = 0; i < BorderStyleNames.size(); ++i)
    if (AText == BorderStyleNames[i]) return static_cast<TsLineStyle>(i);
  return lsThin;
}

// The automatic limits are treated like plain minimum and maximum. Any other word, an empty one
// included, counts as a minimum.
TsCFValueKind StrToCFValueKind(std::string_view AText) {
  if (AText == "min" || AText == "automin") return vkMin;
  if (AText == "automax" || AText == "max") return vkMax;
  if (AText == "percent") return vkPercent;
  if (AText == "percentile") return vkPercentile;
  if (AText == "num") return vkValue;
  return vkMin;
}

// The lowest byte of a colour is red, so taking the bytes from the bottom up gives the order red,
// green, blue: 0x112233 becomes "FF332211". The leading FF is full opacity.
std::string ColorToExcelStr(TsColor AColor) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result = "FF";
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned byte = (AColor >> shift) & 0xFF;
    result += kHex[byte >> 4];
    result += kHex[byte & 0xF];
  }
  return result;
}

void WriteColorElement(TXMLTextWriter& AOut, TsColor AColor) {
  AOut.StartElement("color");
  AOut.AttributeRaw("rgb", TsWriterText(ColorToExcelStr(AColor)));
  AOut.EndElement();
}

void WriteCFValueObject(TXMLTextWriter& AOut, TsCFValueKind AKind, double AValue) {
  // By kind; the kinds from vkPercent on carry a value.
  static constexpr std::string_view kTypes[] = {"", "min", "max", "percent", "percentile", "num"};
  AOut.StartElement("cfvo");
  // A kind of vkNone or one beyond the table leaves a cfvo without attributes.
  if (AKind != vkNone && AKind < std::size(kTypes)) {
    AOut.AttributeRaw("type", TsWriterText(kTypes[AKind]));
    // Relies on the order of the enum, in which the kinds without a value come before vkPercent.
    if (AKind >= vkPercent) AOut.AttributeNumber("val", AValue);
  }
  AOut.EndElement();
}

// Gives the operand in the form a formula needs: numbers plain, a leading "=" removed, cell
// references normalised, other text in quotes. A text that reads as a cell address becomes a
// reference and not a literal.
std::string CFOperandToStr(const TVariant& AOperand, const TFormatSettings& AFormatSettings) {
  std::string text;
  switch (AOperand.VarType()) {
    // A date operand is its serial number: a formula has no other way to hold it.
    case varDouble:
    case varDate:
      // Returns at once, as a number needs none of the text handling below.
      return FloatToShortestStr(AOperand.AsDouble(), AFormatSettings.DecimalSeparator);
    case varInteger:
      text = IntToStr(AOperand.AsInteger());
      break;
    case varBoolean:
      text = AOperand.AsBoolean() ? "True" : "False";
      break;
    case varString:
      text = AOperand.AsString();
      break;
    default:
      break;
  }
  // Covers empty strings and operand types without a case, and it must come before front() is
  // called.
  if (text.empty()) return text;
  if (text.front() == '=') return text.substr(1);
  // A cell reference keeps its relative and absolute parts.
  uint32_t row = 0, col = 0;
  TsRelFlags flags;
  if (ParseCellStringWithFlags(text, row, col, flags)) return GetCellString(row, col, flags);
  // A text already in quotes is a string literal as it stands; any other becomes one.
  if (AOperand.IsString() && (text.size() < 2 || text.front() != '"' || text.back() != '"'))
    return '"' + StringReplaceAll(text, "\"", "\"\"") + '"';
  // Integers, booleans and texts that already have their quotes end up here. Other texts were
  // quoted above with inner quotes doubled, so say "hi" became "say ""hi""".
  return text;
}

// Apart from the two fixed prefixes, a scheme needs at least one character before "://" and none
// that belongs to a path, query or fragment. That keeps a relative path with "://" further along
// from counting as a URI.
bool HasURIScheme(std::string_view ATarget) {
  if (StartsText("file:", ATarget) || StartsText("mailto:", ATarget)) return true;
  const size_t colon = ATarget.find("://");
  return colon != std::string_view::npos && colon > 0 &&
         ATarget.substr(0, colon).find_first_of("/\\.#?") == std::string_view::npos;
}

// Rows and columns are counts, 2^20 and 2^14, so the last positions counted from 0 are 1048575 and
// 16383.
void InitOOXMLLimitations(TsSpreadsheetFormatLimitations& ALimits) {
  ALimits.MaxRowCount = 1048576;
  ALimits.MaxColCount = 16384;
  ALimits.MaxSheetNameLength = 31;
  ALimits.MaxCharsInTextCell = 32767;
}

}  // namespace celvane
