#pragma once
// The document information of a finished PDF file. Qt's PDF writer gives a
// file its title and creator but no author, so the fields are set by an
// incremental update, as the PDF format provides for changes: a new
// information dictionary, a cross-reference section that lists it and a
// trailer that points to both, appended after the bytes the writer wrote,
// which stay as they are.
#include <cstdint>
#include <string>
#include <string_view>

namespace celvane {

struct TsPdfDocumentInfo {
  std::string Title;
  std::string Author;
  std::string Subject;
  std::string Creator;
  std::string Producer;
  // "D:YYYYMMDDHHmmSSZ"; left out when empty.
  std::string CreationDate;
};

// ATail is the end of a file of AFileSize bytes, holding its last trailer and
// the classic cross-reference offset after it; the update to append, empty
// when the end is not of that form.
std::string PdfInfoUpdate(std::string_view ATail, uint64_t AFileSize, const TsPdfDocumentInfo& AInfo);
// A text string of the format: UTF-16 with its byte-order mark, in hexadecimal,
// so that no character of the text can end the string.
std::string PdfTextString(std::string_view AUtf8);

}  // namespace celvane
