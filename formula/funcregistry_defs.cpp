// Identifier definitions and their collections.
#include <cctype>

#include "formula/dozExprErrors.h"
#include "formula/dozExprParser.h"
#include "formula/dozFuncRegistry.h"
#include "formula/exprstrings.h"
#include "runtime/DateTime.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// True for each character without a separate upper case form, so "?" counts as upper case and
// marks a required parameter. The cast is needed because toupper is undefined for negative char
// values.
bool IsUpperLetterForm(char AChar) {
  return std::toupper(static_cast<unsigned char>(AChar)) == static_cast<unsigned char>(AChar);
}

// Numbers and dates are read and written with the settings of the parser that owns the collection;
// a definition outside a collection, or in one without a parser, uses the defaults.
const TFormatSettings& OwnerFormatSettings(const TsExprIdentifierDefs* ACollection) {
  if (ACollection && ACollection->Parser()) return ACollection->Parser()->FormatSettings();
  return DefaultFormatSettings();
}

void CheckParameterLetters(const std::string& ALetters) {
  // The converted types are dropped; the call is made for its exception on an unknown letter. A
  // "+" is refused too, so only AddFunctionDef, which strips it first, accepts that suffix.
  for (const char c : ALetters) CharToResultType(c);
}

[[noreturn]] void RaiseDuplicate(const std::string& AName) {
  throw EExprParser(Format(rsDuplicateIdentifier, AName));
}

}  // namespace

// Case makes no difference to the type: "F" and "f" are both rtFloat. In parameter letters lower
// case says that the argument is optional, which IsOptionalArgument reads from the stored text.
TsResultType CharToResultType(char AChar) {
  switch (std::toupper(static_cast<unsigned char>(AChar))) {
    case '?':
      return rtAny;
    case 'B':
      return rtBoolean;
    case 'C':
      return rtCell;
    case 'D':
      return rtDateTime;
    case 'F':
      return rtFloat;
    case 'I':
      return rtInteger;
    case 'R':
      return rtCellRange;
    case 'S':
      return rtString;
    default:
      throw EExprParser(Format(rsInvalidResultTypeChar, AChar));
  }
}

// ------------------------------------------------------------ TsExprIdentifierDef

void TsExprIdentifierDef::Changed() {
  // A definition that is in no collection has nobody to notify.
  if (FCollection) FCollection->Changed();
}

void TsExprIdentifierDef::SetName(const std::string& AName) {
  if (AName == FName) return;
  if (!AName.empty() && FCollection) {
    // The name must be unused in the collection, though finding this same definition is no clash.
    // Empty names are exempt and may occur repeatedly. The check comes before the change, so a
    // refused name leaves the old one in place.
    const int32_t index = FCollection->IndexOfIdentifier(AName);
    if (index >= 0 && FCollection->Items(index) != this) RaiseDuplicate(AName);
  }
  FName = AName;
  // The collection finds definitions through an index keyed by name, so it has to hear of a rename
  // apart from the general change notice.
  if (FCollection) FCollection->NameChanged();
  Changed();
}

void TsExprIdentifierDef::SetIdentifierType(TsExprIdentifierType AValue) {
  FIdentifierType = AValue;
  Changed();
}

void TsExprIdentifierDef::SetParameterTypes(const std::string& AValue) {
  if (AValue == FParameterTypes) return;
  CheckParameterLetters(AValue);
  FParameterTypes = AValue;
  Changed();
}

void TsExprIdentifierDef::SetResultType(TsResultType AValue) {
  if (AValue == FValue.ResultType) return;
  FValue.ResultType = AValue;
  // Reads the stored text again under the new type, so "12" set on a string becomes the number 12
  // when the type changes to rtInteger. SetValue also sends the change notice.
  SetValue(FStringValue);
}

void TsExprIdentifierDef::SetExcelCode(int32_t AValue) {
  FExcelCode = AValue;
  Changed();
}

void TsExprIdentifierDef::SetVariableArgumentCount(bool AValue) {
  FVariableArgumentCount = AValue;
  Changed();
}

void TsExprIdentifierDef::SetVolatile(bool AValue) {
  FVolatile = AValue;
  Changed();
}

std::string TsExprIdentifierDef::Value() const {
  switch (FValue.ResultType) {
    case rtBoolean:
      return FValue.BooleanValue ? "TRUE" : "FALSE";
    case rtInteger:
      return IntToStr(FValue.IntegerValue);
    case rtFloat:
      return FloatToStr(FValue.FloatValue, OwnerFormatSettings(FCollection));
    case rtDateTime:
      return DateTimeToStr(FValue.DateTimeValue, OwnerFormatSettings(FCollection));
    case rtString:
      return FValue.StringValue;
    default:
      // Types without a text form here, such as a cell range, give an empty string.
      return {};
  }
}

void TsExprIdentifierDef::SetValue(const std::string& AText) {
  // The raw text is kept beside the converted value because SetResultType needs it to convert
  // again.
  FStringValue = AText;
  const TsResultType type = FValue.ResultType;
  // Empty text means the zero value of the type; handing it to the number and date conversions
  // would be an error instead.
  if (AText.empty()) {
    switch (type) {
      case rtBoolean:
        FValue.BooleanValue = false;
        break;
      case rtInteger:
        FValue.IntegerValue = 0;
        break;
      case rtFloat:
      case rtDateTime:
        FValue.FloatValue = 0;
        break;
      case rtString:
        FValue.StringValue.clear();
        break;
      default:
        break;
    }
  } else {
    switch (type) {
      case rtBoolean:
        FValue.BooleanValue = AText == "True";
        break;
      case rtInteger:
        FValue.IntegerValue = StrToInt64(AText);
        break;
      case rtFloat:
        // The decimal separator comes from the owning parser's settings, so the same text can be
        // read differently in another collection.
        FValue.FloatValue = StrToFloat(AText, OwnerFormatSettings(FCollection));
        break;
      case rtDateTime:
        FValue.DateTimeValue = StrToDateTime(AText, OwnerFormatSettings(FCollection));
        break;
      case rtString:
        FValue.StringValue = AText;
        break;
      default:
        break;
    }
  }
  Changed();
}

void TsExprIdentifierDef::SetValueRange(const TsCellRange3d& ARange) {
  // The type is set directly, not through SetResultType, which would convert the stored text
  // again.
  FValue.ResultType = rtCellRange;
  FValue.CellRange = ARange;
  Changed();
}

// Storing a handler does not change the identifier type; a caller who switches the kind of
// function must set that as well. The AddFunction overloads do both.
void TsExprIdentifierDef::SetOnGetFunctionValue(TsExprFunctionEvent AValue) {
  FOnGetFunctionValue = std::move(AValue);
  Changed();
}

void TsExprIdentifierDef::SetOnGetFunctionValueCallBack(TsExprFunctionCallBack AValue) {
  FOnGetFunctionValueCallBack = AValue;
  Changed();
}

// A negative count marks a variable argument list: "FF" gives 2, or -2 with the variable flag.
// Optional parameters are counted too, and an empty list gives 0 either way.
int32_t TsExprIdentifierDef::ArgumentCount() const {
  const int32_t count = static_cast<int32_t>(FParameterTypes.size());
  return FVariableArgumentCount ? -count : count;
}

bool TsExprIdentifierDef::IsOptionalArgument(int32_t APos) const {
  // Positions count from 1. With "Ff" position 1 is required and position 2 optional; positions 0
  // and 3 lie outside the list and give false.
  if (APos < 1 || static_cast<size_t>(APos) > FParameterTypes.size()) return false;
  return !IsUpperLetterForm(FParameterTypes[static_cast<size_t>(APos) - 1]);
}

// "FF" is fixed, while "Ff" is not, because its second argument may be left out.
bool TsExprIdentifierDef::HasFixedArgumentCount() const {
  if (FVariableArgumentCount) return false;
  for (const char c : FParameterTypes)
    if (!IsUpperLetterForm(c)) return false;
  return true;
}

// Copies the whole definition except its place in a collection: FCollection stays, and that
// collection is told about the new name.
void TsExprIdentifierDef::Assign(const TsExprIdentifierDef& ASource) {
  if (&ASource == this) return;
  FStringValue = ASource.FStringValue;
  FValue = ASource.FValue;
  FParameterTypes = ASource.FParameterTypes;
  FVariableArgumentCount = ASource.FVariableArgumentCount;
  FVolatile = ASource.FVolatile;
  FExcelCode = ASource.FExcelCode;
  FIdentifierType = ASource.FIdentifierType;
  FName = ASource.FName;
  FOnGetFunctionValue = ASource.FOnGetFunctionValue;
  FOnGetFunctionValueCallBack = ASource.FOnGetFunctionValueCallBack;
  if (FCollection) FCollection->NameChanged();
  Changed();
}

void TsBuiltInExprIdentifierDef::Assign(const TsExprIdentifierDef& ASource) {
  TsExprIdentifierDef::Assign(ASource);
  // A plain definition has no category, so copying from one leaves the present category as it is.
  if (const auto* builtIn = dynamic_cast<const TsBuiltInExprIdentifierDef*>(&ASource))
    FCategory = builtIn->FCategory;
}

// ------------------------------------------------------------ TsExprIdentifierDefs

TsExprIdentifierDefs::~TsExprIdentifierDefs() {
  // Name tables may keep definitions alive beyond their collection.
  for (const auto& item : FItems) item->FCollection = nullptr;
}

std::unique_ptr<TsExprIdentifierDef> TsExprIdentifierDefs::CreateItem() const {
  return std::make_unique<TsExprIdentifierDef>();
}

// The item gets its owner before it is stored, so its later changes reach this collection. The
// returned pointer survives growth of the list, because the list holds shared pointers and not the
// definitions themselves.
TsExprIdentifierDef* TsExprIdentifierDefs::AddItem(std::shared_ptr<TsExprIdentifierDef> AItem) {
  AItem->FCollection = this;
  FItems.push_back(std::move(AItem));
  // A stale index is left alone, as the next lookup rebuilds it completely; a current one only
  // needs the new last position.
  if (!FIndexStale) FIndex.insert_or_assign(FItems.back()->FName, Count() - 1);
  Changed();
  return FItems.back().get();
}

TsExprIdentifierDef* TsExprIdentifierDefs::AddVariable(const std::string& AName,
                                                       const TsCellRange3d& ARange) {
  // Checked before the item is made, so a duplicate name leaves the collection unchanged. Unnamed
  // variables are let through.
  if (!AName.empty() && IndexOfIdentifier(AName) >= 0) RaiseDuplicate(AName);
  std::shared_ptr<TsExprIdentifierDef> item = CreateItem();
  item->FName = AName;
  item->FIdentifierType = itVariable;
  item->FValue.ResultType = rtCellRange;
  item->FValue.CellRange = ARange;
  return AddItem(std::move(item));
}

// Every check runs before the definition exists, so a failed addition leaves
// nothing behind that could be found or called.
TsExprIdentifierDef* TsExprIdentifierDefs::AddFunctionDef(const std::string& AName, char AResultLetter,
                                                          std::string AParamLetters, int32_t AExcelCode,
                                                          TsExprIdentifierType AType) {
  const TsResultType resultType = CharToResultType(AResultLetter);
  bool variable = false;
  // The suffix goes before the letters are checked, since "+" is no type letter. "FF+" is stored
  // as "FF" with the variable flag, which ArgumentCount reports as -2.
  if (!AParamLetters.empty() && AParamLetters.back() == '+') {
    AParamLetters.pop_back();
    variable = true;
  }
  CheckParameterLetters(AParamLetters);
  if (!AName.empty() && IndexOfIdentifier(AName) >= 0) RaiseDuplicate(AName);
  std::shared_ptr<TsExprIdentifierDef> item = CreateItem();
  item->FName = AName;
  item->FIdentifierType = AType;
  item->FValue.ResultType = resultType;
  item->FExcelCode = AExcelCode;
  item->FParameterTypes = std::move(AParamLetters);
  item->FVariableArgumentCount = variable;
  return AddItem(std::move(item));
}

TsExprIdentifierDef* TsExprIdentifierDefs::AddFunction(const std::string& AName, char AResultLetter,
                                                       const std::string& AParamLetters, int32_t AExcelCode,
                                                       TsExprFunctionCallBack ACallback) {
  // The identifier type passed here says which of the two function fields holds the code to call;
  // the other overload passes itFunctionHandler and fills the event field.
  TsExprIdentifierDef* def =
      AddFunctionDef(AName, AResultLetter, AParamLetters, AExcelCode, itFunctionCallBack);
  def->FOnGetFunctionValueCallBack = ACallback;
  return def;
}

TsExprIdentifierDef* TsExprIdentifierDefs::AddFunction(const std::string& AName, char AResultLetter,
                                                       const std::string& AParamLetters, int32_t AExcelCode,
                                                       TsExprFunctionEvent ACallback) {
  TsExprIdentifierDef* def =
      AddFunctionDef(AName, AResultLetter, AParamLetters, AExcelCode, itFunctionHandler);
  def->FOnGetFunctionValue = std::move(ACallback);
  return def;
}

void TsExprIdentifierDefs::RebuildIndex() const {
  FIndex.clear();
  // If a name occurs twice, as empty names may, the later definition wins, just as when AddItem
  // updates the index.
  for (int32_t i = 0; i < Count(); ++i) FIndex.insert_or_assign(FItems[static_cast<size_t>(i)]->FName, i);
  FIndexStale = false;
}

int32_t TsExprIdentifierDefs::IndexOfIdentifier(std::string_view AName) const {
  // The index is refreshed only when a lookup needs it, so a series of renames costs one rebuild.
  // This const method may therefore write to the index.
  if (FIndexStale) RebuildIndex();
  const auto found = FIndex.find(AName);
  return found == FIndex.end() ? -1 : found->second;
}

TsExprIdentifierDef* TsExprIdentifierDefs::FindIdentifier(std::string_view AName) const {
  const int32_t index = IndexOfIdentifier(AName);
  return index < 0 ? nullptr : Items(index);
}

// For callers that cannot go on without the definition; use FindIdentifier where a missing name is
// an expected case.
TsExprIdentifierDef* TsExprIdentifierDefs::IdentifierByName(std::string_view AName) const {
  TsExprIdentifierDef* def = FindIdentifier(AName);
  if (!def) throw EExprParser(Format(rsUnknownIdentifier, AName));
  return def;
}

int32_t TsExprIdentifierDefs::IndexOfExcelCode(int32_t ACode) const {
  // Runs backwards, so the definition added last wins when several share a code. The decrement
  // inside the test lets the unsigned counter stop at 0 without wrapping round, and an empty list
  // falls through to -1.
  for (size_t i = FItems.size(); i-- > 0;)
    if (FItems[i]->FExcelCode == ACode) return static_cast<int32_t>(i);
  return -1;
}

TsExprIdentifierDef* TsExprIdentifierDefs::FindByExcelCode(int32_t ACode) const {
  const int32_t index = IndexOfExcelCode(ACode);
  return index < 0 ? nullptr : Items(index);
}

}  // namespace celvane
