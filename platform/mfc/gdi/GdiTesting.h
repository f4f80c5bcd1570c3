#pragma once
// Test stand-ins of the drawing side: fixed screen metrics and a finder of resource bytes.
// Programs never call these.
#include "platform/win/wintypes.h"

#include <cstddef>

namespace mfc_internal
{

// ---- device metrics of the screen (GetDeviceCaps on screen, window and memory DCs).
// By default: the primary screen's size in pixels at 96 pixels per inch, the size in
// millimetres derived from that. Tests fix them so mapping modes are reproducible.
struct ScreenMetrics {
    int widthPixels = 0;
    int heightPixels = 0;
    int widthMm = 0; // 0: derived from the pixels and the pixels per inch
    int heightMm = 0;
    int pixelsPerInchX = 96;
    int pixelsPerInchY = 96;
};
void setScreenMetrics(const ScreenMetrics& m);
void resetScreenMetrics();
ScreenMetrics screenMetrics();

// Where CBitmap::LoadBitmap and the icon helpers find resource bytes: the program's resource
// tables unless a finder is installed. type: 2 bitmap, 14 icon group (.ico bytes), 12
// cursor group (.cur bytes). name: a string, or an integer id in the low word (IS_INTRESOURCE).
typedef bool (*ResourceFinder)(int type, LPCSTR name, const void** data, size_t* size);
void setResourceFinder(ResourceFinder finder);

} // namespace mfc_internal
