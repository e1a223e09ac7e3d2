// The cell actions that do more than set one attribute: borders, comments,
// hyperlinks, and the font and background-colour dialogs.
#include "controls/ctrlstrings.h"
#include "controls/dozActions.h"
#include "model/dozAddress.h"
#include "model/strings/dozstrings_edit.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"

namespace celvane {

// ---------------------------------------------------------------- border configuration

void TsActionBorder::SetLineStyle(TsLineStyle AValue) {
  // Setting the same style again returns before the caption is rebuilt. That matters because
  // UpdateOwnerCaption replaces whatever caption and hint the action holds at that moment.
  if (AValue == FLineStyle) return;
  FLineStyle = AValue;
  FOwner->UpdateOwnerCaption();
}

// The caption is worked out from the stored flags of all the borders, so FVisible has to be set
// before the call. One switch can change the text completely: with Top shown, adding Bottom turns
// "Top" into the generic "Cell border".
void TsActionBorder::SetVisible(bool AValue) {
  if (AValue == FVisible) return;
  FVisible = AValue;
  FOwner->UpdateOwnerCaption();
}

// Fills the array with border objects that know this set as their owner, which is how their
// setters reach UpdateOwnerCaption. The other methods dereference the entries without a null test,
// so no entry may be left empty.
TsActionBorders::TsActionBorders(TsCellBorderAction* AOwner) : FOwner(AOwner) {
  for (auto& border : FBorders) border = std::make_unique<TsActionBorder>(this);
}

// Gives the text that UpdateOwnerCaption puts in brackets. The words do not follow the constant
// names: lsMedium reads "thick" and lsThick reads "very thick". A style added to the enum needs a
// case here, since a value without one raises an exception instead of giving an empty text.
std::string LineStyleCaption(TsLineStyle AStyle) {
  switch (AStyle) {
    case lsThin:
      return "thin";
    case lsMedium:
      return "thick";
    case lsDashed:
      return "dashed";
    case lsDotted:
      return "dotted";
    case lsThick:
      return "very thick";
    case lsDouble:
      return "double";
    case lsHair:
      return "hair";
    case lsMediumDash:
      return "thick dash";
    case lsDashDot:
      return "dash-dot";
    case lsMediumDashDot:
      return "thick dash-dot";
    case lsDashDotDot:
      return "dash-dot-dot";
    case lsMediumDashDotDot:
      return "thick dash-dot-dot";
    case lsSlantDashDot:
      return "slanted dash-dot";
  }
  throw Exception(rsLineStyleNotSupported);
}

// Picks a caption by comparing the set of visible borders, packed as one bit per border index,
// with the known combinations. The comparison is for equality, so a partial match does not count:
// Top and Bottom without the inner horizontal line is not "All horizontal" and ends at the generic
// text. The mask is a uint8_t, so a border index above 7 would be lost.
void TsActionBorders::UpdateOwnerCaption() {
  uint8_t visible = 0;
  for (size_t i = 0; i < FBorders.size(); ++i)
    if (FBorders[i]->Visible()) visible |= uint8_t(1u << i);
  // Packs a list of indexes in the same way as the loop above packs the visible flags; the two
  // must agree for the comparisons below to work.
  const auto bits = [](std::initializer_list<TsActionBorderIndex> AList) {
    uint8_t b = 0;
    for (TsActionBorderIndex i : AList) b |= uint8_t(1u << i);
    return b;
  };
  const auto style = [&](TsActionBorderIndex AIndex) { return FBorders[AIndex]->LineStyle(); };
  // Writes caption and hint together. When the style is to be shown, the name of one border,
  // AStyleOf, stands for the whole group, so callers ask for it after checking that the group
  // shares one style.
  const auto set = [&](const char* ACaption, const char* AHint, const char* AStyledCaption,
                       const char* AStyledHint, bool AShowStyle, TsActionBorderIndex AStyleOf) {
    if (AShowStyle) {
      const std::string name = LineStyleCaption(style(AStyleOf));
      FOwner->SetCaption(Format(AStyledCaption, name));
      FOwner->SetHint(Format(AStyledHint, name));
    } else {
      FOwner->SetCaption(ACaption);
      FOwner->SetHint(AHint);
    }
  };
  struct TSingle {
    TsActionBorderIndex Index;
    const char *Caption, *Hint, *StyledCaption, *StyledHint;
  };
  static const TSingle kSingles[] = {
      {abNorth, "Top", "Top border", "Top (%s)", "Top border (%s)"},
      {abWest, "Left", "Left border", "Left (%s)", "Left border (%s)"},
      {abEast, "Right", "Right border", "Right (%s)", "Right border (%s)"},
      {abSouth, "Bottom", "Bottom border", "Bottom (%s)", "Bottom border (%s)"},
      {abDiagUp, "Upward diagonal", "Upward diagonal", "Upward diagonal (%s)", "Upward diagonal (%s)"},
      {abDiagDown, "Downward diagonal", "Downward diagonal", "Downward diagonal (%s)",
       "Downward diagonal (%s)"},
      {abInnerHor, "Inner horizontal", "Inner horizontal border", "Inner horizontal (%s)",
       "Inner horizontal lines (%s)"},
      {abInnerVert, "Inner vertical", "Inner vertical border", "Inner vertical (%s)",
       "Inner vertical border (%s)"},
  };
  // A single visible border names its style unless it is thin: a thin top border reads "Top", a
  // dashed one "Top (dashed)". The return keeps the combinations below from replacing the text.
  for (const TSingle& s : kSingles)
    if (visible == bits({s.Index})) {
      set(s.Caption, s.Hint, s.StyledCaption, s.StyledHint, style(s.Index) != lsThin, s.Index);
      return;
    }
  // Here the style is named when the lines of the group agree, thin included: three thin lines
  // read "All horizontal (thin)", while two thin lines and a dashed one read plain "All
  // horizontal".
  if (visible == bits({abNorth, abSouth, abInnerHor})) {
    set("All horizontal", "All horizontal lines", "All horizontal (%s)", "All horizontal lines (%s)",
        style(abNorth) == style(abSouth) && style(abSouth) == style(abInnerHor), abSouth);
  } else if (visible == bits({abWest, abEast, abInnerVert})) {
    set("All vertical", "All vertical lines", "All vertical (%s)", "All vertical lines (%s)",
        style(abWest) == style(abEast) && style(abEast) == style(abInnerVert), abEast);
  } else if (visible == bits({abInnerHor, abInnerVert})) {
    set("All inner", "All inner lines", "All inner (%s)", "All inner lines (%s)",
        style(abInnerHor) == style(abInnerVert), abInnerHor);
  } else if (visible == bits({abNorth, abWest, abEast, abSouth})) {
    set("All outer", "All outer lines", "All outer (%s)", "All outer lines (%s)",
        style(abNorth) == style(abWest) && style(abWest) == style(abEast) && style(abEast) == style(abSouth),
        abNorth);
  } else if (visible == bits({abNorth, abWest, abEast, abSouth, abInnerHor, abInnerVert})) {
    const bool outerEqual =
        style(abNorth) == style(abWest) && style(abWest) == style(abEast) && style(abEast) == style(abSouth);
    set("All", "All lines", "All (%s)", "All lines (%s)",
        outerEqual && style(abInnerHor) == style(abInnerVert) && style(abInnerHor) == lsThin, abNorth);
  } else if (visible == bits({abNorth, abDiagUp})) {
    set("Bottom", "Bottom border", "Bottom (%s)", "Bottom border (%s)",
        style(abNorth) == lsThin && style(abDiagUp) != lsThin, abDiagUp);
  } else {
    // Also reached when no border is visible, since an empty mask equals none of the sets above.
    // The text is the one the action's constructor sets.
    FOwner->SetCaption("Cell border");
    FOwner->SetHint("Cell border");
  }
}

// ---------------------------------------------------------------- border action

TsCellBorderAction::TsCellBorderAction(TsActionHost* ASource)
    : TsCellAction(ASource), FBorders(std::make_unique<TsActionBorders>(this)) {
  SetCaption("Cell border");
  SetHint("Cell border");
}

// Adds one border to the format of one cell. ACell must not be null. A hidden border leaves the
// format as it is: it does not remove a line that the cell already has.
void TsCellBorderAction::ApplyBorder(PCell ACell, TsCellBorder ABorder, const TsActionBorder& AStyle) {
  TsWorksheet* sheet = Worksheet();
  if (AStyle.Visible()) {
    TsWorkbook* book = Workbook();
    // Cells refer to formats by index, so the format is copied, changed and handed to
    // AddCellFormat, and the cell then takes the index that comes back. Changing the stored format
    // in place would alter other cells with the same index.
    TsCellFormat fmt = book->GetCellFormat(ACell->FormatIndex);
    fmt.UsedFormattingFields.Include(uffBorder);
    fmt.Border.Include(ABorder);
    // Just this side's entry is replaced; the styles of the cell's other sides come along in the
    // copy. The mask clears the top byte of the colour and keeps the lower 24 bits.
    fmt.BorderStyles[ABorder] = {AStyle.LineStyle(), AStyle.Color() & 0x00FFFFFF};
    ACell->FormatIndex = book->AddCellFormat(fmt);
  }
  sheet->ChangedCell(ACell->Row, ACell->Col);
}

// Draws one side, ABorder, on a straight run of cells. AAlongRow decides what the numbers mean:
// when true, AFixed is the row and AFrom to ATo are columns; when false, AFixed is the column and
// AFrom to ATo are rows. Both ends are included.
void TsCellBorderAction::ApplyLine(bool AAlongRow, uint32_t AFixed, uint32_t AFrom, uint32_t ATo,
                                   TsCellBorder ABorder, const TsActionBorder& AStyle) {
  TsWorksheet* sheet = Worksheet();
  const TsCellRange line =
      AAlongRow ? TsCellRange{AFixed, AFrom, AFixed, ATo} : TsCellRange{AFrom, AFixed, ATo, AFixed};
  if (IsLargeActionRange(line)) {
    // A whole row or column: its cells and its record, never a record per position.
    if (!AStyle.Visible()) return;
    // A throwaway action that lends its range walk to this method: ApplyToLargeRange visits the
    // cells and each visit comes back to the owner's ApplyBorder. Style is held by reference,
    // which is sound because the border object belongs to the owner and the walker is gone when
    // this block ends.
    struct TLine : TsSpreadsheetAction {
      TsCellBorderAction* Owner;
      TsCellBorder Border;
      const TsActionBorder& Style;
      TLine(TsCellBorderAction* AOwner, TsCellBorder ABorder, const TsActionBorder& AStyle)
          : TsSpreadsheetAction(AOwner->WorkbookSource()), Owner(AOwner), Border(ABorder), Style(AStyle) {}
      void ApplyFormatToCell(PCell ACell) override { Owner->ApplyBorder(ACell, Border, Style); }
      // ApplyBorder touches the format and not the cell's content, so the walker reports itself as
      // format-only.
      bool FormatOnly() const override { return true; }
      void Run(const TsCellRange& ARange) { ApplyToLargeRange(ARange); }
    } walker(this, ABorder, AStyle);
    walker.Run(line);
    return;
  }
  // A while loop, because a merged block moves the position on by more than one cell.
  uint32_t pos = AFrom;
  while (pos <= ATo) {
    const uint32_t row = AAlongRow ? AFixed : pos;
    const uint32_t col = AAlongRow ? pos : AFixed;
    PCell cell = sheet->GetCell(row, col);
    uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // A merged block is handled as one cell: its base at r1, c1 takes the border for the part of
    // the line that runs through it.
    if (sheet->IsMerged(cell) && sheet->FindMergedRange(cell, r1, c1, r2, c2)) {
      const uint32_t first = AAlongRow ? c1 : r1;
      const uint32_t last = AAlongRow ? c2 : r2;
      // The block must lie within the line along the line's direction. With a line over columns 0
      // to 4 and a merge over columns 1 to 3, the base gets the border. With a line starting at
      // column 2, the merge begins outside it, so columns 2 and 3 are treated as separate cells
      // further down.
      if (first >= AFrom && last <= ATo) {
        ApplyBorder(sheet->FindCell(r1, c1), ABorder, AStyle);
        // The result of GetCell is dropped: the call is made so that the remaining positions of
        // the block have cell records too.
        for (uint32_t p = pos + 1; p <= last; ++p)
          sheet->GetCell(AAlongRow ? AFixed : p, AAlongRow ? p : AFixed);
        // Continues behind the block. In the example of columns 1 to 3 the next position is 4. The
        // block contains pos, so last is at least pos and the loop moves forward.
        pos = last + 1;
        continue;
      }
    }
    ApplyBorder(cell, ABorder, AStyle);
    ++pos;
  }
}

// Splits the range into straight lines and gives each to ApplyLine. The outer borders go to the
// edge rows and columns, the inner ones to the neighbours on both sides of each inner edge, and
// the diagonals to the columns one by one. Where sides meet in a cell, ApplyBorder adds to the
// format already there, so the corner cells keep both.
void TsCellBorderAction::ApplyFormatToRange(const TsCellRange& ARange) {
  const uint32_t r1 = ARange.Row1, r2 = ARange.Row2, c1 = ARange.Col1, c2 = ARange.Col2;
  TsActionBorders& b = *FBorders;
  ApplyLine(true, r1, c1, c2, cbNorth, b.North());
  ApplyLine(true, r2, c1, c2, cbSouth, b.South());
  ApplyLine(false, c1, r1, r2, cbWest, b.West());
  ApplyLine(false, c2, r1, r2, cbEast, b.East());
  // Inner lines of a large block would visit every position: there only the visible ones run.
  const bool all = !IsLargeActionRange(ARange);
  // The loop stops before r2, so a range of one row has no inner horizontal line, and r + 1 stays
  // inside the range.
  if (all || b.InnerHor().Visible())
    for (uint32_t r = r1; r < r2; ++r) {
      // An inner edge belongs to two cells, so it is written from both sides. For rows 2 to 4 this
      // gives south on 2 and north on 3, then south on 3 and north on 4; the top of row 2 and the
      // bottom of row 4 are left to the outer borders.
      ApplyLine(true, r, c1, c2, cbSouth, b.InnerHor());
      ApplyLine(true, r + 1, c1, c2, cbNorth, b.InnerHor());
    }
  if (all || b.InnerVert().Visible())
    for (uint32_t c = c1; c < c2; ++c) {
      // The same pairing for columns: the right side of c and the left side of c + 1 describe one
      // edge and must carry the same style.
      ApplyLine(false, c, r1, r2, cbEast, b.InnerVert());
      ApplyLine(false, c + 1, r1, r2, cbWest, b.InnerVert());
    }
  // Diagonals lie inside a cell and have no neighbour to match, so this loop includes c2 where the
  // inner ones stop short of it.
  if (all || b.DiagonalUp().Visible() || b.DiagonalDown().Visible())
    for (uint32_t c = c1; c <= c2; ++c) {
      ApplyLine(false, c, r1, r2, cbDiagUp, b.DiagonalUp());
      ApplyLine(false, c, r1, r2, cbDiagDown, b.DiagonalDown());
    }
}

std::string TsCellBorderAction::StepName() const {
  return rsStepBorders;
}

TsNoCellBordersAction::TsNoCellBordersAction(TsActionHost* ASource) : TsCellAction(ASource) {
  SetCaption("No borders");
  SetHint("No borders");
}

std::string TsNoCellBordersAction::StepName() const {
  return rsStepBorders;
}

// Writes an empty border set through the worksheet, which leaves the rest of the cell's format
// alone, unlike TsClearFormatAction.
void TsNoCellBordersAction::ApplyFormatToCell(PCell ACell) {
  Worksheet()->WriteBorders(ACell, {});
}

// ---------------------------------------------------------------- comments

namespace {

// Needs an active cell: callers test HasActiveCell first, so NoRowCol is not turned into an
// address.
std::string ActiveAddress(const TsWorksheet* ASheet) {
  return GetCellString(ASheet->ActiveCellRow(), ASheet->ActiveCellCol());
}

// Takes a null sheet, so it can stand in front of calls that dereference it. Row and column must
// both be set.
bool HasActiveCell(const TsWorksheet* ASheet) {
  return ASheet && ASheet->ActiveCellRow() != NoRowCol && ASheet->ActiveCellCol() != NoRowCol;
}

}  // namespace

TsCellCommentAction::TsCellCommentAction(TsActionHost* ASource) : TsCellAction(ASource) {
  SetCaption("New comment...");
  SetHint("New comment");
}

// The tables are indexed by the mode, so their entries have to stay in the order of the enum. A
// mode already held returns early, which is why the constructor sets the texts for a new comment
// itself.
void TsCellCommentAction::SetMode(TsCellCommentMode AValue) {
  if (AValue == FMode) return;
  FMode = AValue;
  static const char* const kCaptions[] = {"New comment...", "Edit comment...", "Delete comment"};
  static const char* const kHints[] = {"New comment", "Edit comment", "Delete comment"};
  SetCaption(kCaptions[AValue]);
  SetHint(kHints[AValue]);
}

// New needs a position without a comment, Edit and Delete need a comment that is not empty, so New
// is not offered together with the other two. HasActiveCell stands before HasComment because it
// also rules out a null sheet.
void TsCellCommentAction::UpdateTarget() {
  const TsWorksheet* sheet = Worksheet();
  if (FMode == ccmNew)
    SetEnabled(HandlesTarget() && HasActiveCell(sheet) && !sheet->HasComment(ActiveCell()));
  else
    SetEnabled(sheet && !sheet->ReadComment(ActiveCell()).empty());
}

// Runs in the order check, ask, write. Protection is tested before the dialog so that the user
// does not type a text that cannot be stored, and the edit begins after the dialog so that a
// cancelled one opens no edit.
void TsCellCommentAction::ExecuteTarget() {
  TsWorksheet* sheet = Worksheet();
  if (!HasActiveCell(sheet)) return;
  const uint32_t row = sheet->ActiveCellRow();
  const uint32_t col = sheet->ActiveCellCol();
  if (!CheckUnprotected({{row, col, row, col}})) return;
  const std::string address = ActiveAddress(sheet);
  std::string text;
  switch (FMode) {
    case ccmNew:
      if (!EditComment(Format(rsNewCommentFor, address), text)) return;
      break;
    case ccmEdit:
      text = sheet->ReadComment(ActiveCell());
      if (!EditComment(Format(rsEditCommentFor, address), text)) return;
      break;
    case ccmDelete:
      break;
  }
  // A removed comment reports nothing by itself: the edit reports the cell, whose marker follows.
  const auto edit = BeginEdit({{row, col, row, col}}, ekCells);
  if (!edit) return;
  // Edit and New write by row and column because the position may have no cell record yet. The
  // edit object stays in a local until the write is done.
  if (FMode == ccmDelete)
    sheet->WriteComment(ActiveCell(), "");
  else
    sheet->WriteCommentAt(row, col, text);
}

bool TsCellCommentAction::EditComment(const std::string& ACaption, std::string& AText) {
  return WorkbookSource()->EditCommentText(ACaption, AText);
}

// ---------------------------------------------------------------- hyperlinks

TsCellHyperlinkAction::TsCellHyperlinkAction(TsActionHost* ASource) : TsCellAction(ASource) {
  SetCaption("New hyperlink...");
  SetHint("New hyperlink");
}

// As with the comment modes, the mode is the index into both tables, so the order of the entries
// must match the enum.
void TsCellHyperlinkAction::SetMode(TsCellHyperlinkMode AValue) {
  if (AValue == FMode) return;
  FMode = AValue;
  static const char* const kCaptions[] = {"New hyperlink...", "Edit hyperlink...", "Delete hyperlink"};
  static const char* const kHints[] = {"New hyperlink", "Edit hyperlink", "Delete hyperlink"};
  SetCaption(kCaptions[AValue]);
  SetHint(kHints[AValue]);
}

void TsCellHyperlinkAction::UpdateTarget() {
  const TsWorksheet* sheet = Worksheet();
  const bool has = sheet && sheet->FindHyperlink(ActiveCell()) != nullptr;
  if (FMode == chmNew)
    SetEnabled(HandlesTarget() && HasActiveCell(sheet) && !has);
  else
    SetEnabled(has);
}

void TsCellHyperlinkAction::ExecuteTarget() {
  TsWorksheet* sheet = Worksheet();
  if (!HasActiveCell(sheet)) return;
  const uint32_t row = sheet->ActiveCellRow();
  const uint32_t col = sheet->ActiveCellCol();
  if (!CheckUnprotected({{row, col, row, col}})) return;
  const std::string address = ActiveAddress(sheet);
  // The link carries its position from the start, so an OnHyperlink handler can see which cell it
  // is asked about even when there is no stored link.
  TsHyperlink link;
  link.Row = row;
  link.Col = col;
  switch (FMode) {
    case chmNew:
      if (!EditHyperlink(Format(rsNewHyperlinkFor, address), link)) return;
      break;
    case chmEdit:
      // Reading the stored link first fills the dialog with the present target and brings the
      // tooltip along. The default prompt asks for the target alone, so the old tooltip is written
      // back with the new target.
      if (const TCell* cell = ActiveCell()) link = sheet->ReadHyperlink(cell);
      if (!EditHyperlink(Format(rsEditHyperlinkFor, address), link)) return;
      break;
    case chmDelete:
      link.Target.clear();
      link.Tooltip.clear();
      break;
  }
  const auto edit = BeginEdit({{row, col, row, col}}, ekCells);
  if (!edit) return;
  if (FMode == chmDelete)
    sheet->WriteHyperlink(ActiveCell(), "", "");
  else
    sheet->WriteHyperlinkAt(row, col, link.Target, link.Tooltip);
}

// An OnHyperlink handler takes the place of the built-in prompt and may change the whole link.
// Success is judged by the target: for a new link a dismissed prompt leaves it empty, the result
// is false and ExecuteTarget stops before any edit.
bool TsCellHyperlinkAction::EditHyperlink(const std::string& ACaption, TsHyperlink& AHyperlink) {
  if (OnHyperlink) {
    OnHyperlink(this, ACaption, AHyperlink);
  } else {
    std::string target = AHyperlink.Target;
    if (WorkbookSource()->InputText(ACaption, rsHyperlinkTarget, target)) AHyperlink.Target = target;
  }
  return !AHyperlink.Target.empty();
}

// ---------------------------------------------------------------- common dialogs

TsCommonDialogSpreadsheetAction::TsCommonDialogSpreadsheetAction(TsActionHost* ASource)
    : TsSpreadsheetAction(ASource) {
  SetEnabled(true);
}

// Called from the constructors of the font and colour actions and not from the base constructor,
// where a virtual GetDialogClass could not yet reach their versions.
void TsCommonDialogSpreadsheetAction::CreateDialog() {
  switch (GetDialogClass()) {
    case cdcNone:
      FDialog.reset();
      break;
    case cdcFontDialog:
      FDialog = std::make_unique<TsFontDialog>();
      break;
    case cdcColorDialog:
      FDialog = std::make_unique<TsColorDialog>();
      break;
  }
}

// The dialog is filled, shown, and then exactly one of DoAccept and DoCancel runs. FExecuteResult
// is stored before that, so the handlers can rely on it. Without a dialog the result is false and
// the cancel path is taken.
void TsCommonDialogSpreadsheetAction::ExecuteTarget() {
  DoBeforeExecute();
  FExecuteResult = FDialog && FDialog->Execute();
  if (FExecuteResult)
    DoAccept();
  else
    DoCancel();
}

// The active cell as it is: a position without a record gives nil, a merged cell is not its base.
void TsCommonDialogSpreadsheetAction::DoBeforeExecute() {
  // The handler comes first and the extraction second, so the values of the active cell have the
  // last word on what the dialog starts with.
  if (BeforeExecute) BeforeExecute(this);
  ExtractFromCell(ActiveCell());
}

void TsCommonDialogSpreadsheetAction::DoAccept() {
  if (OnAccept) OnAccept(this);
}

void TsCommonDialogSpreadsheetAction::DoCancel() {
  if (OnCancel) OnCancel(this);
}

// Formats the selection before the inherited method fires OnAccept, so the handler finds the cells
// already changed.
void TsCommonDialogCellAction::DoAccept() {
  ApplyFormatToSelection();
  TsCommonDialogSpreadsheetAction::DoAccept();
}

void TsCommonDialogCellAction::DoBeforeExecute() {
  TsCommonDialogSpreadsheetAction::DoBeforeExecute();
  ExtractFromCell(ActiveCell());
}

TsFontDialogAction::TsFontDialogAction(TsActionHost* ASource) : TsCommonDialogCellAction(ASource) {
  SetCaption("Cell font...");
  SetHint("Cell font");
  CreateDialog();
}

// A cell without a font of its own, or a position without a record, starts the dialog with the
// workbook's default font. The font is copied into the dialog, so choices made there do not touch
// the workbook's font.
void TsFontDialogAction::ExtractFromCell(const TCell* ACell) {
  const TsWorksheet* sheet = Worksheet();
  const TsFont* font = nullptr;
  if (ACell && sheet->ReadUsedFormatting(ACell).Contains(uffFont)) font = sheet->ReadCellFont(ACell);
  if (!font) font = Workbook()->GetDefaultFont();
  if (font) Dialog().Font.CopyOf(*font);
}

// The snapshot has to be taken after the inherited call has filled the dialog and before the
// dialog opens, since ApplyFormatToCell finds the user's changes by comparing with it. The map is
// emptied because its entries hold for one choice of font.
void TsFontDialogAction::DoBeforeExecute() {
  TsCommonDialogCellAction::DoBeforeExecute();
  FStartFont.CopyOf(Dialog().Font);
  FMappedFonts.clear();
}

// Carries over just what the user changed, so a mixed selection keeps its differences. If the
// dialog opened with size 10 and closed with 12 and nothing else changed, a bold cell in another
// typeface becomes size 12 and stays bold in that typeface.
void TsFontDialogAction::ApplyFormatToCell(PCell ACell) {
  if (!ACell) return;
  TsWorksheet* sheet = Worksheet();
  const int32_t old = sheet->ReadCellFontIndex(ACell);
  // Cells that shared a font before share one afterwards: the first such cell builds it and the
  // others take the index from the map.
  if (const auto it = FMappedFonts.find(old); it != FMappedFonts.end()) {
    sheet->WriteFontIndex(ACell, it->second);
    return;
  }
  const TsFont& chosen = Dialog().Font;
  auto font = std::make_unique<TsFont>();
  font->CopyOf(*sheet->ReadCellFont(ACell));
  if (chosen.FontName != FStartFont.FontName) font->FontName = chosen.FontName;
  if (chosen.Size != FStartFont.Size) font->Size = chosen.Size;
  for (const TsFontStyle style : {fssBold, fssItalic, fssUnderline, fssStrikeOut})
    if (chosen.Style.Contains(style) != FStartFont.Style.Contains(style)) {
      if (chosen.Style.Contains(style))
        font->Style.Include(style);
      else
        font->Style.Exclude(style);
    }
  if (chosen.Color != FStartFont.Color) font->Color = chosen.Color;
  // Two old fonts may end alike: they share the entry made for the first.
  int32_t index = -1;
  // For example, fonts that differ in size alone, 10 and 11, both become the same font once the
  // user picks 12. Position is compared although the dialog changes are not applied to it, so
  // fonts that differ there stay apart.
  for (const auto& [from, to] : FMappedFonts)
    if (const TsFont* made = Workbook()->GetFont(to);
        made && made->FontName == font->FontName && made->Size == font->Size && made->Style == font->Style &&
        made->Color == font->Color && made->Position == font->Position)
      index = to;
  if (index < 0) index = Workbook()->AddFontObject(std::move(font));
  FMappedFonts.emplace(old, index);
  sheet->WriteFontIndex(ACell, index);
}

TsBackgroundColorDialogAction::TsBackgroundColorDialogAction(TsActionHost* ASource)
    : TsCommonDialogCellAction(ASource) {
  SetCaption("Background color...");
  SetHint("Background color");
  CreateDialog();
}

// Resetting to scNotDefined first keeps the colour of an earlier cell from showing up for one that
// has no background.
void TsBackgroundColorDialogAction::ExtractFromCell(const TCell* ACell) {
  FBackgroundColor = scNotDefined;
  if (!ACell) return;
  TsCellFormat fmt;
  Worksheet()->ReadCellFormat(ACell, fmt);
  if (!fmt.UsedFormattingFields.Contains(uffBackground)) return;
  // A solid fill has its visible colour in FgColor; for the other fill styles the colour behind
  // the pattern is taken.
  FBackgroundColor = fmt.Background.Style == fsSolidFill ? fmt.Background.FgColor : fmt.Background.BgColor;
}

// FBackgroundColor was set by the extraction in the inherited call, so the dialog can be given its
// colour after that and not before. The mask passes on the lower 24 bits.
void TsBackgroundColorDialogAction::DoBeforeExecute() {
  TsCommonDialogCellAction::DoBeforeExecute();
  Dialog().Color = FBackgroundColor & 0x00FFFFFF;
}

// The chosen colour must be stored before the inherited method runs, because that one formats the
// selection and ApplyFormatToCell reads FBackgroundColor. In the other order the cells would get
// the colour extracted from the active cell.
void TsBackgroundColorDialogAction::DoAccept() {
  FBackgroundColor = Dialog().Color & 0x00FFFFFF;
  TsCommonDialogCellAction::DoAccept();
}

void TsBackgroundColorDialogAction::ApplyFormatToCell(PCell ACell) {
  Worksheet()->WriteBackgroundColor(ACell, FBackgroundColor);
}

}  // namespace celvane
