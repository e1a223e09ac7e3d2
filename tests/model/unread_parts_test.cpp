/*
 * Checks how counts of workbook parts that are not read become one sentence for the user, and how
 * long a workbook holds on to them. Counts are collected in a TsUnreadParts, and Log hands them to
 * a workbook, where they show up both in the error log and as stored counts. The two have
 * different lifetimes, which the second test follows through a write and a new read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dozUnreadParts.h"
#include "model/roDadovedirad.h"

namespace celvane::testing {
namespace {

// The sentence order does not follow the order of counting: pictures counted before charts still
// come after them. Repeated counts add up, so charts of 2 and 1 read as 3. A zero count leaves the
// text empty. A count of one takes "a" or "an" in place of the number, and a single part in all
// also switches the ending to "is" and "it".
TEST(UnreadParts, OneLineNamesEveryKindWithItsCount) {
  const struct {
    std::vector<std::pair<TsUnreadKind, int64_t>> Counts;
    const char* Message;
  } cases[] = {
      {{}, ""},
      {{{ukPicture, 0}}, ""},
      {{{ukPicture, 12}, {ukChart, 2}, {ukChart, 1}},
       "This workbook holds 3 charts and 12 pictures that are not read; saving will not keep them."},
      {{{ukPicture, 1}}, "This workbook holds a picture that is not read; saving will not keep it."},
      {{{ukVBAProject, 1}, {ukPivotTable, 2}},
       "This workbook holds 2 pivot tables and a VBA project that are not read; saving will not keep them."},
      {{{ukConditionalFormat, 1}, {ukEmbeddedObject, 1}, {ukChart, 3}, {ukTable, 4}},
       "This workbook holds 3 charts, an embedded object, 4 tables and a conditional format that are not "
       "read; saving will not keep them."},
  };
  for (const auto& c : cases) {
    // Counts accumulate, so each case needs a fresh object.
    TsUnreadParts parts;
    for (const auto& [kind, count] : c.Counts) parts.Count(kind, count);
    EXPECT_EQ(parts.Message(), c.Message);
  }
}

// The workbook keeps the counts of its last read after a save has emptied the
// log, and a new read starts without them.
TEST(UnreadParts, TheWorkbookKeepsThemUntilTheNextRead) {
  TsWorkbook book;
  book.AddWorksheet("S");
  TsUnreadParts parts;
  // Without a number, Count adds one, hence "a VBA project" in the note.
  parts.Count(ukVBAProject);
  parts.Log(book);
  const std::string note = "This workbook holds a VBA project that is not read; saving will not keep it.";
  EXPECT_EQ(book.GetErrorMsg(), note);
  book.PrepareBeforeWriting();
  EXPECT_EQ(book.GetErrorMsg(), "");
  // The log is empty by now, so this text has to come from the stored counts.
  EXPECT_EQ(book.UnreadParts().Message(), note);
  book.PrepareBeforeReading();
  EXPECT_EQ(book.UnreadParts().Message(), "");
}

}  // namespace
}  // namespace celvane::testing
