#pragma once
// HTML-formatted text and rich text: character references, the attributes of
// one tag, inline HTML to a plain text with font runs, and back.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/dozTypes.h"
#include "model/html/dozHTMLTokenizer.h"

namespace celvane {

// --------------------------------------------------------- character references

struct TsHTMLEntity {
  std::string_view Name;  // without "&" and ";"
  std::string_view Text;  // UTF-8
  uint16_t Code;
};
extern const std::array<TsHTMLEntity, 251> HTMLEntities;

// AText starts just after an "&". True when it starts with a reference to a row
// of the table, named (case-sensitive) or numeric ("#954;", "#x3BA;", "#X3ba;",
// leading zeros allowed); ALength is then the number of bytes up to and
// including the ";".
bool IsHTMLEntity(std::string_view AText, TsHTMLEntity& AEntity, size_t& ALength);
// As IsHTMLEntity, but any numeric reference counts: one of the table gives the
// row's text, any other its code point (U+FFFD for none). Appends to ADest.
bool DecodeHTMLReference(std::string_view AText, std::string& ADest, size_t& ALength);

std::string DecodeHTMLEntities(std::string_view AText);
// Runs of blanks become one blank, white space at either end at most one blank
// (tabs and line breaks inside stay); references decoded.
std::string CleanHTMLString(std::string_view AText);

// --------------------------------------------------------------- tag attributes

struct TsHTMLAttr {
  TsHTMLAttr(std::string AName, std::string AValue) : Name(std::move(AName)), Value(std::move(AValue)) {}
  std::string Name;  // lower case
  std::string Value;
};

class TsHTMLAttrList {
 public:
  // AHTML is one whole tag ("<td class=x>"); raises ERoDadovedirad when it does
  // not start with "<". CSS properties of a "style" attribute are appended too.
  void Parse(std::string_view AHTML);
  void ParseStyle(std::string_view AStyle);
  int32_t IndexOfName(std::string_view AName) const;
  const TsHTMLAttr& GetItem(int32_t AIndex) const { return FItems.at(static_cast<size_t>(AIndex)); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<TsHTMLAttr> FItems;
};

// ------------------------------------------------------------------ font source

// What the conversions need of the workbook's font list. The signatures are the
// workbook's own, so that the workbook can implement this directly.
class IsHTMLFontSource {
 public:
  virtual ~IsHTMLFontSource() = default;
  // Index of the first equal font, or -1.
  virtual int32_t FindFont(const std::string& AFontName, float ASize, TsFontStyles AStyle, TsColor AColor,
                           TsFontPosition APosition) const = 0;
  virtual int32_t AddFontObject(std::unique_ptr<TsFont> AFont) = 0;
  // nullptr for an index outside the list; font 0 is the default font.
  virtual TsFont* GetFont(int32_t AIndex) const = 0;
};

// ----------------------------------------------------------- HTML to rich text

// The font indexes of the open tags, the innermost on top.
class TsIntegerStack {
 public:
  void Push(int32_t AValue) { FValues.push_back(AValue); }
  // -1 when the stack is empty.
  int32_t Pop() {
    if (FValues.empty()) return -1;
    const int32_t v = FValues.back();
    FValues.pop_back();
    return v;
  }
  int32_t Count() const { return static_cast<int32_t>(FValues.size()); }

 private:
  std::vector<int32_t> FValues;
};

class TsHTMLAnalyzer : public THTMLTokenizer {
 public:
  // Raises ERoDadovedirad when AWorkbook or AFont is missing.
  TsHTMLAnalyzer(IsHTMLFontSource* AWorkbook, const TsFont* AFont, std::string AText);

  const std::string& PlainText() const { return FPlainText; }
  const TsRichTextParams& RichTextParams() const { return FRichTextParams; }
  bool PreserveSpaces = false;
  std::string AttrPrefix;

 private:
  void TagFoundHandler(std::string_view ANoCaseTag, std::string_view AActualTag);
  void TextFoundHandler(std::string_view AText);
  int32_t AddFont(const TsFont& AFont);
  void AddRichTextParam(const TsFont& AFont, int32_t AExtraIndex);
  void OpenFormat(void (*AChange)(TsFont&, int32_t), int32_t AArg);
  void PopFont();
  void ProcessFontStyle(TsFont& AFont);
  void AppendPlain(std::string_view AText);

  IsHTMLFontSource* FWorkbook;
  std::string FPlainText;
  int64_t FPlainTextChars = 0;
  TsRichTextParams FRichTextParams;
  TsHTMLAttrList FAttrList;
  TsIntegerStack FFontStack;
  TsFont FCurrFont;
  bool FTagHandled = false;
};

// The font attributes of one tag applied to AFont: "font-family" or "face",
// "font-size" or "size" (relative sizes count from ABaseSize), "font-style",
// "font-weight", "text-decoration" and "color", each name after APrefix. A
// size that is no valid length raises the error of HTMLLengthStrToPts.
void ApplyHTMLFontAttributes(const TsHTMLAttrList& AAttrs, std::string_view APrefix, double ABaseSize,
                             TsFont& AFont);

// A run opened at the very end of the text is dropped; when the text has no
// plain text at all (an empty B element), APlainText is AHTMLText without runs.
// A FONT size that is no valid length raises the error of HTMLLengthStrToPts.
void HTMLToRichText(IsHTMLFontSource* AWorkbook, const TsFont* AFont, std::string_view AHTMLText,
                    std::string& APlainText, TsRichTextParams& ARichTextParams,
                    std::string_view APrefix = "");
// For text a user typed, which must never raise: false for a FONT size that is
// no valid length, and APlainText is AHTMLText as typed, without runs. Fonts
// registered before the failure stay in the list.
bool TryHTMLToRichText(IsHTMLFontSource* AWorkbook, const TsFont* AFont, std::string_view AHTMLText,
                       std::string& APlainText, TsRichTextParams& ARichTextParams,
                       std::string_view APrefix = "");

// ----------------------------------------------------------- rich text to HTML

class TsHTMLComposer {
 public:
  // ATagCase: 0 lower case, 1 upper case, 2 lower case with a capital first letter.
  TsHTMLComposer(const IsHTMLFontSource* AWorkbook, const TsFont* AFont, std::string_view APrefix,
                 int32_t ATagCase);
  void Exec(std::string& AHTML, std::string_view AText, const TsRichTextParams& ARichTextParams);

 private:
  std::string FixTagCase(std::string_view ATag) const;
  void GetFontsFromParams(std::vector<const TsFont*>& AFonts) const;
  // Run AIndex; -1 the text before the first run, past the last run empty.
  std::string_view GetTextOfRun(int32_t AIndex) const;
  void AppendRun(std::string& AHTML, const TsFont* AFont, std::string_view AText) const;

  const IsHTMLFontSource* FWorkbook;
  const TsFont* FBaseFont;
  std::string_view FText;
  TsRichTextParams FRichTextParams;
  std::vector<size_t> FCharOffsets;  // byte offset of every character of FText, then its size
  std::string FPrefix;
  int32_t FTagCase;
};

// Texts are escaped (& < > in text, & " in attribute values); run positions
// count the characters of the unescaped text.
void RichTextToHTML(const IsHTMLFontSource* AWorkbook, const TsFont* AFont, std::string_view AText,
                    const TsRichTextParams& ARichTextParams, std::string& AHTMLText,
                    std::string_view APrefix = "", int32_t ATagCase = 0);

}  // namespace celvane
