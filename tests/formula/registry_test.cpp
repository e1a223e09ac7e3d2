/*
 * Checks how function and variable definitions are registered, validated, looked up, renamed,
 * copied and shared with parsers. Parameter letters are checked when a function is added, and a
 * refused definition leaves the registry as it was. Parsers read a table of names taken from the
 * registry, which is replaced by a new one after a registration and can outlive the registry
 * itself. The process registry is shared state, so the tests swap it out and put it back.
 */
#include <gtest/gtest.h>

#include <string>

#include "formula/dozExprErrors.h"
#include "formula/dozFunc.h"
#include "formula/dozFuncRegistry.h"
#include "runtime/Exceptions.h"

namespace celvane {
namespace {

// A callback for tests that register a function without calling it. It has a name so that its
// address can be compared after a copy.
void Nothing(TsExpressionResult&, const TsExprParameterArray&) {}

// Demands the exact message, not just the exception type. An action that raises nothing is
// recorded as a failure, and an exception of another type passes through to the test framework.
void ExpectParserError(const std::function<void()>& AAction, const std::string& AMessage) {
  try {
    AAction();
    ADD_FAILURE() << "no exception, expected: " << AMessage;
  } catch (const EExprParser& e) {
    EXPECT_EQ(AMessage, e.what());
  }
}

// Every test works on an empty registry in place of the process one, which it leaves as it was.
class RegistryFixture : public ::testing::Test {
 protected:
  // Members are built before this body runs, so scope has already put the empty registry in place
  // and the pointer refers to that one. It is borrowed and must not be used once scope has ended.
  RegistryFixture() { registry = GetBuiltInExpressionManager(); }
  TsBuiltInExpressionManagerScope scope{true};
  TsBuiltInExpressionManager* registry;
};

// A trailing + is cut off and turns the count negative: "B?+" is stored as "B?" and counts -2. A
// lower case letter marks an optional parameter, so "Ff" counts 2 but is not fixed, while "FF" is.
TEST_F(RegistryFixture, ParameterLettersGiveCountsAndOptionals) {
  struct TCase {
    const char* Letters;
    const char* Stored;
    bool Variable;
    int32_t Count;
    bool Fixed;
  };
  const TCase cases[] = {
      {"B?+", "B?", true, -2, false}, {"Ff", "Ff", false, 2, false}, {"FF", "FF", false, 2, true},
      {"", "", false, 0, true},       {"s+", "s", true, -1, false},  {"RdCiS", "RdCiS", false, 5, false},
  };
  int n = 0;
  for (const TCase& c : cases) {
    // The running number keeps the names apart, as a duplicate would be refused.
    const TsExprIdentifierDef* def =
        registry->AddFunction(bcMath, "F" + std::to_string(n++), 'F', c.Letters, -1, Nothing);
    EXPECT_EQ(c.Stored, def->ParameterTypes()) << c.Letters;
    EXPECT_EQ(c.Variable, def->VariableArgumentCount()) << c.Letters;
    EXPECT_EQ(c.Count, def->ArgumentCount()) << c.Letters;
    EXPECT_EQ(c.Fixed, def->HasFixedArgumentCount()) << c.Letters;
  }
  const TsExprIdentifierDef* log = registry->FindByName("F1");  // "Ff"
  // Parameters are numbered from 1 here. Positions outside the list, such as 0 and 3, are simply
  // not optional and raise nothing.
  EXPECT_FALSE(log->IsOptionalArgument(1));
  EXPECT_TRUE(log->IsOptionalArgument(2));
  EXPECT_FALSE(log->IsOptionalArgument(3));
  EXPECT_FALSE(log->IsOptionalArgument(0));
}

TEST_F(RegistryFixture, LettersMapToResultTypes) {
  const std::pair<char, TsResultType> cases[] = {{'?', rtAny},       {'b', rtBoolean}, {'C', rtCell},
                                                 {'d', rtDateTime},  {'F', rtFloat},   {'i', rtInteger},
                                                 {'R', rtCellRange}, {'s', rtString}};
  for (const auto& [letter, type] : cases) EXPECT_EQ(type, CharToResultType(letter)) << letter;
  EXPECT_EQ(rtString, registry->AddFunction(bcStrings, "UPPERX", 'S', "S", -1, Nothing)->ResultType());
}

// A + is accepted at the very end and once: "F+F" has it in the middle, and "F++" still holds one
// after the last is cut off. The checks afterwards show that the refused definitions can be found
// neither by name nor by code.
TEST_F(RegistryFixture, InvalidLettersRaiseAndRegisterNothing) {
  const int32_t count = registry->IdentifierCount();
  ExpectParserError([&] { registry->AddFunction(bcMath, "BAD", 'x', "F", -1, Nothing); },
                    "\"x\" is not a valid return type indicator");
  ExpectParserError([&] { registry->AddFunction(bcMath, "BAD", 'F', "FX", -1, Nothing); },
                    "\"X\" is not a valid return type indicator");
  ExpectParserError([&] { registry->AddFunction(bcMath, "BAD", 'F', "F+F", -1, Nothing); },
                    "\"+\" is not a valid return type indicator");
  ExpectParserError([&] { RegisterFunction("BAD", 'F', "F++", 77, {}, false); },
                    "\"+\" is not a valid return type indicator");
  EXPECT_EQ(count, registry->IdentifierCount());
  EXPECT_EQ(nullptr, registry->FindIdentifier("BAD"));
  EXPECT_EQ(nullptr, registry->FindByExcelCode(77));
  // The name is still free.
  EXPECT_NE(nullptr, registry->AddFunction(bcMath, "BAD", 'F', "F", -1, Nothing));
}

// The message quotes the name as the caller wrote it, not as it was first registered.
TEST_F(RegistryFixture, DuplicateNamesAreRefusedInAnyCase) {
  registry->AddFunction(bcMath, "SUM", 'F', "F+", 4, Nothing);
  const int32_t count = registry->IdentifierCount();
  ExpectParserError([] { RegisterFunction("sum", 'F', "F", -1, {}, false); },
                    "An identifier with name \"sum\" already exists.");
  ExpectParserError([&] { registry->AddFunction(bcMath, "Sum", 'F', "F", -1, Nothing); },
                    "An identifier with name \"Sum\" already exists.");
  EXPECT_EQ(count, registry->IdentifierCount());

  // A separate collection follows the same rule, and renaming is checked just like adding.
  TsExprIdentifierDefs own;
  own.AddVariable("Prices", {});
  TsExprIdentifierDef* other = own.AddVariable("Costs", {});
  ExpectParserError([&] { other->SetName("PRICES"); }, "An identifier with name \"PRICES\" already exists.");
  ExpectParserError([&] { own.AddVariable("prices", {}); },
                    "An identifier with name \"prices\" already exists.");
  other->SetName("COSTS");  // a new case of its own name is no duplicate
  EXPECT_EQ("COSTS", other->Name());
  // A renamed identifier is found by its new name only.
  other->SetName("Taxes");
  EXPECT_EQ(own.FindIdentifier("costs"), nullptr);
  EXPECT_EQ(own.FindIdentifier("TAXES"), other);
  EXPECT_NO_THROW(own.AddVariable("Costs", {}));
}

// Several functions may share a code, and the one registered last wins: FIRST255 and LAST255 both
// have 255, and LAST255 is returned. The code -1 is searched like any other, so it finds ASK.
// FindIdentifier answers an unknown name with null, FindByName with an exception.
TEST_F(RegistryFixture, LookupByNameAndExcelCode) {
  TsBuiltInExprIdentifierDef* sum = registry->AddFunction(bcMath, "SUM", 'F', "F+", 4, Nothing);
  TsBuiltInExprIdentifierDef* first = registry->AddFunction(bcLogical, "FIRST255", 'F', "F", 255, Nothing);
  TsBuiltInExprIdentifierDef* last = registry->AddFunction(bcLogical, "LAST255", 'F', "F", 255, Nothing);
  TsExprIdentifierDef* user = RegisterFunction(
      "ASK", 'S', "S", -1, [](TsExpressionResult&, const TsExprParameterArray&) {}, false);
  EXPECT_EQ(sum, registry->FindByName("sum"));
  EXPECT_EQ(sum, registry->FindByExcelCode(4));
  EXPECT_EQ(last, registry->FindByExcelCode(255));
  EXPECT_NE(first, registry->FindByExcelCode(255));
  EXPECT_EQ(user, registry->FindByExcelCode(-1));
  EXPECT_EQ(nullptr, registry->FindByExcelCode(9999));
  EXPECT_EQ(nullptr, registry->FindIdentifier("FOO"));
  ExpectParserError([&] { registry->FindByName("foo"); }, "Unknown identifier: foo");

  EXPECT_EQ(bcUser, registry->FindByName("ask")->Category());
  // RegisterFunction stores a handler object, even for a lambda that captures nothing, whereas
  // AddFunction with a plain function stores a callback pointer.
  EXPECT_EQ(itFunctionHandler, user->IdentifierType());
  EXPECT_EQ(itFunctionCallBack, sum->IdentifierType());
  EXPECT_EQ(bcMath, sum->Category());
  EXPECT_EQ(last, registry->Identifiers(registry->IdentifierCount() - 2));
}

// The handler holds a reference to the local counter, so it may be called only while this test
// runs. The integer 21 is widened by ArgToFloat and doubled to 42.
TEST_F(RegistryFixture, ApplicationCallbackIsStoredAndCalled) {
  int calls = 0;
  TsExprIdentifierDef* def = RegisterFunction(
      "TWICE", 'F', "F", -1,
      [&calls](TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
        ++calls;
        AResult = FloatResult(2 * ArgToFloat(AArgs[0]));
      },
      false);
  TsExpressionResult result;
  def->OnGetFunctionValue()(result, {IntegerResult(21)});
  EXPECT_EQ(1, calls);
  EXPECT_DOUBLE_EQ(42, result.FloatValue);
}

// Holding the first table keeps it alive, so the comparison of the two pointers cannot be fooled
// by a reused address. FindUpper does not fold case: its caller must pass the name in upper case
// already.
TEST_F(RegistryFixture, NameTableIsSharedUntilTheNextRegistration) {
  registry->AddFunction(bcMath, "SUM", 'F', "F+", 4, Nothing);
  const auto before = registry->NameTable();
  EXPECT_EQ(before, registry->NameTable());  // the same object for every parser
  EXPECT_NE(nullptr, before->Find("sum"));
  EXPECT_EQ(before->Find("SUM"), before->FindUpper("SUM"));
  EXPECT_EQ(nullptr, before->FindUpper("sum"));

  RegisterFunction(
      "PERPLEXITY", 'S', "S", -1, [](TsExpressionResult&, const TsExprParameterArray&) {}, false);
  const auto after = registry->NameTable();
  EXPECT_NE(before, after);
  EXPECT_EQ(nullptr, before->Find("PERPLEXITY"));  // a table built earlier does not see it
  ASSERT_NE(nullptr, after->Find("perplexity"));
  EXPECT_EQ(bcUser, after->Find("perplexity")->Category());
  EXPECT_EQ(after->Items(after->Count() - 1), after->Find("PERPLEXITY"));
}

// The table shares ownership of its definitions, so they stay readable after the registry has
// gone; their link back to the collection is cleared instead of being left dangling.
TEST(Registry, NameTableOutlivesItsRegistry) {
  std::shared_ptr<const TsExprNameTable> table;
  {
    TsBuiltInExpressionManagerScope scope;
    RegisterFunction("KEPT", 'F', "F", 12, {}, false);
    table = GetBuiltInExpressionManager()->NameTable();
  }
  EXPECT_EQ(nullptr, GetBuiltInExpressionManager()->FindIdentifier("KEPT"));
  ASSERT_NE(nullptr, table->Find("KEPT"));
  EXPECT_EQ(12, table->Find("KEPT")->ExcelCode());
  EXPECT_EQ(nullptr, table->Find("KEPT")->Collection());

  // Freeing the process registry is the same: it is made anew on next use.
  std::unique_ptr<TsBuiltInExpressionManager> saved = ExchangeBuiltInExpressionManager(nullptr);
  RegisterFunction("FRESH", 'F', "", -1, {}, false);
  EXPECT_NE(nullptr, GetBuiltInExpressionManager()->FindIdentifier("FRESH"));
  // Made anew, it holds the built-in functions again, and only those.
  FreeBuiltInExpressionManager();
  EXPECT_EQ(kBuiltInFunctionCount, GetBuiltInExpressionManager()->IdentifierCount());
  EXPECT_EQ(nullptr, GetBuiltInExpressionManager()->FindIdentifier("FRESH"));
  // Later tests need the old registry back. The checks above do not end the test when they fail,
  // so this line is still reached.
  ExchangeBuiltInExpressionManager(std::move(saved));
}

// The copy must hold definitions of its own, hence the check that the two pointers differ. "Ii+"
// is split into the letters and the variable flag, and both have to survive.
TEST_F(RegistryFixture, CopiesKeepEveryField) {
  TsBuiltInExprIdentifierDef* src = registry->AddFunction(bcDateTime, "NOWISH", 'D', "Ii+", 74, Nothing);
  auto copy = registry->Clone();
  TsBuiltInExprIdentifierDef* dst = copy->FindByName("NOWISH");
  ASSERT_NE(src, dst);
  EXPECT_EQ(bcDateTime, dst->Category());
  EXPECT_EQ(rtDateTime, dst->ResultType());
  EXPECT_EQ("Ii", dst->ParameterTypes());
  EXPECT_TRUE(dst->VariableArgumentCount());
  EXPECT_EQ(74, dst->ExcelCode());
  EXPECT_EQ(itFunctionCallBack, dst->IdentifierType());
  EXPECT_EQ(&Nothing, dst->OnGetFunctionValueCallBack());
  EXPECT_EQ(copy->IdentifierCount(), registry->IdentifierCount());
}

TEST(IdentifierDefs, VariableValuesFollowTheResultType) {
  TsExprIdentifierDefs defs;
  TsExprIdentifierDef* v = defs.AddVariable("FLAG", {});
  EXPECT_EQ(rtCellRange, v->ResultType());
  v->SetResultType(rtBoolean);
  v->SetValue("True");
  EXPECT_TRUE(v->ValueRecord().BooleanValue);
  EXPECT_EQ("TRUE", v->Value());
  v->SetValue("TRUE");  // only the exact text "True" is true
  EXPECT_FALSE(v->ValueRecord().BooleanValue);
  EXPECT_EQ("FALSE", v->Value());

  // The type is still boolean here, so the text is kept alongside the value; changing the type to
  // integer then reads it again and gives 123. Empty text counts as 0, unlike "12x", which cannot
  // be converted.
  v->SetValue("123");
  v->SetResultType(rtInteger);  // the stored text is applied to the new type
  EXPECT_EQ(123, v->ValueRecord().IntegerValue);
  EXPECT_EQ("123", v->Value());
  EXPECT_THROW(v->SetValue("12x"), EConvertError);
  v->SetValue("");
  EXPECT_EQ(0, v->ValueRecord().IntegerValue);

  v->SetResultType(rtString);
  v->SetValue("abc");
  EXPECT_EQ("abc", v->Value());

  // Changing the letters has to raise the change count. The + suffix is not accepted by this
  // setter, although AddFunction takes it.
  const uint64_t changes = defs.ChangeCount();
  v->SetParameterTypes("S");
  EXPECT_GT(defs.ChangeCount(), changes);
  EXPECT_THROW(v->SetParameterTypes("S+"), EExprParser);
}

// Beta and Gamma share code 7 at indexes 1 and 2, and the search returns 2. A name that is not
// there gives index -1, but an exception from IdentifierByName.
TEST(IdentifierDefs, SearchRunsFromTheLastItem) {
  TsExprIdentifierDefs defs;
  const TsCellRange3d range{1, 2, 3, 4, 0, 0};
  TsExprIdentifierDef* a = defs.AddVariable("Alpha", range);
  defs.AddFunction("Beta", 'F', "F", 7, Nothing);
  TsExprIdentifierDef* c = defs.AddFunction("Gamma", 'F', "", 7, Nothing);
  EXPECT_EQ(0, defs.IndexOfIdentifier("ALPHA"));
  EXPECT_EQ(-1, defs.IndexOfIdentifier("Delta"));
  EXPECT_EQ(c, defs.FindByExcelCode(7));
  EXPECT_EQ(2, defs.IndexOfExcelCode(7));
  EXPECT_EQ(a, defs.IdentifierByName("alpha"));
  EXPECT_EQ(3u, a->ValueRecord().CellRange.Row2);
  ExpectParserError([&] { defs.IdentifierByName("Delta"); }, "Unknown identifier: Delta");
}

}  // namespace
}  // namespace celvane
