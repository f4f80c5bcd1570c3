// The icon button's drawing: background, border, image and caption in the button's state.
#include "controls/IconButton.h"
#include "platform/mfc/BCMenu.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

#include <algorithm>

// Paints the button from its stored state. DrawItem first turns the item state into pressed_,
// focused_ and disabled_, which the helpers read, so they rely on it having run. It then paints
// background, border, image, caption and focus rectangle, each over the one before. The image
// comes before the caption because PlaceImage also takes the image's room out of the caption
// rectangle. In transparent mode a cached copy of the parent's pixels replaces the filled
// background.
bool CIconButton::useInImage() const
{
    return toggleMode_ ? pressed_ != 0 : (pressed_ || hovered_);
}

void CIconButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
    // A checked toggle button keeps looking pressed after the mouse is released, and a menu button
    // does so while its menu is open.
    if (toggleMode_)
        pressed_ = selected || checked_;
    else
        pressed_ = selected || (menu_.m_hMenu && menuShown_);
    focused_ = (dis->itemState & ODS_FOCUS) != 0;
    disabled_ = (dis->itemState & ODS_DISABLED) != 0;

    // DrawButtonBackground may shrink this rectangle, so that the border lands inside the black
    // frame. Image and caption start from the full item rectangle again.
    CRect work = dis->rcItem;
    dc->SetBkMode(TRANSPARENT);
    if (transparent_)
        PaintParentBackground(dc);
    else
        DrawButtonBackground(dc, &work);
    DrawButtonBorder(dc, &work);

    CString text;
    GetWindowText(text);
    CRect item = dis->rcItem;
    CRect caption = dis->rcItem;
    const BOOL hasCaption = !text.IsEmpty();
    if (icons_[0].handle)
        DrawIcon(dc, hasCaption, &item, &caption, pressed_, disabled_);
    if (bitmaps_[0].image) {
        // DrawBitmap depends on this white background: a monochrome source blitted to a colour
        // context takes the background colour for its 1 bits and the text colour for its 0 bits.
        dc->SetBkColor(RGB(255, 255, 255));
        DrawBitmap(dc, hasCaption, &item, &caption, pressed_, disabled_);
    }
    if (hasCaption)
        DrawCaption(dc, text, &item, &caption, pressed_, disabled_);

    if ((!flat_ || flatFocusRect_) && focused_) {
        CRect focus = dis->rcItem;
        focus.DeflateRect(3, 3);
        dc->DrawFocusRect(&focus);
    }
}

DWORD CIconButton::DrawButtonBackground(CDC* dc, RECT* rect)
{
    CRect r = *rect;
    // The black frame marks a focused or default button. The smaller rectangle goes back to the
    // caller: (0, 0, 100, 30) becomes (1, 1, 99, 29).
    if (!flat_ && (focused_ || isDefault_)) {
        CBrush black(RGB(0, 0, 0));
        dc->FrameRect(&r, &black);
        r.DeflateRect(1, 1);
        *rect = r;
    }
    COLORREF bk;
    // Hovered or pressed wins over focused, and focused over normal; DrawCaption chooses its
    // colours in the same order.
    if (hovered_ || pressed_)
        bk = stateColors_[COLOR_BK_IN];
    else if (focused_)
        bk = stateColors_[COLOR_BK_FOCUS];
    else
        bk = stateColors_[COLOR_BK_OUT];
    dc->FillSolidRect(&r, bk);
    return IB_OK;
}

DWORD CIconButton::DrawButtonBorder(CDC* dc, RECT* rect)
{
    CRect r = *rect;
    // A pressed button gets its border here and returns, so the raised edges below are for the
    // released state.
    if (pressed_) {
        if (!flat_) {
            CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
            dc->FrameRect(&r, &shadow);
        } else if (drawBorder_) {
            dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        }
        return IB_OK;
    }
    if (!flat_) {
        CPen highlight(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_3DLIGHT));
        CPen darkShadow(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
        CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
        // Builds the raised edge from two rings, light at left and top, dark at right and bottom.
        // The dark lines come later and take over the corners they share with the light ones.
        CPen* old = dc->SelectObject(&highlight);
        dc->MoveTo(r.left, r.bottom - 1);
        dc->LineTo(r.left, r.top);
        dc->LineTo(r.right, r.top);
        dc->SelectObject(&light);
        dc->MoveTo(r.left + 1, r.bottom - 1);
        dc->LineTo(r.left + 1, r.top + 1);
        dc->LineTo(r.right, r.top + 1);
        dc->SelectObject(&darkShadow);
        dc->MoveTo(r.left, r.bottom - 1);
        dc->LineTo(r.right - 1, r.bottom - 1);
        // LineTo leaves out its end point, so the line aims one pixel above the top to include the
        // top row.
        dc->LineTo(r.right - 1, r.top - 1);
        dc->SelectObject(&shadow);
        dc->MoveTo(r.left + 1, r.bottom - 2);
        dc->LineTo(r.right - 2, r.bottom - 2);
        dc->LineTo(r.right - 2, r.top);
        // The pens are local, so the old one must be back in the context before they are
        // destroyed.
        dc->SelectObject(old);
    } else if (hovered_ && drawBorder_) {
        dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    }
    return IB_OK;
}

// Works out where an image of w by h goes and narrows `caption` to the space left. Only the left
// and top of the result place the image; right and bottom are not fitted to its size.
void CIconButton::PlaceImage(
    BOOL hasCaption, RECT* item, RECT* caption, BOOL pressed, int w, int h, RECT* image) const
{
    CRect img = *item;
    // An image larger than the item gives a negative offset and sticks out on both sides.
    auto centreH = [&] { img.left += (img.right - img.left - w) / 2; };
    auto centreV = [&] { img.top += (img.bottom - img.top - h) / 2; };
    switch (align_) {
    case 0:
        if (hasCaption) {
            // With a 100 by 30 item at the origin, a 16 by 16 image and margins of 3, the image
            // goes to (3, 7) and the caption starts at 19.
            img.left += marginX_;
            caption->left += w + marginX_;
            centreV();
        } else {
            centreH();
            centreV();
        }
        break;
    case 1:
        if (hasCaption) {
            centreH();
            img.top = marginY_;
            caption->top += h;
        } else {
            centreH();
            centreV();
        }
        break;
    case 2:
        if (hasCaption) {
            // The item's own size stands in when there is no window to ask.
            CRect client(0, 0, item->right - item->left, item->bottom - item->top);
            if (m_hWnd)
                GetClientRect(&client);
            img.left = client.right - marginX_ - w;
            // The right edge is worked out first because it needs the old left edge. For a 100
            // wide button and a 16 wide image, the image starts at 81 and the caption runs from 3
            // to 81.
            caption->right = caption->right - caption->left - marginX_ - w;
            caption->left = marginX_;
            centreV();
        } else {
            centreH();
        }
        break;
    default:
        break;
    }
    // A toggle button doesn't move, as its pressed state can last as long as it is checked.
    if (pressed && !toggleMode_)
        img.OffsetRect(pressShiftX_, pressShiftY_);
    *image = img;
}

void CIconButton::DrawIcon(CDC* dc, BOOL hasCaption, RECT* item, RECT* caption, BOOL pressed, BOOL disabled)
{
    // Without a second icon the first serves for all states, so the first must be present;
    // DrawItem checks that.
    const IconImage& chosen = useInImage() || !icons_[1].handle ? icons_[0] : icons_[1];
    CRect image;
    PlaceImage(hasCaption, item, caption, pressed, chosen.width, chosen.height, &image);
    dc->DrawState(image.TopLeft(), CSize(chosen.width, chosen.height), chosen.handle,
        DSS_NORMAL | (disabled ? DSS_DISABLED : 0), (HBRUSH) nullptr);
}

void CIconButton::DrawBitmap(CDC* dc, BOOL hasCaption, RECT* item, RECT* caption, BOOL pressed, BOOL disabled)
{
    const BitmapImage& chosen = useInImage() || !bitmaps_[1].image ? bitmaps_[0] : bitmaps_[1];
    CRect image;
    PlaceImage(hasCaption, item, caption, pressed, chosen.width, chosen.height, &image);

    CDC imageDC, maskDC;
    imageDC.CreateCompatibleDC(dc);
    maskDC.CreateCompatibleDC(dc);
    // The button keeps both bitmaps for later paints, so they are selected out again at the end,
    // before the contexts go.
    HGDIOBJ oldImage = ::SelectObject(imageDC, chosen.image);
    HGDIOBJ oldMask = ::SelectObject(maskDC, chosen.mask);
    const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
    if (!disabled) {
        // The AND blackens the image's shape and keeps the pixels around it, then the OR fills the
        // shape in. This needs a mask that is white outside the shape and an image that is black
        // there.
        dc->BitBlt(image.left, image.top, chosen.width, chosen.height, &maskDC, 0, 0, SRCAND);
        dc->BitBlt(image.left, image.top, chosen.width, chosen.height, &imageDC, 0, 0, SRCPAINT);
    } else {
        // The disabled look is made by DrawState from one plain bitmap, so image and mask are
        // first joined on white.
        CDC scratchDC;
        scratchDC.CreateCompatibleDC(dc);
        CBitmap scratch;
        scratch.CreateCompatibleBitmap(dc, chosen.width, chosen.height);
        CBitmap* oldScratch = scratchDC.SelectObject(&scratch);
        scratchDC.FillSolidRect(0, 0, chosen.width, chosen.height, RGB(255, 255, 255));
        // The mask's colours come from the context drawn to, so the scratch context needs its own
        // white and black.
        scratchDC.SetBkColor(RGB(255, 255, 255));
        scratchDC.SetTextColor(RGB(0, 0, 0));
        scratchDC.BitBlt(0, 0, chosen.width, chosen.height, &maskDC, 0, 0, SRCAND);
        scratchDC.BitBlt(0, 0, chosen.width, chosen.height, &imageDC, 0, 0, SRCPAINT);
        // A bitmap can be selected into only one context at a time, so it is released before
        // DrawState uses it.
        scratchDC.SelectObject(oldScratch);
        dc->DrawState(image.TopLeft(), CSize(chosen.width, chosen.height), (HBITMAP)scratch.m_hObject,
            DSS_DISABLED, (HBRUSH) nullptr);
    }
    dc->SetTextColor(oldText);
    ::SelectObject(imageDC, oldImage);
    ::SelectObject(maskDC, oldMask);
}

void CIconButton::DrawCaption(CDC* dc, LPCTSTR text, RECT* item, RECT* caption, BOOL pressed, BOOL disabled)
{
    (void)item;
    CRect place = *caption;
    if (pressed && !toggleMode_)
        place.OffsetRect(pressShiftX_, pressShiftY_);
    const CRect kept = place;
    CRect measured = place;
    // DT_VCENTER works only for single lines, so a wrapped caption is measured first and its
    // rectangle then centred by hand. In a space from (19, 0) to (100, 30), a 40 by 16 text moves
    // by 20 and 7 to (39, 7).
    dc->DrawText(text, -1, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    measured.OffsetRect((kept.Width() - measured.Width()) / 2 + kept.left - measured.left,
        (kept.Height() - measured.Height()) / 2 + kept.top - measured.top);
    dc->SetBkMode(TRANSPARENT);
    if (disabled) {
        // A light copy one pixel lower and to the right, with the dark text over it, gives the
        // engraved look. The state colours are not used.
        CRect raised = measured;
        raised.OffsetRect(1, 1);
        dc->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->DrawText(text, -1, &raised, DT_WORDBREAK | DT_CENTER);
        dc->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
        dc->DrawText(text, -1, &measured, DT_WORDBREAK | DT_CENTER);
        return;
    }
    int fg, bk;
    if (hovered_ || pressed_) {
        bk = COLOR_BK_IN;
        fg = COLOR_FG_IN;
    } else if (focused_) {
        bk = COLOR_BK_FOCUS;
        fg = COLOR_FG_FOCUS;
    } else {
        bk = COLOR_BK_OUT;
        fg = COLOR_FG_OUT;
    }
    dc->SetTextColor(stateColors_[fg]);
    dc->SetBkColor(stateColors_[bk]);
    dc->DrawText(text, -1, &measured, DT_WORDBREAK | DT_CENTER);
}

void CIconButton::PaintParentBackground(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // The parent is copied on the first transparent paint only; later paints reuse the copy until
    // dropBackgroundCache discards it. With no cache and no parent nothing is painted.
    if (!cacheDC_) {
        CWnd* parent = GetParent();
        if (!parent)
            return;
        CClientDC parentDC(parent);
        CRect place;
        GetWindowRect(&place);
        // The button's place in the parent's client area is where its background starts in the
        // parent's context.
        parent->ScreenToClient(&place);
        cacheDC_ = new CDC;
        cacheBitmap_ = new CBitmap;
        cacheDC_->CreateCompatibleDC(&parentDC);
        cacheBitmap_->CreateCompatibleBitmap(&parentDC, client.Width(), client.Height());
        cacheOldBitmap_ = cacheDC_->SelectObject(cacheBitmap_);
        cacheDC_->BitBlt(0, 0, client.Width(), client.Height(), &parentDC, place.left, place.top, SRCCOPY);
    }
    dc->BitBlt(0, 0, client.Width(), client.Height(), cacheDC_, 0, 0, SRCCOPY);
}
