// Icons from the program's resources: one 32 x 32 image in 16 colours with a
// transparency mask, as an icon resource stores it.
#pragma once

#include <cstdint>

#include "platform/types.h"

struct IconResource {
  UINT id;
  int width;
  int height;
  uint32_t palette[16];      // 0xRRGGBB
  const char* const* rows;   // `height` rows of `width` hex digits, each a palette index
  const char* const* mask;   // `height` rows of `width` characters: '.' transparent, anything else opaque
};

// A loaded icon. Icons are shared module resources and are never released.
using HICON = const IconResource*;

// Loads icon `id` from the program's resources (platform/resources.h); null
// when missing.
HICON LoadIcon(UINT id);

// Palette index of pixel (x, y); 0 outside the image or for a malformed row.
int IconPixelIndex(const IconResource& icon, int x, int y);
// Whether pixel (x, y) is drawn.
bool IconPixelOpaque(const IconResource& icon, int x, int y);

// The standard icon size of the window system.
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
int GetSystemMetrics(int index);
