/*
 * Keeps the workbook's fonts, cell formats and number formats in lists addressed by index, and
 * maps such indices from one workbook to another. A cell format holds the index of its font and of
 * its number format, so an index must keep its meaning while a format uses it. Fonts are owned by
 * FFontList and entered a second time in FFontLookup under their attributes, so a change to one
 * has to reach the other. The built-in fonts stand at the front of the list, counted by
 * FBuiltinFontCount; SetDefaultFont and ReplaceFont alter only these in place.
 */
#include "model/dozColors.h"
#include "model/dozEnumNames.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_formats.h"
#include "model/strings/dozstrings_structure.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

// A linear search: of several equal fonts the lowest index wins, and -1 means there is none.
int32_t FindFontInList(const std::vector<std::unique_ptr<TsFont>>& AList, std::string_view AFontName,
                       float ASize, TsFontStyles AStyle, TsColor AColor, TsFontPosition APosition) {
  for (size_t i = 0; i < AList.size(); ++i)
    if (SameFontAttr(AList[i].get(), AFontName, ASize, AStyle, AColor, APosition))
      return static_cast<int32_t>(i);
  return -1;
}

int32_t FindFontInList(const TsFontArray& AList, std::string_view AFontName, float ASize, TsFontStyles AStyle,
                       TsColor AColor, TsFontPosition APosition) {
  for (size_t i = 0; i < AList.size(); ++i)
    if (SameFontAttr(AList[i], AFontName, ASize, AStyle, AColor, APosition)) return static_cast<int32_t>(i);
  return -1;
}

// ---------------------------------------------------------------- fonts

int32_t TsWorkbook::AddFont(const std::string& AFontName, float ASize, TsFontStyles AStyle, TsColor AColor,
                            TsFontPosition APosition) {
  return AddFontObject(std::make_unique<TsFont>(AFontName, ASize, AStyle, AColor, APosition));
}

// Takes ownership and returns the new index. Equal fonts are not merged here: a caller that wants
// to share one asks FindFont first, as MapFontIndex does.
int32_t TsWorkbook::AddFontObject(std::unique_ptr<TsFont> AFont) {
  // A nil entry would break every reader of the list.
  if (!AFont) return -1;
  FFontList.push_back(std::move(AFont));
  const int32_t index = GetFontCount() - 1;
  FFontLookup.Add(*FFontList.back(), index);
  return index;
}

int32_t TsWorkbook::FindFont(const std::string& AFontName, float ASize, TsFontStyles AStyle, TsColor AColor,
                             TsFontPosition APosition) const {
  return FFontLookup.Find(FFontList, AFontName, ASize, AStyle, AColor, APosition);
}

TsFont* TsWorkbook::GetFont(int32_t AIndex) const {
  return (AIndex >= 0 && AIndex < GetFontCount()) ? FFontList[AIndex].get() : nullptr;
}

std::string TsWorkbook::GetFontAsString(int32_t AIndex) const {
  return celvane::GetFontAsString(GetFont(AIndex));
}

// On an empty list this creates font 0; otherwise built-in fonts get the new name and size but
// keep their own style, colour and position.
void TsWorkbook::SetDefaultFont(const std::string& AFontName, float ASize) {
  if (FFontList.empty()) {
    AddFont(AFontName, ASize, {}, 0, fpNormal);
    return;
  }
  for (int32_t i = 0; i < FBuiltinFontCount && i < GetFontCount(); ++i) {
    if (i == 4) continue;
    TsFont* font = FFontList[i].get();
    // The entry goes while the font still has the attributes it was entered under; after the
    // change the lookup would be asked for a font it never held.
    FFontLookup.Remove(*font, i);
    font->FontName = AFontName;
    font->Size = ASize;
    FFontLookup.Add(*font, i);
  }
}

void TsWorkbook::InitFonts() {
  // Copied by value, since RemoveAllFonts destroys font 0 before the name is used again.
  const std::string name = FFontList.empty() ? std::string("Arial") : FFontList[0]->FontName;
  const float size = FFontList.empty() ? 10.0f : FFontList[0]->Size;
  RemoveAllFonts();
  SetDefaultFont(name, size);
  AddFont(name, size, {fssUnderline}, 0xFF0000, fpNormal);
  AddFont(name, size, {fssBold}, 0, fpNormal);
  AddFont(name, size, {fssItalic}, 0, fpNormal);
  // Font 0 from SetDefaultFont and the three added above take the indices 0 to 3. RemoveAllFonts
  // has reset the count, so it is set again here.
  FBuiltinFontCount = 4;
}

void TsWorkbook::RemoveAllFonts() {
  while (!FFontList.empty()) FFontList.pop_back();
  FFontLookup.Clear();
  FBuiltinFontCount = 0;
}

void TsWorkbook::ReplaceFont(int32_t AFontIndex, const std::string& AFontName, float ASize,
                             TsFontStyles AStyle, TsColor AColor, TsFontPosition APosition) {
  // Fonts past the built-in ones may be changed by nobody here: with a count of 4, index 4 is
  // ignored without a message.
  if (AFontIndex < 0 || AFontIndex >= FBuiltinFontCount || AFontIndex >= GetFontCount()) return;
  TsFont* font = FFontList[AFontIndex].get();
  FFontLookup.Remove(*font, AFontIndex);
  font->FontName = AFontName;
  font->Size = ASize;
  font->Style = AStyle;
  font->Color = AColor;
  font->Position = APosition;
  FFontLookup.Add(*font, AFontIndex);
}

std::unique_ptr<TsFont> TsWorkbook::CloneFont(int32_t AIndex) const {
  const TsFont* font = GetFont(AIndex);
  // This call must not return for a bad index, because font is dereferenced below.
  if (!font) RaiseListIndexError(AIndex);
  auto clone = std::make_unique<TsFont>();
  clone->CopyOf(*font);
  return clone;
}

// ---------------------------------------------------------------- cell formats

PsCellFormat TsWorkbook::GetPointerToCellFormat(int32_t AIndex) const {
  if (FCellFormatList->Count() == 0) throw Exception(rsNoFormatItems);
  // An index out of range falls back to format 0 instead of failing; only an empty list throws.
  if (AIndex < 0 || AIndex >= FCellFormatList->Count()) AIndex = 0;
  return FCellFormatList->GetItem(AIndex);
}

void TsWorkbook::RemoveAllCellFormats(bool AKeepDefault) {
  const int32_t keep = AKeepDefault ? 1 : 0;
  // Runs from the end, so a deletion shifts no entry still to be visited. With AKeepDefault it
  // stops at index 1, and format 0, the fallback of GetPointerToCellFormat, stays.
  for (int32_t i = FCellFormatList->Count() - 1; i >= keep; --i) FCellFormatList->Delete(i);
}

std::string TsWorkbook::GetCellFormatAsString(int32_t AIndex) const {
  const TsCellFormat& fmt = *GetPointerToCellFormat(AIndex);
  const TsUsedFormattingFields used = fmt.UsedFormattingFields;
  std::string s;
  auto part = [&s](const std::string& AText) { s += "; " + AText; };
  if (used.Contains(uffFont)) part(Format("Font%d", fmt.FontIndex));
  if (used.Contains(uffBackground)) {
    part(Format("Bg %s", GetColorName(fmt.Background.BgColor)));
    part(Format("Fg %s", GetColorName(fmt.Background.FgColor)));
    part(Format("Pattern %s", EnumName(fmt.Background.Style)));
  }
  if (used.Contains(uffHorAlign)) part("Horizontal " + EnumName(fmt.HorAlignment));
  if (used.Contains(uffVertAlign)) part("Vertical " + EnumName(fmt.VertAlignment));
  if (used.Contains(uffWordWrap)) part("Word-wrap");
  const TsNumFormatParams* params =
      used.Contains(uffNumberFormat) ? GetNumberFormat(fmt.NumberFormatIndex) : nullptr;
  if (params)
    part(Format("%s (%s)", EnumName(params->GetNumFormat()), params->GetNumFormatStr()));
  else
    part(EnumName(nfGeneral));
  if (used.Contains(uffBorder)) {
    part("Borders " + SetNames(fmt.Border, "+"));
  }
  if (used.Contains(uffBiDi)) part(EnumName(fmt.BiDiMode));
  // Cuts the separator that the first part brought along. The number format part is added in
  // either branch above, so s has at least those two characters and substr cannot throw.
  return s.substr(2);
}

// ---------------------------------------------------------------- number formats

int32_t TsWorkbook::AddNumberFormat(std::string_view AFormatStr) {
  if (AFormatStr.empty()) return -1;
  const TsNumFormatParser parser(AFormatStr, FNumFormatList->FormatSettings());
  // Taken before the format is added: a format already in the list leaves the count as it is, and
  // the message below is not repeated for it.
  const int32_t count = FNumFormatList->Count();
  const int32_t index = FNumFormatList->AddFormat(parser.Sections());
  // Once per format of the workbook, its start alone: the text may be as long as a file likes.
  if (parser.SectionsIgnored() && FNumFormatList->Count() > count) {
    // A text of 41 characters is shown as its first 40 and three dots, one of 40 in full.
    constexpr int64_t MaxShown = 40;
    const std::string shown(AFormatStr);
    AddErrorMsgFmt(rsNumFormatSectionsIgnored,
                   UTF8Length(shown) > MaxShown ? UTF8Copy(shown, 1, MaxShown) + "..." : shown);
  }
  return index;
}

// Reuses an equal font of the target book, so that mapping many formats does not pile up copies.
// An index the source book does not know is returned unchanged.
int32_t MapFontIndex(int32_t AFontIndex, const TsWorkbook* AFromBook, TsWorkbook* AToBook) {
  const TsFont* font = AFromBook->GetFont(AFontIndex);
  if (!font) return AFontIndex;
  const int32_t idx = AToBook->FindFont(font->FontName, font->Size, font->Style, font->Color, font->Position);
  return idx >= 0 ? idx
                  : AToBook->AddFont(font->FontName, font->Size, font->Style, font->Color, font->Position);
}

// The font and number format indices count within one book's lists, so they are translated by
// content; the other fields are copied as they are.
TsCellFormat MapCellFormat(const TsCellFormat& AFormat, const TsWorkbook* AFromBook, TsWorkbook* AToBook) {
  TsCellFormat fmt = AFormat;
  if (fmt.UsedFormattingFields.Contains(uffFont))
    fmt.FontIndex = MapFontIndex(fmt.FontIndex, AFromBook, AToBook);
  if (fmt.UsedFormattingFields.Contains(uffNumberFormat)) {
    if (const TsNumFormatParams* params = AFromBook->GetNumberFormat(fmt.NumberFormatIndex))
      fmt.NumberFormatIndex = AToBook->AddNumberFormat(params->GetNumFormatStr());
  }
  return fmt;
}

}  // namespace celvane
