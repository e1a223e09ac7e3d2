#pragma once
// Printed pages painted: the cells of each page through the grid's cell
// painter, the repeated titles, grid lines and headings where the layout asks
// for them, the pictures over the cells, the headers and footers with their
// fields, and the pages of comments at the end of a sheet. One painter serves
// the printer, the print preview and the PDF file; the pages come from the
// model's split (model/dozPages.h).
#include <QPageLayout>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/dozPageHeaders.h"
#include "model/dozPages.h"

class QPagedPaintDevice;

namespace celvane {

class TsWorkbook;
class TsWorksheet;

// What is printed: the sheets in order, or one range of one sheet.
struct TsPrintSelection {
  std::vector<const TsWorksheet*> Sheets;
  // When not empty, the ranges of the one sheet printed instead of its print ranges.
  TsCellRangeArray Ranges;
};

// The sheets of a workbook that print: all of them, hidden ones left out.
TsPrintSelection WholeWorkbook(const TsWorkbook& ABook);

class TsPagePainter {
 public:
  // ANow is the date and time the fields show.
  TsPagePainter(const TsPrintSelection& ASelection, TDateTime ANow);
  ~TsPagePainter();
  TsPagePainter(const TsPagePainter&) = delete;
  TsPagePainter& operator=(const TsPagePainter&) = delete;

  uint32_t PageCount() const { return FJob.PageCount(); }
  const TsPrintJobPages& Job() const { return FJob; }
  // The paper of job page AIndex as it lies, with the sheet's margins.
  QPageLayout PageLayoutOf(uint32_t AIndex) const;
  // Paints job page AIndex with APainter's device coordinates in pixels at
  // ADpi, the paper's top-left corner at (0, 0).
  void PaintPage(QPainter& APainter, uint32_t AIndex, double ADpi) const;

 private:
  struct TSheetPrint;
  struct TFrame;
  void PaintSheetPart(QPainter& APainter, const TSheetPrint& ASheet, uint32_t APage,
                      const TFrame& AFrame) const;
  void PaintCommentPage(QPainter& APainter, const TSheetPrint& ASheet, uint32_t APage,
                        const TFrame& AFrame) const;
  void PaintHeaderFooter(QPainter& APainter, const TSheetPrint& ASheet, const TsHeaderFooterBlocks& ABlocks,
                         bool AHeader, const TFrame& AFrame) const;

  TsPrintJobPages FJob;
  std::vector<std::unique_ptr<TSheetPrint>> FSheets;
  TDateTime FNow;
};

// How far a long job has come: ADone of ATotal pages; false stops the job.
using TsPrintProgress = std::function<bool(uint32_t ADone, uint32_t ATotal)>;

enum TsPrintResult : uint8_t { prDone, prCancelled, prFailed };

// Paints AJobPages (in the order given) onto ADevice, each on a new sheet of
// paper laid out as its page asks; prFailed when the device takes no painter.
// AOnCancel runs before the painter ends when AProgress stops the job (a
// printer's job is then aborted rather than sent).
TsPrintResult PaintPagesTo(QPagedPaintDevice& ADevice, const TsPagePainter& APages,
                           const std::vector<uint32_t>& AJobPages, const TsPrintProgress& AProgress = nullptr,
                           const std::function<void()>& AOnCancel = nullptr);
// Every page of the job, in order.
std::vector<uint32_t> AllPages(const TsPagePainter& APages);

// Writes the pages of ASelection into a PDF file with the workbook's title and
// author. False when AProgress stopped it: no file is then left. Raises with
// the reason when the file cannot be written.
bool WritePdfFile(const std::string& AFileName, const TsWorkbook& ABook, const TsPrintSelection& ASelection,
                  const TsPrintProgress& AProgress = nullptr);

}  // namespace celvane
