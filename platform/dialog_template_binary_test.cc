/*
 * Checks the binary template code against hand-written byte layouts. Two templates, one classic
 * and one extended, each with one static control, must serialise to exactly the listed bytes and
 * parse back to equal templates. A larger extended template must survive a round trip. Every
 * prefix of the extended bytes, and a set of single-field edits of the classic bytes, must be
 * refused.
 */
#include "platform/dialog_template_binary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog_template.h"

namespace {

const DialogItemTemplate kProgressItem[] = {
    {1009, ControlClass::Static, "M", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 0, 7, 7, 172, 46}};
const DialogTemplate kClassic = {113, false, LANG_ITALIAN, 0, 0x80C800C0, 0, 0, 0, 186, 60, "Ab", 8, "MS",
                                 0,   false, 1,            kProgressItem};

const DialogItemTemplate kStaticItem[] = {{IDC_STATIC, ControlClass::Static, "P", 0x50020001, 0, 0, 7, 7, 171, 8}};
const DialogTemplate kExtended = {102, true, LANG_ITALIAN, 0, 0x90C800C0, WS_EX_APPWINDOW, 0, 0, 185, 68, "A", 8, "M",
                                  0,   false, 1,           kStaticItem};

// The layouts written out by hand, byte by byte, from the formats' definitions.
const std::vector<uint8_t> kClassicBytes = {
    0xC0, 0x00, 0xC8, 0x80, 0x00, 0x00, 0x00, 0x00,  // style, extended style
    0x01, 0x00,                                      // one control
    0x00, 0x00, 0x00, 0x00, 0xBA, 0x00, 0x3C, 0x00,  // 0, 0, 186, 60
    0x00, 0x00, 0x00, 0x00,                          // no menu, the standard class
    0x41, 0x00, 0x62, 0x00, 0x00, 0x00,              // "Ab"
    0x08, 0x00, 0x4D, 0x00, 0x53, 0x00, 0x00, 0x00,  // 8 point "MS"
    0x00, 0x00, 0x02, 0x50, 0x00, 0x00, 0x00, 0x00,  // (at 36, aligned) style, extended style
    0x07, 0x00, 0x07, 0x00, 0xAC, 0x00, 0x2E, 0x00,  // 7, 7, 172, 46
    0xF1, 0x03,                                      // id 1009
    0xFF, 0xFF, 0x82, 0x00,                          // Static, by number
    0x4D, 0x00, 0x00, 0x00,                          // "M"
    0x00, 0x00,                                      // no creation data
};
const std::vector<uint8_t> kExtendedBytes = {
    0x01, 0x00, 0xFF, 0xFF,                          // version 1, signature
    0x00, 0x00, 0x00, 0x00,                          // help id
    0x00, 0x00, 0x04, 0x00, 0xC0, 0x00, 0xC8, 0x90,  // extended style, style
    0x01, 0x00,                                      // one control
    0x00, 0x00, 0x00, 0x00, 0xB9, 0x00, 0x44, 0x00,  // 0, 0, 185, 68
    0x00, 0x00, 0x00, 0x00,                          // no menu, the standard class
    0x41, 0x00, 0x00, 0x00,                          // "A"
    0x08, 0x00, 0x00, 0x00, 0x00, 0x01,              // 8 point, weight 0, not italic, character set 1
    0x4D, 0x00, 0x00, 0x00,                          // "M"
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // (at 44, aligned) help id, extended style
    0x01, 0x00, 0x02, 0x50,                          // style
    0x07, 0x00, 0x07, 0x00, 0xAB, 0x00, 0x08, 0x00,  // 7, 7, 171, 8
    0xFF, 0xFF, 0xFF, 0xFF,                          // id -1 in 32 bits
    0xFF, 0xFF, 0x82, 0x00,                          // Static
    0x50, 0x00, 0x00, 0x00,                          // "P"
    0x00, 0x00,                                      // no creation data
};

// Compares field by field, and texts by content with EXPECT_STREQ, since a parsed template's texts
// live in its own storage and not at the source's addresses.
void ExpectSameTemplate(const DialogTemplate& got, const DialogTemplate& want) {
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.extended, want.extended);
  EXPECT_EQ(got.language, want.language);
  EXPECT_EQ(got.help_id, want.help_id);
  EXPECT_EQ(got.style, want.style);
  EXPECT_EQ(got.ex_style, want.ex_style);
  EXPECT_EQ((std::vector<short>{got.x, got.y, got.cx, got.cy}), (std::vector<short>{want.x, want.y, want.cx, want.cy}));
  EXPECT_STREQ(got.caption, want.caption);
  EXPECT_EQ(got.point_size, want.point_size);
  EXPECT_STREQ(got.font_face, want.font_face);
  EXPECT_EQ(got.font_weight, want.font_weight);
  EXPECT_EQ(got.italic, want.italic);
  EXPECT_EQ(got.charset, want.charset);
  ASSERT_EQ(got.items.size(), want.items.size());
  for (size_t i = 0; i < got.items.size(); ++i) {
    SCOPED_TRACE("control " + std::to_string(i));
    const DialogItemTemplate& g = got.items[i];
    const DialogItemTemplate& w = want.items[i];
    EXPECT_EQ(g.id, w.id);
    EXPECT_EQ(g.control_class, w.control_class);
    EXPECT_STREQ(g.text, w.text);
    EXPECT_EQ(g.style, w.style);
    EXPECT_EQ(g.ex_style, w.ex_style);
    EXPECT_EQ(g.help_id, w.help_id);
    EXPECT_EQ((std::vector<short>{g.x, g.y, g.cx, g.cy}), (std::vector<short>{w.x, w.y, w.cx, w.cy}));
  }
}

TEST(DialogTemplateBytes, ClassicAndExtendedFormsByteForByte) {
  EXPECT_EQ(DialogTemplateBytes(kClassic), kClassicBytes);
  EXPECT_EQ(DialogTemplateBytes(kExtended), kExtendedBytes);
}

// The style word sits at bytes 12 to 15 of the extended layout (4 bytes of version and signature,
// 4 of help id, 4 of extended style). It is little-endian, so only its high byte, index 15,
// changes.
TEST(DialogTemplateBytes, HiddenLeavesOutOnlyWsVisible) {
  std::vector<uint8_t> hidden = DialogTemplateBytes(kExtended, /*hidden=*/true);
  std::vector<uint8_t> want = kExtendedBytes;
  want[15] = 0x80;  // 0x90C800C0 without WS_VISIBLE (0x10000000)
  EXPECT_EQ(hidden, want);
}

// One text that fails conversion makes the whole result empty rather than a partial layout.
TEST(DialogTemplateBytes, TextsThatAreNotUtf8GiveNothing) {
  DialogTemplate bad = kClassic;
  bad.caption = "\xE0 bad";
  EXPECT_TRUE(DialogTemplateBytes(bad).empty());
}

TEST(ParseDialogTemplate, ReadsBothFormsBack) {
  // The id and the language come from the source template because the bytes carry neither.
  for (const auto& [templ, bytes] : {std::pair{&kClassic, &kClassicBytes}, std::pair{&kExtended, &kExtendedBytes}}) {
    SCOPED_TRACE(templ->id);
    auto parsed = ParseDialogTemplate(*bytes, templ->id, templ->language);
    ASSERT_TRUE(parsed);
    ExpectSameTemplate(parsed->templ(), *templ);
  }
}

TEST(ParseDialogTemplate, NonAsciiTextsAndManyControlsRoundTrip) {
  // Three controls cover text lengths that leave each following control needing different padding,
  // a negative coordinate, an empty text, an item help id and extended style, and non-ASCII UTF-8
  // texts.
  const DialogItemTemplate items[] = {
      {IDOK, ControlClass::Button, "OK", 0x50010000, 0, 3, 64, 47, 50, 14},
      {IDC_STATIC, ControlClass::Static, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", 0x50020001, 5, 0, 7, 7, 171, 8},
      {77, ControlClass::Static, "", 0x50020000, 0, 0, -3, 0, 1, 1},  // odd lengths shift the alignment
  };
  // Starts from the extended template, since only that form carries the font weight, italic flag,
  // character set and help ids set below.
  DialogTemplate t = kExtended;
  t.items = items;
  t.caption = "Citt\xC3\xA0";
  t.font_weight = 700;
  t.italic = true;
  t.charset = 0;
  t.help_id = 9;
  auto parsed = ParseDialogTemplate(DialogTemplateBytes(t), t.id, t.language);
  ASSERT_TRUE(parsed);
  ExpectSameTemplate(parsed->templ(), t);
}

TEST(ParseDialogTemplate, RefusesWhatItCannotHold) {
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
  // Covers every proper prefix, from empty to one byte short; those under four bytes are read as
  // classic and still fail, because a read runs past the end.
  for (size_t n = 0; n < kExtendedBytes.size(); ++n)
    cases.push_back({"cut short", std::vector<uint8_t>(kExtendedBytes.begin(), kExtendedBytes.begin() + n)});
  // Takes a copy of the bytes and overwrites it from `at` onward.
  auto changed = [](std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with) {
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<long>(at));
    return bytes;
  };
  // In the classic layout, 8 bytes of style words, 2 of count and 8 of coordinates put the menu
  // word at 18 and the class word at 20.
  cases.push_back({"a menu", changed(kClassicBytes, 18, {0xFF, 0xFF})});
  cases.push_back({"a window class", changed(kClassicBytes, 20, {0x43, 0x00})});
  // The control starts at 36. Its 8 bytes of styles, 8 of coordinates and 2 of id put its class
  // mark at 54, the class number at 56 and its text at 58. After the 4 bytes of text, the
  // creation-data word is at 62.
  cases.push_back({"a control class by name", changed(kClassicBytes, 54, {0x53, 0x00})});
  cases.push_back({"a control class other than Button and Static", changed(kClassicBytes, 56, {0x81, 0x00})});
  cases.push_back({"a control text given by number", changed(kClassicBytes, 58, {0xFF, 0xFF})});
  cases.push_back({"creation data", changed(kClassicBytes, 62, {0x02, 0x00})});
  // Byte 22 holds the first caption character; a lone high surrogate cannot become UTF-8, so
  // converting the caption fails.
  cases.push_back({"an unpaired surrogate", changed(kClassicBytes, 22, {0x00, 0xD8})});
  for (const auto& [why, bytes] : cases)
    EXPECT_FALSE(ParseDialogTemplate(bytes, 113, LANG_ITALIAN)) << why << ", " << bytes.size() << " bytes";
}

}  // namespace
