#pragma once
// A list of texts with the delimited-text, name=value and line-text views that
// the model's lists (metadata, error log, settings) use.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace celvane {

class TStream;

enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

class TStringList {
 public:
  TStringList() = default;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // Raises EListError "List index (%d) out of bounds" outside 0..Count-1.
  const std::string& Strings(int32_t AIndex) const;
  void SetStrings(int32_t AIndex, const std::string& AValue);
  const std::string& operator[](int32_t AIndex) const { return Strings(AIndex); }

  // In a sorted list Add inserts at the sorted place and honours Duplicates.
  int32_t Add(const std::string& AText, void* AObject = nullptr);
  void Insert(int32_t AIndex, const std::string& AText, void* AObject = nullptr);
  void Delete(int32_t AIndex);
  void Clear();
  void Exchange(int32_t AIndex1, int32_t AIndex2);
  void AddStrings(const TStringList& AOther);
  void Assign(const TStringList& AOther);

  void* Objects(int32_t AIndex) const;
  void SetObjects(int32_t AIndex, void* AObject);

  // Comparison honours CaseSensitive (ASCII case folding when off, the default).
  int32_t IndexOf(const std::string& AText) const;
  // Binary search in a sorted list: true when found; AIndex is the position or insertion point.
  bool Find(const std::string& AText, int32_t& AIndex) const;
  void Sort();

  bool Sorted() const { return FSorted; }
  void SetSorted(bool AValue);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool AValue) { FCaseSensitive = AValue; }
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates AValue) { FDuplicates = AValue; }

  // name=value view.
  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char AValue) { FNameValueSeparator = AValue; }
  std::string Names(int32_t AIndex) const;
  std::string ValueFromIndex(int32_t AIndex) const;
  std::string Values(const std::string& AName) const;
  // Sets or adds name=value; an empty value deletes the entry.
  void SetValues(const std::string& AName, const std::string& AValue);
  int32_t IndexOfName(const std::string& AName) const;

  // Delimited view. With StrictDelimiter only the delimiter separates; without it
  // blanks and control characters separate too. QuoteChar groups a piece.
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char AValue) { FDelimiter = AValue; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char AValue) { FQuoteChar = AValue; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool AValue) { FStrictDelimiter = AValue; }
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& AText);
  std::string CommaText() const;
  void SetCommaText(const std::string& AText);

  // Line view: every entry followed by LineBreak ("\n" unless changed); reading
  // splits at CR LF, LF or CR.
  const std::string& LineBreak() const { return FLineBreak; }
  void SetLineBreak(const std::string& AValue) { FLineBreak = AValue; }
  std::string Text() const;
  void SetText(const std::string& AText);

  void LoadFromStream(TStream& AStream);
  void SaveToStream(TStream& AStream) const;
  void LoadFromFile(const std::string& AFileName);
  void SaveToFile(const std::string& AFileName) const;

 private:
  int32_t CompareStrings(const std::string& A, const std::string& B) const;
  void CheckIndex(int32_t AIndex) const;

  // Name (case folded unless CaseSensitive) to the first entry of that name,
  // so that filling a long name=value list costs no search per entry. Built by
  // IndexOfName on a long list, kept by appending and by SetStrings that keep
  // the name, dropped by every other change. A copy starts without one.
  struct TNameIndex {
    TNameIndex() = default;
    TNameIndex(const TNameIndex&) {}
    TNameIndex& operator=(const TNameIndex&) {
      Drop();
      return *this;
    }
    void Drop() {
      Map.clear();
      Built = false;
    }
    std::unordered_map<std::string, int32_t> Map;
    bool Built = false;
    char Separator = 0;
    bool CaseSensitive = false;
  };
  // False when AEntry holds no separator.
  bool NameKey(const std::string& AEntry, std::string& AKey) const;
  std::string FoldName(std::string_view AName) const;
  void NameIndexAppended(int32_t AIndex);
  mutable TNameIndex FNameIndex;

  std::vector<std::string> FItems;
  std::vector<void*> FObjects;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupAccept;
  char FNameValueSeparator = '=';
  char FDelimiter = ',';
  char FQuoteChar = '"';
  bool FStrictDelimiter = false;
  std::string FLineBreak = "\n";
};

}  // namespace celvane
