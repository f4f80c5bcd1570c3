#pragma once
// A region of the pixels of a bitmap that are not a key colour (within a tolerance), placed
// on the target: device pixels of the reference become logical units, are offset by the
// origin, and become device units of the target. The caller owns the region.
#include "platform/mfc/gdi/AfxGdi.h"

HRGN CreateTransparentRgn(
    CDC* target, CDC* reference, int originX, int originY, HBITMAP bitmap, COLORREF key, COLORREF tolerance);
// The same for a plane of flags, one byte a pixel, rows from the top without padding: the
// region of the pixels whose flag is set.
HRGN CreateDrawnRgn(
    CDC* target, CDC* reference, int originX, int originY, const BYTE* drawn, int width, int height);
