// A PDF file of printed pages, with the workbook's title and author.
#include <QPdfWriter>
#include <QtGlobal>
#include <ctime>
#include <fstream>

#include "controls/ctrlstrings.h"
#include "controls/dozPagePainter.h"
#include "controls/dozPdfInfo.h"
#include "model/dozSaveFile.h"
#include "model/roDadovedirad.h"
#include "runtime/DateTime.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Fine enough for hairlines and small print, and the sizes stay whole pixels.
constexpr int kPdfDpi = 1200;
// The trailer and the offset after it stand within the last bytes of a file of Qt's.
constexpr std::streamoff kPdfTailBytes = 4096;

struct TPdfCancelled {};

std::string PdfDateNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
  return text;
}

TsPdfDocumentInfo DocumentInfo(const TsWorkbook& ABook) {
  TsPdfDocumentInfo info;
  info.Title = ABook.MetaData().Title();
  info.Author = ABook.MetaData().GetAuthorsText();
  info.Subject = ABook.MetaData().Subject();
  info.Creator = "Quorvel Celvane";
  info.Producer = std::string("Qt ") + qVersion();
  info.CreationDate = PdfDateNow();
  return info;
}

// The information dictionary after the bytes the writer wrote.
void AppendDocumentInfo(const std::string& AFileName, const TsPdfDocumentInfo& AInfo) {
  std::ifstream in(AFileName, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
  const std::streamoff tail = std::min(size, kPdfTailBytes);
  std::string bytes(size_t(tail), '\0');
  in.seekg(size - tail);
  in.read(bytes.data(), tail);
  const std::string update = in ? PdfInfoUpdate(bytes, uint64_t(size), AInfo) : std::string();
  in.close();
  if (update.empty()) throw EWriteError(Format(rsPdfNotWritten, AFileName));
  std::ofstream out(AFileName, std::ios::binary | std::ios::app);
  out << update;
  out.close();
  if (!out) throw EWriteError(Format(rsPdfNotWritten, AFileName));
}

}  // namespace

bool WritePdfFile(const std::string& AFileName, const TsWorkbook& ABook, const TsPrintSelection& ASelection,
                  const TsPrintProgress& AProgress) {
  const TsPagePainter pages(ASelection, Now());
  const TsPdfDocumentInfo info = DocumentInfo(ABook);
  TsSaveFile file(AFileName, true);
  file.CloseStream();
  try {
    file.Save([&] {
      {
        QPdfWriter writer(QString::fromStdString(file.TempName()));
        writer.setResolution(kPdfDpi);
        writer.setTitle(QString::fromStdString(info.Title));
        writer.setCreator(QString::fromStdString(info.Creator));
        TsPrintResult result = prDone;
        if (pages.PageCount() > 0) {
          result = PaintPagesTo(writer, pages, AllPages(pages), AProgress);
        } else {
          // A workbook that prints nothing still gives a file of one empty page.
          QPainter painter;
          if (!painter.begin(&writer)) result = prFailed;
        }
        if (result == prCancelled) throw TPdfCancelled();
        if (result == prFailed) throw EWriteError(Format(rsPdfNotWritten, AFileName));
      }
      AppendDocumentInfo(file.TempName(), info);
    });
  } catch (const TPdfCancelled&) {
    return false;
  }
  return true;
}

}  // namespace celvane
