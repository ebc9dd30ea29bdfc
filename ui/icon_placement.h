// Where a minimised window draws its icon: centred in the client area.
#pragma once

#include "platform/wnd.h"

struct IconPoint {
  int x, y;
};

// (extent - icon + 1) / 2 in signed arithmetic, truncating toward zero: an odd
// pixel left over goes to the left or top margin.
int CentredIconOffset(int extent, int icon_extent);

// The icon's top-left corner for `client`.
IconPoint CentredIconPosition(const CRect& client, int icon_width, int icon_height);
