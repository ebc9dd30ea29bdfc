#include "ftp/entry_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EntryName, PlainNamesOnly) {
  struct Case {
    const char* listed;
    const char* search;
    const char* expected;  // nullptr: not an entry
  } cases[] = {
      {"_MARCHE.EXE", "_MARCHE.EXE", "_MARCHE.EXE"},
      {"_MARCHE.EXE", "", "_MARCHE.EXE"},
      {"file", "dir", "file"},
      {"dir/file", "dir", "file"},           // echoed folder
      {"dir/file", "dir/", "file"},
      {"/pub/dir/file", "/pub/dir", "file"},
      {"dir/_MARCHE.EXE", "dir/_MARCHE.EXE", "_MARCHE.EXE"},  // echoed file path
      {"dir/a.exe", "dir/*.exe", "a.exe"},   // pattern in a folder
      {"name with blanks", "", "name with blanks"},
      {".", "dir", nullptr},
      {"..", "dir", nullptr},
      {"dir/..", "dir", nullptr},
      {"", "", nullptr},
      {"../../etc/passwd", "", nullptr},
      {"../evil", "dir", nullptr},
      {"other/file", "dir", nullptr},
      {"dir/sub/file", "dir", nullptr},
      {"/etc/passwd", "", nullptr},
      {"..\\..\\x.exe", "", nullptr},
      {"a\\b", "", nullptr},
      {"dir/", "dir", nullptr},
  };
  for (const auto& c : cases) {
    auto got = EntryName(c.listed, c.search);
    if (!c.expected) {
      EXPECT_FALSE(got) << c.listed << " for " << c.search;
    } else {
      ASSERT_TRUE(got) << c.listed << " for " << c.search;
      EXPECT_EQ(*got, c.expected) << c.listed << " for " << c.search;
    }
  }
}

TEST(IsEntryNamed, TheFileItselfInAnyAsciiCase) {
  struct Case {
    std::string name;
    bool named;
  } cases[] = {
      {"_MARCHE.EXE", true},
      {"_marche.exe", true},         // a server on a case-insensitive file system
      {"_Marche.Exe", true},
      {"savegame.dat", false},
      {"log.txt", false},
      {"_MARCHE.EXE ", false},
      {"_MARCHE.EX", false},
      {"_MARCHE.EXEE", false},
      {"_MARCHE_EXE", false},
      {"_MARCHE.EX\x1b", false},
      {std::string("_MARCHE.EX\0", 11), false},
      {"_MARCHE.EX\r", false},
      {"_MARCH\xC9.EXE", false},    // not an ASCII letter: no case folding
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsEntryNamed(c.name, "_MARCHE.EXE"), c.named) << c.name;
  // A wanted name with a control character is never matched, not even by itself.
  EXPECT_FALSE(IsEntryNamed("a\x01", "a\x01"));
}

}  // namespace
