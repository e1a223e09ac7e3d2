// The cell-format actions: font styles, alignments, rotation, word wrap,
// number formats, decimals, cell protection, merging and clearing.
#include <algorithm>

#include "controls/dozActions.h"
#include "model/numformat/dozNumFormat.h"
#include "model/worksheet_edit.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// The group indexes that make one radio group of each attribute's actions.
constexpr uint32_t kHorAlignmentGroup = 1411122312;
// The group numbers have to differ from one another. With equal ones, two attributes would form a
// single radio group, and checking a vertical alignment would uncheck the horizontal one.
constexpr uint32_t kVertAlignmentGroup = 1411122322;
constexpr uint32_t kTextRotationGroup = 1411141108;
constexpr uint32_t kNumberFormatGroup = 1411141258;

void SetCaptionAndHint(TsSpreadsheetAction& AAction, const std::string& ACaption) {
  AAction.SetCaption(ACaption);
  AAction.SetHint(ACaption);
}

}  // namespace

// ---------------------------------------------------------------- auto-format base

void TsAutoFormatAction::UpdateTarget() {
  // The state is read from the cell while the action is enabled; a disabled action keeps its last
  // check mark. Enabling comes before the extraction because an override may withdraw it, as the
  // one for cell protection does.
  SetEnabled(HandlesTarget());
  if (Enabled()) ExtractFromCell(ActiveFormatCell());
}

// For a merged block the format that counts is that of its base, so the active cell is exchanged
// for it. The result can be null when the active position has no cell record, so overrides of
// ExtractFromCell have to expect that.
const TCell* TsAutoFormatAction::ActiveFormatCell() const {
  const TCell* cell = ActiveCell();
  if (cell && TsWorksheet::IsMerged(cell))
    if (const TCell* base = Worksheet()->FindMergeBase(cell)) return base;
  return cell;
}

// ---------------------------------------------------------------- clear format

TsClearFormatAction::TsClearFormatAction(TsActionHost* ASource) : TsAutoFormatAction(ASource) {
  SetCaptionAndHint(*this, "Clear format");
}

// Drops the whole format at once, borders and background included, and leaves the content alone.
// The index is written straight into the cell record, so ChangedCell has to be called here to
// report the change.
void TsClearFormatAction::ApplyFormatToCell(PCell ACell) {
  if (!ACell) return;
  ACell->FormatIndex = 0;
  Worksheet()->ChangedCell(ACell->Row, ACell->Col);
}

// ---------------------------------------------------------------- font style

TsFontStyleAction::TsFontStyleAction(TsActionHost* ASource) : TsAutoFormatAction(ASource) {
  SetCaptionAndHint(*this, "Bold");
  SetAutoCheck(true);
}

// The captions are indexed by the style value, so the table must keep the order of the enum.
void TsFontStyleAction::SetFontStyle(TsFontStyle AValue) {
  if (AValue == FFontStyle) return;
  FFontStyle = AValue;
  static const char* const kCaptions[] = {"Bold", "Italic", "Strike-through", "Underlined"};
  SetCaptionAndHint(*this, kCaptions[AValue]);
}

void TsFontStyleAction::ApplyFormatToCell(PCell ACell) {
  TsWorksheet* sheet = Worksheet();
  const TsFont* font = sheet->ReadCellFont(ACell);
  if (!ACell || !font) return;
  // Works on a copy of the cell's own style set and switches one style in it. A bold and italic
  // cell stays bold when the Italic action is unchecked, and the cells of a mixed selection keep
  // their other styles.
  TsFontStyles style = font->Style;
  if (Checked())
    style.Include(FFontStyle);
  else
    style.Exclude(FFontStyle);
  sheet->WriteFontStyle(ACell, style);
}

// The check mark starts as false and is set when the cell has a font of its own that contains the
// style. A null cell or one without font formatting therefore clears a mark left by the cell
// before.
void TsFontStyleAction::ExtractFromCell(const TCell* ACell) {
  const TsWorksheet* sheet = Worksheet();
  bool checked = false;
  if (ACell && sheet->ReadUsedFormatting(ACell).Contains(uffFont))
    if (const TsFont* font = sheet->ReadCellFont(ACell)) checked = font->Style.Contains(FFontStyle);
  SetChecked(checked);
}

// ---------------------------------------------------------------- alignments and rotation

TsHorAlignmentAction::TsHorAlignmentAction(TsActionHost* ASource) : TsAutoFormatAction(ASource) {
  SetCaptionAndHint(*this, "Default horizontal alignment");
  SetAutoCheck(true);
  SetGroupIndex(kHorAlignmentGroup);
}

// An alignment without a case is stored but keeps the previous caption. The hint is copied from
// the caption afterwards, so the two stay equal in that case too.
void TsHorAlignmentAction::SetHorAlignment(TsHorAlignment AValue) {
  if (AValue == FHorAlignment) return;
  FHorAlignment = AValue;
  switch (AValue) {
    case haDefault:
      SetCaption("Default horizontal alignment");
      break;
    case haLeft:
      SetCaption("Left-justified text");
      break;
    case haCenter:
      SetCaption("Horizontally centered text");
      break;
    case haRight:
      SetCaption("Right-justified text");
      break;
    default:
      break;
  }
  SetHint(Caption());
}

void TsHorAlignmentAction::ApplyFormatToCell(PCell ACell) {
  // Unchecked means going back to the default alignment, not leaving the cell as it is.
  Worksheet()->WriteHorAlignment(ACell, Checked() ? FHorAlignment : haDefault);
}

void TsHorAlignmentAction::ExtractFromCell(const TCell* ACell) {
  // The actions of the group each compare the cell with their own value, so at most one value in
  // the group matches a cell. A null cell checks none of them, the default one included.
  SetChecked(ACell && Worksheet()->ReadHorAlignment(ACell) == FHorAlignment);
}

TsVertAlignmentAction::TsVertAlignmentAction(TsActionHost* ASource) : TsAutoFormatAction(ASource) {
  SetCaptionAndHint(*this, "Default vertical alignment");
  SetAutoCheck(true);
  SetGroupIndex(kVertAlignmentGroup);
}

// The caption table follows the order of the enum, since the alignment is used as its index.
void TsVertAlignmentAction::SetVertAlignment(TsVertAlignment AValue) {
  if (AValue == FVertAlignment) return;
  FVertAlignment = AValue;
  static const char* const kCaptions[] = {"Default vertical alignment", "Top-aligned text",
                                          "Vertically centered text", "Bottom-aligned text"};
  SetCaptionAndHint(*this, kCaptions[AValue]);
}

void TsVertAlignmentAction::ApplyFormatToCell(PCell ACell) {
  // Works like the horizontal alignment: an unchecked action writes the default.
  Worksheet()->WriteVertAlignment(ACell, Checked() ? FVertAlignment : vaDefault);
}

void TsVertAlignmentAction::ExtractFromCell(const TCell* ACell) {
  SetChecked(ACell && Worksheet()->ReadVertAlignment(ACell) == FVertAlignment);
}

TsTextRotationAction::TsTextRotationAction(TsActionHost* ASource) : TsAutoFormatAction(ASource) {
  SetCaptionAndHint(*this, "Horizontal");
  SetAutoCheck(true);
  SetGroupIndex(kTextRotationGroup);
}

// The four captions are indexed by the rotation value, so reordering the enum or the table alone
// would label the actions wrongly.
void TsTextRotationAction::SetTextRotation(TsTextRotation AValue) {
  if (AValue == FTextRotation) return;
  FTextRotation = AValue;
  static const char* const kCaptions[] = {"Horizontal", "Vertical (90° clockwise)",
                                          "Vertical (90° counter-clockwise)", "Vertically stacked"};
  SetCaptionAndHint(*this, kCaptions[AValue]);
}

void TsTextRotationAction::ApplyFormatToCell(PCell ACell) {
  // Horizontal text is the neutral state here, so unchecking any of the rotations returns the cell
  // to it.
  Worksheet()->WriteTextRotation(ACell, Checked() ? FTextRotation : trHorizontal);
}

void TsTextRotationAction::ExtractFromCell(const TCell* ACell) {
  SetChecked(ACell && Worksheet()->ReadTextRotation(ACell) == FTextRotation);
}

TsWordwrapAction::TsWordwrapAction(TsActionHost* ASource) : TsAutoFormatAction(ASource) {
  SetCaptionAndHint(*this, "Word-wrap");
  SetAutoCheck(true);
}

void TsWordwrapAction::ApplyFormatToCell(PCell ACell) {
  // The check state is itself the value to write, so there is no default to fall back to as in the
  // alignments.
  Worksheet()->WriteWordwrap(ACell, Checked());
}

void TsWordwrapAction::ExtractFromCell(const TCell* ACell) {
  SetChecked(ACell && Worksheet()->ReadWordwrap(ACell));
}

// ---------------------------------------------------------------- number formats

TsNumberFormatAction::TsNumberFormatAction(TsActionHost* ASource) : TsAutoFormatAction(ASource) {
  SetCaption("General");
  SetHint("General number format");
  SetGroupIndex(kNumberFormatGroup);
}

void TsNumberFormatAction::SetNumberFormat(TsNumberFormat AValue) {
  FNumberFormat = AValue;
  UpdateCaption();
}

void TsNumberFormatAction::SetNumberFormatString(const std::string& AValue) {
  FNumberFormatString = AValue;
  UpdateCaption();
}

namespace {

const char* NumberFormatCaption(TsNumberFormat AFormat) {
  switch (AFormat) {
    case nfGeneral:
      return "General";
    case nfFixed:
      return "Fixed";
    case nfFixedTh:
      return "Fixed w/thousand separator";
    case nfExp:
      return "Exponential";
    case nfPercentage:
      return "Percent";
    case nfFraction:
      return "Fraction";
    // Both currency kinds share a caption, so the text alone does not tell them apart.
    case nfCurrency:
    case nfCurrencyRed:
      return "Currency";
    case nfShortDateTime:
      return "Date and time";
    case nfShortDate:
      return "Short date";
    case nfLongDate:
      return "Long date";
    case nfShortTime:
      return "Short time";
    case nfLongTime:
      return "Long time";
    case nfShortTimeAM:
      return "Short time AM/PM";
    case nfLongTimeAM:
      return "Long time AM/PM";
    case nfDayMonth:
      return "Day and month";
    case nfMonthYear:
      return "Month and year";
    case nfTimeInterval:
      return "Time interval";
    case nfText:
      return "Text";
    case nfCustom:
      return "Custom...";
  }
  return "";
}

}  // namespace

void TsNumberFormatAction::UpdateCaption() {
  if (Caption().empty()) {
    const std::string text = NumberFormatCaption(FNumberFormat);
    SetCaption(FNumberFormatString.empty() ? text : Format("%s (%s)", text, FNumberFormatString));
  }
  SetHint(Caption());
}

// There are two ways to run. A custom format with a handler asks for the format string, starting
// from that of the active cell, and then forces the check mark on, so running it again sets a new
// string instead of going back to General. Any other case flips the mark itself, since this
// constructor does not turn on auto-check as the font style and alignment actions do.
void TsNumberFormatAction::ExecuteTarget() {
  if (FNumberFormat == nfCustom && OnGetNumberFormatString) {
    TsNumberFormat kind = nfGeneral;
    std::string text;
    Worksheet()->ReadNumFormat(ActiveCell(), kind, text);
    OnGetNumberFormatString(this, Workbook(), text);
    FCustomFormatString = text;
    SetChecked(true);
  } else {
    SetChecked(!Checked());
  }
  ApplyFormatToSelection();
}

// An unchecked action writes nfGeneral with an empty string. A checked one takes the string from
// the handler for a custom format and the configured one for the other kinds.
void TsNumberFormatAction::ApplyFormatToCell(PCell ACell) {
  if (!ACell) return;
  const TsNumberFormat kind = Checked() ? FNumberFormat : nfGeneral;
  const std::string text =
      Checked() ? (FNumberFormat == nfCustom ? FCustomFormatString : FNumberFormatString) : std::string();
  // Date and time kinds have a write method of their own, so the kind decides the route. It is the
  // kind about to be written that counts, not the one the cell has now.
  if (IsDateTimeFormat(kind))
    Worksheet()->WriteDateTimeFormat(ACell, kind, text);
  else
    Worksheet()->WriteNumberFormat(ACell, kind, text);
}

void TsNumberFormatAction::ExtractFromCell(const TCell* ACell) {
  bool checked = false;
  if (ACell) {
    TsNumberFormat kind = nfGeneral;
    std::string text;
    Worksheet()->ReadNumFormat(ACell, kind, text);
    // An empty configured string matches any string of the same kind. An action for nfFixed with
    // the string "0.00" is checked on cells with exactly that string, while one without a string
    // is checked on all nfFixed cells.
    checked = kind == FNumberFormat && (FNumberFormatString.empty() || FNumberFormatString == text);
  }
  SetChecked(checked);
}

// ---------------------------------------------------------------- decimals

TsDecimalsAction::TsDecimalsAction(TsActionHost* ASource) : TsAutoFormatAction(ASource) {
  SetCaptionAndHint(*this, "More decimals");
}

// Any value below 1 is labelled as removing decimals, so the sign of the step is what the caption
// shows.
void TsDecimalsAction::SetDelta(int32_t AValue) {
  if (AValue == FDelta) return;
  FDelta = AValue;
  SetCaptionAndHint(*this, AValue < 1 ? "Less decimals" : "More decimals");
}

namespace {

// An empty cell counts as a number here, so decimals can be set before a value is entered.
bool HoldsOtherThanNumber(const TCell* ACell) {
  return ACell->ContentType != cctEmpty && ACell->ContentType != cctNumber;
}

}  // namespace

// Keeps a starting count in FDecimals for cells that have none of their own. ApplyFormatToCell
// uses it for General cells and for content that is not a number; without a cell record the count
// is 2.
void TsDecimalsAction::ExtractFromCell(const TCell* ACell) {
  if (!ACell) {
    FDecimals = 2;
    return;
  }
  const TsWorksheet* sheet = Worksheet();
  TsNumberFormat kind = nfGeneral;
  std::string text;
  sheet->ReadNumFormat(ACell, kind, text);
  if (HoldsOtherThanNumber(ACell) || kind == nfGeneral) {
    uint8_t decimals = 2;
    std::string symbol;
    sheet->GetNumberFormatAttributes(ACell, decimals, symbol);
    FDecimals = decimals;
  } else {
    FDecimals = sheet->GetDisplayedDecimals(ACell);
  }
}

// A cell with a number format steps from its own displayed decimals, so with a step of 1 cells
// showing 1 and 3 decimals go to 2 and 4. The others start from FDecimals, taken from the active
// cell, so they all end with the same count.
void TsDecimalsAction::ApplyFormatToCell(PCell ACell) {
  if (!ACell) return;
  TsWorksheet* sheet = Worksheet();
  TsNumberFormat kind = nfGeneral;
  std::string text;
  sheet->ReadNumFormat(ACell, kind, text);
  // Date and time formats have no decimals to step through in this sense and are left unchanged.
  if (IsDateTimeFormat(kind)) return;
  const int32_t base =
      HoldsOtherThanNumber(ACell) || kind == nfGeneral ? FDecimals : sheet->GetDisplayedDecimals(ACell);
  // The clamp must come before the cast: a step of -1 from 0 gives -1, which a uint8_t would turn
  // into 255 decimals.
  sheet->WriteDecimals(ACell, static_cast<uint8_t>(std::clamp(base + FDelta, 0, 255)));
}

// A merged block gets its step once, not once per row the range passes through it.
void TsDecimalsAction::ApplyFormatToRange(const TsCellRange& ARange) {
  TsWorksheet* sheet = Worksheet();
  // A large range goes to the shared walk, because the loops below call GetCell for every
  // position.
  if (IsLargeActionRange(ARange)) {
    ApplyToLargeRange(ARange);
    return;
  }
  for (uint32_t r = ARange.Row1; r <= ARange.Row2; ++r)
    for (uint32_t c = ARange.Col1; c <= ARange.Col2; ++c) {
      PCell cell = sheet->GetCell(r, c);
      // Within a merged block the base alone is stepped. For a merge over A1:B2 in the range
      // A1:B3, the cell A1 is changed, A2, B1 and B2 are passed over, and A3 and B3 are stepped as
      // cells of their own.
      if (TsWorksheet::IsMerged(cell) && sheet->FindMergeBase(cell) != cell) continue;
      ApplyFormatToCell(cell);
    }
}

// ---------------------------------------------------------------- cell protection

TsCellProtectionAction::TsCellProtectionAction(TsActionHost* ASource) : TsAutoFormatAction(ASource) {
  SetAutoCheck(true);
}

// Without a sheet the answer is false, so callers need no null test of their own.
bool TsCellProtectionAction::CellsProtected() const {
  const TsWorksheet* sheet = Worksheet();
  return sheet && SheetLocksCells(*sheet);
}

void TsCellProtectionAction::UpdateTarget() {
  SetEnabled(HandlesTarget());
  if (Enabled()) ExtractFromCell(ActiveFormatCell());
}

// The lock of a cell is the one format that a protected sheet still lets
// through the walk: the action itself is disabled while cells are protected.
void TsCellProtectionAction::ExecuteTarget() {
  if (CellsProtected()) return;
  TsAutoFormatAction::ExecuteTarget();
}

void TsCellProtectionAction::ApplyFormatToCell(PCell ACell) {
  if (!ACell || CellsProtected()) return;
  TsWorksheet* sheet = Worksheet();
  // The protection is read as a set and changed in one member, so the cell's other protection
  // settings survive.
  TsCellProtections protection = sheet->ReadCellProtection(ACell);
  if (Checked())
    protection.Include(FProtection);
  else
    protection.Exclude(FProtection);
  sheet->WriteCellProtection(ACell, protection);
}

void TsCellProtectionAction::ExtractFromCell(const TCell* ACell) {
  if (!ACell) {
    // A position without a record counts as locked, so the action for cpLockCell is checked there
    // and one for another protection is not.
    SetChecked(FProtection == cpLockCell);
    return;
  }
  SetChecked(Worksheet()->ReadCellProtection(ACell).Contains(FProtection));
  // Takes back the enabling done by UpdateTarget just before: the check mark still shows the
  // cell's state, but it cannot be changed while the sheet locks its cells.
  if (CellsProtected()) SetEnabled(false);
}

// ---------------------------------------------------------------- merge

TsMergeAction::TsMergeAction(TsActionHost* ASource) : TsAutoFormatAction(ASource) {
  SetCaptionAndHint(*this, "Merge/unmerge");
  SetAutoCheck(true);
}

// Overrides the range step and not the cell step because a merge concerns the block as a whole.
// Merging uses all four bounds, while unmerging identifies the block by the top left cell of the
// range alone.
void TsMergeAction::ApplyFormatToRange(const TsCellRange& ARange) {
  TsWorksheet* sheet = Worksheet();
  if (Checked())
    sheet->MergeCells(ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2);
  else
    sheet->UnmergeCells(ARange.Row1, ARange.Col1);
}

// For a merged block the cell that arrives here is its base, found by ActiveFormatCell, so the
// mark is the same wherever in the block the active cell lies.
void TsMergeAction::ExtractFromCell(const TCell* ACell) {
  SetChecked(TsWorksheet::IsMerged(ACell));
}

}  // namespace celvane
