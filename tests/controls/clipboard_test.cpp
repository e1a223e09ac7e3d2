/*
 * Drives copy, cut and paste of worksheet cells through the process-wide Qt clipboard and checks
 * what lands on it and in the sheet. A typical test sets a selection and an active cell, calls the
 * workbook source, then reads the clipboard's mime data, the cells or the collected error
 * messages. Paste tests often put mime data of their own on the clipboard first, so that the paste
 * cannot draw on cells the program copied itself. The clipboard, the CSV parameters and the
 * default locale outlive a test, so the fixture clears or restores them around each one.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>

#include "controls/cells_mimedata.h"
#include "controls/ctrlstrings.h"
#include "controls/roDadovediradCtrls.h"
#include "model/dozReaderWriter.h"
#include "runtime/CounterScope.h"
#include "runtime/Streams.h"
#include "tests/support/CellValues.h"
#include "tests/support/SheetPrint.h"

namespace celvane {
namespace {

struct ClipboardTest : ::testing::Test {
  TsWorkbookSource source;
  std::vector<std::string> errors;
  TsWorksheet* sheet = nullptr;
  // Taken while the fixture is constructed, as is savedLocale, so both hold the state from before
  // SetUp changes the locale; a default-constructed QLocale is a copy of the current default.
  TsCSVParams savedParams = CSVParams();
  QLocale savedLocale;

  void SetUp() override {
    // Messages are kept in the order they arrive, so a test can check how often the source
    // complained as well as what it said.
    source.OnError = [this](TsWorkbookSource*, const std::string& AMsg) { errors.push_back(AMsg); };
    sheet = source.Worksheet();
    // Content left by an earlier test would otherwise reach the tests that expect an empty
    // clipboard.
    QGuiApplication::clipboard()->clear();
    // A desktop whose list separator is ",".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override {
    CSVParams() = savedParams;
    QLocale::setDefault(savedLocale);
  }

  // A number tells where it came from, as row * 10 + column: 22 belongs to row 2, column 2. The
  // first cell is then overwritten with text, so that a block carries both kinds of value.
  void Fill3x3() {
    for (uint32_t r = 0; r < 3; ++r)
      for (uint32_t c = 0; c < 3; ++c) sheet->WriteNumber(r, c, r * 10 + c);
    sheet->WriteTextAt(0, 0, "top");
  }
  // The object belongs to the clipboard and is replaced by the next copy or Offer, so fetch it
  // again after either instead of keeping the pointer.
  static const QMimeData* Clip() { return QGuiApplication::clipboard()->mimeData(); }
  // Puts mime data on the clipboard as another program would.
  static void Offer(std::initializer_list<std::pair<const char*, QByteArray>> AFormats, const char* AText) {
    // setMimeData takes ownership, so the object is not deleted here. It also replaces whatever
    // was on the clipboard, including the mime object of an earlier copy.
    auto* mime = new QMimeData;
    for (const auto& f : AFormats) mime->setData(f.first, f.second);
    // A null text leaves plain text out altogether, which lets a test offer a single format.
    if (AText) mime->setText(AText);
    QGuiApplication::clipboard()->setMimeData(mime);
  }
};

TEST_F(ClipboardTest, CopyOffersEveryWritableFormatAndTheShownValuesAsText) {
  Fill3x3();
  sheet->SetSelection({{0, 0, 2, 2}});
  sheet->SelectCell(0, 0);
  source.CopyCellsToClipboard();
  const QMimeData* mime = Clip();
  ASSERT_NE(mime, nullptr);
  const struct {
    const char* Name;
    TsSpreadsheetFormat Format;
  } formats[] = {{"Biff8", sfExcel8},
                 {"Biff5", sfExcel5},
                 {"HTML Format", sfHTML},
                 {"text/html", sfHTML},
                 {"CSV", sfCSV}};
  // Presence is compared with the registry instead of with true: a format without a registered
  // writer must not be offered.
  for (const auto& f : formats)
    EXPECT_EQ(mime->hasFormat(f.Name), bool(FormatRegistry().GetWriterClass(f.Format))) << f.Name;
  const QByteArray csv = mime->data("CSV");
  EXPECT_TRUE(csv.startsWith("top,1,2"));
  EXPECT_FALSE(csv.endsWith('\0'));
  // Every cell as it is shown, and no 0 byte that another program would show.
  EXPECT_EQ(mime->text(), "top\t1\t2\n10\t11\t12\n20\t21\t22");
  EXPECT_FALSE(mime->data("text/plain").contains('\0'));
  // The CSV target follows the desktop: where the decimal separator is ",", the list separator is ";".
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // No new selection is set, so the changed locale is what turns the separator from "," into ";".
  source.CopyCellsToClipboard();
  EXPECT_TRUE(Clip()->data("CSV").startsWith("top;1;2"));
}

TEST_F(ClipboardTest, CopyOfSeveralRangesGivesTabDelimitedText) {
  Fill3x3();
  // Row 1 lies between the two ranges. The checks look only for the cells of each range side by
  // side, and leave open how the ranges are separated.
  sheet->SetSelection({{0, 0, 0, 1}, {2, 0, 2, 1}});
  source.CopyCellsToClipboard();
  const QString text = Clip()->text();
  EXPECT_TRUE(text.contains("top\t1")) << text.toStdString();
  EXPECT_TRUE(text.contains("20\t21")) << text.toStdString();
  EXPECT_FALSE(text.contains(QChar(0)));
}

TEST_F(ClipboardTest, CopyLeavesTheCsvParametersAsTheyWere) {
  Fill3x3();
  CSVParams().Delimiter = ',';
  // A CSV write needs other values here, as BytesAllAtOnce shows: no detection and the index of
  // the active sheet. Finding true and 5 after the copy proves that they were put back.
  CSVParams().AutoDetectNumberFormat = true;
  CSVParams().SheetIndex = 5;
  sheet->SetSelection({{0, 0, 1, 1}, {2, 2, 2, 2}});
  source.CopyCellsToClipboard();
  EXPECT_EQ(CSVParams().Delimiter, ',');
  EXPECT_TRUE(CSVParams().AutoDetectNumberFormat);
  EXPECT_EQ(CSVParams().SheetIndex, 5);
  // The copy used the desktop's list separator regardless.
  EXPECT_TRUE(Clip()->data("CSV").startsWith("top,1"));
}

TEST_F(ClipboardTest, EmptyCellsOfferNoText) {
  Fill3x3();
  // Fill3x3 ends at row 2, column 2, so this range holds no cells at all. The copy still offers
  // CSV but no plain text.
  sheet->SetSelection({{4, 4, 6, 6}});
  sheet->SelectCell(4, 4);
  source.CopyCellsToClipboard();
  EXPECT_TRUE(Clip()->hasFormat("CSV"));
  EXPECT_FALSE(Clip()->hasText());
}

TEST_F(ClipboardTest, NothingSelectedLeavesTheClipboardAlone) {
  Offer({}, "keep me");
  // With no selection the copy must stop before it touches the clipboard, since even an empty mime
  // object would replace the text.
  sheet->SetSelection({});
  source.CopyCellsToClipboard();
  EXPECT_EQ(Clip()->text(), "keep me");
}

TEST_F(ClipboardTest, PasteTakesTheRichestFormatPresent) {
  // The two formats disagree on purpose: a 1 in the first cell means that CSV was read, a 9 that
  // the text was. The ";" must be recognised although the desktop's list separator is ",".
  Offer({{"CSV", "1;2\n3;4\n"}}, "9");
  EXPECT_TRUE(SpreadsheetFormatInClipboard());
  sheet->SetSelection({{5, 5, 5, 5}});
  sheet->SelectCell(5, 5);
  source.PasteCellsFromClipboard(coCopyCell);
  EXPECT_EQ(sheet->ReadAsNumberAt(5, 5), 1.0);
  EXPECT_EQ(sheet->ReadAsNumberAt(6, 6), 4.0);
}

TEST_F(ClipboardTest, PlainTextWithTabsPastesAsATable) {
  Offer({}, "1\t2\n3\t4\n");
  sheet->SetSelection({{0, 0, 0, 0}});
  sheet->SelectCell(0, 0);
  source.PasteCellsFromClipboard(coCopyCell);
  EXPECT_EQ(sheet->ReadAsNumberAt(0, 1), 2.0);
  EXPECT_EQ(sheet->ReadAsNumberAt(1, 0), 3.0);
  // Reading tabs needs another delimiter than the shared one may hold, and that must not remain
  // set after the paste.
  EXPECT_EQ(CSVParams().Delimiter, savedParams.Delimiter);
}

TEST_F(ClipboardTest, EmptyClipboardSaysSoAndChangesNothing) {
  EXPECT_FALSE(SpreadsheetFormatInClipboard());
  source.PasteCellsFromClipboard(coCopyCell);
  // Comparing the whole list also proves that the message came just once.
  EXPECT_EQ(errors, std::vector<std::string>{"No appropriate spreadsheet data in clipboard"});
  EXPECT_EQ(sheet->GetCellCount(), 0u);
}

TEST_F(ClipboardTest, CopyThenPasteElsewhereCarriesValues) {
  Fill3x3();
  sheet->SetSelection({{0, 0, 2, 2}});
  sheet->SelectCell(0, 0);
  source.CopyCellsToClipboard();
  // One selected cell is enough as a target: the block spreads from it, so the source cell at row
  // 2, column 2 lands at row 12, column 5.
  sheet->SetSelection({{10, 3, 10, 3}});
  sheet->SelectCell(10, 3);
  source.PasteCellsFromClipboard(coCopyCell);
  EXPECT_EQ(sheet->ReadAsTextAt(10, 3), "top");
  EXPECT_EQ(sheet->ReadAsNumberAt(12, 5), 22.0);
  // The pasted block is the selection now, its first cell active.
  ASSERT_EQ(1u, sheet->GetSelection().size());
  const TsCellRange pasted = sheet->GetSelection()[0];
  EXPECT_EQ((std::vector<uint32_t>{10, 3, 12, 5}),
            (std::vector<uint32_t>{pasted.Row1, pasted.Col1, pasted.Row2, pasted.Col2}));
  EXPECT_EQ(10u, sheet->ActiveCellRow());
  EXPECT_EQ(3u, sheet->ActiveCellCol());
}

TEST_F(ClipboardTest, ExcelClipboardFormatsPasteOnTheirOwn) {
  Fill3x3();
  const struct {
    // A target row for each format keeps the second paste from passing on cells left by the first.
    const char* Name;
    uint32_t Row;
  } cases[] = {{"Biff8", 20}, {"Biff5", 30}};
  for (const auto& c : cases) {
    sheet->SetSelection({{0, 0, 2, 2}});
    sheet->SelectCell(0, 0);
    source.CopyCellsToClipboard();
    // The bytes are taken out before Offer replaces the mime object. Offering them alone forces
    // the paste to read this format.
    const QByteArray bytes = Clip()->data(c.Name);
    ASSERT_FALSE(bytes.isEmpty()) << c.Name;
    Offer({{c.Name, bytes}}, nullptr);
    sheet->SetSelection({{c.Row, 4, c.Row, 4}});
    sheet->SelectCell(c.Row, 4);
    source.PasteCellsFromClipboard(coCopyCell);
    EXPECT_EQ(sheet->ReadAsTextAt(c.Row, 4), "top") << c.Name;
    EXPECT_EQ(sheet->ReadAsNumberAt(c.Row + 2, 6), 22.0) << c.Name;
  }
}

TEST_F(ClipboardTest, PasteRecalculatesOnce) {
  source.SetOptions(source.Options() + boAutoCalc);
  int calculations = 0;
  source.Workbook()->OnCalcWorkbook = [&](TsWorkbook*) { ++calculations; };
  Offer({{"CSV", "1;2;3\n4;5;6\n"}}, nullptr);
  sheet->SetSelection({{0, 0, 0, 0}});
  sheet->SelectCell(0, 0);
  source.PasteCellsFromClipboard(coCopyCell);
  EXPECT_EQ(sheet->ReadAsNumberAt(1, 2), 6.0);
  // Six cells are written, yet the workbook is calculated once for the whole block and not once
  // for each cell.
  EXPECT_EQ(calculations, 1);
}

TEST_F(ClipboardTest, CutRemovesTheCellsOnceTheClipboardHoldsThem) {
  Fill3x3();
  sheet->SetSelection({{0, 0, 1, 1}});
  sheet->SelectCell(0, 0);
  source.CutCellsToClipboard();
  EXPECT_TRUE(Clip()->data("CSV").startsWith("top,1"));
  // A null result means that the cell itself is gone, not merely blank. The CSV above still has
  // its values, so the copy does not depend on the cells in the sheet.
  EXPECT_EQ(sheet->FindCell(0, 0), nullptr);
  EXPECT_EQ(sheet->FindCell(1, 1), nullptr);
  EXPECT_NE(sheet->FindCell(2, 2), nullptr);
  EXPECT_EQ(sheet->GetSelectionCount(), 0);
}

// A paste into one cell writes the whole block from there: on a protected sheet every
// cell the block reaches must be unlocked, not only the one the paste starts at.
TEST_F(ClipboardTest, ProtectedSheetRefusesAPasteWhoseBlockReachesALockedCell) {
  Offer({{"CSV", "1;2\n3;4\n"}}, nullptr);
  sheet->Protect(true);
  const auto unlock = [&](uint32_t ARow, uint32_t ACol) {
    // An empty protection set unlocks the cell. Cells not treated this way stay locked, as the one
    // at row 6, column 6 does.
    sheet->WriteCellProtection(sheet->GetCell(ARow, ACol), TsCellProtections{});
  };
  unlock(5, 5);  // unlocked where the paste starts, locked where it spills
  for (uint32_t r = 10; r <= 11; ++r)
    for (uint32_t c = 0; c <= 1; ++c) unlock(r, c);  // a 2x2 block wholly unlocked

  sheet->SetSelection({{5, 5, 5, 5}});
  sheet->SelectCell(5, 5);
  source.PasteCellsFromClipboard(coCopyCell);
  // The refusal covers the whole block: the unlocked first cell stays empty too, and no cell is
  // created where the block would have spilled.
  EXPECT_EQ(sheet->ReadAsTextAt(5, 5), "");
  EXPECT_EQ(sheet->FindCell(6, 6), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], rsCellProtected);

  sheet->SetSelection({{10, 0, 10, 0}});
  sheet->SelectCell(10, 0);
  source.PasteCellsFromClipboard(coCopyCell);
  EXPECT_EQ(sheet->ReadAsNumberAt(11, 1), 4.0);
  // Still the one message from the first paste, so the second was accepted without complaint.
  EXPECT_EQ(errors.size(), 1u);

  // Cut of a locked cell leaves it and the clipboard as they were.
  sheet->WriteNumber(20, 0, 7);
  sheet->SetSelection({{20, 0, 20, 0}});
  sheet->SelectCell(20, 0);
  source.CutCellsToClipboard();
  EXPECT_EQ(sheet->ReadAsNumberAt(20, 0), 7.0);
  // These are the bytes offered at the start, so the refused cut never reached the clipboard.
  EXPECT_EQ(Clip()->data("CSV"), QByteArray("1;2\n3;4\n"));
  EXPECT_EQ(errors.size(), 2u);
}

// Values, a formula with a relative and an absolute reference, a format, a merge, a comment and a link.
void FillRich(TsWorksheet& ASheet) {
  ASheet.WriteTextAt(0, 0, "top");
  ASheet.WriteNumber(0, 1, 2.5);
  ASheet.WriteNumber(1, 0, 7);
  // The relative A2 must shift with a paste while $B$1 must stay, so a single formula covers both
  // kinds of reference.
  ASheet.WriteFormulaAt(1, 1, "A2*2+$B$1");
  ASheet.WriteFontStyle(ASheet.GetCell(0, 1), TsFontStyles{fssBold});
  ASheet.WriteTextAt(2, 0, "wide");
  ASheet.MergeCells(2, 0, 2, 1);
  ASheet.WriteComment(ASheet.GetCell(1, 0), "note", "me");
  ASheet.WriteHyperlink(ASheet.GetCell(0, 0), "https://example.org", "");
  ASheet.SetSelection({{0, 0, 2, 1}});
  ASheet.SelectCell(0, 0);
}

// The bytes a copy wrote into every format when it wrote them all at once.
QByteArray BytesAllAtOnce(TsWorkbook& ABook, const TsClipFormat& AFormat) {
  const TValueScope<TsCSVParams> saved(CSVParams());
  // CSV is the format that depends on shared parameters. The sheet index matters when the active
  // sheet is not the first one, as in the test below.
  if (AFormat.Format == sfCSV) {
    CSVParams().Delimiter = DesktopListSeparator();
    CSVParams().AutoDetectNumberFormat = false;
    CSVParams().SheetIndex = ABook.GetWorksheetIndex(ABook.ActiveWorksheet());
  }
  TMemoryStream stream;
  ABook.CopyToClipboardStream(&stream, AFormat.Format, AFormat.Params);
  // The explicit size keeps zero bytes inside the binary formats. Trailing zeros are then cut from
  // CSV alone, because the offered CSV does not end in one; elsewhere they may be part of the
  // data.
  QByteArray bytes(reinterpret_cast<const char*>(stream.Memory()), qsizetype(stream.GetSize()));
  while (AFormat.Format == sfCSV && bytes.endsWith('\0')) bytes.chop(1);
  return bytes;
}

TEST_F(ClipboardTest, EachFormatIsWrittenWhenAskedForWithTheBytesOfACopyThatWroteThemAll) {
  // On a second sheet, so that the copy's sheet is not the workbook's first.
  sheet = source.Workbook()->AddWorksheet("Data");
  // BytesAllAtOnce writes the active worksheet, so the new sheet has to be the active one for the
  // two results to be comparable.
  source.SelectWorksheet(sheet);
  FillRich(*sheet);
  source.CopyCellsToClipboard();
  const auto* mime = dynamic_cast<const TsCellsMimeData*>(Clip());
  ASSERT_NE(mime, nullptr);
  // Copying renders nothing yet; a format's bytes are produced when they are first asked for.
  EXPECT_EQ(mime->RenderedCount(), 0);
  int32_t asked = 0;
  for (const TsClipFormat& f : ClipFormats()) {
    if (!FormatRegistry().GetWriterClass(f.Format)) continue;
    const QByteArray bytes = mime->data(f.Name);
    // The count rises by exactly one per request, so asking for one format does not render the
    // others.
    EXPECT_EQ(mime->RenderedCount(), ++asked) << f.Name;
    EXPECT_FALSE(bytes.isEmpty()) << f.Name;
    EXPECT_EQ(bytes, BytesAllAtOnce(*source.Workbook(), f)) << f.Name;
  }
  EXPECT_EQ(mime->text().toStdString(), ShownValuesAsText(*sheet, sheet->GetSelection()));
}

// A paste of each kind from a copy of this program equals the paste of the same copy read back
// from the clipboard's richest format.
TEST_F(ClipboardTest, APasteWithinTheProgramEqualsThePasteThroughTheClipboard) {
  for (const TsCopyOperation operation : {coCopyCell, coCopyValue, coCopyFormula, coCopyFormat}) {
    std::string printed[2];
    for (const bool own : {true, false}) {
      // A new source for each run gives both ways the same starting sheet, untouched by the paste
      // before.
      TsWorkbookSource target;
      TsWorksheet* sheet2 = target.Worksheet();
      FillRich(*sheet2);
      target.CopyCellsToClipboard();
      // The Biff8 bytes are fetched before Offer replaces the program's own mime object; after
      // that the paste has only those bytes to read.
      if (!own) Offer({{"Biff8", Clip()->data("Biff8")}}, nullptr);
      sheet2->SetSelection({{5, 2, 5, 2}});
      sheet2->SelectCell(5, 2);
      target.PasteCellsFromClipboard(operation);
      printed[own] = celvane::testing::PrintSheet(*sheet2);
    }
    // The comment is pasted both ways (the Excel format keeps comments as notes).
    if (operation == coCopyCell) {
      // The paste moves cells by five rows and two columns, so the comment of A2 arrives in C7.
      // The search starts at "C7 " because the original comment in A2 would match otherwise.
      EXPECT_NE(printed[1].find(" comment 'note'", printed[1].find("C7 ")), std::string::npos) << printed[1];
      EXPECT_NE(printed[1].find("D7 [0] '' =C7*2+$B$1"), std::string::npos) << printed[1];
    }
    EXPECT_EQ(printed[1], printed[0]) << int(operation);
  }
}

TEST_F(ClipboardTest, AnEditAfterTheCopyChangesNeitherThePasteNorTheFormats) {
  Fill3x3();
  sheet->SetSelection({{0, 0, 1, 1}});
  sheet->SelectCell(0, 0);
  source.CopyCellsToClipboard();
  sheet->WriteTextAt(0, 0, "changed");
  sheet->WriteNumber(1, 1, 99);
  // The CSV is first requested after the edits. Rendering from the live sheet would give "changed"
  // and 99 here instead of "top" and 11.
  EXPECT_TRUE(Clip()->data("CSV").startsWith("top,1\n10,11"));
  sheet->SetSelection({{5, 5, 5, 5}});
  sheet->SelectCell(5, 5);
  source.PasteCellsFromClipboard(coCopyCell);
  EXPECT_EQ(sheet->ReadAsTextAt(5, 5), "top");
  EXPECT_EQ(sheet->ReadAsNumberAt(6, 6), 11.0);
  // A cut: the cells go from the sheet, the copy still holds them.
  sheet->SetSelection({{5, 5, 6, 6}});
  sheet->SelectCell(5, 5);
  source.CutCellsToClipboard();
  EXPECT_EQ(sheet->FindCell(5, 5), nullptr);
  sheet->SetSelection({{8, 0, 8, 0}});
  sheet->SelectCell(8, 0);
  source.PasteCellsFromClipboard(coCopyCell);
  EXPECT_EQ(sheet->ReadAsTextAt(8, 0), "top");
}

// Other programs read the clipboard after this one ends or its workbook closes.
TEST_F(ClipboardTest, TheCopyOutlivesItsWorkbookAndIsWrittenWholeAtTheEnd) {
  Fill3x3();
  sheet->SetSelection({{0, 0, 0, 1}});
  sheet->SelectCell(0, 0);
  source.CopyCellsToClipboard();
  // The sheet pointer from SetUp belongs to the replaced workbook, so it is fetched again before
  // the paste below.
  source.CreateNewWorkbook();
  auto* mime = dynamic_cast<TsCellsMimeData*>(const_cast<QMimeData*>(Clip()));
  ASSERT_NE(mime, nullptr);
  mime->RenderAll();
  // Once all formats are written the mime object lets go of the copied cells, and from then on the
  // stored bytes serve every reader.
  EXPECT_EQ(mime->Clip(), nullptr);
  EXPECT_EQ(mime->RenderedCount(), mime->formats().size());
  EXPECT_EQ(Clip()->text(), "top\t1");
  EXPECT_TRUE(Clip()->data("CSV").startsWith("top,1"));
  // Without its cells the paste reads the richest format.
  sheet = source.Worksheet();
  sheet->SetSelection({{0, 0, 0, 0}});
  sheet->SelectCell(0, 0);
  source.PasteCellsFromClipboard(coCopyCell);
  EXPECT_EQ(sheet->ReadAsNumberAt(0, 1), 1.0);
}

}  // namespace
}  // namespace celvane
