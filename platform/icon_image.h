// Icons in their binary forms: the image of an icon resource (RT_ICON: a
// BITMAPINFOHEADER with twice the height, the palette, the colour rows and
// the 1-bit mask rows, both bottom-up and padded to four bytes), the group
// that names it (RT_GROUP_ICON), and the .ico file that a resource script
// names. Plain functions and types, like platform/dialog_template_binary.h.
//
// [X] 16-colour images (4 bits per pixel) with a mask, any size up to 255
// [ ] Other colour depths, compressed or PNG images: IconResource holds 16
//     colours, so such an image is refused
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct IconResource;  // platform/icon.h

// The RT_ICON image of `icon`: 40 + 64 + (colour and mask rows) bytes. A mask
// bit of 1 marks a transparent pixel, whose colour the system XORs onto the
// screen: it must be a black one to let the screen show unchanged.
std::vector<uint8_t> IconImageBytes(const IconResource& icon);

// The .ico file holding that one image.
std::vector<uint8_t> IconFileBytes(const IconResource& icon);

// One image that an icon group (RT_GROUP_ICON) lists.
struct IconGroupEntry {
  int width, height;  // 256 is stored as 0
  int colour_count;   // 0 for 256 colours and more
  int planes, bit_count;
  uint32_t size;      // bytes of the image
  uint16_t image_id;  // the RT_ICON resource that holds it
};

// The images an RT_GROUP_ICON resource lists; nothing when malformed.
std::optional<std::vector<IconGroupEntry>> ParseIconGroup(std::span<const uint8_t> bytes);

// An icon read from an RT_ICON image, with the rows it points to.
class ParsedIcon {
 public:
  ~ParsedIcon();
  const IconResource& icon() const;

 private:
  struct Data;
  friend std::unique_ptr<const ParsedIcon> ParseIconImage(std::span<const uint8_t> bytes, uint32_t id);
  ParsedIcon();
  std::unique_ptr<Data> data_;
};

// Reads icon `id` from an RT_ICON image; null when it is cut short,
// malformed, or not a 16-colour uncompressed image (see above).
std::unique_ptr<const ParsedIcon> ParseIconImage(std::span<const uint8_t> bytes, uint32_t id);
