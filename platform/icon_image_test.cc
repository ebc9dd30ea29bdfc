#include "platform/icon_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/icon.h"

namespace {

// 3 x 2: odd width, so both kinds of row carry padding; colours 1 to 5 and
// one transparent pixel.
const char* const kRows[] = {"123", "450"};
const char* const kMask[] = {"XXX", "XX."};
const IconResource kSmall = {7, 3, 2, {0x000000, 0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF}, kRows, kMask};

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(IconImageBytes, HeaderPaletteAndBottomUpRows) {
  const std::vector<uint8_t> image = IconImageBytes(kSmall);
  // Header, 16 palette entries, two colour rows of 4 bytes, two mask rows of 4.
  ASSERT_EQ(image.size(), 40u + 64u + 8u + 8u);
  EXPECT_EQ(Get32(image, 0), 40u);  // BITMAPINFOHEADER
  EXPECT_EQ(Get32(image, 4), 3u);
  EXPECT_EQ(Get32(image, 8), 4u);  // twice the height: colours, then the mask
  EXPECT_EQ(image[12] | (image[13] << 8), 1);
  EXPECT_EQ(image[14] | (image[15] << 8), 4);
  EXPECT_EQ(Get32(image, 16), 0u);  // not compressed
  EXPECT_EQ(Get32(image, 20), 16u);
  // Palette entries as blue, green, red, 0.
  EXPECT_EQ((std::vector<uint8_t>(image.begin() + 44, image.begin() + 48)), (std::vector<uint8_t>{0x33, 0x22, 0x11, 0}));
  // Colour rows bottom-up, two pixels a byte, the left one high.
  EXPECT_EQ((std::vector<uint8_t>(image.begin() + 104, image.begin() + 112)),
            (std::vector<uint8_t>{0x45, 0x00, 0, 0, 0x12, 0x30, 0, 0}));
  // Mask rows bottom-up, 1 for transparent, leftmost pixel in the high bit.
  EXPECT_EQ((std::vector<uint8_t>(image.begin() + 112, image.end())), (std::vector<uint8_t>{0x20, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(IconFileBytes, OneEntryThenTheImage) {
  const std::vector<uint8_t> file = IconFileBytes(kSmall);
  const std::vector<uint8_t> image = IconImageBytes(kSmall);
  const std::vector<uint8_t> header = {0, 0, 1, 0, 1, 0,     // reserved, icon, one image
                                       3, 2, 16, 0, 1, 0, 4, 0,  // 3 x 2, 16 colours, 1 plane, 4 bits
                                       120, 0, 0, 0, 22, 0, 0, 0};  // its size and where it starts
  ASSERT_EQ(file.size(), header.size() + image.size());
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 22), header);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 22, file.end()), image);
}

TEST(ParseIconImage, ReadsTheImageBack) {
  auto parsed = ParseIconImage(IconImageBytes(kSmall), 7);
  ASSERT_TRUE(parsed);
  const IconResource& icon = parsed->icon();
  EXPECT_EQ(icon.id, 7u);
  EXPECT_EQ(icon.width, 3);
  EXPECT_EQ(icon.height, 2);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(icon.palette[i], kSmall.palette[i]) << i;
  for (int y = 0; y < 2; ++y) {
    EXPECT_STREQ(icon.rows[y], kRows[y]);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(IconPixelOpaque(icon, x, y), IconPixelOpaque(kSmall, x, y)) << x << "," << y;
  }
}

TEST(ParseIconImage, RefusesOtherDepthsAndShortImages) {
  const std::vector<uint8_t> good = IconImageBytes(kSmall);
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(ParseIconImage(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)), 7)) << n;
  std::vector<uint8_t> eight_bits = good;
  eight_bits[14] = 8;
  EXPECT_FALSE(ParseIconImage(eight_bits, 7));
  std::vector<uint8_t> compressed = good;
  compressed[16] = 2;
  EXPECT_FALSE(ParseIconImage(compressed, 7));
  std::vector<uint8_t> odd_height = good;
  odd_height[8] = 3;
  EXPECT_FALSE(ParseIconImage(odd_height, 7));
}

TEST(ParseIconGroup, ListsTheImagesItNames) {
  // A group as windres writes it for a .ico of one 32 x 32, 16-colour image.
  const std::vector<uint8_t> group = {0, 0, 1, 0, 1, 0, 32, 32, 16, 0, 1, 0, 4, 0, 0xE8, 0x02, 0, 0, 1, 0};
  auto entries = ParseIconGroup(group);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  const IconGroupEntry& e = (*entries)[0];
  EXPECT_EQ((std::vector<int>{e.width, e.height, e.colour_count, e.planes, e.bit_count}),
            (std::vector<int>{32, 32, 16, 1, 4}));
  EXPECT_EQ(e.size, 744u);
  EXPECT_EQ(e.image_id, 1);
  EXPECT_FALSE(ParseIconGroup(std::vector<uint8_t>(group.begin(), group.end() - 1)));
  EXPECT_FALSE(ParseIconGroup(std::vector<uint8_t>{0, 0, 2, 0, 0, 0}));  // a cursor group
}

}  // namespace
