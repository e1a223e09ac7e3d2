#include <gtest/gtest.h>

#include "controls/refcycle.h"

namespace celvane {
namespace {

struct CycleCase {
  const char* Text;
  int Caret;
  bool Cycled;
  const char* After;
  int CaretAfter;
};

const CycleCase kCycleCases[] = {
    {"=A1", 3, true, "=$A$1", 5},
    {"=$A$1", 5, true, "=A$1", 4},
    {"=A$1", 4, true, "=$A1", 4},
    {"=$A1", 4, true, "=A1", 3},
    // Inside the reference, and the one of two that the caret is on.
    {"=B12+C3", 2, true, "=$B$12+C3", 6},
    {"=B12+C3", 7, true, "=B12+$C$3", 9},
    {"=Sheet2!XFD9", 12, true, "=Sheet2!$XFD$9", 14},
    {"=SUM(A1:B2)", 7, true, "=SUM($A$1:B2)", 9},
    // No reference: a function's name, a name, a number, four letters, row 0.
    {"=LOG10(5)", 6, false, "=LOG10(5)", 6},
    {"=SUM(", 4, false, "=SUM(", 4},
    {"=12", 3, false, "=12", 3},
    {"=ABCD1", 6, false, "=ABCD1", 6},
    {"=A0", 3, false, "=A0", 3},
    {"", 0, false, "", 0},
};

TEST(ReferenceCycle, F4StepsTheReferenceAtTheCaretThroughItsForms) {
  for (const CycleCase& k : kCycleCases) {
    SCOPED_TRACE(k.Text);
    QString text = k.Text;
    int caret = k.Caret;
    EXPECT_EQ(k.Cycled, CycleReferenceAt(text, caret));
    EXPECT_EQ(k.After, text.toStdString());
    EXPECT_EQ(k.CaretAfter, caret);
  }
}

}  // namespace
}  // namespace celvane
