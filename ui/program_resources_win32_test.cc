// The resources that windres compiled into Fendorin.exe (and into this test
// program) from the script written from ui/'s tables, read back through the
// system's loader and compared with those tables: every string in each
// language, both templates and the icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/dialog_template_binary.h"
#include "platform/icon_image.h"
#include "platform/module_resources.h"
#include "platform/text_encoding.h"
#include "tests/support/files.h"
#include "ui/language.h"
#include "ui/program_resources.h"
#include "ui/resource.h"

namespace {

// The LANGIDs that the executable's string tables carry, each paired with the table language it
// must match.
const struct {
  uint16_t langid;
  Language language;
} kLanguages[] = {{1031, Language::German}, {1033, Language::English}, {1040, Language::Italian}};

// The 16 strings of an RT_STRING block, each a count and that many UTF-16
// units; nothing when the block is cut short.
std::optional<std::vector<std::u16string>> StringBlock(std::span<const uint8_t> bytes) {
  std::vector<std::u16string> strings;
  size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    // Each of the 16 slots starts with a little-endian count: bytes 05 00 mean that five UTF-16
    // units follow.
    if (at + 2 > bytes.size()) return std::nullopt;
    const size_t length = bytes[at] | (bytes[at + 1] << 8);
    at += 2;
    // The count is in two-byte units, so five units need ten more bytes.
    if (at + 2 * length > bytes.size()) return std::nullopt;
    std::u16string s;
    for (size_t k = 0; k < length; ++k, at += 2) s += static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
    strings.push_back(s);
  }
  return strings;
}

// Opens the built executable as a data file for each test; if that fails, the test stops with the
// loader's message.
class FendorinExe : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    exe_ = ModuleResources::OpenDataFile(BinaryDir() + "/Fendorin.exe", &error);
    ASSERT_TRUE(exe_) << error;
  }
  std::unique_ptr<ModuleResources> exe_;
};

TEST_F(FendorinExe, EveryStringInEachLanguageAndNoOther) {
  std::vector<uint32_t> blocks;
  // Strings are stored sixteen to a block, with blocks numbered from 1. Id 117 lies in block
  // 117/16+1 = 8, slot 5. The ids come sorted, so comparing with the last block pushed removes
  // repeats.
  for (UINT id : ProgramStringIds())
    if (blocks.empty() || blocks.back() != id / 16 + 1) blocks.push_back(id / 16 + 1);
  for (uint32_t block : blocks) {
    SCOPED_TRACE("block " + std::to_string(block));
    // Each block must exist in exactly the three languages and in no other.
    EXPECT_EQ(exe_->Languages(ResourceKind::kString, block), (std::vector<uint16_t>{1031, 1033, 1040}));
    for (const auto& l : kLanguages) {
      SCOPED_TRACE(l.langid);
      std::optional<std::span<const uint8_t>> bytes = exe_->FindInLanguage(ResourceKind::kString, block, l.langid);
      ASSERT_TRUE(bytes);
      std::optional<std::vector<std::u16string>> strings = StringBlock(*bytes);
      ASSERT_TRUE(strings);
      for (UINT slot = 0; slot < 16; ++slot) {
        const UINT id = (block - 1) * 16 + slot;
        std::optional<std::string> table = ProgramString(id, l.language);
        // A slot with no table entry must hold an empty string in the block, so no stray text is
        // compiled in.
        if (!table) {
          EXPECT_EQ((*strings)[slot], u"") << "string " << id << " is not in ui's table";
          continue;
        }
        // Compared as UTF-16, the form in which the block stores its strings.
        EXPECT_EQ((*strings)[slot], Utf16FromUtf8(*table)) << "string " << id;
      }
    }
  }
}

// LoadStringA, as the program loads its strings: in the language the loader
// chose for this user, in code page 1252.
TEST_F(FendorinExe, LoadStringGivesTheUsersLanguageInCodePage1252) {
  // The expected language follows the user's interface language by its primary language, as the
  // loader matches string tables.
  const Language user = LanguageOfLangId(UserInterfaceLanguage());
  for (UINT id : ProgramStringIds()) {
    std::optional<std::string> table = ProgramString(id, user);
    // Every id has a text in each language, so none may be missing here.
    ASSERT_TRUE(table);
    EXPECT_EQ(exe_->String(id), Cp1252FromUtf8(*table)) << id;
  }
  // 111 lies between 110 and 112 in a block that exists, yet it has no entry, so LoadStringA finds
  // nothing.
  EXPECT_FALSE(exe_->String(111));
}

TEST_F(FendorinExe, TemplatesInItalianByteForByte) {
  for (UINT id : ProgramDialogIds()) {
    SCOPED_TRACE(id);
    EXPECT_EQ(exe_->Languages(ResourceKind::kDialog, id), std::vector<uint16_t>{LANG_ITALIAN});
    std::optional<std::span<const uint8_t>> bytes = exe_->FindInLanguage(ResourceKind::kDialog, id, LANG_ITALIAN);
    ASSERT_TRUE(bytes);
    // The compiled bytes must equal the table's template encoded again, so nothing written into
    // the script is lost.
    EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->end()), DialogTemplateBytes(*ProgramDialogTemplate(id)));
  }
}

TEST_F(FendorinExe, IconInItalianAs16ColoursWithItsMask) {
  for (UINT id : ProgramIconIds()) {
    SCOPED_TRACE(id);
    EXPECT_EQ(exe_->Languages(ResourceKind::kGroupIcon, id), std::vector<uint16_t>{LANG_ITALIAN});
    std::optional<std::span<const uint8_t>> group = exe_->Find(ResourceKind::kGroupIcon, id);
    ASSERT_TRUE(group);
    std::optional<std::vector<IconGroupEntry>> entries = ParseIconGroup(*group);
    ASSERT_TRUE(entries);
    // The group must list exactly one image: 32 by 32, with 16 colours at 4 bits per pixel.
    ASSERT_EQ(entries->size(), 1u);
    const IconGroupEntry& e = entries->front();
    EXPECT_EQ((std::vector<int>{e.width, e.height, e.colour_count, e.bit_count}), (std::vector<int>{32, 32, 16, 4}));
    std::optional<std::span<const uint8_t>> image = exe_->Find(ResourceKind::kIcon, e.image_id);
    ASSERT_TRUE(image);
    EXPECT_EQ(std::vector<uint8_t>(image->begin(), image->end()), IconImageBytes(*ProgramIcon(id)));
  }
}

// What the layer gets from this program's own module, as Fendorin.exe's
// start-up hands it over.
TEST(ProgramResources, ReadsTheModulesOwnResources) {
  const ResourceProvider& resources = ProgramResources();
  const Language user = LanguageOfLangId(UserInterfaceLanguage());
  // The provider reads strings through LoadStringA, so they arrive in code page 1252 in the user's
  // language.
  EXPECT_EQ(resources.FindString(IDS_WAIT_TITLE), Cp1252FromUtf8(*ProgramString(IDS_WAIT_TITLE, user)));
  EXPECT_FALSE(resources.FindString(111));
  for (UINT id : ProgramDialogIds()) {
    const DialogTemplate* templ = resources.FindDialog(id);
    ASSERT_TRUE(templ) << id;
    // Getting the same pointer twice shows that FindDialog parsed the template once and then
    // returned its cached copy.
    EXPECT_EQ(templ, resources.FindDialog(id)) << "read once, then kept";
    // Because the module holds the template in one language only, the template reports that
    // language rather than neutral 0.
    EXPECT_EQ(templ->language, LANG_ITALIAN);
    EXPECT_EQ(DialogTemplateBytes(*templ), DialogTemplateBytes(*ProgramDialogTemplate(id))) << id;
  }
  // 103 and 129 name no resource, so both lookups give null.
  EXPECT_FALSE(resources.FindDialog(IDD_INFO + 1));
  const IconResource* icon = resources.FindIcon(IDI_APP);
  ASSERT_TRUE(icon);
  EXPECT_EQ(IconImageBytes(*icon), IconImageBytes(*ProgramIcon(IDI_APP)));
  EXPECT_FALSE(resources.FindIcon(IDI_APP + 1));
}

}  // namespace
