#pragma once
// How a window's pixels are kept: the seam between the window side of the framework
// (CWnd, message dispatch) and the drawing side (CDC and the GDI objects).
//
// Every window that the program draws itself (WM_PAINT handlers, owner-drawn controls,
// client and window DCs) has a backing image of its client area, as large as the client
// area, one image pixel per device pixel. Paint handlers and client DCs draw into it;
// the widget shows it. So drawing outside WM_PAINT (XOR feedback, R2_NOT) works as on
// Windows: it changes the window's pixels until the next paint covers them.
#include "platform/mfc/gdi/WindowSurface.h"

class QWidget;

namespace mfc_internal
{
// The window layer as the keeper of the window surfaces; set up with the GUI thread.
void installWindowSurfaces();
// The widget behind a window handle, or null.
QWidget* widgetFor(HWND hwnd);
} // namespace mfc_internal

// ---------------------------------------------------------------------------------------
// What the window side needs from the drawing side. The Win32 functions are the drawing
// side's own; the bridges below are built over the drawing side's interface in
// GdiAdapters.cpp.
//
// Win32 drawing functions with their usual meaning:
//   GetDC / ReleaseDC       a DC on hwnd's client surface (inside WM_PAINT clipped to
//                           paintRegion); WM_ERASEBKGND, WM_CTLCOLOR* and WM_DRAWITEM
//                           carry such a DC
//   GetSysColor, GetSysColorBrush, GetStockObject
//   GetTextColor, GetBkColor, GetBkMode   read back what a WM_CTLCOLOR* handler set
// Bridges to Qt for native widgets:
class QFont;
class QColor;
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
HGDIOBJ GetStockObject(int object);
COLORREF GetTextColor(HDC dc);
COLORREF GetBkColor(HDC dc);
int GetBkMode(HDC dc);
// The object selected into a DC (OBJ_FONT 6: the font a WM_CTLCOLOR* handler selected).
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// Icons and bitmaps from the resource tables (FindResource / LockResource give the bytes
// of the .ico and .bmp files), for icon and bitmap statics of dialog templates.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

namespace mfc_internal
{
// The QFont a font handle stands for (face names already mapped to installed fonts);
// and a font handle for a QFont, owned by the drawing side for the life of the process
// (WM_GETFONT of native controls returns it).
QFont qtFont(HFONT font);
HFONT fontHandle(const QFont& font);
// Icons and bitmaps as images (null image for a null or unknown handle).
QImage qtImage(HICON icon);
QImage qtImage(HBITMAP bitmap);
// The solid colour of a brush; false for the null brush and patterns.
bool brushColor(HBRUSH brush, QColor* out);
} // namespace mfc_internal

// The class-library objects over those handles (CDC::FromHandle, CFont::FromHandle and
// their m_hDC / m_hObject), for CWnd::GetDC, CWnd::GetFont, CWnd::SetFont and the
// message-map thunks of WM_ERASEBKGND and WM_CTLCOLOR.
class CDC;
class CFont;
class CBitmap;
namespace mfc_internal
{
CDC* dcFromHandle(HDC dc);
HDC dcHandle(CDC* dc);
CFont* fontFromHandle(HFONT font);
HFONT fontHandleOf(CFont* font);
HBITMAP bitmapHandleOf(CBitmap* bitmap);
// Draws an image at (x, y) of a DC in its current mapping (image lists draw with it).
void drawImage(HDC dc, int x, int y, const QImage& image);
// Lets the drawing side's loaders (CBitmap::LoadBitmap, icons) read the resource tables.
void installResourceFinder();
} // namespace mfc_internal
