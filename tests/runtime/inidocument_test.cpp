/*
 * Checks an INI document that is read and edited as text, so that whatever an edit does not touch
 * keeps its bytes. The tests build a document from a string, read or write keys, and compare the
 * complete text. The last test takes the same text through a file and looks at the permissions and
 * at what is left in the directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "runtime/IniDocument.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

// CR LF endings, a comment, a line that is no key, blanks around "=", no final line break.
const std::string Stored =
    "; written by hand\r\n"
    "[MainForm]\r\n"
    "Left=10\r\n"
    "Width = 800\r\n"
    "\r\n"
    "[Settings]\r\n"
    "garbage \x01\x02 line\r\n"
    "ReadFormulas=1\r\n"
    "\r\n"
    "[RecentFiles]\r\n"
    "Count=1\r\n"
    "File1=/tmp/a.xlsx";

TEST(IniDocument, ReadsValuesWhateverTheLetterCase) {
  const TIniDocument ini(Stored);
  EXPECT_EQ(10, ini.ReadInteger("mainform", "LEFT", 0));
  EXPECT_EQ(800, ini.ReadInteger("MainForm", "Width", 0));
  EXPECT_EQ("/tmp/a.xlsx", ini.ReadString("RecentFiles", "File1", ""));
  EXPECT_EQ("dflt", ini.ReadString("RecentFiles", "File2", "dflt"));
  EXPECT_EQ("dflt", ini.ReadString("Nowhere", "File1", "dflt"));
  EXPECT_EQ((std::vector<std::string>{"Left", "Width"}), ini.ReadSection("MainForm"));
  EXPECT_TRUE(ini.SectionExists("settings"));
  // A line without an equals sign is kept in the text but is not found as a key.
  EXPECT_FALSE(ini.ValueExists("Settings", "garbage \x01\x02 line"));
}

// An integer must be a number from end to end, so 12x gives the default. A boolean is looser: 1abc
// counts as true, the word true as false, and an empty value gives the default.
TEST(IniDocument, NumbersAndBooleansFallBackToTheirDefaults) {
  const TIniDocument ini("[S]\nA=12x\nB=-7\nT=true\nO=1abc\nZ=0\nE=\n");
  EXPECT_EQ(5, ini.ReadInteger("S", "A", 5));
  EXPECT_EQ(-7, ini.ReadInteger("S", "B", 5));
  EXPECT_EQ(5, ini.ReadInteger("S", "missing", 5));
  EXPECT_FALSE(ini.ReadBool("S", "T", true));
  EXPECT_TRUE(ini.ReadBool("S", "O", false));
  EXPECT_FALSE(ini.ReadBool("S", "Z", true));
  EXPECT_TRUE(ini.ReadBool("S", "E", true));
  EXPECT_TRUE(ini.ReadBool("S", "missing", true));
}

TEST(IniDocument, OnlyTheWrittenSectionChanges) {
  TIniDocument ini(Stored);
  ini.WriteString("Settings", "ReadFormulas", "0");
  ini.WriteBool("Settings", "DeferFormulaCalculation", true);
  // Rewriting the line would lose the blanks around its equals sign.
  ini.WriteInteger("MainForm", "Width", 800);  // the same value: the line stays as it was
  const std::string expected =
      "; written by hand\r\n"
      "[MainForm]\r\n"
      "Left=10\r\n"
      "Width = 800\r\n"
      "\r\n"
      "[Settings]\r\n"
      "garbage \x01\x02 line\r\n"
      "ReadFormulas=0\r\n"
      "DeferFormulaCalculation=1\r\n"
      "\r\n"
      "[RecentFiles]\r\n"
      "Count=1\r\n"
      "File1=/tmp/a.xlsx";
  EXPECT_EQ(expected, ini.Text());
  EXPECT_EQ(Stored, TIniDocument(Stored).Text());
}

// MainForm is erased and written again, and returns to its old place before RecentFiles. The new
// section first needs a line break after the last line, which had none, and then a blank line.
TEST(IniDocument, NewSectionsGoAtTheEndAndErasedOnesKeepTheirPlace) {
  TIniDocument ini(Stored);
  ini.WriteString("PerplexityAPI", "API_MODEL", "sonar-pro");
  ini.EraseSection("MainForm");
  ini.WriteInteger("MainForm", "Top", 5);
  ini.EraseSection("Settings");
  EXPECT_FALSE(ini.SectionExists("Settings"));
  const std::string expected =
      "; written by hand\r\n"
      "[MainForm]\r\n"
      "Top=5\r\n"
      "[RecentFiles]\r\n"
      "Count=1\r\n"
      "File1=/tmp/a.xlsx\r\n"
      "\r\n"
      "[PerplexityAPI]\r\n"
      "API_MODEL=sonar-pro\r\n";
  EXPECT_EQ(expected, ini.Text());
}

// Each CR and LF becomes one blank, hence two after the a. Otherwise the value would open a
// section of its own when read back.
TEST(IniDocument, AValueCannotBreakItsLine) {
  TIniDocument ini;
  ini.WriteString("S", "K", "a\r\n[Evil]\nX=1");
  EXPECT_EQ("[S]\nK=a  [Evil] X=1\n", ini.Text());
  EXPECT_EQ("a  [Evil] X=1", ini.ReadString("S", "K", ""));
  EXPECT_FALSE(TIniDocument(ini.Text()).SectionExists("Evil"));
}

TEST(IniDocument, FilesAreReplacedWholeAndPrivate) {
  testing::ScratchDir dir;
  const std::string name = dir.File("settings.ini");
  TIniDocument missing;
  // A missing file loads as an empty document and raises nothing.
  missing.LoadFromFile(name);
  EXPECT_EQ("", missing.Text());
  TIniDocument ini(Stored);
  ini.WriteInteger("MainForm", "Left", 20);
  ini.SaveToFile(name);
  struct stat info {};
  ASSERT_EQ(0, ::stat(name.c_str(), &info));
  // The mask drops the file type bits and leaves the permissions: read and write for the owner
  // alone.
  EXPECT_EQ(0600u, info.st_mode & 0777);
  TIniDocument back;
  back.LoadFromFile(name);
  EXPECT_EQ(ini.Text(), back.Text());
  // Nothing but the target may remain, so a temporary file left by saving would fail here.
  EXPECT_EQ(std::vector<std::string>{"settings.ini"}, dir.Entries());
}

}  // namespace
}  // namespace celvane
