/*
 * Tests the resource-script writer in four ways. One exact expected script covers both dialog
 * forms, an icon and two string tables. Texts that code page 1252 or the script cannot hold must
 * be refused. The program's own tables must make a complete input that can be written. Transparent
 * icon pixels must use palette colour 0.
 */
#include "ui/resource_script.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/icon.h"
#include "ui/program_resources.h"
#include "ui/resource.h"

namespace {

// Fields in the order the expected CONTROL lines show them: id, class, text, style, extended
// style, help id, then x, y, cx, cy. The second text holds a UTF-8 à and quotes, to test
// conversion and quote doubling.
const DialogItemTemplate kItems[] = {
    {IDOK, ControlClass::Button, "OK", 0x50010000, 0, 5, 64, 47, 50, 14},
    {IDC_STATIC, ControlClass::Static, "Citt\xC3\xA0 \"x\"", 0x50020001, 0, 0, 7, 7, 171, 8},
};
// An extended template, in which help id 3, WS_EX_APPWINDOW written as EXSTYLE 0x00040000, weight
// 700, italic and charset 1 must all appear.
const DialogTemplate kExtended = {102, true, LANG_ITALIAN, 3, 0x90C800C0, WS_EX_APPWINDOW, 0, 0, 185, 68, "Titolo",
                                  8,   "MS Sans Serif", 700, true, 1, kItems};
// A classic template with no extended style and only the second control, so it gets no EXSTYLE
// line and no help ids.
const DialogTemplate kClassic = {113, false, LANG_ITALIAN, 0, 0x80C800C0, 0, 1, 2, 186, 60, "Attendere...",
                                 8,   "MS Sans Serif", 0, false, 1, std::span(kItems).subspan(1)};

TEST(ResourceScript, WritesEveryFieldInCodePage1252) {
  ScriptInput input;
  input.dialogs = {&kExtended, &kClassic};
  input.icon_ids = {128};
  input.icon_folder = "/build/resources";
  // The German ü becomes byte 0xFC, and the backslash, CR, LF and tab become escapes; the empty
  // English table still gets its block.
  input.string_tables = {{1031, {{110, "Bitte g\xC3\xBCltige Adresse"}, {12002, "a\\b\r\n\tc"}}}, {1033, {}}};
  std::string error;
  const std::optional<std::string> script = ResourceScript(input, &error);
  ASSERT_TRUE(script) << error;
  // LANG_ITALIAN is written as primary 16, sub-language 1.
  EXPECT_EQ(*script,
            "// The program's resources, written from the tables of ui/ by resource_script at\n"
            "// build time: edit those tables, not this file.\n"
            "#pragma code_page(1252)\n"
            "\n"
            "LANGUAGE 16, 1\n"
            "102 DIALOGEX 0, 0, 185, 68, 3\n"
            "STYLE 0x90C800C0\n"
            "EXSTYLE 0x00040000\n"
            "CAPTION \"Titolo\"\n"
            "FONT 8, \"MS Sans Serif\", 700, 1, 1\n"
            "BEGIN\n"
            "  CONTROL \"OK\", 1, 0x0080, 0x50010000, 64, 47, 50, 14, 0x00000000, 5\n"
            "  CONTROL \"Citt\xE0 \"\"x\"\"\", -1, 0x0082, 0x50020001, 7, 7, 171, 8, 0x00000000, 0\n"
            "END\n"
            "\n"
            "LANGUAGE 16, 1\n"
            "113 DIALOG 1, 2, 186, 60\n"
            "STYLE 0x80C800C0\n"
            "CAPTION \"Attendere...\"\n"
            "FONT 8, \"MS Sans Serif\"\n"
            "BEGIN\n"
            "  CONTROL \"Citt\xE0 \"\"x\"\"\", -1, 0x0082, 0x50020001, 7, 7, 171, 8, 0x00000000\n"
            "END\n"
            "\n"
            "LANGUAGE 16, 1\n"
            "128 ICON \"/build/resources/icon128.ico\"\n"
            "\n"
            "LANGUAGE 7, 1\n"
            "STRINGTABLE\n"
            "BEGIN\n"
            "  110, \"Bitte g\xFCltige Adresse\"\n"
            "  12002, \"a\\\\b\\r\\n\\tc\"\n"
            "END\n"
            "\n"
            "LANGUAGE 9, 1\n"
            "STRINGTABLE\n"
            "BEGIN\n"
            "END\n"
            "\n");
}

// Each bad text follows the valid string 106, so the whole script is refused because of one text.
TEST(ResourceScript, RefusesTextsItCannotWriteExactly) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"\xC4\x80", "not UTF-8 that code page 1252 can write"},  // U+0100
      {"\xC3", "not UTF-8 that code page 1252 can write"},
      {"bell \x07", "control character"},
      {"delete \x7F", "control character"},
  };
  // A lone 0xC3 starts a two-byte sequence that never ends, and 0x07 and 0x7F are control
  // characters.
  for (const auto& c : cases) {
    ScriptInput input;
    input.string_tables = {{1040, {{106, "fine"}, {107, c.text}}}};
    std::string error;
    EXPECT_FALSE(ResourceScript(input, &error)) << c.why;
    // The error must say why the text was refused.
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

// What the Windows build compiles: every string of every language, both
// templates and the icon.
TEST(ProgramScriptInput, HoldsEveryTableEntry) {
  const ScriptInput input = ProgramScriptInput("/icons");
  // Templates come in ascending id order: 102, then 113.
  ASSERT_EQ(input.dialogs.size(), 2u);
  EXPECT_EQ(input.dialogs[0], ProgramDialogTemplate(IDD_INFO));
  EXPECT_EQ(input.dialogs[1], ProgramDialogTemplate(IDD_PROGRESS));
  EXPECT_EQ(input.icon_ids, std::vector<UINT>{IDI_APP});
  const struct {
    uint16_t langid;
    Language language;
  } languages[] = {{1040, Language::Italian}, {1033, Language::English}, {1031, Language::German}};
  ASSERT_EQ(input.string_tables.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const ScriptStringTable& table = input.string_tables[i];
    EXPECT_EQ(table.langid, languages[i].langid);
    std::vector<UINT> ids;
    for (const ScriptString& s : table.strings) {
      ids.push_back(s.id);
      // Each text must equal the table's entry for the same language.
      EXPECT_EQ(s.text, ProgramString(s.id, languages[i].language));
    }
    // Every language must hold every id, so no language lacks a string.
    EXPECT_EQ(ids, ProgramStringIds()) << table.langid;
  }
  std::string error;
  // The real tables must all be writable in code page 1252.
  EXPECT_TRUE(ResourceScript(input, &error)) << error;
}

// A transparent pixel of an icon image is XORed onto the screen: it must be
// black for the screen to show through unchanged.
TEST(ProgramIcon, TransparentPixelsAreBlack) {
  // The palette entry of every pixel that is not opaque must be 0, which is black.
  for (UINT id : ProgramIconIds()) {
    const IconResource& icon = *ProgramIcon(id);
    for (int y = 0; y < icon.height; ++y) {
      for (int x = 0; x < icon.width; ++x) {
        if (IconPixelOpaque(icon, x, y)) continue;
        EXPECT_EQ(icon.palette[IconPixelIndex(icon, x, y)], 0u) << x << "," << y;
      }
    }
  }
}

}  // namespace
