#pragma once
// Identifier definitions (functions and variables), their collections, and
// the process-wide registry of built-in and application functions.
//
// Parsers do not copy the registry: it hands out one immutable name table
// (TsExprNameTable) shared by every parser that asks for it. A registration
// makes the registry build a new table on the next request, so a parser that
// took its table earlier keeps seeing the functions of that moment.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formula/dozExprResults.h"
#include "runtime/StrUtils.h"
#include "runtime/TsSet.h"

namespace celvane {

class TsExprIdentifierDefs;

enum TsExprIdentifierType : uint8_t { itVariable, itFunctionCallBack, itFunctionHandler };

enum TsBuiltInExprCategory : uint8_t {
  bcMath,
  bcStatistics,
  bcStrings,
  bcLogical,
  bcDateTime,
  bcLookup,
  bcInfo,
  bcUser
};
using TsBuiltInExprCategories = TsSet<TsBuiltInExprCategory>;
inline constexpr TsBuiltInExprCategories AllBuiltInExprCategories{
    bcMath, bcStatistics, bcStrings, bcLogical, bcDateTime, bcLookup, bcInfo, bcUser};

// The built-ins' plain callback and the application's bound one; both fill
// AResult (its type preset from the result letter) from the evaluated AArgs.
using TsExprFunctionCallBack = void (*)(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
using TsExprFunctionEvent =
    std::function<void(TsExpressionResult& AResult, const TsExprParameterArray& AArgs)>;

// Letter check of result and parameter letters ("?BCDFIRS", any case); raises
// EExprParser ""%s" is not a valid return type indicator".
TsResultType CharToResultType(char AChar);

class TsExprIdentifierDef {
 public:
  TsExprIdentifierDef() = default;
  virtual ~TsExprIdentifierDef() = default;
  TsExprIdentifierDef(const TsExprIdentifierDef&) = delete;
  TsExprIdentifierDef& operator=(const TsExprIdentifierDef&) = delete;

  TsExprIdentifierDefs* Collection() const { return FCollection; }

  const std::string& Name() const { return FName; }
  // Raises "An identifier with name "%s" already exists." when the collection
  // holds another identifier of that name (ASCII case-insensitive).
  void SetName(const std::string& AName);
  TsExprIdentifierType IdentifierType() const { return FIdentifierType; }
  void SetIdentifierType(TsExprIdentifierType AValue);
  // One letter per parameter, without the trailing "+"; lower case = optional.
  const std::string& ParameterTypes() const { return FParameterTypes; }
  void SetParameterTypes(const std::string& AValue);
  TsResultType ResultType() const { return FValue.ResultType; }
  void SetResultType(TsResultType AValue);
  int32_t ExcelCode() const { return FExcelCode; }
  void SetExcelCode(int32_t AValue);
  bool VariableArgumentCount() const { return FVariableArgumentCount; }
  void SetVariableArgumentCount(bool AValue);
  // A function whose result changes without a change of what its arguments
  // name (the time, random numbers, references made from text): every
  // recalculation of changes calculates the formulas that call it.
  bool Volatile() const { return FVolatile; }
  void SetVolatile(bool AValue);

  // A variable's value as text, read and written with the owning parser's
  // format settings (the default settings when there is no parser).
  std::string Value() const;
  // Raises EConvertError for a text that does not convert to the result type.
  void SetValue(const std::string& AText);
  // The value record itself; for defined names an rtCellRange.
  const TsExpressionResult& ValueRecord() const { return FValue; }
  void SetValueRange(const TsCellRange3d& ARange);

  const TsExprFunctionEvent& OnGetFunctionValue() const { return FOnGetFunctionValue; }
  void SetOnGetFunctionValue(TsExprFunctionEvent AValue);
  TsExprFunctionCallBack OnGetFunctionValueCallBack() const { return FOnGetFunctionValueCallBack; }
  void SetOnGetFunctionValueCallBack(TsExprFunctionCallBack AValue);

  // The number of parameter letters, negated for a variable count.
  int32_t ArgumentCount() const;
  // APos counts from 1.
  bool IsOptionalArgument(int32_t APos) const;
  bool HasFixedArgumentCount() const;

  virtual void Assign(const TsExprIdentifierDef& ASource);

 private:
  friend class TsExprIdentifierDefs;
  void Changed();

  TsExprIdentifierDefs* FCollection = nullptr;
  std::string FStringValue;
  TsExpressionResult FValue;
  std::string FParameterTypes;
  TsExprIdentifierType FIdentifierType = itVariable;
  std::string FName;
  int32_t FExcelCode = -1;
  bool FVariableArgumentCount = false;
  bool FVolatile = false;
  TsExprFunctionEvent FOnGetFunctionValue;
  TsExprFunctionCallBack FOnGetFunctionValueCallBack = nullptr;
};

class TsBuiltInExprIdentifierDef : public TsExprIdentifierDef {
 public:
  TsBuiltInExprCategory Category() const { return FCategory; }
  void SetCategory(TsBuiltInExprCategory AValue) { FCategory = AValue; }
  void Assign(const TsExprIdentifierDef& ASource) override;

 private:
  TsBuiltInExprCategory FCategory = bcUser;
};

// A parser's own identifiers (chiefly defined names), or the registry's
// functions. Every change of the collection or of one of its items increments
// ChangeCount, by which the owning parser knows that its name hash is stale.
class TsExprIdentifierDefs {
 public:
  explicit TsExprIdentifierDefs(TsExpressionParser* AParser = nullptr) : FParser(AParser) {}
  virtual ~TsExprIdentifierDefs();
  TsExprIdentifierDefs(const TsExprIdentifierDefs&) = delete;
  TsExprIdentifierDefs& operator=(const TsExprIdentifierDefs&) = delete;

  TsExpressionParser* Parser() const { return FParser; }
  uint64_t ChangeCount() const { return FChangeCount; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TsExprIdentifierDef* Items(int32_t AIndex) const { return FItems[static_cast<size_t>(AIndex)].get(); }

  TsExprIdentifierDef* AddVariable(const std::string& AName, const TsCellRange3d& ARange);
  // AParamLetters may end in "+": the last letter then repeats.
  TsExprIdentifierDef* AddFunction(const std::string& AName, char AResultLetter,
                                   const std::string& AParamLetters, int32_t AExcelCode,
                                   TsExprFunctionCallBack ACallback);
  TsExprIdentifierDef* AddFunction(const std::string& AName, char AResultLetter,
                                   const std::string& AParamLetters, int32_t AExcelCode,
                                   TsExprFunctionEvent ACallback);

  // Searched from the last item to the first; ASCII case-insensitive.
  int32_t IndexOfIdentifier(std::string_view AName) const;
  TsExprIdentifierDef* FindIdentifier(std::string_view AName) const;
  // Raises EExprParser "Unknown identifier: %s".
  TsExprIdentifierDef* IdentifierByName(std::string_view AName) const;
  int32_t IndexOfExcelCode(int32_t ACode) const;
  TsExprIdentifierDef* FindByExcelCode(int32_t ACode) const;

 protected:
  virtual std::unique_ptr<TsExprIdentifierDef> CreateItem() const;

 private:
  friend class TsExprIdentifierDef;
  friend class TsBuiltInExpressionManager;
  void Changed() { ++FChangeCount; }
  void NameChanged() { FIndexStale = true; }
  void RebuildIndex() const;
  TsExprIdentifierDef* AddItem(std::shared_ptr<TsExprIdentifierDef> AItem);
  TsExprIdentifierDef* AddFunctionDef(const std::string& AName, char AResultLetter, std::string AParamLetters,
                                      int32_t AExcelCode, TsExprIdentifierType AType);

  TsExpressionParser* FParser;
  std::vector<std::shared_ptr<TsExprIdentifierDef>> FItems;
  uint64_t FChangeCount = 0;
  // Name -> position of the last item of that name; rebuilt after a rename.
  mutable std::unordered_map<std::string, int32_t, TsAsciiCaseHash, TsAsciiCaseEqual> FIndex;
  mutable bool FIndexStale = false;
};

// An immutable upper-cased name -> definition map of the registry at one
// moment. It shares ownership of its definitions, so a parser holding a table
// stays valid even after the registry is freed.
class TsExprNameTable {
 public:
  // AUpperName must already be upper-cased (ASCII); nullptr when absent.
  TsBuiltInExprIdentifierDef* FindUpper(std::string_view AUpperName) const;
  // Any letter case.
  TsBuiltInExprIdentifierDef* Find(std::string_view AName) const;
  int32_t Count() const { return static_cast<int32_t>(FDefs.size()); }
  // Registration order.
  TsBuiltInExprIdentifierDef* Items(int32_t AIndex) const { return FDefs[static_cast<size_t>(AIndex)].get(); }

 private:
  friend class TsBuiltInExpressionManager;
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view AText) const noexcept { return std::hash<std::string_view>{}(AText); }
  };
  std::vector<std::shared_ptr<TsBuiltInExprIdentifierDef>> FDefs;
  std::unordered_map<std::string, TsBuiltInExprIdentifierDef*, THash, std::equal_to<>> FByName;
};

class TsBuiltInExpressionManager {
 public:
  TsBuiltInExpressionManager();
  ~TsBuiltInExpressionManager();
  TsBuiltInExpressionManager(const TsBuiltInExpressionManager&) = delete;
  TsBuiltInExpressionManager& operator=(const TsBuiltInExpressionManager&) = delete;

  TsBuiltInExprIdentifierDef* AddFunction(TsBuiltInExprCategory ACategory, const std::string& AName,
                                          char AResultLetter, const std::string& AParamLetters,
                                          int32_t AExcelCode, TsExprFunctionCallBack ACallback,
                                          bool AVolatile = false);
  TsBuiltInExprIdentifierDef* AddFunction(TsBuiltInExprCategory ACategory, const std::string& AName,
                                          char AResultLetter, const std::string& AParamLetters,
                                          int32_t AExcelCode, TsExprFunctionEvent ACallback,
                                          bool AVolatile = false);

  int32_t IdentifierCount() const { return FDefs->Count(); }
  TsBuiltInExprIdentifierDef* Identifiers(int32_t AIndex) const;
  // nullptr when absent; the most recent registration of the number wins.
  TsBuiltInExprIdentifierDef* FindByExcelCode(int32_t ACode) const;
  // Raises EExprParser "Unknown identifier: %s".
  TsBuiltInExprIdentifierDef* FindByName(std::string_view AName) const;
  // nullptr when absent.
  TsBuiltInExprIdentifierDef* FindIdentifier(std::string_view AName) const;

  // The table of all functions registered so far; the same object until the
  // next change of the registry.
  std::shared_ptr<const TsExprNameTable> NameTable() const;

  // A registry holding copies of all definitions (tests swap it in).
  std::unique_ptr<TsBuiltInExpressionManager> Clone() const;

 private:
  std::unique_ptr<TsExprIdentifierDefs> FDefs;
  mutable std::shared_ptr<const TsExprNameTable> FNameTable;
  mutable uint64_t FNameTableChangeCount = 0;
};

// The process-wide registry, created on first use.
TsBuiltInExpressionManager* GetBuiltInExpressionManager();
// Unit finalisation. Parsers alive afterwards keep their name tables.
void FreeBuiltInExpressionManager();
// Installs ANew (may be null: created again on next use) and returns the previous registry.
std::unique_ptr<TsBuiltInExpressionManager> ExchangeBuiltInExpressionManager(
    std::unique_ptr<TsBuiltInExpressionManager> ANew);

// An application function: category bcUser, method callback.
TsExprIdentifierDef* RegisterFunction(const std::string& AName, char AResultLetter,
                                      const std::string& AParamLetters, int32_t AExcelCode,
                                      TsExprFunctionEvent ACallback, bool AVolatile);

// For tests: works on a copy of the registry (or, with AStartEmpty, on a
// registry without any function) and restores the original at the end.
class TsBuiltInExpressionManagerScope {
 public:
  explicit TsBuiltInExpressionManagerScope(bool AStartEmpty = false);
  ~TsBuiltInExpressionManagerScope();
  TsBuiltInExpressionManagerScope(const TsBuiltInExpressionManagerScope&) = delete;
  TsBuiltInExpressionManagerScope& operator=(const TsBuiltInExpressionManagerScope&) = delete;

 private:
  std::unique_ptr<TsBuiltInExpressionManager> FSaved;
};

}  // namespace celvane
