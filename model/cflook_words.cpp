// Conditional-format rules said in words, for the inspector and the messages of the readers.
#include <array>

#include "model/dozCFLook.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// Turns a conditional-format rule into a short English phrase without looking at any cell.
// CFRuleInWords finds out the kind of rule and hands cell rules on to the condition and operand
// wording, while scales and bars are put together from the wording of their points and icon sets
// from a table of names. The tables are indexed straight from enumeration values, so their order
// has to follow those enumerations. Nothing is kept between calls, and a kind of rule not known
// here still gets a general phrase.
std::string OperandWords(const TVariant& AOperand) {
  if (AOperand.IsEmpty()) return "nothing";
  if (AOperand.IsString()) {
    const std::string& text = AOperand.AsString();
    // Formulas and texts that bring their own quotes stay as written; other texts are put in
    // quotes, so abc is shown as "abc".
    return text.empty() || text.front() == '"' || text.front() == '=' ? text : "\"" + text + "\"";
  }
  // Asked before the number, so that a Boolean is shown as a word.
  if (AOperand.VarType() == varBoolean) return AOperand.AsBoolean() ? "TRUE" : "FALSE";
  return FloatToStr(AOperand.AsDouble());
}

// Indexed by the condition itself, so TsCFCondition has to begin with these six in this order. A
// condition put in among them needs its words at the same place, or the later ones are described
// wrongly.
constexpr std::array<const char*, 6> kComparisons{"equal to",
                                                  "not equal to",
                                                  "greater than",
                                                  "less than",
                                                  "greater than or equal to",
                                                  "less than or equal to"};

// The conditions that read nothing but the cell, in the order of TsCFCondition from cfcAboveAverage.
constexpr std::array<const char*, 30> kConditions{"above average",
                                                  "below average",
                                                  "above or equal to average",
                                                  "below or equal to average",
                                                  "top",
                                                  "bottom",
                                                  "top",
                                                  "bottom",
                                                  "duplicate values",
                                                  "unique values",
                                                  "text beginning with",
                                                  "text ending with",
                                                  "text containing",
                                                  "text not containing",
                                                  "cells with errors",
                                                  "cells without errors",
                                                  "dates of yesterday",
                                                  "dates of today",
                                                  "dates of tomorrow",
                                                  "dates of the last 7 days",
                                                  "dates of last week",
                                                  "dates of this week",
                                                  "dates of next week",
                                                  "dates of last month",
                                                  "dates of this month",
                                                  "dates of next month",
                                                  "dates of last year",
                                                  "dates of this year",
                                                  "dates of next year",
                                                  "the formula"};

// Splits the conditions by their place in TsCFCondition: comparisons up to cfcLessEqual take one
// operand, the two between conditions take both, and the rest take their words from kConditions.
std::string CellRuleWords(const TsCFCellRule& ARule) {
  const TsCFCondition c = ARule.Condition;
  if (c <= cfcLessEqual)
    return std::string("cell value ") + kComparisons[c] + " " + OperandWords(ARule.Operand1);
  if (c == cfcBetween || c == cfcNotBetween)
    return std::string(c == cfcBetween ? "cell value between " : "cell value not between ") +
           OperandWords(ARule.Operand1) + " and " + OperandWords(ARule.Operand2);
  // The table starts at cfcAboveAverage, so the condition's distance from it is the index:
  // cfcAboveAverage takes entry 0, and cfcExpression, as the last, entry 29. A condition added
  // without its words would shift the others or read past the end.
  const std::string words = kConditions[c - cfcAboveAverage];
  switch (c) {
    case cfcTop:
    case cfcBottom:
      // A missing rank is said as 10, the same rank CFCellRuleHolds uses for it.
      return words + " " + (ARule.Operand1.IsEmpty() ? "10" : OperandWords(ARule.Operand1));
    case cfcTopPercent:
    case cfcBottomPercent:
      // The percent conditions share the words "top" and "bottom" with the plain ranks; only the
      // sign tells "top 10%" from "top 10".
      return words + " " + (ARule.Operand1.IsEmpty() ? "10" : OperandWords(ARule.Operand1)) + "%";
    case cfcBeginsWith:
    case cfcEndsWith:
    case cfcContainsText:
    case cfcNotContainsText:
    case cfcExpression:
      return words + " " + OperandWords(ARule.Operand1);
    // For these the table's words are enough, and their operands are not shown.
    default:
      return words;
  }
}

// Says where a point of a scale or an end of a bar lies, such as "50%", "percentile 90" or "the
// lowest number". AValue plays no part for the lowest and highest number and is left out there.
std::string PointWords(TsCFValueKind AKind, double AValue) {
  switch (AKind) {
    case vkMin:
      return "the lowest number";
    case vkMax:
      return "the highest number";
    case vkPercent:
      return FloatToStr(AValue) + "%";
    case vkPercentile:
      return "percentile " + FloatToStr(AValue);
    case vkValue:
      return FloatToStr(AValue);
    default:
      return "nothing";
  }
}

// Indexed by what IconSet() returns, so the entries have to keep the order of that enumeration.
// Each text begins with the number of icons, which has to fit the set it names.
constexpr std::array<const char*, 22> kIconSets{"3 arrows",
                                                "3 grey arrows",
                                                "3 flags",
                                                "3 traffic lights",
                                                "3 traffic lights with rims",
                                                "3 signs",
                                                "3 symbols",
                                                "3 plain symbols",
                                                "3 smileys",
                                                "3 stars",
                                                "3 triangles",
                                                "3 coloured smileys",
                                                "4 arrows",
                                                "4 grey arrows",
                                                "4 discs from red to black",
                                                "4 ratings",
                                                "4 traffic lights",
                                                "5 arrows",
                                                "5 grey arrows",
                                                "5 ratings",
                                                "5 quarters",
                                                "5 boxes"};

}  // namespace

// Tries the kinds of rule one after another. The phrases for scales, bars and icon sets bring
// their own article, as in "a two-colour scale from the lowest number to the highest number";
// those for cell rules have none.
std::string CFRuleInWords(const TsCFRule& ARule) {
  if (const auto* cell = dynamic_cast<const TsCFCellRule*>(&ARule)) return CellRuleWords(*cell);
  if (const auto* scale = dynamic_cast<const TsCFColorRangeRule*>(&ARule)) {
    std::string words =
        std::string(scale->ThreeColors ? "a three-colour scale from " : "a two-colour scale from ") +
        PointWords(scale->StartValueKind, scale->StartValue);
    // The centre is named only for three colours, as a two-colour scale does not use it.
    if (scale->ThreeColors) words += " through " + PointWords(scale->CenterValueKind, scale->CenterValue);
    return words + " to " + PointWords(scale->EndValueKind, scale->EndValue);
  }
  if (const auto* bar = dynamic_cast<const TsCFDatabarRule*>(&ARule))
    return "a data bar from " + PointWords(bar->StartValueKind, bar->StartValue) + " to " +
           PointWords(bar->EndValueKind, bar->EndValue);
  if (const auto* icons = dynamic_cast<const TsCFIconSetRule*>(&ARule)) {
    // The additions follow the name in a fixed order, so a set with both reads "an icon set of 3
    // arrows, reversed, icons only".
    std::string words = std::string("an icon set of ") + kIconSets[icons->IconSet()];
    if (icons->Reverse) words += ", reversed";
    if (!icons->ShowValue) words += ", icons only";
    return words;
  }
  // Reached by a kind of rule that none of the casts above knows; the caller still gets words to
  // show.
  return "a rule";
}

}  // namespace celvane
