/*
 * Checks a string list as an array with range checks, as a sorted list with a rule for duplicates,
 * as name and value pairs, and as text joined or split at delimiters and line breaks. Most tests
 * build a list, change it and compare the whole content, so a misplaced item shows as well as a
 * missing one. Splitting and joining are checked by themselves and then by round trip, where
 * writer and reader need the same settings. The last test compares name lookups with a plain
 * search after different kinds of change.
 */
#include "runtime/StringList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/Exceptions.h"
#include "runtime/StrUtils.h"
#include "runtime/Streams.h"

namespace celvane {
namespace {

using Items = std::vector<std::string>;

// Reads item by item through the index, so the result doesn't depend on the text forms that some
// tests check.
Items ItemsOf(const TStringList& AList) {
  Items result;
  for (int32_t i = 0; i < AList.Count(); ++i) result.push_back(AList[i]);
  return result;
}

// The list keeps its default settings; tests set delimiter, case or sorting afterwards.
TStringList ListOf(const Items& AItems) {
  TStringList list;
  for (const auto& s : AItems) list.Add(s);
  return list;
}

// Only EListError is turned into text. Another exception passes through and fails the test, and a
// missing one shows up as "no error" in the comparison.
std::string ListError(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const EListError& e) {
    return e.what();
  }
  return "no error";
}

TEST(StringList, IndexesOutsideTheListRaise) {
  TStringList list = ListOf({"a", "b", "c"});
  EXPECT_EQ(ListError([&] { (void)list.Strings(3); }), "List index (3) out of bounds");
  EXPECT_EQ(ListError([&] { (void)list[-1]; }), "List index (-1) out of bounds");
  EXPECT_EQ(ListError([&] { list.Insert(4, "x"); }), "List index (4) out of bounds");
  EXPECT_EQ(ListError([&] { list.Delete(3); }), "List index (3) out of bounds");
  EXPECT_EQ(ListError([&] { list.Exchange(0, 5); }), "List index (5) out of bounds");
  EXPECT_EQ(ListError([&] { (void)list.Objects(7); }), "List index (7) out of bounds");
  // Insert accepts an index equal to the count and appends, so 3 is valid here while 4 was refused
  // above.
  list.Insert(3, "d");
  // a b c d becomes d b c a, and deleting index 1 then leaves d c a.
  list.Exchange(0, 3);
  list.Delete(1);
  EXPECT_EQ(ItemsOf(list), (Items{"d", "c", "a"}));
}

TEST(StringList, SortedListInsertsInOrderAndHonoursDuplicates) {
  // Only the addresses matter: they mark which object belongs to which string once sorting moves
  // them.
  int x = 0;
  int y = 0;
  int z = 0;
  TStringList list;
  list.Add("b", &x);
  list.Add("C", &y);
  list.Add("a", &z);
  // Sorts the items already present and carries their objects along, so the object of "a" moves
  // from 2 to 0.
  list.SetSorted(true);
  EXPECT_EQ(ItemsOf(list), (Items{"a", "b", "C"}));  // without regard to case
  EXPECT_EQ(list.Objects(0), &z);
  EXPECT_EQ(list.Objects(2), &y);

  // "B" equals "b" and goes in front of it, giving a, B, b, C.
  EXPECT_EQ(list.Add("B"), 1);  // duplicates accepted by default
  int32_t index = -1;
  // Among equal items Find gives the first one, at 1.
  EXPECT_TRUE(list.Find("b", index));
  EXPECT_EQ(index, 1);
  // On a miss the index is still set, to the place where the string would be inserted: after both
  // b's and before "C", so 3.
  EXPECT_FALSE(list.Find("bb", index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(list.IndexOf("c"), 3);

  list.SetDuplicates(dupIgnore);
  // An ignored duplicate returns the index of the item already there, and the count stays at 4.
  EXPECT_EQ(list.Add("A"), 0);
  EXPECT_EQ(list.Count(), 4);
  list.SetDuplicates(dupError);
  EXPECT_EQ(ListError([&] { list.Add("c"); }), "String list does not allow duplicates");
  EXPECT_EQ(list.Add("d"), 4);

  TStringList exact = ListOf({"b", "a", "B", "A"});
  exact.SetCaseSensitive(true);
  // Sorts once without making the list a sorted one. Bytes decide the order, so capitals come
  // first.
  exact.Sort();
  EXPECT_EQ(ItemsOf(exact), (Items{"A", "B", "a", "b"}));
  EXPECT_EQ(exact.IndexOf("A"), 0);
  // The order stays A, B, a, b, so the first match for "b" without regard to case is "B" at 1.
  exact.SetCaseSensitive(false);
  EXPECT_EQ(exact.IndexOf("b"), 1);
}

TEST(StringList, NameValueView) {
  TStringList list = ListOf({"Title=Report", "empty=", "novalue", "a=b=c"});
  EXPECT_EQ(list.Names(0), "Title");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.ValueFromIndex(2), "");
  // Only the first separator splits an entry, so later ones belong to the value.
  EXPECT_EQ(list.ValueFromIndex(3), "b=c");
  EXPECT_EQ(list.Values("TITLE"), "Report");
  EXPECT_EQ(list.Values("novalue"), "");
  EXPECT_EQ(list.IndexOfName("novalue"), -1);
  EXPECT_EQ(list.IndexOfName("empty"), 1);

  // The entry is found without regard to case but rewritten with the name as given, so "Title"
  // becomes "title". An unknown name with a value is appended.
  list.SetValues("title", "X");
  list.SetValues("new", "1");
  // An empty value removes the entry, and does nothing if the name is absent.
  list.SetValues("a", "");
  list.SetValues("absent", "");
  EXPECT_EQ(ItemsOf(list), (Items{"title=X", "empty=", "novalue", "new=1"}));

  TStringList colon;
  colon.SetNameValueSeparator(':');
  colon.SetValues("k", "v=w");
  EXPECT_EQ(colon[0], "k:v=w");
  EXPECT_EQ(colon.Values("k"), "v=w");
}

TEST(StringListDelimited, Reading) {
  const struct {
    char delimiter;
    bool strict;
    std::string text;
    Items items;
  } cases[] = {
      {';', true, "a;b c;;d", {"a", "b c", "", "d"}},
      {';', true, "a;", {"a", ""}},
      {';', true, "", {}},
      {';', true, ";", {"", ""}},
      {';', true, " a ; b ", {" a ", " b "}},
      {';', true, "\"x;y\";z", {"x;y", "z"}},
      {';', true, "\"say \"\"hi\"\"\";b", {"say \"hi\"", "b"}},
      {';', true, "\"ab", {"ab"}},
      {';', true, "\"a\"b;c", {"a", "b", "c"}},  // text after a closing quote starts a piece
      {';', true, "Smith, John;Doe, Jane", {"Smith, John", "Doe, Jane"}},
      {',', false, "a b,c", {"a", "b", "c"}},
      {',', false, " a , b ", {"a", "b"}},
      {',', false, "a,,b", {"a", "", "b"}},
      {',', false, "a,\t", {"a", ""}},
      {',', false, "   ", {}},
      {',', false, "\"a b\",c", {"a b", "c"}},
      {',', false, "\"\"", {""}},
  };
  for (const auto& c : cases) {
    TStringList list;
    // Delimiter and strictness must be set before the text is assigned, as they decide how it is
    // split.
    list.SetDelimiter(c.delimiter);
    list.SetStrictDelimiter(c.strict);
    // The new text replaces the content, so this item must be gone afterwards.
    list.Add("stale");
    list.SetDelimitedText(c.text);
    EXPECT_EQ(ItemsOf(list), c.items) << c.text;
  }
}

TEST(StringListDelimited, WritingQuotesOnlyWhatWouldSplit) {
  TStringList strict = ListOf({"a b", "x;y", "q\"r", ""});
  strict.SetDelimiter(';');
  strict.SetStrictDelimiter(true);
  // In strict mode only a delimiter or quote inside an item calls for quotes, so the blank in "a
  // b" doesn't, and an inner quote is doubled. The final delimiter stands for the empty last item.
  EXPECT_EQ(strict.DelimitedText(), "a b;\"x;y\";\"q\"\"r\";");

  TStringList loose = ListOf({"a b", "c", "tab\there", "\x01", ""});
  // Outside strict mode blanks and control characters split too, so items holding them are quoted.
  EXPECT_EQ(loose.DelimitedText(), "\"a b\",c,\"tab\there\",\"\x01\",");
  // A lone empty item is written as a pair of quotes, otherwise it would read back as a list
  // without items.
  EXPECT_EQ(ListOf({""}).DelimitedText(), "\"\"");
  EXPECT_EQ(ListOf({}).DelimitedText(), "");

  // Comma text keeps its own delimiter and quote whatever the list's settings.
  TStringList comma = ListOf({"a;b", "c d"});
  comma.SetDelimiter(';');
  comma.SetQuoteChar('\'');
  comma.SetStrictDelimiter(true);
  // The semicolon isn't quoted though it is the list's delimiter, while the blank is quoted in
  // spite of strict mode.
  EXPECT_EQ(comma.CommaText(), "a;b,\"c d\"");
  comma.SetCommaText("\"x y\",z");
  EXPECT_EQ(ItemsOf(comma), (Items{"x y", "z"}));
}

TEST(StringListDelimited, RoundTripInBothModes) {
  // Each item but "plain" holds something that could be lost or split: a blank at an edge, a
  // quote, one of the two delimiters, or nothing at all.
  const Items tricky = {"", " lead", "q\"", "x,y", "plain", "\"start", "semi;colon", "end "};
  for (bool strict : {false, true}) {
    for (char delimiter : {',', ';'}) {
      TStringList out = ListOf(tricky);
      out.SetDelimiter(delimiter);
      out.SetStrictDelimiter(strict);
      TStringList in;
      in.SetDelimiter(delimiter);
      in.SetStrictDelimiter(strict);
      in.SetDelimitedText(out.DelimitedText());
      EXPECT_EQ(ItemsOf(in), tricky) << "strict " << strict << " delimiter " << delimiter;
    }
  }
  // Lists of none, one and two empty items must stay distinct as text.
  for (const Items& items : {Items{}, Items{""}, Items{"", ""}}) {
    TStringList in;
    in.SetCommaText(ListOf(items).CommaText());
    EXPECT_EQ(ItemsOf(in), items);
  }
}

TEST(StringListText, SplitsAtEveryLineBreakKind) {
  // A carriage return followed by a line feed is one break, either alone is one too, and a break
  // at the end closes the last item without starting another. In "a\n\r\nb" the first break ends
  // "a", the pair ends an empty item and "b" is left, so three items.
  const struct {
    std::string text;
    Items items;
  } cases[] = {
      {"a\r\nb\rc\n\nd", {"a", "b", "c", "", "d"}},
      {"a\n", {"a"}},
      {"a\r", {"a"}},
      {"\n", {""}},
      {"", {}},
      {"a\n\r\nb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(ItemsOf(list), c.items) << c.text;
  }
}

TEST(StringListText, JoinsWithLineBreakAndRoundTripsThroughStreams) {
  TStringList list = ListOf({"one", "", "three"});
  EXPECT_EQ(list.Text(), "one\n\nthree\n");
  list.SetLineBreak("\r\n");
  EXPECT_EQ(list.Text(), "one\r\n\r\nthree\r\n");

  TMemoryStream stream;
  stream.WriteString("skip");
  // Saving writes at the stream's position, behind the four bytes already there.
  list.SaveToStream(stream);
  stream.SetPosition(4);  // loading reads from the position on
  TStringList back;
  back.LoadFromStream(stream);
  EXPECT_EQ(ItemsOf(back), (Items{"one", "", "three"}));
}

TEST(StringList, AssignAndAddStringsCopyItemsAndObjects) {
  int tag = 0;
  TStringList source;
  source.Add("x", &tag);
  source.SetDelimiter(';');
  TStringList copy;
  copy.Add("old");
  // Assign replaces the old content and takes over settings such as the delimiter.
  copy.Assign(source);
  EXPECT_EQ(ItemsOf(copy), (Items{"x"}));
  EXPECT_EQ(copy.Objects(0), &tag);
  EXPECT_EQ(copy.Delimiter(), ';');
  // The list is its own source here: a loop that checked the growing count would never end.
  copy.AddStrings(copy);
  EXPECT_EQ(ItemsOf(copy), (Items{"x", "x"}));
  EXPECT_EQ(copy.Objects(1), &tag);
}

// A long list is looked up through an index of names: every change must leave
// it answering as a search of the entries would.
TEST(StringList, NameLookupsOfALongListFollowEveryChange) {
  // Entry i is named k followed by i, so the expected places are easy to follow. "K5=again" at 200
  // differs from "k5" by case only, so lookups without regard to case must still give the first,
  // at 5.
  const auto longList = [] {
    TStringList list;
    for (int i = 0; i < 200; ++i) list.Add("k" + std::to_string(i) + "=" + std::to_string(i));
    list.Add("K5=again");
    list.Add("no separator");
    return list;
  };
  // The reference answer: the first entry whose name matches, passing over entries without a
  // separator. It takes separator and case rule from the list, so it follows changes of those
  // settings too.
  const auto search = [](const TStringList& AList, const std::string& AName) {
    for (int32_t i = 0; i < AList.Count(); ++i) {
      const std::string& s = AList[i];
      const size_t at = s.find(AList.NameValueSeparator());
      if (at == std::string::npos) continue;
      const std::string name = s.substr(0, at);
      if (AList.CaseSensitive() ? name == AName : LowerCase(name) == LowerCase(AName)) return i;
    }
    return -1;
  };
  const struct {
    const char* Change;
    std::function<void(TStringList&)> Apply;
  } cases[] = {
      {"none", [](TStringList&) {}},
      {"append", [](TStringList& L) { L.Add("new=1"); }},
      {"insert at front", [](TStringList& L) { L.Insert(0, "k7=front"); }},
      {"delete first", [](TStringList& L) { L.Delete(0); }},
      {"rename an entry", [](TStringList& L) { L.SetStrings(3, "renamed=3"); }},
      {"change a value", [](TStringList& L) { L.SetStrings(3, "k3=other"); }},
      {"exchange", [](TStringList& L) { L.Exchange(1, 150); }},
      {"sort", [](TStringList& L) { L.Sort(); }},
      {"case sensitive", [](TStringList& L) { L.SetCaseSensitive(true); }},
      {"other separator", [](TStringList& L) { L.SetNameValueSeparator(':'); }},
      {"set values", [](TStringList& L) { L.SetValues("k9", ""); }},
      {"assign",
       [](TStringList& L) {
         // The long list becomes one of two entries, so a lookup from the earlier index would
         // point past the end.
         L.Assign(ListOf({"a=1", "b=2"}));
       }},
  };
  for (const auto& c : cases) {
    // Each change starts from a fresh list, so a failure belongs to the named change alone.
    TStringList list = longList();
    (void)list.IndexOfName("k1");  // builds the index before the change
    c.Apply(list);
    // The names cover entries that move as well as those that vanish. After the first is deleted,
    // "k0" gives -1 and "k1" goes from 1 to 0; after the exchange "k1" is at 150 and "k150" at 1.
    for (const std::string name : {"k0", "k1", "K3", "k3", "k5", "k7", "k9", "k150", "new", "renamed", "a",
                                   "b", "no separator", "", "missing"})
      EXPECT_EQ(list.IndexOfName(name), search(list, name)) << c.Change << ": " << name;
  }
}

}  // namespace
}  // namespace celvane
