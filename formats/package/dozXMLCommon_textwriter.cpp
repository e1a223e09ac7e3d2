/*
 * Builds XML markup in a memory buffer, which Flush passes to the stream or, once it has full
 * size, to the deflater as a block. Names of open elements form a stack, and the innermost
 * FPendingCount of them are optional elements whose start tags are not written yet. Attributes,
 * text and required child elements first write those tags, while ending a pending element drops it
 * without output. FStartTagOpen marks a start tag that still lacks its '>', so attributes have to
 * come before text and children.
 */
#include <algorithm>
#include <charconv>
#include <cmath>

#include "formats/package/dozXMLCommon.h"
#include "runtime/FloatText.h"
#include "runtime/Utf8.h"

namespace celvane {

TXMLTextWriter::TXMLTextWriter(TStream& AStream)
    : FStream(AStream), FData(std::make_unique_for_overwrite<char[]>(kFirstPartBufferSize)) {}

TXMLTextWriter::TXMLTextWriter(TsDeflatingStream& AStream) : TXMLTextWriter(static_cast<TStream&>(AStream)) {
  FDeflating = &AStream;
}

void TXMLTextWriter::AppendInt(int64_t AValue) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room.
  char* p = Reserve(24);
  const auto [end, ec] = std::to_chars(p, p + 24, AValue);
  (void)ec;
  Commit(end);
}

// Doubles a small buffer until ANeed fits or kBufferSize is reached, and flushes only when that is
// not enough. ANeed must not exceed kBufferSize, because a flush frees no more than that.
void TXMLTextWriter::MakeRoom(size_t ANeed) {
  if (FCapacity < kBufferSize) {
    size_t capacity = FCapacity;
    while (capacity < kBufferSize && capacity - FSize < ANeed) capacity *= 2;
    capacity = std::min(capacity, kBufferSize);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(grown.get(), FData.get(), FSize);
    FData = std::move(grown);
    FCapacity = capacity;
    if (FCapacity - FSize >= ANeed) return;
  }
  Flush();
}

void TXMLTextWriter::AppendLong(std::string_view AText) {
  if (AText.size() >= kBufferSize) {
    // What is buffered came earlier in the document, so it has to go out before the direct write.
    Flush();
    FStream.WriteBuffer(AText.data(), static_cast<int64_t>(AText.size()));
    return;
  }
  MakeRoom(AText.size());
  std::memcpy(FData.get() + FSize, AText.data(), AText.size());
  FSize += AText.size();
}

void TXMLTextWriter::AppendXMLText(std::string_view AText) {
  if (!NeedsXMLEscape(AText))
    Append(AText);
  else
    Append(UTF8TextToXMLText(AText));
}

bool TXMLTextWriter::AppendValidXMLText(std::string_view AText) {
  const bool plain = std::all_of(AText.begin(), AText.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20) return b == '\t' || b == '\n' || b == '\r';
    return b < 0x80 && !IsXMLEscapedChar(c);
  });
  if (plain) {
    Append(AText);
    return true;
  }
  std::string text(AText);
  // Works on a copy; the resulting text is appended even when the verdict is false.
  const bool valid = ValidXMLText(text, true);
  Append(text);
  return valid;
}

void TXMLTextWriter::PushElement(std::string_view AName) {
  // Ending an element only lowers FOpenCount, so its slot is reused here.
  if (FOpenCount == FOpen.size()) FOpen.emplace_back();
  FOpen[FOpenCount++].assign(AName);
}

void TXMLTextWriter::StartElement(std::string_view AName) {
  // Has to come before the push: pending names are counted from the top of the stack, so a new
  // name on it would be taken for a pending one.
  CloseStartTag();
  PushElement(AName);
  *this << '<';
  Append(AName);
  FStartTagOpen = true;
}

void TXMLTextWriter::StartOptionalElement(std::string_view AName) {
  PushElement(AName);
  ++FPendingCount;
}

// With "<a" still open and b and c pending, this writes "><b><c" and leaves the tag of c open for
// attributes.
void TXMLTextWriter::WritePendingStartTags() {
  if (FStartTagOpen) *this << '>';
  for (size_t i = FOpenCount - FPendingCount; i < FOpenCount; ++i) {
    if (i > FOpenCount - FPendingCount) *this << '>';
    *this << '<';
    Append(FOpen[i]);
  }
  FPendingCount = 0;
  FStartTagOpen = true;
}

void TXMLTextWriter::AttributeStart(std::string_view AName) {
  WritePendingStart();
  *this << ' ';
  Append(AName);
  Append("=\"");
}

void TXMLTextWriter::Attribute(std::string_view AName, std::string_view AText) {
  AttributeStart(AName);
  AppendSafeText(AText, true);
  *this << '"';
}

void TXMLTextWriter::AttributeURI(std::string_view AName, std::string_view AText) {
  AttributeStart(AName);
  AppendSafeText(AText, true, true);
  *this << '"';
}

void TXMLTextWriter::AttributeInt(std::string_view AName, int64_t AValue) {
  AttributeStart(AName);
  AppendInt(AValue);
  *this << '"';
}

void TXMLTextWriter::AttributeNumber(std::string_view AName, double AValue) {
  AttributeStart(AName);
  if (std::isfinite(AValue)) {
    char* p = Reserve(kShortestFloatChars);
    Commit(FloatToShortestChars(p, AValue));
  } else {
    Append(FloatToShortestStr(AValue));
  }
  *this << '"';
}

void TXMLTextWriter::AttributeDateTime(std::string_view AName, TDateTime AValue, TsISODateTimeForm AForm,
                                       bool AUTC) {
  AttributeStart(AName);
  char* p = Reserve(kISODateTimeChars);
  Commit(DateTimeToISO8601Chars(p, AValue, AForm, AUTC));
  *this << '"';
}

void TXMLTextWriter::AttributeBool(std::string_view AName, bool AValue) {
  AttributeRaw(AName, AValue ? "true" : "false");
}

// AText goes out unescaped, so it must already be fit for a quoted attribute value.
void TXMLTextWriter::AttributeRaw(std::string_view AName, TsWriterText AText) {
  AttributeStart(AName);
  Append(AText.Text());
  *this << '"';
}

void TXMLTextWriter::CloseStartTag() {
  WritePendingStart();
  if (!FStartTagOpen) return;
  FStartTagOpen = false;
  *this << '>';
}

void TXMLTextWriter::Text(std::string_view AText) {
  CloseStartTag();
  AppendSafeText(AText, false);
}

void TXMLTextWriter::TextElement(std::string_view AName, std::string_view AText) {
  StartElement(AName);
  // Empty text would still close the start tag, giving "<x></x>" instead of "<x />".
  if (!AText.empty()) Text(AText);
  EndElement();
}

void TXMLTextWriter::EndElement() {
  EndElementAs(" />");
}

void TXMLTextWriter::EndTightElement() {
  EndElementAs("/>");
}

void TXMLTextWriter::EndElementAs(std::string_view AEmptyEnd) {
  if (FOpenCount == 0) return;
  // The reference stays usable after the pop because the slot is not erased.
  const std::string& name = FOpen[--FOpenCount];
  if (FPendingCount > 0) {
    --FPendingCount;
    return;
  }
  if (FStartTagOpen) {
    FStartTagOpen = false;
    Append(AEmptyEnd);
    return;
  }
  Append("</");
  Append(name);
  *this << '>';
}

void TXMLTextWriter::AppendSafeText(std::string_view AText, bool AInAttribute, bool AKeepPercent) {
  if (IsPlainXMLText(AText)) {
    Append(AText);
    return;
  }
  for (size_t i = 0; i < AText.size();) {
    const char c = AText[i];
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      int32_t size = 0;
      // A byte that starts no valid sequence gives size 1, so it is dropped and reading resumes at
      // the next byte.
      const uint32_t code = UTF8CodepointAt(AText.substr(i), size);
      // U+FFFD of size 1 is a byte that starts no valid sequence.
      if (!(size == 1 || code == 0xFFFE || code == 0xFFFF))
        Append(AText.substr(i, static_cast<size_t>(size)));
      i += static_cast<size_t>(size);
      continue;
    }
    ++i;
    switch (c) {
      case '&':
        Append("&amp;");
        break;
      case '<':
        Append("&lt;");
        break;
      case '>':
        Append("&gt;");
        break;
      case '"':
        Append("&quot;");
        break;
      case '\'':
        Append("&apos;");
        break;
      case '%':
        if (AKeepPercent)
          *this << c;
        else
          Append("&#37;");
        break;
      case '\t':
        // XML parsers turn a literal tab or line break in an attribute value into a space; a
        // character reference survives.
        Append(AInAttribute ? "&#9;" : "\t");
        break;
      case '\n':
        Append(AInAttribute ? "&#10;" : "\n");
        break;
      case '\r':
        Append(AInAttribute ? "&#13;" : "\r");
        break;
      default:
        // Other control characters are dropped, since XML 1.0 does not allow them even as
        // references.
        if (b >= 0x20) *this << c;
    }
  }
}

void TXMLTextWriter::Flush() {
  if (FSize == 0) return;
  // Only a whole buffer can become a block of the deflater.
  if (FDeflating && FCapacity == kBufferSize)
    FDeflating->AddBuffer(FData, FSize);
  else
    FStream.WriteBuffer(FData.get(), static_cast<int64_t>(FSize));
  FSize = 0;
}

}  // namespace celvane
