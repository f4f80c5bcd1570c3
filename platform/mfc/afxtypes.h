#pragma once
// CPoint, CSize and CRect: the class library's geometry helpers over POINT, SIZE and RECT,
// with the Win32 rectangle functions; the drawing side keeps them (gdi/Geometry.h).
#include "platform/mfc/gdi/Geometry.h"
