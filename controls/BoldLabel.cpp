/*
 * Paints a caption through an off-screen bitmap, so the band, the optional frame and the text
 * reach the screen in one copy. PreSubclassWindow makes the font first, SetLabelText measures the
 * text with it and stores the rectangle, and OnPaint fits that rectangle to the current client
 * width.
 */
#include "controls/BoldLabel.h"
#include "platform/mfc/gdi/WinGdi.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CBoldLabel, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CBoldLabel::PreSubclassWindow()
{
    boldFont_.DeleteObject();
    boldFont_.CreateFont(16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    CStatic::PreSubclassWindow();
}

void CBoldLabel::SetLabelText(LPCTSTR text)
{
    // A null text counts as empty. Without a window the text is kept but textRect_ is not
    // measured.
    labelText_ = text ? text : "";
    if (!m_hWnd)
        return;
    CSize extent;
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&boldFont_);
        extent = dc.GetTextExtent(labelText_);
        dc.SelectObject(old);
    }
    CRect client;
    GetClientRect(&client);
    textRect_ = CRect(1, 1, extent.cx + 23, client.Height() - 1);
    Invalidate();
}

void CBoldLabel::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC mem;
    mem.CreateCompatibleDC(&paint);
    CBitmap image;
    image.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldImage = mem.SelectObject(&image);
    mem.FillSolidRect(&client, ::GetSysColor(COLOR_BTNSHADOW));
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(RGB(255, 255, 255));
    CFont* oldFont = mem.SelectObject(&boldFont_);
    CRect r = textRect_;
    r.right = std::min(r.right, (LONG)client.right - 1);
    if (framed_) {
        if (sunken_)
            mem.Draw3dRect(&r, RGB(0, 0, 0), RGB(255, 255, 255));
        else
            mem.Draw3dRect(&r, RGB(255, 255, 255), RGB(0, 0, 0));
    }
    // For a text 100 wide the rectangle runs from 1 to 123; these cuts leave 6 to 106, exactly the
    // text's width.
    r.DeflateRect(5, 0);
    r.right -= 12;
    mem.DrawText(labelText_, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS);
    mem.SelectObject(oldFont);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // image is destroyed before mem, so it must be deselected first.
    mem.SelectObject(oldImage);
}
