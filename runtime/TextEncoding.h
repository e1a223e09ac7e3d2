#pragma once
// Text encodings by name, converted through the C library's iconv: the CSV
// files and the 8-bit texts of the old binary workbooks both go through here.
#include <string>
#include <string_view>

namespace celvane {

// "utf8", "utf8bom", "ucs2le", "ucs2be", "cp1252", "iso88591", or any name the
// C library's converter knows. Letter case, "-" and "_" do not matter.
bool IsUTF8EncodingName(std::string_view AEncoding);
bool IsUTF8BOMEncodingName(std::string_view AEncoding);
bool IsUTF16EncodingName(std::string_view AEncoding);

// One converter for a whole read or write; an encoding the converter does not
// know raises EConvertError. Towards UTF-8 nothing becomes "?": a byte that is
// no character of the source is read as the ISO-8859-1 character of that byte,
// a broken unit of UTF-16 as U+FFFD. Away from UTF-8, a character that the
// target cannot hold becomes the target's "?".
class TsTextConverter {
 public:
  TsTextConverter(const std::string& AFromEncoding, const std::string& AToEncoding);
  ~TsTextConverter();
  TsTextConverter(const TsTextConverter&) = delete;
  TsTextConverter& operator=(const TsTextConverter&) = delete;

  // True when both sides are UTF-8: Convert then only repairs invalid UTF-8.
  bool IsIdentity() const { return FHandle == nullptr; }
  // Replaces AResult by the whole of AText converted.
  void Convert(std::string_view AText, std::string& AResult);
  // Appends AText converted to AResult and answers the bytes taken: unless
  // AFinal, a character cut off by the end of AText is left for the next part.
  size_t ConvertPart(std::string_view AText, std::string& AResult, bool AFinal);

 private:
  void AppendUndecodable(std::string_view AText, std::string& AResult) const;

  void* FHandle = nullptr;
  bool FFromUTF8 = true;
  size_t FSourceUnit = 1;  // bytes of one code unit of the source: 2 for UTF-16
  std::string FReplacement = "?";
};

// The byte-order mark that starts a file in AEncoding, or "" for none.
std::string ByteOrderMark(std::string_view AEncoding);

}  // namespace celvane
