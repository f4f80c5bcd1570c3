// Stand-ins for the drawing side's part of the seam in WindowSurface.h, so that the
// window side links and runs before gdi/ exists. They draw nothing: a DC is null, system
// colours are the classic palette, fonts are Qt's. With gdi/ present GdiAdapters.cpp is
// built instead.
#if !__has_include("platform/mfc/gdi/AfxGdi.h")
#include "platform/mfc/WindowSurface.h"

#include <QColor>
#include <QFont>
#include <QImage>

HDC GetDC(HWND)
{
    return nullptr;
}
int ReleaseDC(HWND, HDC)
{
    return 1;
}

DWORD GetSysColor(int index)
{
    switch (index) {
    case 5: // COLOR_WINDOW
        return RGB(255, 255, 255);
    case 8: // COLOR_WINDOWTEXT
    case 18: // COLOR_BTNTEXT
        return RGB(0, 0, 0);
    case 13: // COLOR_HIGHLIGHT
        return RGB(0, 0, 128);
    case 14: // COLOR_HIGHLIGHTTEXT
        return RGB(255, 255, 255);
    case 16: // COLOR_BTNSHADOW
        return RGB(128, 128, 128);
    case 20: // COLOR_BTNHIGHLIGHT
        return RGB(255, 255, 255);
    case 21: // COLOR_3DDKSHADOW
        return RGB(64, 64, 64);
    case 22: // COLOR_3DLIGHT
        return RGB(223, 223, 223);
    default: // COLOR_BTNFACE and the rest
        return RGB(192, 192, 192);
    }
}

HBRUSH GetSysColorBrush(int)
{
    return nullptr;
}
HGDIOBJ GetStockObject(int)
{
    return nullptr;
}
COLORREF GetTextColor(HDC)
{
    return 0;
}
COLORREF GetBkColor(HDC)
{
    return RGB(255, 255, 255);
}
int GetBkMode(HDC)
{
    return 2;
}
HGDIOBJ GetCurrentObject(HDC, UINT)
{
    return nullptr;
}
HICON LoadIcon(HINSTANCE, LPCSTR)
{
    return nullptr;
}
HBITMAP LoadBitmap(HINSTANCE, LPCSTR)
{
    return nullptr;
}

namespace mfc_internal
{
QFont qtFont(HFONT)
{
    return QFont();
}
HFONT fontHandle(const QFont&)
{
    return nullptr;
}
QImage qtImage(HICON)
{
    return QImage();
}
QImage qtImage(HBITMAP)
{
    return QImage();
}
bool brushColor(HBRUSH, QColor*)
{
    return false;
}
CDC* dcFromHandle(HDC)
{
    return nullptr;
}
HDC dcHandle(CDC*)
{
    return nullptr;
}
CFont* fontFromHandle(HFONT)
{
    return nullptr;
}
HFONT fontHandleOf(CFont*)
{
    return nullptr;
}
HBITMAP bitmapHandleOf(CBitmap*)
{
    return nullptr;
}
void drawImage(HDC, int, int, const QImage&)
{
}
void installResourceFinder()
{
}
} // namespace mfc_internal
#endif
