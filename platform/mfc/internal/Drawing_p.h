#pragma once
// Inside the window layer: its bridges to the drawing side (platform_gdi), built over the
// drawing side's own interface (gdi/GdiBridge.h). The Win32 drawing functions the window
// side calls (GetDC, GetSysColor, GetTextColor...) are the drawing side's (gdi/WinGdi.h).
#include "platform/win/wintypes.h"

class QColor;
class QFont;
class QImage;
class CDC;
class CFont;
class CBitmap;

namespace mfc_internal
{

// The QFont a font handle stands for (face names already mapped to installed fonts); and a
// font handle for a QFont, owned by the drawing side for the life of the process
// (WM_GETFONT of native controls returns it).
QFont qtFont(HFONT font);
HFONT fontHandle(const QFont& font);
// Icons and bitmaps as images (null image for a null or unknown handle).
QImage qtImage(HICON icon);
QImage qtImage(HBITMAP bitmap);
// The solid colour of a brush; false for the null brush and patterns.
bool brushColor(HBRUSH brush, QColor* out);

// The class-library objects over those handles (CDC::FromHandle, CFont::FromHandle and their
// m_hDC / m_hObject), for CWnd::GetDC, CWnd::GetFont, CWnd::SetFont and image lists; the
// message maps' dcFromHandle is in afxmsg.h.
HDC dcHandle(CDC* dc);
CFont* fontFromHandle(HFONT font);
HFONT fontHandleOf(CFont* font);
HBITMAP bitmapHandleOf(CBitmap* bitmap);
// Draws an image at (x, y) of a DC in its current mapping (image lists draw with it).
void drawImage(HDC dc, int x, int y, const QImage& image);

} // namespace mfc_internal
