// Screenshots of the worksheet grid showing a workbook made here: fonts, sizes,
// colours, fills, every border style, merged cells, wrapped and rotated text,
// number formats, frozen panes, a comment mark, a hyperlink and a picture; the
// sheets again right to left.
// Run under a virtual display so the real platform plug-in paints:
//   xvfb-run -s "-screen 0 1600x1000x24" build/ci-clang/tests/grid_screenshots /tmp/shots
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdio>

#include "controls/roDadovediradGrid.h"
#include "formats/all/SpreadFormats.h"
#include "runtime/Streams.h"

using namespace celvane;

namespace {

// Returns the index of the font in ABook, which WriteFontIndex and the rich-text runs below take
// in place of a font.
int32_t Font(TsWorkbook* ABook, const char* AName, float ASize, TsFontStyles AStyle, TsColor AColor,
             TsFontPosition APos = fpNormal) {
  return ABook->AddFont(AName, ASize, AStyle, AColor, APos);
}

// Changes one cell's format through a copy of its record: the copy starts from what the cell
// already has, AChange edits it, and the cell is given the index of the result. Other cells that
// share the old index keep their look, and attributes AChange leaves alone survive.
void Format(TsWorksheet* ASheet, PCell ACell, const std::function<void(TsCellFormat&)>& AChange) {
  TsCellFormat fmt = ASheet->Workbook()->GetCellFormat(ACell->FormatIndex);
  AChange(fmt);
  ASheet->WriteCellFormat(ACell, ASheet->Workbook()->AddCellFormat(fmt));
}

// Fonts, colours, fills and number formats.
void FillFormats(TsWorkbook* ABook) {
  TsWorksheet* s = ABook->AddWorksheet("Formats");
  s->WriteColWidth(0, 40, suMillimeters);
  s->WriteColWidth(1, 40, suMillimeters);
  s->WriteColWidth(2, 55, suMillimeters);
  s->WriteColWidth(3, 35, suMillimeters);
  // Colours are written blue, green, red from the high byte down: 0x0000C0 is a dark red and
  // 0xC00000 a dark blue.
  const struct {
    const char* Name;
    float Size;
    TsFontStyles Style;
    TsColor Color;
  } fonts[] = {{"Liberation Sans", 8, {}, 0},
               {"Liberation Sans", 11, {fssBold}, 0x0000C0},
               {"Liberation Serif", 12, {fssItalic}, 0x008000},
               {"Liberation Mono", 10, {fssUnderline}, 0xC00000},
               {"Liberation Sans", 14, {fssStrikeOut}, 0x808080},
               {"Liberation Serif", 18, {fssBold, fssItalic}, 0x800080}};
  uint32_t row = 0;
  for (const auto& f : fonts) {
    // The size goes through int so that the label reads "Liberation Sans 8" and not "8.000000".
    const PCell c = s->WriteTextAt(row, 0, std::string(f.Name) + " " + std::to_string(int(f.Size)));
    s->WriteFontIndex(c, Font(ABook, f.Name, f.Size, f.Style, f.Color));
    ++row;
  }
  const int32_t sub = Font(ABook, "Liberation Sans", 10, {}, 0, fpSubscript);
  const int32_t sup = Font(ABook, "Liberation Sans", 10, {}, 0, fpSuperscript);
  const int32_t bold = Font(ABook, "Liberation Sans", 10, {fssBold}, 0x0000FF);
  // Each run starts at a character counted from 1 and lasts until the next one. Here the subscript
  // covers character 2, font 0 returns at 3, and the superscript starts at 13, the final "2". In
  // the line below, bold red covers 6 to 9, the word "bold".
  s->WriteTextAt(row++, 0, "H2O and E=mc2", {{2, sub, -1}, {3, 0, -1}, {13, sup, -1}});
  s->WriteTextAt(row++, 0, "rich bold red text", {{6, bold, -1}, {10, 0, -1}});

  const struct {
    TsFillStyle Style;
    TsColor Fg, Bg;
    const char* Name;
  } fills[] = {
      {fsSolidFill, 0x00FFFF, 0, "solid yellow"},       {fsGray50, 0x0000FF, 0xFFFFFF, "gray 50 red"},
      {fsGray25, 0xFF0000, 0xFFFFFF, "gray 25 blue"},   {fsStripeHor, 0x008000, 0xFFFFFF, "stripes"},
      {fsStripeDiagUp, 0x800080, 0xFFFFFF, "diagonal"}, {fsThinHatchDiag, 0x000000, 0xC0C0C0, "hatch"},
      {fsGray6, 0x000000, 0xFFFFFF, "gray 6"},          {fsSolidFill, 0x804000, 0, "dark fill"}};
  row = 0;
  for (const auto& f : fills) {
    const PCell c = s->WriteTextAt(row++, 1, f.Name);
    s->WriteBackground(c, f.Style, f.Fg, f.Bg);
    // 0x804000 occurs only in the last entry of the table, so this picks out the dark fill and
    // gives it white text that can be read on it.
    if (f.Fg == 0x804000) s->WriteFontIndex(c, Font(ABook, "Liberation Sans", 10, {fssBold}, 0xFFFFFF));
  }

  row = 0;
  s->WriteTextAt(row, 2, "number formats");
  // The row is raised before each write, so the heading stays in C1 and the samples run from C2 to
  // C15. The editing shot in main sums C2:C5 from the free cell below them, so adding or moving
  // samples affects it.
  s->WriteNumber(++row, 2, 1234.5678);
  s->WriteNumberWithFormat(++row, 2, 1234.5678, nfFixed, 2);
  s->WriteNumberWithFormat(++row, 2, 1234567.891, nfFixedTh, 2);
  s->WriteNumberWithFormat(++row, 2, 0.1234, nfPercentage, 1);
  s->WriteNumberWithFormat(++row, 2, 12345.678, nfExp, 2);
  s->WriteCurrencyWithSymbol(++row, 2, -1234.5, nfCurrencyRed, 2, "$");
  // Dates are day numbers with the time as the fraction: 45291 is 31 December 2023, and .75 is
  // 18:00.
  s->WriteDateTimeWithFormat(++row, 2, 45291.75, nfShortDateTime);
  s->WriteDateTimeWithFormat(++row, 2, 45291.0, nfLongDate);
  // The section after the semicolon is for negative numbers, so -42 comes out in red. The fraction
  // on the next line is 0.375 = 3/8, which fits the one-digit pattern.
  s->WriteNumberWithFormatString(++row, 2, -42, nfCustom, "0;[Red]-0");
  s->WriteNumberWithFormatString(++row, 2, 0.375, nfFraction, "# ?/?");
  s->WriteBoolValue(++row, 2, true);
  s->WriteErrorValue(++row, 2, errDivideByZero);
  s->WriteNumber(++row, 2, 123456789012.0);  // shortened to fit
  const PCell narrow = s->WriteNumberWithFormat(++row, 2, 98765.4321, nfFixed, 3);
  (void)narrow;

  row = 0;
  const TsHorAlignment hors[] = {haLeft, haCenter, haRight};
  const TsVertAlignment verts[] = {vaTop, vaCenter, vaBottom};
  // Rows 13 to 15 of the sheet are made higher than their text, because otherwise top, centre and
  // bottom would look the same. The loop pairs the two arrays by index: left with top, centre with
  // centre, right with bottom.
  s->WriteRowHeight(12, 12, suMillimeters);
  s->WriteRowHeight(13, 12, suMillimeters);
  s->WriteRowHeight(14, 12, suMillimeters);
  for (int i = 0; i < 3; ++i) {
    const PCell c = s->WriteTextAt(12 + i, 3, "aligned");
    s->WriteHorAlignment(c, hors[i]);
    s->WriteVertAlignment(c, verts[i]);
  }
  s->WriteTextAt(16, 0, "A long text in A17 that overflows into the empty cells to its right");
  // The 7 in D17 ends the overflow: the text from A17 can run across the empty B17 and C17 but
  // must stop there.
  s->WriteNumber(16, 3, 7);
  const PCell link = s->WriteTextAt(18, 0, "https://example.org");
  s->WriteHyperlink(link, "https://example.org");
  s->WriteCommentAt(18, 1, "A comment on B19");
  s->WriteTextAt(18, 1, "has a comment");
}

// Every line style, in black and in colour, and diagonal borders.
void FillBorders(TsWorkbook* ABook) {
  TsWorksheet* s = ABook->AddWorksheet("Borders");
  s->WriteColWidth(0, 35, suMillimeters);
  static const char* names[] = {"thin",          "medium",          "dashed",       "dotted",
                                "thick",         "double",          "hair",         "medium dash",
                                "dash dot",      "medium dash dot", "dash dot dot", "medium dash dot dot",
                                "slant dash dot"};
  // The loop counter is both the line style and the index into names, so the names must follow the
  // order of the enumeration and reach up to lsSlantDashDot.
  for (int i = 0; i <= lsSlantDashDot; ++i) {
    // Every second row, from 1 to 25, so that an empty row keeps the borders of one sample off the
    // next.
    const uint32_t row = 1 + 2 * uint32_t(i);
    s->WriteTextAt(row, 0, names[i]);
    for (uint32_t col = 1; col <= 2; ++col) {
      // Columns 2 and 4, that is C for black and E for dark red, with an empty column between
      // them.
      const PCell c = s->GetCell(row, col * 2);
      Format(s, c, [&](TsCellFormat& f) {
        f.UsedFormattingFields.Include(uffBorder);
        f.SetBorders({cbNorth, cbSouth, cbEast, cbWest}, col == 1 ? 0x000000 : 0x0000C0, TsLineStyle(i));
      });
    }
  }
  // Rows 1 and 4 of column G: first a single thin diagonal, then both diagonals as double lines.
  for (uint32_t i = 0; i < 2; ++i) {
    const PCell c = s->WriteTextAt(1 + 3 * i, 6, i == 0 ? "diagonal up" : "both diagonals");
    Format(s, c, [&](TsCellFormat& f) {
      f.UsedFormattingFields.Include(uffBorder);
      f.SetBorders(i == 0 ? TsCellBorders{cbDiagUp} : TsCellBorders{cbDiagUp, cbDiagDown}, 0xFF0000,
                   i == 0 ? lsThin : lsDouble);
    });
  }
  s->WriteRowHeight(4, 15, suMillimeters);
}

// Draws the sample picture in memory and returns it encoded as PNG, so the program needs no image
// file beside it.
QByteArray PicturePng() {
  QImage image(120, 80, QImage::Format_RGB32);
  image.fill(QColor(250, 240, 200));
  QPainter p(&image);
  p.setPen(QPen(QColor(0, 90, 160), 4));
  p.drawEllipse(10, 10, 100, 60);
  p.setBrush(QColor(200, 40, 40));
  p.drawRect(45, 30, 30, 20);
  // Painting has to be finished before the image is encoded below.
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Merged cells, wrapped and rotated text, frozen panes, a picture.
void FillLayout(TsWorkbook* ABook) {
  TsWorksheet* s = ABook->AddWorksheet("Layout");
  s->SetFrozenRows(1);
  s->SetFrozenCols(1);
  // Adds the flag to the options the sheet already has; the two counts above say how much is
  // frozen, the flag that there are frozen panes.
  s->SetOptions(s->Options() + soHasFrozenPanes);
  for (uint32_t c = 0; c < 12; ++c) {
    const PCell h = s->WriteTextAt(0, c, c == 0 ? "frozen" : "head " + std::to_string(c));
    s->WriteBackgroundColor(h, 0xE0E0E0);
  }
  for (uint32_t r = 1; r < 30; ++r) s->WriteTextAt(r, 0, "row " + std::to_string(r));
  const PCell merged = s->WriteTextAt(1, 1, "merged B2:D4, centred");
  // Rows and columns count from zero, so 1, 1 to 3, 3 is B2:D4. The formatting that follows goes
  // to B2, the cell that holds the text.
  s->MergeCells(1, 1, 3, 3);
  s->WriteHorAlignment(merged, haCenter);
  s->WriteVertAlignment(merged, vaCenter);
  s->WriteBackgroundColor(merged, 0xFFF0D0);
  // Format starts from the cell's present record, so the centring and the fill written just above
  // stay when the border is added.
  Format(s, merged, [](TsCellFormat& f) {
    f.UsedFormattingFields.Include(uffBorder);
    f.SetBorders({cbNorth, cbSouth, cbEast, cbWest}, 0x004080, lsMedium);
  });
  const PCell wrapped = s->WriteTextAt(5, 1, "This text wraps at word boundaries inside its cell.");
  s->WriteWordwrap(wrapped, true);
  s->WriteVertAlignment(wrapped, vaTop);
  const struct {
    TsTextRotation Rotation;
    const char* Text;
  } rotations[] = {{rt90DegreeClockwiseRotation, "clockwise"},
                   {rt90DegreeCounterClockwiseRotation, "counter"},
                   {rtStacked, "ABC"}};
  // D6 to F6, beside the wrapped text in B6; the row is made 25 mm high below to give the turned
  // text room.
  for (uint32_t i = 0; i < 3; ++i) {
    const PCell c = s->WriteTextAt(5, 3 + i, rotations[i].Text);
    s->WriteTextRotation(c, rotations[i].Rotation);
    s->WriteHorAlignment(c, haCenter);
    s->WriteVertAlignment(c, vaCenter);
  }
  s->WriteRowHeight(5, 25, suMillimeters);
  const QByteArray png = PicturePng();
  // The stream is made from a view of png's bytes, so png has to stay alive and unchanged while
  // the stream is read; both are locals of this function.
  TMemoryStream stream(std::string_view(png.constData(), size_t(png.size())));
  const int32_t index = ABook->AddEmbeddedObj(stream, "picture.png");
  // A negative index means the picture was not added; the sheet is then drawn without it.
  if (index >= 0) s->WriteImage(8, 2, index, 2, 2, 1, 1, 0);
  s->WriteCommentAt(7, 1, "note");
  s->WriteTextAt(7, 1, "comment");
  s->AddPageBreakToRow(15);
  s->WriteTextAt(15, 1, "a page break runs above this row");
  // Hebrew letters, to show right-to-left text in a left-to-right sheet and again in the mirrored
  // one.
  s->WriteTextAt(17, 1, "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
  s->WriteNumber(18, 1, 1234.5);
}

// Handles pending events first, so that layout and selection changes made just before are in the
// picture. The widget is rendered by grab itself rather than copied from the screen, so windows
// lying over it do not show.
bool Shoot(QWidget& AWidget, const QString& AFile) {
  QApplication::processEvents();
  const QImage image = AWidget.grab().toImage();
  const bool ok = image.save(AFile);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(AFile));
  return ok;
}

}  // namespace

// Builds one workbook, shows it through a grid and later through a small window, and saves each
// view. A failed save is remembered in ok and gives exit code 1, but the remaining shots are still
// taken.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("screenshots");
  QDir().mkpath(dir);
  RegisterSpreadsheetFormats();

  // Declared before the grid and the window, and so destroyed after them: their widgets are given
  // its address.
  TsWorkbookSource source;
  auto book = std::make_unique<TsWorkbook>();
  book->SetDefaultFont("Liberation Sans", 10);
  // The order of these three calls fixes the sheet indexes 0, 1 and 2, which the file names and
  // the special cases for i below rely on.
  FillFormats(book.get());
  FillBorders(book.get());
  FillLayout(book.get());
  // The source owns the workbook from here on and book is empty, so later code reaches the sheets
  // through source.Workbook().
  source.AdoptWorkbook(std::move(book), 0);

  TsWorksheetGrid grid;
  grid.resize(1200, 620);
  grid.SetTextOverflow(true);
  grid.SetWorkbookSource(&source);
  grid.show();
  // The sheets were made without row records: fit the rows as the user's command would.

  bool ok = true;
  const char* names[] = {"formats.png", "borders.png", "layout.png"};
  for (int i = 0; i < 3; ++i) {
    source.SelectWorksheet(source.Workbook()->GetWorksheetByIndex(i));
    // On the layout sheet the cursor goes to G5, an empty cell clear of the frozen panes and the
    // merged block; on the others it stays at A1.
    source.SelectCell(i == 2 ? 4 : 0, i == 2 ? 6 : 0);
    grid.UpdateRowHeights(-1, true);
    // Sets the 12 mm of FillFormats again after the fitting, since the vertical alignment samples
    // need the spare height.
    if (i == 0)
      for (uint32_t row = 12; row <= 14; ++row) source.Worksheet()->WriteRowHeight(row, 12, suMillimeters);
    ok &= Shoot(grid, dir + "/" + names[i]);
  }
  source.SelectWorksheet(source.Workbook()->GetWorksheetByIndex(2));
  grid.SetZoomFactor(1.5);
  ok &= Shoot(grid, dir + "/layout_zoom150.png");
  // Back to normal size, or the right-to-left shots would be enlarged too.
  grid.SetZoomFactor(1.0);
  // The same sheets right to left: columns from the right, every frame, border and mark mirrored.
  const char* rtlNames[] = {"formats_rtl.png", "borders_rtl.png", "layout_rtl.png"};
  for (int i = 0; i < 3; ++i) {
    TsWorksheet* sheet = source.Workbook()->GetWorksheetByIndex(i);
    source.SelectWorksheet(sheet);
    sheet->SetBiDiMode(bdRTL);
    source.SelectCell(i == 2 ? 4 : 0, i == 2 ? 6 : 0);
    ok &= Shoot(grid, dir + "/" + rtlNames[i]);
    // The sheets are shared with the window below, so the mode is put back; otherwise the editing
    // shot would show its sheet mirrored.
    sheet->SetBiDiMode(bdDefault);
  }
  grid.hide();

  // The grid between the address box and formula bar above and the sheet tabs below, mid-edit.
  QWidget window;
  // The layouts hand the widgets created with new to window as their parent, and it deletes them
  // when it goes out of scope.
  auto* column = new QVBoxLayout(&window);
  auto* bar = new QHBoxLayout;
  auto* indicator = new TsCellIndicator;
  indicator->setFixedWidth(140);
  auto* edit = new TsCellEdit;
  edit->setFixedHeight(28);
  bar->addWidget(indicator);
  bar->addWidget(edit);
  column->addLayout(bar);
  auto* editingGrid = new TsWorksheetGrid;
  // The stretch of 1 gives the grid the spare height; the bar and the tabs keep theirs.
  column->addWidget(editingGrid, 1);
  auto* tabs = new TsWorkbookTabControl;
  column->addWidget(tabs);
  indicator->SetWorkbookSource(&source);
  edit->SetWorkbookSource(&source);
  editingGrid->SetWorkbookSource(&source);
  editingGrid->SetTextOverflow(true);
  // Ties the formula bar to this grid's editor before the edit is started below.
  edit->FollowGridEditor(editingGrid);
  tabs->SetWorkbookSource(&source);
  window.resize(1200, 700);
  window.show();
  source.SelectWorksheet(source.Workbook()->GetWorksheetByIndex(0));
  editingGrid->UpdateRowHeights(-1, true);
  // C16, the first free cell under the number samples, so the formula typed there does not cover
  // or include itself.
  source.SelectCell(15, 2);
  editingGrid->setFocus();
  const QString typed = "=SUM(C2:C5)*2";
  // Takes the address of the text, hence the named variable. The edit is never confirmed, so the
  // picture shows the formula being typed and not its result.
  editingGrid->EditorShow(&typed);
  ok &= Shoot(window, dir + "/editing.png");
  return ok ? 0 : 1;
}
