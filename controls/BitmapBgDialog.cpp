/*
 * Paints a dialog's background from a bitmap the dialog owns. SetBackground stores the picture and
 * its size and asks for a repaint; the erase message then leads through PaintBackground, which
 * takes the positions from LayoutCopies and composes everything off screen before one copy to the
 * target. With no bitmap set, erasing, sizing and control colours stay with CDialog.
 */
#include "controls/BitmapBgDialog.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/gdi/WinGdi.h"

BEGIN_MESSAGE_MAP(CBitmapBgDialog, CDialog)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBitmapBgDialog::CBitmapBgDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent)
{
    ResetBackground();
}

CBitmapBgDialog::~CBitmapBgDialog()
{
    FreeBackground(TRUE);
}

void CBitmapBgDialog::ResetBackground()
{
    // FALSE forgets the handles without deleting them; FreeBackground(TRUE) has to come first if
    // they should be destroyed.
    FreeBackground(FALSE);
    drawMode_ = Tile;
    easyMove_ = 0;
}

void CBitmapBgDialog::FreeBackground(BOOL deleteObjects)
{
    if (deleteObjects) {
        if (bitmap_)
            ::DeleteObject(bitmap_);
        // The window layer applies no regions; the object is ours to delete.
        if (region_)
            ::DeleteObject(region_);
    }
    bitmap_ = nullptr;
    region_ = nullptr;
    bitmapWidth_ = bitmapHeight_ = 0;
}

void CBitmapBgDialog::DoDataExchange(CDataExchange*)
{
}

void CBitmapBgDialog::SetBackground(HBITMAP bitmap, BYTE drawMode)
{
    // This deletes the region too, so SetRegion belongs after this call. The new bitmap must not
    // be the one already held.
    FreeBackground(TRUE);
    bitmap_ = bitmap;
    drawMode_ = drawMode;
    BITMAP bm {};
    // If the size can't be read it stays zero, and LayoutCopies then places no copies.
    if (bitmap && ::GetObject(bitmap, sizeof bm, &bm)) {
        bitmapWidth_ = bm.bmWidth;
        bitmapHeight_ = bm.bmHeight;
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

void CBitmapBgDialog::DrawOverlay(CDC*)
{
}

std::vector<CPoint> CBitmapBgDialog::LayoutCopies(int mode, int W, int H, int w, int h)
{
    std::vector<CPoint> out;
    // A zero step would keep the tiling loops below from ending.
    if (w <= 0 || h <= 0)
        return out;
    // A bitmap wider than the client gives a negative offset: W = 100 and w = 105 give -5, shifted
    // to -3, where division would give -2.
    auto half = [](int v) { return v >> 1; }; // rounded down, negative values included
    switch (mode) {
    case Tile:
        // Copies start at every multiple of the size inside the client: W = 250 and w = 100 give x
        // = 0, 100 and 200, the last cut off at the edge.
        for (int y = 0; y < H; y += h)
            for (int x = 0; x < W; x += w)
                out.emplace_back(x, y);
        break;
    case Centre:
        out.emplace_back(half(W - w), half(H - h));
        break;
    case Stretch:
    case TopLeft:
        out.emplace_back(0, 0);
        break;
    case TileTop:
        for (int x = 0; x < W; x += w)
            out.emplace_back(x, 0);
        break;
    case TileBottom:
        for (int x = 0; x < W; x += w)
            out.emplace_back(x, H - h);
        break;
    case TileLeft:
        for (int y = 0; y < H; y += h)
            out.emplace_back(0, y);
        break;
    case TileRight:
        for (int y = 0; y < H; y += h)
            out.emplace_back(W - w, y);
        break;
    case TopRight:
        out.emplace_back(W - w, 0);
        break;
    case TopCentre:
        out.emplace_back(half(W - w), 0);
        break;
    case BottomLeft:
        out.emplace_back(0, H - h);
        break;
    case BottomRight:
        out.emplace_back(W - w, H - h);
        break;
    case BottomCentre:
        out.emplace_back(half(W - w), H - h);
        break;
    default:
        break;
    }
    return out;
}

void CBitmapBgDialog::PaintBackground(CDC* target, const CRect& client)
{
    const int W = client.Width(), H = client.Height();
    CDC mem;
    mem.CreateCompatibleDC(target);
    CBitmap image;
    image.CreateCompatibleBitmap(target, W, H);
    CBitmap* oldImage = mem.SelectObject(&image);
    // Areas that no copy covers keep this colour.
    mem.FillSolidRect(0, 0, W, H, target->GetBkColor());

    CDC picture;
    picture.CreateCompatibleDC(target);
    HGDIOBJ oldPicture = ::SelectObject(picture.m_hDC, bitmap_);
    for (const CPoint& p : LayoutCopies(drawMode_, W, H, bitmapWidth_, bitmapHeight_)) {
        // Stretching ignores the position; its single entry just makes the loop run once.
        if (drawMode_ == Stretch)
            mem.StretchBlt(0, 0, W, H, &picture, 0, 0, bitmapWidth_, bitmapHeight_, SRCCOPY);
        else
            mem.BitBlt(p.x, p.y, bitmapWidth_, bitmapHeight_, &picture, 0, 0, SRCCOPY);
    }
    target->BitBlt(0, 0, W, H, &mem, 0, 0, SRCCOPY);
    DrawOverlay(&mem);

    ::SelectObject(picture.m_hDC, oldPicture);
    // The image must be deselected before its destructor deletes it.
    mem.SelectObject(oldImage);
}

BOOL CBitmapBgDialog::OnEraseBkgnd(CDC* dc)
{
    BOOL result = CDialog::OnEraseBkgnd(dc);
    if (!bitmap_)
        return result;
    CRect client;
    GetClientRect(&client);
    PaintBackground(dc, client);
    return result;
}

HBRUSH CBitmapBgDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    // Text, icons, check boxes and radio buttons over the picture leave it showing around them.
    if (bitmap_ && ctlColor == CTLCOLOR_STATIC) {
        dc->SetBkMode(TRANSPARENT);
        // The null brush paints nothing, and as a stock object it needs no deleting.
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

void CBitmapBgDialog::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // Centred, stretched and edge-aligned layouts move with the client size, so the whole area is
    // repainted, not just the newly exposed strip.
    if (bitmap_)
        Invalidate(TRUE);
}

void CBitmapBgDialog::OnLButtonDown(UINT flags, CPoint point)
{
    // The window manager moves the window as if the caption had been grabbed.
    if (easyMove_ == 1)
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDown(flags, point);
}
