#pragma once
// Dormant: the program never opens or runs this code.
// The drawing side of the menu-still step.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/win/wintypes.h"

#include <string>
#include <vector>

// The page bitmap as one block: BITMAPINFOHEADER, colour table and pixels; empty on failure.
std::vector<BYTE> MakePageDib(CBitmap* bitmap, CPalette* palette);
// A BMP file of any uncompressed depth as a bitmap; null when it cannot be read.
HBITMAP LoadBmpFile(const std::string& path);
