/*
 * Converts between IconResource, whose pixels are rows of text, and the binary icon forms.
 * IconImageBytes writes the header, a 16-entry palette, the colour rows and the mask rows, and
 * IconFileBytes puts one directory entry in front of that. ParseIconImage reads such an image back
 * into rows of hex digits and mask characters, and ParseIconGroup lists the entries of a group.
 * Each reader checks the whole length it will touch before it reads any byte.
 */
#include "platform/icon_image.h"

#include <string>

#include "platform/icon.h"

namespace {

constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr int kBitsPerPixel = 4;
constexpr int kColours = 16;
constexpr uint16_t kIconType = 1;  // ICONDIR.idType: an icon, not a cursor

void Put16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
// Little-endian reads with no bounds check of their own: each caller first checks that `at + 1`
// (or `at + 3`) lies inside `b`.
uint16_t Get16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t Get32(std::span<const uint8_t> b, size_t at) {
  return Get16(b, at) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16);
}

// Bytes of one row of `bits` per pixel, padded to four bytes.
size_t RowBytes(int width, int bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

}  // namespace

std::vector<uint8_t> IconImageBytes(const IconResource& icon) {
  // For width 3, colour rows take (12 + 31) / 32 * 4 = 4 bytes and mask rows take (3 + 31) / 32 *
  // 4 = 4 bytes, so a height of 2 gives (4 + 4) * 2 = 16 pixel bytes.
  const size_t colour_row = RowBytes(icon.width, kBitsPerPixel);
  const size_t mask_row = RowBytes(icon.width, 1);
  const size_t pixels = (colour_row + mask_row) * icon.height;
  std::vector<uint8_t> out;
  Put32(&out, kInfoHeaderSize);
  Put32(&out, static_cast<uint32_t>(icon.width));
  Put32(&out, static_cast<uint32_t>(icon.height * 2));  // the colour rows, then the mask rows
  Put16(&out, 1);                                       // planes
  Put16(&out, kBitsPerPixel);
  Put32(&out, 0);  // BI_RGB: not compressed
  Put32(&out, static_cast<uint32_t>(pixels));
  Put32(&out, 0);  // no resolution
  Put32(&out, 0);
  Put32(&out, 0);  // every colour of the palette in use
  Put32(&out, 0);
  for (uint32_t rgb : icon.palette) {  // RGBQUAD: blue, green, red, 0
    out.push_back(static_cast<uint8_t>(rgb));
    out.push_back(static_cast<uint8_t>(rgb >> 8));
    out.push_back(static_cast<uint8_t>(rgb >> 16));
    out.push_back(0);
  }
  for (int y = icon.height - 1; y >= 0; --y) {  // bottom-up
    std::vector<uint8_t> row(colour_row, 0);
    // Even x fills the high nibble and odd x the low one, so indices 1, 2, 3 give 0x12, then 0x30,
    // then zero padding.
    for (int x = 0; x < icon.width; ++x)
      row[x / 2] |= static_cast<uint8_t>(IconPixelIndex(icon, x, y) << (x % 2 ? 0 : 4));
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = icon.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(mask_row, 0);
    // A set bit marks a transparent pixel, with the leftmost pixel in bit 7: pixel 2 of the row
    // "XX." sets 0x80 >> 2 = 0x20.
    for (int x = 0; x < icon.width; ++x)
      if (!IconPixelOpaque(icon, x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::vector<uint8_t> IconFileBytes(const IconResource& icon) {
  const std::vector<uint8_t> image = IconImageBytes(icon);
  std::vector<uint8_t> out;
  Put16(&out, 0);  // reserved
  Put16(&out, kIconType);
  Put16(&out, 1);  // one image
  // Width and height are stored as single bytes.
  out.push_back(static_cast<uint8_t>(icon.width));
  out.push_back(static_cast<uint8_t>(icon.height));
  out.push_back(kColours);
  out.push_back(0);  // reserved
  Put16(&out, 1);    // planes
  Put16(&out, kBitsPerPixel);
  Put32(&out, static_cast<uint32_t>(image.size()));
  // The 6 header bytes plus one 16-byte entry put the image at offset 22; `out` holds 18 bytes
  // when this field is written.
  Put32(&out, static_cast<uint32_t>(out.size() + 4));  // the image follows this field
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

std::optional<std::vector<IconGroupEntry>> ParseIconGroup(std::span<const uint8_t> bytes) {
  constexpr size_t kHeader = 6, kEntry = 14;  // GRPICONDIR, GRPICONDIRENTRY
  // Only a group with reserved word 0 and type 1 (an icon group) is accepted.
  if (bytes.size() < kHeader || Get16(bytes, 0) != 0 || Get16(bytes, 2) != kIconType) return std::nullopt;
  const size_t count = Get16(bytes, 4);
  // Every listed entry must fit inside `bytes`; any trailing bytes are ignored.
  if (bytes.size() < kHeader + count * kEntry) return std::nullopt;
  std::vector<IconGroupEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kHeader + i * kEntry;
    // Entry layout: width, height and colour-count bytes, then one skipped byte, planes, bit
    // count, image size and image id.
    entries.push_back({bytes[at], bytes[at + 1], bytes[at + 2], Get16(bytes, at + 4), Get16(bytes, at + 6),
                       Get32(bytes, at + 8), Get16(bytes, at + 12)});
  }
  return entries;
}

// Owns the text rows and the pointer arrays that `icon.rows` and `icon.mask` point into. Because
// all of it sits in one heap block held by ParsedIcon, those pointers stay valid for as long as
// the ParsedIcon lives.
struct ParsedIcon::Data {
  IconResource icon{};
  std::vector<std::string> rows, mask;
  std::vector<const char*> row_pointers, mask_pointers;
};

ParsedIcon::ParsedIcon() : data_(std::make_unique<Data>()) {}
ParsedIcon::~ParsedIcon() = default;
const IconResource& ParsedIcon::icon() const { return data_->icon; }

std::unique_ptr<const ParsedIcon> ParseIconImage(std::span<const uint8_t> bytes, uint32_t id) {
  if (bytes.size() < kInfoHeaderSize || Get32(bytes, 0) != kInfoHeaderSize) return nullptr;
  const auto width = static_cast<int32_t>(Get32(bytes, 4));
  const auto double_height = static_cast<int32_t>(Get32(bytes, 8));
  const uint32_t used = Get32(bytes, 32);
  // Accepted images have a width of 1 to 255, an even stored height whose half is at most 255, one
  // plane, 4 bits per pixel, no compression and at most 16 colours used.
  if (width <= 0 || width > 255 || double_height <= 0 || double_height % 2 || double_height / 2 > 255 ||
      Get16(bytes, 12) != 1 || Get16(bytes, 14) != kBitsPerPixel || Get32(bytes, 16) != 0 || used > kColours)
    return nullptr;
  const int height = double_height / 2;
  // A used count of 0 means the full 16-entry palette. With used = 5 the palette is 20 bytes and
  // the colour rows start at byte 60; palette entries past `used` stay 0 from `icon{}`.
  const size_t palette_size = (used ? used : kColours) * 4;
  const size_t colour_row = RowBytes(width, kBitsPerPixel), mask_row = RowBytes(width, 1);
  const size_t colours_at = kInfoHeaderSize + palette_size;
  const size_t mask_at = colours_at + colour_row * height;
  // After this check every read below lies inside `bytes`.
  if (bytes.size() < mask_at + mask_row * height) return nullptr;

  std::unique_ptr<ParsedIcon> parsed(new ParsedIcon());
  ParsedIcon::Data& data = *parsed->data_;
  IconResource& icon = data.icon;
  icon.id = id;
  icon.width = width;
  icon.height = height;
  for (size_t i = 0; i * 4 < palette_size; ++i) {
    const uint8_t* q = &bytes[kInfoHeaderSize + i * 4];
    // Turns the stored blue, green, red bytes back into 0xRRGGBB.
    icon.palette[i] = (static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (int y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(height - 1 - y);  // stored bottom-up
    std::string colours, mask;
    for (int x = 0; x < width; ++x) {
      const uint8_t pair = bytes[colours_at + row * colour_row + x / 2];
      colours += kHex[x % 2 ? pair & 0x0F : pair >> 4];
      const bool transparent = bytes[mask_at + row * mask_row + x / 8] & (0x80 >> (x % 8));
      // Any character other than '.' counts as opaque; 'X' is used here.
      mask += transparent ? '.' : 'X';
    }
    data.rows.push_back(std::move(colours));
    data.mask.push_back(std::move(mask));
  }
  // The pointers are taken only once both vectors are complete, because a later push_back can
  // reallocate and move the strings, and a short string keeps its characters inside the string
  // object itself.
  for (int y = 0; y < height; ++y) {
    data.row_pointers.push_back(data.rows[y].c_str());
    data.mask_pointers.push_back(data.mask[y].c_str());
  }
  icon.rows = data.row_pointers.data();
  icon.mask = data.mask_pointers.data();
  return parsed;
}
