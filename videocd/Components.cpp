/*
 * Paints two owner-drawn controls: a button with an icon, caption and tooltip, and a ruler in
 * minutes with a bar filled up to a value. The setters store state and invalidate the window, and
 * DrawItem later paints from that state. The button owns its icon handle and keeps the size to
 * draw it at beside it. The ruler turns seconds into a pixel position when the value is set, using
 * the same tick width as the painting, so the bar and the scale agree.
 */
#include "videocd/Components.h"

#include <algorithm>
#include <cstdio>

CIconButton::~CIconButton()
{
    if (icon_)
        DestroyIcon(icon_);
}

// Returns 0 on success and 1 when the icon cannot be loaded. The new icon is loaded before the old
// one is destroyed, so a failure leaves the button as it was. The handle is loaded without
// LR_SHARED, so this object has to destroy it.
DWORD CIconButton::SetIcons(UINT inId, int inCx, int inCy, int, int, int)
{
    HICON icon = (HICON)::LoadImage(AfxGetInstanceHandle(), MAKEINTRESOURCE(inId), IMAGE_ICON, inCx, inCy, 0);
    if (!icon)
        return 1;
    if (icon_)
        DestroyIcon(icon_);
    icon_ = icon;
    ICONINFO info {};
    iconCx_ = inCx;
    iconCy_ = inCy;
    // A zero width or height asks for the resource's own size, which is then read from the colour
    // bitmap. GetIconInfo hands over copies of both bitmaps, and they leak unless deleted here.
    if ((inCx == 0 || inCy == 0) && GetIconInfo(icon, &info)) {
        BITMAP bm {};
        if (info.hbmColor && ::GetObject(info.hbmColor, sizeof bm, &bm)) {
            iconCx_ = bm.bmWidth;
            iconCy_ = bm.bmHeight;
        }
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
    }
    // Reached with no usable size when, for example, a monochrome icon has no colour bitmap to
    // measure.
    if (iconCx_ <= 0 || iconCy_ <= 0)
        iconCx_ = iconCy_ = 32;
    Invalidate();
    return 0;
}

// The tooltip window is created on the first call that has a text; later calls only change that
// text. A null text returns at once, so the activate flag is then ignored too.
void CIconButton::SetToolTipText(LPCTSTR text, BOOL activate)
{
    if (!text)
        return;
    if (!tip_.m_hWnd) {
        tip_.Create(this);
        tip_.AddTool(this, text);
    } else {
        tip_.UpdateTipText(text, this);
    }
    tip_.Activate(activate);
}

// Accepts 0 to 3 and returns 4 for anything else, leaving the alignment unchanged. DrawItem puts
// the caption under the icon for 1 and beside it for the other values.
DWORD CIconButton::SetContentAlign(BYTE align, BOOL repaint)
{
    if (align > 3)
        return 4;
    align_ = align;
    if (repaint && m_hWnd)
        Invalidate();
    return 0;
}

DWORD CIconButton::SetDrawBorder(BOOL draw, BOOL repaint)
{
    drawBorder_ = draw;
    if (repaint && m_hWnd)
        Invalidate();
    return 0;
}

void CIconButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect rect(dis->rcItem);
    const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    if (drawBorder_)
        dc->DrawEdge(&rect, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    CRect face = rect;
    face.DeflateRect(3, 3);
    // Icon and caption shift together by one pixel while pressed; the focus rectangle is taken
    // from the unshifted rect and stays put.
    if (pressed)
        face.OffsetRect(1, 1);

    CString caption;
    GetWindowText(caption);
    CFont* font = GetFont();
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
    // An icon larger than the face is scaled down to fit, each side on its own.
    const int cx = icon_ ? std::min(iconCx_, face.Width()) : 0;
    const int cy = icon_ ? std::min(iconCy_, face.Height()) : 0;
    CRect textRect = face;
    if (icon_) {
        int x = face.left + (face.Width() - cx) / 2, y = face.top + (face.Height() - cy) / 2;
        if (!caption.IsEmpty()) {
            CSize text = dc->GetTextExtent(caption);
            // Icon and caption are centred as one block with a gap of 2. With a face 60 high, a 32
            // icon and 13 of text, the block is 47, the icon starts 6 down and the text 40 down.
            // If the block is too tall, the side-by-side layout is used instead.
            if (align_ == 1 && cy + text.cy + 2 <= face.Height()) {
                y = face.top + std::max(0, (face.Height() - cy - text.cy - 2) / 2);
                textRect.top = y + cy + 2;
            } else {
                // A caption too wide for the face pins the icon to the left edge, and the text
                // ends in an ellipsis.
                x = face.left + std::max(0, (face.Width() - cx - text.cx - 4) / 2);
                textRect.left = x + cx + 4;
            }
        }
        DrawIconEx(dc->GetSafeHdc(), x, y, icon_, cx, cy, 0, nullptr, DI_NORMAL);
    }
    if (!caption.IsEmpty()) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
        const bool below = icon_ && textRect.top > face.top;
        // The condition groups as (below || !icon_): text beside an icon is left-aligned, so it
        // stays next to it.
        format |= below || !icon_ ? DT_CENTER : DT_LEFT;
        format |= below ? DT_TOP : DT_VCENTER;
        dc->DrawText(caption, &textRect, format);
    }
    if (oldFont)
        dc->SelectObject(oldFont);
    if ((dis->itemState & ODS_FOCUS) && drawBorder_) {
        CRect focus = rect;
        focus.DeflateRect(3, 3);
        dc->DrawFocusRect(&focus);
    }
}

namespace
{

// Two percent of the width plus one, so it is at least 1 for any width from 0 up and the tick loop
// in DrawItem moves forward. A width of 520 gives 11.
int tickWidth(int width) { return 1 + (int)(width * 0.02f); }

} // namespace

void CDiscTimeRuler::SetValue(int seconds)
{
    value_ = seconds;
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    // One tick stands for 120 seconds. At a width of 520, 1800 seconds is 15 ticks of 11, so 165
    // pixels.
    filled_ = (int)((double)tickWidth(client.Width()) * seconds / 120);
    Invalidate();
}

void CDiscTimeRuler::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client(dis->rcItem);
    const int width = client.Width();
    const int tick = tickWidth(width);

    // The bar: one colour ramp across the control, painted up to the value.
    CRect bar(client.left + 2, client.top + 3, client.right, client.bottom - 18);
    if (filled_ > bar.left) {
        const int r0 = 0x02, g0 = 0x18, b0 = 0xF5, r1 = 0x31, g1 = 0x42, b1 = 0xEB;
        // The largest channel difference, here red's 47, sets the number of stripes, so no channel
        // moves by more than one per stripe.
        const int steps = std::max({ std::abs(r1 - r0), std::abs(g1 - g0), std::abs(b1 - b0) });
        const float length = (float)bar.right / steps;
        for (int i = 0; i < steps; ++i) {
            CRect stripe((int)(i * length) + 1, bar.top, (int)((i + 1) * length) + 1, bar.bottom + 1);
            // The shadow reaches to the end of the filled part, one pixel down and right. Later
            // stripes paint over it, leaving only its bottom row and right column visible.
            CRect shadow(stripe.left, stripe.top, filled_, stripe.bottom);
            shadow.OffsetRect(1, 1);
            dc->FillSolidRect(&shadow, GetSysColor(COLOR_BTNSHADOW));
            dc->FillSolidRect(stripe.left + 1, stripe.top - 1, stripe.right - stripe.left - 1, 1, RGB(0xF5, 0xF5, 0xF5));
            // Kept from before the cut: once trimmed, the right edge could never exceed filled_
            // and the loop would not stop there.
            const int right = stripe.right;
            stripe.right = std::min(stripe.right, filled_);
            const float f = (float)i / steps;
            dc->FillSolidRect(&stripe,
                RGB((r0 + (int)(f * (r1 - r0))) & 0xFF, (g0 + (int)(f * (g1 - g0))) & 0xFF,
                    (b0 + (int)(f * (b1 - b0))) & 0xFF));
            if (right > filled_)
                break;
        }
    }

    // The ruler.
    CRect r = client;
    r.bottom -= 3;
    CPen pen(PS_SOLID, 0, RGB(7, 7, 9));
    CPen* old = dc->SelectObject(&pen);
    CFont font;
    font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
        PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Times New Roman");
    dc->SetBkMode(TRANSPARENT);
    for (int b = 0; b * tick < width; ++b) {
        const int x = b * tick;
        dc->MoveTo(x, r.bottom);
        if (b % 10 != 0) {
            dc->LineTo(x, r.bottom - 8);
        } else {
            dc->LineTo(x, r.bottom - 15);
            char label[32];
            std::snprintf(label, sizeof label, "%d min", 2 * b);
            CFont* oldFont = dc->SelectObject(&font);
            const CSize size = dc->GetTextExtent(label);
            // Labels are centred on their tick, but moved left if they would pass the right edge
            // and never start before 1.
            int left = x + size.cx / 2 > width ? width - size.cx - 1 : x - size.cx / 2;
            left = std::max(left, 1);
            dc->TextOut(left, r.bottom - (4 * size.cy) / 5 - 15, label);
            dc->SelectObject(oldFont);
        }
        // Ticks are two minutes apart, so these dotted lines mark 74 minutes in yellow and 80 in
        // red.
        if (b == 37 || b == 40) {
            CPen dots(PS_DOT, 1, b == 37 ? RGB(0xFF, 0xFF, 0) : RGB(0xFF, 0, 0));
            CPen* before = dc->SelectObject(&dots);
            dc->MoveTo(x, r.top);
            dc->LineTo(x, r.bottom);
            dc->SelectObject(before);
        }
    }
    dc->MoveTo(r.left, r.bottom);
    dc->LineTo(r.right, r.bottom);
    // The local pen must be out of the device context before it is destroyed, because GDI does not
    // delete a selected object.
    dc->SelectObject(old);
}
