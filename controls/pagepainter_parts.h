#pragma once
// What the files of the page painter share: the frame of a paint, a sheet as
// the job prints it, and the painting of a block of cells.
#include <QFont>
#include <QImage>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "controls/dozPagePainter.h"

namespace celvane {

struct TsPagePainter::TFrame {
  double Dpi = 72;
  double PxPerMm() const { return Dpi / 25.4; }
};

// One line of the comment pages; a heading line names the cell.
struct TsCommentLine {
  QString Text;
  bool Heading = false;
};

struct TsPagePainter::TSheetPrint {
  const TsWorksheet* Sheet = nullptr;
  size_t JobIndex = 0;
  std::unique_ptr<TsPageHeaders> Headers;
  TsHeaderFooterFields Fields;
  std::array<QImage, 3> HeaderPictures;
  std::array<QImage, 3> FooterPictures;
  // The workbook's default font at 1 point per point.
  QFont DefaultFont;
  std::vector<std::vector<TsCommentLine>> CommentPages;

  // The default font at the page's scale for the device.
  QFont HeadingFont(double AScale) const;
};

// The comments of ASheet that lie in the areas APages prints, laid out in
// lines of AFont on pages of APages' printed area.
std::vector<std::vector<TsCommentLine>> LayOutComments(const TsWorksheet& ASheet, const TsSheetPages& APages,
                                                       const QFont& AFont);

// Paints the cells ACells of ASheet into ARect (device pixels) at AScale for a
// device of ADpi, through the grid's cell painter.
void PaintPageCells(QPainter& APainter, const TsWorksheet& ASheet, const TsSheetPages& APages,
                    const TsCellRange& ACells, const QRectF& ARect, double ADpi);

}  // namespace celvane
