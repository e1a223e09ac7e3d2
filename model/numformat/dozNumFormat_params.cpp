// The shared parameter objects of parsed number formats, their editing, and
// the workbook's list of distinct formats.
#include <cstring>

#include "model/numformat/dozNumFormat.h"
#include "model/numformat/dozNumFormatKinds.h"

namespace celvane {

namespace {

// Colours keep red in the low byte, as the parser's colour table does, so blue would be 0xFF0000.
constexpr TsColor RedColor = 0x0000FF;

// Compares the value fields that count for the element's kind and ignores the rest. The caller has
// already found both tokens equal, so the kind is taken from A alone. NumFormatSectionsKey picks
// fields by the same rules; a kind treated differently in the two places would let equal formats
// be listed twice or different ones share a key.
bool SameElementValue(const TsNumFormatElement& A, const TsNumFormatElement& B) {
  const auto kind = A.Token;
  if (nfkTextValueKinds.Contains(kind)) return A.TextValue == B.TextValue;
  switch (kind) {
    case nekCondition:
      // The operator is part of a condition: "[<100]" and "[>100]" differ.
      return A.FloatValue == B.FloatValue && A.TextValue == B.TextValue;
    case nekConditionExtra:
      return A.FloatValue == B.FloatValue;
    case nekGeneral:
    case nekDenFixed:
      return true;
    default:
      return A.IntValue == B.IntValue;
  }
}

// The sizes are compared first, because the loop below indexes both element lists with one
// counter. Kind takes no part in the comparison, nor in the key.
bool SameSection(const TsNumFormatSection& A, const TsNumFormatSection& B) {
  if (A.Elements.size() != B.Elements.size() || A.NumFormat != B.NumFormat || A.Decimals != B.Decimals ||
      A.FracInt != B.FracInt || A.FracNumerator != B.FracNumerator ||
      A.FracDenominator != B.FracDenominator || A.CurrencySymbol != B.CurrencySymbol || A.Color != B.Color)
    return false;
  for (size_t i = 0; i < A.Elements.size(); ++i) {
    if (A.Elements[i].Token != B.Elements[i].Token) return false;
    if (!SameElementValue(A.Elements[i], B.Elements[i])) return false;
  }
  return true;
}

// Adds the raw bytes of the value without a separator; each type has a fixed width, so none is
// needed. The result follows the byte order of the machine, which suits a lookup in memory but not
// a stored or exchanged key.
template <typename T>
void AppendBytes(std::string& AKey, T AValue) {
  char buf[sizeof(T)];
  std::memcpy(buf, &AValue, sizeof(T));
  AKey.append(buf, sizeof(T));
}

// The length goes first, so that neighbouring texts cannot run together: "ab" then "c" and "a"
// then "bc" give different keys.
void AppendText(std::string& AKey, const std::string& AText) {
  AppendBytes(AKey, static_cast<uint64_t>(AText.size()));
  AKey += AText;
}

// Zero and negative zero compare equal but differ in their bytes, so both are written as 0.0.
void AppendFloat(std::string& AKey, double AValue) {
  AppendBytes(AKey, AValue == 0 ? 0.0 : AValue);
}

}  // namespace

bool SameNumFormatSections(const TsNumFormatSections& A, const TsNumFormatSections& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (!SameSection(A[i], B[i])) return false;
  return true;
}

// Builds a byte string that is equal for section lists that SameNumFormatSections calls equal, so
// that the list can find a format by one map lookup. The result holds binary data with zero bytes
// in it and must be handled by its size, not as a C string.
std::string NumFormatSectionsKey(const TsNumFormatSections& ASections) {
  std::string key;
  for (const auto& s : ASections) {
    AppendBytes(key, static_cast<uint8_t>(s.NumFormat));
    AppendBytes(key, s.Decimals);
    AppendBytes(key, s.FracInt);
    AppendBytes(key, s.FracNumerator);
    AppendBytes(key, s.FracDenominator);
    AppendBytes(key, s.Color);
    AppendText(key, s.CurrencySymbol);
    // The count marks where the elements end, so the bytes of a last element cannot be taken for
    // the start of the next section.
    AppendBytes(key, static_cast<uint64_t>(s.Elements.size()));
    for (const auto& e : s.Elements) {
      AppendBytes(key, static_cast<uint32_t>(e.Token));
      if (nfkTextValueKinds.Contains(e.Token)) {
        AppendText(key, e.TextValue);
      } else if (e.Token == nekCondition) {
        AppendFloat(key, e.FloatValue);
        AppendText(key, e.TextValue);
      } else if (e.Token == nekConditionExtra) {
        AppendFloat(key, e.FloatValue);
      } else if (e.Token != nekGeneral && e.Token != nekDenFixed) {
        AppendBytes(key, e.IntValue);
      }
    }
  }
  return key;
}

// ------------------------------------------------------------- parameters

TsNumberFormat TsNumFormatParams::GetNumFormat() const {
  const auto& s = Sections;
  switch (s.size()) {
    case 0:
      return nfGeneral;
    case 1:
      return s[0].NumFormat;
    case 2:
      return s[0].NumFormat == s[1].NumFormat && IsCurrencyFormat(s[0].NumFormat) ? s[0].NumFormat : nfCustom;
    case 3:
      return s[0].NumFormat == s[1].NumFormat && s[1].NumFormat == s[2].NumFormat &&
                     IsCurrencyFormat(s[0].NumFormat)
                 ? s[0].NumFormat
                 : nfCustom;
    default:
      return nfCustom;
  }
}

std::string TsNumFormatParams::GetNumFormatStr() const {
  std::string result;
  for (size_t i = 0; i < Sections.size(); ++i) {
    if (i > 0) result += ';';
    result += GetSectionFormatString(Sections[i], AllowLocalizedAMPM);
  }
  return result;
}

bool TsNumFormatParams::SectionsEqual(const TsNumFormatSections& ASections) const {
  return SameNumFormatSections(Sections, ASections);
}

// The symbol is held twice, in the section and in its nekCurrency elements, and both are changed
// together so that the format text agrees with the section. Sections without the nsfCurrency flag
// stay as they are.
void TsNumFormatParams::SetCurrSymbol(const std::string& ASymbol) {
  for (auto& s : Sections) {
    if (!s.Kind.Contains(nsfCurrency)) continue;
    s.CurrencySymbol = ASymbol;
    for (auto& e : s.Elements)
      if (e.Token == nekCurrency) e.TextValue = ASymbol;
  }
}

// Works on sections that already have a nekDecZero element; it adds no decimals to a section
// without one, whose Decimals then also stays unchanged. With ADecimals 3, "0.00##" keeps its zero
// run, now 3 long, and loses the optional run, giving "0.000".
void TsNumFormatParams::SetDecimals(uint8_t ADecimals) {
  for (auto& s : Sections) {
    if (s.Kind.Contains(nsfFraction) || s.Kind.Contains(nsfDate) || s.Kind.Contains(nsfTime)) continue;
    bool changed = false;
    // Walks backwards so that erasing an element does not shift the ones still to be visited. The
    // index is signed, so an empty section ends the loop at once.
    for (auto j = static_cast<int64_t>(s.Elements.size()) - 1; j >= 0; --j) {
      auto& e = s.Elements[j];
      if (e.Token == nekDecZero) {
        e.IntValue = ADecimals;
        changed = true;
      } else if (e.Token == nekDecOptional || e.Token == nekDecSpace) {
        s.Elements.erase(s.Elements.begin() + j);
      }
    }
    if (changed) s.Decimals = ADecimals;
  }
}

// Switching off removes the colour of the second section but keeps the section itself, so a format
// that was given a negative section here does not go back to one section.
void TsNumFormatParams::SetNegativeRed(bool AEnable) {
  if (!AEnable) {
    if (Sections.size() < 2) return;
    auto& s = Sections[1];
    s.Kind -= nsfColor;
    s.Color = 0;
    std::erase_if(s.Elements, [](const TsNumFormatElement& e) { return e.Token == nekColor; });
    return;
  }
  if (Sections.empty()) return;
  if (Sections.size() == 1) {
    // A single section serves negative numbers too, with an automatic sign. Once they have a
    // section of their own the sign must be written out, so the copy gets an explicit minus after
    // its colour: "0.00" becomes "0.00" and a red "-0.00".
    TsNumFormatSection negative = Sections[0];
    TsNumFormatElement color;
    color.Token = nekColor;
    color.IntValue = static_cast<int32_t>(RedColor);
    TsNumFormatElement minus;
    minus.Token = nekSign;
    minus.TextValue = "-";
    negative.Elements.insert(negative.Elements.begin(), {color, minus});
    Sections.push_back(std::move(negative));
  } else {
    auto& s = Sections[1];
    // The Kind flag decides whether a colour element has to be inserted; its value is filled in by
    // the loop below, which also recolours an existing one.
    if (!s.Kind.Contains(nsfColor)) {
      TsNumFormatElement color;
      color.Token = nekColor;
      s.Elements.insert(s.Elements.begin(), color);
    }
    for (auto& e : s.Elements)
      if (e.Token == nekColor) e.IntValue = static_cast<int32_t>(RedColor);
  }
  Sections[1].Kind += nsfColor;
  Sections[1].Color = RedColor;
}

// Enabling leaves one integer element per section, the last one, and turns it into nekIntGrouped;
// earlier integer elements are erased. Disabling turns the last grouped element back into a plain
// run.
void TsNumFormatParams::SetThousandSep(bool AEnable) {
  for (auto& s : Sections) {
    auto& elements = s.Elements;
    if (AEnable) {
      bool found = false;
      for (auto j = static_cast<int64_t>(elements.size()) - 1; j >= 0; --j) {
        if (!nfkIntKinds.Contains(elements[j].Token)) continue;
        if (found) {
          elements.erase(elements.begin() + j);
        } else {
          elements[j].Token = nekIntGrouped;
          s.Kind += nsfThousands;
          found = true;
        }
      }
    } else {
      for (auto j = static_cast<int64_t>(elements.size()) - 1; j >= 0; --j) {
        auto& e = elements[j];
        if (e.Token != nekIntGrouped) continue;
        // "#,###" has no zero to keep; it becomes "#" rather than no digit at all.
        if (e.IntValue == 0) {
          e.Token = nekIntOptional;
          e.IntValue = 1;
        } else {
          e.Token = nekIntZero;
        }
        s.Kind -= nsfThousands;
        break;
      }
    }
  }
}

void TsNumFormatParams::RemoveElement(int32_t ASectionIndex, int32_t AElementIndex) {
  if (ASectionIndex < 0 || ASectionIndex >= static_cast<int32_t>(Sections.size())) return;
  auto& elements = Sections[ASectionIndex].Elements;
  if (AElementIndex < 0 || AElementIndex >= static_cast<int32_t>(elements.size())) return;
  elements.erase(elements.begin() + AElementIndex);
}

// An index equal to the element count is accepted and appends. The new element has only its kind
// set, and neither Kind nor the other section fields are adjusted.
void TsNumFormatParams::InsertElementAt(int32_t ASectionIndex, int32_t AElementIndex,
                                        TsNumFormatElementKind AKind) {
  if (ASectionIndex < 0 || ASectionIndex >= static_cast<int32_t>(Sections.size())) return;
  auto& elements = Sections[ASectionIndex].Elements;
  if (AElementIndex < 0 || AElementIndex > static_cast<int32_t>(elements.size())) return;
  TsNumFormatElement e;
  e.Token = AKind;
  elements.insert(elements.begin() + AElementIndex, std::move(e));
}

int32_t ParamsOfNumFormatStr(std::string_view AFormatString, const TFormatSettings& AFormatSettings,
                             TsNumFormatParams& AParams) {
  // "General" is passed on as an empty text, for which Parse sets nfGeneral itself. The comparison
  // is exact, so other spellings are read letter by letter.
  const TsNumFormatParser parser(AFormatString == "General" ? std::string_view() : AFormatString,
                                 AFormatSettings);
  AParams.Sections = parser.Sections();
  return parser.Status();
}

// The parser's status is dropped, so a caller that must know whether the text was valid has to use
// ParamsOfNumFormatStr.
std::unique_ptr<TsNumFormatParams> CreateNumFormatParams(std::string_view AFormatString,
                                                         const TFormatSettings& AFormatSettings) {
  auto params = std::make_unique<TsNumFormatParams>();
  ParamsOfNumFormatStr(AFormatString, AFormatSettings, *params);
  return params;
}

// ------------------------------------------------------------------- list

TsNumFormatList::TsNumFormatList(const TFormatSettings& AFormatSettings, bool AOwnsData)
    : FOwnsData(AOwnsData), FFormatSettings(AFormatSettings) {}

TsNumFormatList::~TsNumFormatList() {
  Clear();
}

std::unique_ptr<TsNumFormatParams> TsNumFormatList::NewNumFormatParams() const {
  return std::make_unique<TsNumFormatParams>();
}

// Returns the index of an equal format if there is one, otherwise appends a copy. FItems and FKeys
// run in parallel, and FIndex maps a key to its position, so all three must change together.
int32_t TsNumFormatList::AddFormat(const TsNumFormatSections& ASections) {
  std::string key = NumFormatSectionsKey(ASections);
  const int32_t found = FindKey(key, ASections);
  if (found >= 0) return found;
  auto item = NewNumFormatParams();
  item->Sections = ASections;
  const int32_t index = Count();
  FItems.push_back(std::move(item));
  FIndex.emplace(key, index);
  FKeys.push_back(std::move(key));
  return index;
}

int32_t TsNumFormatList::AddFormat(std::string_view AFormatStr) {
  const TsNumFormatParser parser(AFormatStr, FFormatSettings);
  return AddFormat(parser.Sections());
}

int32_t TsNumFormatList::Find(const TsNumFormatSections& ASections) const {
  return FindKey(NumFormatSectionsKey(ASections), ASections);
}

// A key hit is checked against the item itself, because callers can edit an item through Items()
// without the list noticing. The second attempt runs on fresh keys, and the loop limit rules out
// endless rebuilding.
int32_t TsNumFormatList::FindKey(const std::string& AKey, const TsNumFormatSections& ASections) const {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto it = FIndex.find(AKey);
    if (it == FIndex.end()) return -1;
    const int32_t index = it->second;
    if (index < Count() && FItems[index]->SectionsEqual(ASections)) return index;
    // An item was changed after it was added: take the keys afresh once.
    Reindex();
  }
  return -1;
}

void TsNumFormatList::Reindex() const {
  FIndex.clear();
  for (int32_t i = 0; i < Count(); ++i) {
    FKeys[i] = NumFormatSectionsKey(FItems[i]->Sections);
    // emplace keeps an entry that is already there, so if edits have made two items equal, the
    // lower index is found.
    FIndex.emplace(FKeys[i], i);
  }
}

// The list keeps ownership. The pointer survives later additions, but not the deletion of its item
// or Clear().
TsNumFormatParams* TsNumFormatList::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return nullptr;
  return FItems[AIndex].get();
}

void TsNumFormatList::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  FItems.erase(FItems.begin() + AIndex);
  FKeys.erase(FKeys.begin() + AIndex);
  // Every item after the deleted one has moved down by one, so the positions in FIndex are stale
  // until rebuilt; indexes held by callers shift in the same way.
  Reindex();
}

void TsNumFormatList::Clear() {
  while (!FItems.empty()) FItems.pop_back();
  FKeys.clear();
  FIndex.clear();
}

}  // namespace celvane
