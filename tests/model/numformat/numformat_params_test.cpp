/*
 * Checks the editable form of a format and the list that stores formats. CreateNumFormatParams
 * parses a text into sections, the setters change those sections in place, and GetNumFormatStr
 * writes the text anew from them, so most tests compare texts before and after an edit. The list
 * hands out an index per distinct format and finds formats by comparing sections. Its indexes move
 * when an item is deleted, and an item edited through its pointer has to be found by its new
 * content.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/numformat/dozNumFormat.h"

namespace celvane {
namespace {

// Parses, edits and writes back in one step. The edit is a plain function pointer, so the lambdas
// passed in cannot capture anything.
std::string Edited(const char* AFormat, void (*AEdit)(TsNumFormatParams&)) {
  const auto params = CreateNumFormatParams(AFormat, TFormatSettings{});
  AEdit(*params);
  return params->GetNumFormatStr();
}

TEST(NumFormatParams, FormatTextAndKind) {
  const auto p = CreateNumFormatParams("#,##0.00", TFormatSettings{});
  EXPECT_EQ(p->GetNumFormatStr(), "#,##0.00");
  EXPECT_EQ(p->GetNumFormat(), nfFixedTh);
  EXPECT_EQ(CreateNumFormatParams("General", TFormatSettings{})->GetNumFormat(), nfGeneral);
  EXPECT_EQ(CreateNumFormatParams("[$€]0;[red]-[$€]0", TFormatSettings{})->GetNumFormat(), nfCurrencyRed);
  EXPECT_EQ(CreateNumFormatParams("0;-0", TFormatSettings{})->GetNumFormat(), nfCustom);
  EXPECT_EQ(TsNumFormatParams().GetNumFormat(), nfGeneral);
  EXPECT_EQ(TsNumFormatParams().GetNumFormatStr(), "");

  TsNumFormatParams bad;
  // The error is reported through the return value, and the params object passed in is filled as
  // far as reading got.
  EXPECT_EQ(ParamsOfNumFormatStr("0.00;\"x", TFormatSettings{}, bad), psErrQuoteExpected);
  EXPECT_EQ(bad.Sections.size(), 2u);  // what was read before the error is kept
}

TEST(NumFormatParams, NegativeRed) {
  const auto p = CreateNumFormatParams("#,##0.00", TFormatSettings{});
  // A format with a single section has nowhere to put the colour, so a negative section is added:
  // a copy of the first with a minus sign in front.
  p->SetNegativeRed(true);
  EXPECT_EQ(p->GetNumFormatStr(), "#,##0.00;[red]-#,##0.00");
  EXPECT_TRUE(p->Sections[1].Kind.Contains(nsfColor));
  EXPECT_EQ(p->Sections[1].Color, 0x0000FFu);
  // Switching red off takes away the colour element and resets Color, but the added negative
  // section stays.
  p->SetNegativeRed(false);
  EXPECT_EQ(p->GetNumFormatStr(), "#,##0.00;-#,##0.00");
  EXPECT_EQ(p->Sections[1].Color, 0u);

  // An existing colour is replaced, not joined by a second one, and the brackets show that a
  // negative section already present keeps its own layout. Switching off with one section adds
  // nothing.
  EXPECT_EQ(Edited("0;[blue](0)", [](TsNumFormatParams& x) { x.SetNegativeRed(true); }), "0;[red](0)");
  EXPECT_EQ(Edited("0;(0)", [](TsNumFormatParams& x) { x.SetNegativeRed(true); }), "0;[red](0)");
  EXPECT_EQ(Edited("0", [](TsNumFormatParams& x) { x.SetNegativeRed(false); }), "0");
}

// The setters change what applies and leave the rest alone: decimals do nothing to dates and
// fractions, and a currency symbol is not added where there was none. SetDecimals(0) keeps the
// separator, giving "0.". Removing the grouping from "#,###" leaves a single "#".
TEST(NumFormatParams, ThousandSeparatorDecimalsAndSymbol) {
  const struct {
    const char* format;
    void (*edit)(TsNumFormatParams&);
    const char* expected;
  } cases[] = {
      {"0.00", [](TsNumFormatParams& x) { x.SetThousandSep(true); }, "#,##0.00"},
      {"#,##0.00", [](TsNumFormatParams& x) { x.SetThousandSep(false); }, "0.00"},
      {"#,###", [](TsNumFormatParams& x) { x.SetThousandSep(false); }, "#"},
      {"0.00;(0.00)", [](TsNumFormatParams& x) { x.SetDecimals(3); }, "0.000;(0.000)"},
      {"0.0#", [](TsNumFormatParams& x) { x.SetDecimals(2); }, "0.00"},
      {"0.00", [](TsNumFormatParams& x) { x.SetDecimals(0); }, "0."},
      {"dd/mm/yyyy", [](TsNumFormatParams& x) { x.SetDecimals(3); }, "dd/mm/yyyy"},
      {"# ?/?", [](TsNumFormatParams& x) { x.SetDecimals(3); }, "# ?/?"},
      {"[$€]#,##0.00;-[$€]#,##0.00", [](TsNumFormatParams& x) { x.SetCurrSymbol("USD"); },
       "[$USD]#,##0.00;-[$USD]#,##0.00"},
      {"0.00", [](TsNumFormatParams& x) { x.SetCurrSymbol("USD"); }, "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Edited(c.format, c.edit), c.expected) << c.format;

  // The symbol is held twice, in the currency element that gets written and in the section's
  // CurrencySymbol; both must change together.
  const auto p = CreateNumFormatParams("[$€]0", TFormatSettings{});
  p->SetCurrSymbol("$");
  EXPECT_EQ(p->Sections[0].CurrencySymbol, "$");
}

TEST(NumFormatParams, ElementInsertAndRemove) {
  const auto p = CreateNumFormatParams("0.00", TFormatSettings{});
  // The elements of "0.00" are the integer digit, the separator and the decimals. Removing from
  // the back keeps the lower index valid for the second call.
  p->RemoveElement(0, 2);
  p->RemoveElement(0, 1);
  EXPECT_EQ(p->GetNumFormatStr(), "0");
  p->InsertElementAt(0, 0, nekPercent);
  EXPECT_EQ(p->GetNumFormatStr(), "%0");
  // The first call names a section that does not exist, the second a position past the end of the
  // elements.
  p->RemoveElement(5, 0);  // out of range: nothing
  p->InsertElementAt(0, 9, nekPercent);
  EXPECT_EQ(p->GetNumFormatStr(), "%0");
}

TEST(NumFormatList, DistinctFormatsOnce) {
  TsNumFormatList list(TFormatSettings{}, true);
  const int32_t a = list.AddFormat("0.00");
  EXPECT_EQ(list.AddFormat("0.00"), a);
  EXPECT_NE(list.AddFormat("0.000"), a);
  EXPECT_EQ(list.AddFormat("General"), list.AddFormat(""));
  EXPECT_NE(list.AddFormat("[<100]0"), list.AddFormat("[>100]0"));
  EXPECT_NE(list.AddFormat("[<100]0"), list.AddFormat("[<200]0"));
  // Nine additions leave six entries, since repeats return the index they already have. The
  // conditions count as content: "<100", ">100" and "<200" are three formats although each section
  // shows the same digits.
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Items(a)->GetNumFormatStr(), "0.00");
  EXPECT_EQ(list.Items(99), nullptr);
  EXPECT_EQ(list.Items(-1), nullptr);
}

// Deleting item 0 moves the later items down by one, so "0.00" goes from index 2 to 1. The lookup
// must follow that shift and must be emptied by Clear.
TEST(NumFormatList, FindAfterDeleteAndClear) {
  TsNumFormatList list(TFormatSettings{}, true);
  list.AddFormat("0");
  list.AddFormat("0.0");
  list.AddFormat("0.00");
  const TsNumFormatParser twoDecimals("0.00", TFormatSettings{});
  EXPECT_EQ(list.Find(twoDecimals.Sections()), 2);
  list.Delete(0);
  EXPECT_EQ(list.Find(twoDecimals.Sections()), 1);
  EXPECT_EQ(list.Items(0)->GetNumFormatStr(), "0.0");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Find(twoDecimals.Sections()), -1);
}

// The quoted number makes each text distinct, so the returned index equals the loop counter.
// Lookups are sampled every 997 items, and adding number 17 again must return 17 without growing
// the list.
TEST(NumFormatList, ManyFormatsKeepTheirIndexes) {
  TsNumFormatList list(TFormatSettings{}, true);
  constexpr int N = 10000;
  for (int i = 0; i < N; ++i) EXPECT_EQ(list.AddFormat("\"" + std::to_string(i) + "\"0.00"), i);
  for (int i = 0; i < N; i += 997) {
    const TsNumFormatParser p("\"" + std::to_string(i) + "\"0.00", TFormatSettings{});
    EXPECT_EQ(list.Find(p.Sections()), i);
  }
  EXPECT_EQ(list.AddFormat("\"17\"0.00"), 17);
  EXPECT_EQ(list.Count(), N);
}

TEST(NumFormatList, ChangedItemIsFoundByItsNewSections) {
  TsNumFormatList list(TFormatSettings{}, true);
  list.AddFormat("0.00");
  list.AddFormat("0.0");
  list.Items(0)->SetDecimals(1);  // now equal to item 1 in text, not yet in the index
  const TsNumFormatParser original("0.00", TFormatSettings{});
  EXPECT_EQ(list.Find(original.Sections()), -1);
  const TsNumFormatParser oneDecimal("0.0", TFormatSettings{});
  // Items 0 and 1 are now equal, and the lower index is the one returned.
  EXPECT_EQ(list.Find(oneDecimal.Sections()), 0);
}

TEST(NumFormatSectionsEquality, ComparedFieldsOnly) {
  auto a = CreateNumFormatParams("#,##0.00", TFormatSettings{});
  auto b = CreateNumFormatParams("#,##0.00", TFormatSettings{});
  EXPECT_TRUE(a->SectionsEqual(b->Sections));
  b->Sections[0].MinIntDigits = 7;  // not compared
  // The flags are not compared either, so sections that differ just in these two fields still
  // count as equal.
  b->Sections[0].Kind = {};
  EXPECT_TRUE(a->SectionsEqual(b->Sections));
  b->Sections[0].Color = 5;
  EXPECT_FALSE(a->SectionsEqual(b->Sections));
  EXPECT_TRUE(TsNumFormatParams().SectionsEqual({}));
  // Equal sections must give equal keys, otherwise a lookup by key would miss a format that is
  // already stored.
  EXPECT_EQ(NumFormatSectionsKey(a->Sections),
            NumFormatSectionsKey(CreateNumFormatParams("#,##0.00", {})->Sections));
}

}  // namespace
}  // namespace celvane
