#include "model/dozUtils.h"
#include "model/dozstrings_structure.h"
#include "model/roDadovedirad.h"

namespace celvane {

// ---------------------------------------------------------------- fonts

int32_t TsWorkbook::AddFont(const std::string& AFontName, float ASize, TsFontStyles AStyle, TsColor AColor,
                            TsFontPosition APosition) {
  return AddFontObject(std::make_unique<TsFont>(AFontName, ASize, AStyle, AColor, APosition));
}

int32_t TsWorkbook::AddFontObject(std::unique_ptr<TsFont> AFont) {
  FFontList.push_back(std::move(AFont));
  return GetFontCount() - 1;
}

int32_t TsWorkbook::FindFont(const std::string& AFontName, float ASize, TsFontStyles AStyle, TsColor AColor,
                             TsFontPosition APosition) const {
  for (int32_t i = 0; i < GetFontCount(); ++i)
    if (SameFontAttr(FFontList[i].get(), AFontName, ASize, AStyle, AColor, APosition)) return i;
  return -1;
}

TsFont* TsWorkbook::GetFont(int32_t AIndex) const {
  return (AIndex >= 0 && AIndex < GetFontCount()) ? FFontList[AIndex].get() : nullptr;
}

void TsWorkbook::SetDefaultFont(const std::string& AFontName, float ASize) {
  if (FFontList.empty()) {
    AddFont(AFontName, ASize, {}, 0, fpNormal);
    return;
  }
  for (int32_t i = 0; i < FBuiltinFontCount && i < GetFontCount(); ++i) {
    if (i == 4) continue;
    FFontList[i]->FontName = AFontName;
    FFontList[i]->Size = ASize;
  }
}

void TsWorkbook::InitFonts() {
  const std::string name = FFontList.empty() ? std::string("Arial") : FFontList[0]->FontName;
  const float size = FFontList.empty() ? 10.0f : FFontList[0]->Size;
  RemoveAllFonts();
  SetDefaultFont(name, size);
  AddFont(name, size, {fssUnderline}, 0xFF0000, fpNormal);
  AddFont(name, size, {fssBold}, 0, fpNormal);
  AddFont(name, size, {fssItalic}, 0, fpNormal);
  FBuiltinFontCount = 4;
}

void TsWorkbook::RemoveAllFonts() {
  while (!FFontList.empty()) FFontList.pop_back();
  FBuiltinFontCount = 0;
}

void TsWorkbook::ReplaceFont(int32_t AFontIndex, const std::string& AFontName, float ASize,
                             TsFontStyles AStyle, TsColor AColor, TsFontPosition APosition) {
  if (AFontIndex < 0 || AFontIndex >= FBuiltinFontCount || AFontIndex >= GetFontCount()) return;
  TsFont* font = FFontList[AFontIndex].get();
  font->FontName = AFontName;
  font->Size = ASize;
  font->Style = AStyle;
  font->Color = AColor;
  font->Position = APosition;
}

std::unique_ptr<TsFont> TsWorkbook::CloneFont(int32_t AIndex) const {
  const TsFont* font = GetFont(AIndex);
  if (!font) RaiseListIndexError(AIndex);
  auto clone = std::make_unique<TsFont>();
  clone->CopyOf(*font);
  return clone;
}

// ---------------------------------------------------------------- cell formats

PsCellFormat TsWorkbook::GetPointerToCellFormat(int32_t AIndex) const {
  if (FCellFormatList->Count() == 0) throw Exception(rsNoFormatItems);
  if (AIndex < 0 || AIndex >= FCellFormatList->Count()) AIndex = 0;
  return FCellFormatList->GetItem(AIndex);
}

void TsWorkbook::RemoveAllCellFormats(bool AKeepDefault) {
  const int32_t keep = AKeepDefault ? 1 : 0;
  for (int32_t i = FCellFormatList->Count() - 1; i >= keep; --i) FCellFormatList->Delete(i);
}

// ---------------------------------------------------------------- number formats

int32_t TsWorkbook::AddNumberFormat(std::string_view AFormatStr) {
  if (AFormatStr.empty()) return -1;
  return FNumFormatList->AddFormat(AFormatStr);
}

}  // namespace celvane
