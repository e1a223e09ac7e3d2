#pragma once
// Page header and footer code texts: three sections (left, centre, right) in
// one text with "&" codes for sections, fonts, styles, colours and fields.
// TsHeaderFooterParser reads such a text into sections of elements, keeps
// track of the fonts in use and builds the code text again. The file formats
// derive their own parsers from it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/dozTypes.h"
#include "runtime/FormatSettings.h"

namespace celvane {

enum TsHeaderFooterToken : uint8_t {
  hftText,
  hftNewLine,
  hftSheetName,
  hftPath,
  hftFileName,
  hftDate,
  hftTime,
  hftPage,
  hftPageCount,
  hftImage
};

enum TsHeaderFooterFontStyle : uint8_t {
  hffsBold,
  hffsItalic,
  hffsUnderline,
  hffsDblUnderline,
  hffsStrikeout,
  hffsShadow,
  hffsOutline,
  hffsSubscript,
  hffsSuperscript
};
using TsHeaderFooterFontStyles = TsSet<TsHeaderFooterFontStyle>;

// The code letter of each style, in bit order.
inline constexpr char HeaderFooterStyleCodes[] = "BIUESHOYX";

struct TsHeaderFooterElement {
  TsHeaderFooterToken Token = hftText;
  std::string TextValue;   // hftText only
  int32_t FontIndex = -1;  // into the parser's font list; -1 when parsed without fonts
};
using TsHeaderFooterSection = std::vector<TsHeaderFooterElement>;
using TsHeaderFooterSections = std::array<TsHeaderFooterSection, 3>;  // by TsHeaderFooterSectionIndex

class TsHeaderFooterFont {
 public:
  TsHeaderFooterFont() = default;
  TsHeaderFooterFont(const std::string& AFontName, double AFontSize, TsHeaderFooterFontStyles AStyle,
                     TsColor AColor)
      : FontName(AFontName), FontSize(AFontSize), Style(AStyle), Color(AColor) {}
  explicit TsHeaderFooterFont(const TsFont& AFont) { Assign(AFont); }
  TsHeaderFooterFont(const TsHeaderFooterFont&) = default;
  TsHeaderFooterFont& operator=(const TsHeaderFooterFont&) = default;
  virtual ~TsHeaderFooterFont() = default;

  static std::unique_ptr<TsHeaderFooterFont> CreateWithValues(const std::string& AFontName, double AFontSize,
                                                              TsHeaderFooterFontStyles AStyle,
                                                              TsColor AColor) {
    return std::make_unique<TsHeaderFooterFont>(AFontName, AFontSize, AStyle, AColor);
  }
  static std::unique_ptr<TsHeaderFooterFont> CreateFrom(const TsFont& AFont) {
    return std::make_unique<TsHeaderFooterFont>(AFont);
  }
  static std::unique_ptr<TsHeaderFooterFont> CreateFrom(const TsHeaderFooterFont& AFont) {
    auto font = std::make_unique<TsHeaderFooterFont>();
    font->Assign(AFont);
    return font;
  }

  // Derived fonts copy their own fields too.
  virtual void Assign(const TsHeaderFooterFont& ASource);
  // Name, size and the styles a header can show; the colour becomes black.
  void Assign(const TsFont& ASource);

  std::string FontName;
  // The face's style as the code names it after a comma ("Regular" in
  // &"Times New Roman,Regular"); "" when it names none. Kept to be written back.
  std::string FontStyleName;
  double FontSize = 0;
  TsHeaderFooterFontStyles Style;
  TsColor Color = 0;
};

// The caller owns the fonts; the parser appends the fonts it meets.
using TsHeaderFooterFontList = std::vector<std::unique_ptr<TsHeaderFooterFont>>;
// What the parser creates for a new entry of the font list.
using TsHeaderFooterFontClass = std::unique_ptr<TsHeaderFooterFont> (*)();

class TsHeaderFooterParser {
 public:
  // Parses AText without keeping track of fonts.
  explicit TsHeaderFooterParser(const std::string& AText);
  // Parses AText; fonts not yet in AFontList are appended to it. Raises
  // ERoDadovedirad when AFontList or ADefaultFont is missing.
  TsHeaderFooterParser(const std::string& AText, TsHeaderFooterFontList* AFontList,
                       const TsHeaderFooterFont* ADefaultFont);
  virtual ~TsHeaderFooterParser() = default;
  TsHeaderFooterParser(const TsHeaderFooterParser&) = delete;
  TsHeaderFooterParser& operator=(const TsHeaderFooterParser&) = delete;

  void BuildHeaderFooter(std::string& AText) const;
  std::string BuildHeaderFooter() const {
    std::string s;
    BuildHeaderFooter(s);
    return s;
  }
  bool IsImageInSection(TsHeaderFooterSectionIndex AIndex) const;

  const TsHeaderFooterSections& Sections() const { return FSections; }
  const TsHeaderFooterSection& Section(TsHeaderFooterSectionIndex AIndex) const { return FSections[AIndex]; }
  const std::string& Text() const { return FText; }

 protected:
  // For derived parsers, which run their own Parse once their constructor has
  // set them up (a base constructor cannot call an override).
  struct TDeferParse {};
  explicit TsHeaderFooterParser(TDeferParse);
  TsHeaderFooterParser(TDeferParse, const std::string& AText, TsHeaderFooterFontList* AFontList,
                       const TsHeaderFooterFont* ADefaultFont);

  virtual int32_t FindCurrFont();
  virtual void Parse();
  virtual void UseSection(TsHeaderFooterSectionIndex AIndex);

  // Closes the pending text into an hftText element.
  void AddCurrTextElement();
  void AddElement(TsHeaderFooterToken AToken);

  std::string FText;
  size_t FCurrPos = 0;
  std::unique_ptr<TsHeaderFooterFont> FCurrFont;  // absent without fonts
  bool FWithoutFonts = true;
  TsHeaderFooterSections FSections;
  const TsHeaderFooterFont* FDefaultFont = nullptr;
  TsHeaderFooterSectionIndex FCurrSection = hfsCenter;
  TsHeaderFooterFontList* FFontList = nullptr;
  TFormatSettings FPointSeparatorSettings;
  std::string FCurrText;
  TsHeaderFooterFontClass FFontClass;

 private:
  void ScanCode();
  void ScanFontName();
  void ScanFontSize();
  void ScanFontColor();
  void ToggleStyle(TsHeaderFooterFontStyle AStyle);
};

}  // namespace celvane
