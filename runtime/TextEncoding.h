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

// One converter for a whole read or write. A character that the target cannot
// hold, or a byte that is not a character of the source, becomes "?"; an
// encoding the converter does not know raises EConvertError.
class TsTextConverter {
 public:
  TsTextConverter(const std::string& AFromEncoding, const std::string& AToEncoding);
  ~TsTextConverter();
  TsTextConverter(const TsTextConverter&) = delete;
  TsTextConverter& operator=(const TsTextConverter&) = delete;

  // True when both sides are UTF-8: Convert then only repairs invalid UTF-8.
  bool IsIdentity() const { return FHandle == nullptr; }
  void Convert(std::string_view AText, std::string& AResult);

 private:
  void* FHandle = nullptr;
  bool FFromUTF8 = true;
  std::string FReplacement = "?";
};

}  // namespace celvane
