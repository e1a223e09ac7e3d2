/*
 * Tests the cell format, worksheet, workbook and metadata types through their public calls, then
 * the ordinals and start values of the plain enums and records. The tests build their own objects
 * and pass no state to each other. Two patterns recur: a setter is called and both the value and
 * its flag in a set are checked, or a list is filled and its count, order and joined text are
 * checked. Formats keep values and "used" flags side by side, so a setter that updates one without
 * the other fails here.
 */
#include "model/dozTypes.h"

#include <gtest/gtest.h>

namespace celvane {
namespace {

// The colour chooses the operation. scTransparent and scNotDefined take the requested borders
// away, while a real colour adds them to those already there. uffBorder has to follow the outcome:
// with north and west set, removing north leaves west and keeps the flag, while removing the last
// border clears it.
TEST(CellFormatBorders, SetBordersAddsRemovesAndUpdatesFlag) {
  const TsCellBorderStyle kOldNorth{lsDouble, 0x123456};
  const struct {
    const char* name;
    TsCellBorders before;
    TsCellBorders borders;
    TsColor color;
    TsCellBorders after;
    bool usesBorder;
  } cases[] = {
      {"transparent removes all", {cbNorth}, {cbNorth, cbSouth}, scTransparent, {}, false},
      {"not defined removes one of two", {cbNorth, cbWest}, {cbNorth}, scNotDefined, {cbWest}, true},
      {"colour adds both", {cbNorth}, {cbNorth, cbSouth}, 0x0000FF, {cbNorth, cbSouth}, true},
      {"empty request keeps", {cbEast}, {}, 0x0000FF, {cbEast}, true},
  };
  for (const auto& c : cases) {
    TsCellFormat fmt;
    fmt.Border = c.before;
    // uffFont is set as a bystander: SetBorders may change uffBorder but must leave other flags
    // alone.
    fmt.UsedFormattingFields = {uffBorder, uffFont};
    // North gets a style unlike the lsMedium request, so an overwritten style can be told from a
    // kept one.
    fmt.BorderStyles[cbNorth] = kOldNorth;
    fmt.SetBorders(c.borders, c.color, lsMedium);
    EXPECT_TRUE(fmt.Border == c.after) << c.name;
    EXPECT_EQ(fmt.UsedFormattingFields.Contains(uffBorder), c.usesBorder) << c.name;
    EXPECT_TRUE(fmt.UsedFormattingFields.Contains(uffFont)) << c.name;
    // Repeats the rule for the two removing colours, because the expected style depends on whether
    // the call adds or removes.
    const bool removing = c.color == scTransparent || c.color == scNotDefined;
    for (int b = cbNorth; b <= cbDiagDown; ++b) {
      const auto& style = fmt.BorderStyles[b];
      // Only borders that are requested and added take the new line style and colour. In the empty
      // request case north is not requested, so the next branch expects its old style.
      if (!removing && c.borders.Contains(static_cast<TsCellBorder>(b))) {
        EXPECT_EQ(style.LineStyle, lsMedium) << c.name << " border " << b;
        EXPECT_EQ(style.Color, c.color) << c.name << " border " << b;
      } else if (b == cbNorth) {
        // A removed border keeps the style it had.
        EXPECT_EQ(style.LineStyle, kOldNorth.LineStyle) << c.name;
        EXPECT_EQ(style.Color, kOldNorth.Color) << c.name;
      }
    }
  }
}

TEST(CellFormatFields, BackgroundAndFontSetTheirFlags) {
  TsCellFormat fmt;
  fmt.SetBackground(fsGray50, 0x0000FF, 0xFFFFFF);
  EXPECT_EQ(fmt.Background.Style, fsGray50);
  EXPECT_EQ(fmt.Background.FgColor, 0x0000FFu);
  EXPECT_EQ(fmt.Background.BgColor, 0xFFFFFFu);
  EXPECT_TRUE(fmt.UsedFormattingFields.Contains(uffBackground));

  // The one-colour call forces a solid fill and writes the colour to both foreground and
  // background, replacing the fsGray50 pattern and its white background.
  fmt.SetBackgroundColor(0x00FF00);
  EXPECT_EQ(fmt.Background.Style, fsSolidFill);
  EXPECT_EQ(fmt.Background.FgColor, 0x00FF00u);
  EXPECT_EQ(fmt.Background.BgColor, 0x00FF00u);

  fmt.SetFont(3);
  EXPECT_EQ(fmt.FontIndex, 3);
  // Comparing the whole set shows that SetFont adds its flag to the background flag and that no
  // other flag slipped in.
  EXPECT_TRUE(fmt.UsedFormattingFields == (TsUsedFormattingFields{uffBackground, uffFont}));
}

// A sheet whose name goes straight into FName, with no check of the text.
class TTestSheet : public TsBasicWorksheet {
 public:
  void SetName(const std::string& AName) override { FName = AName; }
};

TEST(BasicWorksheet, ProtectionStartsWithElevenMembers) {
  TTestSheet sheet;
  // 2047 is 2^11 - 1, so the eleven lowest bits are set. The two selection members lie outside
  // them.
  EXPECT_EQ(sheet.Protection().ToOrdinal(), 2047u);
  EXPECT_TRUE(sheet.Protection().Contains(spObjects));
  EXPECT_FALSE(sheet.Protection().Contains(spSelectLockedCells));
  EXPECT_FALSE(sheet.Protection().Contains(spSelectUnlockedCells));

  // The sheet counts as unprotected although its protection set is already filled. Only
  // soProtected in the options switches IsProtected.
  EXPECT_FALSE(sheet.IsProtected());
  sheet.SetOptions({soShowGridLines, soProtected});
  EXPECT_TRUE(sheet.IsProtected());

  TCell cell;
  // A null cell is a valid argument and has no hyperlink, so callers may pass the result of a
  // failed lookup.
  EXPECT_FALSE(TsBasicWorksheet::HasHyperlink(nullptr));
  EXPECT_FALSE(TsBasicWorksheet::HasHyperlink(&cell));
  cell.Flags.Include(cfHyperlink);
  EXPECT_TRUE(TsBasicWorksheet::HasHyperlink(&cell));
}

TEST(BasicWorkbook, StartsUnknownFormatInMillimetres) {
  TsBasicWorkbook book;
  EXPECT_EQ(book.FileFormatID(), -1);
  EXPECT_EQ(book.Units(), suMillimeters);
  EXPECT_FALSE(book.IsProtected());
  // Compared with the live defaults rather than fixed text, so the test holds whatever default
  // settings are in force.
  EXPECT_EQ(book.FormatSettings().DecimalSeparator, DefaultFormatSettings().DecimalSeparator);
  EXPECT_EQ(book.FormatSettings().LongMonthNames[0], DefaultFormatSettings().LongMonthNames[0]);
  book.SetProtection({bpLockStructure});
  EXPECT_TRUE(book.IsProtected());
}

TEST(BasicWorkbook, ErrorLogKeepsOrderOneMessagePerLine) {
  TsBasicWorkbook book;
  EXPECT_EQ(book.GetErrorMsg(), "");
  book.AddErrorMsg("first");
  EXPECT_EQ(book.GetErrorMsg(), "first");
  book.AddErrorMsgFmt("Cell %s: %d", "B2", 7);
  // The line break goes between messages, with none after the last one.
  EXPECT_EQ(book.GetErrorMsg(), "first\nCell B2: 7");
  EXPECT_EQ(book.ErrorMsgList().Count(), 2);
}

TEST(MetaData, AddCustomReplacesByName) {
  TsMetaData meta;
  EXPECT_EQ(meta.AddCustom("Project", "Alpha"), 0);
  EXPECT_EQ(meta.AddCustom("Client", "Beta"), 1);
  // Reusing a name returns the index of the existing entry. Project stays at 0 with its value
  // replaced, and the count below remains 2.
  EXPECT_EQ(meta.AddCustom("Project", "Gamma"), 0);
  EXPECT_EQ(meta.Custom().Count(), 2);
  EXPECT_EQ(meta.Custom().Values("Project"), "Gamma");
  EXPECT_EQ(meta.Custom().Values("Client"), "Beta");
}

TEST(MetaData, AuthorsSplitOnlyAtSemicolon) {
  TsMetaData meta;
  // The comma belongs to the second name. Splitting there would give three authors and break the
  // round trip.
  meta.SetAuthorsText("Ann Lee;Bob, Jr.");
  ASSERT_EQ(meta.Authors().Count(), 2);
  EXPECT_EQ(meta.Authors()[0], "Ann Lee");
  EXPECT_EQ(meta.Authors()[1], "Bob, Jr.");
  EXPECT_EQ(meta.GetAuthorsText(), "Ann Lee;Bob, Jr.");
  // Empty text means no authors, not one author with a blank name.
  meta.SetAuthorsText("");
  EXPECT_EQ(meta.Authors().Count(), 0);
}

TEST(MetaData, IsEmptyLooksAtEveryField) {
  TsMetaData meta;
  EXPECT_TRUE(meta.IsEmpty());
  // The date, a keyword and the title are set one at a time with Clear between them, so each check
  // rests on a single field.
  meta.SetDateLastModified(45000.5);
  EXPECT_FALSE(meta.IsEmpty());
  meta.Clear();
  EXPECT_TRUE(meta.IsEmpty());
  meta.Keywords().Add("budget");
  EXPECT_FALSE(meta.IsEmpty());
  meta.Clear();
  meta.SetTitle("Report");
  EXPECT_FALSE(meta.IsEmpty());
  meta.Clear();
  EXPECT_TRUE(meta.IsEmpty());
}

TEST(CoreTypes, StoredOrdinalsAndNames) {
  // Ordinals end up in files: a missing or moved member shifts the last one.
  EXPECT_EQ(nfCustom, 19);
  EXPECT_EQ(fsThinHatchHor, 18);
  EXPECT_EQ(lsSlantDashDot, 12);
  EXPECT_EQ(caWHIRLPOOL, 11);
  EXPECT_EQ(poFitPages, 13);
  // A set's ordinal holds one bit per member, so 2 means the member at ordinal 1, and 4 below
  // means ordinal 2.
  EXPECT_EQ(TsStreamParams{spWindowsClipboardHTML}.ToOrdinal(), 2u);
  EXPECT_EQ(TsSortOptions{skoTextFirst}.ToOrdinal(), 4u);
  // The name tables are indexed by the enum value, so their order must match the enum's.
  EXPECT_STREQ(SizeUnitNames[suInches], "in");
  EXPECT_STREQ(SizeUnitNames[suMillimeters], "mm");
  EXPECT_STREQ(RowHeightTypeNames[rhtAuto], "Auto");
  EXPECT_STREQ(ColWidthTypeNames[cwtCustom], "Custom");
}

TEST(CoreTypes, NewRecordsAreZero) {
  const TCell cell{};
  EXPECT_EQ(cell.ContentType, cctEmpty);
  EXPECT_TRUE(cell.Flags.Empty());
  EXPECT_EQ(cell.FormatIndex, 0);
  EXPECT_EQ(cell.NumberValue, 0.0);

  // These defaults are not zero and come from the type itself, as the object is declared without
  // an initializer.
  const TsCSVParams csv;
  EXPECT_EQ(csv.Delimiter, ';');
  EXPECT_EQ(csv.QuoteChar, '"');
  EXPECT_TRUE(csv.QuoteOuterWhitespace);
  EXPECT_FALSE(csv.IgnoreOuterWhitespace);
  EXPECT_TRUE(csv.DetectContentType);
  EXPECT_TRUE(csv.AutoDetectNumberFormat);
  EXPECT_EQ(csv.TrueText, "TRUE");
  EXPECT_EQ(csv.FalseText, "FALSE");
}

}  // namespace
}  // namespace celvane
