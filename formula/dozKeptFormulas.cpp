#include "formula/dozKeptFormulas.h"

#include <algorithm>

namespace celvane {

namespace {

// Largest sheet of the formats whose texts are moved (Office Open XML).
constexpr int64_t kRows = 1048576;
constexpr int64_t kCols = 16384;

bool IsLetter(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}
bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}
// Characters of a name, a number or a reference of the A1 dialect.
bool IsWordChar(char C) {
  return IsLetter(C) || IsDigit(C) || C == '_' || C == '.' || C == '$' || C == '\\' ||
         static_cast<unsigned char>(C) >= 0x80;
}

// The end of a quoted part starting at AStart (the quote itself), whose quote
// character is doubled inside; the end of the text when it is not closed.
size_t EndOfQuoted(std::string_view AText, size_t AStart) {
  const char quote = AText[AStart];
  size_t i = AStart + 1;
  while (i < AText.size()) {
    if (AText[i] == quote) {
      if (i + 1 < AText.size() && AText[i + 1] == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return AText.size();
}

// The end of a bracketed part starting at AStart ('['), with quoted parts inside.
size_t EndOfBracket(std::string_view AText, size_t AStart) {
  size_t depth = 0;
  size_t i = AStart;
  while (i < AText.size()) {
    const char c = AText[i];
    if (c == '\'' || c == '"') {
      i = EndOfQuoted(AText, i);
      continue;
    }
    if (c == '[') ++depth;
    if (c == ']' && --depth == 0) return i + 1;
    ++i;
  }
  return AText.size();
}

struct TPart {
  bool Absolute = false;
  int64_t Value = 0;  // 0-based
};

// A column part ("$AB"), a row part ("$12") or both ("B$7"); AKind 'c', 'r' or 'a'.
bool ParseReference(std::string_view AWord, char AKind, TPart& ACol, TPart& ARow) {
  size_t i = 0;
  if (AKind != 'r') {
    if (i < AWord.size() && AWord[i] == '$') {
      ACol.Absolute = true;
      ++i;
    }
    const size_t start = i;
    int64_t col = 0;
    while (i < AWord.size() && IsLetter(AWord[i]) && i - start < 3) col = col * 26 + ((AWord[i++] & 0x1F));
    if (i == start || col > kCols) return false;
    ACol.Value = col - 1;
    if (AKind == 'c') return i == AWord.size();
  }
  if (i < AWord.size() && AWord[i] == '$') {
    ARow.Absolute = true;
    ++i;
  }
  const size_t start = i;
  int64_t row = 0;
  while (i < AWord.size() && IsDigit(AWord[i]) && i - start < 8) row = row * 10 + (AWord[i++] - '0');
  if (i == start || i != AWord.size() || row < 1 || row > kRows) return false;
  ARow.Value = row - 1;
  return true;
}

void AppendColumn(std::string& AOut, const TPart& ACol) {
  if (ACol.Absolute) AOut += '$';
  char letters[4];
  size_t n = 0;
  for (int64_t c = ACol.Value + 1; c > 0 && n < sizeof(letters); c = (c - 1) / 26)
    letters[n++] = static_cast<char>('A' + (c - 1) % 26);
  while (n > 0) AOut += letters[--n];
}

void AppendRow(std::string& AOut, const TPart& ARow) {
  if (ARow.Absolute) AOut += '$';
  AOut += std::to_string(ARow.Value + 1);
}

bool Move(TPart& APart, int64_t ADelta, int64_t ALimit) {
  if (!APart.Absolute) APart.Value += ADelta;
  return APart.Value >= 0 && APart.Value < ALimit;
}

}  // namespace

TsOtherFileReferences FindOtherFileReferences(std::string_view AText) {
  TsOtherFileReferences result;
  size_t i = 0;
  while (i < AText.size()) {
    const char c = AText[i];
    if (c == '"') {
      const size_t end = EndOfQuoted(AText, i);
      result.Text.append(AText.substr(i, end - i));
      i = end;
      continue;
    }
    if (c != '[') {
      result.Text += c;
      ++i;
      continue;
    }
    const size_t end = EndOfBracket(AText, i);
    size_t q = i + 1;
    if (q < end && AText[q] == '$') ++q;
    if (q < end && AText[q] == '\'') {
      const size_t quoted = EndOfQuoted(AText, q);
      if (quoted < end && AText[quoted] == '#') {
        std::string file;
        for (size_t k = q + 1; k + 1 < quoted; ++k) {
          file += AText[k];
          if (AText[k] == '\'') ++k;
        }
        if (std::find(result.Files.begin(), result.Files.end(), file) == result.Files.end())
          result.Files.push_back(std::move(file));
        result.Text += "#REF!";
        i = end;
        continue;
      }
    }
    result.Text.append(AText.substr(i, end - i));
    i = end;
  }
  return result;
}

std::string ShiftA1References(std::string_view AText, int64_t ADeltaRow, int64_t ADeltaCol) {
  std::string out;
  out.reserve(AText.size() + 8);
  size_t i = 0;
  while (i < AText.size()) {
    const char c = AText[i];
    if (c == '"' || c == '\'') {
      const size_t end = EndOfQuoted(AText, i);
      out.append(AText.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '[') {
      const size_t end = EndOfBracket(AText, i);
      out.append(AText.substr(i, end - i));
      i = end;
      continue;
    }
    if (!IsWordChar(c)) {
      out += c;
      ++i;
      continue;
    }
    size_t end = i;
    while (end < AText.size() && IsWordChar(AText[end])) ++end;
    const std::string_view word = AText.substr(i, end - i);
    const char next = end < AText.size() ? AText[end] : '\0';
    const char prev = i > 0 ? AText[i - 1] : '\0';
    // A whole-column or whole-row part needs a partner of its kind across the ':'.
    const auto partner = [&]() -> std::string_view {
      if (next == ':') {
        size_t e = end + 1;
        while (e < AText.size() && IsWordChar(AText[e])) ++e;
        if (e < AText.size() && AText[e] == '!') return {};  // a span of sheets
        return AText.substr(end + 1, e - end - 1);
      }
      if (prev == ':') {
        size_t s = i - 1;
        while (s > 0 && IsWordChar(AText[s - 1])) --s;
        return AText.substr(s, i - 1 - s);
      }
      return {};
    };
    bool sheetSpan = false;
    if (next == ':') {
      size_t e = end + 1;
      while (e < AText.size() && IsWordChar(AText[e])) ++e;
      sheetSpan = e < AText.size() && AText[e] == '!';
    }
    TPart col, row, c2, r2;
    std::string moved;
    bool isRef = false, ok = true;
    if (next == '(' || next == '!' || sheetSpan) {
      isRef = false;
    } else if (ParseReference(word, 'a', col, row)) {
      isRef = true;
      ok = Move(col, ADeltaCol, kCols) && Move(row, ADeltaRow, kRows);
      AppendColumn(moved, col);
      AppendRow(moved, row);
    } else if (ParseReference(word, 'c', col, row) && ParseReference(partner(), 'c', c2, r2)) {
      isRef = true;
      ok = Move(col, ADeltaCol, kCols);
      AppendColumn(moved, col);
    } else if (ParseReference(word, 'r', col, row) && ParseReference(partner(), 'r', c2, r2)) {
      isRef = true;
      ok = Move(row, ADeltaRow, kRows);
      AppendRow(moved, row);
    }
    if (!isRef)
      out.append(word);
    else
      out += ok ? moved : std::string("#REF!");
    i = end;
  }
  return out;
}

}  // namespace celvane
