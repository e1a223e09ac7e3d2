// Recursive-descent parsing of formula text into an expression tree, name
// lookup, and evaluation of the finished tree.
#include <algorithm>

#include "formula/dozEvalContext.h"
#include "formula/dozExprNodes.h"
#include "formula/exprstrings.h"
#include "model/roDadovedirad.h"
#include "runtime/CounterScope.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Control descends from ParseExpression through the comparison, additive, multiplicative, power
// and unary levels to parentheses and operands, so the operators handled deepest bind tightest.
// The levels share one scanner with one current token: a level starts on its first token and
// returns with the scanner on the first token it does not own. ADepth carries the height of the
// built subtree back to the caller, while FParseLevel bounds the recursion itself. The finished
// root goes into FExprNode, which evaluation, text output, node iteration and RPN conversion read.
// TsSpreadsheetParser puts defined names in front of the base name lookup.
bool IsComparison(TsTokenType AType) {
  return AType == ttEqual || AType == ttNotEqual || AType == ttLess || AType == ttGreater ||
         AType == ttLessEqual || AType == ttGreaterEqual;
}

// Gives the height of a node placed above a subtree of height ADepth and throws when that would
// pass MaxExprDepth. Operands count as 0, so 1+2+3 reaches 1 at the first plus and 2 at the
// second. Callers run it before they build the node, so a tree that is too high is not made.
int32_t Deeper(int32_t ADepth) {
  if (ADepth >= MaxExprDepth) throw EExprParser(std::string(rsTooDeep));
  return ADepth + 1;
}

TsExprNodePtr MakeComparison(TsExpressionParser* AParser, TsTokenType AType, TsExprNodePtr ALeft,
                             TsExprNodePtr ARight) {
  switch (AType) {
    case ttEqual:
      return std::make_unique<TsEqualExprNode>(AParser, std::move(ALeft), std::move(ARight));
    case ttNotEqual:
      return std::make_unique<TsNotEqualExprNode>(AParser, std::move(ALeft), std::move(ARight));
    case ttLess:
      return std::make_unique<TsLessExprNode>(AParser, std::move(ALeft), std::move(ARight));
    case ttGreater:
      return std::make_unique<TsGreaterExprNode>(AParser, std::move(ALeft), std::move(ARight));
    case ttLessEqual:
      return std::make_unique<TsLessEqualExprNode>(AParser, std::move(ALeft), std::move(ARight));
    // Stands for ttGreaterEqual: ParseComparison lets no other token through IsComparison. A new
    // comparison token needs its own case here, or it would silently become >=.
    default:
      return std::make_unique<TsGreaterEqualExprNode>(AParser, std::move(ALeft), std::move(ARight));
  }
}

// Maps the scanner's negative "not given" index to UINT32_MAX, so a range can carry an open row or
// column in unsigned fields.
uint32_t ScannedIndex(int32_t AIndex) {
  return AIndex < 0 ? UINT32_MAX : static_cast<uint32_t>(AIndex);
}

// Looks for a to z alone; the bytes of multi-byte UTF-8 characters do not count as lower case.
bool HasLowerAscii(std::string_view AText) {
  return std::any_of(AText.begin(), AText.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

// ------------------------------------------------------------------ parser

TsExpressionParser::TsExpressionParser(TsWorksheet* AWorksheet, int32_t ARow, int32_t ACol)
    : FScanner(this),
      FWorksheet(AWorksheet),
      FRow(ARow),
      FCol(ACol),
      FFormatSettings(&ExprFormatSettings()) {}

TsExpressionParser::~TsExpressionParser() = default;

// Null for a parser without a worksheet; callers such as ParseCarriedName have to test for it.
TsWorkbook* TsExpressionParser::Workbook() const {
  return FWorksheet ? FWorksheet->Workbook() : nullptr;
}

void TsExpressionParser::SetBuiltIns(TsBuiltInExprCategories AValue) {
  // An unchanged value keeps the name table, which would otherwise have to be fetched again at the
  // next lookup.
  if (AValue == FBuiltIns) return;
  FBuiltIns = AValue;
  FNameTable.reset();
}

// Creates the list on first use. IdentifierByName tests the pointer instead of calling this, so a
// parser without identifiers of its own skips that search.
TsExprIdentifierDefs& TsExpressionParser::Identifiers() {
  if (!FIdentifiers) FIdentifiers = std::make_unique<TsExprIdentifierDefs>(this);
  return *FIdentifiers;
}

TsExprIdentifierDef* TsExpressionParser::IdentifierByName(std::string_view AName) {
  if (FIdentifiers) {
    // A change of the own identifiers makes the name hash stale, registry part included.
    if (FIdentifiers->ChangeCount() != FIdentifiersChangeCount) {
      FIdentifiersChangeCount = FIdentifiers->ChangeCount();
      FNameTable.reset();
    }
    // Own identifiers are searched before the built-in ones and hide a function of the same name.
    if (TsExprIdentifierDef* def = FIdentifiers->FindIdentifier(AName)) return def;
  }
  // With no category enabled there is nothing to find in the registry, so its table is not even
  // fetched.
  if (FBuiltIns.Empty()) return nullptr;
  if (!FNameTable) FNameTable = GetBuiltInExpressionManager()->NameTable();
  // ParseIdentifier passes upper-cased names, which take the FindUpper branch; the scan for small
  // letters covers callers that pass a name as typed.
  TsBuiltInExprIdentifierDef* def =
      HasLowerAscii(AName) ? FNameTable->Find(AName) : FNameTable->FindUpper(AName);
  // The table is not limited to this parser's categories, so a function outside FBuiltIns is
  // filtered here and reported as unknown.
  return def && FBuiltIns.Contains(def->Category()) ? def : nullptr;
}

// Supplies the token for error messages. An empty token is shown as the end of the formula too, so
// a message has no blank in that place.
std::string TsExpressionParser::CurrentTokenText() const {
  if (CurrentToken() == ttEOF || FScanner.Token().empty()) return rsEndOfFormula;
  return FScanner.Token();
}

void TsExpressionParser::ParseExpression(TsFormulaDialect ADialect, std::string_view AText) {
  // The comparison is with the stored text, which has lost its leading "=". After "=A1" the stored
  // text is "A1": passing "A1" returns at once and keeps the tree, while "=A1" is parsed again.
  if (AText == FExpression) return;
  FExpression.assign(AText);
  if (!FExpression.empty() && FExpression[0] == '=') FExpression.erase(0, 1);
  SetDialect(ADialect);
  // The old tree goes before parsing starts, so a failed parse leaves no tree of the previous
  // formula behind.
  FExprNode.reset();
  FScanner.SetSource(FExpression);
  // Empty text, or a lone "=", is no error at this point: the parser just has no tree, and a later
  // Evaluate throws.
  if (FExpression.empty()) return;
  FParseLevel = 0;
  FCarriedUndefinedName = false;
  try {
    NextToken();
    int32_t depth = 0;
    TNodePtr root = ParseComparison(depth);
    // ParseComparison stops at the first token it cannot use. In "1 2" that is the 2, which has to
    // be rejected here or it would be dropped without notice.
    if (CurrentToken() != ttEOF)
      throw EExprParser(Format(rsBadlyTerminated, FScanner.Pos(), CurrentTokenText()));
    // The tree is checked before it is stored, so FExprNode does not receive a root whose Check
    // threw.
    root->Check();
    FExprNode = std::move(root);
  } catch (...) {
    // The same text again must fail again, not pass as "unchanged".
    FExpression.clear();
    throw;
  }
}

TsExpressionParser::TNodePtr TsExpressionParser::ParseComparison(int32_t& ADepth) {
  // Every nesting (parentheses, arguments) comes back here: the descent is bounded like the tree.
  const TCounterScope level(FParseLevel);
  if (FParseLevel > MaxExprNesting) throw EExprParser(std::string(rsTooDeep));
  TNodePtr left = ParseAdditive(ADepth);
  const TsTokenType op = CurrentToken();
  // At most one comparison is taken per level, so comparisons do not chain. In "1=2=3" the second
  // "=" is left over and ParseExpression reports a badly terminated formula; "(1=2)=3" is
  // accepted.
  if (!IsComparison(op)) return left;
  // Catches a formula such as "1=" with a message of its own. The multiplicative and power levels
  // have no such test; there ParsePrimary meets the end and reports it as an unknown token.
  if (NextToken() == ttEOF) throw EExprParser(std::string(rsUnexpectedEndOfExpression));
  int32_t rightDepth = 0;
  TNodePtr right = ParseAdditive(rightDepth);
  // The new node is one higher than the taller of its two sides; the right side was measured
  // separately from 0.
  ADepth = Deeper(std::max(ADepth, rightDepth));
  return MakeComparison(this, op, std::move(left), std::move(right));
}

// Loops instead of recursing, which makes the operators left-associative: 10-4-3 becomes (10-4)-3,
// that is 3. The concatenation operator shares this level with plus and minus.
TsExpressionParser::TNodePtr TsExpressionParser::ParseAdditive(int32_t& ADepth) {
  TNodePtr left = ParseMultiplicative(ADepth);
  for (;;) {
    const TsTokenType op = CurrentToken();
    if (op != ttPlus && op != ttMinus && op != ttConcat) return left;
    if (NextToken() == ttEOF) throw EExprParser(std::string(rsUnexpectedEndOfExpression));
    int32_t rightDepth = 0;
    TNodePtr right = ParseMultiplicative(rightDepth);
    // A long chain adds no recursion in the parser but makes the tree higher on its left side, so
    // its height is still counted at each operator.
    ADepth = Deeper(std::max(ADepth, rightDepth));
    if (op == ttPlus)
      left = std::make_unique<TsAddExprNode>(this, std::move(left), std::move(right));
    else if (op == ttMinus)
      left = std::make_unique<TsSubtractExprNode>(this, std::move(left), std::move(right));
    else
      left = std::make_unique<TsConcatExprNode>(this, std::move(left), std::move(right));
  }
}

// Same left-associative loop one level tighter: 12/2*3 becomes (12/2)*3, that is 18.
TsExpressionParser::TNodePtr TsExpressionParser::ParseMultiplicative(int32_t& ADepth) {
  TNodePtr left = ParsePower(ADepth);
  for (;;) {
    const TsTokenType op = CurrentToken();
    if (op != ttMul && op != ttDiv) return left;
    NextToken();
    int32_t rightDepth = 0;
    TNodePtr right = ParsePower(rightDepth);
    ADepth = Deeper(std::max(ADepth, rightDepth));
    if (op == ttMul)
      left = std::make_unique<TsMultiplyExprNode>(this, std::move(left), std::move(right));
    else
      left = std::make_unique<TsDivideExprNode>(this, std::move(left), std::move(right));
  }
}

// Powers also group from the left: 2^3^2 becomes (2^3)^2, that is 64 and not 512. Both operands
// come from ParseUnary, so a sign binds tighter than the power: -2^2 is (-2)^2, that is 4.
TsExpressionParser::TNodePtr TsExpressionParser::ParsePower(int32_t& ADepth) {
  TNodePtr left = ParseUnary(ADepth);
  while (CurrentToken() == ttPower) {
    NextToken();
    int32_t rightDepth = 0;
    TNodePtr right = ParseUnary(rightDepth);
    ADepth = Deeper(std::max(ADepth, rightDepth));
    left = std::make_unique<TsPowerExprNode>(this, std::move(left), std::move(right));
  }
  return left;
}

TsExpressionParser::TNodePtr TsExpressionParser::ParseUnary(int32_t& ADepth) {
  // The signs are collected first and applied from the one nearest the operand outwards.
  std::string signs;
  while (CurrentToken() == ttPlus || CurrentToken() == ttMinus) {
    // Stops a long run of signs while it is being collected, since each sign will cost one level
    // of tree height anyway.
    if (static_cast<int32_t>(signs.size()) >= MaxExprDepth) throw EExprParser(std::string(rsTooDeep));
    signs += CurrentToken() == ttPlus ? '+' : '-';
    NextToken();
  }
  TNodePtr node = ParseParenthesis(ADepth);
  // For "+-5%" the collected text is "+-". Read backwards it wraps 5 in the minus first and then
  // in the plus, and the percent loop below goes round the result.
  for (auto it = signs.rbegin(); it != signs.rend(); ++it) {
    ADepth = Deeper(ADepth);
    if (*it == '+')
      node = std::make_unique<TsUPlusExprNode>(this, std::move(node));
    else
      node = std::make_unique<TsUMinusExprNode>(this, std::move(node));
  }
  // A percent sign may be repeated, and each one adds a node around all that came before, signs
  // included.
  while (CurrentToken() == ttPercent) {
    ADepth = Deeper(ADepth);
    node = std::make_unique<TsPercentExprNode>(this, std::move(node));
    NextToken();
  }
  return node;
}

// Parentheses become a node of their own and are not dissolved into the tree structure, so they
// add one to the height. Without an opening bracket the call passes straight on to ParsePrimary.
TsExpressionParser::TNodePtr TsExpressionParser::ParseParenthesis(int32_t& ADepth) {
  if (CurrentToken() != ttLeft) return ParsePrimary(ADepth);
  NextToken();
  TNodePtr inner = ParseComparison(ADepth);
  if (CurrentToken() != ttRight)
    throw EExprParser(Format(rsExpectedRightBracket, FScanner.Pos(), CurrentTokenText()));
  NextToken();
  ADepth = Deeper(ADepth);
  return std::make_unique<TsParenthesisExprNode>(this, std::move(inner));
}

TsExpressionParser::TNodePtr TsExpressionParser::ParsePrimary(int32_t& ADepth) {
  TNodePtr node;
  // The text belongs to the current token; the cases below use it before NextToken moves the
  // scanner on.
  const std::string& token = FScanner.Token();
  switch (CurrentToken()) {
    case ttNumber: {
      int64_t i;
      double d;
      // An integer is tried first, so "12" gives an integer node and "1.5" a float node. Digits
      // too many for 64 bits fall through to the float branch.
      if (TryStrToInt64(token, i))
        node = std::make_unique<TsConstExprNode>(this, i);
      else if (TryStrToFloat(token, d, *FFormatSettings))
        node = std::make_unique<TsConstExprNode>(this, d);
      else
        throw EExprParser(Format(rsInvalidFloat, token));
      break;
    }
    case ttTrue:
    case ttFalse:
      node = std::make_unique<TsConstExprNode>(this, CurrentToken() == ttTrue);
      break;
    case ttString:
      node = std::make_unique<TsConstExprNode>(this, token);
      break;
    case ttCell:
      // A single cell has neither a second sheet nor a second corner. One of them is enough to
      // make it a range, so a reference to one cell across two sheets takes the else branch.
      if (FScanner.Sheet2().empty() && FScanner.Row2() == -1 && FScanner.Col2() == -1) {
        node = std::make_unique<TsCellExprNode>(this, FWorksheet, FScanner.Sheet1(),
                                                static_cast<uint32_t>(FScanner.Row1()),
                                                static_cast<uint32_t>(FScanner.Col1()), FScanner.RelFlags());
      } else {
        const TsCellRange range{ScannedIndex(FScanner.Row1()), ScannedIndex(FScanner.Col1()),
                                ScannedIndex(FScanner.Row2()), ScannedIndex(FScanner.Col2())};
        node = std::make_unique<TsCellRangeExprNode>(this, FWorksheet, FScanner.Sheet1(), FScanner.Sheet2(),
                                                     range, FScanner.RelFlags());
      }
      break;
    case ttError:
      node = TsConstExprNode::FromErrorText(this, token);
      break;
    case ttIdentifier:
      node = ParseIdentifier(ADepth);
      break;
    default:
      throw EExprParser(Format(rsUnknownToken, FScanner.Pos(), CurrentTokenText()));
  }
  // Steps past the operand for all cases alike. ParseIdentifier must therefore return on its last
  // token: the name itself, or the closing bracket of a call.
  NextToken();
  return node;
}

TsExpressionParser::TNodePtr TsExpressionParser::ParseIdentifier(int32_t& ADepth) {
  const std::string name = UpperCase(FunctionNameOfDialect(FScanner.Token(), FDialect));
  TsExprIdentifierDef* def = IdentifierByName(name);
  // The carried form is a fallback for names the lookup does not know, and it needs
  // FCarryUnknownNames; otherwise the unknown name is an error.
  if (!def && FCarryUnknownNames) return ParseCarriedName(ADepth);
  if (!def) throw EExprParser(Format(rsUnknownIdentifier, name));
  // A variable has no argument list, so the scanner stays on the name and ParsePrimary steps past
  // it.
  if (def->IdentifierType() == itVariable) return CreateIdentifierNode(this, def, {});

  const int32_t n = def->ArgumentCount();
  // A negative ArgumentCount marks a function whose list may grow beyond the places given by its
  // absolute value; a positive one is the upper limit.
  const size_t places = static_cast<size_t>(n < 0 ? -n : n);
  if (NextToken() != ttLeft)
    throw EExprParser(Format(rsExpectedLeftBracket, FScanner.Pos(), CurrentTokenText()));
  TsExprArgumentArray args;
  if (n == 0) {
    if (NextToken() != ttRight)
      throw EExprParser(Format(rsExpectedRightBracket, FScanner.Pos(), CurrentTokenText()));
    ADepth = Deeper(ADepth);
    return CreateIdentifierNode(this, def, std::move(args));
  }
  // The places start as null pointers and are filled in order; what stays unfilled is cut off
  // after the loop.
  args.resize(places);
  size_t i = 0;
  bool optionalNext = false;
  int32_t depth = 0;
  for (;;) {
    const TsTokenType previous = CurrentToken();
    // Whatever stands between two arguments must be the separator, never a token that is skipped.
    if (previous != ttLeft && previous != ttListSep)
      throw EExprParser(Format(rsExpectedRightBracket, FScanner.Pos(), CurrentTokenText()));
    const TsTokenType current = NextToken();
    // Only the open-ended functions grow the array, one place at a time, once the initial places
    // are used up.
    if (n < 0 && i == args.size()) args.emplace_back();
    // A separator or bracket directly after another one means an argument left out. With two
    // places, F(,) and F(1,) both give two arguments, the empty ones as TsMissingArgExprNode.
    if ((previous == ttLeft || previous == ttListSep) && (current == ttRight || current == ttListSep)) {
      args[i++] = std::make_unique<TsMissingArgExprNode>(this);
    } else {
      int32_t argDepth = 0;
      args[i++] = ParseComparison(argDepth);
      depth = std::max(depth, argDepth);
      // i has already been advanced, so i + 1 is the 1-based number of the next argument: after
      // the first one, argument 2 is asked about.
      optionalNext = def->IsOptionalArgument(static_cast<int32_t>(i) + 1);
      if (!optionalNext && CurrentToken() != ttListSep && places > i)
        throw EExprParser(Format(rsExpectedComma, FScanner.Pos(), CurrentTokenText()));
    }
    // With a fixed count the loop ends once all places are filled, so one argument too many, as in
    // F(1,2) for one place, fails the bracket test below.
    if (n > 0 && i == places) break;
    if ((n < 0 || optionalNext) && CurrentToken() == ttRight) break;
  }
  if (CurrentToken() != ttRight)
    throw EExprParser(Format(rsExpectedRightBracket, FScanner.Pos(), CurrentTokenText()));
  // Omitted optional arguments leave null places at the end. With three places and F(1) the array
  // shrinks to one, so no null pointer reaches the node.
  if (i < places) args.resize(i);
  ADepth = Deeper(std::max(ADepth, depth));
  return CreateIdentifierNode(this, def, std::move(args));
}

TsExpressionParser::TNodePtr TsExpressionParser::ParseCarriedName(int32_t& ADepth) {
  std::string name = FunctionNameOfDialect(FScanner.Token(), FDialect);
  // The scanner leaves its index right behind the name, where a call's "(" stands.
  const size_t behind = static_cast<size_t>(FScanner.Pos()) - 1;
  // Reads the source directly, so the bracket has to follow the name at once. Without it the name
  // is a leaf and leaves ADepth as it is.
  if (behind >= FScanner.Source().size() || FScanner.Source()[behind] != '(') {
    const TsWorksheet* sheet = Worksheet();
    const TsWorkbook* book = Workbook();
    // The flag is raised when neither the sheet nor the workbook defines the name. It holds for
    // the whole formula and is lowered at the next parse.
    if ((!sheet || !sheet->DefinedNames().Exists(name)) && (!book || !book->DefinedNames().Exists(name)))
      FCarriedUndefinedName = true;
    return std::make_unique<TsCarriedNameExprNode>(this, std::move(name), false, TsExprArgumentArray{});
  }
  // Moves onto the opening bracket; the call in the condition below moves past it.
  NextToken();
  TsExprArgumentArray args;
  int32_t depth = 0;
  // No definition tells how many arguments are expected, so any number is taken. F() gives none,
  // while F(,) gives two missing ones.
  if (NextToken() != ttRight) {
    for (;;) {
      if (CurrentToken() == ttListSep || CurrentToken() == ttRight) {
        args.push_back(std::make_unique<TsMissingArgExprNode>(this));
      } else {
        int32_t argDepth = 0;
        args.push_back(ParseComparison(argDepth));
        depth = std::max(depth, argDepth);
      }
      if (CurrentToken() == ttRight) break;
      if (CurrentToken() != ttListSep)
        throw EExprParser(Format(rsExpectedRightBracket, FScanner.Pos(), CurrentTokenText()));
      NextToken();
    }
  }
  ADepth = Deeper(std::max(ADepth, depth));
  return std::make_unique<TsCarriedNameExprNode>(this, std::move(name), true, std::move(args));
}

// -------------------------------------------------------------- evaluation

TsExpressionResult TsExpressionParser::Evaluate() {
  TsEvaluationContext context(Workbook());
  return Evaluate(context);
}

TsExpressionResult TsExpressionParser::Evaluate(TsEvaluationContext& AContext) {
  // Throws when there is no tree, as after empty text or a failed parse. AsString, Has3DLinks and
  // GetRPNFormula answer with an empty value or false instead.
  if (!FExprNode) throw EExprParser(std::string(rsCannotEvaluate));
  TsExpressionResult result;
  // Set before the nodes run, so the result starts out with the formula's own sheet.
  result.Worksheet = FWorksheet;
  FExprNode->Evaluate(AContext, result);
  return result;
}

std::string TsExpressionParser::AsString() {
  return FExprNode ? FExprNode->AsString() : std::string();
}

bool TsExpressionParser::Has3DLinks() {
  return FExprNode && FExprNode->Has3DLink();
}

// The nodes share one flag by reference, so the return value tells whether it was set anywhere in
// the tree.
bool TsExpressionParser::IterateNodes(TsExprNodeProc ACallback, void* AData1, void* AData2) {
  if (!FExprNode) return false;
  bool changed = false;
  FExprNode->IterateNodes(ACallback, AData1, AData2, changed);
  return changed;
}

void TsExpressionParser::SetRPNFormula(const TsRPNFormula& AFormula) {
  // The text no longer belongs to the tree, and a later ParseExpression with the earlier text must
  // not pass as unchanged. If the conversion or Check throws, the parser is left without a tree.
  FExpression.clear();
  FExprNode.reset();
  TNodePtr root = RPNFormulaToExprTree(*this, AFormula);
  if (root) root->Check();
  FExprNode = std::move(root);
}

TsRPNFormula TsExpressionParser::GetRPNFormula() {
  if (!FExprNode) return {};
  return CreateRPNFormula(FExprNode->AsRPN(nullptr), true);
}

// ------------------------------------------------------- spreadsheet parser

TsSpreadsheetParser::TsSpreadsheetParser(TsWorksheet* AWorksheet, int32_t ARow, int32_t ACol)
    : TsExpressionParser(AWorksheet, ARow, ACol) {
  SetBuiltIns(AllBuiltInExprCategories);
}

TsExprIdentifierDef* TsSpreadsheetParser::IdentifierByName(std::string_view AName) {
  TsWorksheet* sheet = Worksheet();
  // Testing the own identifiers first lets them win over a defined name, and keeps a name added by
  // an earlier call from being added twice.
  if (FDefinedNames && sheet && !Identifiers().FindIdentifier(AName)) {
    // A sheet-level name hides the workbook's name of the same spelling.
    const TsDefinedNames& own = sheet->DefinedNames();
    const TsDefinedNames* names = &own;
    int32_t index = own.IndexOfName(AName);
    if (index < 0 && sheet->Workbook()) {
      names = &sheet->Workbook()->DefinedNames();
      index = names->IndexOfName(AName);
    }
    // A name of a constant or a formula is unknown to the engine.
    if (index >= 0 && !names->GetItem(index)->IsFormula()) {
      const TsDefinedName* dn = names->GetItem(index);
      // Once added as a variable, the name is found by the base lookup below, ahead of a built-in
      // function of the same spelling.
      Identifiers().AddVariable(dn->Name, dn->Range);
    }
  }
  return TsExpressionParser::IdentifierByName(AName);
}

}  // namespace celvane
