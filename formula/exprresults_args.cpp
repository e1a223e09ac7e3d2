// Reading evaluated arguments: the coercions of the formula language.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "formula/dozEvalContext.h"
#include "formula/dozExprParser.h"
#include "formula/dozExprResults.h"
#include "formula/dozRangeSums.h"
#include "model/roDadovedirad.h"
#include "runtime/DateTime.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// The settings of the workbook the argument's cell belongs to: its sheet's, whichever sheet it is.
const TFormatSettings& CellFormatSettings(const TsExpressionResult& AArg) {
  // Both pointers may be null: a result without a sheet, or a sheet without a workbook, is read
  // with the default settings.
  if (AArg.Worksheet && AArg.Worksheet->Workbook()) return AArg.Worksheet->Workbook()->FormatSettings();
  return DefaultFormatSettings();
}

// NaN stands for "not a number" through all the float readers, so callers can tell unreadable text
// from a real 0.
double TextToFloatOrNaN(std::string_view AText, const TFormatSettings& ASettings) {
  double value;
  return TryStrToFloat(AText, value, ASettings) ? value : QuietNaN;
}

// Trunc into a 32-bit integer keeps the low 32 bits of the 64-bit truncation,
// as assigning a truncated value to a 32-bit integer does; what no 64-bit
// integer holds is 0.
int32_t TruncToInt32(double AValue) {
  // Written as a negated comparison so that NaN fails it too. The limit lies just below 2^63,
  // about 9.223e18, which keeps the cast to int64_t defined.
  if (!(std::fabs(AValue) < 9.2e18)) return 0;
  // The casts go through unsigned types to cut off the high bits: 4294967297.0, that is 2^32 + 1,
  // gives 1, and 3000000000.0 gives -1294967296. The fraction is dropped towards zero, so -1.5
  // gives -1.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(AValue))));
}

// Text that is not an integer counts as 0, so a caller cannot tell it from "0".
int32_t TextToInt(std::string_view AText) {
  int32_t value;
  return TryStrToInt(AText, value) ? value : 0;
}

// The sheet of the reference; only a name that differs from Worksheet's own
// needs the workbook's (case-insensitive) lookup.
TsWorksheet* ReferencedSheet(const TsExpressionResult& AArg) {
  TsWorksheet* sheet = AArg.Worksheet;
  // An empty sheet name means the argument's own sheet. A null sheet is returned as it is, so
  // callers test the result.
  if (AArg.CellSheetName.empty() || !sheet || sheet->Name() == AArg.CellSheetName) return sheet;
  TsWorkbook* book = sheet->Workbook();
  return book ? book->GetWorksheetByName(AArg.CellSheetName) : nullptr;
}

// Looks in Worksheet itself and does not consult CellSheetName, unlike ArgToCell. ArgIsEmpty and
// ArgIsString use it.
PCell CellInOwnSheet(const TsExpressionResult& AArg) {
  return AArg.Worksheet ? AArg.Worksheet->FindCell(AArg.CellRow, AArg.CellCol) : nullptr;
}

// Number and date/time cells, and text cells read with their workbook's settings.
double CellNumberOrNaN(const TCell* ACell, const TFormatSettings& ASettings) {
  switch (ACell->ContentType) {
    case cctNumber:
      return ACell->NumberValue;
    case cctDateTime:
      return ACell->DateTimeValue;
    case cctUTF8String:
      return TextToFloatOrNaN(ACell->Text(), ASettings);
    // Boolean, error and empty cells have no number here. ArgToFloat picks out booleans before it
    // calls this and turns them into 1 or 0.
    default:
      return QuietNaN;
  }
}

std::string CellToString(const TCell* ACell, const TFormatSettings& ASettings) {
  switch (ACell->ContentType) {
    case cctNumber:
      return FormatWith(DefaultFormatSettings(), "%g", ACell->NumberValue);
    case cctUTF8String:
      return ACell->Text();
    case cctDateTime: {
      const TFormatSettings& fs = ASettings;
      const double value = ACell->DateTimeValue;
      // The order of the tests matters for 0, which is whole and therefore shown as a date. 3.0
      // gives the date alone, 0.25 the time alone (six hours), and 3.25 both with a space between.
      if (std::trunc(value) == value) return FormatDateTime(fs.ShortDateFormat, value, fs);
      if (std::trunc(value) == 0) return FormatDateTime(fs.LongTimeFormat, value, fs);
      return FormatDateTime(fs.ShortDateFormat, value, fs) + ' ' +
             FormatDateTime(fs.LongTimeFormat, value, fs);
    }
    case cctBool:
      return ACell->BoolValue ? "1" : "0";
    // Error cells end up here as well and read as empty text; ArgToErrorValue or ArgIsError has to
    // be asked to notice them.
    default:
      return {};
  }
}

// Numbers gathered in a small buffer and handed to the sink a run at a time,
// so that a range of a million cells needs no memory of its size.
class TsNumberRun {
 public:
  explicit TsNumberRun(TsNumberSink& ASink) : FSink(ASink) {}
  // A copy would hold the same buffered numbers and hand them to the sink a second time from its
  // destructor.
  TsNumberRun(const TsNumberRun&) = delete;
  TsNumberRun& operator=(const TsNumberRun&) = delete;
  // Hands over the last, partly filled buffer on whatever path the run goes out of scope, early
  // returns included. The sink must therefore outlive the run.
  ~TsNumberRun() { Flush(); }

  void Add(double AValue) {
    FValues[FCount++] = AValue;
    // Flushing as soon as the buffer is full keeps FCount below kCapacity between calls, so the
    // store above stays in bounds.
    if (FCount == kCapacity) Flush();
  }
  void Flush() {
    // The sink gets no empty runs: flushing twice, or without numbers, does not reach it.
    if (FCount) FSink.Add(FValues, FCount);
    FCount = 0;
  }

 private:
  // 1024 doubles take 8 KB, held inside the object and so on the stack of ArgsToNumbers.
  static constexpr size_t kCapacity = 1024;
  TsNumberSink& FSink;
  size_t FCount = 0;
  double FValues[kCapacity];
};

void CollectCell(const TCell* ACell, bool AStopOnError, TsNumberRun& ARun, TsErrorValue& AError,
                 bool& AStop) {
  double value;
  // value is set when the answer is rcnNumber; the other branches do not read it.
  switch (RangeCellNumber(ACell, value)) {
    case rcnNumber:
      ARun.Add(value);
      break;
    case rcnError:
      // Without AStopOnError an error cell is passed over like text that is no number, and the
      // walk goes on.
      if (AStopOnError) {
        AError = ACell->ErrorValue;
        AStop = true;
      }
      break;
    case rcnNothing:
      break;
  }
}

// The store's cells inside the rectangle, row by row, left to right.
void CollectRect(const TsCells& ACells, uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                 bool AStopOnError, TsNumberRun& ARun, TsErrorValue& AError, bool& AStop) {
  ACells.VisitRect(ARow1, ACol1, ARow2, ACol2, [&](const TCell* ACell) {
    // Shortcut for plain number cells; CollectCell would add the same value after a second switch.
    if (ACell->ContentType == cctNumber) {
      ARun.Add(ACell->NumberValue);
      return true;
    }
    CollectCell(ACell, AStopOnError, ARun, AError, AStop);
    // Returning false ends the walk at the first error cell, so AError keeps the error met first
    // and is not overwritten by a later one.
    return !AStop;
  });
}

// The numbers of one sheet's part of a range argument, in order.
void CollectRange(const TsCells& ACells, const TsCellRange3d& ARange, bool AStopOnError, TsNumberRun& ARun,
                  TsErrorValue& AError, bool& AStop) {
  // The corners may come in either order: rows 4 and 0 become 0 to 4, and the columns are sorted
  // on their own.
  const uint32_t row1 = std::min(ARange.Row1, ARange.Row2), row2 = std::max(ARange.Row1, ARange.Row2);
  const uint32_t col1 = std::min(ARange.Col1, ARange.Col2), col2 = std::max(ARange.Col1, ARange.Col2);
  CollectRect(ACells, row1, col1, row2, col2, AStopOnError, ARun, AError, AStop);
}

class TsFloatArraySink : public TsNumberSink {
 public:
  explicit TsFloatArraySink(TsExprFloatArray& AData) : FData(AData) {}
  void Add(const double* AValues, size_t ACount) override {
    // Appends, so the runs of one collection line up behind each other; ArgsToFloatArray empties
    // the array beforehand.
    FData.insert(FData.end(), AValues, AValues + ACount);
  }

 private:
  TsExprFloatArray& FData;
};

}  // namespace

// Decides what a cell adds to a range. Numbers, dates and text that reads as a number count;
// booleans, empty cells and other text do not. Errors are reported apart so that the caller can
// stop or pass over them. ACell must not be null, and AValue is meaningful for rcnNumber alone.
TsRangeCellNumber RangeCellNumber(const TCell* ACell, double& AValue) {
  switch (ACell->ContentType) {
    case cctNumber:
      AValue = ACell->NumberValue;
      return rcnNumber;
    case cctDateTime:
      AValue = ACell->DateTimeValue;
      return rcnNumber;
    case cctUTF8String:
      return TryStrToFloat(ACell->Text(), AValue, DefaultFormatSettings()) ? rcnNumber : rcnNothing;
    case cctError:
      return rcnError;
    default:
      return rcnNothing;
  }
}

// Null for anything but a cell reference, for a sheet that cannot be found and for a cell that
// does not exist, so callers need just one test.
PCell ArgToCell(const TsExpressionResult& AArg) {
  if (AArg.ResultType != rtCell) return nullptr;
  TsWorksheet* sheet = ReferencedSheet(AArg);
  return sheet ? sheet->FindCell(AArg.CellRow, AArg.CellCol) : nullptr;
}

// The lenient reading: booleans give 1 or 0, and blank or absent cells give 0. NaN is kept for
// values that are present but not numeric, so the text "abc" and an error cell give NaN while an
// empty cell gives 0.
double ArgToFloat(const TsExpressionResult& AArg) {
  switch (AArg.ResultType) {
    case rtBoolean:
      return AArg.BooleanValue ? 1 : 0;
    case rtInteger:
    case rtFloat:
    case rtDateTime:
    case rtString:
    case rtHyperlink:
    case rtError:
      return ArgToFloatOrNaN(AArg);
    case rtCell: {
      const PCell cell = ArgToCell(AArg);
      if (!cell) return 0;
      switch (cell->ContentType) {
        case cctBool:
          return cell->BoolValue ? 1 : 0;
        case cctNumber:
        case cctDateTime:
        case cctUTF8String:
        case cctError:
          return CellNumberOrNaN(cell, CellFormatSettings(AArg));
        default:
          return 0;
      }
    }
    // Empty values, missing arguments and cell ranges count as 0.
    default:
      return 0;
  }
}

// The strict counterpart of ArgToFloat: whatever has no number of its own, such as a boolean, a
// missing argument or an absent cell, gives NaN instead of 1 or 0.
double ArgToFloatOrNaN(const TsExpressionResult& AArg) {
  switch (AArg.ResultType) {
    case rtInteger:
      return static_cast<double>(AArg.IntegerValue);
    case rtFloat:
      return AArg.FloatValue;
    case rtDateTime:
      return AArg.DateTimeValue;
    case rtString:
    case rtHyperlink:
      // Goes through ArgToString so that a hyperlink is reduced to the part behind its separator
      // before it is read.
      return TextToFloatOrNaN(ArgToString(AArg), DefaultFormatSettings());
    case rtCell: {
      const PCell cell = ArgToCell(AArg);
      return cell ? CellNumberOrNaN(cell, CellFormatSettings(AArg)) : QuietNaN;
    }
    default:
      return QuietNaN;
  }
}

// Does not report failure: unreadable text, errors, ranges and absent cells all give 0. Fractions
// are cut towards zero, 2.9 to 2 and -2.9 to -2.
int32_t ArgToInt(const TsExpressionResult& AArg) {
  switch (AArg.ResultType) {
    case rtBoolean:
      return AArg.BooleanValue ? 1 : 0;
    case rtInteger:
      // Keeps the low 32 bits, the same rule TruncToInt32 applies to floats.
      return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(AArg.IntegerValue)));
    case rtFloat:
      return TruncToInt32(AArg.FloatValue);
    case rtDateTime:
      return TruncToInt32(AArg.DateTimeValue);
    case rtString:
    case rtHyperlink:
      return TextToInt(ArgToString(AArg));
    case rtCell: {
      const PCell cell = ArgToCell(AArg);
      if (!cell) return 0;
      switch (cell->ContentType) {
        case cctNumber:
          return TruncToInt32(cell->NumberValue);
        case cctDateTime:
          return TruncToInt32(cell->DateTimeValue);
        case cctUTF8String:
          return TextToInt(cell->Text());
        case cctBool:
          return cell->BoolValue ? 1 : 0;
        default:
          return 0;
      }
    }
    default:
      return 0;
  }
}

TDateTime ArgToDateTime(const TsExpressionResult& AArg, const TFormatSettings& ASettings) {
  switch (AArg.ResultType) {
    case rtBoolean:
      return AArg.BooleanValue ? 1 : 0;
    case rtInteger:
      return static_cast<double>(AArg.IntegerValue);
    case rtFloat:
      return AArg.FloatValue;
    case rtDateTime:
      return AArg.DateTimeValue;
    case rtString:
    case rtHyperlink: {
      TDateTime value;
      // Text is read with the caller's settings, and NaN marks text that is no date or time.
      return TryStrToDateTime(ArgToString(AArg), value, ASettings) ? value : QuietNaN;
    }
    case rtCell: {
      const PCell cell = ArgToCell(AArg);
      // A cell counts when its content is a date or time; other content, or no cell, gives 0.
      return cell && cell->ContentType == cctDateTime ? cell->DateTimeValue : 0;
    }
    default:
      return 0;
  }
}

bool ArgToBoolean(const TsExpressionResult& AArg, bool ABooleanOnly) {
  switch (AArg.ResultType) {
    // A text value is false whatever it says, even "1". A text cell is not caught here and goes on
    // to the numeric test below.
    case rtString:
      return false;
    case rtBoolean:
      return AArg.BooleanValue;
    case rtCell: {
      const PCell cell = ArgToCell(AArg);
      if (!cell) return false;
      if (cell->ContentType == cctBool) return cell->BoolValue;
      break;
    }
    default:
      break;
  }
  // With ABooleanOnly, numbers are not accepted as truth values, so a cell holding 5 is false;
  // without it the same cell is true.
  if (ABooleanOnly) return false;
  const double value = ArgToFloatOrNaN(AArg);
  // NaN compares unequal to 0 and would count as true without the first test.
  return !std::isnan(value) && value != 0;
}

std::string ArgToString(const TsExpressionResult& AArg) {
  switch (AArg.ResultType) {
    case rtBoolean:
      return AArg.BooleanValue ? "1" : "0";
    case rtInteger:
      return IntToStr(AArg.IntegerValue);
    case rtFloat:
      return FloatToStr(AArg.FloatValue, DefaultFormatSettings());
    case rtDateTime:
      // A date value is written as its plain number, whereas a date cell goes through CellToString
      // and comes out formatted.
      return FloatToStr(AArg.DateTimeValue, DefaultFormatSettings());
    case rtString:
      return AArg.StringValue;
    case rtHyperlink: {
      const size_t p = AArg.StringValue.find(HyperlinkSeparator);
      // A hyperlink without a separator is used whole; otherwise what follows the first separator
      // is returned.
      if (p == std::string::npos) return AArg.StringValue;
      return AArg.StringValue.substr(p + HyperlinkSeparator.size());
    }
    case rtCell: {
      const PCell cell = ArgToCell(AArg);
      return cell ? CellToString(cell, CellFormatSettings(AArg)) : std::string();
    }
    default:
      return {};
  }
}

// errOK means there is no error, and stands for every argument that is neither an error value nor
// a cell holding one.
TsErrorValue ArgToErrorValue(const TsExpressionResult& AArg) {
  if (AArg.ResultType == rtError) return AArg.ErrorValue;
  if (AArg.ResultType == rtCell) {
    const PCell cell = ArgToCell(AArg);
    if (cell && cell->ContentType == cctError) return cell->ErrorValue;
  }
  return errOK;
}

// AResult is written when the answer is true and left alone otherwise, so a function can pass its
// own result and return at once on true.
bool ArgIsError(const TsExpressionResult& AArg, TsExpressionResult& AResult) {
  if (AArg.ResultType == rtError) {
    AResult = ErrorResult(AArg.ErrorValue);
    return true;
  }
  if (AArg.ResultType == rtCell) {
    const PCell cell = ArgToCell(AArg);
    if (cell && cell->ContentType == cctError) {
      AResult = ErrorResult(cell->ErrorValue);
      return true;
    }
  }
  return false;
}

bool ArgIsEmpty(const TsExpressionResult& AArg) {
  switch (AArg.ResultType) {
    case rtEmpty:
      return true;
    case rtString:
      return AArg.StringValue.empty();
    case rtCell: {
      const PCell cell = CellInOwnSheet(AArg);
      // An absent cell, an empty one and one holding empty text are treated alike.
      return !cell || cell->ContentType == cctEmpty ||
             (cell->ContentType == cctUTF8String && cell->Text().empty());
    }
    // A missing argument lands here too and is not reported as empty.
    default:
      return false;
  }
}

// Tells by type and not by content: a text value or text cell holding "12" is still a string.
bool ArgIsString(const TsExpressionResult& AArg) {
  if (AArg.ResultType == rtString) return true;
  if (AArg.ResultType != rtCell) return false;
  const PCell cell = CellInOwnSheet(AArg);
  return cell && cell->ContentType == cctUTF8String;
}

// Borrows an array from the context's store for the lifetime of this object, or allocates a new
// one when there is no context.
TsNumberScratch::TsNumberScratch(TsEvaluationContext* AContext)
    : FContext(AContext),
      FData(AContext ? AContext->NumberArrays().Take() : std::make_unique<TsExprFloatArray>()) {}

TsNumberScratch::~TsNumberScratch() {
  // The context must outlive the scratch object. Without a context FData still owns the array and
  // frees it.
  if (FContext) FContext->NumberArrays().GiveBack(std::move(FData));
}

void ArgsToNumbers(const TsExprParameterArray& AArgs, bool AStopOnError, TsNumberSink& ASink,
                   TsErrorValue& AError, bool& AHadText) {
  // Both outputs are set before the loop, so the caller may pass them uninitialised and also gets
  // defined values for an empty argument list.
  AError = errOK;
  AHadText = false;
  bool stop = false;
  TsNumberRun run(ASink);
  for (const TsExpressionResult& arg : AArgs) {
    switch (arg.ResultType) {
      case rtError:
        if (AStopOnError) {
          AError = arg.ErrorValue;
          stop = true;
        }
        break;
      case rtBoolean:
      case rtInteger:
      case rtFloat:
      case rtDateTime:
        run.Add(ArgToFloat(arg));
        break;
      case rtString: {
        // Set for a text value even if it reads as a number, and before that is known. Text found
        // in cells does not set it.
        AHadText = true;
        double value;
        if (TryStrToFloat(arg.StringValue, value, DefaultFormatSettings())) {
          // Text that reads as a number is added like one. Other text stops with errWrongType when
          // AStopOnError is set and is passed over if not.
          run.Add(value);
        } else if (AStopOnError) {
          AError = errWrongType;
          stop = true;
        }
        break;
      }
      case rtCell:
        if (const PCell cell = ArgToCell(arg)) CollectCell(cell, AStopOnError, run, AError, stop);
        break;
      case rtCellRange: {
        // Only existing cells count, so walking the store's cells inside the
        // rectangle visits what clipping to the used range would let through.
        TsWorkbook* book = arg.Worksheet ? arg.Worksheet->Workbook() : nullptr;
        // The sheets of a range are found by index through the workbook, so without one the range
        // adds nothing.
        if (!book) break;
        const TsCellRange3d& r = arg.CellRange;
        // Both sheet indexes are included, so Sheet1 = 1 and Sheet2 = 3 visits three sheets.
        // Testing stop here keeps an error on one sheet from being followed by the next sheet.
        for (int32_t s = r.Sheet1; s <= r.Sheet2 && !stop; ++s) {
          TsWorksheet* sheet = book->GetWorksheetByIndex(s);
          if (!sheet) continue;
          CollectRange(sheet->Cells(), r, AStopOnError, run, AError, stop);
        }
        break;
      }
      default:
        break;
    }
    // The destructor of run still hands over the numbers gathered before the error, so a caller
    // must look at AError before it uses what the sink received.
    if (stop) return;
  }
}

void ArgsToFloatArray(const TsExprParameterArray& AArgs, bool AStopOnError, TsExprFloatArray& AData,
                      TsErrorValue& AError, bool& AHadText) {
  AData.clear();
  TsFloatArraySink sink(AData);
  ArgsToNumbers(AArgs, AStopOnError, sink, AError, AHadText);
  // Numbers met before the error are already in the array; clearing it leaves no partial data
  // beside an error.
  if (AError != errOK) AData.clear();
}

// The names are looked up by position, so their order must follow the values of TsResultType. A
// value past the end of the table is shown by its number.
std::string ResultTypeName(TsResultType AType) {
  static constexpr const char* Names[] = {"rtEmpty",     "rtBoolean", "rtInteger",    "rtFloat",
                                          "rtDateTime",  "rtString",  "rtCell",       "rtCellRange",
                                          "rtHyperlink", "rtError",   "rtMissingArg", "rtAny"};
  const size_t index = AType;
  return index < std::size(Names) ? Names[index] : Format("TsResultType(%d)", index);
}

}  // namespace celvane
