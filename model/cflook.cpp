// The look cache of a sheet's conditional formats: a cell's look put together from the rules that
// cover it, kept per cell, and dropped where an edit reaches what the rules read.
#include <algorithm>

#include "model/cflook_rules.h"
#include "model/dozCFLook.h"
#include "model/roDadovedirad.h"
#include "runtime/DateTime.h"

namespace celvane {

namespace {

// Looks kept at most: a screenful many times over; past it the cache starts afresh.
constexpr size_t kKeptLooks = size_t{1} << 16;

// Packs the row into the upper 32 bits and the column into the lower, so row 2, column 3 becomes
// 0x0000000200000003. The row is widened before the shift, as shifting a 32-bit value by 32 is
// undefined. Drop takes the key apart by the same split.
uint64_t PositionKey(uint32_t ARow, uint32_t ACol) {
  return uint64_t{ARow} << 32 | ACol;
}

// A cell rule's format: the parts that the look has not been given yet.
void ApplyCellRuleFormat(const TsWorkbook& ABook, int32_t AFormatIndex, TsCFLook& ALook) {
  // A format index the workbook has no format for leaves the look as it is.
  const TsCellFormat* fmt = ABook.GetPointerToCellFormat(AFormatIndex);
  if (!fmt) return;
  const TsUsedFormattingFields used = fmt->UsedFormattingFields;
  if (used.Contains(uffFont))
    if (const TsFont* font = ABook.GetFont(fmt->FontIndex)) {
      // The first rule with a colour settles it, while styles add up: bold from one rule and
      // italic from a later one both show.
      if (ALook.FontColor == scNotDefined && font->Color != scNotDefined) ALook.FontColor = font->Color;
      ALook.FontStyles = ALook.FontStyles + font->Style;
    }
  // A background of style fsNoFill does not take the place, so a later rule may still give the
  // fill.
  if (used.Contains(uffBackground) && !ALook.HasFill && fmt->Background.Style != fsNoFill) {
    ALook.HasFill = true;
    ALook.Fill = fmt->Background;
  }
  // Borders are settled side by side: a later rule can still add the south border to a look that
  // has its north border from an earlier one.
  if (used.Contains(uffBorder))
    for (int side = cbNorth; side <= cbSouth; ++side) {
      const auto border = static_cast<TsCellBorder>(side);
      if (!fmt->Border.Contains(border) || ALook.Borders.Contains(border)) continue;
      ALook.Borders.Include(border);
      ALook.BorderStyles[border] = fmt->BorderStyles[border];
    }
}

}  // namespace

struct TsCFLookCache::TFormatData {
  // Also set when no rule of the format needs the summary, so that the rules are not searched
  // again; Summary is then left empty.
  bool Summarized = false;
  TsCFSummary Summary;
};

TsCFLookCache::TsCFLookCache(TsWorksheet& ASheet) : FSheet(ASheet) {}
// Defined here, where TFormatData is complete, as the unique_ptrs in FFormats need that to delete
// it.
TsCFLookCache::~TsCFLookCache() = default;

void TsCFLookCache::Clear() {
  FLooks.clear();
  FFormats.clear();
}

// Look and RulesAt call this before they read anything kept: a changed count of the format list or
// a new day drops all looks and summaries. Without a workbook the count is taken as 0.
void TsCFLookCache::Validate() {
  const TsWorkbook* book = FSheet.Workbook();
  const uint64_t stamp = book ? book->ConditionalFormats().ChangeCount() : 0;
  // The date rules read today's date.
  const double today = Date();
  if (stamp == FListStamp && today == FToday) return;
  Clear();
  FListStamp = stamp;
  FToday = today;
}

std::vector<int32_t> TsCFLookCache::FormatsAt(uint32_t ARow, uint32_t ACol) const {
  std::vector<int32_t> formats = FSheet.ConditionalFormatIndexAt(ARow, ACol);
  // Takes out only repeats that stand next to each other: {1, 1, 2} becomes {1, 2}, but {1, 2, 1}
  // would stay.
  formats.erase(std::unique(formats.begin(), formats.end()), formats.end());
  return formats;
}

// Makes the format's data on first use and summarizes its cells only if some rule compares with
// them. The sheet must have a workbook and AFormat must be in its list. The reference holds until
// Drop or Clear removes the entry.
TsCFLookCache::TFormatData& TsCFLookCache::Data(int32_t AFormat) {
  std::unique_ptr<TFormatData>& data = FFormats[AFormat];
  if (!data) data = std::make_unique<TFormatData>();
  if (!data->Summarized) {
    const TsConditionalFormat* format = FSheet.Workbook()->ConditionalFormats().GetItem(AFormat);
    bool needed = false;
    for (int32_t i = 0; i < format->RulesCount() && !needed; ++i)
      needed = CFRuleNeedsSummary(*format->GetRule(i));
    if (needed) {
      SummarizeCFCells(FSheet, *format, data->Summary);
      // Summaries count as evaluations just as the looks put together in Look do.
      ++FEvaluations;
    }
    data->Summarized = true;
  }
  return *data;
}

// Forgets the format's summary and the looks of the cells it covers, as a single new number can
// move the average, rank or scale of them all.
void TsCFLookCache::Drop(int32_t AFormat) {
  FFormats.erase(AFormat);
  const TsWorkbook* book = FSheet.Workbook();
  // A format no longer in the list cannot tell which cells it covered, and with more than 16384
  // looks kept testing each costs more than it saves; both cases drop every look, which only means
  // putting them together again.
  if (!book || AFormat >= book->ConditionalFormats().Count() || FLooks.size() > kKeptLooks / 4) {
    FLooks.clear();
    return;
  }
  const TsConditionalFormat* format = book->ConditionalFormats().GetItem(AFormat);
  for (auto it = FLooks.begin(); it != FLooks.end();)
    it = format->Contains(uint32_t(it->first >> 32), uint32_t(it->first)) ? FLooks.erase(it) : std::next(it);
}

// Drops the formats that cover the cell, then those with formulas, which may read it from
// anywhere.
void TsCFLookCache::CellChanged(uint32_t ARow, uint32_t ACol) {
  if (FLooks.empty() && FFormats.empty()) return;
  for (int32_t format : FormatsAt(ARow, ACol)) Drop(format);
  OutsideChanged();
}

// Drops each format of this sheet with a rule that evaluates formulas. What such a formula reads
// is not tracked, so it counts as touched by any change.
void TsCFLookCache::OutsideChanged() {
  if (FLooks.empty() && FFormats.empty()) return;
  const TsWorkbook* book = FSheet.Workbook();
  if (!book) return;
  const TsConditionalFormatList& list = book->ConditionalFormats();
  for (int32_t f = 0; f < list.Count(); ++f) {
    const TsConditionalFormat* format = list.GetItem(f);
    if (format->Worksheet() != &FSheet) continue;
    for (int32_t i = 0; i < format->RulesCount(); ++i)
      if (CFRuleReadsFormulas(*format->GetRule(i))) {
        Drop(f);
        break;
      }
  }
}

// Goes through the formats and their rules in order; for colour, fill, bar, icon and each border
// the first rule to give one wins. The result is a copy, so a later drop does not touch it. Cells
// without formats are kept too, with an empty look.
TsCFLook TsCFLookCache::Look(uint32_t ARow, uint32_t ACol) {
  Validate();
  const uint64_t key = PositionKey(ARow, ACol);
  if (const auto it = FLooks.find(key); it != FLooks.end()) return it->second;
  TsCFLook look;
  const TsWorkbook* book = FSheet.Workbook();
  const std::vector<int32_t> formats = book ? FormatsAt(ARow, ACol) : std::vector<int32_t>{};
  if (!formats.empty()) {
    ++FEvaluations;
    const TCell* cell = FSheet.FindCell(ARow, ACol);
    double number = 0;
    const bool isNumber = CFCellNumber(cell, number);
    for (int32_t f : formats) {
      const TsConditionalFormat& format = *book->ConditionalFormats().GetItem(f);
      const TsCFSummary& summary = Data(f).Summary;
      for (int32_t i = 0; i < format.RulesCount(); ++i) {
        const TsCFRule* rule = format.GetRule(i);
        if (const auto* cellRule = dynamic_cast<const TsCFCellRule*>(rule)) {
          // Scales, bars and icons are drawn for finite numbers only; dates count as numbers,
          // Booleans do not.
          if (CFCellRuleHolds(FSheet, format, *cellRule, summary, ARow, ACol, cell, FToday))
            ApplyCellRuleFormat(*book, cellRule->FormatIndex, look);
        } else if (!isNumber) {
          continue;
        } else if (const auto* scale = dynamic_cast<const TsCFColorRangeRule*>(rule)) {
          const TsColor color = CFScaleColor(*scale, summary, number);
          // A scale that yields no colour leaves the fill open for later rules.
          if (!look.HasFill && color != scNotDefined) {
            look.HasFill = true;
            look.Fill = TsFillPattern{fsSolidFill, color, color};
          }
        } else if (const auto* bar = dynamic_cast<const TsCFDatabarRule*>(rule)) {
          // A later bar is skipped whole, its wish to hide the value included.
          if (look.HasBar) continue;
          look.HasBar = true;
          CFBar(*bar, summary, number, look);
          look.BarColor = bar->BarColor;
          look.HideValue = look.HideValue || !bar->ShowValue;
        } else if (const auto* icons = dynamic_cast<const TsCFIconSetRule*>(rule)) {
          if (look.HasIcon) continue;
          look.HasIcon = true;
          look.IconSet = icons->IconSet();
          look.Icon = CFIconIndex(*icons, summary, number);
          look.HideValue = look.HideValue || !icons->ShowValue;
        }
      }
    }
  }
  // Emptied before the insertion, so the cache never holds more than 65536 looks.
  if (FLooks.size() >= kKeptLooks) FLooks.clear();
  FLooks.emplace(key, look);
  return look;
}

// Tests each rule by itself and keeps no result. A rule counts as holding even where an earlier
// one has already settled the fill, bar or icon in Look; a scale, bar or icon set holds for any
// cell with a finite number.
std::vector<TsCFRuleAt> TsCFLookCache::RulesAt(uint32_t ARow, uint32_t ACol) {
  Validate();
  std::vector<TsCFRuleAt> rules;
  const TsWorkbook* book = FSheet.Workbook();
  if (!book) return rules;
  const TCell* cell = FSheet.FindCell(ARow, ACol);
  double number = 0;
  const bool isNumber = CFCellNumber(cell, number);
  for (int32_t f : FormatsAt(ARow, ACol)) {
    const TsConditionalFormat& format = *book->ConditionalFormats().GetItem(f);
    for (int32_t i = 0; i < format.RulesCount(); ++i) {
      const auto* cellRule = dynamic_cast<const TsCFCellRule*>(format.GetRule(i));
      const bool holds =
          cellRule ? CFCellRuleHolds(FSheet, format, *cellRule, Data(f).Summary, ARow, ACol, cell, FToday)
                   : isNumber;
      rules.push_back({f, i, holds});
    }
  }
  return rules;
}

// Tells whether an edit of the cell can alter the look of other cells: through a formula rule
// anywhere on the sheet, or through a summary of a format that covers the cell. A plain rule such
// as "greater than 5" alters only the edited cell's own look.
bool CFChangeReachesOthers(const TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol) {
  const TsWorkbook* book = ASheet.Workbook();
  if (!book || book->ConditionalFormats().Count() == 0) return false;
  const TsConditionalFormatList& list = book->ConditionalFormats();
  const auto anyRule = [](const TsConditionalFormat& AFormat, bool (*ATest)(const TsCFRule&)) {
    for (int32_t i = 0; i < AFormat.RulesCount(); ++i)
      if (ATest(*AFormat.GetRule(i))) return true;
    return false;
  };
  for (int32_t f = 0; f < list.Count(); ++f) {
    const TsConditionalFormat& format = *list.GetItem(f);
    if (format.Worksheet() != &ASheet) continue;
    if (anyRule(format, CFRuleReadsFormulas)) return true;
    if (format.Contains(ARow, ACol) && anyRule(format, CFRuleNeedsSummary)) return true;
  }
  return false;
}

}  // namespace celvane
