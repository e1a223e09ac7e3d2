// Token formulas of the binary Excel formats: the bytes written for the
// formula engine's token lists, the tokens read back, and a round trip of
// every built-in function and every operator through a BIFF8 file.
#include <gtest/gtest.h>

#include "formats/biff/xlsbiff2.h"
#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsbiff8.h"
#include "formula/dozFuncRegistry.h"
#include "model/dozUtils.h"
#include "tests/formats/biff/BiffRecords.h"

namespace celvane {
namespace {

using namespace celvane::testing;

// The common writer with its BIFF5 operand layouts.
class TBiff5LayoutWriter : public TsSpreadBIFFWriter {
 public:
  using TsSpreadBIFFWriter::TsSpreadBIFFWriter;
  void WriteLabel(TStream&, uint32_t, uint32_t, std::string_view, PCell) override {}
  std::string Tokens(const TsRPNFormula& AFormula) {
    TsBIFFRecordBuffer buffer(0);
    std::string problem;
    EXPECT_TRUE(WriteRPNTokenArray(buffer, AFormula, problem)) << problem;
    TMemoryStream stream;
    buffer.WriteTo(stream);
    return stream.DataString().substr(4);
  }
  // False with the problem when the formula cannot be written as tokens.
  bool TryTokens(const TsRPNFormula& AFormula, std::string& AProblem) {
    TsBIFFRecordBuffer buffer(0);
    return WriteRPNTokenArray(buffer, AFormula, AProblem);
  }
  size_t SizeBytes = 2;

 protected:
  size_t RPNTokenArraySizeBytes() const override { return SizeBytes; }
};

class TokensTest : public ::testing::Test {
 protected:
  TokensTest() { RegisterBiff8Format(); }
  TsRPNFormula RPN(const std::string& AFormula) {
    PCell cell = FSheet->WriteFormulaAt(10, 10, AFormula);
    return FSheet->BuildRPNFormula(cell);
  }

  TsFormatRegistryScope FRegistry;
  TsWorkbook FBook;
  TsWorksheet* FSheet = FBook.AddWorksheet("Sheet1");
};

TEST_F(TokensTest, Biff5LayoutBytes) {
  TBiff5LayoutWriter writer(&FBook);
  struct Case {
    const char* Formula;
    std::string Bytes;  // size field, then the tokens
  };
  const Case cases[] = {
      {"A1+B1", std::string("\x09\x00\x44\x00\xC0\x00\x44\x00\xC0\x01\x03", 11)},
      {"SUM(A1:B2)", std::string("\x0B\x00\x25\x00\xC0\x01\xC0\x00\x01\x42\x01\x04\x00", 13)},
      {"$A$1", std::string("\x04\x00\x44\x00\x00\x00", 6)},
      {"65535", std::string("\x03\x00\x1E\xFF\xFF", 5)},
      {"70000", std::string("\x09\x00\x1F", 3) + Dbl(70000)},
      {"\"\"", std::string("\x02\x00\x17\x00", 4)},
      {"TRUE", std::string("\x02\x00\x1D\x01", 4)},
      {"#DIV/0!", std::string("\x02\x00\x1C\x07", 4)},
      {"ABS(-2)", std::string("\x07\x00\x1E\x02\x00\x13\x41\x18\x00", 9)},
  };
  for (const Case& c : cases) EXPECT_EQ(writer.Tokens(RPN(c.Formula)), c.Bytes) << c.Formula;
}

// What the common writer cannot write as tokens, and the problem it names: references to other
// sheets, which its version has no tokens for, and more token bytes than the size field counts.
TEST_F(TokensTest, TokenArraysTheWriterRefuses) {
  FBook.AddWorksheet("Two");
  std::string sum = "1";
  for (int i = 0; i < 70; ++i) sum += "+1";  // 71 integers of 3 bytes and 70 operators: 283 bytes
  struct Case {
    std::string Formula;
    size_t SizeBytes;
    std::string Problem;  // empty: written
    std::string Logged;
  };
  const Case cases[] = {
      {"Two!A1", 2, "3D cell addresses", "3D cell addresses are not supported."},
      {"SUM(Two!A1:B2)", 2, "3D cell address ranges", "3D cell address ranges are not supported."},
      {sum, 1, "the formula is too long", ""},
      {sum, 2, "", ""},
  };
  for (const Case& c : cases) {
    FBook.ErrorMsgList().Clear();
    TBiff5LayoutWriter writer(&FBook);
    writer.SizeBytes = c.SizeBytes;
    std::string problem;
    EXPECT_EQ(writer.TryTokens(RPN(c.Formula), problem), c.Problem.empty()) << c.Formula;
    EXPECT_EQ(problem, c.Problem) << c.Formula;
    EXPECT_EQ(FBook.GetErrorMsg(), c.Logged) << c.Formula;
  }
}

TEST_F(TokensTest, Biff8OperandLayouts) {
  // Cells take 4 bytes (row word, column word with the flags), areas 8, and a text its option byte.
  FBook.AddWorksheet("Two")->WriteNumber(0, 0, 5);
  FSheet->WriteFormulaAt(0, 0, "B2+\"\"");
  FSheet->WriteFormulaAt(0, 1, "SUM($A$1:C3)+Two!A1");
  const std::string stream = StreamOf(WriteToString(FBook, sfidExcel8()), "Workbook");
  const auto formulas = RecordsWithId(SplitRecords(stream), ridFormula);
  ASSERT_EQ(formulas.size(), 2u);
  EXPECT_EQ(formulas[0].Body.substr(20), std::string("\x09\x00\x44\x01\x00\x01\xC0\x17\x00\x01\x03", 11));
  const std::string second = formulas[1].Body.substr(20);
  EXPECT_EQ(second.substr(0, 11), std::string("\x15\x00\x25\x00\x00\x02\x00\x00\x00\x02\xC0", 11));
  // SUM(...) then tRef3dV with the external-sheet index of "Two" (entry 0) and +.
  EXPECT_EQ(second.substr(11), std::string("\x42\x01\x04\x00\x5A\x00\x00\x00\x00\x00\xC0\x03", 12));
  const auto externs = RecordsWithId(SplitRecords(stream), ridExternSheet);
  ASSERT_EQ(externs.size(), 1u);
  EXPECT_EQ(externs[0].Body, W(1) + W(0) + W(1) + W(1));
}

// Functions without an Excel number, and those called through an add-in name
// (number 255), cannot be tokens; every other one must read back as written.
TEST_F(TokensTest, EveryFunctionAndOperatorRoundTrips) {
  TsBuiltInExpressionManager* registry = GetBuiltInExpressionManager();
  std::vector<std::string> formulas;
  for (int32_t i = 0; i < registry->IdentifierCount(); ++i) {
    const TsBuiltInExprIdentifierDef* def = registry->Identifiers(i);
    if (def->ExcelCode() < 0 || def->ExcelCode() == 255) continue;
    std::string call = def->Name() + "(";
    int32_t mandatory = 0;
    for (char letter : def->ParameterTypes()) {
      if (std::islower(static_cast<unsigned char>(letter))) break;
      if (mandatory++ > 0) call += ",";
      call += letter == 'S' ? "\"a\"" : letter == 'R' ? "A1:A2" : letter == 'B' ? "TRUE" : "1";
    }
    formulas.push_back(call + ")");
  }
  EXPECT_EQ(formulas.size(), 103u);
  for (const char* op : {"1+2", "1-2", "2*3", "4/2", "50%", "2^3", "-A1", "+A1", "\"a\"&\"b\"", "1=2", "1>2",
                         "1>=2", "1<2", "1<=2", "1<>2", "(1+2)*3", "IF(A1>0,SUM(A1:A3),-1)", "$A$1:$B$2"})
    formulas.push_back(op);
  for (size_t i = 0; i < formulas.size(); ++i)
    FSheet->WriteFormulaAt(static_cast<uint32_t>(i), 5, formulas[i]);

  const std::string file = WriteToString(FBook, sfidExcel8());
  TsWorkbook back;
  back.SetOptions(back.Options() + TsWorkbookOptions{boReadFormulas});
  ReadFromString(back, file, sfidExcel8());
  EXPECT_EQ(back.GetErrorMsg(), "");
  TsWorksheet* sheet = back.GetFirstWorksheet();
  for (size_t i = 0; i < formulas.size(); ++i) {
    const PCell cell = sheet->FindCell(static_cast<uint32_t>(i), 5);
    ASSERT_NE(cell, nullptr) << formulas[i];
    EXPECT_EQ(sheet->ReadFormula(cell), FSheet->ReadFormula(FSheet->FindCell(static_cast<uint32_t>(i), 5)));
  }
}

TEST_F(TokensTest, FormulasThatCannotBeTokensKeepTheirValue) {
  FSheet->WriteFormulaAt(0, 0, "LEN(\"" + std::string(256, 'a') + "\")");  // a text token over 255
  FSheet->WriteFormulaAt(1, 0, "A1+IV1");                                  // column 255 still fits
  FSheet->WriteFormulaAt(2, 0, "LEN(\"" + std::string(300, 'b') + "\")");
  FBook.CalcFormulas();
  const std::string stream = StreamOf(WriteToString(FBook, sfidExcel8()), "Workbook");
  const auto records = SplitRecords(stream);
  const auto formulas = RecordsWithId(records, ridFormula);
  ASSERT_EQ(formulas.size(), 1u);
  EXPECT_EQ(formulas[0].Word(0), 1);
  const auto numbers = RecordsWithId(records, ridNumber);
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers[0].Word(0), 0);
  // One line for the two cells, however many there are.
  EXPECT_EQ(FBook.GetErrorMsg(),
            "Formulas saved as their values, since this file format cannot hold them: texts longer than "
            "255 characters (2 cells: " +
                FSheet->Name() + "!A1, " + FSheet->Name() + "!A3)");
}

// Formulas read from a file keep a text shared down their column, whose
// tokens the writers make once and copy with the formula's own rows put in.
// What they write must be what a tree of each formula's text gives, also where
// the row number stands inside a text or a function name, or in a range that
// turns round further down.
TEST(SharedFormulaTokens, FilledDownColumnsWriteWhatTheirTreesWrite) {
  TsFormatRegistryScope registry;
  RegisterBiff2Format();
  RegisterBiff5Format();
  RegisterBiff8Format();
  const std::vector<std::string> shapes = {
      "A#*2",
      "SUM(A#:B#)",
      "A#+$B$3",
      "SUM(A#:A5)",
      "LOG10(A#)",
      "\"row#\"&A#",
      "A#*10+1",
      "Sheet2!A#+Sheet2!$B$1",
      "SUM(Sheet2!A#:B#)",
      "IF(A#>2,\"a\",A# & \"b\")",
  };
  const auto fill = [&](TsWorkbook& ABook) {
    TsWorksheet* sheet = ABook.AddWorksheet("Sheet1");
    ABook.AddWorksheet("Sheet2")->WriteNumber(0, 1, 4);
    for (uint32_t r = 0; r < 12; ++r) {
      sheet->WriteNumber(r, 0, r * 1.5);
      for (size_t c = 0; c < shapes.size(); ++c) {
        std::string text = shapes[c];
        for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#'))
          text.replace(at, 1, std::to_string(r + 1));
        sheet->WriteFormulaAt(r, static_cast<uint32_t>(c + 2), text);
      }
    }
  };
  // As a reader stores them: texts alone; the other book has a tree made of each text.
  TsWorkbook texts, trees;
  for (TsWorkbook* book : {&texts, &trees}) {
    book->SetIOState(iosReading);
    fill(*book);
    book->SetIOState(iosIdle);
    ASSERT_EQ(book->GetErrorMsg(), "");
  }
  TsWorksheet* sheet = trees.GetFirstWorksheet();
  for (TsFormula* f : sheet->Formulas().GetEnumerator())
    sheet->BuildRPNFormula(sheet->FindCell(f->Row, f->Col));
  const auto records = [](TsWorkbook& ABook, TsSpreadFormatID AFormat, const char* AStream) {
    const std::string file = WriteToString(ABook, AFormat);
    return SplitRecords(AStream ? StreamOf(file, AStream) : file);
  };
  const struct {
    TsSpreadFormatID Format;
    const char* Stream;  // BIFF2 is a plain record stream
  } formats[] = {{sfidExcel8(), "Workbook"}, {sfidExcel5(), "Book"}, {sfidExcel2(), nullptr}};
  for (const auto& f : formats) {
    SCOPED_TRACE(GetSpreadTechnicalName(f.Format));
    const auto written = records(texts, f.Format, f.Stream);
    const auto expected = records(trees, f.Format, f.Stream);
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(written[i].Id, expected[i].Id) << i;
      EXPECT_EQ(written[i].Body, expected[i].Body) << "record " << i << " of id " << expected[i].Id;
    }
    EXPECT_EQ(texts.GetErrorMsg(), trees.GetErrorMsg());
  }
}

// Reading tokens the writer does not make itself.
TEST_F(TokensTest, ReadsAttributesSharedFormulasAndOpenAreas) {
  auto formula = [](uint16_t ARow, uint16_t ACol, const std::string& ATokens) {
    return Rec(ridFormula, RowColXF(ARow, ACol) + Dbl(0) + W(0) + DW(0) +
                               W(static_cast<uint16_t>(ATokens.size())) + ATokens);
  };
  // A1: SUM through tAttr 0x10 over tRefV B1; A2: a choose attribute skipped over.
  const std::string sum = std::string("\x44\x00\x00\x01\xC0\x19\x10\x00\x00", 9);
  const std::string choose = std::string("\x1E\x05\x00\x19\x04\x02\x00", 7) + W(0) + W(0) + W(0);
  // B3 and B5 take B3's shared formula "C3*2" (tRefN with a relative column
  // offset of 1); B4 lies inside the shared range but names no base: it stays a number.
  const std::string shared = std::string("\x2C\x00\x00\x01\xC0\x1E\x02\x00\x05", 9);
  const std::string exp = std::string("\x01", 1) + W(2) + W(1);
  const std::string sheet = formula(0, 0, sum) + formula(1, 0, choose) + formula(2, 1, exp) +
                            Rec(ridSharedFormula, W(2) + W(4) + std::string("\x01\x01\x00\x02", 4) +
                                                      W(static_cast<uint16_t>(shared.size())) + shared) +
                            Rec(ridNumber, RowColXF(3, 1) + Dbl(7)) + formula(4, 1, exp);
  TsWorkbook book;
  book.SetOptions(book.Options() + TsWorkbookOptions{boReadFormulas});
  ReadFromString(book, CompoundFile(Biff8Stream({sheet}), "Workbook"), sfidExcel8());
  TsWorksheet* s = book.GetFirstWorksheet();
  EXPECT_EQ(s->ReadFormula(s->FindCell(0, 0)), "SUM(B1)");
  EXPECT_EQ(s->ReadFormula(s->FindCell(1, 0)), "5");
  EXPECT_EQ(s->ReadFormula(s->FindCell(2, 1)), "C3*2");
  EXPECT_FALSE(HasFormula(s->FindCell(3, 1)));
  EXPECT_EQ(s->FindCell(3, 1)->NumberValue, 7);
  EXPECT_EQ(s->ReadFormula(s->FindCell(4, 1)), "C5*2");
}

// Every class of an operand token reads as its kind, the operands it takes passed by in full: a
// token read with the layout of another leaves the next token misread.
TEST_F(TokensTest, ReadsEachClassOfAnOperandToken) {
  struct Case {
    std::string Tokens;
    const char* Formula;
  };
  const std::string five = std::string("\x1E\x05\x00", 3);
  const std::string plusFive = five + std::string("\x03", 1);
  const Case cases[] = {
      {std::string("\x24", 1) + W(1) + W(0xC002) + plusFive, "C2+5"},
      {std::string("\x44", 1) + W(1) + W(0xC002) + plusFive, "C2+5"},
      {std::string("\x65", 1) + W(0) + W(1) + W(0xC000) + W(0xC001), "A1:B2"},
      {std::string("\x2A", 1) + W(0) + W(0) + plusFive, "#REF!+5"},
      {std::string("\x4B", 1) + W(0) + W(1) + W(0) + W(1) + plusFive, "#REF!+5"},
      {std::string("\x6D", 1) + W(0) + W(1) + W(0xC000) + W(0xC001), "G3:H4"},
      {std::string("\x46", 1) + W(0) + W(0) + W(0) + five, "5"},
      {std::string("\x69", 1) + W(3) + five, "5"},
      {std::string("\x1E\x02\x00\x61\x18\x00", 6), "ABS(2)"},
      {std::string("\x1E\x01\x00\x1E\x02\x00\x62\x02\x04\x00", 10), "SUM(1,2)"},
  };
  std::string sheet;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string& tokens = cases[i].Tokens;
    sheet += Rec(ridFormula, RowColXF(2, static_cast<uint16_t>(i + 1)) + Dbl(0) + W(0) + DW(0) +
                                 W(static_cast<uint16_t>(tokens.size())) + tokens);
  }
  TsWorkbook book;
  book.SetOptions(book.Options() + TsWorkbookOptions{boReadFormulas});
  ReadFromString(book, CompoundFile(Biff8Stream({sheet}), "Workbook"), sfidExcel8());
  TsWorksheet* s = book.GetFirstWorksheet();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(s->ReadFormula(s->FindCell(2, static_cast<uint32_t>(i + 1))), cases[i].Formula) << i;
}

}  // namespace
}  // namespace celvane
