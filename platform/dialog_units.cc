/*
 * Converts dialog units to pixels from the dialog font's base units with MulDiv's rounded
 * quotient; rectangles are converted by their edges.
 */
#include "platform/dialog_units.h"

#include <cmath>
#include <cstdint>

BaseUnits BaseUnitsFromFont(double width_of_52_letters, int height) {
  int x = static_cast<int>(std::lround(width_of_52_letters / 52.0));
  return {x < 1 ? 1 : x, height < 1 ? 1 : height};
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  bool negative = (p < 0) != (c < 0);
  int64_t ap = p < 0 ? -p : p;
  int64_t ac = c < 0 ? -static_cast<int64_t>(c) : c;
  // Works on magnitudes in 64 bits and adds half the divisor, so halves round away from zero:
  // 3*6/4 = 4.5 gives (18+2)/4 = 5, and -4.5 gives -5.
  int64_t q = (ap + ac / 2) / ac;
  return static_cast<int>(negative ? -q : q);
}

int DialogUnitsToPixelsX(int units, BaseUnits base) { return MulDiv(units, base.x, 4); }
int DialogUnitsToPixelsY(int units, BaseUnits base) { return MulDiv(units, base.y, 8); }

PixelRect DialogRectToPixels(int x, int y, int cx, int cy, BaseUnits base) {
  int left = DialogUnitsToPixelsX(x, base);
  int top = DialogUnitsToPixelsY(y, base);
  int right = DialogUnitsToPixelsX(x + cx, base);
  int bottom = DialogUnitsToPixelsY(y + cy, base);
  return {left, top, right - left, bottom - top};
}
