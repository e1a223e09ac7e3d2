#include "formats/ods/ods_plain_row.h"

#include <array>
#include <bit>
#include <cstring>

#include "formats/package/dozXMLScanner.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace celvane {

namespace {

constexpr std::string_view kRow = "<table:table-row";
constexpr std::string_view kRowEnd = "</table:table-row>";
constexpr std::string_view kCell = "<table:table-cell";
constexpr std::string_view kCellEnd = "</table:table-cell>";
constexpr std::string_view kCovered = "<table:covered-table-cell";
constexpr std::string_view kCoveredEnd = "</table:covered-table-cell>";
constexpr std::string_view kParagraph = "<text:p";
constexpr std::string_view kParagraphEnd = "</text:p>";

// What a byte is to the reader, one table look-up a byte.
constexpr uint8_t kSpace = 1;
constexpr uint8_t kName = 2;  // the characters of the names office suites write

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> classes{};
  for (const char c : std::string_view(" \t\n\r")) classes[static_cast<uint8_t>(c)] |= kSpace;
  for (int c = 0; c < 256; ++c)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '-' ||
        c == '_' || c == '.')
      classes[static_cast<size_t>(c)] |= kName;
  return classes;
}

constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

bool Is(char C, uint8_t AClass) {
  return (kClasses[static_cast<uint8_t>(C)] & AClass) != 0;
}

bool IsSpace(char C) {
  return Is(C, kSpace);
}

inline bool StartsWith(std::string_view AText, size_t APos, std::string_view APrefix) {
  return AText.size() - APos >= APrefix.size() && SameXMLName(AText.substr(APos, APrefix.size()), APrefix);
}

// Where AStop first comes at or after AFrom, npos when it does not. The text
// is read sixteen bytes at a time, then eight; ALook is set when a byte before
// the stop may be one below 14 (TAB, LF, CR, NUL and other control
// characters), "&" or "<". In each word the lowest byte flagged by these tests
// is exact, so a flag below the stop's byte is a real one.
size_t FindStop(std::string_view AText, size_t AFrom, char AStop, bool& ALook) {
  size_t k = AFrom;
#if defined(__SSE2__)
  const __m128i stops = _mm_set1_epi8(AStop);
  const __m128i ampersands = _mm_set1_epi8('&');
  const __m128i tags = _mm_set1_epi8('<');
  const __m128i thirteens = _mm_set1_epi8(13);
  for (; k + 16 <= AText.size(); k += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AText.data() + k));
    // A byte below 14 is its own minimum with 13.
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(chunk, thirteens), chunk);
    const auto special = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(low, _mm_or_si128(_mm_cmpeq_epi8(chunk, ampersands), _mm_cmpeq_epi8(chunk, tags)))));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, stops)));
    if (found == 0) {
      ALook |= special != 0;
      continue;
    }
    const auto at = static_cast<unsigned>(std::countr_zero(found));
    ALook |= (special & ((1u << at) - 1)) != 0;
    return k + at;
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = 0x8080808080808080u;
  const auto below = [](uint64_t W, uint64_t N) { return (W - kOnes * N) & ~W & kHigh; };
  const uint64_t stop = kOnes * static_cast<uint8_t>(AStop);
  for (; k + 8 <= AText.size(); k += 8) {
    uint64_t w;
    std::memcpy(&w, AText.data() + k, sizeof(w));
    const uint64_t special = below(w, 14) | below(w ^ (kOnes * '&'), 1) | below(w ^ (kOnes * '<'), 1);
    const uint64_t found = below(w ^ stop, 1);
    if (found == 0) {
      ALook |= special != 0;
      continue;
    }
    const auto at = static_cast<unsigned>(std::countr_zero(found));
    ALook |= (special & ((uint64_t{1} << at) - 1)) != 0;
    return k + at / 8;
  }
  // The last few bytes one by one.
  ALook = true;
  return AText.find(AStop, k);
}

// The size of the name of a cell's attribute that office suites write on
// every cell, with its "=\"", at APos; 0 for any other name. One byte tells
// which of the names it can be, so that one comparison decides.
size_t KnownName(std::string_view AText, size_t APos) {
  const auto is = [&](std::string_view AKnown) -> size_t {
    return StartsWith(AText, APos, AKnown) ? AKnown.size() : 0;
  };
  const auto at = [&](size_t AOffset) {
    return APos + AOffset < AText.size() ? AText[APos + AOffset] : '\0';
  };
  switch (AText[APos]) {
    case 'o':  // office:value-type, office:value
      return at(12) == '-' ? is("office:value-type=\"") : is("office:value=\"");
    case 't':  // table:style-name, table:formula, table:number-columns-repeated
      switch (at(6)) {
        case 's':
          return is("table:style-name=\"");
        case 'f':
          return is("table:formula=\"");
        case 'n':
          return is("table:number-columns-repeated=\"");
        default:
          return 0;
      }
    case 'c':
      return is("calcext:value-type=\"");
    default:
      return 0;
  }
}

// An element name ends where its start tag's attributes or end begin.
bool NameEndsAt(std::string_view AText, size_t APos) {
  return APos < AText.size() && (IsSpace(AText[APos]) || AText[APos] == '/' || AText[APos] == '>');
}

}  // namespace

// The attributes of a start tag from APos (behind its name) to its end; APos
// is left behind the tag, AEmpty tells whether it closed itself.
bool TsOdsPlainRowReader::ScanAttributes(std::string_view AText, size_t& APos, bool& AEmpty) {
  const size_t size = AText.size();
  size_t i = APos;
  for (;;) {
    const size_t before = i;
    while (i < size && IsSpace(AText[i])) ++i;
    if (i == size) return false;
    if (AText[i] == '>') {
      AEmpty = false;
      APos = i + 1;
      return true;
    }
    if (AText[i] == '/') {
      if (i + 1 == size || AText[i + 1] != '>') return false;
      AEmpty = true;
      APos = i + 2;
      return true;
    }
    // Attributes are parted by white space.
    if (i == before) return false;
    const size_t name = i;
    size_t nameEnd = 0;
    char quote = '"';
    if (const size_t known = KnownName(AText, i)) {
      nameEnd = i + known - 2;
      i += known;
    } else {
      while (i < size && Is(AText[i], kName)) ++i;
      if (i == name || i == size) return false;
      nameEnd = i;
      while (i < size && IsSpace(AText[i])) ++i;
      if (i == size || AText[i] != '=') return false;
      ++i;
      while (i < size && IsSpace(AText[i])) ++i;
      if (i == size || (AText[i] != '"' && AText[i] != '\'')) return false;
      quote = AText[i++];
    }
    const size_t value = i;
    // Most values hold no byte that needs a look: their words are tested whole.
    bool look = false;
    i = FindStop(AText, value, quote, look);
    if (i == std::string_view::npos) return false;
    bool decode = false;
    if (look) {
      for (size_t k = value; k < i; ++k) {
        const char c = AText[k];
        if (c == '<' || c == '\0') return false;
        decode |= c == '&' || c == '\r' || c == '\n' || c == '\t';
      }
    }
    FSpans.push_back({name, static_cast<uint32_t>(nameEnd - name), value, i - value, decode});
    ++i;
  }
}

bool TsOdsPlainRowReader::Scan(std::string_view AText) {
  FSpans.clear();
  FCells.clear();
  size_t pos = kRow.size();
  if (!StartsWith(AText, 0, kRow) || !NameEndsAt(AText, pos)) return false;
  bool empty = false;
  if (!ScanAttributes(AText, pos, empty)) return false;
  FRowAttrs = static_cast<uint32_t>(FSpans.size());
  if (empty) return pos == AText.size();
  const size_t size = AText.size();
  for (;;) {
    while (pos < size && IsSpace(AText[pos])) ++pos;
    if (StartsWith(AText, pos, kRowEnd)) return pos + kRowEnd.size() == size;
    TCellSpan cell{};
    std::string_view end;
    if (StartsWith(AText, pos, kCell) && NameEndsAt(AText, pos + kCell.size())) {
      pos += kCell.size();
      end = kCellEnd;
    } else if (StartsWith(AText, pos, kCovered) && NameEndsAt(AText, pos + kCovered.size())) {
      pos += kCovered.size();
      end = kCoveredEnd;
      cell.Covered = true;
    } else {
      return false;
    }
    cell.FirstAttr = static_cast<uint32_t>(FSpans.size());
    if (!ScanAttributes(AText, pos, empty)) return false;
    cell.AttrCount = static_cast<uint32_t>(FSpans.size()) - cell.FirstAttr;
    if (!empty) {
      // Nothing, or one paragraph of text, and the cell's end tag right after it.
      if (StartsWith(AText, pos, kParagraph) && NameEndsAt(AText, pos + kParagraph.size())) {
        pos += kParagraph.size();
        bool emptyParagraph = false;
        const size_t attrs = FSpans.size();
        if (!ScanAttributes(AText, pos, emptyParagraph)) return false;
        // A paragraph's own attributes mean nothing to a cell's value.
        FSpans.resize(attrs);
        cell.HasParagraph = true;
        cell.Paragraph = pos;
        if (!emptyParagraph) {
          bool look = false;
          const size_t lt = FindStop(AText, pos, '<', look);
          if (lt == std::string_view::npos) return false;
          if (look)
            for (size_t k = pos; k < lt; ++k) {
              if (AText[k] == '\0') return false;
              cell.Decode |= AText[k] == '&' || AText[k] == '\r';
            }
          if (!StartsWith(AText, lt, kParagraphEnd)) return false;
          cell.ParagraphSize = lt - pos;
          pos = lt + kParagraphEnd.size();
        }
      }
      if (!StartsWith(AText, pos, end)) return false;
      pos += end.size();
    }
    FCells.push_back(cell);
  }
}

const char* TsOdsPlainRowReader::Terminate(char* AText, size_t AAt, size_t ASize, bool ADecode,
                                           bool AAttribute) {
  char* text = AText + AAt;
  if (ADecode) {
    FScratch.clear();
    AppendXMLDecoded(std::string_view(text, ASize), AAttribute, FScratch);
    // Decoding never lengthens a text.
    ASize = std::min(ASize, FScratch.size());
    std::memcpy(text, FScratch.data(), ASize);
  }
  text[ASize] = '\0';
  return text;
}

bool TsOdsPlainRowReader::Read(char* AText, size_t ASize, TsOdsPlainRow& ARow) {
  if (!Scan(std::string_view(AText, ASize))) return false;
  // Every value is followed by its closing quote and every text by the "<" of
  // an end tag: the NULs go there, once the whole row is known to be plain.
  ARow.Attrs.clear();
  ARow.Cells.clear();
  for (const TSpan& span : FSpans)
    ARow.Attrs.push_back({std::string_view(AText + span.Name, span.NameSize),
                          Terminate(AText, span.Value, span.ValueSize, span.Decode, true)});
  ARow.RowAttrCount = FRowAttrs;
  for (const TCellSpan& span : FCells) {
    TsOdsPlainCell cell;
    cell.Covered = span.Covered;
    cell.FirstAttr = span.FirstAttr;
    cell.AttrCount = span.AttrCount;
    if (span.HasParagraph)
      cell.Paragraph = span.ParagraphSize == 0 && !span.Decode
                           ? ""
                           : Terminate(AText, span.Paragraph, span.ParagraphSize, span.Decode, false);
    ARow.Cells.push_back(cell);
  }
  return true;
}

}  // namespace celvane
