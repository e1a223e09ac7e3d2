/*
 * Parses short formulas and checks what they evaluate to, how they render in several dialects,
 * which tokens they yield and which pending formulas they calculate first. NodesTest fills a few
 * cells before a test; Parse and Eval turn a text into a parser or a result, and Show turns the
 * result into a short text that tables can compare. DependencyTest adds formula entries and
 * evaluates through TRecordingContext, which logs the order of calculation instead of running the
 * formulas. The call counter is global, so the fixture's constructor resets it for the next test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "expr_test_fixture.h"
#include "formula/dozEvalContext.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"

namespace celvane {
namespace {

using exprtest::ExprFixture;

int gCounterCalls = 0;
// Gives 1 whatever it is passed, so a sum shows how the calls were combined while the counter
// shows how many took place.
void CounterCallBack(TsExpressionResult& AResult, const TsExprParameterArray&) {
  ++gCounterCalls;
  AResult = FloatResult(1);
}

// A1 and A2 empty, B1 TRUE, C1 "12", D1 "abc", E1 #DIV/0!, F1 5, G1 "" and a counting function.
class NodesTest : public ExprFixture {
 public:
  // Rows and columns are 0-based, row first: (0, 1) is B1 and (0, 5) is F1. A1 and A2 are left
  // unwritten because the tables need truly empty cells beside G1, which holds an empty text.
  NodesTest() {
    Bool(sheet, 0, 1, true);
    Text(sheet, 0, 2, "12");
    Text(sheet, 0, 3, "abc");
    Error(sheet, 0, 4, errDivideByZero);
    Number(sheet, 0, 5, 5);
    Text(sheet, 0, 6, "");
    // Sheet2!A1 differs from the empty A1 of the first sheet, so reading the wrong sheet shows up
    // in the value.
    Number(sheet2, 0, 0, 42);
    GetBuiltInExpressionManager()->AddFunction(bcUser, "COUNTER", 'F', "", -1, &CounterCallBack);
    gCounterCalls = 0;
  }
};

// What a result shows, for tables: "5" (float), "i5" (integer), "TRUE", "'text'", "#DIV/0!", "cell B1",
// "range".
std::string Show(const TsExpressionResult& AResult) {
  // The prefix makes a table row check the result type together with the value: 5 and i5 are
  // different outcomes. A cell reference is shown without being read and without its sheet, so
  // Sheet2!A1 would show as "cell A1".
  switch (AResult.ResultType) {
    case rtFloat:
      return FloatToStr(AResult.FloatValue);
    case rtInteger:
      return "i" + IntToStr(AResult.IntegerValue);
    case rtBoolean:
      return AResult.BooleanValue ? "TRUE" : "FALSE";
    case rtString:
      return "'" + AResult.StringValue + "'";
    case rtError:
      return GetErrorValueStr(AResult.ErrorValue);
    case rtCell:
      return "cell " + GetCellString(AResult.CellRow, AResult.CellCol);
    case rtCellRange:
      return "range";
    default:
      return "type " + ResultTypeName(AResult.ResultType);
  }
}

// An empty cell counts as 0 in arithmetic (A1+1 is 1) but as empty text in comparisons, so A1=0 is
// FALSE and A1="" is TRUE. Text compares case-sensitively with capitals first, and text that reads
// as a number equals that number, while "abc"=5 is FALSE rather than an error.
TEST_F(NodesTest, OperatorsCoerceAndCompareAsTheLanguageSays) {
  // The signs treat cells and constants differently: +C1 turns the text "12" into 12, but +"3" is
  // #VALUE!. Parentheses, a plus on a boolean cell and a minus on an error cell hand the reference
  // on unread. -2147483648, the lowest signed 32-bit value, shows as an integer; one less shows as
  // a float.
  const struct {
    std::string Text;
    std::string Shown;
  } cases[] = {
      {"2+3", "5"},
      {"7/2", "3.5"},
      {"1/0", "#DIV/0!"},
      {"\"a\"+1", "#VALUE!"},
      {"TRUE+1", "2"},
      {"\"5\"+1", "6"},
      {"A1+1", "1"},
      {"A1=0", "FALSE"},
      {"A1=\"\"", "TRUE"},
      {"A1<1", "FALSE"},
      {"A1>=A2", "TRUE"},
      {"A1<=G1", "TRUE"},
      {"G1=A1", "TRUE"},
      {"0=A1", "FALSE"},
      {"A1>A2", "FALSE"},
      {"\"abc\"=\"ABC\"", "FALSE"},
      {"\"a\"<\"b\"", "TRUE"},
      {"\"B\"<\"a\"", "TRUE"},
      {"\"ab\"<\"abc\"", "TRUE"},
      {"\"5\"=5", "TRUE"},
      {"\"abc\"=5", "FALSE"},
      {"\"abc\"<>5", "TRUE"},
      {"C1=12", "TRUE"},
      {"C1=\"12\"", "TRUE"},
      {"-B1", "#VALUE!"},
      {"+B1", "cell B1"},
      {"-C1", "-12"},
      {"+C1", "12"},
      {"+D1", "'abc'"},
      {"-D1", "#VALUE!"},
      {"-\"abc\"", "#VALUE!"},
      {"-\"3\"", "-3"},
      {"+\"3\"", "#VALUE!"},
      {"-A1", "0"},
      {"+F1", "i5"},
      {"-F1", "i-5"},
      {"-E1", "cell E1"},
      {"-TRUE", "#VALUE!"},
      {"50%", "0.5"},
      {"E1%", "#VALUE!"},
      {"F1%", "0.05"},
      {"A1%", "0"},
      {"1+\"abc\"%", "#VALUE!"},
      {"1&TRUE", "'11'"},
      {"A1&\"x\"&1.5", "'x1.5'"},
      {"E1+1", "#DIV/0!"},
      {"1+E1", "#DIV/0!"},
      {"E1=E1", "#DIV/0!"},
      {"#N/A&1", "#N/A"},
      {"(F1)", "cell F1"},
      {"F1*2", "10"},
      {"2^10", "1024"},
      {"0^2", "0"},
      {"5^0", "1"},
      {"4^0.5", "2"},
      {"2^-2", "0.25"},
      {"(-2)^3", "-8"},
      {"-2147483648", "i-2147483648"},
      {"-2147483649", "-2147483649"},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(Eval(c.Text)), c.Shown) << c.Text;
}

TEST_F(NodesTest, ArithmeticIsFloatEvenForIntegers) {
  const TsExpressionResult r = Eval("2+3");
  EXPECT_EQ(r.ResultType, rtFloat);
  EXPECT_EQ(Eval("5").ResultType, rtInteger);
}

// These faults arrive as exceptions and not as error results, unlike 1/0, which the operator table
// expects to show #DIV/0!. So 0^-1 throws where a division by zero does not. 1E308*10 and
// 1E308+1E308 pass the largest double, about 1.8E308, and (-8)^0.5 has no real value.
TEST_F(NodesTest, FloatingPointFaultsLeaveTheEvaluation) {
  EXPECT_THROW(Eval("1E308*10"), EOverflow);
  EXPECT_THROW(Eval("10^400"), EOverflow);
  EXPECT_THROW(Eval("0^-1"), EZeroDivide);
  EXPECT_THROW(Eval("(-8)^0.5"), EInvalidOp);
  EXPECT_THROW(Eval("1E308+1E308"), EMathError);
}

// The counter is not reset between the steps, so the expected counts add up: 0 after the error on
// the left, 2 after two calls giving 1+1*2 = 3, and 3 after the IF.
TEST_F(NodesTest, AnErrorOperandStopsBeforeTheRightOperand) {
  EXPECT_EQ(Show(Eval("E1+COUNTER()")), "#DIV/0!");
  EXPECT_EQ(gCounterCalls, 0);
  EXPECT_EQ(Show(Eval("COUNTER()+COUNTER()*2")), "3");
  EXPECT_EQ(gCounterCalls, 2);
  // Every argument is evaluated before the call, the unused branch too.
  EXPECT_EQ(Show(Eval("IF(TRUE,7,COUNTER())")), "i7");
  EXPECT_EQ(gCounterCalls, 3);
}

// Rendering normalizes: spaces go, true becomes TRUE, and Sheet1!#REF! loses its sheet. What
// counts is that the rendered text is stable.
TEST_F(NodesTest, ConstantsRenderSoThatTheyReadBack) {
  const struct {
    std::string Text;
    std::string Rendered;
  } cases[] = {
      {"\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {"1.5", "1.5"},
      {"0.1", "0.1"},
      {"1E20", "1E20"},
      {"true", "TRUE"},
      {"#NULL!&#DIV/0!&#VALUE!&#REF!&#NAME?&#NUM!&#N/A&#FORMULA?",
       "#NULL!&#DIV/0!&#VALUE!&#REF!&#NAME?&#NUM!&#N/A&#FORMULA?"},
      {"Sheet1!#REF!", "#REF!"},
      {"1 + ( 2 )", "1+(2)"},
      {"+ (1)", "+(1)"},
  };
  for (const auto& c : cases) {
    auto parser = Parse(c.Text);
    const std::string rendered = parser->AsString();
    EXPECT_EQ(rendered, c.Rendered) << c.Text;
    // Parsing the rendered text and rendering it again must change nothing, or a formula would
    // drift each time it is saved and loaded.
    EXPECT_EQ(Parse(rendered)->AsString(), rendered) << c.Text;
  }
  // The doubled quotes belong to the formula text only; the value holds single ones.
  EXPECT_EQ(Eval("\"say \"\"hi\"\"\"").StringValue, "say \"hi\"");
}

TEST_F(NodesTest, UnsupportedFormulaErrorRendersReadably) {
  TsSpreadsheetParser parser(sheet);
  // Built directly from the error value, without parsing, so the rendered text is tested apart
  // from the parser. The next check then sends that text through the parser and expects the same
  // error back.
  TsConstExprNode node(&parser, errFormulaNotSupported);
  EXPECT_EQ(node.AsString(), "#FORMULA?");
  EXPECT_EQ(Show(Eval(node.AsString())), GetErrorValueStr(errFormulaNotSupported));
}

TEST_F(NodesTest, FloatConstantFollowsTheDialect) {
  // Both separators change, since a decimal comma would otherwise clash with a comma between
  // arguments. The input 1.5 still parses with a point, and only the localized rendering takes the
  // comma from the settings.
  book.FormatSettings().DecimalSeparator = ',';
  book.FormatSettings().ListSeparator = ';';
  auto parser = Parse("1.5");
  EXPECT_EQ(parser->GetExpression(fdExcelA1), "1.5");
  EXPECT_EQ(parser->GetExpression(fdLocalized), "1,5");
}

// A sheet name anywhere in the tree is enough, whether under a sign, in parentheses or among the
// arguments of a call.
TEST_F(NodesTest, ThreeDimensionalLinks) {
  for (const char* text : {"-(Sheet2!A1)", "(Sheet2!A1)", "SUM(1,Sheet2!A1:B2)", "Sheet1:Sheet2!A1"})
    EXPECT_TRUE(Parse(text)->Has3DLinks()) << text;
  for (const char* text : {"A1", "SUM(A1:B2)", "1+2"}) EXPECT_FALSE(Parse(text)->Has3DLinks()) << text;
}

TEST_F(NodesTest, ReferencesRenderInEveryDialect) {
  // The corners are put in order and each coordinate takes its own $ along: B$5:$A1 becomes
  // $A1:B$5. A sheet name is written as the workbook spells it, so sheet2 turns into Sheet2, and
  // an unknown sheet becomes #REF!. For a span of sheets A1 style quotes both names as one, while
  // OpenDocument puts one sheet at each corner.
  const struct {
    std::string Text;
    std::string A1;
    std::string ODS;
  } cases[] = {
      {"B$5:$A1", "$A1:B$5", "[.$A1:.B$5]"},
      {"A1:A1", "A1:A1", "[.A1:.A1]"},
      {"Sheet2!A1:A1", "Sheet2!A1:A1", "[Sheet2.A1:.A1]"},
      {"Sheet1:Sheet2!A1", "Sheet1:Sheet2!A1", "[Sheet1.A1:Sheet2.A1]"},
      {"A1", "A1", "[.A1]"},
      {"'My Sheet'!A1", "'My Sheet'!A1", "[$'My Sheet'.A1]"},
      {"Sheet2!A1", "Sheet2!A1", "[Sheet2.A1]"},
      {"sheet2!$B$2", "Sheet2!$B$2", "[Sheet2.$B$2]"},
      {"Sheet1:'My Sheet'!A1:B2", "'Sheet1:My Sheet'!A1:B2", "[Sheet1.A1:$'My Sheet'.B2]"},
      {"'Sheet1:My Sheet'!A1:B2", "'Sheet1:My Sheet'!A1:B2", "[Sheet1.A1:$'My Sheet'.B2]"},
      {"Sheet2!A1:B2", "Sheet2!A1:B2", "[Sheet2.A1:.B2]"},
      {"Nowhere!A1", "#REF!", "#REF!"},
  };
  for (const auto& c : cases) {
    auto parser = Parse(c.Text);
    EXPECT_EQ(parser->GetExpression(fdExcelA1), c.A1) << c.Text;
    EXPECT_EQ(parser->GetExpression(fdOpenDocument), c.ODS) << c.Text;
  }
}

TEST_F(NodesTest, RangeIsStoredOrderedWithItsFlags) {
  auto parser = Parse("B$5:$A1");
  auto* range = dynamic_cast<TsCellRangeExprNode*>(parser->ExprRoot());
  ASSERT_NE(range, nullptr);
  const TsCellRange r = range->GetRange();
  EXPECT_EQ(r.Row1, 0u);
  EXPECT_EQ(r.Col1, 0u);
  EXPECT_EQ(r.Row2, 4u);
  EXPECT_EQ(r.Col2, 1u);
  // Row 1 came from $A1 and column B from B$5, both relative; column A and row 5 are fixed, so
  // their flags are missing.
  EXPECT_EQ(range->Flags(), (TsRelFlags{rfRelRow, rfRelCol2}));
}

// From C3 to D5 is two rows down and one column right, so A1 reads B3, A$1 reads B$1 and $A$1
// stays. The range shows as B3:$B$2, which means its corners are not put in order again after the
// shift.
TEST_F(NodesTest, CopyModeShiftsRelativeCoordinates) {
  auto parser = Parse("A1+$A$1+A$1+SUM(A1:$B$2)");
  PCell from = sheet->GetCell(2, 2);  // C3
  PCell to = sheet->GetCell(4, 3);    // D5
  parser->SetCopyCells(from, to);
  EXPECT_TRUE(parser->CopyMode());
  EXPECT_EQ(parser->AsString(), "B3+$A$1+B$1+SUM(B3:$B$2)");
  // Moving above the first row leaves no position.
  parser->SetCopyCells(to, from);
  // The way back is two rows up and one column left. A$1 keeps its row but would need a column
  // before A, so it fails as well.
  EXPECT_EQ(parser->AsString(), "#REF!+$A$1+#REF!+SUM(#REF!)");
  // Null cells end copy mode. The old text returns because the shift applies to rendering and
  // leaves the stored coordinates alone.
  parser->SetCopyCells(nullptr, nullptr);
  EXPECT_EQ(parser->AsString(), "A1+$A$1+A$1+SUM(A1:$B$2)");
}

// Evaluation gives the place and not the content: sheet pointer, 0-based sheet index and name. The
// 42 is read only when ArgToFloat asks for a number.
TEST_F(NodesTest, CellReferenceEvaluatesToAReference) {
  const TsExpressionResult r = Eval("Sheet2!A1");
  ASSERT_EQ(r.ResultType, rtCell);
  EXPECT_EQ(r.Worksheet, sheet2);
  EXPECT_EQ(r.CellSheetIndex, 1);
  EXPECT_EQ(r.CellSheetName, "Sheet2");
  EXPECT_DOUBLE_EQ(ArgToFloat(r), 42);
  // An empty cell stays distinguishable from 0.
  EXPECT_EQ(Eval("A1").ResultType, rtCell);
  EXPECT_EQ(Show(Eval("Nowhere!A1")), "#REF!");
}

TEST_F(NodesTest, ReferencesKeepLongSheetNamesWhole) {
  // Longer than the 31 characters Excel allows, so a name cut to that length would be noticed.
  const std::string name(40, 'L');
  TsWorksheet* longSheet = book.AddWorksheet(name);
  Number(longSheet, 0, 0, 7);
  auto parser = Parse(name + "!A1*2");
  EXPECT_EQ(parser->AsString(), name + "!A1*2");
  EXPECT_EQ(Show(parser->Evaluate()), "14");
}

TEST_F(NodesTest, RangeEvaluatesToRectangleAndSheets) {
  // The corners are given in reverse and sorted to A1:B5, while the sheets span the indexes 0 to
  // 2. The result's worksheet is the first of the span.
  const TsExpressionResult r = Eval("Sheet1:'My Sheet'!B5:A1");
  ASSERT_EQ(r.ResultType, rtCellRange);
  EXPECT_EQ(r.CellRange.Row1, 0u);
  EXPECT_EQ(r.CellRange.Row2, 4u);
  EXPECT_EQ(r.CellRange.Col2, 1u);
  EXPECT_EQ(r.CellRange.Sheet1, 0);
  EXPECT_EQ(r.CellRange.Sheet2, 2);
  EXPECT_EQ(r.Worksheet, sheet);
  // 5 from F1 and 42 from Sheet2!A1 make 47; the boolean, the texts and the error in the same row
  // add nothing.
  EXPECT_EQ(Show(Eval("SUM(Sheet1:Sheet2!A1:F1)")), "47");
  // A last sheet without a first one is refused when the node is constructed.
  EXPECT_THROW(TsCellRangeExprNode(Parse("1").get(), sheet, "", "Sheet2", TsCellRange{}, {}), Exception);
}

// The context of the tests stands in for the worksheet: it records the order
// and "calculates" by writing the row number into the cell.
class TRecordingContext : public TsEvaluationContext {
 public:
  using TsEvaluationContext::TsEvaluationContext;
  // A formula met again while still in calculation is a cycle, and it is raised before the entry
  // is recorded. The formula's own text is never evaluated. Setting csCalculated at the end keeps
  // a second reference from calculating it again.
  void CalcPending(TsWorksheet* ASheet, TsFormula* AFormula) override {
    if (AFormula->CalcState == csCalculating) RaiseCircularReference(AFormula->Row, AFormula->Col);
    Calculated.push_back(GetCellString(AFormula->Row, AFormula->Col));
    PCell cell = ASheet->GetCell(AFormula->Row, AFormula->Col);
    cell->ContentType = cctNumber;
    // The value is the row number as written in A1 style, so H2 holds 2 and sums reveal which
    // cells were calculated.
    cell->SetNumber(AFormula->Row + 1);
    AFormula->CalcState = csCalculated;
  }
  std::vector<std::string> Calculated;
};

class DependencyTest : public NodesTest {
 public:
  // The entry goes into the sheet's formula store; the flag on the cell is separate and can be
  // left out to test an entry that has no cell. The returned pointer lets a test set the
  // calculation state.
  TsFormula* AddFormula(uint32_t ARow, uint32_t ACol, bool AWithCell = true) {
    if (AWithCell) sheet->GetCell(ARow, ACol)->Flags.Include(cfHasFormula);
    return sheet->Formulas().AddFormula(ARow, ACol, "1");
  }
  TsExpressionResult EvalRecorded(const std::string& AText) { return Parse(AText)->Evaluate(context); }

  TRecordingContext context{&book};
};

TEST_F(DependencyTest, PendingFormulaIsCalculatedBeforeItsCellIsRead) {
  AddFormula(1, 7);                            // H2
  AddFormula(2, 7, false);                     // H3: an entry without its cell
  AddFormula(3, 7)->CalcState = csCalculated;  // H4
  // 2 + 3*10 + 0: H4 is marked as calculated, so it is not run, and its cell without a value
  // counts as 0.
  EXPECT_EQ(Show(EvalRecorded("H2+H3*10+H4")), "32");
  EXPECT_EQ(context.Calculated, (std::vector<std::string>{"H2", "H3"}));
}

// The entries are added out of order, yet they run by row and then by column. A2 and B2 give 2
// each and A5 gives 5, which makes 9.
TEST_F(DependencyTest, RangeCalculatesItsPendingFormulasInStoreOrder) {
  AddFormula(9, 1);  // B10: outside
  AddFormula(4, 0);  // A5
  AddFormula(1, 1);  // B2
  AddFormula(1, 0);  // A2
  AddFormula(0, 2);  // C1: outside
  EXPECT_EQ(Show(EvalRecorded("SUM(A1:B5)")), "9");
  EXPECT_EQ(context.Calculated, (std::vector<std::string>{"A2", "B2", "A5"}));
}

// The message names the first blocked cell in store order: A1 for A1:A10, but A5 once the range
// starts at A2.
TEST_F(DependencyTest, FormulaBeingCalculatedIsACircularReference) {
  AddFormula(0, 0)->CalcState = csCalculating;  // A1
  AddFormula(4, 0)->CalcState = csCalculating;  // A5
  for (const auto& [text, cell] :
       {std::pair{"A1+1", "A1"}, std::pair{"SUM(A1:A10)", "A1"}, std::pair{"SUM(A2:A10)", "A5"}}) {
    try {
      EvalRecorded(text);
      // Reached only if no exception came, which would otherwise pass unnoticed.
      ADD_FAILURE() << text;
    } catch (const ECalcEngine& e) {
      EXPECT_EQ(e.what(),
                std::string("Circular reference found when calculating worksheet formula in cell ") + cell);
    }
  }
}

// Uses the plain context and not the recording one. For a calculated formula it does nothing at
// all, so not even a cell appears at A1.
TEST_F(NodesTest, ContextRaisesForCircularAndSkipsCalculated) {
  TsEvaluationContext context(&book);
  TsFormula* f = sheet->Formulas().AddFormula(0, 0, "1");
  f->CalcState = csCalculating;
  EXPECT_THROW(context.CalcPending(sheet, f), ECalcEngine);
  f->CalcState = csCalculated;
  EXPECT_NO_THROW(context.CalcPending(sheet, f));
  EXPECT_EQ(sheet->FindCell(0, 0), nullptr);
}

TEST_F(NodesTest, DefinedNamesEvaluateToReferences) {
  TsSpreadsheetParser parser(sheet);
  // The numbers are first row and column, last row and column, then first and last sheet, 0-based:
  // One is F1 and Block is B1:C3. Broken has an impossible row and Gone names sheets the workbook
  // does not have; both are kept as names and give #REF! only when evaluated.
  parser.Identifiers().AddVariable("One", TsCellRange3d{0, 5, 0, 5, 0, 0});
  parser.Identifiers().AddVariable("Block", TsCellRange3d{0, 1, 2, 2, 0, 0});
  parser.Identifiers().AddVariable("Broken", TsCellRange3d{UINT32_MAX, 0, 0, 0, 0, 0});
  parser.Identifiers().AddVariable("Gone", TsCellRange3d{0, 0, 0, 0, 9, 9});
  parser.SetExpression(fdExcelA1, "One");
  EXPECT_EQ(Show(parser.Evaluate()), "cell F1");
  EXPECT_EQ(parser.AsString(), "One");
  EXPECT_FALSE(parser.Has3DLinks());
  parser.SetExpression(fdExcelA1, "Block");
  EXPECT_EQ(Show(parser.Evaluate()), "range");
  parser.SetExpression(fdExcelA1, "Broken");
  EXPECT_EQ(Show(parser.Evaluate()), "#REF!");
  parser.SetExpression(fdExcelA1, "Gone");
  EXPECT_EQ(Show(parser.Evaluate()), "#REF!");
  // As tokens a name is an identifier without arguments, and reads back as itself.
  parser.SetExpression(fdExcelA1, "SUM(Block)+One");
  const TsRPNFormula rpn = parser.GetRPNFormula();
  // Block, SUM, One and the addition, in that order. ArgCount 0 marks the name, and the tokens
  // must rebuild the same text.
  ASSERT_EQ(rpn.size(), 4u);
  EXPECT_EQ(rpn[0].Kind, fekFunc);
  EXPECT_EQ(rpn[0].FunctionName, "Block");
  EXPECT_EQ(rpn[0].ArgCount, 0);
  parser.SetRPNFormula(rpn);
  EXPECT_EQ(parser.AsString(), "SUM(Block)+One");
  parser.SetExpression(fdExcelA1, "One+1");
  EXPECT_EQ(Show(parser.Evaluate()), "6");
}

TEST_F(NodesTest, ArgumentCountCheckOfFunctionNodes) {
  // Small f marks an optional parameter and capital F a required one, so a required one follows
  // the optional here and a single argument is too few.
  GetBuiltInExpressionManager()->AddFunction(bcUser, "GAP", 'F', "FfF", -1, &exprtest::TwoArgCallBack);
  // The parser stops at the optional second parameter; the third is required.
  EXPECT_EQ(ParseError("GAP(1)"), "Invalid argument count for function GAP");
  EXPECT_EQ(Show(Eval("GAP(1,2,3)")), "i3");
  EXPECT_EQ(Show(Eval("LOG(1)")), "i1");
}

// Operands come before the token that uses them. In -Sheet2!A1% the minus comes before the
// percent, so the sign binds first, and parentheses keep a token of their own so that the text can
// be rebuilt.
TEST_F(NodesTest, TokenItemsOfCalls) {
  auto sum = Parse("SUM(1,A1,B1:C2)")->GetRPNFormula();
  ASSERT_EQ(sum.size(), 4u);
  EXPECT_EQ(sum[0].Kind, fekInteger);
  EXPECT_EQ(sum[1].Kind, fekCell);
  EXPECT_EQ(sum[2].Kind, fekCellRange);
  EXPECT_EQ(sum[3].Kind, fekFunc);
  EXPECT_EQ(sum[3].FunctionName, "SUM");
  EXPECT_EQ(sum[3].ArgCount, 3);
  auto abs = Parse("ABS(-Sheet2!A1%)")->GetRPNFormula();
  const std::vector<TsFEKind> kinds{fekCell3d, fekUMinus, fekPercent, fekFunc};
  ASSERT_EQ(abs.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(abs[i].Kind, kinds[i]);
  EXPECT_EQ(abs[0].Sheet, 1);
  EXPECT_EQ(abs[3].ArgCount, 1);
  auto ops = Parse("(1-2.5)&\"x\"<>#N/A")->GetRPNFormula();
  const std::vector<TsFEKind> opKinds{fekInteger, fekNum,    fekSub, fekParen,
                                      fekString,  fekConcat, fekErr, fekNotEqual};
  ASSERT_EQ(ops.size(), opKinds.size());
  for (size_t i = 0; i < opKinds.size(); ++i) EXPECT_EQ(ops[i].Kind, opKinds[i]) << i;
}

TEST_F(NodesTest, MissingArgumentCarriesTheFormulaCell) {
  // Hands its argument back unchanged, which makes the value passed for an omitted argument
  // visible to the test.
  GetBuiltInExpressionManager()->AddFunction(
      bcUser, "ECHO", '?', "?", -1,
      TsExprFunctionEvent(
          [](TsExpressionResult& AResult, const TsExprParameterArray& AArgs) { AResult = AArgs[0]; }));
  auto parser = Parse("ECHO()", fdExcelA1, 3, 4);
  const TsExpressionResult r = parser->Evaluate();
  EXPECT_EQ(r.ResultType, rtMissingArg);
  EXPECT_EQ(r.CellRow, 3u);
  EXPECT_EQ(r.CellCol, 4u);
  EXPECT_EQ(r.Worksheet, sheet);
  EXPECT_EQ(r.CellSheetName, "Sheet1");
  // A bare pointer to the parser, so the parser must outlive the result.
  EXPECT_EQ(r.Parser, parser.get());
}

TEST_F(NodesTest, IterateNodesVisitsReferencesAndReportsChanges) {
  auto parser = Parse("SUM(A1,-B2:C3)+(Sheet2!D4)");
  std::vector<std::string> seen;
  // Receives references only, in text order, and not the operators or the call around them. The
  // text is recorded before the row changes, so the list says D4 while the formula afterwards
  // reads D5. Only a reference with a sheet is moved and reported.
  const auto visit = [](TsExprNode* ANode, void* AData1, void*, bool& AChanged) {
    auto* list = static_cast<std::vector<std::string>*>(AData1);
    list->push_back(ANode->AsString());
    if (auto* cell = dynamic_cast<TsCellExprNode*>(ANode); cell && cell->HasSheet()) {
      cell->SetRow(cell->Row() + 1);
      AChanged = true;
    }
  };
  EXPECT_TRUE(parser->IterateNodes(visit, &seen, nullptr));
  EXPECT_EQ(seen, (std::vector<std::string>{"A1", "B2:C3", "Sheet2!D4"}));
  EXPECT_EQ(parser->AsString(), "SUM(A1,-B2:C3)+(Sheet2!D5)");
  seen.clear();
  auto plain = Parse("A1+1");
  // A1 has no sheet, so the visitor leaves the flag alone and no change is reported.
  EXPECT_FALSE(plain->IterateNodes(visit, &seen, nullptr));
}

}  // namespace
}  // namespace celvane
