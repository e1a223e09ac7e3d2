/*
 * Gathers XML output in a character buffer and passes it to the target stream in large pieces.
 * Appended text is copied behind what is already there; MakeRoom first enlarges the buffer and,
 * once it has its full size, empties it through Flush. A writer built on a deflating stream offers
 * full-size buffers to the deflater as blocks, while smaller ones go through the ordinary stream
 * write.
 */
#include <algorithm>
#include <charconv>

#include "formats/text/dozXMLCommon.h"

namespace celvane {

TXMLTextWriter::TXMLTextWriter(TStream& AStream)
    : FStream(AStream), FData(std::make_unique_for_overwrite<char[]>(kFirstPartBufferSize)) {}

TXMLTextWriter::TXMLTextWriter(TsDeflatingStream& AStream) : TXMLTextWriter(static_cast<TStream&>(AStream)) {
  FDeflating = &AStream;
}

void TXMLTextWriter::AppendInt(int64_t AValue) {
  char* p = Reserve(24);
  const auto [end, ec] = std::to_chars(p, p + 24, AValue);
  (void)ec;
  Commit(end);
}

void TXMLTextWriter::MakeRoom(size_t ANeed) {
  if (FCapacity < kBufferSize) {
    // Doubling stops as soon as the free part covers the need: with 1024 bytes, 1000 of them used
    // and 1100 needed, 2048 leaves 1048 free and 4096 is taken, if kBufferSize allows it.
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
    // What is buffered must go out first, or the long text would overtake it.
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
  const bool valid = ValidXMLText(text, true);
  // The text is appended whatever the check found; the result only reports it.
  Append(text);
  return valid;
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
