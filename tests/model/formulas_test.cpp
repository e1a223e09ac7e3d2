// The sheet's formula operations: writing, reading, copying, token formulas,
// and calculating one formula into its cell.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "formula/dozExprErrors.h"
#include "tests/formula/expr_test_fixture.h"

namespace celvane {
namespace {

using exprtest::ExprFixture;

// Fixture for the tests below. The book, its sheets and the Number and Text helpers come from
// ExprFixture; this class adds only a lookup of the stored formula and a look at the log. Rows and
// columns are zero-based throughout, so (2, 1) is B3.
class FormulaTest : public ExprFixture {
 public:
  // Looks in the sheet's formula list by position, not through the cell, so a test can check the
  // stored record and the cell's cfHasFormula flag separately. The result is null where no formula
  // is stored.
  PsFormula FormulaAt(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
    return ASheet->Formulas().FindFormula(ARow, ACol);
  }
  // An empty log gives an empty string, so a missing message shows up as a failed comparison
  // instead of a read at index -1.
  std::string LastLogLine() {
    const TStringList& log = book.ErrorMsgList();
    return log.Count() ? log[log.Count() - 1] : std::string();
  }
};

// Stored text is the parser's own rendering, not the typed text: spaces go, letters become
// capitals and range corners are put in order. In b$5:$a1 each dollar sign stays with its row or
// column while the corners are sorted, which gives $A1:B$5.
TEST_F(FormulaTest, WritingStoresTheCanonicalTextAndFlags) {
  struct Case {
    const char* Input;
    bool R1C1;
    const char* Stored;
    bool Is3D;
  };
  // The R1C1 cases are written into B2.
  const Case cases[] = {
      {"=A1+1", false, "A1+1", false},
      {"= A1 +   1", false, "A1+1", false},
      {"b$5:$a1", false, "$A1:B$5", false},
      {"=Sheet2!A1*2", false, "Sheet2!A1*2", true},
      {"='My Sheet'!C3", false, "'My Sheet'!C3", true},
      {"=R[-1]C[-1]+1", true, "A1+1", false},
      {"=R1C1", true, "$A$1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Input);
    // Every case overwrites the formula in B2, so the flags must be cleared as well as set: the
    // case after 'My Sheet'!C3 has no sheet reference and must lose cf3dFormula. From B2,
    // R[-1]C[-1] is one row up and one column left, hence A1.
    PCell cell = sheet->WriteFormulaAt(1, 1, c.Input, false, c.R1C1);
    EXPECT_EQ(sheet->ReadFormula(cell), c.Stored);
    EXPECT_EQ(FormulaAt(sheet, 1, 1)->Text(), c.Stored);
    EXPECT_TRUE(cell->Flags.Contains(cfHasFormula));
    EXPECT_EQ(cell->Flags.Contains(cf3dFormula), c.Is3D);
    // Writing does not calculate.
    EXPECT_EQ(cell->ContentType, cctEmpty);
  }
}

TEST_F(FormulaTest, LocalizedTextIsStoredInTheExcelDialect) {
  // Both separators have to change together. With a comma as the decimal sign, "1,5;2" is the two
  // arguments 1.5 and 2, which only a list separator other than the comma can keep apart.
  book.FormatSettings().DecimalSeparator = ',';
  book.FormatSettings().ListSeparator = ';';
  PCell cell = sheet->WriteFormulaAt(0, 0, "=SUM(1,5;2)", true);
  EXPECT_EQ(sheet->ReadFormula(cell), "SUM(1.5,2)");
  EXPECT_EQ(sheet->ReadFormulaAsString(cell, true), "SUM(1,5;2)");
}

TEST_F(FormulaTest, EmptyFormulaDeletesTheFormulaAndKeepsTheValue) {
  PCell cell = sheet->WriteFormulaAt(0, 0, "=2*3");
  // Calculated first so that the cell holds a value, 6, that can outlive its formula.
  sheet->CalcFormula(FormulaAt(sheet, 0, 0));
  ASSERT_EQ(cell->NumberValue, 6);
  // An empty text removes both the flag and the record in the formula list; the cell keeps its
  // content type and number and becomes a plain 6.
  sheet->WriteFormula(cell, "");
  EXPECT_FALSE(cell->Flags.Contains(cfHasFormula));
  EXPECT_EQ(FormulaAt(sheet, 0, 0), nullptr);
  EXPECT_EQ(cell->ContentType, cctNumber);
  EXPECT_EQ(cell->NumberValue, 6);
}

TEST_F(FormulaTest, UnparsableFormulaRaisesOutsideFileIOAndIsLoggedWhileReading) {
  PCell cell = sheet->WriteFormulaAt(2, 1, "=A1+1");
  // The failed write must not touch the formula already there: A1+1 is still read back, and since
  // the caller gets the exception, nothing goes to the log.
  EXPECT_THROW(sheet->WriteFormula(cell, "=1<2<3"), EExprParser);
  EXPECT_EQ(sheet->ReadFormula(cell), "A1+1");
  EXPECT_EQ(book.ErrorMsgList().Count(), 0);

  // A reader's formula is kept as the file's text.
  book.SetIOState(iosReading);
  // With the book in the reading state the same kind of failure does not throw. The text is kept
  // without its equals sign, and the problem is held back until FlushCellProblems.
  sheet->WriteFormula(cell, "=foo(1)");
  book.SetIOState(iosIdle);
  EXPECT_EQ(sheet->ReadFormula(cell), "foo(1)");
  ASSERT_NE(sheet->KeptFormula(cell), nullptr);
  // Problems met while reading reach the log only with this call, so the count of one is checked
  // after it. The message carries the reason and the first cell concerned, (2, 1) being B3.
  book.FlushCellProblems();
  ASSERT_EQ(book.ErrorMsgList().Count(), 1);
  EXPECT_EQ(
      LastLogLine(),
      "Formulas that could not be read keep the values stored in the file: Unknown identifier: FOO (cell "
      "Sheet1!B3)");
}

// A file's formulas are kept as text: the tree is made when one is first
// calculated or rendered, and nothing a user sees differs.
TEST_F(FormulaTest, FormulasReadFromAFileAreParsedOnFirstUse) {
  // The separators differ from those of the file's text on purpose: a1*1.5 must be read with a
  // point whatever the settings, and only the localized rendering shows 1,5.
  book.FormatSettings().DecimalSeparator = ',';
  book.FormatSettings().ListSeparator = ';';
  Number(sheet, 0, 0, 2);
  book.SetIOState(iosReading);
  PCell plain = sheet->WriteFormulaAt(0, 1, "=a1*1.5");
  PCell linked = sheet->WriteFormulaAt(1, 1, "=Sheet2!A1+B1");
  book.SetIOState(iosIdle);
  // These null checks have to come before any read or calculation, because either may build the
  // tree.
  EXPECT_EQ(FormulaAt(sheet, 0, 1)->Parser, nullptr);
  EXPECT_EQ(FormulaAt(sheet, 1, 1)->Parser, nullptr);
  EXPECT_EQ(sheet->ReadFormula(plain), "A1*1.5");
  EXPECT_FALSE(plain->Flags.Contains(cf3dFormula));
  // The linked formula has been neither rendered nor calculated yet, so its 3-D flag must have
  // been set while the text was written.
  EXPECT_TRUE(linked->Flags.Contains(cf3dFormula));
  EXPECT_EQ(sheet->ReadFormulaAsString(plain, true), "A1*1,5");
  EXPECT_EQ(sheet->ReadFormulaAsString(linked, false), "Sheet2!A1+B1");

  // B1 is 2 * 1.5 = 3. B2 adds the empty Sheet2!A1, which counts as 0, to B1, so it gets 3 only if
  // B1 is calculated before its value is used.
  book.CalcFormulas();
  EXPECT_EQ(plain->NumberValue, 3);
  EXPECT_EQ(linked->NumberValue, 3);
  EXPECT_NE(FormulaAt(sheet, 1, 1)->Parser, nullptr);
}

TEST_F(FormulaTest, FailedWriteLeavesTheSheetAsItWas) {
  Number(sheet, 0, 0, 1);
  // Taken before the failing writes. Their rows lie far below the only used cell, so a cell
  // created before its formula was parsed would show in the last row, the cell count and FindCell.
  const uint32_t lastRow = sheet->GetLastRowIndex();
  EXPECT_THROW(sheet->WriteFormulaAt(5, 3, "=1+"), EExprParser);
  EXPECT_THROW(sheet->WriteFormulaAt(6, 3, "=R[1]C+", false, true), EExprParser);
  EXPECT_EQ(sheet->FindCell(5, 3), nullptr);
  EXPECT_EQ(sheet->FindCell(6, 3), nullptr);
  EXPECT_EQ(sheet->GetCellCount(), 1u);
  EXPECT_EQ(sheet->GetLastRowIndex(), lastRow);

  // A reader keeps the cell for the formula's stored value, and the text beside it.
  book.SetIOState(iosReading);
  // The text that threw above now returns a cell, since the reader still needs somewhere to put
  // the value stored with the formula.
  PCell cell = sheet->WriteFormulaAt(5, 3, "=1+");
  book.SetIOState(iosIdle);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(sheet->FindCell(5, 3), cell);
  EXPECT_EQ(sheet->ReadFormula(cell), "1+");
}

TEST_F(FormulaTest, FormulaTextInEveryDialect) {
  book.FormatSettings().DecimalSeparator = ',';
  book.FormatSettings().ListSeparator = ';';
  // The formula stands in B3, which fixes the R1C1 offsets: A1 is two rows up and one column left,
  // R[-2]C[-1], and C3 is in the same row one column right, RC[1]. Only the localized dialect
  // follows the comma and semicolon set above; OpenDocument has semicolons and a decimal point of
  // its own.
  PCell cell = sheet->WriteFormulaAt(2, 1, "=SUM(A1:B2,Sheet2!C3,1.5)");
  struct Case {
    TsFormulaDialect Dialect;
    const char* Text;
  };
  const Case cases[] = {
      {fdExcelA1, "SUM(A1:B2,Sheet2!C3,1.5)"},
      {fdExcelR1C1, "SUM(R[-2]C[-1]:R[-1]C,Sheet2!RC[1],1.5)"},
      {fdOpenDocument, "SUM([.A1:.B2];[Sheet2.C3];1.5)"},
      {fdLocalized, "SUM(A1:B2;Sheet2!C3;1,5)"},
  };
  for (const Case& c : cases) EXPECT_EQ(sheet->ReadFormulaInDialect(cell, c.Dialect), c.Text);
  // GetCell creates the cell, so this covers an existing cell without a formula: the result is an
  // empty text and no exception.
  EXPECT_EQ(sheet->ReadFormulaInDialect(sheet->GetCell(9, 9), fdExcelR1C1), "");
  // A text stored without its tree is parsed for the rendering.
  PCell stored = sheet->GetCell(4, 0);
  // Flag and record are set by hand because WriteFormula would parse the text at once. Seen from
  // A5, A1 is four rows up in the same column, R[-4]C.
  stored->Flags.Include(cfHasFormula);
  sheet->Formulas().AddFormula(4, 0, "A1*2");
  EXPECT_EQ(sheet->ReadFormulaInDialect(stored, fdExcelR1C1), "R[-4]C*2");
}

// A formula kept as a file's text (here with functions that the engine lacks)
// is carried into every text dialect, references, separators and function
// names translated; nothing is calculated.
TEST_F(FormulaTest, KeptFormulasAreCarriedIntoEveryTextDialect) {
  // Defined so that the case with Rate reports no undefined name, in contrast to the one with
  // Nowhere.
  book.DefinedNames().AddFormula("Rate", "0.05");
  struct Case {
    TsFormulaDialect Dialect;
    const char* Kept;
    const char* A1;
    const char* R1C1;
    const char* OpenDocument;
    bool UndefinedName;
  };
  // Each formula stands in C5.
  const Case cases[] = {
      {fdExcelA1, "VLOOKUP(A1,$D$1:$E$3,2,FALSE)+SUM(B4:B5)", "VLOOKUP(A1,$D$1:$E$3,2,FALSE)+SUM(B4:B5)",
       "VLOOKUP(R[-4]C[-2],R1C4:R3C5,2,FALSE)+SUM(R[-1]C[-1]:RC[-1])",
       "VLOOKUP([.A1];[.$D$1:.$E$3];2;FALSE)+SUM([.B4:.B5])", false},
      {fdExcelA1, "_xlfn.XLOOKUP(A1,Sheet2!B:B,'My Sheet'!C1:C3,,1)*Rate",
       "_xlfn.XLOOKUP(A1,Sheet2!B:B,'My Sheet'!C1:C3,,1)*Rate",
       "_xlfn.XLOOKUP(R[-4]C[-2],Sheet2!C[-1],'My Sheet'!R[-4]C:R[-2]C,,1)*Rate",
       "COM.MICROSOFT.XLOOKUP([.A1];[Sheet2.B:.B];[$'My Sheet'.C1:.C3];;1)*Rate", false},
      {fdExcelR1C1, "NA()+HLOOKUP(R1C1,R[-1]C:R[1]C[2],2)", "NA()+HLOOKUP($A$1,C4:E6,2)",
       "NA()+HLOOKUP(R1C1,R[-1]C:R[1]C[2],2)", "NA()+HLOOKUP([.$A$1];[.C4:.E6];2)", false},
      {fdOpenDocument, "SUMPRODUCT([.A1:.A3];[.B1:.B3])+COM.MICROSOFT.IFS([.A1]>1;1)",
       "SUMPRODUCT(A1:A3,B1:B3)+_xlfn.IFS(A1>1,1)",
       "SUMPRODUCT(R[-4]C[-2]:R[-2]C[-2],R[-4]C[-1]:R[-2]C[-1])+_xlfn.IFS(R[-4]C[-2]>1,1)",
       "SUMPRODUCT([.A1:.A3];[.B1:.B3])+COM.MICROSOFT.IFS([.A1]>1;1)", false},
      // A name that nothing defines is carried, and told.
      {fdExcelA1, "EDATE(A1,-1)+Nowhere", "EDATE(A1,-1)+Nowhere", "EDATE(R[-4]C[-2],-1)+Nowhere",
       "EDATE([.A1];-1)+Nowhere", true},
      // What the parser cannot read goes back only to its own dialect.
      {fdExcelA1, "SUM({1,2;3,4})", "SUM({1,2;3,4})", "", "", false},
  };
  PCell cell = sheet->GetCell(4, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kept);
    sheet->KeepFormula(cell, c.Kept, c.Dialect);
    // Preset to the opposite of the expected answer, so the check passes only if the call really
    // writes the flag, for true as well as for false.
    bool undefined = !c.UndefinedName;
    EXPECT_EQ(sheet->KeptFormulaInDialect(cell, fdExcelA1, &undefined), c.A1);
    EXPECT_EQ(undefined, c.UndefinedName);
    EXPECT_EQ(sheet->KeptFormulaInDialect(cell, fdExcelR1C1), c.R1C1);
    EXPECT_EQ(sheet->ReadFormulaInDialect(cell, fdOpenDocument), c.OpenDocument);
    // Rendering must not turn the kept text into an ordinary formula; it stays kept after being
    // read in each dialect.
    EXPECT_NE(sheet->KeptFormula(cell), nullptr);
  }
  EXPECT_EQ(book.ErrorMsgList().Count(), 0);
}

TEST_F(FormulaTest, IgnoredFormulasAreStoredUnparsedAndNeverCalculated) {
  // The option has to be on before the write, since it is the write that skips parsing. Otherwise
  // this unfinished text would throw.
  book.SetOptions(TsWorkbookOptions{book.Options()}.Include(boIgnoreFormulas));
  PCell cell = sheet->WriteFormulaAt(0, 0, "= A1 +  foo(");
  PsFormula f = FormulaAt(sheet, 0, 0);
  ASSERT_NE(f, nullptr);
  // Only the equals sign is taken off. The spaces stay, because canonical text comes from a tree
  // and none is made here.
  EXPECT_EQ(f->Text(), " A1 +  foo(");
  EXPECT_EQ(f->Parser, nullptr);
  EXPECT_TRUE(cell->Flags.Contains(cfHasFormula));
  // Neither the direct call nor the sweep of the whole book may touch the formula: the cell stays
  // empty and the state stays csNotCalculated.
  sheet->CalcFormula(f);
  book.CalcFormulas();
  EXPECT_EQ(cell->ContentType, cctEmpty);
  EXPECT_EQ(f->CalcState, csNotCalculated);
}

// Hands its argument on unchanged and only marks it as a hyperlink. Splitting the text into target
// and caption is left to the code that writes the result into the cell.
void HyperlinkCallBack(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  AResult.ResultType = rtHyperlink;
  AResult.StringValue = ArgToString(AArgs[0]);
}

TEST_F(FormulaTest, ResultsAreWrittenByTheirType) {
  // Registered before any formula that calls it is written, because writing outside file reading
  // parses the text at once.
  GetBuiltInExpressionManager()->AddFunction(bcMath, "LINK", 'S', "S", 359, &HyperlinkCallBack);
  Number(sheet, 0, 0, 5);
  Text(sheet2, 0, 0, "there");
  // Number serves three types: it is the value of a number, nonzero for true in a boolean, and the
  // error code cast to double for an error. Text counts only for text results.
  struct Case {
    const char* Formula;
    TCellContentType Type;
    double Number;
    const char* Text;
  };
  const Case cases[] = {
      {"=1+2*3", cctNumber, 7, ""},
      {"=A1*2", cctNumber, 10, ""},
      {"=\"ab\"&\"c\"", cctUTF8String, 0, "abc"},
      {"=1<2", cctBool, 1, ""},
      {"=#N/A", cctError, errArgError, ""},
      {"=Nowhere!A1", cctError, errIllegalRef, ""},
      {"=A1", cctNumber, 5, ""},
      {"=Sheet2!A1", cctUTF8String, 0, "there"},
      {"=Z99", cctEmpty, 0, ""},
  };
  // Each calculation tells the cell's listeners once.
  int events = 0;
  sheet->OnChangeCell = [&](TsWorksheet*, uint32_t, uint32_t) { ++events; };
  const auto calculate = [&](PCell ACell) {
    // Reset right before the calculation, so that a notice sent by the preceding write is not
    // counted.
    events = 0;
    sheet->CalcFormula(FormulaAt(sheet, ACell->Row, ACell->Col));
    EXPECT_EQ(events, 1);
  };
  // All cases share D4, so each result has to replace what the previous one left. The last, =Z99,
  // must make the cell empty although it has just held the text "there".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Formula);
    PCell cell = sheet->WriteFormulaAt(3, 3, c.Formula);
    calculate(cell);
    EXPECT_EQ(cell->ContentType, c.Type);
    EXPECT_TRUE(cell->Flags.Contains(cfHasFormula));
    EXPECT_EQ(FormulaAt(sheet, 3, 3)->CalcState, csCalculated);
    if (c.Type == cctNumber) {
      EXPECT_EQ(cell->NumberValue, c.Number);
    } else if (c.Type == cctBool) {
      EXPECT_EQ(cell->BoolValue, c.Number != 0);
    } else if (c.Type == cctError) {
      EXPECT_EQ(cell->ErrorValue, static_cast<TsErrorValue>(c.Number));
    } else if (c.Type == cctUTF8String) {
      EXPECT_EQ(cell->Text().Str(), c.Text);
    }
  }

  // A range result writes nothing: the earlier value stays.
  PCell cell = sheet->WriteFormulaAt(4, 4, "=A1:B2");
  sheet->WriteFormula(cell, "=A1:B2");
  // E5 has never held a value, so the value that stays is an empty cell.
  sheet->CalcFormula(FormulaAt(sheet, 4, 4));
  EXPECT_EQ(cell->ContentType, cctEmpty);

  // A text of two lines wraps.
  Text(sheet2, 1, 0, "one\ntwo");
  cell = sheet->WriteFormulaAt(5, 1, "=Sheet2!A2");
  calculate(cell);
  EXPECT_EQ(cell->Text().Str(), "one\ntwo");
  // The format is looked up after the calculation, because the wrap belongs to the format record
  // that the cell's index points to, and calculating is what sets it.
  EXPECT_TRUE(book.GetPointerToCellFormat(cell->FormatIndex)->UsedFormattingFields.Contains(uffWordWrap));
  EXPECT_TRUE(cell->Flags.Contains(cfHasFormula));

  // The mark |#@#| divides the result: what stands before it becomes the link's target, what
  // follows becomes the cell's text. Without the mark, as in the next formula, the whole text
  // serves as both.
  cell = sheet->WriteFormulaAt(5, 0, "=LINK(\"http://x.org|#@#|Click\")");
  calculate(cell);
  ASSERT_NE(sheet->FindHyperlink(cell), nullptr);
  EXPECT_EQ(sheet->FindHyperlink(cell)->Target, "http://x.org");
  EXPECT_EQ(cell->Text().Str(), "Click");

  cell = sheet->WriteFormulaAt(6, 0, "=LINK(\"http://y.org\")");
  calculate(cell);
  ASSERT_NE(sheet->FindHyperlink(cell), nullptr);
  EXPECT_EQ(sheet->FindHyperlink(cell)->Target, "http://y.org");
  EXPECT_EQ(cell->Text().Str(), "http://y.org");
}

TEST_F(FormulaTest, SelfReferenceShowsRefErrorAndLogsTheCircle) {
  PCell cell = sheet->WriteFormulaAt(0, 0, "=A1");
  // The circle must end in an error value, not in endless recursion or an exception to the caller.
  // The formula still counts as calculated afterwards.
  sheet->CalcFormula(FormulaAt(sheet, 0, 0));
  EXPECT_EQ(cell->ContentType, cctError);
  EXPECT_EQ(cell->ErrorValue, errIllegalRef);
  EXPECT_EQ(LastLogLine(), "Circular reference found when calculating worksheet formula in cell A1");
  EXPECT_EQ(FormulaAt(sheet, 0, 0)->CalcState, csCalculated);
}

// Every failure while one formula is calculated stays in that formula.
TEST_F(FormulaTest, FailuresOfOneFormulaBecomeItsErrorValue) {
  struct Case {
    const char* Name;
    std::function<void()> Raise;
    TsErrorValue Expected;
    bool Logged;
  };
  // Arithmetic and conversion failures have an error value of their own and are not logged; the
  // others become errIllegalRef and leave a log line. Keep the unlogged cases first: earlier rows
  // stay on the sheet, and if a sweep calculated them again, their messages would count against a
  // later unlogged case.
  const Case cases[] = {
      {"FZERO", [] { throw EZeroDivide("Division by zero"); }, errDivideByZero, false},
      {"FOVER", [] { throw EOverflow("Floating point overflow"); }, errOverflow, false},
      {"FINVALID", [] { throw EInvalidOp("Invalid floating point operation"); }, errOverflow, false},
      {"FCONVERT", [] { throw EConvertError("\"x\" is not a valid number"); }, errWrongType, false},
      {"FAPP", [] { throw std::runtime_error("Service unavailable"); }, errIllegalRef, true},
      {"FCALC", [] { throw ECalcEngine("Engine trouble"); }, errIllegalRef, true},
      {"FTHROWINT", [] { throw 42; }, errIllegalRef, true},
  };
  int32_t row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The registered function captures its own copy of the callable and so does not depend on the
    // loop's case.
    std::function<void()> raise = c.Raise;
    GetBuiltInExpressionManager()->AddFunction(
        bcMath, c.Name, 'F', "", -1,
        TsExprFunctionEvent([raise](TsExpressionResult&, const TsExprParameterArray&) { raise(); }));
    const int32_t logBefore = book.ErrorMsgList().Count();
    // Adding 1 puts the failing call inside a larger expression, so the failure has to end the
    // whole formula and not just the call.
    PCell cell = sheet->WriteFormulaAt(row, 0, std::string("=") + c.Name + "()+1");
    PCell next = sheet->WriteFormulaAt(row, 1, "=2+2");
    book.CalcFormulas();
    EXPECT_EQ(cell->ContentType, cctError);
    EXPECT_EQ(cell->ErrorValue, c.Expected);
    EXPECT_EQ(FormulaAt(sheet, row, 0)->CalcState, csCalculated);
    EXPECT_EQ(book.ErrorMsgList().Count() > logBefore, c.Logged);
    // The sweep went on.
    EXPECT_EQ(next->NumberValue, 4);
    ++row;
  }
  // The thrown int is no std::exception and has no message to quote, hence the general wording. It
  // is the seventh case, in row index 6, which is cell A7.
  EXPECT_EQ(LastLogLine(), "Unknown failure when calculating worksheet formula in cell A7");
}

TEST_F(FormulaTest, StoredTextThatNoLongerParsesGivesRefErrorAndTheSweepGoesOn) {
  sheet->GetCell(0, 0)->Flags.Include(cfHasFormula);
  // Entered straight into the formula list, since WriteFormula would refuse "1+" outside file
  // reading.
  sheet->Formulas().AddFormula(0, 0, "1+");
  PCell other = sheet->WriteFormulaAt(1, 0, "=A1&\"!\"");
  book.CalcFormulas();
  EXPECT_EQ(sheet->FindCell(0, 0)->ErrorValue, errIllegalRef);
  // A1 is met twice, by the sweep and through the reference in A2, yet its failure is logged once.
  // The error passes through the & operator, so A2 is an error too.
  EXPECT_EQ(book.ErrorMsgList().Count(), 1);
  EXPECT_EQ(other->ContentType, cctError);
}

TEST_F(FormulaTest, FormulaWithoutTextOrTreeRaisesAlone) {
  PsFormula empty = sheet->Formulas().AddFormula(0, 0, "");
  // Written as try and catch rather than EXPECT_THROW because the message is checked as well.
  try {
    sheet->CalcFormula(empty);
    ADD_FAILURE() << "no exception";
  } catch (const ECalcEngine& e) {
    EXPECT_STREQ(e.what(), "CalcFormula: no formula specified.");
  }
  PCell other = sheet->WriteFormulaAt(1, 0, "=3");
  // The empty record is still in the list here. Calculating it directly throws, but the sweep must
  // get past it and reach A2.
  EXPECT_NO_THROW(book.CalcFormulas());
  EXPECT_EQ(other->NumberValue, 3);
}

TEST_F(FormulaTest, CopyingRebasesRelativeReferences) {
  PCell from = sheet->WriteFormulaAt(0, 1, "=A1+$A$1+A$1+Sheet2!A1");
  PCell to = sheet->GetCell(1, 1);
  // From B1 to B2 the offset is one row and no column: A1 becomes A2, while the fixed row of A$1
  // stays. References to another sheet shift in the same way.
  sheet->CopyFormula(from, to, sheet);
  EXPECT_EQ(sheet->ReadFormula(to), "A2+$A$1+A$1+Sheet2!A2");
  EXPECT_TRUE(to->Flags.Contains(cfHasFormula));
  EXPECT_TRUE(to->Flags.Contains(cf3dFormula));
  // The source is unchanged and out of copy mode.
  EXPECT_EQ(sheet->ReadFormula(from), "A1+$A$1+A$1+Sheet2!A1");
  EXPECT_FALSE(FormulaAt(sheet, 0, 1)->Parser->CopyMode());

  // B1 to D3 moves two rows and two columns, so A1 becomes C3 and A$1 becomes C$1.
  sheet->CopyFormulaAt(from, 2, 3);
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(2, 3)), "C3+$A$1+C$1+Sheet2!C3");
}

TEST_F(FormulaTest, AFormulaKeepsItsIdWhereverItMovesAndAWrittenOneHasANewOne) {
  // B2 = A2*2 with A1:A2 = 2, 1 as a sort key: B2's row sorts first.
  struct TCase {
    const char* What;
    void (*Edit)(TsWorksheet*);
    uint32_t Row, Col;  // where B2's formula is afterwards
    bool Same;          // the same formula (its id) or another one
  };
  const TCase cases[] = {
      {"row inserted", [](TsWorksheet* S) { S->InsertRow(0); }, 2, 1, true},
      {"column inserted", [](TsWorksheet* S) { S->InsertCol(1); }, 1, 2, true},
      {"row deleted", [](TsWorksheet* S) { S->DeleteRow(0); }, 0, 1, true},
      {"column deleted", [](TsWorksheet* S) { S->DeleteCol(0); }, 1, 0, true},
      {"column moved", [](TsWorksheet* S) { S->MoveCol(1, 3); }, 1, 3, true},
      {"cell moved", [](TsWorksheet* S) { S->MoveCell(S->FindCell(1, 1), 5, 4); }, 5, 4, true},
      {"rows sorted",
       [](TsWorksheet* S) {
         TsSortParams params;
         params.SortByCols = true;
         params.Keys = {TsSortKey{0, {}}};
         S->Sort(params, 0, 0, 1, 1);
       },
       0, 1, true},
      {"written again", [](TsWorksheet* S) { S->WriteFormulaAt(1, 1, "=A2*2"); }, 1, 1, false},
      {"copied", [](TsWorksheet* S) { S->CopyFormulaAt(S->FindCell(1, 1), 3, 3); }, 3, 3, false},
  };
  for (const TCase& c : cases) {
    // Each edit gets a new workbook, because the edits shift rows, columns and cells that the next
    // case expects in place.
    TsWorkbook other;
    TsWorksheet* s = other.AddWorksheet("Data");
    Number(s, 0, 0, 2);
    Number(s, 1, 0, 1);
    s->WriteFormulaAt(1, 1, "=A2*2");
    const uint32_t id = FormulaAt(s, 1, 1)->Id();
    // Stops at an id of 0; if formulas went without ids, the comparisons below would prove
    // nothing.
    ASSERT_NE(0u, id);
    c.Edit(s);
    const PsFormula moved = FormulaAt(s, c.Row, c.Col);
    ASSERT_NE(nullptr, moved) << c.What;
    EXPECT_EQ(c.Same, moved->Id() == id) << c.What;
    // The uniqueness check is for moved formulas only. After a copy, the original rightly still
    // holds the old id.
    if (!c.Same) continue;
    // No other formula has it.
    for (PsFormula f : s->Formulas().GetEnumerator()) {
      if (f != moved) {
        EXPECT_NE(id, f->Id()) << c.What;
      }
    }
  }
}

TEST_F(FormulaTest, CopyingIntoAnotherWorkbookMapsSheetsByName) {
  PCell from = sheet->WriteFormulaAt(0, 1, "=Sheet2!A1+'My Sheet'!B1+SUM(Sheet2:'My Sheet'!A1:A2)");
  TsWorkbook other;
  TsWorksheet* first = other.AddWorksheet("Other");
  // These two sheets stand in the opposite order to the ends of the 3-D range. Mapping by name
  // therefore turns the range round, to 'My Sheet:Sheet2', with the sheet of the lower index
  // first.
  other.AddWorksheet("My Sheet");
  other.AddWorksheet("Sheet2");
  PCell to = first->GetCell(0, 1);
  first->CopyFormula(from, to, sheet);
  EXPECT_EQ(first->ReadFormula(to), "Sheet2!A1+'My Sheet'!B1+SUM('My Sheet:Sheet2'!A1:A2)");

  // A sheet the destination lacks gives #REF!, never a reference to another sheet.
  TsWorkbook lacking;
  TsWorksheet* only = lacking.AddWorksheet("Sheet1");
  PCell to2 = only->GetCell(0, 1);
  // The target is again B1, so the cell addresses do not shift and only the sheets matter. A 3-D
  // range with both ends missing becomes a single #REF!.
  only->CopyFormula(from, to2, sheet);
  EXPECT_EQ(only->ReadFormula(to2), "#REF!+#REF!+SUM(#REF!)");
}

TEST_F(FormulaTest, TokenFormulasOfCells) {
  PCell cell = sheet->WriteFormulaAt(0, 1, "=1+2");
  TsSpreadsheetParser parser(sheet);
  parser.SetExpression(fdExcelA1, "1+2");
  // Tokens come in postfix order, the operands 1 and 2 and then the operator, so fekAdd is the
  // last of three.
  const TsRPNFormula rpn = sheet->BuildRPNFormula(cell);
  ASSERT_EQ(rpn.size(), 3u);
  EXPECT_EQ(rpn[2].Kind, fekAdd);
  EXPECT_EQ(rpn.size(), parser.GetRPNFormula().size());

  cell = sheet->WriteFormulaAt(0, 1, "=A1");
  // With a target cell the tokens are rebased as in a copy: B1 to C5 is four rows and one column,
  // so A1 becomes row 4, column 1, that is B5. The stored formula itself must not change.
  const TsRPNFormula moved = sheet->BuildRPNFormula(cell, sheet->GetCell(4, 2));
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].Row, 4);
  EXPECT_EQ(moved[0].Col, 1);
  EXPECT_FALSE(FormulaAt(sheet, 0, 1)->Parser->CopyMode());

  // A null cell and a cell without a formula both give an empty token list instead of an
  // exception.
  EXPECT_TRUE(sheet->BuildRPNFormula(nullptr).empty());
  EXPECT_TRUE(sheet->BuildRPNFormula(Number(sheet, 9, 9, 1)).empty());
}

TEST_F(FormulaTest, AttachingSetsTheFlagsAndNullDeletes) {
  PCell cell = sheet->GetCell(2, 2);
  TsFormulaParserPtr parser(new TsSpreadsheetParser(sheet, 2, 2));
  parser->SetExpression(fdExcelA1, "Sheet2!A1");
  // The list takes over the parser, and the local pointer is empty from here on. The flags are set
  // by AttachFormula, which is why it follows.
  PsFormula f = sheet->Formulas().AddFormula(2, 2, "Sheet2!A1", std::move(parser));
  sheet->AttachFormula(cell, f);
  EXPECT_TRUE(cell->Flags.Contains(cfHasFormula));
  EXPECT_TRUE(cell->Flags.Contains(cf3dFormula));
  // Attaching null removes the record from the list as well as the flag, so f must not be used
  // after this call.
  sheet->AttachFormula(cell, nullptr);
  EXPECT_FALSE(cell->Flags.Contains(cfHasFormula));
  EXPECT_EQ(FormulaAt(sheet, 2, 2), nullptr);
}

}  // namespace
}  // namespace celvane
