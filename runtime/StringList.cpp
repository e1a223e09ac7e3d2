/*
 * Keeps an ordered list of texts, each paired with an untyped pointer, and computes the delimited,
 * name=value and line views from the entries on demand. FItems and FObjects run in parallel, so a
 * change of position in one has to be made in the other. The setters of the delimited and line
 * views clear the list and feed their pieces through Add, so sorting and the duplicate rule apply
 * to them too. Name lookups in long lists use a hash index, which has to be dropped when entries
 * move, vanish or change their name.
 */
#include "runtime/StringList.h"

#include <algorithm>
#include <numeric>

#include "runtime/AsciiChars.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"
#include "runtime/Streams.h"

namespace celvane {

namespace {

// Doubling the inner quotes lets SplitDelimited tell them from the closing one: with a double
// quote as AQuote, a"b becomes "a""b".
std::string QuotePiece(const std::string& APiece, char AQuote) {
  std::string result(1, AQuote);
  for (char c : APiece) {
    result += c;
    if (c == AQuote) result += c;
  }
  result += AQuote;
  return result;
}

// An empty piece needs no quotes here, since two delimiters in a row already read back as an empty
// item.
bool NeedsQuotes(const std::string& APiece, char ADelimiter, char AQuote, bool AStrict) {
  for (char c : APiece)
    if (c == '\0' || c == AQuote || c == ADelimiter || (!AStrict && IsAsciiBlank(c))) return true;
  return false;
}

std::string JoinDelimited(const std::vector<std::string>& AItems, char ADelimiter, char AQuote,
                          bool AStrict) {
  // One empty item must still read back as one item.
  if (AItems.size() == 1 && AItems[0].empty()) return std::string(2, AQuote);
  std::string result;
  for (size_t i = 0; i < AItems.size(); ++i) {
    if (i > 0) result += ADelimiter;
    if (NeedsQuotes(AItems[i], ADelimiter, AQuote, AStrict))
      result += QuotePiece(AItems[i], AQuote);
    else
      result += AItems[i];
  }
  return result;
}

// The reading rules of the classic run-time: a piece is either quoted (doubled
// quotes inside stand for one) or runs up to the delimiter (and, when not
// strict, up to a blank or control character). Every step consumes at least
// one character or ends the loop, so hostile text cannot make it spin.
std::vector<std::string> SplitDelimited(const std::string& AText, char ADelimiter, char AQuote,
                                        bool AStrict) {
  std::vector<std::string> result;
  const size_t len = AText.size();
  // Blanks around a piece are dropped only when not strict; in strict mode they belong to the
  // piece.
  auto skipBlanks = [&](size_t& i) {
    if (!AStrict)
      while (i < len && IsAsciiBlank(AText[i])) ++i;
  };
  size_t i = 0;
  bool notFirst = false;
  while (i < len) {
    // The first pass must not step over a delimiter, because a leading one marks an empty first
    // piece: ",a" gives an empty piece and then "a".
    if (notFirst && AText[i] == ADelimiter) ++i;
    skipBlanks(i);
    if (i < len) {
      if (AText[i] == AQuote) {
        std::string piece;
        size_t j = i + 1;
        while (j < len) {
          if (AText[j] == AQuote) {
            if (j + 1 < len && AText[j + 1] == AQuote) {
              piece += AQuote;
              j += 2;
              continue;
            }
            break;
          }
          piece += AText[j++];
        }
        result.push_back(std::move(piece));
        // Steps past the closing quote. If the quote is never closed, the piece is the rest of the
        // text and i becomes len + 1, which the i < len tests allow for.
        i = j + 1;
      } else {
        size_t j = i;
        while (j < len && AText[j] != ADelimiter && (AStrict || !IsAsciiBlank(AText[j]))) ++j;
        result.push_back(AText.substr(i, j - i));
        i = j;
      }
    } else if (notFirst) {
      // A delimiter at the very end stands for an empty last piece, so "a," gives "a" and an empty
      // item.
      result.emplace_back();
    }
    skipBlanks(i);
    notFirst = true;
  }
  return result;
}

// Below this many entries a search is cheaper than an index.
constexpr int32_t kIndexedNames = 64;

}  // namespace

// Keys are folded alike when stored and when looked up; otherwise the hash lookup would miss names
// that differ only in case.
std::string TStringList::FoldName(std::string_view AName) const {
  return FCaseSensitive ? std::string(AName) : LowerCase(AName);
}

// Cuts at the first separator, so a=b=c is keyed under a. AKey is left untouched when the result
// is false.
bool TStringList::NameKey(const std::string& AEntry, std::string& AKey) const {
  const size_t at = AEntry.find(FNameValueSeparator);
  if (at == std::string::npos) return false;
  AKey = FoldName(std::string_view(AEntry).substr(0, at));
  return true;
}

// Must run after the entry is in FItems, since AIndex is compared with the new Count. An append
// moves no other entry and can extend the index; an insertion further up shifts the positions
// stored for later entries.
void TStringList::NameIndexAppended(int32_t AIndex) {
  if (!FNameIndex.Built) return;
  if (AIndex != Count() - 1) {
    FNameIndex.Drop();
    return;
  }
  std::string key;
  // emplace leaves an existing key alone, so the first of several entries with one name stays the
  // one found.
  if (NameKey(FItems[static_cast<size_t>(AIndex)], key)) FNameIndex.Map.emplace(std::move(key), AIndex);
}

// Has to run before the casts to size_t, which would turn a negative index into a huge one.
void TStringList::CheckIndex(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
}

const std::string& TStringList::Strings(int32_t AIndex) const {
  CheckIndex(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

void TStringList::SetStrings(int32_t AIndex, const std::string& AValue) {
  CheckIndex(AIndex);
  std::string& item = FItems[static_cast<size_t>(AIndex)];
  if (FNameIndex.Built) {
    std::string oldKey, newKey;
    const bool oldName = NameKey(item, oldKey);
    // The index survives when the folded name stays the same or neither text has a name. A rename
    // drops it whole, because a later entry with the old name may now be the first.
    if (oldName != NameKey(AValue, newKey) || oldKey != newKey) FNameIndex.Drop();
  }
  item = AValue;
}

// In a sorted list Find sets index to the first entry not less than AText, so an accepted
// duplicate lands before its equals. dupIgnore returns the existing entry's index and does not
// store AObject; dupError raises before anything has changed.
int32_t TStringList::Add(const std::string& AText, void* AObject) {
  int32_t index = Count();
  if (FSorted) {
    if (Find(AText, index)) {
      if (FDuplicates == dupIgnore) return index;
      if (FDuplicates == dupError) throw EListError("String list does not allow duplicates");
    }
  }
  FItems.insert(FItems.begin() + index, AText);
  FObjects.insert(FObjects.begin() + index, AObject);
  NameIndexAppended(index);
  return index;
}

// AIndex may equal Count, which appends and lets a built name index live on.
void TStringList::Insert(int32_t AIndex, const std::string& AText, void* AObject) {
  if (AIndex < 0 || AIndex > Count()) RaiseListIndexError(AIndex);
  FItems.insert(FItems.begin() + AIndex, AText);
  FObjects.insert(FObjects.begin() + AIndex, AObject);
  NameIndexAppended(AIndex);
}

// Only the pointer leaves FObjects; the object it points to is not freed.
void TStringList::Delete(int32_t AIndex) {
  CheckIndex(AIndex);
  FItems.erase(FItems.begin() + AIndex);
  FObjects.erase(FObjects.begin() + AIndex);
  FNameIndex.Drop();
}

void TStringList::Clear() {
  FItems.clear();
  FObjects.clear();
  FNameIndex.Drop();
}

// Both indexes are checked before the first swap, so a bad one leaves the list as it was.
void TStringList::Exchange(int32_t AIndex1, int32_t AIndex2) {
  CheckIndex(AIndex1);
  CheckIndex(AIndex2);
  std::swap(FItems[static_cast<size_t>(AIndex1)], FItems[static_cast<size_t>(AIndex2)]);
  FNameIndex.Drop();
  std::swap(FObjects[static_cast<size_t>(AIndex1)], FObjects[static_cast<size_t>(AIndex2)]);
}

void TStringList::AddStrings(const TStringList& AOther) {
  // Adding a list to itself goes through a copy, since the loop below would otherwise chase a
  // Count that grows with each Add.
  if (&AOther == this) {
    const TStringList copy = AOther;
    AddStrings(copy);
    return;
  }
  for (int32_t i = 0; i < AOther.Count(); ++i)
    Add(AOther.FItems[static_cast<size_t>(i)], AOther.FObjects[static_cast<size_t>(i)]);
}

// Takes over the settings as well, such as sorting, delimiters and line break. Object pointers are
// copied, so both lists then refer to the same objects.
void TStringList::Assign(const TStringList& AOther) {
  if (&AOther != this) *this = AOther;
}

void* TStringList::Objects(int32_t AIndex) const {
  CheckIndex(AIndex);
  return FObjects[static_cast<size_t>(AIndex)];
}

void TStringList::SetObjects(int32_t AIndex, void* AObject) {
  CheckIndex(AIndex);
  FObjects[static_cast<size_t>(AIndex)] = AObject;
}

// Sort and Find must agree on the order, so both compare through this method.
int32_t TStringList::CompareStrings(const std::string& A, const std::string& B) const {
  if (FCaseSensitive) {
    const int c = A.compare(B);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return CompareText(A, B);
}

int32_t TStringList::IndexOf(const std::string& AText) const {
  if (FSorted) {
    int32_t index;
    return Find(AText, index) ? index : -1;
  }
  for (int32_t i = 0; i < Count(); ++i)
    if (CompareStrings(FItems[static_cast<size_t>(i)], AText) == 0) return i;
  return -1;
}

bool TStringList::Find(const std::string& AText, int32_t& AIndex) const {
  // The first of equal entries, so that duplicates are found from their start.
  int32_t lo = 0;
  int32_t hi = Count();
  // An equal entry moves hi, not lo, which leads to the first of its equals. Looking for b in a,
  // b, b, d: mid 2 sets hi to 2, mid 1 sets hi to 1, mid 0 sets lo to 1, and the result is 1.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (CompareStrings(FItems[static_cast<size_t>(mid)], AText) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  AIndex = lo;
  // lo equals Count when every entry is less than AText, so the bound is tested before the entry
  // is read.
  return lo < Count() && CompareStrings(FItems[static_cast<size_t>(lo)], AText) == 0;
}

void TStringList::Sort() {
  // Sorts positions rather than entries, so that texts and objects can be rearranged by one order.
  // The stable sort keeps equal entries in their previous sequence.
  std::vector<size_t> order(FItems.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [this](size_t a, size_t b) { return CompareStrings(FItems[a], FItems[b]) < 0; });
  std::vector<std::string> items;
  std::vector<void*> objects;
  items.reserve(order.size());
  objects.reserve(order.size());
  for (size_t i : order) {
    // The comparisons are over by now and each position occurs once in order, so no moved-from
    // text is read.
    items.push_back(std::move(FItems[i]));
    objects.push_back(FObjects[i]);
  }
  FItems = std::move(items);
  FObjects = std::move(objects);
  FNameIndex.Drop();
}

// Turning sorting on arranges the present entries first, because Find relies on their order.
// Turning it off leaves them where they are.
void TStringList::SetSorted(bool AValue) {
  if (AValue && !FSorted) Sort();
  FSorted = AValue;
}

std::string TStringList::Names(int32_t AIndex) const {
  const std::string& s = Strings(AIndex);
  const size_t at = s.find(FNameValueSeparator);
  return at == std::string::npos ? std::string() : s.substr(0, at);
}

// Everything after the first separator is the value, so a=b=c gives b=c.
std::string TStringList::ValueFromIndex(int32_t AIndex) const {
  const std::string& s = Strings(AIndex);
  const size_t at = s.find(FNameValueSeparator);
  return at == std::string::npos ? std::string() : s.substr(at + 1);
}

// An empty result means a missing name or an entry with nothing after its separator; IndexOfName
// tells them apart.
std::string TStringList::Values(const std::string& AName) const {
  const int32_t i = IndexOfName(AName);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValues(const std::string& AName, const std::string& AValue) {
  const int32_t i = IndexOfName(AName);
  if (AValue.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  std::string entry = AName;
  entry += FNameValueSeparator;
  entry += AValue;
  if (i >= 0)
    SetStrings(i, entry);
  else
    Add(entry);
}

int32_t TStringList::IndexOfName(const std::string& AName) const {
  if (Count() >= kIndexedNames) {
    // A different separator or case rule changes the keys, so the index records the settings it
    // was built with and is rebuilt when they no longer match.
    if (!FNameIndex.Built || FNameIndex.Separator != FNameValueSeparator ||
        FNameIndex.CaseSensitive != FCaseSensitive) {
      FNameIndex.Drop();
      std::string key;
      for (int32_t i = 0; i < Count(); ++i)
        if (NameKey(FItems[static_cast<size_t>(i)], key)) FNameIndex.Map.emplace(key, i);
      FNameIndex.Built = true;
      FNameIndex.Separator = FNameValueSeparator;
      FNameIndex.CaseSensitive = FCaseSensitive;
    }
    const auto hit = FNameIndex.Map.find(FoldName(AName));
    return hit == FNameIndex.Map.end() ? -1 : hit->second;
  }
  for (int32_t i = 0; i < Count(); ++i) {
    const std::string& s = FItems[static_cast<size_t>(i)];
    const size_t at = s.find(FNameValueSeparator);
    if (at != std::string::npos && CompareStrings(s.substr(0, at), AName) == 0) return i;
  }
  return -1;
}

std::string TStringList::DelimitedText() const {
  return JoinDelimited(FItems, FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStringList::SetDelimitedText(const std::string& AText) {
  Clear();
  for (const std::string& piece : SplitDelimited(AText, FDelimiter, FQuoteChar, FStrictDelimiter)) Add(piece);
}

// Uses comma, double quote and non-strict rules whatever the list's own delimiter settings are.
std::string TStringList::CommaText() const {
  return JoinDelimited(FItems, ',', '"', false);
}

void TStringList::SetCommaText(const std::string& AText) {
  Clear();
  for (const std::string& piece : SplitDelimited(AText, ',', '"', false)) Add(piece);
}

// An entry that itself holds a line break comes back from SetText as several entries.
std::string TStringList::Text() const {
  std::string result;
  for (const std::string& s : FItems) {
    result += s;
    result += FLineBreak;
  }
  return result;
}

void TStringList::SetText(const std::string& AText) {
  Clear();
  size_t start = 0;
  size_t i = 0;
  while (i < AText.size()) {
    const char c = AText[i];
    if (c == '\n' || c == '\r') {
      Add(AText.substr(start, i - start));
      i += (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  // A final line break adds no empty entry: "a\nb" and "a\nb\n" both give two.
  if (start < AText.size()) Add(AText.substr(start));
}

// The stream is read to its end before SetText clears the list, so a read error leaves the old
// entries in place.
void TStringList::LoadFromStream(TStream& AStream) {
  SetText(ReadStreamRest(AStream));
}

void TStringList::SaveToStream(TStream& AStream) const {
  AStream.WriteString(Text());
}

void TStringList::LoadFromFile(const std::string& AFileName) {
  TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

// fmCreate empties an existing file before the list is written.
void TStringList::SaveToFile(const std::string& AFileName) const {
  TFileStream file(AFileName, fmCreate);
  SaveToStream(file);
}

}  // namespace celvane
