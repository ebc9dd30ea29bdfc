/*
 * Checks that names built by PartFileSuffix are recognised and that near misses are not.
 */
#include "ftp/part_file_name.h"

#include <gtest/gtest.h>

namespace {

TEST(PartFileName, TakesTheNamesItGivesAndNoLookAlike) {
  EXPECT_EQ(PartFileSuffix(4242, 0, 981273), ".part-4242-0-981273");
  EXPECT_TRUE(IsPartFileNameOf("_MARCHE.EXE" + PartFileSuffix(1, 22, 333333), "_MARCHE.EXE"));
  EXPECT_TRUE(IsPartFileNameOf("_MARCHE.EXE.part-123-0-456", "_MARCHE.EXE"));
  // Each look-alike breaks one rule: it has too few or too many runs, a non-digit or an empty run,
  // trailing text, another mark, or another or differently cased file name.
  for (const char* look_alike :
       {"_MARCHE.EXE.part-1-2", "_MARCHE.EXE.part-1-2-3x", "_MARCHE.EXE.part-a-2-3", "_MARCHE.EXE.part--2-3",
        "_MARCHE.EXE.part-1-2-3-4", "_MARCHE.EXE.part-1-2-3.bak", "X_MARCHE.EXE.part-1-2-3",
        "_marche.exe.part-1-2-3", "_MARCHE.EXE.partial-1-2-3", "_MARCHE.EXE.part", "_MARCHE.EXE",
        "savegame.dat.part-1-2-3", "log.txt.part-1-2-3", "_MARCHE.EXE.part-1-2-3 ", "_MARCHE.EXE.part-+1-2-3"})
    EXPECT_FALSE(IsPartFileNameOf(look_alike, "_MARCHE.EXE")) << look_alike;
}

}  // namespace
