/*
 * Holds the message texts that the formula engine puts into its exceptions, as templates whose %s
 * and %d places are filled by Format in the order of its arguments. A change to the number, kind
 * or order of the places in a text therefore has to be matched wherever that text is used. The
 * texts are plain character pointers, so code that throws one without formatting wraps it in a
 * std::string first. Being inline constants, they can be included in several source files without
 * clashing.
 */
#pragma once
// Messages of the formula engine, by topic.

namespace celvane {

// Scanning and parsing formula text.
inline constexpr const char* rsUnexpectedCharInNumber = "Unexpected character in number : %s";
// Takes the whole token, whereas the message above takes the one character that stopped the scan.
inline constexpr const char* rsInvalidNumber = "Invalid numerical value : %s";
inline constexpr const char* rsUnterminatedString = "Unterminated string";
// Shared by each structural error in a bracketed reference, so it names no position.
inline constexpr const char* rsIllegalODSRange = "Illegal structure of an OpenDocument cell range.";
// The second place takes what was found instead of the bracket, which for the scanner is the end
// of the formula.
inline constexpr const char* rsRightSquareBracketExpected =
    "Expected right square bracket at positon %d, but got %s";
// The position comes first and counts from 1, so the scanner adds one to its index.
inline constexpr const char* rsUnknownCharacter = "Unknown character at pos %d: \"%s\"";
// A fragment rather than a message: it fills the %s of other texts when there is no character left
// to show, hence the lower case and the missing full stop.
inline constexpr const char* rsEndOfFormula = "end of formula";
inline constexpr const char* rsUnexpectedEndOfExpression = "Unexpected end of expression";
inline constexpr const char* rsBadlyTerminated =
    "Badly terminated expression. Found token at position %d : %s";
inline constexpr const char* rsExpectedRightBracket = "Expected right bracket at position %d, but got %s";
inline constexpr const char* rsExpectedLeftBracket = "Expected left bracket at position %d, but got %s";
inline constexpr const char* rsExpectedComma = "Expected comma (,) at position %d, but got %s";
inline constexpr const char* rsUnknownToken = "Unknown token at pos %d : %s";
// Thrown by IdentifierByName; FindIdentifier returns null for the same case.
inline constexpr const char* rsUnknownIdentifier = "Unknown identifier: %s";
inline constexpr const char* rsInvalidFloat = "%s is not a valid floating-point value";
inline constexpr const char* rsCannotEvaluate = "Cannot evaluate: error in expression";
inline constexpr const char* rsTooDeep = "Formula is nested too deeply";

// Calculating expression nodes.
inline constexpr const char* rsNoOperand = "No operand for unary operation %s";
inline constexpr const char* rsCannotPercent =
    "Cannot perform percent operation on expression of type %s: %s";
inline constexpr const char* rsUnknownErrorType = "Unknown error type.";
inline constexpr const char* rsInvalidOp = "Invalid floating point operation";
inline constexpr const char* rsZeroDivide = "Floating point division by zero";
inline constexpr const char* rsOverflow = "Floating point overflow";
inline constexpr const char* rsInvalidArgumentCount = "Invalid argument count for function %s";
inline constexpr const char* rsInvalidRangeParams = "Invalid parameters in cell range";

// Calculating worksheet formulas.
inline constexpr const char* rsCircularReference =
    "Circular reference found when calculating worksheet formula in cell %s";
inline constexpr const char* rsChainTooDeep =
    "Formula chain too deep when calculating worksheet formula in cell %s";

// Identifier definitions.
inline constexpr const char* rsDuplicateIdentifier = "An identifier with name \"%s\" already exists.";
// The place is filled with the single offending letter from a result or parameter type.
inline constexpr const char* rsInvalidResultTypeChar = "\"%s\" is not a valid return type indicator";

// Token formulas.
inline constexpr const char* rsTokenFormulaMissesOperands =
    "Token formula ends before all operands are given.";
// The limit is a place in the text, so the wording holds for whatever limit is passed.
inline constexpr const char* rsTokenFormulaTooDeep = "Token formula nested deeper than %d levels.";
inline constexpr const char* rsTokenKindNotInFormula = "Token kind %d cannot be represented in a formula.";
inline constexpr const char* rsUnknownTokenKind = "Unknown token kind %d in token formula.";
inline constexpr const char* rsTokenSheetIndexUnknown =
    "Sheet index %d of a token formula names no worksheet.";
inline constexpr const char* rsUnknownTokenErrorCode = "Unknown error code %d in token formula.";

// Formula dialects.
inline constexpr const char* rsUseR1C1Expression = "Please use R1C1Expression";
inline constexpr const char* rsConvertR1C1 = "ConvertFormulaDialect cannot be used for Excel R1C1 syntax.";
inline constexpr const char* rsErrorConverting = "Error converting formula \"%s\"";

}  // namespace celvane
