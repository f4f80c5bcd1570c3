#pragma once
// CPoint, CSize and CRect: the class library's geometry helpers over POINT, SIZE, RECT.
// The drawing side keeps them with its geometry when it is there.
#include "platform/win/wintypes.h"

int MulDiv(int number, int numerator, int denominator);

#include "platform/mfc/gdi/Geometry.h"
