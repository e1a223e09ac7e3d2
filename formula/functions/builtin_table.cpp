// The built-in function table: registration order, letters, Excel codes and volatility.
#include <iterator>

#include "formula/dozFunc.h"

namespace celvane {

namespace {

// Holds the data from which the built-in functions are registered, one row per function, and the
// loop that registers them. RegisterBuiltInFunctions walks the rows from first to last and passes
// each one to AddFunction of the registry it is given; GetBuiltInExpressionManager calls it when
// it creates the process-wide registry. The table is constant, so a change to a function's
// signature, code or volatility is an edit of its row. The order of the rows is part of the
// behaviour, because two rows can share an Excel code.
struct TBuiltInEntry {
  // The category is not part of the definition that FDefs creates; the manager sets it on the new
  // definition afterwards, as it does with Volatile. User functions get bcUser instead.
  TsBuiltInExprCategory Category;
  // The name is registered as spelled here, prefix and mixed case included. Lookup through
  // TsExprNameTable ignores case because both sides are put in upper case: "_xlfn.IFS" is stored
  // there under "_XLFN.IFS".
  const char* Name;
  // A single letter in the same alphabet as ParamLetters. DATE, for example, has 'D' here and
  // "III" for its year, month and day.
  char ResultLetter;
  // One letter per argument, in call order. A lower-case letter marks an argument that may be left
  // out, as in "Ff" for LOG, whose base is optional, against "FF" for POWER. A closing "+" marks
  // functions that take a varying number of arguments, such as "F+" for SUM. The pointer must not
  // be null, since AddFunction turns it into a std::string.
  const char* ParamLetters;
  // The key for FindByExcelCode. 0 is a real code, that of COUNT, so it cannot serve to mean none;
  // the rows for AVERAGEIF, AVERAGEIFS, COUNTIFS and SUMIFS carry -1 instead.
  int32_t ExcelCode;
  // Its type selects the AddFunction overload for TsExprFunctionCallBack rather than the one for
  // TsExprFunctionEvent, which RegisterFunction uses. The table is constexpr, so the entry has to
  // be a constant such as the address of a function.
  TsExprFunctionCallBack CallBack;
  // Stays last and has a default so that a row may leave it out. RAND, NOW, TODAY and INDIRECT set
  // it.
  bool Volatile = false;
};

// The result changes without a change of what the arguments name.
constexpr bool kVolatile = true;

// IFS shares IFERROR's Excel code 255; IFERROR comes later so that a
// binary formula with code 255 reads as IFERROR.
constexpr TBuiltInEntry BuiltInTable[] = {
    {bcMath, "ABS", 'F', "F", 24, &FuncABS},
    {bcMath, "ACOS", 'F', "F", 99, &FuncACOS},
    {bcMath, "ACOSH", 'F', "F", 233, &FuncACOSH},
    {bcMath, "ASIN", 'F', "F", 98, &FuncASIN},
    {bcMath, "ASINH", 'F', "F", 232, &FuncASINH},
    {bcMath, "ATAN", 'F', "F", 18, &FuncATAN},
    {bcMath, "ATANH", 'F', "F", 234, &FuncATANH},
    {bcMath, "CEILING", 'F', "FF", 288, &FuncCEILING},
    {bcMath, "COS", 'F', "F", 16, &FuncCOS},
    {bcMath, "COSH", 'F', "F", 230, &FuncCOSH},
    {bcMath, "DEGREES", 'F', "F", 343, &FuncDEGREES},
    {bcMath, "EVEN", 'I', "F", 279, &FuncEVEN},
    {bcMath, "EXP", 'F', "F", 21, &FuncEXP},
    {bcMath, "FACT", 'F', "I", 184, &FuncFACT},
    {bcMath, "FLOOR", 'F', "FF", 285, &FuncFLOOR},
    {bcMath, "INT", 'I', "F", 25, &FuncINT},
    {bcMath, "LN", 'F', "F", 22, &FuncLN},
    {bcMath, "LOG", 'F', "Ff", 109, &FuncLOG},
    {bcMath, "LOG10", 'F', "F", 23, &FuncLOG10},
    {bcMath, "MOD", 'I', "II", 39, &FuncMOD},
    {bcMath, "ODD", 'I', "F", 298, &FuncODD},
    {bcMath, "PI", 'F', "", 19, &FuncPI},
    {bcMath, "POWER", 'F', "FF", 337, &FuncPOWER},
    {bcMath, "RADIANS", 'F', "F", 342, &FuncRADIANS},
    {bcMath, "RAND", 'F', "", 63, &FuncRAND, kVolatile},
    {bcMath, "ROUND", 'F', "FF", 27, &FuncROUND},
    {bcMath, "ROUNDDOWN", 'F', "FF", 213, &FuncROUNDDOWN},
    {bcMath, "ROUNDUP", 'F', "FF", 212, &FuncROUNDUP},
    {bcMath, "SIGN", 'F', "F", 26, &FuncSIGN},
    {bcMath, "SIN", 'F', "F", 15, &FuncSIN},
    {bcMath, "SINH", 'F', "F", 229, &FuncSINH},
    {bcMath, "SQRT", 'F', "F", 20, &FuncSQRT},
    {bcMath, "TAN", 'F', "F", 17, &FuncTAN},
    {bcMath, "TANH", 'F', "F", 231, &FuncTANH},
    {bcDateTime, "DATE", 'D', "III", 65, &FuncDATE},
    {bcDateTime, "DATEDIF", 'F', "DDS", 351, &FuncDATEDIF},
    {bcDateTime, "DATEVALUE", 'D', "S", 140, &FuncDATEVALUE},
    {bcDateTime, "DAY", 'I', "?", 67, &FuncDAY},
    {bcDateTime, "HOUR", 'I', "?", 71, &FuncHOUR},
    {bcDateTime, "MINUTE", 'I', "?", 72, &FuncMINUTE},
    {bcDateTime, "MONTH", 'I', "?", 68, &FuncMONTH},
    {bcDateTime, "NOW", 'D', "", 74, &FuncNOW, kVolatile},
    {bcDateTime, "SECOND", 'I', "?", 73, &FuncSECOND},
    {bcDateTime, "TIME", 'D', "III", 66, &FuncTIME},
    {bcDateTime, "TIMEVALUE", 'D', "S", 141, &FuncTIMEVALUE},
    {bcDateTime, "TODAY", 'D', "", 221, &FuncTODAY, kVolatile},
    {bcDateTime, "WEEKDAY", 'I', "?i", 70, &FuncWEEKDAY},
    {bcDateTime, "YEAR", 'I', "?", 69, &FuncYEAR},
    {bcStrings, "CHAR", 'S', "I", 111, &FuncCHAR},
    {bcStrings, "CODE", 'I', "S", 121, &FuncCODE},
    {bcStrings, "CONCATENATE", 'S', "S+", 336, &FuncCONCATENATE},
    {bcStrings, "EXACT", 'B', "SS", 117, &FuncEXACT},
    {bcStrings, "LEFT", 'S', "Si", 115, &FuncLEFT},
    {bcStrings, "LEN", 'I', "S", 32, &FuncLEN},
    {bcStrings, "LOWER", 'S', "S", 112, &FuncLOWER},
    {bcStrings, "MID", 'S', "SII", 31, &FuncMID},
    {bcStrings, "REPLACE", 'S', "SIIS", 119, &FuncREPLACE},
    {bcStrings, "REPT", 'S', "SI", 30, &FuncREPT},
    {bcStrings, "RIGHT", 'S', "Si", 116, &FuncRIGHT},
    {bcStrings, "SUBSTITUTE", 'S', "SSSi", 120, &FuncSUBSTITUTE},
    {bcStrings, "TEXT", 'S', "?S", 48, &FuncTEXT},
    {bcStrings, "TRIM", 'S', "S", 118, &FuncTRIM},
    {bcStrings, "UPPER", 'S', "S", 113, &FuncUPPER},
    {bcStrings, "VALUE", 'F', "S", 33, &FuncVALUE},
    {bcLogical, "AND", 'B', "B+", 36, &FuncAND},
    {bcLogical, "FALSE", 'B', "", 35, &FuncFALSE},
    {bcLogical, "IF", 'B', "B?+", 1, &FuncIF},
    {bcLogical, "_xlfn.IFS", 'B', "B?+", 255, &FuncIFS},
    {bcLogical, "NOT", 'B', "B", 38, &FuncNOT},
    {bcLogical, "OR", 'B', "B+", 37, &FuncOR},
    {bcLogical, "TRUE", 'B', "", 34, &FuncTRUE},
    {bcStatistics, "AVEDEV", 'F', "F+", 269, &FuncAVEDEV},
    {bcStatistics, "AVERAGE", 'F', "F+", 5, &FuncAVERAGE},
    {bcStatistics, "AVERAGEIF", 'F', "R?r", -1, &FuncAVERAGEIF},
    {bcStatistics, "AVERAGEIFS", 'F', "R?r+", -1, &FuncAVERAGEIFS},
    {bcStatistics, "COUNT", 'I', "?+", 0, &FuncCOUNT},
    {bcStatistics, "COUNTA", 'I', "?+", 169, &FuncCOUNTA},
    {bcStatistics, "COUNTBLANK", 'I', "R", 347, &FuncCOUNTBLANK},
    {bcStatistics, "COUNTIF", 'I', "R?", 346, &FuncCOUNTIF},
    {bcStatistics, "COUNTIFS", 'I', "R?r+", -1, &FuncCOUNTIFS},
    {bcStatistics, "MAX", 'F', "F+", 7, &FuncMAX},
    {bcStatistics, "MIN", 'F', "F+", 6, &FuncMIN},
    {bcStatistics, "PRODUCT", 'F', "F+", 183, &FuncPRODUCT},
    {bcStatistics, "STDEV", 'F', "F+", 12, &FuncSTDEV},
    {bcStatistics, "STDEVP", 'F', "F+", 193, &FuncSTDEVP},
    {bcStatistics, "SUM", 'F', "F+", 4, &FuncSUM},
    {bcStatistics, "SUMIF", 'F', "R?r", 345, &FuncSUMIF},
    {bcStatistics, "SUMIFS", 'F', "R?r+", -1, &FuncSUMIFS},
    {bcStatistics, "SUMSQ", 'F', "F+", 321, &FuncSUMSQ},
    {bcStatistics, "VAR", 'F', "F+", 46, &FuncVAR},
    {bcStatistics, "VARP", 'F', "F+", 194, &FuncVARP},
    {bcInfo, "ERROR.TYPE", 'I', "?", 261, &FuncERROR_TYPE},
    {bcInfo, "ISBLANK", 'B', "?", 129, &FuncISBLANK},
    {bcInfo, "ISERR", 'B', "?", 126, &FuncISERR},
    {bcInfo, "ISERROR", 'B', "?", 3, &FuncISERROR},
    {bcInfo, "ISLOGICAL", 'B', "?", 198, &FuncISLOGICAL},
    {bcInfo, "ISNA", 'B', "?", 2, &FuncISNA},
    {bcInfo, "ISNONTEXT", 'B', "?", 190, &FuncISNONTEXT},
    {bcInfo, "ISNUMBER", 'B', "?", 128, &FuncISNUMBER},
    {bcInfo, "ISREF", 'B', "?", 105, &FuncISREF},
    {bcInfo, "ISTEXT", 'B', "?", 127, &FuncISTEXT},
    {bcInfo, "IFERROR", '?', "?S", 255, &FuncIFERROR},
    {bcLookup, "ADDRESS", 'S', "IIibs", 219, &FuncADDRESS},
    {bcLookup, "COLUMN", 'I', "r", 9, &FuncCOLUMN},
    {bcLookup, "HYPERLINK", 'S', "Ss", 359, &FuncHYPERLINK},
    {bcLookup, "INDEX", 'C', "RIi", 29, &FuncINDEX},
    {bcLookup, "INDIRECT", 'C', "Sb", 148, &FuncINDIRECT, kVolatile},
    {bcLookup, "MATCH", 'I', "SRi", 64, &FuncMATCH},
    {bcLookup, "ROW", 'I', "r", 8, &FuncROW},
};

}  // namespace

// Stops the build when the number of rows and kBuiltInFunctionCount differ, so both must be
// changed together. Only the number is compared: replacing one row by another passes.
static_assert(std::size(BuiltInTable) == kBuiltInFunctionCount, "a built-in function added or removed");

// Adds to the registry without clearing it first, so it is meant for a newly made one. The
// definitions are created in table order, which must be kept for rows with the same code.
void RegisterBuiltInFunctions(TsBuiltInExpressionManager& ARegistry) {
  for (const TBuiltInEntry& entry : BuiltInTable)
    ARegistry.AddFunction(entry.Category, entry.Name, entry.ResultLetter, entry.ParamLetters, entry.ExcelCode,
                          entry.CallBack, entry.Volatile);
}

}  // namespace celvane
