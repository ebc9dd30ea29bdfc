/*
 * Finds the top-left corner that centres an icon in a window's client rectangle.
 */
#include "ui/icon_placement.h"

// Width 35 with a 32-pixel icon gives (35 - 32 + 1) / 2 = 2, which leaves 1 pixel on the right.
int CentredIconOffset(int extent, int icon_extent) { return (extent - icon_extent + 1) / 2; }

IconPoint CentredIconPosition(const CRect& client, int icon_width, int icon_height) {
  return {CentredIconOffset(client.right - client.left, icon_width),
          CentredIconOffset(client.bottom - client.top, icon_height)};
}
