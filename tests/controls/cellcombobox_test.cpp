/*
 * Binds a combo box for font name, font size, font colour or background to a workbook source and
 * checks both directions. Moving the active cell or changing the model must alter what the box
 * shows, and a pick or a typed text must alter the cells, rows or default format that the box
 * targets. ComboFixture holds the source, the box and the messages that refusals produce. User
 * input is imitated by setting the widget's state first and emitting the matching Qt signal
 * afterwards, since changes made from code do not send the signals of a user's action.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>
#include <string>
#include <vector>

#include "controls/cellcombobox.h"
#include "controls/ctrlstrings.h"
#include "controls/dozCanvas.h"
#include "model/dozColors.h"

namespace celvane {
namespace {

// A source with one sheet, a box of AItem bound to it, and the messages the source shows.
struct ComboFixture {
  // The error handler is connected before the box is bound, so a message raised during binding
  // would be caught too. It holds the address of the fixture, which therefore must not be copied
  // or moved.
  explicit ComboFixture(TsCellFormatItem AItem) {
    source.OnError = [this](TsWorkbookSource*, const std::string& AMessage) { messages.push_back(AMessage); };
    box.SetCellFormatItem(AItem);
    box.SetWorkbookSource(&source);
  }
  TsWorksheet* Sheet() const { return source.Worksheet(); }
  TsWorkbook* Book() const { return source.Workbook(); }
  void Select(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
    // The range stays selected when its top left cell is made active afterwards; the tests that
    // expect changes across a range rely on this.
    Sheet()->SetSelection({TsCellRange{ARow1, ACol1, ARow2, ACol2}});
    source.SelectCell(ARow1, ACol1);
  }
  // As the user picks an item from the list.
  void Pick(const QString& AText) {
    const int index = box.findText(AText);
    // A missing text gives -1. The assertion leaves only this helper, not the calling test, which
    // goes on after the failure.
    ASSERT_GE(index, 0) << AText.toStdString();
    box.setCurrentIndex(index);
    // Qt sends activated only for a user's choice, so setting the index from code is not enough.
    emit box.activated(index);
  }
  // Finds the item by its colour, so the tests need not know the names of the colours.
  void PickColor(TsColor AColor) {
    for (int i = 0; i < box.count(); ++i)
      if (box.ItemColor(i) == AColor) {
        box.setCurrentIndex(i);
        emit box.activated(i);
        return;
      }
    FAIL() << "no item of colour " << AColor;
  }
  // As the user types a text and leaves the box.
  void Type(const QString& AText) {
    box.lineEdit()->setText(AText);
    // setText sends neither textEdited nor editingFinished. Both are emitted by hand, in the order
    // in which typing and leaving the box would send them.
    emit box.lineEdit()->textEdited(AText);
    emit box.lineEdit()->editingFinished();
  }

  // Declared before the box and so destroyed after it: the box never outlives the source it is
  // bound to.
  TsWorkbookSource source;
  TsCellCombobox box;
  std::vector<std::string> messages;
};

TEST(CellCombobox, FontSizeSelectsWholeSizesAndShowsOthersAsTheyAre) {
  ComboFixture f(cfiFontSize);
  EXPECT_EQ(18, f.box.count());
  TsWorksheet* sheet = f.Sheet();
  // 11 is in the list of sizes and 10.5 is not, so the second cell can only be shown as text with
  // no item chosen.
  sheet->WriteFont(sheet->GetCell(0, 0), "Arial", 11, {}, 0);
  sheet->WriteFont(sheet->GetCell(0, 1), "Arial", 10.5f, {}, 0);
  f.source.SelectCell(0, 0);
  EXPECT_EQ("11", f.box.itemText(f.box.currentIndex()).toStdString());
  f.source.SelectCell(0, 1);
  EXPECT_EQ(-1, f.box.currentIndex());
  EXPECT_EQ("10.5", f.box.currentText().toStdString());
  // The model's change of the active cell's font reaches the box.
  sheet->WriteFont(sheet->FindCell(0, 1), "Arial", 14, {}, 0);
  EXPECT_EQ("14", f.box.currentText().toStdString());
}

TEST(CellCombobox, EveryTargetShowsAFontNameOutsideTheListAsText) {
  const std::string name = "No Such Family 7";
  for (const TsFormatTarget target : {ftCell, ftRow, ftCol, ftDefault}) {
    ComboFixture f(cfiFontName);
    f.box.SetFormatTarget(target);
    TsWorksheet* sheet = f.Sheet();
    TsWorkbook* book = f.Book();
    // A copy of format 0 is given the unknown font and added to the book; its index then serves
    // the row and the column alike.
    TsCellFormat format = book->GetCellFormat(0);
    format.SetFont(book->AddFont(name, 10, {}, 0));
    const int32_t index = book->AddCellFormat(format);
    sheet->WriteFont(sheet->GetCell(1, 1), name, 10, {}, 0);
    sheet->WriteRowFormatIndex(1, index);
    sheet->WriteColFormatIndex(1, index);
    // Cell, row, column and default font now all carry the same name, so each target must give the
    // same result whichever of them it reads.
    book->SetDefaultFont(name, 10);
    f.source.SelectCell(1, 1);
    EXPECT_EQ(-1, f.box.currentIndex()) << int(target);
    EXPECT_EQ(name, f.box.currentText().toStdString()) << int(target);
  }
}

TEST(CellCombobox, TypedFontSizesOutOfRangeAreRefusedNotClamped) {
  struct TCase {
    const char* Typed;
    float Size;  // afterwards; 12 means unchanged
    bool Refused;
  };
  // The cases sit around the range of 1 to 409: 409 passes, while 500, 0 and 0.5 do not. A comma
  // is taken as a decimal sign, so "10,25" gives 10.25.
  for (const TCase& c : {TCase{"10.5", 10.5f, false}, TCase{"10,25", 10.25f, false}, TCase{"409", 409, false},
                         TCase{"500", 12, true}, TCase{"0", 12, true}, TCase{"0.5", 12, true},
                         TCase{"abc", 12, true}, TCase{"-3", 12, true}}) {
    ComboFixture f(cfiFontSize);
    TsWorksheet* sheet = f.Sheet();
    sheet->WriteFont(sheet->GetCell(1, 1), "Arial", 12, {fssBold}, 0);
    f.Select(1, 1, 2, 1);
    f.Type(c.Typed);
    EXPECT_FLOAT_EQ(c.Size, sheet->ReadCellFont(sheet->FindCell(1, 1))->Size) << c.Typed;
    // B3 had no record before. It must still have none after a refusal, so the value has to be
    // checked before the walk over the selection begins.
    EXPECT_EQ(c.Refused, sheet->FindCell(2, 1) == nullptr) << c.Typed;
    ASSERT_EQ(c.Refused ? 1u : 0u, f.messages.size()) << c.Typed;
    if (c.Refused) {
      // The message names the typed text as well as the permitted range.
      EXPECT_NE(std::string::npos, f.messages[0].find(c.Typed));
      EXPECT_NE(std::string::npos, f.messages[0].find("1 to 409"));
      // The box shows the cell's size again.
      EXPECT_EQ("12", f.box.currentText().toStdString());
    }
  }
}

TEST(CellCombobox, AFontNameGoesIntoEveryCellOfTheSelectionKeepingTheRest) {
  ComboFixture f(cfiFontName);
  TsWorksheet* sheet = f.Sheet();
  sheet->WriteFont(sheet->GetCell(0, 0), "Courier New", 14, {fssItalic}, 0x0000FF, fpSuperscript);
  // A1:B2 is selected and only A1 has a record, so the other three must be created.
  f.Select(0, 0, 1, 1);
  f.Type("Liberation Serif");
  for (uint32_t r = 0; r < 2; ++r)
    for (uint32_t c = 0; c < 2; ++c) {
      const TCell* cell = sheet->FindCell(r, c);
      ASSERT_NE(nullptr, cell) << r << "," << c;
      EXPECT_EQ("Liberation Serif", sheet->ReadCellFont(cell)->FontName);
    }
  const TsFont* a1 = sheet->ReadCellFont(sheet->FindCell(0, 0));
  EXPECT_FLOAT_EQ(14, a1->Size);
  EXPECT_TRUE(a1->Style.Contains(fssItalic));
  EXPECT_EQ(0x0000FFu, a1->Color);
  // The superscript is not carried over, in contrast to size, style and colour.
  EXPECT_EQ(fpNormal, a1->Position);
  // Nothing selected: the active cell alone.
  sheet->ClearSelection();
  f.source.SelectCell(5, 5);
  // Cleared once more, because making F6 active may itself have selected it. The box then has no
  // selection and must fall back to the active cell.
  sheet->ClearSelection();
  f.Type("DejaVu Sans");
  EXPECT_EQ("DejaVu Sans", sheet->ReadCellFont(sheet->FindCell(5, 5))->FontName);
  EXPECT_EQ("Liberation Serif", sheet->ReadCellFont(sheet->FindCell(0, 0))->FontName);
}

// A box writes only where every action may: locked cells of a protected sheet refuse, and a selection
// too large to visit (a whole sheet restored from a file) changes its cells, not every position.
TEST(CellCombobox, BoxesKeepToTheProtectionAndTheLargeRangesOfTheActions) {
  for (const TsCellFormatItem item : {cfiFontName, cfiFontSize, cfiFontColor, cfiBackgroundColor}) {
    ComboFixture f(item);
    TsWorksheet* sheet = f.Sheet();
    // Makes the entry that suits the kind of box: a typed text for name and size, a pick for the
    // two colours.
    const auto pick = [&] {
      if (item == cfiFontName)
        f.Type("Liberation Serif");
      else if (item == cfiFontSize)
        f.Type("20");
      else
        f.PickColor(0x0000FF);
    };
    // Tests all four attributes at once, so the same check serves each kind of box.
    const auto changed = [&](const TCell* ACell) {
      return sheet->ReadCellFont(ACell)->FontName == "Liberation Serif" ||
             sheet->ReadCellFont(ACell)->Size == 20 || sheet->ReadCellFont(ACell)->Color == 0x0000FF ||
             sheet->ReadBackgroundColor(ACell) == 0x0000FF;
    };
    sheet->WriteText(0, 0, "locked");
    sheet->WriteText(1, 0, "open");
    // A2 is unlocked and A1 keeps its default lock, so the selection below is a mixed one.
    sheet->WriteCellProtection(sheet->FindCell(1, 0), {});
    sheet->Protect(true);
    f.Select(0, 0, 1, 0);
    pick();
    EXPECT_EQ(std::vector<std::string>{rsCellProtected}, f.messages) << item;
    EXPECT_FALSE(changed(sheet->FindCell(0, 0))) << item;
    // A2 alone would have been allowed, but one locked cell refuses the change as a whole.
    EXPECT_FALSE(changed(sheet->FindCell(1, 0))) << item;
    sheet->Protect(false);

    // 65536 rows by 256 columns are 16777216 positions. Visiting each one would create as many
    // records, so the count of cells must stay the same.
    f.Select(0, 0, 65535, 255);
    const uint64_t cells = sheet->Cells().Count();
    pick();
    EXPECT_EQ(cells, sheet->Cells().Count()) << item;
    EXPECT_TRUE(changed(sheet->FindCell(0, 0))) << item;
    EXPECT_TRUE(changed(sheet->FindCell(1, 0))) << item;
  }
}

// The user is done with a box after a pick, a typed value, or Esc, which shows the cell's value again.
TEST(CellCombobox, APickATypedValueAndEscEndTheVisit) {
  ComboFixture f(cfiFontSize);
  int done = 0;
  f.box.OnEditingDone = [&](TsCellCombobox*) { ++done; };
  f.Select(0, 0, 0, 0);
  f.Pick("16");
  EXPECT_EQ(1, done);
  f.Type("18");
  EXPECT_EQ(2, done);
  // The text is set without any signal, like an entry the user has not finished. Esc must drop it:
  // the box shows 18 again and the cell keeps its size.
  f.box.lineEdit()->setText("72");
  QTest::keyClick(f.box.lineEdit(), Qt::Key_Escape);
  EXPECT_EQ(3, done);
  EXPECT_EQ("18", f.box.currentText().toStdString());
  EXPECT_FLOAT_EQ(18, f.Sheet()->ReadCellFont(f.Sheet()->FindCell(0, 0))->Size);
}

TEST(CellCombobox, BackgroundBoxPicksAndRemovesFills) {
  ComboFixture f(cfiBackgroundColor);
  EXPECT_EQ(9, f.box.count());
  EXPECT_EQ("(none)", f.box.itemText(0).toStdString());
  // The first item stands for no fill and carries the transparent colour as its mark.
  EXPECT_EQ(scTransparent, f.box.ItemColor(0));
  TsWorksheet* sheet = f.Sheet();
  f.Select(0, 0, 0, 1);
  f.PickColor(0x00FFFF);
  EXPECT_EQ(0x00FFFFu, sheet->ReadBackgroundColor(sheet->FindCell(0, 1)));
  f.Pick("(none)");
  // The background is taken out of the used formatting and not merely painted in another colour.
  EXPECT_FALSE(sheet->ReadUsedFormatting(sheet->FindCell(0, 0)).Contains(uffBackground));
  // A fill outside the list shows its own swatch, no item; no fill at all shows item 0.
  sheet->WriteBackgroundColor(sheet->GetCell(3, 3), 0x123456);
  f.source.SelectCell(3, 3);
  EXPECT_EQ(-1, f.box.currentIndex());
  f.box.resize(120, 24);
  // There is no item to ask for this colour, so the box is drawn to an image and the pixels of
  // exactly that colour are counted. The mask strips the alpha byte before the comparison.
  const QImage shot = f.box.grab().toImage();
  int found = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      found += (shot.pixel(x, y) & 0xFFFFFF) == (ToQColor(0x123456).rgb() & 0xFFFFFF);
  EXPECT_GE(found, 20);
  // The fill of B1 was removed above, so the box goes back to the first item.
  f.source.SelectCell(0, 1);
  EXPECT_EQ(0, f.box.currentIndex());
}

TEST(CellCombobox, RowTargetChangesOnlyTheSelectedRows) {
  ComboFixture f(cfiFontSize);
  f.box.SetFormatTarget(ftRow);
  TsWorksheet* sheet = f.Sheet();
  TsWorkbook* book = f.Book();
  TsCellFormat shared = book->GetCellFormat(0);
  shared.SetFont(book->AddFont("Arial", 9, {}, 0));
  const int32_t sharedIndex = book->AddCellFormat(shared);
  // Rows 1 to 3 share one format record. Changing that record in place for rows 1 and 2 would
  // alter row 3 as well, so the changed rows must move to another index.
  for (uint32_t r : {1u, 2u, 3u}) sheet->WriteRowFormatIndex(r, sharedIndex);
  f.Select(1, 0, 2, 3);
  f.Pick("16");
  for (uint32_t r : {1u, 2u}) {
    EXPECT_NE(sharedIndex, sheet->FindRow(r)->FormatIndex);
    EXPECT_FLOAT_EQ(16, sheet->ReadRowFont(sheet->FindRow(r))->Size);
  }
  EXPECT_EQ(sharedIndex, sheet->FindRow(3)->FormatIndex);
  EXPECT_FLOAT_EQ(9, sheet->ReadRowFont(sheet->FindRow(3))->Size);
  // With the row as target, the box shows the row's font and not that of a cell.
  f.source.SelectCell(3, 0);
  EXPECT_EQ("9", f.box.currentText().toStdString());
}

TEST(CellCombobox, DefaultTargetFillsAndClearsFormatZero) {
  ComboFixture f(cfiBackgroundColor);
  f.box.SetFormatTarget(ftDefault);
  f.source.SelectCell(0, 0);
  f.PickColor(0xFF0000);
  const TsCellFormat* zero = f.Book()->GetPointerToCellFormat(0);
  EXPECT_TRUE(zero->UsedFormattingFields.Contains(uffBackground));
  // A solid fill keeps its colour in both the background and the foreground field.
  EXPECT_EQ(fsSolidFill, zero->Background.Style);
  EXPECT_EQ(0xFF0000u, zero->Background.BgColor);
  EXPECT_EQ(0xFF0000u, zero->Background.FgColor);
  f.Pick("(none)");
  // The format is fetched again instead of using the earlier pointer, which need not hold after a
  // change.
  EXPECT_FALSE(f.Book()->GetPointerToCellFormat(0)->UsedFormattingFields.Contains(uffBackground));
}

TEST(CellCombobox, FullWidthSwatchesWithoutTextAndACrossedNoneItem) {
  ComboFixture f(cfiBackgroundColor);
  // A width of -1 lets the swatch fill the item between its margins, here 3 pixels. Populate comes
  // after both settings, so the items are built with them and have no text.
  f.box.SetColorRectWidth(-1);
  f.box.SetColorRectOffset(3);
  f.box.Populate();
  EXPECT_EQ("", f.box.itemText(0).toStdString());
  const QRect rect(0, 0, 60, 20);
  QImage image(rect.size(), QImage::Format_RGB32);
  for (const int item : {0, 3}) {  // "(none)" and red
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = rect;
    option.palette.setColor(QPalette::Base, Qt::white);
    // The delegate paints straight into the image, so the list need not be opened and each pixel's
    // place is known.
    f.box.view()->itemDelegate()->paint(&painter, option, f.box.model()->index(item, 0));
    painter.end();
    if (item == 0) {
      // An empty frame in black with both diagonals through it.
      EXPECT_EQ(QColor(Qt::black), image.pixelColor(3, 10));
      // The diagonals cross near the middle of the frame, around row 10, so at column 30 row 5
      // must still be empty.
      EXPECT_EQ(QColor(Qt::white), image.pixelColor(30, 5));
      int black = 0;
      // Where exactly the diagonals meet column 30 depends on rounding, so one black pixel between
      // rows 4 and 15 is enough.
      for (int y = 4; y < 16; ++y) black += image.pixelColor(30, y) == QColor(Qt::black);
      EXPECT_GE(black, 1);
      // Column 1 lies left of the margin of 3 and stays white.
      EXPECT_EQ(QColor(Qt::white), image.pixelColor(1, 10));
    } else {
      EXPECT_EQ(ToQColor(0x0000FF), image.pixelColor(30, 10));
      // The swatch reaches the right margin: no room is left for text.
      EXPECT_EQ(ToQColor(0x0000FF), image.pixelColor(50, 10));
      // The item is 60 pixels wide, so column 59 falls within the right margin.
      EXPECT_EQ(QColor(Qt::white), image.pixelColor(59, 10));
    }
  }
}

}  // namespace
}  // namespace celvane
