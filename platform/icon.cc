/*
 * Answers questions about icon resources kept as text: finds one by id in the program's resources,
 * reads a pixel's palette index from its hex-digit row and its opacity from its mask row, and
 * gives 32 as the icon width and height.
 */
#include "platform/icon.h"

#include <cstring>

#include "platform/resources.h"

HICON LoadIcon(UINT id) { return Resources().FindIcon(id); }

namespace {
bool Inside(const IconResource& icon, int x, int y) {
  return x >= 0 && y >= 0 && x < icon.width && y < icon.height;
}
}  // namespace

int IconPixelIndex(const IconResource& icon, int x, int y) {
  if (!Inside(icon, x, y)) return 0;
  const char* row = icon.rows[y];
  // A row shorter than the icon's width gives index 0 for its missing pixels instead of reading
  // past its end.
  if (std::strlen(row) <= static_cast<size_t>(x)) return 0;
  char c = row[x];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

bool IconPixelOpaque(const IconResource& icon, int x, int y) {
  if (!Inside(icon, x, y)) return false;
  const char* row = icon.mask[y];
  if (std::strlen(row) <= static_cast<size_t>(x)) return false;
  return row[x] != '.';
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    default:
      return 0;
  }
}
