// The cells of a printed page, painted by the grid's cell painter.
#include "controls/pagepainter_parts.h"

namespace celvane {

void PaintPageCells(QPainter& /*APainter*/, const TsWorksheet& /*ASheet*/, const TsSheetPages& /*APages*/,
                    const TsCellRange& /*ACells*/, const QRectF& /*ARect*/, double /*ADpi*/) {}

}  // namespace celvane
