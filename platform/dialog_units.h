// Dialog units: a quarter of the dialog font's average character width
// horizontally, an eighth of its height vertically.
#pragma once

struct BaseUnits {
  int x;  // average character width in pixels
  int y;  // character height in pixels
};

// Base units from the measured width of "A".."Z" "a".."z" (52 letters) and the
// font's height: the average width is rounded to the nearest pixel.
BaseUnits BaseUnitsFromFont(double width_of_52_letters, int height);

// a * b / c rounded to the nearest integer, halves away from zero; c == 0 gives -1.
int MulDiv(int a, int b, int c);

int DialogUnitsToPixelsX(int units, BaseUnits base);
int DialogUnitsToPixelsY(int units, BaseUnits base);

struct PixelRect {
  int x, y, w, h;
};
// A rectangle given in dialog units as x, y, width, height, in pixels. The
// right and bottom edges are mapped, not the width and height, so that
// controls whose edges meet in dialog units still meet in pixels.
PixelRect DialogRectToPixels(int x, int y, int cx, int cy, BaseUnits base);
