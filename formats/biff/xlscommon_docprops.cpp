// The property sets of the summary streams of a compound file, read into the
// workbook's document properties and written from them.
#include "formats/biff/xlscommon_docprops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "model/dozTypes.h"
#include "model/excel/xlscommon.h"
#include "runtime/DateTimeISO.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

using TFormatId = std::array<uint8_t, 16>;

// The format ids are kept in the byte order of the file: SectionOffset compares them byte by byte,
// and PropertySetStream copies them as they are.
constexpr TFormatId kSummaryFormat = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                      0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
// Used for writing only; reading looks in the second stream just for the user-defined section.
constexpr TFormatId kDocumentSummaryFormat = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                              0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
constexpr TFormatId kUserDefinedFormat = {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                          0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

// Property identifiers.
constexpr uint32_t kPidDictionary = 0;
// Read by the constructor of TPropertySection, because the texts of the section cannot be decoded
// without it.
constexpr uint32_t kPidCodePage = 1;
constexpr uint32_t kPidTitle = 2;
constexpr uint32_t kPidSubject = 3;
constexpr uint32_t kPidAuthor = 4;
constexpr uint32_t kPidKeywords = 5;
constexpr uint32_t kPidComments = 6;
constexpr uint32_t kPidLastAuthor = 8;
constexpr uint32_t kPidCreated = 12;
constexpr uint32_t kPidLastSaved = 13;

// Value types.
constexpr uint16_t kTypeI2 = 2;
constexpr uint16_t kTypeI4 = 3;
constexpr uint16_t kTypeR4 = 4;
constexpr uint16_t kTypeR8 = 5;
constexpr uint16_t kTypeBool = 11;
constexpr uint16_t kTypeI1 = 16;
constexpr uint16_t kTypeUI1 = 17;
constexpr uint16_t kTypeUI2 = 18;
constexpr uint16_t kTypeUI4 = 19;
constexpr uint16_t kTypeI8 = 20;
constexpr uint16_t kTypeUI8 = 21;
constexpr uint16_t kTypeInt = 22;
constexpr uint16_t kTypeUInt = 23;
constexpr uint16_t kTypeCodePageText = 30;
constexpr uint16_t kTypeUnicodeText = 31;
constexpr uint16_t kTypeFileTime = 64;

constexpr uint16_t kCodePageUTF16 = 1200;
constexpr uint16_t kCodePageUTF8 = 65001;

// The header of a property-set stream and one format id with its offset.
constexpr size_t kStreamHeaderSize = 28;
// 16 bytes of format id and a four-byte offset. The first section therefore starts at 28 + 20 = 48
// in a stream with one section and at 68 in one with two.
constexpr size_t kSetEntrySize = 20;

// A FILETIME counts 100 ns from 1601-01-01 UTC; a serial counts days from 1899-12-30.
constexpr double kFileTimeTicksPerDay = 864000000000.0;
// Subtracted when a date is read and added when it is written: 109205 full days of ticks give
// serial 0 before the shift to local time.
constexpr double kDaysFrom1601To1899 = 109205.0;
// Serials the model can show: years 1 to 9999.
constexpr double kFirstSerial = -693593.0;
// One day past 9999-12-31, which is serial 2958465, so that the times of that last day are still
// accepted.
constexpr double kLastSerial = 2958466.0;

// Ends the reading of one stream. ReadDocumentProperties catches it for each stream and turns its
// text into the returned message.
class TDamage : public std::exception {
 public:
  explicit TDamage(std::string AText) : FText(std::move(AText)) {}
  const char* what() const noexcept override { return FText.c_str(); }

 private:
  std::string FText;
};

// Little-endian fields of a stream, each checked against its end.
class TPropertyBytes {
 public:
  explicit TPropertyBytes(std::string_view ABytes) : FBytes(ABytes) {}
  size_t Size() const { return FBytes.size(); }
  bool Holds(size_t AOffset, size_t ACount) const {
    // Written with a subtraction because the sum of offset and count could overflow. The first
    // test has to come first, as it keeps the subtraction from wrapping. With 100 bytes, offset 90
    // and count 20, the 20 is compared with the remaining 10 and refused.
    return AOffset <= FBytes.size() && ACount <= FBytes.size() - AOffset;
  }
  void Need(size_t AOffset, size_t ACount, const char* AWhat) const {
    if (!Holds(AOffset, ACount))
      throw TDamage(
          Format("%s at offset %d runs past the end of the stream", AWhat, static_cast<int64_t>(AOffset)));
  }
  // Does no check of its own; callers must have tested the range with Need or Holds, or hold an
  // offset from ValueOffset.
  const uint8_t* At(size_t AOffset) const {
    return reinterpret_cast<const uint8_t*>(FBytes.data()) + AOffset;
  }
  uint16_t Word(size_t AOffset) const {
    Need(AOffset, 2, "A field");
    return static_cast<uint16_t>(At(AOffset)[0] | (At(AOffset)[1] << 8));
  }
  uint32_t DWord(size_t AOffset) const {
    Need(AOffset, 4, "A field");
    const uint8_t* p = At(AOffset);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  }
  uint64_t QWord(size_t AOffset) const { return DWord(AOffset) | (uint64_t(DWord(AOffset + 4)) << 32); }
  std::string_view View(size_t AOffset, size_t ACount) const {
    Need(AOffset, ACount, "A text");
    return FBytes.substr(AOffset, ACount);
  }

 private:
  // A view only: the bytes belong to the caller and must outlive this object.
  std::string_view FBytes;
};

// One section of a property set: the part of the stream it claims, cut to the stream.
class TPropertySection {
 public:
  TPropertySection(const TPropertyBytes& ABytes, size_t AOffset) : FBytes(ABytes), FStart(AOffset) {
    FBytes.Need(AOffset, 8, "A property section");
    const uint32_t size = FBytes.DWord(AOffset);
    // A size that reaches beyond the stream is cut to the stream's end, so properties that are
    // really there can still be read.
    FEnd = FBytes.Holds(AOffset, size) ? AOffset + size : FBytes.Size();
    const uint32_t count = FBytes.DWord(AOffset + 4);
    // Only entries that lie inside the section are looked at: a count cannot make the loop run long.
    const size_t room = (FEnd - AOffset - std::min<size_t>(FEnd - AOffset, 8)) / 8;
    // A section of 48 bytes has room for (48 - 8) / 8 = 5 entries, so a count of 1000 becomes 5.
    // This is noted in FDamage instead of thrown, so the readers take the entries that exist and
    // report the damage at the end.
    FCount = std::min<size_t>(count, room);
    if (FCount < count) FDamage = "the section lists more properties than it holds";
    for (size_t i = 0; i < FCount; ++i)
      if (Id(i) == kPidCodePage) {
        const size_t at = ValueOffset(i);
        // The value stands four bytes behind the type. It is read unsigned, since 65001 would be
        // negative as a signed 16-bit number.
        if (at != 0 && FBytes.Word(at) == kTypeI2) FCodePage = FBytes.Word(at + 4);
      }
  }

  size_t Count() const { return FCount; }
  // Entries of 8 bytes, id and then offset, follow the 8-byte section header: entry 2 has its id
  // at 24 and its offset at 28. AIndex must be below Count().
  uint32_t Id(size_t AIndex) const { return FBytes.DWord(FStart + 8 + AIndex * 8); }
  // The offset of the property's type in the stream; 0 when it lies outside the section.
  size_t ValueOffset(size_t AIndex) const {
    const uint32_t offset = FBytes.DWord(FStart + 12 + AIndex * 8);
    // An offset below 8 would point into the section's own header, and a type with its value needs
    // at least 8 bytes. The second test keeps the subtraction in the third from wrapping.
    if (offset < 8 || offset > FEnd - FStart || FEnd - FStart - offset < 8) return 0;
    return FStart + offset;
  }
  size_t End() const { return FEnd; }
  const std::string& Damage() const { return FDamage; }
  uint16_t CodePage() const { return FCodePage; }

  // A text of ACount bytes at AOffset in the section's code page (ACount counts the closing zero).
  std::string CodePageText(size_t AOffset, size_t ACount) const {
    // The minimum keeps the difference at 0 when AOffset already lies behind the section; without
    // it the unsigned result would wrap and let any count pass.
    if (ACount > FEnd - std::min(FEnd, AOffset)) throw TDamage("a text runs past the end of its section");
    std::string_view raw = FBytes.View(AOffset, ACount);
    // ACount is in bytes here as well, so two bytes make one unit and an odd last byte is ignored.
    // The text ends at the first zero, or at the end of the count when there is none.
    if (FCodePage == kCodePageUTF16) {
      std::u16string units;
      for (size_t i = 0; i + 1 < raw.size(); i += 2)
        units +=
            static_cast<char16_t>(static_cast<uint8_t>(raw[i]) | (static_cast<uint8_t>(raw[i + 1]) << 8));
      units = units.substr(0, units.find(u'\0'));
      return UTF16ToUTF8(units);
    }
    raw = raw.substr(0, raw.find('\0'));
    std::string text;
    std::string name;
    // Bytes in an unknown code page are taken as they are, like UTF-8. ReplaceInvalidUTF8 below
    // then makes sure that the model gets valid UTF-8 in either case.
    if (FCodePage == kCodePageUTF8 || !CodePageNameOfValue(FCodePage, name)) {
      text.assign(raw);
    } else {
      TsCodePageConverter converter(true, "cp1252");
      text = converter.Convert(raw, name);
    }
    ReplaceInvalidUTF8(text);
    return text;
  }
  std::string UnicodeText(size_t AOffset, size_t ACount) const {
    // ACount is in UTF-16 units. The room is halved instead of doubling the count, so that a huge
    // count cannot overflow.
    if (ACount > (FEnd - std::min(FEnd, AOffset)) / 2)
      throw TDamage("a text runs past the end of its section");
    std::u16string units;
    for (size_t i = 0; i < ACount; ++i) {
      const char16_t unit = static_cast<char16_t>(FBytes.Word(AOffset + 2 * i));
      if (unit == 0) break;
      units += unit;
    }
    return UTF16ToUTF8(units);
  }

  // The value of a property as text; nullopt for a type the model has no text for.
  std::optional<std::string> Text(size_t AAt) const {
    // AAt must be a result of ValueOffset other than 0: that guarantees the type and the first
    // four bytes of the value, which the one-byte cases rely on. The value starts at AAt + 4.
    const uint16_t type = FBytes.Word(AAt);
    const size_t v = AAt + 4;
    switch (type) {
      case kTypeCodePageText:
        return CodePageText(v + 4, FBytes.DWord(v));
      case kTypeUnicodeText:
        return UnicodeText(v + 4, FBytes.DWord(v));
      case kTypeI1:
        // The cast keeps the sign: a byte of 0xFF gives "-1" here and "255" as the unsigned type
        // below.
        return std::to_string(static_cast<int8_t>(FBytes.At(v)[0]));
      case kTypeUI1:
        FBytes.Need(v, 1, "A value");
        return std::to_string(FBytes.At(v)[0]);
      case kTypeI2:
        return std::to_string(static_cast<int16_t>(FBytes.Word(v)));
      case kTypeUI2:
        return std::to_string(FBytes.Word(v));
      case kTypeI4:
      case kTypeInt:
        return std::to_string(static_cast<int32_t>(FBytes.DWord(v)));
      case kTypeUI4:
      case kTypeUInt:
        return std::to_string(FBytes.DWord(v));
      case kTypeI8:
        return std::to_string(static_cast<int64_t>(FBytes.QWord(v)));
      case kTypeUI8:
        return std::to_string(FBytes.QWord(v));
      case kTypeR4:
      case kTypeR8: {
        double value = 0;
        if (type == kTypeR4) {
          const uint32_t bits = FBytes.DWord(v);
          float f;
          std::memcpy(&f, &bits, sizeof f);
          value = f;
        } else {
          const uint64_t bits = FBytes.QWord(v);
          std::memcpy(&value, &bits, sizeof value);
        }
        // Infinity and NaN have no text, so such a property is left out. The separator set below
        // keeps the text independent of the system's locale.
        if (!std::isfinite(value)) return std::nullopt;
        TFormatSettings settings;
        settings.DecimalSeparator = '.';
        return FloatToStr(value, settings);
      }
      case kTypeBool:
        return FBytes.Word(v) != 0 ? "true" : "false";
      case kTypeFileTime: {
        const std::optional<TDateTime> date = Date(AAt);
        if (!date) return std::nullopt;
        return DateTimeToISO8601(*date, idfDateTimeSeconds, true);
      }
      default:
        return std::nullopt;
    }
  }

  // A FILETIME value as a local serial; nullopt for 0 (unset) and times the model cannot show.
  std::optional<TDateTime> Date(size_t AAt) const {
    // A date property stored with another type counts as unset, not as damage.
    if (FBytes.Word(AAt) != kTypeFileTime) return std::nullopt;
    const uint64_t ticks = FBytes.QWord(AAt + 4);
    if (ticks == 0) return std::nullopt;
    // The ticks are UTC. The offset is in minutes and is subtracted to get local time: an offset
    // of -60 moves the time one hour later. DateValue does the reverse.
    const double serial = static_cast<double>(ticks) / kFileTimeTicksPerDay - kDaysFrom1601To1899 -
                          GetLocalTimeOffset() / 1440.0;
    if (serial < kFirstSerial || serial > kLastSerial) return std::nullopt;
    return serial;
  }

 private:
  const TPropertyBytes& FBytes;
  size_t FStart;
  size_t FEnd = 0;
  size_t FCount = 0;
  std::string FDamage;
  uint16_t FCodePage = 1252;
};

// The offset of the section with format AFormat in a property-set stream; 0 when there is none.
size_t SectionOffset(const TPropertyBytes& ABytes, const TFormatId& AFormat) {
  // An empty stream is a file without these properties and no damage.
  if (ABytes.Size() == 0) return 0;
  if (!ABytes.Holds(0, kStreamHeaderSize) || ABytes.Word(0) != 0xFFFE)
    throw TDamage("the stream holds no property set");
  const uint32_t count = ABytes.DWord(24);
  // The loop also ends where the stream ends, so a false count cannot keep it running.
  for (size_t i = 0; i < count && ABytes.Holds(kStreamHeaderSize + i * kSetEntrySize, kSetEntrySize); ++i) {
    const size_t entry = kStreamHeaderSize + i * kSetEntrySize;
    if (std::memcmp(ABytes.At(entry), AFormat.data(), AFormat.size()) != 0) continue;
    const uint32_t offset = ABytes.DWord(entry + 16);
    // A section cannot start before 48, behind the header and one entry. A result of 0 can
    // therefore only mean that the format is not there.
    if (offset < kStreamHeaderSize + kSetEntrySize || !ABytes.Holds(offset, 8))
      throw TDamage("a property section lies outside the stream");
    return offset;
  }
  return 0;
}

// Keywords stand in one text, separated by commas or semicolons.
void SetKeywords(TsMetaData& AMeta, const std::string& AText) {
  AMeta.Keywords().Clear();
  size_t start = 0;
  // The start may equal the text's length, after a closing separator or for an empty text; that
  // last piece is empty and is dropped. "a, b;;c" gives the three keywords a, b and c.
  while (start <= AText.size()) {
    size_t end = AText.find_first_of(",;", start);
    if (end == std::string::npos) end = AText.size();
    const std::string word = Trim(AText.substr(start, end - start));
    if (!word.empty()) AMeta.Keywords().Add(word);
    start = end + 1;
  }
}

void ReadSummary(const TPropertySection& ASection, TsMetaData& AMeta) {
  for (size_t i = 0; i < ASection.Count(); ++i) {
    const uint32_t id = ASection.Id(i);
    const size_t at = ASection.ValueOffset(i);
    // Applies to every listed property, also to those not used below. What was set in AMeta before
    // the damage stays there.
    if (at == 0) throw TDamage("a property lies outside its section");
    if (id == kPidCreated || id == kPidLastSaved) {
      const std::optional<TDateTime> date = ASection.Date(at);
      if (date) (id == kPidCreated ? AMeta.SetDateCreated(*date) : AMeta.SetDateLastModified(*date));
      continue;
    }
    if (id != kPidTitle && id != kPidSubject && id != kPidAuthor && id != kPidKeywords &&
        id != kPidComments && id != kPidLastAuthor)
      continue;
    const std::optional<std::string> text = ASection.Text(at);
    // A missing or empty text leaves what the model already holds untouched.
    if (!text || text->empty()) continue;
    switch (id) {
      case kPidTitle:
        AMeta.SetTitle(*text);
        break;
      case kPidSubject:
        AMeta.SetSubject(*text);
        break;
      case kPidAuthor:
        AMeta.SetAuthorsText(*text);
        break;
      case kPidKeywords:
        SetKeywords(AMeta, *text);
        break;
      case kPidComments:
        AMeta.Comments().SetText(*text);
        break;
      default:
        AMeta.SetLastModifiedBy(*text);
        break;
    }
  }
  // Thrown only after the loop, so that all readable properties have been taken over by then.
  if (!ASection.Damage().empty()) throw TDamage(ASection.Damage());
}

// The user-defined properties: names from the dictionary, values by the same identifiers.
void ReadUserDefined(const TPropertyBytes& ABytes, const TPropertySection& ASection, TsMetaData& AMeta) {
  // The names are collected in a pass of their own because the dictionary may stand behind the
  // values it names.
  std::vector<std::pair<uint32_t, std::string>> names;
  for (size_t i = 0; i < ASection.Count(); ++i) {
    if (ASection.Id(i) != kPidDictionary) continue;
    size_t at = ASection.ValueOffset(i);
    if (at == 0) throw TDamage("the dictionary lies outside its section");
    // The dictionary has no type field: its entry count stands where a value's type would.
    const uint32_t count = ABytes.DWord(at);
    at += 4;
    const bool wide = ASection.CodePage() == kCodePageUTF16;
    for (uint32_t k = 0; k < count; ++k) {
      // Each entry needs at least 8 bytes inside the section, so a false count ends in an error
      // here and not in a long loop.
      if (!ABytes.Holds(at, 8) || at + 8 > ASection.End())
        throw TDamage("the dictionary runs past its section");
      const uint32_t id = ABytes.DWord(at);
      const uint32_t length = ABytes.DWord(at + 4);
      at += 8;
      std::string name;
      if (wide) {
        name = ASection.UnicodeText(at, length);
        at += static_cast<size_t>(length) * 2;
        // Names in a UTF-16 dictionary are padded to a multiple of four: 3 units take 6 bytes and
        // 2 of padding. In other code pages the next entry follows directly.
        at += (4 - at % 4) % 4;
      } else {
        name = ASection.CodePageText(at, length);
        at += length;
      }
      names.emplace_back(id, std::move(name));
    }
    break;
  }
  for (size_t i = 0; i < ASection.Count(); ++i) {
    const uint32_t id = ASection.Id(i);
    // Identifiers from 0x80000000 on are reserved by the format and name no user property.
    if (id == kPidDictionary || id == kPidCodePage || id >= 0x80000000u) continue;
    const auto named =
        std::find_if(names.begin(), names.end(), [&](const auto& AName) { return AName.first == id; });
    // A value without a name cannot be shown and is skipped. If an identifier is listed twice, the
    // first name counts.
    if (named == names.end() || named->second.empty()) continue;
    const size_t at = ASection.ValueOffset(i);
    if (at == 0) throw TDamage("a property lies outside its section");
    const std::optional<std::string> text = ASection.Text(at);
    if (text && !text->empty()) AMeta.AddCustom(named->second, *text);
  }
  if (!ASection.Damage().empty()) throw TDamage(ASection.Damage());
}

// ---------------------------------------------------------------- writing

void PutWord(std::string& AOut, uint16_t AValue) {
  AOut += static_cast<char>(AValue & 0xFF);
  AOut += static_cast<char>(AValue >> 8);
}
void PutDWord(std::string& AOut, uint32_t AValue) {
  PutWord(AOut, static_cast<uint16_t>(AValue & 0xFFFF));
  PutWord(AOut, static_cast<uint16_t>(AValue >> 16));
}
// The outer remainder gives 0 for a size that already fits: 5 bytes get 3 zeros, 8 get none. The
// padding counts from the start of AOut, so the string itself must later be placed at a multiple
// of four.
void PadToDWord(std::string& AOut) {
  AOut.append((4 - AOut.size() % 4) % 4, '\0');
}

std::string CodePageValue() {
  std::string value;
  PutWord(value, kTypeI2);
  PutWord(value, 0);
  PutWord(value, kCodePageUTF8);
  PutWord(value, 0);
  return value;
}

std::string TextValue(const std::string& AText) {
  std::string value;
  PutWord(value, kTypeCodePageText);
  PutWord(value, 0);
  // The length includes the closing zero but not the padding: "ab" is stored with length 3 and
  // takes 12 bytes with type and length.
  PutDWord(value, static_cast<uint32_t>(AText.size() + 1));
  value += AText;
  value += '\0';
  PadToDWord(value);
  return value;
}

std::string DateValue(TDateTime ALocal) {
  const double ticks =
      std::round((ALocal + GetLocalTimeOffset() / 1440.0 + kDaysFrom1601To1899) * kFileTimeTicksPerDay);
  // Times before 1601 become 0, which Date reads back as unset. A negative number must not reach
  // the cast to an unsigned type.
  const uint64_t value64 = ticks > 0 ? static_cast<uint64_t>(ticks) : 0;
  std::string value;
  PutWord(value, kTypeFileTime);
  PutWord(value, 0);
  PutDWord(value, static_cast<uint32_t>(value64 & 0xFFFFFFFF));
  PutDWord(value, static_cast<uint32_t>(value64 >> 32));
  return value;
}

using TProperties = std::vector<std::pair<uint32_t, std::string>>;

std::string Section(const TProperties& AProperties) {
  // Offsets count from the start of the section. With two properties the head takes 8 + 16 = 24
  // bytes, so a first value of 8 bytes stands at 24 and the next at 32. The values must come in
  // padded to four bytes, as nothing is aligned here.
  const size_t head = 8 + AProperties.size() * 8;
  std::string list;
  std::string values;
  for (const auto& [id, value] : AProperties) {
    PutDWord(list, id);
    PutDWord(list, static_cast<uint32_t>(head + values.size()));
    values += value;
  }
  std::string section;
  PutDWord(section, static_cast<uint32_t>(head + values.size()));
  PutDWord(section, static_cast<uint32_t>(AProperties.size()));
  return section + list + values;
}

std::string PropertySetStream(const std::vector<std::pair<TFormatId, std::string>>& ASections) {
  std::string stream;
  PutWord(stream, 0xFFFE);
  PutWord(stream, 0);
  // Written on Windows, version 2 of the system's property sets.
  PutDWord(stream, 0x00020006);
  stream.append(16, '\0');
  PutDWord(stream, static_cast<uint32_t>(ASections.size()));
  // All offsets are known before a section is appended: the first lies behind the whole list of
  // entries, each further one behind the sections before it. The sections must then be appended in
  // the same order.
  size_t offset = kStreamHeaderSize + ASections.size() * kSetEntrySize;
  for (const auto& [format, section] : ASections) {
    stream.append(reinterpret_cast<const char*>(format.data()), format.size());
    PutDWord(stream, static_cast<uint32_t>(offset));
    offset += section.size();
  }
  for (const auto& section : ASections) stream += section.second;
  return stream;
}

}  // namespace

// Both streams are read independently, so damage in the first does not stop the second. Returns
// the first damage found, or an empty text. Values read before the damage remain in AMeta.
std::string ReadDocumentProperties(std::string_view ASummary, std::string_view ADocumentSummary,
                                   TsMetaData& AMeta) {
  std::string damage;
  const auto read = [&](std::string_view ABytes, bool ASummaryStream, const char* AStream) {
    try {
      const TPropertyBytes bytes(ABytes);
      const size_t offset = SectionOffset(bytes, ASummaryStream ? kSummaryFormat : kUserDefinedFormat);
      if (offset == 0) return;
      const TPropertySection section(bytes, offset);
      if (ASummaryStream)
        ReadSummary(section, AMeta);
      else
        ReadUserDefined(bytes, section, AMeta);
    } catch (const TDamage& e) {
      if (damage.empty()) damage = Format("%s: %s", AStream, e.what());
    }
  };
  read(ASummary, true, "SummaryInformation");
  read(ADocumentSummary, false, "DocumentSummaryInformation");
  return damage;
}

std::string SummaryInformationBytes(const TsMetaData& AMeta) {
  TProperties properties;
  const auto text = [&](uint32_t AId, const std::string& AText) {
    if (!AText.empty()) properties.emplace_back(AId, TextValue(AText));
  };
  text(kPidTitle, AMeta.Title());
  text(kPidSubject, AMeta.Subject());
  text(kPidAuthor, AMeta.GetAuthorsText());
  std::string keywords;
  // Joined with a comma and a space, which SetKeywords splits and trims again when the file is
  // read.
  for (int32_t i = 0; i < AMeta.Keywords().Count(); ++i) keywords += (i ? ", " : "") + AMeta.Keywords()[i];
  text(kPidKeywords, keywords);
  std::string comments;
  for (int32_t i = 0; i < AMeta.Comments().Count(); ++i) comments += (i ? "\r\n" : "") + AMeta.Comments()[i];
  text(kPidComments, comments);
  text(kPidLastAuthor, AMeta.LastModifiedBy());
  // A date of 0 or less counts as unset and writes no property.
  if (AMeta.DateCreated() > 0) properties.emplace_back(kPidCreated, DateValue(AMeta.DateCreated()));
  if (AMeta.DateLastModified() > 0)
    properties.emplace_back(kPidLastSaved, DateValue(AMeta.DateLastModified()));
  // Tested before the code page is added, as the list would not be empty afterwards. An empty
  // result means there is nothing to store.
  if (properties.empty()) return {};
  properties.insert(properties.begin(), {kPidCodePage, CodePageValue()});
  return PropertySetStream({{kSummaryFormat, Section(properties)}});
}

std::string DocumentSummaryInformationBytes(const TsMetaData& AMeta) {
  std::string dictionary;
  TProperties values;
  uint32_t entries = 0;
  for (int32_t i = 0; i < AMeta.Custom().Count(); ++i) {
    const std::string& entry = AMeta.Custom()[i];
    const size_t equals = entry.find('=');
    // Entries have the form name=value. One without a name or without "=" is skipped and uses up
    // no identifier. Only the first "=" separates: "a=b=c" gives the name "a" and the value "b=c".
    if (equals == 0 || equals == std::string::npos) continue;
    // 0 and 1 belong to the dictionary and the code page, so names start at 2. The same identifier
    // links the name here with its value below.
    const uint32_t id = 2 + entries++;
    const std::string name = entry.substr(0, equals);
    PutDWord(dictionary, id);
    // The length is in bytes with the closing zero, since the code page is UTF-8. Names follow
    // each other without padding, as ReadUserDefined expects for this code page; only the whole
    // dictionary is padded.
    PutDWord(dictionary, static_cast<uint32_t>(name.size() + 1));
    dictionary += name;
    dictionary += '\0';
    values.emplace_back(id, TextValue(entry.substr(equals + 1)));
  }
  if (entries == 0) return {};
  std::string counted;
  PutDWord(counted, entries);
  counted += dictionary;
  PadToDWord(counted);
  TProperties properties{{kPidDictionary, counted}, {kPidCodePage, CodePageValue()}};
  properties.insert(properties.end(), values.begin(), values.end());
  // The user-defined section may only stand second in this stream, so a first section is written
  // even though it holds nothing but its code page.
  return PropertySetStream({{kDocumentSummaryFormat, Section({{kPidCodePage, CodePageValue()}})},
                            {kUserDefinedFormat, Section(properties)}});
}

}  // namespace celvane
