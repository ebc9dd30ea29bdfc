/*
 * Tests the parts of posting that need no socket or window: the 16-byte layout written by
 * EncodeMessage, decoding it back, and how the window-station folder, socket names and socket
 * paths are formed. Each test calls the functions directly with fixed inputs, and they share no
 * state.
 */
#include "platform/post_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EncodeMessage, FourLittleEndianWords) {
  auto bytes = EncodeMessage({0x0A3C, 1125, 0xFFFFFFFF, 0});
  // Each word is little-endian, so the handle 0x0A3C becomes 3c 0a 00 00, and 1125 (0x465) becomes
  // 65 04 00 00.
  const uint8_t expected[16] = {0x3c, 0x0a, 0, 0, 0x65, 0x04, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0};
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
}

TEST(DecodeMessage, RoundTripsEveryWord) {
  // The last case sets the high bit or high bytes of every word, so a byte that decoding dropped
  // or misplaced would change the result.
  for (PostedMessage m : {PostedMessage{1, 2, 3, 4}, PostedMessage{0xFFFF, 1125, 0xFFFFFFFF, -1},
                          PostedMessage{0x12345678, 0x9ABCDEF0, 0x80000000, INT32_MIN}}) {
    auto bytes = EncodeMessage(m);
    // EncodeMessage returns unsigned bytes and DecodeMessage takes characters, so the same memory
    // is viewed as chars.
    auto back = DecodeMessage(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, m);
  }
}

TEST(DecodeMessage, AcceptsOnlySixteenBytes) {
  // 15 and 17 are the lengths just either side of kPostedMessageSize, so a decoder accepting a
  // near miss would fail here.
  for (size_t n : {0u, 1u, 15u, 17u, 64u})
    EXPECT_FALSE(DecodeMessage(std::string(n, '\0'))) << n << " bytes";
}

TEST(HostWindowFolder, AbsoluteRuntimeDirElseTmp) {
  struct Case {
    const char* xdg;
    uint32_t uid;
    const char* folder;
  } cases[] = {
      {nullptr, 1000, "/tmp/hwnd-1000"},
      {"", 0, "/tmp/hwnd-0"},
      {"run/user/1000", 1000, "/tmp/hwnd-1000"},  // relative: not trusted
      {"./x", 5, "/tmp/hwnd-5"},
      {"/run/user/1000", 1000, "/run/user/1000/hwnd"},
      {"/run/user/1000//", 1000, "/run/user/1000/hwnd"},
      {"/", 7, "/hwnd"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HostWindowFolder(c.xdg, c.uid), c.folder) << (c.xdg ? c.xdg : "(null)");
}

TEST(HostWindowSocketName, EightLowercaseHexDigits) {
  EXPECT_EQ(HostWindowSocketName(0x0A3C), "00000a3c");
  EXPECT_EQ(HostWindowSocketName(0), "00000000");
  EXPECT_EQ(HostWindowSocketName(0xFFFFFFFF), "ffffffff");
}

TEST(HostWindowSocketPath, RefusesPathsTooLongForASocketAddress) {
  // 107 bytes is the longest path a socket address holds with its terminator.
  std::string fits(98, 'a'), too_long(99, 'a');
  ASSERT_TRUE(HostWindowSocketPath("/" + fits.substr(1), 0x1));
  // "/" plus 97 'a' is 98 characters, and "/00000001" adds 9, giving 107; that leaves one byte of
  // the 108 for the terminator. With too_long the path is 108 and has no room for it.
  EXPECT_EQ(HostWindowSocketPath("/" + fits.substr(1), 0x1)->size(), 107u);
  EXPECT_FALSE(HostWindowSocketPath("/" + too_long.substr(1), 0x1));
}

}  // namespace
