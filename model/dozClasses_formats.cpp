#include "model/dozClasses.h"
#include "runtime/Format.h"

namespace celvane {

bool SameCellFormat(const TsCellFormat& ACandidate, const TsCellFormat& AWanted) {
  const TsUsedFormattingFields used = AWanted.UsedFormattingFields;
  if (!(ACandidate.UsedFormattingFields == used)) return false;
  if (used.Contains(uffFont) && ACandidate.FontIndex != AWanted.FontIndex) return false;
  if (used.Contains(uffTextRotation) && ACandidate.TextRotation != AWanted.TextRotation) return false;
  if (used.Contains(uffHorAlign) && ACandidate.HorAlignment != AWanted.HorAlignment) return false;
  if (used.Contains(uffVertAlign) && ACandidate.VertAlignment != AWanted.VertAlignment) return false;
  if (used.Contains(uffBorder) && !(ACandidate.Border == AWanted.Border)) return false;
  if (used.Contains(uffBackground)) {
    const TsFillPattern& a = ACandidate.Background;
    const TsFillPattern& b = AWanted.Background;
    if (a.Style != b.Style || a.BgColor != b.BgColor || a.FgColor != b.FgColor) return false;
  }
  if (used.Contains(uffNumberFormat)) {
    if (ACandidate.NumberFormatIndex != AWanted.NumberFormatIndex ||
        ACandidate.NumberFormat != AWanted.NumberFormat ||
        ACandidate.NumberFormatStr != AWanted.NumberFormatStr)
      return false;
  }
  if (used.Contains(uffBiDi) && ACandidate.BiDiMode != AWanted.BiDiMode) return false;
  for (size_t i = 0; i < ACandidate.BorderStyles.size(); ++i) {
    if (ACandidate.BorderStyles[i].LineStyle != AWanted.BorderStyles[i].LineStyle ||
        ACandidate.BorderStyles[i].Color != AWanted.BorderStyles[i].Color)
      return false;
  }
  return ACandidate.Protection == AWanted.Protection;
}

TsCellFormatList::TsCellFormatList(bool AAllowDuplicates) : FAllowDuplicates(AAllowDuplicates) {}

int32_t TsCellFormatList::Add(const TsCellFormat& AFormat) {
  if (!FAllowDuplicates) {
    const int32_t i = FindIndexOfFormat(AFormat);
    if (i >= 0) return i;
  }
  FItems.push_back(std::make_unique<TsCellFormat>(AFormat));
  return Count() - 1;
}

void TsCellFormatList::Delete(int32_t AIndex) {
  GetItem(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

void TsCellFormatList::Clear() {
  while (!FItems.empty()) FItems.pop_back();
}

PsCellFormat TsCellFormatList::GetItem(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[AIndex].get();
}

int32_t TsCellFormatList::FindIndexOfID(int32_t AID) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[i]->ID == AID) return i;
  return -1;
}

int32_t TsCellFormatList::FindIndexOfName(const std::string& AName) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[i]->Name == AName) return i;
  return -1;
}

int32_t TsCellFormatList::FindIndexOfFormat(const TsCellFormat& AFormat) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (SameCellFormat(*FItems[i], AFormat)) return i;
  return -1;
}

}  // namespace celvane
