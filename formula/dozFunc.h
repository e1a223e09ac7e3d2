/*
 * Declares the callbacks that do the work of the built-in worksheet functions, grouped by
 * category. Each has the signature of TsExprFunctionCallBack, so RegisterBuiltInFunctions can
 * store its address in a TsBuiltInExpressionManager under a name, a result letter, parameter
 * letters and an Excel code. A call gets its evaluated arguments in AArgs, whose Context leads to
 * the running calculation, and leaves its answer in AResult, whose type is preset from the result
 * letter. Nothing is returned or kept between calls here, so an error too has to travel as a
 * result value. The count constant equals the number of callbacks declared below and must grow
 * with them.
 */
#pragma once
// The callbacks of the built-in worksheet functions, one source file per
// category, and the table that registers them.
#include "formula/dozFuncRegistry.h"

namespace celvane {

// Registers the built-in functions into ARegistry in table order (the order
// matters: FindByExcelCode returns the last registration of a number).
void RegisterBuiltInFunctions(TsBuiltInExpressionManager& ARegistry);
// The rows of that table, the one place that counts them.
inline constexpr int32_t kBuiltInFunctionCount = 109;

// Mathematics (func_math.cpp)
void FuncABS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// An arc cosine exists for -1 to 1, and std::acos gives NaN outside that range. FloatResult turns
// NaN into errWrongType, so a domain error with another code has to be set before the value
// reaches FloatResult.
void FuncACOS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncACOSH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncASIN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncASINH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncATAN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncATANH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncCEILING(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncCOS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncCOSH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncDEGREES(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncEVEN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncEXP(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// Factorials outgrow IntegerResult quickly: it takes an int32_t, whose largest value is
// 2147483647, while 13! is already 6227020800. From 13 on the value needs FloatResult.
void FuncFACT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncFLOOR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// A worksheet INT rounds down, not towards zero: -2.5 gives -3, where a plain cast to an integer
// type would give -2.
void FuncINT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncLN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncLOG(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncLOG10(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// The worksheet remainder takes the sign of the divisor, while std::fmod takes that of the
// dividend: for -3 and 2 the former is 1, the latter -1.
void FuncMOD(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncODD(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncPI(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncPOWER(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncRADIANS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// The result changes although no argument does, so the registration has to pass AVolatile as true;
// its default is false, and a recalculation of changes would then pass over formulas that call
// this.
void FuncRAND(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncROUND(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncROUNDDOWN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncROUNDUP(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncSIGN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncSIN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncSINH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncSQRT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncTAN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncTANH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);

// Date and time (func_datetime.cpp)
void FuncDATE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncDATEDIF(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// What a date text means depends on format settings. ArgToDateTime takes them as a parameter, to
// be filled from the settings of the call's arguments and not from a global default.
void FuncDATEVALUE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncDAY(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncHOUR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncMINUTE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncMONTH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// Depends on the clock and not on any cell, so like RAND it belongs among the functions registered
// as volatile.
void FuncNOW(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncSECOND(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncTIME(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncTIMEVALUE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncTODAY(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncWEEKDAY(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncYEAR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);

// Text (func_text.cpp)
void FuncCHAR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncCODE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncCONCATENATE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncEXACT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncLEFT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncLEN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncLOWER(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncMID(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncREPLACE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncREPT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncRIGHT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncSUBSTITUTE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncTEXT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncTRIM(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncUPPER(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncVALUE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);

// Logical (func_logical.cpp)
void FuncAND(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncFALSE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncIF(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncIFS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncNOT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncOR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncTRUE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);

// Statistics and the conditional aggregates (func_statistics.cpp)
void FuncAVEDEV(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncAVERAGE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncAVERAGEIF(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncAVERAGEIFS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// A count needs no array of the numbers: a TsNumberSink can add up the ACount of each run it
// receives from ArgsToNumbers, which keeps large ranges cheap.
void FuncCOUNT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncCOUNTA(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncCOUNTBLANK(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncCOUNTIF(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncCOUNTIFS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncMAX(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncMIN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncPRODUCT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// The sample form divides the squared deviations by n - 1, the population form by n. For 1 and 3
// the sum is 2, so the results are about 1.414 and 1. With a single number the sample divisor is 0
// and needs a case of its own.
void FuncSTDEV(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncSTDEVP(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncSUM(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncSUMIF(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// In worksheet formulas the plural form takes the range to add up first, while SUMIF takes it last
// and as an option, so argument positions cannot be carried over from one callback to the other.
void FuncSUMIFS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncSUMSQ(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncVAR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncVARP(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);

// Information (func_info.cpp)
void FuncERROR_TYPE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// ArgIsEmpty looks a referenced cell up in Worksheet alone, whereas ArgToCell goes by
// CellSheetName first. Swapping one helper for the other can change the answer for a reference to
// another sheet.
void FuncISBLANK(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncISERR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncISERROR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncISLOGICAL(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncISNA(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncISNONTEXT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncISNUMBER(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncISREF(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncISTEXT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// ArgIsError overwrites its second parameter when it finds an error and leaves it untouched
// otherwise. If AResult is passed there, the replacement value has to be stored after the test,
// not before it.
void FuncIFERROR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);

// Lookup and reference (func_lookup.cpp)
void FuncADDRESS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncCOLUMN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// A hyperlink result carries two texts in one StringValue, the target and then the displayed text,
// with HyperlinkSeparator between them. Code that shows or follows the link has to split it at
// that mark.
void FuncHYPERLINK(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncINDEX(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
// The reference is made from text at run time, so the cell it names is not visible among the
// arguments. That is why this kind of function counts as volatile in the registry.
void FuncINDIRECT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncMATCH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
void FuncROW(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);

}  // namespace celvane
