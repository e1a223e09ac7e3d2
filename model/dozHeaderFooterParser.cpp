/*
 * Splits a header or footer code text into elements for three sections and builds such a text from
 * them again. Parse walks the bytes, gathers plain text in FCurrText and hands each "&" to
 * ScanCode, which changes the current font, switches the section or adds a field. Pending text has
 * to be closed before the font or section changes, because an element takes both from the state at
 * that moment. Elements refer to fonts by index into the caller's list, which FindCurrFont
 * extends. BuildHeaderFooter writes just the differences from one element's font to the next.
 */
#include "model/dozHeaderFooterParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/dozColors.h"
#include "model/strings/dozstrings_layout.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// The default for FFontClass; a derived parser can put its own function there to fill the list
// with its own kind of font.
std::unique_ptr<TsHeaderFooterFont> NewHeaderFooterFont() {
  return std::make_unique<TsHeaderFooterFont>();
}

bool IsSizeChar(char C) {
  return (C >= '0' && C <= '9') || C == '.';
}
bool IsUpperHexChar(char C) {
  return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F');
}

bool SameFontSize(double A, double B) {
  // The tolerance grows with the smaller size, 1e-11 for size 10, and has a floor of 1e-12 so that
  // sizes near zero can still match.
  const double epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
  return std::fabs(A - B) <= epsilon;
}

// Sizes keep up to two decimals ("&10.5"); whole sizes are written without any.
std::string FontSizeCode(double ASize) {
  // 10.504 becomes 10.5 and is written as "&10.5". A huge size can overflow when multiplied by
  // 100, and the size itself is used then.
  double rounded = std::round(ASize * 100) / 100;
  if (!std::isfinite(rounded)) rounded = ASize;
  // The largest double takes 309 digits in fixed notation, so it fits. to_chars writes a point in
  // every locale, as ScanFontSize expects.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), rounded, std::chars_format::fixed);
  if (ec != std::errc()) return {};
  std::string code(1, '&');
  code.append(buf, end);
  return code;
}

// The reverse of the field letters in ScanCode, so the two have to change together. 0 means that
// the token has no field code; text and line breaks are written by BuildHeaderFooter itself.
char FieldCode(TsHeaderFooterToken AToken) {
  switch (AToken) {
    case hftSheetName:
      return 'A';
    case hftPath:
      return 'Z';
    case hftFileName:
      return 'F';
    case hftDate:
      return 'D';
    case hftTime:
      return 'T';
    case hftPage:
      return 'P';
    case hftPageCount:
      return 'N';
    case hftImage:
      return 'G';
    default:
      return 0;
  }
}

}  // namespace

// ------------------------------------------------------------------- font

void TsHeaderFooterFont::Assign(const TsHeaderFooterFont& ASource) {
  FontName = ASource.FontName;
  FontStyleName = ASource.FontStyleName;
  FontSize = ASource.FontSize;
  Style = ASource.Style;
  Color = ASource.Color;
}

void TsHeaderFooterFont::Assign(const TsFont& ASource) {
  FontName = ASource.FontName;
  // A TsFont gives no face style name here, so one left from an earlier assignment must not stay
  // behind.
  FontStyleName.clear();
  FontSize = ASource.Size;
  Style = {};
  if (ASource.Style.Contains(fssBold)) Style.Include(hffsBold);
  if (ASource.Style.Contains(fssItalic)) Style.Include(hffsItalic);
  if (ASource.Style.Contains(fssUnderline)) Style.Include(hffsUnderline);
  if (ASource.Style.Contains(fssStrikeOut)) Style.Include(hffsStrikeout);
  Color = 0;
}

// ----------------------------------------------------------- construction

TsHeaderFooterParser::TsHeaderFooterParser(TDeferParse) : FFontClass(NewHeaderFooterFont) {
  // Sizes in the codes use a decimal point whatever the user's settings are, so the parser keeps
  // its own copy with that separator.
  FPointSeparatorSettings = DefaultFormatSettings();
  FPointSeparatorSettings.DecimalSeparator = '.';
}

// Sets up the fonts but leaves the parsing to the caller. The list and the default font are kept
// as pointers, so both have to outlive the parser, including later calls of BuildHeaderFooter.
TsHeaderFooterParser::TsHeaderFooterParser(TDeferParse, const std::string& AText,
                                           TsHeaderFooterFontList* AFontList,
                                           const TsHeaderFooterFont* ADefaultFont)
    : TsHeaderFooterParser(TDeferParse{}) {
  if (!AFontList) throw ERoDadovedirad(rsHFFontListMissing);
  if (!ADefaultFont) throw ERoDadovedirad(rsHFDefaultFontMissing);
  FWithoutFonts = false;
  FFontList = AFontList;
  FDefaultFont = ADefaultFont;
  // The codes change the current font as they are read, so it is a copy and the default font stays
  // as it was.
  FCurrFont = std::make_unique<TsHeaderFooterFont>();
  FCurrFont->Assign(*ADefaultFont);
  FText = AText;
}

TsHeaderFooterParser::TsHeaderFooterParser(const std::string& AText) : TsHeaderFooterParser(TDeferParse{}) {
  FText = AText;
  FWithoutFonts = true;
  Parse();
}

TsHeaderFooterParser::TsHeaderFooterParser(const std::string& AText, TsHeaderFooterFontList* AFontList,
                                           const TsHeaderFooterFont* ADefaultFont)
    : TsHeaderFooterParser(TDeferParse{}, AText, AFontList, ADefaultFont) {
  Parse();
}

// ---------------------------------------------------------------- parsing

void TsHeaderFooterParser::Parse() {
  for (auto& section : FSections) section.clear();
  // Text before any section code belongs to the centre: "Draft" alone is read like "&CDraft".
  FCurrSection = hfsCenter;
  FCurrText.clear();
  for (FCurrPos = 0; FCurrPos < FText.size(); ++FCurrPos) {
    const char c = FText[FCurrPos];
    if (c == '\r' || c == '\n') {
      AddCurrTextElement();
      AddElement(hftNewLine);
      // CR LF counts as one line break; a CR or LF alone counts as one too.
      if (c == '\r' && FCurrPos + 1 < FText.size() && FText[FCurrPos + 1] == '\n') ++FCurrPos;
    } else if (c == '&') {
      ScanCode();
    } else {
      FCurrText += c;
    }
  }
  // The text after the last code is still pending when the loop ends.
  AddCurrTextElement();
}

// On entry FCurrPos stands on the "&", on exit on the last byte of the code.
void TsHeaderFooterParser::ScanCode() {
  // A lone "&" at the end of the text is dropped.
  if (FCurrPos + 1 >= FText.size()) return;
  const char c = FText[++FCurrPos];
  if (c == '&') {
    FCurrText += '&';
    return;
  }
  // Tested before the pending text is closed, because a run that turns out to be no number is
  // added to that same text.
  if (IsSizeChar(c)) {
    ScanFontSize();
    return;
  }
  // The text so far still has the old font and section. In "&LPage &P", "Page " is closed here
  // before the page field is added, which also keeps the elements in order.
  AddCurrTextElement();
  switch (c) {
    case '"':
      ScanFontName();
      break;
    case 'K':
      ScanFontColor();
      break;
    case 'L':
      UseSection(hfsLeft);
      break;
    case 'C':
      UseSection(hfsCenter);
      break;
    case 'R':
      UseSection(hfsRight);
      break;
    case 'A':
      AddElement(hftSheetName);
      break;
    case 'Z':
      AddElement(hftPath);
      break;
    case 'F':
      AddElement(hftFileName);
      break;
    case 'D':
      AddElement(hftDate);
      break;
    case 'T':
      AddElement(hftTime);
      break;
    case 'P':
      AddElement(hftPage);
      break;
    case 'N':
      AddElement(hftPageCount);
      break;
    case 'G':
      AddElement(hftImage);
      break;
    default:
      // A letter's position in HeaderFooterStyleCodes is the value of its style: E stands at 3,
      // which is hffsDblUnderline. A letter found in neither place is skipped together with its
      // "&".
      for (int bit = 0; HeaderFooterStyleCodes[bit]; ++bit)
        if (HeaderFooterStyleCodes[bit] == c) ToggleStyle(static_cast<TsHeaderFooterFontStyle>(bit));
      break;
  }
}

// "&"Name"" or "&"Name,Style"": the style part is no text and does not change
// the styles of the codes; it is kept so that the code is written back as it was.
void TsHeaderFooterParser::ScanFontName() {
  std::string name;
  // Moves past the opening quote. The scan ends on the closing one, which the loop in Parse steps
  // over; without a closing quote the rest of the text is used up.
  ++FCurrPos;
  while (FCurrPos < FText.size() && FText[FCurrPos] != '"' && FText[FCurrPos] != ',')
    name += FText[FCurrPos++];
  std::string styleName;
  // The first comma ends the name and later ones belong to the style: "Arial,Bold,Italic" gives
  // Arial and "Bold,Italic".
  if (FCurrPos < FText.size() && FText[FCurrPos] == ',') ++FCurrPos;
  while (FCurrPos < FText.size() && FText[FCurrPos] != '"') styleName += FText[FCurrPos++];
  // Without fonts the code is still read to its end, so that its name does not turn up as text.
  if (!FCurrFont) return;
  FCurrFont->FontName = name;
  FCurrFont->FontStyleName = styleName;
}

// A run of digits and points that is no number ("&1.2.3") stays text, so a
// damaged header never stops a file from loading.
void TsHeaderFooterParser::ScanFontSize() {
  const size_t start = FCurrPos;
  while (FCurrPos + 1 < FText.size() && IsSizeChar(FText[FCurrPos + 1])) ++FCurrPos;
  // FCurrPos is on the last byte of the run, hence the + 1: for "&12" the run is "12".
  const std::string_view run = std::string_view(FText).substr(start, FCurrPos - start + 1);
  double size = 0;
  if (!TryStrToFloat(run, size, FPointSeparatorSettings)) {
    FCurrText += '&';
    FCurrText += run;
    return;
  }
  // The number is valid, so the text before it is closed with the old size first.
  AddCurrTextElement();
  if (FCurrFont) FCurrFont->FontSize = size;
}

// At most six digits: the text after the colour may begin with a letter A to F.
void TsHeaderFooterParser::ScanFontColor() {
  std::string hex = "#";
  // Seven counts the "#". In "&KFF0000Draft" the scan stops after FF0000, although the D would
  // pass as a hex digit.
  while (hex.size() < 7 && FCurrPos + 1 < FText.size() && IsUpperHexChar(FText[FCurrPos + 1]))
    hex += FText[++FCurrPos];
  if (FCurrFont) FCurrFont->Color = HTMLColorStrToColor(hex);
}

// The same code turns a style on and off again: in "&BTotal&B 5" just "Total" is bold.
void TsHeaderFooterParser::ToggleStyle(TsHeaderFooterFontStyle AStyle) {
  if (!FCurrFont) return;
  if (FCurrFont->Style.Contains(AStyle))
    FCurrFont->Style.Exclude(AStyle);
  else
    FCurrFont->Style.Include(AStyle);
}

// Each section starts from the default font, whatever the one before it ended with.
// BuildHeaderFooter counts on this when it restarts its comparison for every section.
void TsHeaderFooterParser::UseSection(TsHeaderFooterSectionIndex AIndex) {
  AddCurrTextElement();
  if (!FWithoutFonts && FCurrFont && FDefaultFont) {
    FCurrFont->FontName = FDefaultFont->FontName;
    FCurrFont->FontStyleName = FDefaultFont->FontStyleName;
    FCurrFont->FontSize = FDefaultFont->FontSize;
    FCurrFont->Style = FDefaultFont->Style;
    FCurrFont->Color = FDefaultFont->Color;
  }
  FCurrSection = AIndex;
}

void TsHeaderFooterParser::AddCurrTextElement() {
  if (FCurrText.empty()) return;
  TsHeaderFooterElement element;
  element.Token = hftText;
  element.TextValue = std::move(FCurrText);
  // The font is looked up when the text ends, not when it begins, so FCurrFont must not change
  // while text is pending.
  element.FontIndex = FWithoutFonts ? -1 : FindCurrFont();
  FSections[FCurrSection].push_back(std::move(element));
  // A moved-from string has no guaranteed content, so it is emptied explicitly.
  FCurrText.clear();
}

void TsHeaderFooterParser::AddElement(TsHeaderFooterToken AToken) {
  TsHeaderFooterElement element;
  element.Token = AToken;
  element.FontIndex = FWithoutFonts ? -1 : FindCurrFont();
  FSections[FCurrSection].push_back(std::move(element));
}

// Returns the position of an equal font in the list, names compared without regard to case, or
// appends a copy. With two fonts listed, a new one gets index 2. Indexes handed out earlier stay
// right because fonts are added at the end.
int32_t TsHeaderFooterParser::FindCurrFont() {
  if (FWithoutFonts || !FFontList || !FCurrFont) return -1;
  for (size_t i = 0; i < FFontList->size(); ++i) {
    const TsHeaderFooterFont& font = *(*FFontList)[i];
    if (SameText(font.FontName, FCurrFont->FontName) &&
        SameText(font.FontStyleName, FCurrFont->FontStyleName) &&
        SameFontSize(font.FontSize, FCurrFont->FontSize) && font.Style == FCurrFont->Style &&
        font.Color == FCurrFont->Color)
      return static_cast<int32_t>(i);
  }
  std::unique_ptr<TsHeaderFooterFont> font = FFontClass();
  font->Assign(*FCurrFont);
  FFontList->push_back(std::move(font));
  return static_cast<int32_t>(FFontList->size()) - 1;
}

bool TsHeaderFooterParser::IsImageInSection(TsHeaderFooterSectionIndex AIndex) const {
  const TsHeaderFooterSection& section = FSections[AIndex];
  return std::any_of(section.begin(), section.end(),
                     [](const TsHeaderFooterElement& e) { return e.Token == hftImage; });
}

// --------------------------------------------------------------- building

void TsHeaderFooterParser::BuildHeaderFooter(std::string& AText) const {
  static constexpr const char* kSectionCodes[3] = {"&L", "&C", "&R"};
  AText.clear();
  for (int s = hfsLeft; s <= hfsRight; ++s) {
    const TsHeaderFooterSection& section = FSections[s];
    if (section.empty()) continue;
    AText += kSectionCodes[s];
    // The font that a reader has in effect at this point: the default at the start of a section,
    // then that of the last element with a valid index.
    const TsHeaderFooterFont* ref = FDefaultFont;
    for (const TsHeaderFooterElement& element : section) {
      if (FFontList && ref && element.FontIndex >= 0 &&
          static_cast<size_t>(element.FontIndex) < FFontList->size()) {
        TsHeaderFooterFont& font = *(*FFontList)[element.FontIndex];
        // This fills in the name in the caller's list itself, not in a copy.
        if (font.FontName.empty()) font.FontName = FDefaultFont->FontName;
        if (!SameText(font.FontName, ref->FontName) || !SameText(font.FontStyleName, ref->FontStyleName))
          AText +=
              "&\"" + font.FontName + (font.FontStyleName.empty() ? "" : "," + font.FontStyleName) + "\"";
        if (std::fabs(font.FontSize - ref->FontSize) > 0.01) AText += FontSizeCode(font.FontSize);
        for (int bit = 0; HeaderFooterStyleCodes[bit]; ++bit) {
          const auto style = static_cast<TsHeaderFooterFontStyle>(bit);
          // Style codes toggle, so one is written for each style that differs. From bold to bold
          // italic gives "&I", and from bold to plain gives "&B".
          if (font.Style.Contains(style) != ref->Style.Contains(style)) {
            AText += '&';
            AText += HeaderFooterStyleCodes[bit];
          }
        }
        // The leading "#" is cut off, as the code has the bare digits after "&K".
        if (font.Color != ref->Color) AText += "&K" + ColorToHTMLColorStr(font.Color).substr(1);
        ref = &font;
      }
      switch (element.Token) {
        case hftText:
          // A plain "&" has to be doubled or it would be read as the start of a code: "R&D" is
          // written as "R&&D".
          AText += StringReplaceAll(element.TextValue, "&", "&&");
          break;
        case hftNewLine:
          AText += "\r\n";
          break;
        default:
          if (const char code = FieldCode(element.Token)) {
            AText += '&';
            AText += code;
          }
          break;
      }
    }
  }
}

}  // namespace celvane
