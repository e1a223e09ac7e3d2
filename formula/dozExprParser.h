#pragma once
// Formula text to expression tree and back: the scanner, the parser that owns
// one formula's tree, and the four formula dialects.
//
// Parsers are cheap to create: the registry's name table is shared, not
// copied, and the own identifier collection is created only when used.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formula/dozExprErrors.h"
#include "formula/dozExprResults.h"
#include "formula/dozFuncRegistry.h"
#include "formula/dozRPN.h"
#include "model/dozAddress.h"
#include "model/dozTypes.h"
#include "runtime/FormatSettings.h"

namespace celvane {

class TsEvaluationContext;
class TsExprNode;
class TsExpressionParser;
struct TsFormula;

// Floating-point faults inside an operator: an overflow, a division by zero
// inside "^", an undefined operation. They leave the evaluation of the whole
// formula, as the design's floating-point traps do.
class EMathError : public Exception {
  using Exception::Exception;
};
class EInvalidOp : public EMathError {
  using EMathError::EMathError;
};
class EZeroDivide : public EMathError {
  using EMathError::EMathError;
};
class EOverflow : public EMathError {
  using EMathError::EMathError;
};

enum TsFormulaDialect : uint8_t { fdExcelA1, fdExcelR1C1, fdOpenDocument, fdLocalized };

enum TsTokenType : uint8_t {
  ttNumber,
  ttString,
  ttIdentifier,
  ttCell,
  ttPlus,
  ttMinus,
  ttMul,
  ttDiv,
  ttConcat,
  ttPercent,
  ttPower,
  ttLeft,
  ttRight,
  ttLess,
  ttGreater,
  ttEqual,
  ttNotEqual,
  ttLessEqual,
  ttGreaterEqual,
  ttListSep,
  ttTrue,
  ttFalse,
  ttError,
  ttEOF
};

// The format settings of the Excel and OpenDocument dialects, shared by every
// parser: the default settings with "." as decimal, "," as thousands and list
// separator. Set at unit initialisation and read only afterwards; evaluation
// reads dates with its context's copy that holds the workbook's formats.
const TFormatSettings& ExprFormatSettings();
// Replaces them: the unit initialisation, and tests that restore what they changed.
void SetExprFormatSettings(const TFormatSettings& ASettings);
// Unit initialisation: fills ExprFormatSettings anew.
void InitExprFormatSettings();

class TsExpressionScanner {
 public:
  explicit TsExpressionScanner(TsExpressionParser* AParser) : FParser(AParser) {}
  virtual ~TsExpressionScanner() = default;
  TsExpressionScanner(const TsExpressionScanner&) = delete;
  TsExpressionScanner& operator=(const TsExpressionScanner&) = delete;

  virtual void SetSource(std::string_view AText);
  TsTokenType GetToken();

  const std::string& Source() const { return FSource; }
  // 1-based index of the current character; after a token the index behind it; 0 for an empty text.
  int32_t Pos() const { return FSource.empty() ? 0 : static_cast<int32_t>(FIndex) + 1; }
  const std::string& Token() const { return FToken; }
  TsTokenType TokenType() const { return FTokenType; }
  TsExpressionParser* Parser() const { return FParser; }

  // The reference of a ttCell token: 0-based, -1 = not given (a single cell has Row2 = Col2 = -1).
  int32_t Row1() const { return FRow1; }
  int32_t Col1() const { return FCol1; }
  int32_t Row2() const { return FRow2; }
  int32_t Col2() const { return FCol2; }
  TsRelFlags RelFlags() const { return FRelFlags; }
  // Empty when the reference names no sheet.
  const std::string& Sheet1() const { return FSheet1; }
  const std::string& Sheet2() const { return FSheet2; }

 private:
  struct TDialectChars {
    TsFormulaDialect Dialect;
    char ListSeparator;
    char DecimalSeparator;
  };
  TDialectChars DialectChars() const;
  char Current() const { return FIndex < FSource.size() ? FSource[FIndex] : '\0'; }
  bool AtEnd() const { return FIndex >= FSource.size(); }

  // Whether the digits at the current position begin whole rows (1:3) of the A1 dialects.
  bool StartsWholeRows(const TDialectChars& AChars) const;
  TsTokenType DoDelimiter(const TDialectChars& AChars);
  TsTokenType DoNumber(const TDialectChars& AChars);
  TsTokenType DoString();
  TsTokenType DoErrorLiteral(size_t AStart);
  TsTokenType DoIdentifier(const TDialectChars& AChars, size_t AStart);
  TsTokenType DoSheetNamePrefix(const TDialectChars& AChars);
  TsTokenType DoBracketedReference();
  // The quoted sheet name of a bracketed reference, its doubled quotes made single; FIndex
  // stops on the closing quote or at the end.
  void ReadBracketedSheetName(std::string& AName);
  // The whole columns or rows, the last corner and the checks of a bracketed reference whose
  // walk ended in AState with the letters or digits AAcc not yet stored.
  void FinishBracketedReference(int AState, int64_t AAcc, bool AWholeColumns);
  bool DecodeReference(const TDialectChars& AChars, bool AQuoted);

  TsExpressionParser* FParser;
  std::string FSource;
  size_t FIndex = 0;
  std::string FToken;
  TsTokenType FTokenType = ttEOF;
  int32_t FRow1 = -1;
  int32_t FCol1 = -1;
  int32_t FRow2 = -1;
  int32_t FCol2 = -1;
  TsRelFlags FRelFlags;
  std::string FSheet1;
  std::string FSheet2;
};

// A node callback of IterateNodes; sets AMustRebuildFormulas when it changed the node.
using TsExprNodeProc = void (*)(TsExprNode* ANode, void* AData1, void* AData2, bool& AMustRebuildFormulas);

class TsExpressionParser {
 public:
  // AWorksheet must belong to a workbook. ARow, ACol: the formula's cell, -1 when none.
  explicit TsExpressionParser(TsWorksheet* AWorksheet, int32_t ARow = -1, int32_t ACol = -1);
  virtual ~TsExpressionParser();
  TsExpressionParser(const TsExpressionParser&) = delete;
  TsExpressionParser& operator=(const TsExpressionParser&) = delete;

  // The definition of a name (any ASCII case), own identifiers before the registry's; nullptr when none.
  virtual TsExprIdentifierDef* IdentifierByName(std::string_view AName);

  // ADialect fdExcelR1C1 raises Exception "Please use R1C1Expression". A leading "=" is dropped.
  void SetExpression(TsFormulaDialect ADialect, std::string_view AText);
  std::string GetExpression(TsFormulaDialect ADialect);
  // The text last parsed, without its "=".
  const std::string& Expression() const { return FExpression; }
  // R1C1 text relative to ACell; the parser stays in fdExcelR1C1 afterwards.
  void SetR1C1Expression(PCell ACell, std::string_view AText);
  std::string GetR1C1Expression(PCell ACell);
  void SetRPNFormula(const TsRPNFormula& AFormula);
  // Needs a tree.
  TsRPNFormula GetRPNFormula();

  // Raises EExprParser "Cannot evaluate: error in expression" without a tree.
  // Without a context the evaluation is a calculation of its own.
  TsExpressionResult Evaluate();
  TsExpressionResult Evaluate(TsEvaluationContext& AContext);
  // The tree in the current dialect; empty without a tree.
  std::string AsString();
  // False without a tree.
  bool Has3DLinks();
  // True when any callback reported a change; false without a tree.
  bool IterateNodes(TsExprNodeProc ACallback, void* AData1, void* AData2);

  TsExprNode* ExprRoot() const { return FExprNode.get(); }

  TsBuiltInExprCategories BuiltIns() const { return FBuiltIns; }
  void SetBuiltIns(TsBuiltInExprCategories AValue);
  TsExprIdentifierDefs& Identifiers();
  char DecimalSeparator() const { return FFormatSettings->DecimalSeparator; }
  char ListSeparator() const { return FListSeparator; }
  const TFormatSettings& FormatSettings() const { return *FFormatSettings; }
  TsWorksheet* Worksheet() const { return FWorksheet; }
  TsWorkbook* Workbook() const;
  int32_t Row() const { return FRow; }
  int32_t Col() const { return FCol; }

  TsFormulaDialect Dialect() const { return FDialect; }
  void SetDialect(TsFormulaDialect ADialect);

  // Copy mode: relative references render (and tokenise) shifted by ADestCell - ASourceCell.
  void SetCopyCells(PCell ASourceCell, PCell ADestCell) {
    FSourceCell = ASourceCell;
    FDestCell = ADestCell;
  }
  bool CopyMode() const { return FSourceCell && FDestCell; }
  PCell CopySourceCell() const { return FSourceCell; }
  PCell CopyDestCell() const { return FDestCell; }
  // A tree that the formulas of one text block share (formula/dozSharedTree.h)
  // serves a formula ARows below the row it was parsed at: its relative row
  // references evaluate and render that many rows lower, as in copy mode.
  void SetRowShift(int64_t ARows) { FRowShift = ARows; }
  int64_t RowShift() const { return FRowShift; }

  TsExpressionScanner& Scanner() { return FScanner; }

  // Carry mode: a name or a function that the engine does not know is read as
  // it stands and rendered again in any dialect, never calculated, so that a
  // formula kept as a file's text moves between the dialects.
  void SetCarryUnknownNames(bool AValue) { FCarryUnknownNames = AValue; }
  // Whether the last parse carried a name (no call) that no defined name of the
  // sheet or the workbook has.
  bool CarriedUndefinedName() const { return FCarriedUndefinedName; }

 protected:
  void ParseExpression(TsFormulaDialect ADialect, std::string_view AText);

 private:
  // Each parse level returns its subtree and the subtree's depth, which is
  // bounded so that evaluating, rendering and freeing never run out of stack.
  using TNodePtr = std::unique_ptr<TsExprNode>;
  TNodePtr ParseComparison(int32_t& ADepth);
  TNodePtr ParseAdditive(int32_t& ADepth);
  TNodePtr ParseMultiplicative(int32_t& ADepth);
  TNodePtr ParsePower(int32_t& ADepth);
  TNodePtr ParseUnary(int32_t& ADepth);
  TNodePtr ParseParenthesis(int32_t& ADepth);
  TNodePtr ParsePrimary(int32_t& ADepth);
  TNodePtr ParseIdentifier(int32_t& ADepth);
  TNodePtr ParseCarriedName(int32_t& ADepth);
  TsTokenType NextToken() { return FScanner.GetToken(); }
  TsTokenType CurrentToken() const { return FScanner.TokenType(); }
  std::string CurrentTokenText() const;

  TsBuiltInExprCategories FBuiltIns;
  std::string FExpression;
  TsExpressionScanner FScanner;
  std::unique_ptr<TsExprNode> FExprNode;
  std::unique_ptr<TsExprIdentifierDefs> FIdentifiers;
  // The registry's names as of the first lookup since the hash became dirty.
  std::shared_ptr<const TsExprNameTable> FNameTable;
  uint64_t FIdentifiersChangeCount = 0;
  int32_t FParseLevel = 0;
  TsWorksheet* FWorksheet;
  int32_t FRow;
  int32_t FCol;
  TsFormulaDialect FDialect = fdExcelA1;
  PCell FSourceCell = nullptr;
  PCell FDestCell = nullptr;
  int64_t FRowShift = 0;
  char FListSeparator = ',';
  bool FCarryUnknownNames = false;
  bool FCarriedUndefinedName = false;
  const TFormatSettings* FFormatSettings;
};

class TsSpreadsheetParser : public TsExpressionParser {
 public:
  // All built-in categories enabled.
  explicit TsSpreadsheetParser(TsWorksheet* AWorksheet, int32_t ARow = -1, int32_t ACol = -1);
  // The defined names of the sheet, then those of the workbook, as variables.
  // A name becomes one of the parser's identifiers when a formula first uses
  // it, so a parser costs the names it meets, not all of the workbook's.
  void AddDefinedNames() { FDefinedNames = true; }
  TsExprIdentifierDef* IdentifierByName(std::string_view AName) override;

  // The cell of the formula that owns the parser, as its sheet last found it;
  // valid while the sheet's cell store has this change count.
  PCell ResultCell = nullptr;
  uint64_t ResultCellStamp = 0;

 private:
  bool FDefinedNames = false;
};

// AFormula re-written in another dialect; on a parse error the text comes back
// unchanged and the workbook's error log gets a line. Either dialect
// fdExcelR1C1 raises Exception "ConvertFormulaDialect cannot be used for Excel R1C1 syntax.".
std::string ConvertFormulaDialect(const std::string& AFormula, TsFormulaDialect ASrcDialect,
                                  TsFormulaDialect ADestDialect, TsWorksheet* AWorksheet);

// A function name as ADialect spells it: OpenDocument writes the names that
// the A1 dialect marks "_xlfn." with "COM.MICROSOFT." instead.
std::string FormulaFunctionName(std::string_view AName, TsFormulaDialect ADialect);
// The name of the A1 dialect for a function name read in ADialect.
std::string FunctionNameOfDialect(std::string_view AName, TsFormulaDialect ADialect);

// A sheet name as formula text in ADialect: quoted (inner quotes doubled) unless
// it is a plain name that the scanner reads back whole; OpenDocument puts "$"
// before the quote.
std::string FormulaSheetName(std::string_view ASheetName, TsFormulaDialect ADialect);

// The longest chain of nested operators and calls a formula may have, and how
// deeply parentheses and argument lists may nest in its text.
inline constexpr int32_t MaxExprDepth = 4096;
inline constexpr int32_t MaxExprNesting = 256;

}  // namespace celvane
