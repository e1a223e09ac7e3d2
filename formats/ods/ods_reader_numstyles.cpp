/*
 * Turns the number, currency, percentage, date, time and text styles of a document into format
 * strings and stores them in a string list as "name:format". ReadNumFormats picks a reader by
 * element name, and that reader walks the children of the style in document order, adding a piece
 * of the format for each kind it knows. When a style has style:map children, ReadStyleMap joins
 * the formats of the styles they name with the style's own. It looks those names up in the list
 * being filled, so a mapped style has to be in the list before the style that refers to it.
 * FindNumFormatByName later gives the position of a name in the reader's list.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormatKinds.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// The text children of an element, concatenated.
std::string TextOf(TDOMNode ANode) {
  std::string text;
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  return text;
}

// A literal of a number style in format syntax. Characters that mean nothing
// in the format are kept as they are; anything else is quoted, so that an "h"
// or a "0" of the literal never turns into a code.
std::string LiteralText(std::string_view AText, std::string_view AHarmless) {
  // The text is judged as a whole: one character outside the harmless set gets all of it quoted,
  // the harmless ones included. An empty text passes here unchanged.
  if (AText.find_first_not_of(AHarmless) == std::string_view::npos) return std::string(AText);
  std::string result;
  bool open = false;
  for (const char c : AText) {
    // A quote cannot stand inside a quoted run, so the run is closed first and the quote is
    // written with a backslash. The text a"b becomes "a"\""b": the run with a, the escaped quote,
    // then a new run with b.
    if (c == '"') {
      if (open) result += '"';
      open = false;
      result += "\\\"";
      continue;
    }
    if (!open) result += '"';
    open = true;
    result += c;
  }
  if (open) result += '"';
  return result;
}

// The percent sign stays bare here so that it keeps its meaning as the percent code of the format.
// In a date or text style it is quoted like a letter.
constexpr std::string_view kNumberHarmless = " -+()%";
constexpr std::string_view kDateHarmless = " -./:,";
constexpr std::string_view kTextHarmless = " ";

// An attribute that is missing and one that is no integer both give the default. No range is
// checked, so callers clamp the result before they use it as a length.
int32_t IntAttrDef(TDOMNode ANode, const char* AName, int32_t ADefault) {
  const pugi::xml_attribute attr = ANode.attribute(AName);
  if (!attr) return ADefault;
  int32_t value = 0;
  return TryStrToInt(attr.value(), value) ? value : ADefault;
}

// The colour codes a number format can name.
std::string ColorCode(TsColor AColor) {
  // TsColor keeps red in its lowest byte, hence 0x0000FF for red and 0xFF0000 for blue. A colour
  // other than these eight gives an empty string, and the format then simply goes without a
  // colour.
  switch (AColor) {
    case 0x000000:
      return "[black]";
    case 0x0000FF:
      return "[red]";
    case 0x00FF00:
      return "[green]";
    case 0x00FFFF:
      return "[yellow]";
    case 0xFF0000:
      return "[blue]";
    case 0xFF00FF:
      return "[magenta]";
    case 0xFFFF00:
      return "[cyan]";
    case 0xFFFFFF:
      return "[white]";
    default:
      return {};
  }
}

// The integer digits of a number:number with the embedded texts among them:
// a text at position P has P integer places to its right, and a digit stands
// to the left of the outermost one.
std::string EmbeddedTextDigits(TDOMNode ANumber, int32_t AMinInt, bool AGrouping) {
  // The positions are clamped to 30 because they set the length of the digit string built below.
  std::vector<std::pair<int32_t, std::string>> texts;
  for (TDOMNode child = ANumber.first_child(); child; child = child.next_sibling())
    if (IsNamed(child, "number:embedded-text"))
      texts.emplace_back(std::clamp(IntAttrDef(child, "number:position", 0), 0, 30),
                         LiteralText(TextOf(child), kNumberHarmless));
  // Empty tells ReadNumberNumFormat that there is nothing to embed and that it has to build the
  // integer part the usual way.
  if (texts.empty()) return {};
  // The sort is stable so that texts at the same position keep their document order.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const auto& A, const auto& B) { return A.first > B.first; });
  // With a "-" at position 3 and two minimum digits there are max(2, 4, 1) = 4 places: "#", the
  // text, "#", "0", "0", giving "#-#00". Grouping needs at least four places, or there would be no
  // thousands digit to put the comma after.
  const int32_t places = std::max({AMinInt, texts.front().first + 1, AGrouping ? 4 : 1});
  std::string digits;
  auto next = texts.begin();
  for (int32_t place = places - 1; place >= 0; --place) {
    digits += place < AMinInt ? '0' : '#';
    // A single comma between digit places switches grouping on for the whole number, so it is
    // written once, right after the leftmost digit. One minimum digit, grouping and a "-" at
    // position 2 give "#,#-#0".
    if (AGrouping && digits.size() == 1 && place > 0) digits += ',';
    for (; next != texts.end() && next->first == place; ++next) digits += next->second;
  }
  return digits;
}

// Returns the index of the first entry with this name, or -1. The colon is checked right behind
// the name so that "N1" does not match the entry of "N10".
int32_t FindEntry(const TStringList& AList, std::string_view AName) {
  for (int32_t i = 0; i < AList.Count(); ++i) {
    const std::string& entry = AList[i];
    if (entry.size() > AName.size() && entry[AName.size()] == ':' &&
        entry.compare(0, AName.size(), AName) == 0)
      return i;
  }
  return -1;
}

}  // namespace

int32_t TsSpreadOpenDocReader::FindNumFormatByName(const std::string& AName) const {
  return FindEntry(FNumFormatList, AName);
}

// Text nodes and elements of other kinds are passed over. The list is passed in, and entries are
// added at its end, so maps can also refer to names that were in it before the call.
void TsSpreadOpenDocReader::ReadNumFormats(TDOMNode AStylesNode, TStringList& ANumFormatList) const {
  for (TDOMNode node = AStylesNode.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    const std::string name = GetAttrValue(node, "style:name");
    const std::string_view kind = node.name();
    if (kind == "number:number-style" || kind == "number:currency-style" || kind == "number:percentage-style")
      ReadNumberNumFormat(node, ANumFormatList, name);
    else if (kind == "number:date-style" || kind == "number:time-style")
      ReadDateTimeNumFormat(node, ANumFormatList, name);
    else if (kind == "number:text-style")
      ReadTextNumFormat(node, ANumFormatList, name);
  }
}

void TsSpreadOpenDocReader::ReadNumberNumFormat(TDOMNode AStyleNode, TStringList& ANumFormatList,
                                                const std::string& AName) const {
  const TFormatSettings& settings = FWorkbook->FormatSettings();
  std::string format;
  TDOMNode firstMap;
  for (TDOMNode child = AStyleNode.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view kind = child.name();
    if (kind == "number:number") {
      const int32_t minInt = IntAttrDef(child, "number:min-integer-digits", 0);
      pugi::xml_attribute decimalsAttr = child.attribute("number:decimal-places");
      // The attribute without its prefix is accepted too, but only when the prefixed one is
      // absent.
      if (!decimalsAttr) decimalsAttr = child.attribute("decimal-places");
      int32_t decimals = 0;
      // Without a readable number of decimal places the element becomes "General", and its digits,
      // grouping and factor are not looked at.
      if (decimalsAttr && TryStrToInt(decimalsAttr.value(), decimals)) {
        const bool grouping = GetAttrValue(child, "number:grouping") == "true";
        double factor = 1;
        TryStrToFloat(GetAttrValue(child, "number:display-factor"), factor, FPointSettings);
        decimals = std::clamp(decimals, 0, 30);
        // The places past the minimum show only digits other than a trailing zero.
        const int32_t minDecimals =
            std::clamp(IntAttrDef(child, "number:min-decimal-places", decimals), 0, decimals);
        // Only the integer part comes from here or, when no text is embedded, from the builder,
        // which is asked for 0 decimals. The decimals are added below in both cases. Four places
        // with a minimum of two become ".00##".
        const std::string digits = EmbeddedTextDigits(child, std::clamp(minInt, 0, 30), grouping);
        if (digits.empty())
          format +=
              BuildNumberFormatString(grouping ? nfFixedTh : nfFixed, settings, 0, std::clamp(minInt, 0, 30));
        else
          format += digits;
        if (decimals > 0)
          format.append(".")
              .append(static_cast<size_t>(minDecimals), '0')
              .append(static_cast<size_t>(decimals - minDecimals), '#');
        // Each trailing comma divides the shown value by 1000, so a factor of 1000000 gives two
        // commas. The guard ends the loop after 100 rounds, whatever the factor.
        for (int guard = 0; factor > 1 && guard < 100; ++guard) {
          format += ',';
          factor /= 1000;
        }
      } else {
        format += "General";
      }
    } else if (kind == "number:fraction") {
      // The default of -1 tells a missing attribute from an explicit 0: only a value of 0 or more
      // counts as having an integer part.
      const int32_t minInt = IntAttrDef(child, "number:min-integer-digits", -1);
      const int32_t num = std::clamp(IntAttrDef(child, "number:min-numerator-digits", 0), 0, 30);
      int32_t den = std::clamp(IntAttrDef(child, "number:min-denominator-digits", 0), 0, 30);
      // A fixed denominator is passed as a negative number to keep it apart from a count of
      // digits: 8 as the denominator value gives -8, two denominator digits give 2.
      if (child.attribute("number:denominator-value"))
        den = -std::clamp(IntAttrDef(child, "number:denominator-value", 0), 0, 1000000);
      format += BuildFractionFormatString(minInt >= 0, num, den);
    } else if (kind == "number:scientific-number") {
      const int32_t minInt = std::clamp(IntAttrDef(child, "number:min-integer-digits", 0), 0, 30);
      const int32_t decimals = std::clamp(IntAttrDef(child, "number:decimal-places", 0), 0, 30);
      const int32_t exponent = std::clamp(IntAttrDef(child, "number:min-exponent-digits", 1), 0, 30);
      // An exponent that moves in steps ("##0.0E+0") has as many integer positions as its step.
      const int32_t interval = std::clamp(IntAttrDef(child, "number:exponent-interval", 1), 1, 30);
      // For a step of 3 and one minimum digit, 3 - 1 = 2 "#" go in front of the one digit the
      // builder writes, which makes the "##0". The inner maximum counts that digit even when the
      // minimum is 0, so a step of 1 adds nothing.
      if (interval > minInt) format.append(static_cast<size_t>(interval - std::max(minInt, 1)), '#');
      format +=
          BuildNumberFormatString(nfFixed, settings, decimals, std::max(minInt, interval > 1 ? 1 : minInt)) +
          (GetAttrValue(child, "number:forced-exponent-sign") == "false" ? "E-" : "E+") +
          std::string(static_cast<size_t>(exponent), '0');
    } else if (kind == "number:currency-symbol") {
      // The symbol is quoted as a whole, since its letters could otherwise be read as format
      // codes.
      for (TDOMNode text = child.first_child(); text; text = text.next_sibling())
        if (text.type() == pugi::node_pcdata) format.append("\"").append(text.value()).append("\"");
    } else if (kind == "number:text") {
      format += LiteralText(TextOf(child), kNumberHarmless);
    } else if (kind == "style:text-properties") {
      const std::string color = GetAttrValue(child, "fo:color");
      // The colour code has to lead the format, so it goes in front of what has been collected,
      // wherever the element stands among the children.
      if (!color.empty()) format = ColorCode(HTMLColorStrToColor(color)) + format;
    } else if (kind == "style:map" && !firstMap) {
      // Only the first map is remembered, because ReadStyleMap walks on through its siblings by
      // itself.
      firstMap = child;
    }
  }
  // The maps are applied after the loop, when the style's own format is complete, since
  // ReadStyleMap needs it for the section no map covers.
  if (firstMap) format = ReadStyleMap(firstMap, ANumFormatList, format);
  ANumFormatList.Add(AName + ":" + format);
}

namespace {

// A date format without the padding of its month and day, its date separator
// as "/" and in lower case, for comparing a date with the settings' short date.
std::string UnpaddedDate(std::string_view AFormat, char ADateSeparator) {
  std::string result;
  for (const char c : AFormat) {
    const char lower =
        c == ADateSeparator ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A run of m or d shrinks to one letter, while a run of y keeps its length: "dd/mm/yyyy" and
    // "d/m/yyyy" become equal, "d/m/yy" stays different.
    if ((lower == 'm' || lower == 'd') && !result.empty() && result.back() == lower) continue;
    result += lower;
  }
  return result;
}

}  // namespace

void TsSpreadOpenDocReader::ReadDateTimeNumFormat(TDOMNode AStyleNode, TStringList& ANumFormatList,
                                                  const std::string& AName) const {
  // Hours that may run past a day are marked by an explicit "false"; a missing attribute means an
  // ordinary time of day.
  const bool elapsed = GetAttrValue(AStyleNode, "number:truncate-on-overflow") == "false";
  bool bracketed = false;
  std::string format;
  TDOMNode firstMap;
  for (TDOMNode child = AStyleNode.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view kind = child.name();
    const bool isLong = GetAttrValue(child, "number:style") == "long";
    const auto timePart = [&](const char* ALong, const char* AShort) {
      std::string code = isLong ? ALong : AShort;
      // Only the first time part of the style gets the brackets, as it takes up the overflow:
      // hours, minutes and seconds in long form give "[hh]:nn:ss".
      if (elapsed && !bracketed) {
        code = "[" + code + "]";
        bracketed = true;
      }
      return code;
    };
    if (kind == "number:year") {
      format += isLong ? "yyyy" : "yy";
    } else if (kind == "number:month") {
      if (GetAttrValue(child, "number:textual") == "true")
        format += isLong ? "mmmm" : "mmm";
      else
        format += isLong ? "mm" : "m";
    } else if (kind == "number:day") {
      format += isLong ? "dd" : "d";
    } else if (kind == "number:day-of-week") {
      format += isLong ? "dddd" : "ddd";
    } else if (kind == "number:hours") {
      format += timePart("hh", "h");
    } else if (kind == "number:minutes") {
      // Minutes are written with "n", which keeps them apart from the "m" of the month.
      format += timePart("nn", "n");
    } else if (kind == "number:seconds") {
      format += timePart("ss", "s");
      const int32_t decimals = std::clamp(IntAttrDef(child, "number:decimal-places", 0), 0, 9);
      if (decimals > 0) format.append(".").append(static_cast<size_t>(decimals), '0');
    } else if (kind == "number:am-pm") {
      format += "AM/PM";
    } else if (kind == "number:text") {
      format += LiteralText(TextOf(child), kDateHarmless);
    } else if (kind == "style:map" && !firstMap) {
      firstMap = child;
    }
  }
  // A date in the reader's own order is the locale's short date when it has its parts.
  const TFormatSettings& settings = FWorkbook->FormatSettings();
  // With "." as separator and "dd.mm.yyyy" as short date, a style of "d.m.yyyy" also reduces to
  // "d/m/yyyy" and takes over the short date as it is set. Another order or separator, or a time
  // part, makes the two differ, and the format stays as read.
  if (!firstMap && GetAttrValue(AStyleNode, "number:automatic-order") == "true" &&
      UnpaddedDate(format, settings.DateSeparator) ==
          UnpaddedDate(settings.ShortDateFormat, settings.DateSeparator))
    format = settings.ShortDateFormat;
  if (firstMap) format = ReadStyleMap(firstMap, ANumFormatList, format);
  ANumFormatList.Add(AName + ":" + format);
}

// The cell's own text is "@" and the literals around it are quoted unless they are blanks: the
// text "Item " before the content gives "Item " in quotes, followed by @.
void TsSpreadOpenDocReader::ReadTextNumFormat(TDOMNode AStyleNode, TStringList& ANumFormatList,
                                              const std::string& AName) const {
  std::string format;
  TDOMNode firstMap;
  for (TDOMNode child = AStyleNode.first_child(); child; child = child.next_sibling()) {
    if (IsNamed(child, "number:text-content"))
      format += "@";
    else if (IsNamed(child, "number:text"))
      format += LiteralText(TextOf(child), kTextHarmless);
    else if (IsNamed(child, "style:map") && !firstMap)
      firstMap = child;
  }
  if (firstMap) format = ReadStyleMap(firstMap, ANumFormatList, format);
  ANumFormatList.Add(AName + ":" + format);
}

// Builds two results side by side, the plain sections and a form with conditions in brackets, and
// chooses between them at the end. AOwn is the format of the style that holds the maps; it applies
// where no map does.
std::string TsSpreadOpenDocReader::ReadStyleMap(TDOMNode AMapNode, const TStringList& ANumFormatList,
                                                const std::string& AOwn) const {
  std::string positive, negative, zero;
  int count = 0;
  // Conditions other than the sections' places (value()=0, value()<4.2) become
  // the format's own brackets, the first two of them.
  std::string conditional;
  int conditions = 0;
  bool standard = true;
  for (TDOMNode node = AMapNode; node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element || !node.first_attribute()) continue;
    const pugi::xml_attribute condition = node.attribute("style:condition");
    const pugi::xml_attribute applied = node.attribute("style:apply-style-name");
    if (!condition || !applied) continue;
    const std::string_view text = condition.value();
    // The first seven characters are the "value()" in front of the operator: "value()>=0" leaves
    // ">=0". A shorter condition leaves nothing, and the map is skipped below.
    std::string rest(text.size() > 7 ? text.substr(7) : std::string_view());
    if (rest.rfind("!=", 0) == 0) rest.replace(0, 2, "<>");
    const int32_t entry = FindEntry(ANumFormatList, applied.value());
    // A map to a style that is not in the list is skipped before it is counted, so it takes up no
    // section.
    if (entry < 0 || rest.empty()) continue;
    ++count;
    const std::string& s = ANumFormatList[entry];
    // The name ends at the first colon; later ones belong to the format, as in "hh:nn".
    const std::string format = s.substr(s.find(':') + 1);
    TsCompareOp op = cmpNone;
    const std::string number = AnalyzeCompareStr(rest, op);
    if (op == cmpNone) op = cmpEqual;
    double value = 0;
    if (!TryStrToFloat(number, value, FPointSettings)) continue;
    const bool less = op == cmpLess || op == cmpLessOrEqual;
    const bool greater = op == cmpGreater || op == cmpGreaterOrEqual;
    // The places' own conditions: >=0 for the first of two sections, >0 and <0 for three.
    const bool place =
        value == 0 && (count == 1 ? op == cmpGreaterOrEqual || op == cmpGreater : op == cmpLess);
    // A bound above 1e308 stands for no real limit, so it does not call for brackets.
    if (!place && value <= 1e308) standard = false;
    if (conditions < 2) {
      // The table is indexed by the operator's enum value, so its order has to follow that of
      // TsCompareOp.
      static constexpr const char* kOps[] = {"", "=", "<>", "<", ">", "<=", ">="};
      conditional += "[" + std::string(kOps[op]) + NumFormatConditionValueStr(value) + "]" + format + ";";
      ++conditions;
    }
    // Conditions on zero name their section directly. An upper bound beyond 1e308 takes in all the
    // positive numbers and fills that section.
    if (value == 0) {
      if (op == cmpEqual) zero = format;
      if (less) negative = format;
      if (greater) positive = format;
    } else if (value > 1e308 && less) {
      positive = format;
    }
  }
  // One map "value()<4.2" is not a section's own condition, so its format goes out behind "[<4.2]"
  // and AOwn follows as the format for all other values.
  if (!standard && count <= 2) return conditional + AOwn;
  // Sections stand in the order positive, negative, zero, and AOwn takes the one the maps leave
  // over. Maps for >0 and <0 with formats A and B and an own format C give "A;B;C".
  switch (count) {
    case 0:
      return AOwn;
    case 1:
      return positive + ";" + (negative.empty() ? AOwn : negative);
    case 2:
      return positive + ";" + negative + ";" + (zero.empty() ? AOwn : zero);
    default:
      return positive + ";" + negative + ";" + zero;
  }
}

}  // namespace celvane
