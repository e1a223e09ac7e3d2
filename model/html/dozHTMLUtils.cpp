/*
 * Turns inline HTML into plain text plus a list of font runs. The tokenizer's Exec calls the
 * analyser back for tags and texts in document order. Text goes to the plain text, while a
 * formatting tag changes the current font and opens a run at the next character. Opening tags push
 * the index of the font in force before them and end tags pop it, so nested formats return to the
 * outer font. A FONT tag goes through the attribute list, which also takes in the CSS properties
 * of its style attribute. Fonts are looked up in or added to the workbook's list, and runs hold
 * only their indexes.
 */
#include "model/html/dozHTMLUtils.h"

#include <algorithm>
#include <cmath>

#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_values.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

// ---------------------------------------------------------------- attributes

void TsHTMLAttrList::Parse(std::string_view AHTML) {
  // The analyser uses one list for every FONT tag, so the attributes of the previous tag must go
  // first.
  Clear();
  if (AHTML.empty() || AHTML[0] != '<') throw ERoDadovedirad(rsHTMLTagsExpected);
  const size_t blank = AHTML.find(' ');
  if (blank == std::string_view::npos) return;
  std::string name;
  const size_t n = AHTML.size();
  // Blanks around "=" and unquoted attributes without a value are not HTML we
  // write or read; they simply run into the next name.
  for (size_t i = blank + 1; i < n;) {
    const char c = AHTML[i];
    // The slash and the closing bracket are skipped like blanks, so the end of the tag never
    // becomes part of a name.
    if (c == ' ' || c == '/' || c == '>') {
      ++i;
      continue;
    }
    if (c != '=') {
      name += c;
      ++i;
      continue;
    }
    std::string_view value;
    ++i;
    if (i < n && AHTML[i] == '"') {
      const size_t close = AHTML.find('"', i + 1);
      // Without a closing quote the value takes the rest of the tag, its closing bracket included.
      value = AHTML.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
      // Goes past the quote and the one character behind it, normally a blank or the end of the
      // tag.
      i = close == std::string_view::npos ? n : close + 2;
    } else {
      // The min turns "not found" into the end of the tag, so an unquoted value may also be the
      // last thing in it.
      const size_t e = std::min(AHTML.find_first_of(" />", i), n);
      value = AHTML.substr(i, e - i);
      i = e;
    }
    FItems.emplace_back(LowerCase(Trim(name)), Trim(value));
    name.clear();
  }
  const int32_t style = IndexOfName("style");
  if (style >= 0) {
    // A copy, because ParseStyle appends to FItems; when the vector grows, a view into the old
    // element would dangle.
    const std::string declarations = FItems[static_cast<size_t>(style)].Value;
    ParseStyle(declarations);
  }
}

// Properties go behind the attributes already in the list, and IndexOfName returns the first
// match. An attribute color="red" therefore wins over a color property in the style of the same
// tag.
void TsHTMLAttrList::ParseStyle(std::string_view AStyle) {
  const size_t n = AStyle.size();
  std::string name;
  for (size_t i = 0; i < n;) {
    const char c = AStyle[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    if (c != ':') {
      name += c;
      ++i;
      continue;
    }
    ++i;
    while (i < n && AStyle[i] == ' ') ++i;
    const size_t e = std::min(AStyle.find(';', i), n);
    FItems.emplace_back(LowerCase(Trim(name)), UnquoteStr(Trim(AStyle.substr(i, e - i))));
    name.clear();
    // Skips the semicolon; after the last property i becomes n + 1, which ends the loop as well.
    i = e + 1;
  }
}

// Names are stored in lower case, so only the name asked for needs converting here. With
// duplicates the first one counts.
int32_t TsHTMLAttrList::IndexOfName(std::string_view AName) const {
  const std::string name = LowerCase(AName);
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Name == name) return static_cast<int32_t>(i);
  return -1;
}

// ------------------------------------------------------------------ analyser

namespace {

constexpr float kMinFontSize = 6;
constexpr double kSizeStep = 1.2;

// AddStyle and SetPosition share one signature so that kFormatTags can hold either as a plain
// function pointer.
void AddStyle(TsFont& AFont, int32_t AStyle) {
  AFont.Style.Include(static_cast<TsFontStyle>(AStyle));
}

void SetPosition(TsFont& AFont, int32_t APosition) {
  AFont.Position = static_cast<TsFontPosition>(APosition);
}

struct TsFormatTag {
  std::string_view Tag;
  void (*Change)(TsFont&, int32_t);
  int32_t Arg;
};

// Compared with the whole upper-cased tag, brackets included. A B tag that carries attributes
// matches no row and comes out as text.
constexpr TsFormatTag kFormatTags[] = {
    {"<B>", AddStyle, fssBold},          {"<STRONG>", AddStyle, fssBold},
    {"<I>", AddStyle, fssItalic},        {"<EM>", AddStyle, fssItalic},
    {"<U>", AddStyle, fssUnderline},     {"<INS>", AddStyle, fssUnderline},
    {"<S>", AddStyle, fssStrikeOut},     {"<DEL>", AddStyle, fssStrikeOut},
    {"<SUB>", SetPosition, fpSubscript}, {"<SUP>", SetPosition, fpSuperscript},
};

// Which of these it is makes no difference: each restores the font saved by the innermost open
// tag.
constexpr std::string_view kEndTags[] = {"</B>", "</STRONG>", "</I>",   "</EM>",  "</U>",   "</INS>",
                                         "</S>", "</DEL>",    "</SUB>", "</SUP>", "</FONT>"};

// Keyword sizes in steps of 1.2 from the base size; the 6-point floor applies below it.
struct TsSizeKeyword {
  std::string_view Value;
  int Steps;
};

// With a base of 10, "x-large" gives 10 * 1.2 * 1.2 = 14.4, and "xx-small" gives 10 / 1.728 =
// 5.79, which the floor raises to 6.
constexpr TsSizeKeyword kSizeKeywords[] = {
    {"medium", 0}, {"3", 0},      {"large", 1}, {"4", 1},        {"x-large", 2},   {"5", 2},  {"xx-large", 3},
    {"6", 3},      {"small", -1}, {"2", -1},    {"x-small", -2}, {"xx-small", -3}, {"1", -3},
};

// The number in front of AUnitPos, made positive; false when unreadable.
bool ReadFactor(std::string_view AValue, size_t AUnitPos, double& AFactor) {
  double x;
  if (!TryStrToFloat(AValue.substr(0, AUnitPos), x, '.')) return false;
  AFactor = std::fabs(x);
  return true;
}

// The new size for a font-size or size value; false leaves the size unchanged.
bool FontSizeFromValue(std::string_view AValue, double ABase, double ACurrent, double& ASize) {
  // Keywords come before any number is read, so a bare "3" means the base size, while "12" matches
  // no row and falls through to HTMLLengthStrToPts.
  for (const TsSizeKeyword& k : kSizeKeywords) {
    if (AValue != k.Value) continue;
    ASize = ABase * std::pow(kSizeStep, k.Steps);
    if (k.Steps < 0) ASize = std::max<double>(ASize, kMinFontSize);
    return true;
  }
  // These two count from the current font and not from the base, so nested uses add up: 10 becomes
  // 12, then 14.4.
  if (AValue == "larger") {
    ASize = ACurrent * kSizeStep;
    return true;
  }
  if (AValue == "smaller") {
    ASize = std::max<double>(ACurrent / kSizeStep, kMinFontSize);
    return true;
  }
  // A signed whole number is a count of steps from the base: "+2" on a base of 10 gives 14.4.
  // Anything else behind the sign leaves the size unchanged.
  if (AValue.starts_with('+') || AValue.starts_with('-')) {
    int32_t steps;
    if (!TryStrToInt(AValue, steps)) return false;
    ASize = ABase * std::pow(kSizeStep, steps);
    return true;
  }
  double factor;
  if (const size_t pct = AValue.find('%'); pct != std::string_view::npos) {
    if (!ReadFactor(AValue, pct, factor)) return false;
    ASize = std::max<double>(factor / 100 * ABase, kMinFontSize);
    return true;
  }
  // "rem" must be tried first: "em" is also found inside "1.5rem", and the number in front of it
  // would then be read from "1.5r". Both units count from the base size.
  size_t unit = AValue.find("rem");
  if (unit == std::string_view::npos) unit = AValue.find("em");
  if (unit != std::string_view::npos) {
    if (!ReadFactor(AValue, unit, factor)) return false;
    ASize = std::max<double>(factor * ABase, kMinFontSize);
    return true;
  }
  ASize = std::max<double>(HTMLLengthStrToPts(AValue, "pt"), kMinFontSize);
  return true;
}

}  // namespace

// Both pointers are checked before AFont is dereferenced. The callbacks capture this, which stays
// valid because the base class cannot be copied.
TsHTMLAnalyzer::TsHTMLAnalyzer(IsHTMLFontSource* AWorkbook, const TsFont* AFont, std::string AText)
    : THTMLTokenizer(std::move(AText)), FWorkbook(AWorkbook) {
  if (!AWorkbook) throw ERoDadovedirad(rsHTMLAnalyzerNoWorkbook);
  if (!AFont) throw ERoDadovedirad(rsHTMLAnalyzerNoFont);
  FCurrFont = *AFont;
  OnFoundTag = [this](std::string_view ANoCaseTag, std::string_view AActualTag) {
    TagFoundHandler(ANoCaseTag, AActualTag);
  };
  OnFoundText = [this](std::string_view AText) { TextFoundHandler(AText); };
}

// The one place where the plain text grows. It keeps the character count in step, so that a run
// position is known without counting the whole text again.
void TsHTMLAnalyzer::AppendPlain(std::string_view AText) {
  FPlainText += AText;
  FPlainTextChars += UTF8Length(AText);
}

int32_t TsHTMLAnalyzer::AddFont(const TsFont& AFont) {
  const int32_t i = FWorkbook->FindFont(AFont.FontName, AFont.Size, AFont.Style, AFont.Color, AFont.Position);
  return i >= 0 ? i : FWorkbook->AddFontObject(std::make_unique<TsFont>(AFont));
}

void TsHTMLAnalyzer::AddRichTextParam(const TsFont& AFont, int32_t AExtraIndex) {
  const int32_t pos = static_cast<int32_t>(std::min<int64_t>(FPlainTextChars + 1, INT32_MAX));
  if (FRichTextParams.empty() || FRichTextParams.back().FirstIndex != pos) {
    FRichTextParams.emplace_back();
    FRichTextParams.back().FirstIndex = pos;
  }
  FRichTextParams.back().FontIndex = AddFont(AFont);
  FRichTextParams.back().ExtraIndex = AExtraIndex;
  FTagHandled = true;
}

void TsHTMLAnalyzer::OpenFormat(void (*AChange)(TsFont&, int32_t), int32_t AArg) {
  // The font must be saved before AChange alters it, or the end tag would restore the changed one.
  FFontStack.Push(AddFont(FCurrFont));
  AChange(FCurrFont, AArg);
  AddRichTextParam(FCurrFont, -1);
}

void TsHTMLAnalyzer::PopFont() {
  // An end tag with nothing open leaves FTagHandled false, so TagFoundHandler writes it out as
  // text.
  if (FFontStack.Count() == 0) return;
  if (const TsFont* font = FWorkbook->GetFont(FFontStack.Pop())) FCurrFont = *font;
  AddRichTextParam(FCurrFont, -1);
}

// Relative sizes count from the workbook's font 0, not from the font given to the analyser; the
// current size serves only when there is no font 0.
void TsHTMLAnalyzer::ProcessFontStyle(TsFont& AFont) {
  const TsFont* defaultFont = FWorkbook->GetFont(0);
  ApplyHTMLFontAttributes(FAttrList, AttrPrefix, defaultFont ? defaultFont->Size : AFont.Size, AFont);
}

void ApplyHTMLFontAttributes(const TsHTMLAttrList& AAttrs, std::string_view APrefix, double ABaseSize,
                             TsFont& AFont) {
  const auto Attr = [&](std::string_view AName) -> const std::string* {
    const int32_t i = AAttrs.IndexOfName(std::string(APrefix) + std::string(AName));
    return i < 0 ? nullptr : &AAttrs.GetItem(i).Value;
  };
  const std::string* v = Attr("font-family");
  if (!v) v = Attr("face");
  if (v) {
    const std::vector<std::string> names = SplitStr(*v, ',');
    // Of a list of alternatives only the first name is taken.
    if (!names.empty()) AFont.FontName = names.front();
  }
  v = Attr("font-size");
  if (!v) v = Attr("size");
  // Set only when FontSizeFromValue returns true, so the isfinite test has to stay behind that
  // call.
  double size;
  // A size beyond what a float holds would be an infinite font.
  if (v && FontSizeFromValue(*v, ABaseSize, AFont.Size, size) && std::isfinite(static_cast<float>(size)))
    AFont.Size = static_cast<float>(size);
  if ((v = Attr("font-style"))) {
    if (*v == "normal") AFont.Style.Exclude(fssItalic);
    if (*v == "italic" || *v == "oblique") AFont.Style.Include(fssItalic);
  }
  int32_t weight;
  if ((v = Attr("font-weight")) && TryStrToInt(*v, weight) && weight >= 700) AFont.Style.Include(fssBold);
  if ((v = Attr("text-decoration"))) {
    // Searched for and not compared, as one value may name both decorations.
    if (v->find("underline") != std::string::npos) AFont.Style.Include(fssUnderline);
    if (v->find("line-through") != std::string::npos) AFont.Style.Include(fssStrikeOut);
  }
  if ((v = Attr("color"))) AFont.Color = HTMLColorStrToColor(*v);
}

// The flag matched ends the search for a rule, while FTagHandled tells whether the tag was used
// up. They differ for an end tag without an opener, which matches but is still written as text.
void TsHTMLAnalyzer::TagFoundHandler(std::string_view ANoCaseTag, std::string_view AActualTag) {
  FTagHandled = false;
  bool matched = false;
  for (const TsFormatTag& t : kFormatTags) {
    if (ANoCaseTag != t.Tag) continue;
    OpenFormat(t.Change, t.Arg);
    matched = true;
    break;
  }
  // The blank is part of the test: a FONT tag without attributes is not matched here and comes out
  // as text.
  if (!matched && ANoCaseTag.starts_with("<FONT ")) {
    FFontStack.Push(AddFont(FCurrFont));
    // The tag as written is parsed, since the upper-cased copy would change font names and other
    // values.
    FAttrList.Parse(AActualTag);
    ProcessFontStyle(FCurrFont);
    AddRichTextParam(FCurrFont, -1);
    matched = true;
  }
  if (!matched && (ANoCaseTag == "<BR>" || ANoCaseTag == "<BR/>" || ANoCaseTag.starts_with("<BR "))) {
    // A line break counts as one character in the run positions and leaves the current font as it
    // is.
    AppendPlain("\n");
    FTagHandled = true;
    matched = true;
  }
  for (size_t i = 0; !matched && i < std::size(kEndTags); ++i) {
    if (ANoCaseTag != kEndTags[i]) continue;
    PopFont();
    matched = true;
  }
  if (!FTagHandled) AppendPlain(AActualTag);
}

void TsHTMLAnalyzer::TextFoundHandler(std::string_view AText) {
  // References are decoded only after the text was split into tags, so an escaped bracket stays
  // text and cannot start a tag.
  const std::string text = PreserveSpaces ? DecodeHTMLEntities(AText) : CleanHTMLString(AText);
  if (!text.empty()) AppendPlain(text);
}

// ------------------------------------------------------------ HTML to rich text

namespace {

// Our tokenizer hands over the text after the last tag itself, so the text
// needs no end marker behind it.
void RunAnalyzer(TsHTMLAnalyzer& AAnalyzer, std::string_view AHTMLText, std::string& APlainText,
                 TsRichTextParams& ARichTextParams) {
  AAnalyzer.Exec();
  APlainText = AAnalyzer.PlainText();
  if (!AHTMLText.empty() && APlainText.empty()) {
    APlainText = AHTMLText;
    return;
  }
  ARichTextParams = AAnalyzer.RichTextParams();
  // "ab" in a B element gives runs at 1 and 3; 3 lies behind the two characters and is dropped.
  // One pop is enough, because runs at the same position were merged.
  if (!ARichTextParams.empty() && ARichTextParams.back().FirstIndex > UTF8Length(APlainText))
    ARichTextParams.pop_back();
}

}  // namespace

void HTMLToRichText(IsHTMLFontSource* AWorkbook, const TsFont* AFont, std::string_view AHTMLText,
                    std::string& APlainText, TsRichTextParams& ARichTextParams, std::string_view APrefix) {
  // AHTMLText must not point into APlainText, which is emptied before the text is copied.
  APlainText.clear();
  ARichTextParams.clear();
  TsHTMLAnalyzer analyzer(AWorkbook, AFont, std::string(AHTMLText));
  analyzer.PreserveSpaces = true;
  analyzer.AttrPrefix = APrefix;
  RunAnalyzer(analyzer, AHTMLText, APlainText, ARichTextParams);
}

bool TryHTMLToRichText(IsHTMLFontSource* AWorkbook, const TsFont* AFont, std::string_view AHTMLText,
                       std::string& APlainText, TsRichTextParams& ARichTextParams, std::string_view APrefix) {
  try {
    HTMLToRichText(AWorkbook, AFont, AHTMLText, APlainText, ARichTextParams, APrefix);
    return true;
  } catch (const ERoDadovedirad&) {
    // Missing arguments are the caller's fault; otherwise only a FONT size
    // that is no valid length raises while the text is analysed.
    if (!AWorkbook || !AFont) throw;
    APlainText = AHTMLText;
    ARichTextParams.clear();
    return false;
  }
}

}  // namespace celvane
