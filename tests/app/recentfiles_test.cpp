/*
 * Pins down how recent file names are ordered, stored and displayed. The list is filled directly
 * or from ini text, while name shortening and menu captions are checked as free functions apart
 * from it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/recentfiles.h"

namespace celvane {
namespace {

using TNames = std::vector<std::string>;

TEST(RecentFiles, NewNamesGoFirstAndKnownOnesSwapWithTheHead) {
  TRecentFileList list;
  list.SetMaxRecent(3);
  list.SetRecent({"/a", "/b", "/c"});
  // The list is already at its limit of 3, so the new head pushes "/c" off the end.
  list.AddToRecent("/d");
  EXPECT_EQ((TNames{"/d", "/a", "/b"}), list.Recent());

  list.SetMaxRecent(10);
  list.SetRecent({"/A", "/B", "/C", "/D"});
  // Matches "/C" regardless of case and keeps the stored spelling; the swap sends "/A" to index 2
  // instead of shifting the others down.
  list.AddToRecent("/c");
  EXPECT_EQ((TNames{"/C", "/B", "/A", "/D"}), list.Recent());
  list.AddToRecent("/C");
  EXPECT_EQ((TNames{"/C", "/B", "/A", "/D"}), list.Recent());

  list.SetRecent({});
  list.AddToRecent("sub/../book.ods");
  EXPECT_EQ((std::filesystem::current_path() / "book.ods").string(), list.Recent().at(0));
}

TEST(RecentFiles, TheSectionIsReadAndReplacedWhole) {
  // The empty File2 is skipped, so Count=3 yields two names; saving later drops Junk but leaves
  // [Other] alone.
  TIniDocument ini(
      "[RecentFiles]\nMaxRecent=16\nCount=3\nFile1=/x.xlsx\nFile2=\nFile3=/y.ods\nJunk=1\n[Other]\nK=v\n");
  TRecentFileList list;
  list.LoadFromIni(ini, "RecentFiles");
  EXPECT_EQ(16, list.MaxRecent());
  EXPECT_EQ((TNames{"/x.xlsx", "/y.ods"}), list.Recent());
  list.AddToRecent("/z.csv");
  list.SaveToIni(ini, "RecentFiles");
  EXPECT_EQ("[RecentFiles]\nMaxRecent=16\nCount=3\nFile1=/z.csv\nFile2=/x.xlsx\nFile3=/y.ods\n[Other]\nK=v\n",
            ini.Text());
  TRecentFileList empty;
  empty.LoadFromIni(TIniDocument(), "RecentFiles");
  EXPECT_EQ(10, empty.MaxRecent());
  EXPECT_TRUE(empty.Recent().empty());
}

TEST(RecentFiles, LongNamesLoseTheirMiddleFolders) {
  const std::string path = "/home/someone/Documents/Reports/2024/budget.xlsx";
  // Keeping Reports as well would take 34 characters, over the limit of 30; this result has 26.
  EXPECT_EQ("/home/.../2024/budget.xlsx", ShortenFileName(path, 30));
  EXPECT_EQ("/home/someone/.../Reports/2024/budget.xlsx", ShortenFileName(path, 45));
  EXPECT_EQ("budget.xlsx", ShortenFileName(path, 12));
  EXPECT_EQ(path, ShortenFileName(path, 80));
  EXPECT_EQ("a-very-long-file-name.xlsx", ShortenFileName("a-very-long-file-name.xlsx", 5));
}

TEST(RecentFiles, CaptionsNumberTheEntries) {
  // The number shown is index + 1, in hexadecimal under %x: index 9 gives A and 15 gives 10.
  const std::tuple<const char*, int32_t, const char*> cases[] = {
      {"&%x - %s", 0, "&1 - /a.xlsx"},
      {"&%x - %s", 9, "&A - /a.xlsx"},
      {"&%x - %s", 15, "&10 - /a.xlsx"},
      {"", 1, "2.  /a.xlsx"},
  };
  for (const auto& [mask, index, caption] : cases)
    EXPECT_EQ(caption, CreateMenuCaption(mask, index, "/a.xlsx", 80));
}

}  // namespace
}  // namespace celvane
