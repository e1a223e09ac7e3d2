// The process-wide function registry and the name tables it shares with the parsers.
#include "formula/dozExprErrors.h"
#include "formula/dozFunc.h"
#include "formula/dozFuncRegistry.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Keeps one registry of formula functions for the process and answers lookups in it by name, index
// and Excel code. GetBuiltInExpressionManager creates the registry with the built-in functions on
// the first request, and RegisterFunction adds user functions to whichever registry is current.
// NameTable turns the definitions into a shared index that is rebuilt once the change count of
// FDefs has moved on. A TsBuiltInExpressionManagerScope swaps in a clone or an empty registry and
// puts the saved one back at its end, so a manager pointer obtained inside the scope must not
// outlive it.
class TsBuiltInExprIdentifierDefs : public TsExprIdentifierDefs {
 protected:
  // Clone takes its new items from here, so they have the derived type that AsBuiltIn casts to
  // without a check.
  std::unique_ptr<TsExprIdentifierDef> CreateItem() const override {
    return std::make_unique<TsBuiltInExprIdentifierDef>();
  }
};

// The reference lets callers fill, reset or swap the one pointer. Being local to the function, it
// is ready as null on first use, even during the static initialization of another source file.
std::unique_ptr<TsBuiltInExpressionManager>& Registry() {
  static std::unique_ptr<TsBuiltInExpressionManager> registry;
  return registry;
}

TsBuiltInExprIdentifierDef* AsBuiltIn(TsExprIdentifierDef* ADef) {
  return static_cast<TsBuiltInExprIdentifierDef*>(ADef);
}

}  // namespace

// ------------------------------------------------------------ TsExprNameTable

TsBuiltInExprIdentifierDef* TsExprNameTable::FindUpper(std::string_view AUpperName) const {
  // The key must already be in upper case, as NameTable stores its keys that way; Find converts
  // first.
  const auto it = FByName.find(AUpperName);
  return it == FByName.end() ? nullptr : it->second;
}

TsBuiltInExprIdentifierDef* TsExprNameTable::Find(std::string_view AName) const {
  return FindUpper(UpperCase(AName));
}

// ------------------------------------------------------------ TsBuiltInExpressionManager

TsBuiltInExpressionManager::TsBuiltInExpressionManager()
    : FDefs(std::make_unique<TsBuiltInExprIdentifierDefs>()) {}

TsBuiltInExpressionManager::~TsBuiltInExpressionManager() = default;

TsBuiltInExprIdentifierDef* TsBuiltInExpressionManager::AddFunction(
    TsBuiltInExprCategory ACategory, const std::string& AName, char AResultLetter,
    const std::string& AParamLetters, int32_t AExcelCode, TsExprFunctionCallBack ACallback, bool AVolatile) {
  TsBuiltInExprIdentifierDef* def =
      AsBuiltIn(FDefs->AddFunction(AName, AResultLetter, AParamLetters, AExcelCode, ACallback));
  def->SetCategory(ACategory);
  def->SetVolatile(AVolatile);
  return def;
}

TsBuiltInExprIdentifierDef* TsBuiltInExpressionManager::AddFunction(
    TsBuiltInExprCategory ACategory, const std::string& AName, char AResultLetter,
    const std::string& AParamLetters, int32_t AExcelCode, TsExprFunctionEvent ACallback, bool AVolatile) {
  TsBuiltInExprIdentifierDef* def =
      AsBuiltIn(FDefs->AddFunction(AName, AResultLetter, AParamLetters, AExcelCode, std::move(ACallback)));
  def->SetCategory(ACategory);
  def->SetVolatile(AVolatile);
  return def;
}

TsBuiltInExprIdentifierDef* TsBuiltInExpressionManager::Identifiers(int32_t AIndex) const {
  return AsBuiltIn(FDefs->Items(AIndex));
}

TsBuiltInExprIdentifierDef* TsBuiltInExpressionManager::FindByExcelCode(int32_t ACode) const {
  return AsBuiltIn(FDefs->FindByExcelCode(ACode));
}

TsBuiltInExprIdentifierDef* TsBuiltInExpressionManager::FindByName(std::string_view AName) const {
  return AsBuiltIn(FDefs->IdentifierByName(AName));
}

TsBuiltInExprIdentifierDef* TsBuiltInExpressionManager::FindIdentifier(std::string_view AName) const {
  return AsBuiltIn(FDefs->FindIdentifier(AName));
}

std::shared_ptr<const TsExprNameTable> TsBuiltInExpressionManager::NameTable() const {
  // Calls share one table until a definition changes. A caller still holding an earlier table
  // keeps it as it was, because a rebuild makes a new object.
  if (FNameTable && FNameTableChangeCount == FDefs->ChangeCount()) return FNameTable;
  auto table = std::make_shared<TsExprNameTable>();
  table->FDefs.reserve(FDefs->FItems.size());
  table->FByName.reserve(FDefs->FItems.size());
  for (const auto& item : FDefs->FItems) {
    auto def = std::static_pointer_cast<TsBuiltInExprIdentifierDef>(item);
    // A later definition of the same name wins, as in the parsers' own hashes.
    table->FByName.insert_or_assign(UpperCase(def->Name()), def.get());
    // Sharing ownership keeps the raw pointers in FByName valid while the table lives. The move
    // comes last because it empties def.
    table->FDefs.push_back(std::move(def));
  }
  FNameTable = std::move(table);
  FNameTableChangeCount = FDefs->ChangeCount();
  return FNameTable;
}

std::unique_ptr<TsBuiltInExpressionManager> TsBuiltInExpressionManager::Clone() const {
  auto copy = std::make_unique<TsBuiltInExpressionManager>();
  for (const auto& item : FDefs->FItems) {
    std::shared_ptr<TsExprIdentifierDef> def = copy->FDefs->CreateItem();
    def->Assign(*item);
    copy->FDefs->AddItem(std::move(def));
  }
  return copy;
}

// ------------------------------------------------------------ process-wide access

TsBuiltInExpressionManager* GetBuiltInExpressionManager() {
  auto& registry = Registry();
  if (!registry) {
    // Created holding the built-in worksheet functions, as every parser expects.
    registry = std::make_unique<TsBuiltInExpressionManager>();
    RegisterBuiltInFunctions(*registry);
  }
  return registry.get();
}

// The next GetBuiltInExpressionManager call starts again with the built-in functions alone, so
// user functions must be registered anew.
void FreeBuiltInExpressionManager() {
  Registry().reset();
}

std::unique_ptr<TsBuiltInExpressionManager> ExchangeBuiltInExpressionManager(
    std::unique_ptr<TsBuiltInExpressionManager> ANew) {
  // After the swap ANew owns the former registry and hands it to the caller; it is null if none
  // had been created.
  std::swap(Registry(), ANew);
  return ANew;
}

TsExprIdentifierDef* RegisterFunction(const std::string& AName, char AResultLetter,
                                      const std::string& AParamLetters, int32_t AExcelCode,
                                      TsExprFunctionEvent ACallback, bool AVolatile) {
  return GetBuiltInExpressionManager()->AddFunction(bcUser, AName, AResultLetter, AParamLetters, AExcelCode,
                                                    std::move(ACallback), AVolatile);
}

// The clone is made before the exchange, as arguments are evaluated first. An empty registry is
// still non-null, so GetBuiltInExpressionManager does not fill it with built-in functions.
TsBuiltInExpressionManagerScope::TsBuiltInExpressionManagerScope(bool AStartEmpty)
    : FSaved(ExchangeBuiltInExpressionManager(AStartEmpty ? std::make_unique<TsBuiltInExpressionManager>()
                                                          : GetBuiltInExpressionManager()->Clone())) {}

TsBuiltInExpressionManagerScope::~TsBuiltInExpressionManagerScope() {
  // The returned temporary deletes the scope's own registry here. Nested scopes must end in
  // reverse order so that each restores what it replaced.
  ExchangeBuiltInExpressionManager(std::move(FSaved));
}

}  // namespace celvane
