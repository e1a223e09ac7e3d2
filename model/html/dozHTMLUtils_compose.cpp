/*
 * Writes a text and its font runs as inline HTML. Exec first records where each character starts,
 * because runs count characters while the text is cut by bytes. It then resolves the font of each
 * run, writes the text before the first run without tags, and appends the runs in order. Each run
 * is compared with the base font and closes its own tags, so no element spans two runs. The
 * helpers work on members that Exec fills, so they give meaningful results only during that call.
 */
#include <charconv>
#include <cmath>

#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/html/dozHTMLUtils.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// In an attribute value the double quote has to be escaped, as it would end the value; in text the
// angle brackets have to be, as they could start a tag. The ampersand is escaped in both, or text
// that looks like a reference would be decoded on reading.
void AppendEscaped(std::string& ADest, std::string_view AText, bool AAttribute) {
  for (const char c : AText) {
    switch (c) {
      case '&':
        ADest += "&amp;";
        break;
      case '<':
        ADest += AAttribute ? "<" : "&lt;";
        break;
      case '>':
        ADest += AAttribute ? ">" : "&gt;";
        break;
      case '"':
        ADest += AAttribute ? "&quot;" : "\"";
        break;
      default:
        ADest += c;
    }
  }
}

// Shortest text of the float itself, so that 9.6 does not come out as 9.6000003.
std::string FontSizeStr(float ASize) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof(buf), ASize);
  // to_chars writes no terminating zero, so the end comes from r.ptr. It also ignores the locale,
  // so the decimal separator is a point.
  return std::string(buf, r.ptr);
}

}  // namespace

// Both pointers are kept, not copied, and must stay valid through Exec. Either may be null; the
// runs are then written without tags.
TsHTMLComposer::TsHTMLComposer(const IsHTMLFontSource* AWorkbook, const TsFont* AFont,
                               std::string_view APrefix, int32_t ATagCase)
    : FWorkbook(AWorkbook), FBaseFont(AFont), FPrefix(APrefix), FTagCase(ATagCase) {}

std::string TsHTMLComposer::FixTagCase(std::string_view ATag) const {
  std::string tag = FTagCase == 1 ? UpperCase(ATag) : LowerCase(ATag);
  // Case 2 starts from the lower-case form: "FONT" becomes "font" and then "Font". Subtracting 32
  // turns an ASCII small letter into its capital.
  if (FTagCase == 2 && !tag.empty() && tag[0] >= 'a' && tag[0] <= 'z')
    tag[0] = static_cast<char>(tag[0] - 32);
  return tag;
}

void TsHTMLComposer::GetFontsFromParams(std::vector<const TsFont*>& AFonts) const {
  AFonts.clear();
  // An entry is added for every run, null when its font is not found, so that index i in Exec
  // means the same run in both lists.
  for (const TsRichTextParam& p : FRichTextParams)
    AFonts.push_back(FWorkbook ? FWorkbook->GetFont(p.FontIndex) : nullptr);
}

// A run reaches up to the start of the next one, the last run to the end of the text. For "abcd"
// with runs at 2 and 4, index -1 gives "a", 0 gives "bc" and 1 gives "d".
std::string_view TsHTMLComposer::GetTextOfRun(int32_t AIndex) const {
  const int64_t count = static_cast<int64_t>(FRichTextParams.size());
  if (AIndex >= count || AIndex < -1 || count == 0) return {};
  const int64_t chars = static_cast<int64_t>(FCharOffsets.size()) - 1;
  const int64_t first = AIndex < 0 ? 1 : FRichTextParams[static_cast<size_t>(AIndex)].FirstIndex;
  const int64_t next =
      AIndex + 1 < count ? FRichTextParams[static_cast<size_t>(AIndex + 1)].FirstIndex : chars + 1;
  // Positions count from 1 and offsets from 0. Clamping keeps positions outside the text within
  // the table, whose last entry is the size of the text.
  const size_t b = FCharOffsets[static_cast<size_t>(std::clamp<int64_t>(first - 1, 0, chars))];
  const size_t e = FCharOffsets[static_cast<size_t>(std::clamp<int64_t>(next - 1, 0, chars))];
  return e > b ? FText.substr(b, e - b) : std::string_view();
}

void TsHTMLComposer::AppendRun(std::string& AHTML, const TsFont* AFont, std::string_view AText) const {
  if (!AFont || !FBaseFont || SameFont(AFont, FBaseFont)) {
    AppendEscaped(AHTML, AText, false);
    return;
  }
  std::string open;
  std::string close;
  const auto addTag = [&](std::string_view AName) {
    const std::string name = FixTagCase(AName);
    open += "<" + name + ">";
    // End tags go in at the front, so the tag opened last is closed first.
    close.insert(0, "</" + name + ">");
  };
  const bool otherName = !SameText(AFont->FontName, FBaseFont->FontName);
  // A tolerance, so that rounding differences between two floats do not produce a size attribute.
  const bool otherSize = std::fabs(AFont->Size - FBaseFont->Size) > 0.001f;
  const bool otherColor = AFont->Color != FBaseFont->Color;
  if (otherName || otherSize || otherColor) {
    const std::string name = FixTagCase("font");
    open += "<" + name;
    const auto addAttr = [&](std::string_view AAttr, std::string_view AValue) {
      // The prefix is written as given, without the tag case. Reading needs the same prefix to
      // find the attributes, though its case does not matter there.
      open += " " + FPrefix + FixTagCase(AAttr) + "=\"";
      AppendEscaped(open, AValue, true);
      open += "\"";
    };
    if (otherName) addAttr("face", UnquoteStr(AFont->FontName));
    // The unit matters on reading: a bare "5" would be taken for a size keyword and not for 5
    // points.
    if (otherSize) addAttr("size", FontSizeStr(AFont->Size) + "pt");
    if (otherColor) addAttr("color", ColorToHTMLColorStr(AFont->Color, false));
    open += ">";
    close.insert(0, "</" + name + ">");
  }
  if (AFont->Style.Contains(fssBold)) addTag("b");
  if (AFont->Style.Contains(fssItalic)) addTag("i");
  if (AFont->Style.Contains(fssUnderline)) addTag("u");
  if (AFont->Style.Contains(fssStrikeOut)) addTag("s");
  if (AFont->Position != FBaseFont->Position) {
    if (AFont->Position == fpSuperscript) addTag("sup");
    if (AFont->Position == fpSubscript) addTag("sub");
  }
  AHTML += open;
  AppendEscaped(AHTML, AText, false);
  AHTML += close;
}

void TsHTMLComposer::Exec(std::string& AHTML, std::string_view AText,
                          const TsRichTextParams& ARichTextParams) {
  // Only a view, so AText must outlive the call. It must not point into AHTML either, which is
  // cleared before the text is written.
  FText = AText;
  FRichTextParams = ARichTextParams;
  FCharOffsets.clear();
  // For "aéb" this records 0, 1 and 3, and the line after the loop adds the end, 4. The loop
  // relies on a code point size of at least 1 to move on.
  for (size_t i = 0; i < AText.size(); i += static_cast<size_t>(UTF8CodepointSize(AText.substr(i))))
    FCharOffsets.push_back(i);
  FCharOffsets.push_back(AText.size());

  AHTML.clear();
  if (FRichTextParams.empty()) {
    AppendEscaped(AHTML, AText, false);
    return;
  }
  std::vector<const TsFont*> fonts;
  GetFontsFromParams(fonts);
  AppendEscaped(AHTML, GetTextOfRun(-1), false);
  for (size_t i = 0; i < fonts.size(); ++i) AppendRun(AHTML, fonts[i], GetTextOfRun(static_cast<int32_t>(i)));
}

void RichTextToHTML(const IsHTMLFontSource* AWorkbook, const TsFont* AFont, std::string_view AText,
                    const TsRichTextParams& ARichTextParams, std::string& AHTMLText, std::string_view APrefix,
                    int32_t ATagCase) {
  TsHTMLComposer composer(AWorkbook, AFont, APrefix, ATagCase);
  composer.Exec(AHTMLText, AText, ARichTextParams);
}

}  // namespace celvane
