/*
 * Tests how cell formats, number formats and fonts are stored, shared and changed. A cell carries
 * only an index into the workbook's format list, where index 0 is the default format. The list
 * hands out the existing index when an equal record is added, so a sheet writer that changes one
 * attribute of a cell ends with either a found or a newly added index. The tests go from the bare
 * list to the workbook and then to the worksheet, whose fixture also counts the change events.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "tests/support/CellValues.h"

namespace celvane {
namespace {

// Returns the text of an ERoDadovedirad, or a marker when the action raises nothing, so a missing
// exception shows up as a text mismatch. Other exception types pass through and fail the test.
std::string MessageOf(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const ERoDadovedirad& e) {
    return e.what();
  }
  return "(nothing raised)";
}

TsCellFormat DefaultFormat() {
  TsCellFormat fmt;
  InitFormatRecord(fmt);
  return fmt;
}

// ---------------------------------------------------------------- the list

struct TEqualityCase {
  const char* What;
  // Applied to a copy of the base format that is already in the list.
  std::function<void(TsCellFormat&)> Change;
  // Tells whether the list must take the changed copy for the base format, and so return index 0
  // instead of -1 from the search.
  bool Equal;
};

// Name and ID do not count, and fields such as alignment, font or background count only while
// their flag is set. The base has flags for font and horizontal alignment, so a new VertAlignment
// keeps it equal while a new HorAlignment does not. The flag set itself, the border styles and the
// protection count without any flag.
TEST(CellFormatList, EqualityFollowsTheFlags) {
  const std::vector<TEqualityCase> cases = {
      {"name", [](TsCellFormat& f) { f.Name = "other"; }, true},
      {"ID", [](TsCellFormat& f) { f.ID = 42; }, true},
      {"unflagged alignment", [](TsCellFormat& f) { f.VertAlignment = vaBottom; }, true},
      {"unflagged background", [](TsCellFormat& f) { f.Background.BgColor = 0x123456; }, true},
      {"unflagged number format text", [](TsCellFormat& f) { f.NumberFormatStr = "0.00"; }, true},
      {"flagged alignment", [](TsCellFormat& f) { f.HorAlignment = haRight; }, false},
      {"flagged font", [](TsCellFormat& f) { f.FontIndex = 3; }, false},
      {"one more flag", [](TsCellFormat& f) { f.UsedFormattingFields.Include(uffWordWrap); }, false},
      {"style of a border not in the set", [](TsCellFormat& f) { f.BorderStyles[cbWest].Color = 0xFF; },
       false},
      {"protection without its flag", [](TsCellFormat& f) { f.Protection = {}; }, false},
  };
  for (const TEqualityCase& c : cases) {
    // A new list for each case keeps a format added by an earlier case from being found.
    TsCellFormatList list(false);
    TsCellFormat base = DefaultFormat();
    base.FontIndex = 2;
    base.HorAlignment = haCenter;
    base.UsedFormattingFields = {uffFont, uffHorAlign};
    ASSERT_EQ(list.Add(base), 0);
    TsCellFormat other = base;
    c.Change(other);
    EXPECT_EQ(list.FindIndexOfFormat(other), c.Equal ? 0 : -1) << c.What;
    // Without duplicates, Add returns the index of an equal record and appends only a different
    // one, which then gets index 1.
    EXPECT_EQ(list.Add(other), c.Equal ? 0 : 1) << c.What;
  }
}

// Any one of the three differences is enough to separate two records. The text is compared
// exactly, so a trailing space makes another format.
TEST(CellFormatList, FlaggedNumberFormatComparesIndexKindAndText) {
  TsCellFormatList list(false);
  TsCellFormat a = DefaultFormat();
  a.UsedFormattingFields = {uffNumberFormat};
  a.NumberFormatIndex = 1;
  a.NumberFormat = nfFixed;
  a.NumberFormatStr = "0.00";
  list.Add(a);
  for (auto change : std::vector<std::function<void(TsCellFormat&)>>{
           [](TsCellFormat& f) { f.NumberFormatIndex = 2; }, [](TsCellFormat& f) { f.NumberFormat = nfExp; },
           [](TsCellFormat& f) { f.NumberFormatStr = "0.00 "; }}) {
    TsCellFormat b = a;
    change(b);
    EXPECT_EQ(list.FindIndexOfFormat(b), -1);
  }
  EXPECT_EQ(list.FindIndexOfFormat(a), 0);
}

// With duplicates allowed, Add appends without looking for an equal record. The two records differ
// only in name and ID, so they are equal as formats but can still be told apart by
// FindIndexOfName, which minds case, and FindIndexOfID.
TEST(CellFormatList, DuplicatesAllowedAppendsEveryRecordWithItsStrings) {
  TsCellFormatList list(true);
  TsCellFormat fmt = DefaultFormat();
  fmt.Name = "Heading";
  fmt.ID = 9;
  EXPECT_EQ(list.Add(fmt), 0);
  fmt.Name = "heading";
  fmt.ID = 10;
  EXPECT_EQ(list.Add(fmt), 1);
  EXPECT_EQ(list.Count(), 2);
  // The first equal one, in list order.
  EXPECT_EQ(list.FindIndexOfFormat(fmt), 0);
  EXPECT_EQ(list.FindIndexOfName("heading"), 1);
  EXPECT_EQ(list.FindIndexOfName("HEADING"), -1);
  EXPECT_EQ(list.FindIndexOfID(9), 0);
  EXPECT_EQ(list.FindIndexOfID(11), -1);
  EXPECT_EQ(list.GetItem(1)->Name, "heading");
  EXPECT_THROW(list.GetItem(2), Exception);
}

// Thousands of formats as a reader adds them: every one is found at its own
// index, also after a deletion in the middle has moved the later ones down.
TEST(CellFormatList, ManyDistinctFormatsAreFoundAfterDeletes) {
  constexpr int32_t kCount = 3000;
  // The colour is the number itself, which makes the records distinct; the font only cycles
  // through 0 to 4.
  auto formatOf = [](int32_t i) {
    TsCellFormat f = DefaultFormat();
    f.SetBackgroundColor(static_cast<TsColor>(i));
    f.SetFont(i % 5);
    return f;
  };
  TsCellFormatList list(false);
  for (int32_t i = 0; i < kCount; ++i) ASSERT_EQ(list.Add(formatOf(i)), i);
  for (int32_t i = 0; i < kCount; ++i) ASSERT_EQ(list.FindIndexOfFormat(formatOf(i)), i);
  // The records after 1000 move down by one: 1001 is then found at 1000, and the last one, 2999,
  // at 2998.
  list.Delete(1000);
  EXPECT_EQ(list.FindIndexOfFormat(formatOf(1000)), -1);
  EXPECT_EQ(list.FindIndexOfFormat(formatOf(999)), 999);
  EXPECT_EQ(list.FindIndexOfFormat(formatOf(1001)), 1000);
  EXPECT_EQ(list.FindIndexOfFormat(formatOf(kCount - 1)), kCount - 2);
  // Now 2998 records are left, so the deleted format 1000 comes back at index 2998, which is
  // kCount - 2, and not at its old place.
  list.Delete(list.Count() - 1);
  EXPECT_EQ(list.FindIndexOfFormat(formatOf(kCount - 1)), -1);
  EXPECT_EQ(list.Add(formatOf(1000)), kCount - 2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // After Clear, a search must not return an index from before. Format 5 is gone and gets index 0
  // when added again.
  EXPECT_EQ(list.FindIndexOfFormat(formatOf(5)), -1);
  EXPECT_EQ(list.Add(formatOf(5)), 0);
}

// ---------------------------------------------------------------- workbook

TEST(WorkbookCellFormats, RemoveAllKeepsOrDropsTheDefault) {
  TsWorkbook book;
  TsCellFormat fmt = DefaultFormat();
  fmt.SetFont(3);
  // The default format already holds index 0, so the first added one gets 1.
  EXPECT_EQ(book.AddCellFormat(fmt), 1);
  // True keeps the default format, which leaves a count of 1, and the next added format gets index
  // 1 again.
  book.RemoveAllCellFormats(true);
  EXPECT_EQ(book.GetNumCellFormats(), 1);
  EXPECT_EQ(book.CellFormatList().FindIndexOfFormat(fmt), -1);
  EXPECT_EQ(book.AddCellFormat(fmt), 1);
  EXPECT_EQ(book.GetCellFormat(1).FontIndex, 3);
  EXPECT_THROW(book.GetCellFormat(2), Exception);
}

// The parts of the description come in a fixed order that does not depend on the order in which
// the test sets them. Borders are an example: south is named before north here, yet the text says
// top+bottom.
TEST(WorkbookCellFormats, DescriptionText) {
  TsWorkbook book;
  EXPECT_EQ(book.GetCellFormatAsString(0), "General");
  TsCellFormat fmt = DefaultFormat();
  fmt.SetFont(2);
  // The low byte of a colour is red, so 0x0000FF, the pattern colour, reads as red and 0xFF0000,
  // the background, as blue.
  fmt.SetBackground(fsGray50, 0x0000FF, 0xFF0000);
  fmt.HorAlignment = haCenter;
  fmt.VertAlignment = vaTop;
  fmt.Border = {cbSouth, cbNorth, cbDiagDown};
  fmt.BiDiMode = bdRTL;
  fmt.UsedFormattingFields +=
      TsUsedFormattingFields{uffHorAlign, uffVertAlign, uffWordWrap, uffBorder, uffBiDi};
  fmt.UsedFormattingFields.Include(uffNumberFormat);
  // Only the index and its flag are set here, not the kind. The word Percentage in the text comes
  // from the workbook's number format at this index.
  fmt.NumberFormatIndex = book.AddNumberFormat("0.00%");
  const int32_t index = book.AddCellFormat(fmt);
  EXPECT_EQ(book.GetCellFormatAsString(index),
            "Font2; Bg blue; Fg red; Pattern 50% gray; Horizontal centered; Vertical top; Word-wrap; "
            "Percentage (0.00%); Borders top+bottom+diagonal down; right to left");
  // Out of range is format 0.
  EXPECT_EQ(book.GetCellFormatAsString(99), "General");
}

// A format of more sections than the formats define keeps the first four and says so once, with the
// start of its text alone.
TEST(WorkbookNumberFormats, AFormatOfMoreThanFourSectionsIsNotedOnce) {
  TsWorkbook book;
  std::string many;
  for (int i = 0; i < 30; ++i) many += "0.0;";
  const int32_t index = book.AddNumberFormat(many);
  // Adding the long text again finds the same format and adds no second message.
  EXPECT_EQ(book.AddNumberFormat(many), index);
  // The text is shortened to four sections before it is compared, so the short form leads to the
  // same index. The message quotes the first 40 characters, ten sections of "0.0;", followed by
  // dots.
  EXPECT_EQ(book.AddNumberFormat("0.0;0.0;0.0;0.0"), index);
  EXPECT_EQ(book.GetNumberFormat(index)->GetNumFormatStr(), "0.0;0.0;0.0;0.0");
  EXPECT_EQ(book.GetErrorMsg(),
            "The number format \"0.0;0.0;0.0;0.0;0.0;0.0;0.0;0.0;0.0;0.0;...\" has more than four sections; "
            "the sections after the fourth are ignored.");
}

TEST(WorkbookFonts, FindFontComparesNameWithoutCaseAndSizeWithinATolerance) {
  TsWorkbook book;
  const int32_t courier = book.AddFont("Courier New", 12.001f, {fssBold}, 0x00FF00);
  struct TCase {
    const char* Name;
    float Size;
    int32_t Expected;
  } cases[] = {
      {"courier NEW", 12.001f, courier},  {"Courier New", 12.0015f, courier},
      {"Courier New", 12.0001f, courier}, {"Courier New", 12.0025f, -1},
      {"Courier New", 11.999f, -1},       {"Courier", 12.001f, -1},
  };
  // The stored size is 12.001. Differences of 0.0005 and 0.0009 still match, while 0.0015 and
  // 0.002 do not. The name has to match in full, apart from case.
  for (const TCase& c : cases)
    EXPECT_EQ(book.FindFont(c.Name, c.Size, {fssBold}, 0x00FF00), c.Expected) << c.Name << " " << c.Size;
  // Colour, position and style have no tolerance: a colour that is off by one finds nothing.
  EXPECT_EQ(book.FindFont("Courier New", 12.001f, {fssBold}, 0x00FF01), -1);
  EXPECT_EQ(book.FindFont("Courier New", 12.001f, {fssBold}, 0x00FF00, fpSubscript), -1);
  EXPECT_EQ(book.FindFont("Courier New", 12.001f, {fssBold, fssItalic}, 0x00FF00), -1);
  // The built-in fonts are found like any other.
  EXPECT_EQ(book.FindFont("ARIAL", 10, {fssUnderline}, 0xFF0000), 1);
}

TEST(WorkbookFonts, FindFontGivesTheFirstEqualFontAfterInPlaceChanges) {
  TsWorkbook book;
  const int32_t late = book.AddFont("Courier", 11, {}, 0);
  EXPECT_EQ(book.FindFont("Courier", 11, {}, 0), late);
  // Font 2 now equals the one added before. The search gives the lowest index, so its result moves
  // from late to 2, and the bold Arial that was there can no longer be found.
  book.ReplaceFont(2, "courier", 11, {}, 0);
  EXPECT_EQ(book.FindFont("Courier", 11, {}, 0), 2);
  EXPECT_EQ(book.FindFont("Arial", 10, {fssBold}, 0), -1);
  // Past the built-in fonts ReplaceFont does nothing.
  book.ReplaceFont(late, "Times", 8, {}, 0);
  EXPECT_EQ(book.GetFont(late)->FontName, "Courier");
  EXPECT_EQ(book.FindFont("Times", 8, {}, 0), -1);

  // This sets name and size of the built-in fonts again, including font 2, which had been
  // replaced. Courier is therefore found at its later index once more.
  book.SetDefaultFont("Arial", 12);
  EXPECT_EQ(book.FindFont("Arial", 10, {}, 0), -1);
  EXPECT_EQ(book.FindFont("Arial", 12, {}, 0), 0);
  EXPECT_EQ(book.FindFont("Arial", 12, {fssUnderline}, 0xFF0000), 1);
  EXPECT_EQ(book.FindFont("Arial", 12, {fssItalic}, 0), 3);
  EXPECT_EQ(book.FindFont("Courier", 11, {}, 0), late);
  // The built-in fonts go as well, so even the default font is not found until SetDefaultFont
  // makes a new font 0.
  book.RemoveAllFonts();
  EXPECT_EQ(book.GetFontCount(), 0);
  EXPECT_EQ(book.BuiltinFontCount(), 0);
  EXPECT_EQ(book.FindFont("Arial", 12, {}, 0), -1);
  book.SetDefaultFont("Tahoma", 9);
  EXPECT_EQ(book.FindFont("tahoma", 9, {}, 0), 0);
}

TEST(WorkbookFonts, SetDefaultFontLeavesFontFourAndTheHyperlinkLook) {
  TsWorkbook book;
  // The built-in fonts take indexes 0 to 3, so this one becomes font 4, the first that
  // SetDefaultFont does not touch.
  book.AddFont("Courier", 8, {}, 0);
  book.SetDefaultFont("Verdana", 12);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(book.GetFont(i)->FontName, "Verdana") << i;
    EXPECT_EQ(book.GetFont(i)->Size, 12.0f) << i;
  }
  // Only name and size follow the new default. Underline and blue stay, as they make the font a
  // hyperlink font.
  EXPECT_EQ(book.GetHyperlinkFont()->Style, TsFontStyles{fssUnderline});
  EXPECT_EQ(book.GetHyperlinkFont()->Color, 0xFF0000u);
  EXPECT_EQ(book.GetFont(4)->FontName, "Courier");
  // InitFonts drops the added font and builds the four standard ones anew from the current
  // default, Verdana, and not from the font a new workbook starts with.
  book.InitFonts();
  ASSERT_EQ(book.GetFontCount(), 4);
  EXPECT_EQ(book.GetFont(2)->FontName, "Verdana");
  EXPECT_EQ(book.GetFont(2)->Style, TsFontStyles{fssBold});
  EXPECT_EQ(book.GetFontAsString(99), "");
}

// Nil entries are passed over but still count as places, so the font after one is found at index
// 1. The search takes both a list that owns its fonts and one of plain pointers.
TEST(WorkbookFonts, FindFontInListSkipsNilEntries) {
  std::vector<std::unique_ptr<TsFont>> owned;
  owned.push_back(nullptr);
  owned.push_back(std::make_unique<TsFont>("Arial", 10, TsFontStyles{}, 0));
  EXPECT_EQ(FindFontInList(owned, "arial", 10.0005f, {}, 0, fpNormal), 1);
  EXPECT_EQ(FindFontInList(owned, "arial", 10, {}, 0, fpSuperscript), -1);
  // The plain list only borrows the font, so owned has to live longer.
  TsFontArray plain{nullptr, owned[1].get()};
  EXPECT_EQ(FindFontInList(plain, "ARIAL", 10, {}, 0, fpNormal), 1);
}

// ---------------------------------------------------------------- worksheet

class CellFormatSheet : public ::testing::Test {
 protected:
  CellFormatSheet() {
    // The date settings are fixed here so that the expected date texts do not depend on the
    // defaults.
    book.FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    book.FormatSettings().DateSeparator = '/';
    sheet = book.AddWorksheet("Sheet1");
    sheet->OnChangeCell = [this](TsWorksheet*, uint32_t, uint32_t) { ++cellEvents; };
    sheet->OnChangeFont = [this](TsWorksheet*, uint32_t, uint32_t) { ++fontEvents; };
  }
  PCell Number(uint32_t ARow, uint32_t ACol, double AValue) {
    return testing::PutNumber(sheet, ARow, ACol, AValue);
  }
  PCell Text(uint32_t ARow, uint32_t ACol, const std::string& AText) {
    return testing::PutText(sheet, ARow, ACol, AText);
  }
  // Gives the stored record itself, not a copy. Unlike the sheet's readers, it lets a test see
  // fields whose flag is not set.
  const TsCellFormat& FormatOf(const TCell* ACell) const {
    return *book.GetPointerToCellFormat(ACell->FormatIndex);
  }

  TsWorkbook book;
  TsWorksheet* sheet = nullptr;
  // Counts from the creation of the sheet and is never reset, so a test either knows the total or
  // notes the value beforehand.
  int cellEvents = 0;
  int fontEvents = 0;
};

TEST_F(CellFormatSheet, BoldOnTwoCellsSharesOneNewFormat) {
  PCell a = Number(0, 0, 1);
  PCell b = Number(5, 3, 2);
  // The counts are taken before the first style change, so the checks below measure only what the
  // two writes add: no font and a single format.
  const int32_t formats = book.GetNumCellFormats();
  const int32_t fonts = book.GetFontCount();
  const int32_t fa = sheet->WriteFontStyle(a, {fssBold});
  const int32_t fb = sheet->WriteFontStyle(b, {fssBold});
  EXPECT_EQ(fa, 2);  // the built-in bold font
  EXPECT_EQ(fb, fa);
  EXPECT_EQ(book.GetFontCount(), fonts);
  EXPECT_EQ(book.GetNumCellFormats(), formats + 1);
  EXPECT_EQ(a->FormatIndex, b->FormatIndex);
  EXPECT_NE(a->FormatIndex, 0);
  // The second write raises its event too, although it found both font and format ready.
  EXPECT_EQ(fontEvents, 2);
  EXPECT_EQ(sheet->WriteFontStyle(nullptr, {fssBold}), -1);
}

// A style change keeps name, size and colour but sets the position back to normal. The result is
// therefore a different font from the subscript one, even though only the style was asked for.
TEST_F(CellFormatSheet, WriteFontStyleDropsSubscript) {
  PCell cell = Number(0, 0, 1);
  const int32_t sub = sheet->WriteFont(cell, "Calibri", 11, {}, 0x0000FF, fpSubscript);
  EXPECT_EQ(sheet->ReadCellFontIndex(cell), sub);
  const int32_t italic = sheet->WriteFontStyle(cell, {fssItalic});
  const TsFont* font = book.GetFont(italic);
  EXPECT_NE(italic, sub);
  EXPECT_EQ(font->Position, fpNormal);
  EXPECT_EQ(font->FontName, "Calibri");
  EXPECT_EQ(font->Color, 0x0000FFu);
  EXPECT_EQ(font->Style, TsFontStyles{fssItalic});
  EXPECT_EQ(sheet->ReadCellFont(cell), font);
  // The same font again is found, not added.
  const int32_t count = book.GetFontCount();
  EXPECT_EQ(sheet->WriteFont(Number(1, 0, 0), "calibri", 11, {fssItalic}, 0x0000FF), italic);
  EXPECT_EQ(book.GetFontCount(), count);
  // The cell at 7,7 comes into being with this call. It starts from the default font, so bold is
  // the built-in font 2.
  EXPECT_EQ(sheet->WriteFontStyleAt(7, 7, {fssBold}), 2);
  EXPECT_EQ(sheet->ReadCellFontIndex(sheet->FindCell(7, 7)), 2);
}

TEST_F(CellFormatSheet, ReadersOfANilCellGiveTheDefaults) {
  EXPECT_EQ(sheet->ReadUsedFormatting(nullptr), TsUsedFormattingFields{});
  EXPECT_EQ(sheet->ReadBackgroundColor(nullptr), scTransparent);
  EXPECT_EQ(sheet->ReadFormatBackgroundColor(-1), scTransparent);
  EXPECT_EQ(sheet->ReadBiDiMode(nullptr), bdDefault);
  EXPECT_EQ(sheet->ReadCellBorders(nullptr), TsCellBorders{});
  EXPECT_EQ(sheet->ReadCellBorderStyle(nullptr, cbEast).LineStyle, lsThin);
  EXPECT_EQ(sheet->ReadCellBorderStyle(nullptr, cbEast).Color, 0u);
  // The default for protection is a locked cell, not an empty set.
  EXPECT_EQ(sheet->ReadCellProtection(nullptr), TsCellProtections{cpLockCell});
  EXPECT_EQ(sheet->ReadHorAlignment(nullptr), haDefault);
  EXPECT_EQ(sheet->ReadVertAlignment(nullptr), vaDefault);
  EXPECT_EQ(sheet->ReadTextRotation(nullptr), trHorizontal);
  EXPECT_FALSE(sheet->ReadWordwrap(nullptr));
  // Readers fall back to font 0 for a nil cell, whereas the font writers return -1.
  EXPECT_EQ(sheet->ReadCellFontIndex(nullptr), 0);
  EXPECT_EQ(sheet->ReadCellFont(nullptr), book.GetDefaultFont());
  // The outputs start with other values, which proves that the reader overwrites them. The
  // decimals and symbol below work the same way, even where the call returns false.
  TsNumberFormat kind = nfFixed;
  std::string text = "x";
  sheet->ReadNumFormat(nullptr, kind, text);
  EXPECT_EQ(kind, nfGeneral);
  EXPECT_EQ(text, "");
  uint8_t decimals = 9;
  std::string symbol = "x";
  EXPECT_FALSE(sheet->GetNumberFormatAttributes(nullptr, decimals, symbol));
  EXPECT_EQ(decimals, 0);
  EXPECT_EQ(symbol, "");
  // Writers ignore a nil cell.
  sheet->WriteHorAlignment(nullptr, haCenter);
  EXPECT_EQ(sheet->WriteFont(nullptr, "Arial", 10, {}, 0), -1);
  EXPECT_EQ(cellEvents + fontEvents, 0);
}

TEST_F(CellFormatSheet, FlagRulesOfTheAttributeWriters) {
  PCell cell = Number(0, 0, 1);
  sheet->WriteHorAlignment(cell, haRight);
  sheet->WriteVertAlignment(cell, vaCenter);
  sheet->WriteBorders(cell, {cbNorth, cbEast});
  sheet->WriteWordwrap(cell, true);
  sheet->WriteCellProtection(cell, {cpLockCell, cpHideFormulas});
  EXPECT_EQ(sheet->ReadUsedFormatting(cell),
            (TsUsedFormattingFields{uffHorAlign, uffVertAlign, uffBorder, uffWordWrap, uffProtection}));
  EXPECT_EQ(sheet->ReadHorAlignment(cell), haRight);
  EXPECT_EQ(sheet->ReadVertAlignment(cell), vaCenter);
  EXPECT_EQ(sheet->ReadCellBorders(cell), (TsCellBorders{cbNorth, cbEast}));
  EXPECT_TRUE(sheet->ReadWordwrap(cell));
  EXPECT_EQ(sheet->ReadCellProtection(cell), (TsCellProtections{cpLockCell, cpHideFormulas}));
  EXPECT_EQ(cellEvents, 5);

  // Writing the default value of an attribute takes its flag away again. Once the last flag is
  // gone, the record equals the default format and the cell returns to index 0.
  sheet->WriteHorAlignment(cell, haDefault);
  sheet->WriteVertAlignment(cell, vaDefault);
  sheet->WriteBorders(cell, {});
  sheet->WriteWordwrap(cell, false);
  sheet->WriteCellProtection(cell, {cpLockCell});
  EXPECT_EQ(sheet->ReadUsedFormatting(cell), TsUsedFormattingFields{});
  // Everything is back to the default format.
  EXPECT_EQ(cell->FormatIndex, 0);

  // Protection counts without its flag: an unlocked cell is not the default.
  sheet->WriteCellProtection(cell, {});
  // The empty set differs from the default of a locked cell, so it sets the flag, where writing
  // cpLockCell alone had cleared it.
  EXPECT_TRUE(sheet->ReadUsedFormatting(cell).Contains(uffProtection));
  EXPECT_EQ(sheet->ReadCellProtection(cell), TsCellProtections{});

  // Rotation keeps its flag even when horizontal, and reports a font change.
  const int before = cellEvents;
  sheet->WriteTextRotation(cell, trHorizontal);
  EXPECT_TRUE(sheet->ReadUsedFormatting(cell).Contains(uffTextRotation));
  sheet->WriteTextRotation(cell, rtStacked);
  EXPECT_EQ(sheet->ReadTextRotation(cell), rtStacked);
  EXPECT_EQ(cellEvents, before);
  // The two rotation writes account for both font events, while the number of cell events stays as
  // it was.
  EXPECT_EQ(fontEvents, 2);
}

TEST_F(CellFormatSheet, BackgroundColours) {
  PCell cell = Number(0, 0, 1);
  sheet->WriteBackgroundColor(cell, 0x00FF00);
  EXPECT_EQ(sheet->ReadBackgroundColor(cell), 0x00FF00u);
  // Kept for ChangeBackground further down, which works on a format index and needs no cell.
  const int32_t solid = cell->FormatIndex;
  // Without its flag the old fill is an unflagged field: the cell shares the default format.
  sheet->WriteBackgroundColor(cell, scTransparent);
  EXPECT_EQ(cell->FormatIndex, 0);
  EXPECT_EQ(sheet->ReadBackgroundColor(cell), scTransparent);
  // With another attribute there is no equal format, and the new record keeps the colours.
  sheet->WriteBackgroundColor(cell, 0x00FF00);
  sheet->WriteFontStyle(cell, {fssBold});
  sheet->WriteBackgroundColor(cell, scTransparent);
  EXPECT_EQ(sheet->ReadUsedFormatting(cell), TsUsedFormattingFields{uffFont});
  // The record still describes a solid green fill, but without the background flag it has no
  // effect, and ReadBackgroundColor gives scTransparent. Code that looks at the record directly
  // has to check the flag first.
  EXPECT_EQ(FormatOf(cell).Background.Style, fsSolidFill);
  EXPECT_EQ(FormatOf(cell).Background.FgColor, 0x00FF00u);
  EXPECT_EQ(FormatOf(cell).Background.BgColor, 0x00FF00u);
  EXPECT_EQ(sheet->ReadBackgroundColor(cell), scTransparent);

  // A patterned fill shows its background colour; a solid fill without a pattern colour takes the other one.
  sheet->WriteBackground(cell, fsGray25, 0x0000FF, 0xFFFF00);
  EXPECT_EQ(sheet->ReadBackgroundColor(cell), 0xFFFF00u);
  // The pattern colour is transparent, so the solid fill takes 0x123456 as its FgColor. BgColor
  // keeps the green that the format at solid already had.
  const int32_t other = sheet->ChangeBackground(solid, fsSolidFill, scTransparent, 0x123456);
  const TsCellFormat& f = *book.GetPointerToCellFormat(other);
  EXPECT_EQ(f.Background.FgColor, 0x123456u);
  EXPECT_EQ(f.Background.BgColor, 0x00FF00u);
  EXPECT_EQ(sheet->ReadFormatBackgroundColor(other), 0x123456u);
  // Asking for the colours the format already has gives back the same index.
  EXPECT_EQ(sheet->ChangeBackground(solid, fsSolidFill, 0x00FF00, 0x00FF00), solid);

  PCell at = sheet->WriteBackgroundColorAt(3, 4, 0x0000FF);
  EXPECT_EQ(at, sheet->FindCell(3, 4));
  EXPECT_EQ(sheet->ReadBackgroundColor(at), 0x0000FFu);
}

TEST_F(CellFormatSheet, FormatIndexAndRecordWriters) {
  PCell cell = Number(0, 0, 1);
  TsCellFormat fmt = DefaultFormat();
  fmt.SetFont(3);
  sheet->WriteCellFormatRecord(cell, fmt);
  const int32_t index = cell->FormatIndex;
  EXPECT_EQ(sheet->ReadCellFontIndex(cell), 3);
  TsCellFormat copy;
  sheet->ReadCellFormat(cell, copy);
  EXPECT_TRUE(SameCellFormat(copy, fmt));
  sheet->WriteCellFormat(Number(1, 0, 1), index);
  EXPECT_EQ(sheet->FindCell(1, 0)->FormatIndex, index);
  // A negative index means the default format and raises nothing. An index equal to the number of
  // formats, the first one past the end, does raise.
  sheet->WriteCellFormat(cell, -5);
  EXPECT_EQ(cell->FormatIndex, 0);
  EXPECT_EQ(MessageOf([&] { sheet->WriteCellFormat(cell, book.GetNumCellFormats()); }),
            "[Worksheet.WriteCellFormat] Invalid cell format index.");
  EXPECT_EQ(MessageOf([&] { sheet->WriteFontIndex(cell, book.GetFontCount()); }), "Invalid font index");
  // Font indexes are stricter than format indexes: here -1 raises as well.
  EXPECT_EQ(MessageOf([&] { sheet->WriteFontIndex(cell, -1); }), "Invalid font index");
  sheet->WriteFontIndex(cell, 1);
  EXPECT_EQ(sheet->ReadCellFont(cell), book.GetHyperlinkFont());
  EXPECT_TRUE(sheet->ReadUsedFormatting(cell).Contains(uffFont));
}

TEST_F(CellFormatSheet, NumberFormatWriters) {
  PCell cell = Number(0, 0, 0.25);
  sheet->WriteFractionFormat(cell, true, 2, 2);
  TsNumberFormat kind;
  std::string text;
  sheet->ReadNumFormat(cell, kind, text);
  EXPECT_EQ(text, "# ?\?/?\?");
  EXPECT_EQ(kind, nfFraction);

  sheet->WriteNumberFormat(cell, nfFixed, "0.0");
  // The existing format is rewritten for the new number of decimals, from "0.0" to "0.000".
  sheet->WriteDecimals(cell, 3);
  sheet->ReadNumFormat(cell, kind, text);
  EXPECT_EQ(text, "0.000");
  sheet->WriteNumberFormat(cell, nfGeneral);
  EXPECT_FALSE(sheet->ReadUsedFormatting(cell).Contains(uffNumberFormat));
  // Going back to general clears the flag and also sets the index to -1, which means no number
  // format.
  EXPECT_EQ(FormatOf(cell).NumberFormatIndex, -1);
  // With no number format to start from, one decimal gives "0.0".
  sheet->WriteDecimals(cell, 1);
  sheet->ReadNumFormat(cell, kind, text);
  EXPECT_EQ(text, "0.0");
  // Only number cells take decimals.
  PCell label = Text(1, 0, "abc");
  sheet->WriteDecimals(label, 4);
  EXPECT_EQ(label->FormatIndex, 0);

  // No text is passed, so the format comes from the short date setting made in the fixture. The
  // record holds both the kind and the text, and nfGeneral below clears them again.
  sheet->WriteDateTimeFormat(cell, nfShortDate);
  sheet->ReadNumFormat(cell, kind, text);
  EXPECT_EQ(text, "dd/mm/yyyy");
  EXPECT_EQ(FormatOf(cell).NumberFormat, nfShortDate);
  EXPECT_EQ(FormatOf(cell).NumberFormatStr, "dd/mm/yyyy");
  sheet->WriteDateTimeFormat(cell, nfGeneral);
  EXPECT_EQ(FormatOf(cell).NumberFormatStr, "");
  EXPECT_EQ(FormatOf(cell).NumberFormatIndex, -1);
  EXPECT_EQ(MessageOf([&] { sheet->WriteDateTimeFormat(cell, nfPercentage); }),
            "WriteDateTimeFormat can only be called with date/time formats.");
}

// For the general format the decimals come from the value, so 1.25 gives 2; for fixed and currency
// formats they come from the text. The symbol is read from the bracket, [$EUR] giving EUR. A time
// format still returns true, with 2 decimals and "?" as its symbol.
TEST_F(CellFormatSheet, NumberFormatAttributes) {
  struct TCase {
    TsNumberFormat Kind;
    const char* Format;
    double Value;
    uint8_t Decimals;
    const char* Symbol;
  } cases[] = {
      {nfGeneral, "", 1.25, 2, ""},
      {nfFixed, "0.000", 1, 3, ""},
      {nfCurrency, "[$EUR] #,##0.0", 1, 1, "EUR"},
      {nfLongTime, "hh:nn:ss", 0.5, 2, "?"},
  };
  uint32_t row = 0;
  for (const TCase& c : cases) {
    PCell cell = Number(row++, 0, c.Value);
    if (c.Kind != nfGeneral) sheet->WriteNumberFormat(cell, c.Kind, c.Format);
    // Starts from a value that no case expects, so an output left unset would be noticed.
    uint8_t decimals = 99;
    std::string symbol;
    EXPECT_TRUE(sheet->GetNumberFormatAttributes(cell, decimals, symbol)) << c.Format;
    EXPECT_EQ(decimals, c.Decimals) << c.Format;
    EXPECT_EQ(symbol, c.Symbol) << c.Format;
  }
}

TEST_F(CellFormatSheet, TextFormatTurnsTheShownValueIntoTextAndBack) {
  PCell cell = Number(0, 0, 1234.5);
  sheet->WriteNumberFormat(cell, nfFixed, "0.00");
  // The cell takes over what it showed: 1234.5 under "0.00" becomes the text "1234.50", including
  // the final zero.
  sheet->WriteNumberFormat(cell, nfText, "@");
  EXPECT_EQ(cell->ContentType, cctUTF8String);
  EXPECT_EQ(cell->Text().Str(), "1234.50");
  // Leaving the text format reads the text as a number again, so "1234.50" gives 1234.5.
  sheet->WriteNumberFormat(cell, nfGeneral);
  ASSERT_EQ(cell->ContentType, cctNumber);
  EXPECT_DOUBLE_EQ(cell->NumberValue, 1234.5);
  // The text kind without a text builds the format itself.
  sheet->WriteNumberFormat(cell, nfText);
  EXPECT_EQ(cell->ContentType, cctUTF8String);
  // An empty cell stays empty.
  PCell empty = sheet->GetCell(4, 4);
  sheet->WriteNumberFormat(empty, nfText, "@");
  EXPECT_EQ(empty->ContentType, cctEmpty);
}

// Switching to text and back must not replace a formula by its shown value: the cell still holds
// "1+2" afterwards.
TEST_F(CellFormatSheet, TextFormatKeepsAFormula) {
  PCell cell = sheet->GetCell(0, 0);
  sheet->WriteFormula(cell, "1+2");
  ASSERT_TRUE(HasFormula(cell));
  sheet->WriteNumberFormat(cell, nfText, "@");
  EXPECT_TRUE(HasFormula(cell));
  sheet->WriteNumberFormat(cell, nfGeneral);
  EXPECT_TRUE(HasFormula(cell));
  EXPECT_EQ(sheet->ReadFormulaAsString(cell), "1+2");
}

}  // namespace
}  // namespace celvane
