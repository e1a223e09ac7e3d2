#pragma once
// What a writer's format cannot hold, said once per save: one line that names
// each kind the workbook has of it, with its count.
#include <cstdint>

#include "runtime/TsSet.h"

namespace celvane {

class TsWorkbook;

enum TsLeftOutKind : uint8_t {
  lokComments,
  lokPictures,
  lokCharts,
  lokConditionalFormats,
  lokDocumentProperties,
  // The defined names of the workbook and of its sheets.
  lokNames,
  lokMergedCells
};
using TsLeftOutKinds = TsSet<TsLeftOutKind>;

// Adds to the workbook's error log, when it holds any of AKinds: "This file
// format cannot hold 3 charts, 12 pictures and the document properties; the
// save leaves them out."
void LogLeftOut(TsWorkbook& AWorkbook, TsLeftOutKinds AKinds);

// For a writer that turns a carriage return without a line feed after it into
// a line break: adds to the error log, when a cell text holds one, "2 cell
// texts hold a carriage return without a line feed (the first in Sheet1!A1);
// this file format keeps each as a line break."
void LogLoneCarriageReturns(TsWorkbook& AWorkbook);

// For a writer that keeps a line break of a carriage return and a line feed
// (in either order) as a line feed, and every line break of a comment so: adds
// to the error log, when cell texts hold such a line break, "2 cell texts hold
// a line break of a carriage return and a line feed (the first in Sheet1!A2);
// this file format keeps each as a line feed.", and when comments hold a
// carriage return, "A comment holds a carriage return (in Sheet1!A4); this
// file format keeps its line breaks as line feeds."
void LogCarriageReturnLineFeeds(TsWorkbook& AWorkbook);

// For a writer whose format cannot hide a defined name: adds to the error log,
// when the workbook or a sheet holds a hidden name, "2 hidden names (the first
// _xlnm._FilterDatabase) are saved as names that show, since this file format
// cannot hide a name."
void LogHiddenNames(TsWorkbook& AWorkbook);

}  // namespace celvane
