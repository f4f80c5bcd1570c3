#include "controls/IconButton.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr UINT kToolId = 1;
constexpr DWORD kBalloonStyle = 0x40;

// Width and height of an icon from its hot spot (icons have it in their centre).
bool iconSize(HICON icon, int* w, int* h)
{
    ICONINFO info {};
    if (!icon || !::GetIconInfo(icon, &info))
        return false;
    *w = (int)info.xHotspot * 2;
    *h = (int)info.yHotspot * 2;
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return true;
}

bool bitmapSize(HBITMAP bitmap, int* w, int* h)
{
    BITMAP bm {};
    if (!bitmap || !::GetObject(bitmap, sizeof bm, &bm))
        return false;
    *w = bm.bmWidth;
    *h = bm.bmHeight;
    return true;
}

HBITMAP loadBitmap(UINT id)
{
    CBitmap b;
    if (!b.LoadBitmap(id))
        return nullptr;
    return static_cast<HBITMAP>(b.Detach());
}

HICON loadIcon(UINT id, int cx, int cy)
{
    return static_cast<HICON>(
        ::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(id), IMAGE_ICON, cx, cy, 0));
}

COLORREF grayOf(COLORREF c)
{
    int v = (int)(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c));
    return RGB(v, v, v);
}

// A copy of a bitmap with every pixel but the transparent ones changed by `shade`.
template <class Shade> HBITMAP shadedCopy(HBITMAP bitmap, int w, int h, COLORREF transparent, Shade shade)
{
    if (!bitmap || w <= 0 || h <= 0)
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP out = ::CreateCompatibleBitmap(screen, w, h);
    HDC src = ::CreateCompatibleDC(screen);
    HDC dst = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (!out || !src || !dst) {
        if (out)
            ::DeleteObject(out);
        if (src)
            ::DeleteDC(src);
        if (dst)
            ::DeleteDC(dst);
        return nullptr;
    }
    HGDIOBJ oldSrc = ::SelectObject(src, bitmap);
    HGDIOBJ oldDst = ::SelectObject(dst, out);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = ::GetPixel(src, x, y);
            ::SetPixel(dst, x, y, c == transparent ? c : shade(c));
        }
    ::SelectObject(src, oldSrc);
    ::SelectObject(dst, oldDst);
    ::DeleteDC(src);
    ::DeleteDC(dst);
    return out;
}

// A copy of an icon whose non-black colour pixels are changed by `shade`; its own mask.
template <class Shade> HICON shadedIcon(HICON icon, Shade shade)
{
    ICONINFO info {};
    if (!icon || !::GetIconInfo(icon, &info))
        return nullptr;
    HICON result = nullptr;
    BITMAP bm {};
    int w = (int)info.xHotspot * 2, h = (int)info.yHotspot * 2;
    if (info.hbmColor && ::GetObject(info.hbmColor, sizeof bm, &bm) && w > 0 && h > 0) {
        HBITMAP color = ::CreateBitmap(w, h, bm.bmPlanes, bm.bmBitsPixel, nullptr);
        HDC src = ::CreateCompatibleDC(nullptr);
        HDC dst = ::CreateCompatibleDC(nullptr);
        if (color && src && dst) {
            HGDIOBJ oldSrc = ::SelectObject(src, info.hbmColor);
            HGDIOBJ oldDst = ::SelectObject(dst, color);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    COLORREF c = ::GetPixel(src, x, y);
                    ::SetPixel(dst, x, y, c == 0 ? c : shade(c));
                }
            ::SelectObject(src, oldSrc);
            ::SelectObject(dst, oldDst);
            ICONINFO made {};
            made.fIcon = TRUE;
            made.hbmMask = info.hbmMask;
            made.hbmColor = color;
            result = ::CreateIconIndirect(&made);
        }
        if (src)
            ::DeleteDC(src);
        if (dst)
            ::DeleteDC(dst);
        if (color)
            ::DeleteObject(color);
    }
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return result;
}

} // namespace

BEGIN_MESSAGE_MAP(CIconButton, CButton)
ON_WM_SETCURSOR()
ON_WM_KILLFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_SYSCOLORCHANGE()
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
ON_WM_ACTIVATE()
ON_WM_ENABLE()
ON_WM_CANCELMODE()
ON_WM_GETDLGCODE()
ON_WM_CTLCOLOR_REFLECT()
ON_WM_MENUCHAR()
ON_WM_MEASUREITEM()
ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeaveMsg)
ON_MESSAGE(BM_SETCHECK, OnSetCheck)
ON_MESSAGE(BM_GETCHECK, OnGetCheck)
END_MESSAGE_MAP()

CIconButton::CIconButton(const controls::IconButtonConfig& config)
    : config_(config)
{
    ResetStateColors(FALSE);
}

CIconButton::~CIconButton()
{
    freeImages();
    if (hoverCursor_)
        ::DestroyCursor(hoverCursor_);
    menu_.DestroyMenu();
    dropBackgroundCache();
}

// ------------------------------------------------------------------ images

void CIconButton::freeImages()
{
    for (IconImage& i : icons_) {
        if (i.handle)
            ::DestroyIcon(i.handle);
        i = IconImage {};
    }
    for (BitmapImage& b : bitmaps_) {
        if (b.image)
            ::DeleteObject(b.image);
        if (b.mask)
            ::DeleteObject(b.mask);
        b = BitmapImage {};
    }
}

DWORD CIconButton::SetIcons(UINT inId, int inCx, int inCy, int outId, int outCx, int outCy)
{
    HICON in = inId ? loadIcon(inId, inCx, inCy) : nullptr;
    if (inId && !in) {
        freeImages();
        repaintIf(TRUE);
        return IB_LOAD_FAILED;
    }
    HICON out = nullptr;
    if (outId == kGrayImage || outId == kDarkerImage)
        out = reinterpret_cast<HICON>((intptr_t)outId);
    else if (outId != 0) {
        out = loadIcon((UINT)outId, outCx, outCy);
        if (!out) {
            ::DestroyIcon(in);
            freeImages();
            repaintIf(TRUE);
            return IB_LOAD_FAILED;
        }
    }
    return SetIconHandles(in, out);
}

DWORD CIconButton::SetIcons(UINT inId, int outId)
{
    // The label designer has no darker copy.
    if (outId == kDarkerImage)
        outId = 0;
    return SetIcons(inId, 0, 0, outId, 0, 0);
}

DWORD CIconButton::SetIconPair(UINT inId, int outId)
{
    return SetIcons(inId, 0, 0, outId, 0, 0);
}

DWORD CIconButton::SetIconHandles(HICON in, HICON out)
{
    freeImages();
    if (in) {
        icons_[0].handle = in;
        if (!iconSize(in, &icons_[0].width, &icons_[0].height)) {
            icons_[0].handle = nullptr;
            ::DestroyIcon(in);
            freeImages();
            return IB_LOAD_FAILED;
        }
        const bool generated = out == reinterpret_cast<HICON>((intptr_t)kGrayImage)
            || out == reinterpret_cast<HICON>((intptr_t)kDarkerImage);
        if (generated) {
            out = out == reinterpret_cast<HICON>((intptr_t)kGrayImage) ? MakeGrayIcon(in)
                                                                       : MakeDarkerIcon(in);
            // A copy that could not be made fails as its icon query would.
            if (!out) {
                freeImages();
                return IB_LOAD_FAILED;
            }
        }
        if (out) {
            icons_[1].handle = out;
            if (!iconSize(out, &icons_[1].width, &icons_[1].height)) {
                freeImages();
                return IB_LOAD_FAILED;
            }
        }
    }
    repaintIf(TRUE);
    return IB_OK;
}

DWORD CIconButton::SetImageBitmaps(UINT inId, COLORREF inTransparent, int outId, COLORREF outTransparent)
{
    HBITMAP in = inId ? loadBitmap(inId) : nullptr;
    if (inId && !in) {
        freeImages();
        repaintIf(TRUE);
        return IB_LOAD_FAILED;
    }
    HBITMAP out = nullptr;
    if (outId == kGrayImage || outId == kDarkerImage)
        out = reinterpret_cast<HBITMAP>((intptr_t)outId);
    else if (outId != 0) {
        out = loadBitmap((UINT)outId);
        if (!out) {
            ::DeleteObject(in);
            freeImages();
            repaintIf(TRUE);
            return IB_LOAD_FAILED;
        }
    }
    return SetBitmapHandles(in, inTransparent, out, outTransparent);
}

DWORD CIconButton::SetBitmapHandles(HBITMAP in, COLORREF inTransparent, HBITMAP out, COLORREF outTransparent)
{
    freeImages();
    const bool generated = out == reinterpret_cast<HBITMAP>((intptr_t)kGrayImage)
        || out == reinterpret_cast<HBITMAP>((intptr_t)kDarkerImage);
    if (in) {
        BitmapImage& b = bitmaps_[0];
        b.image = in;
        b.transparent = inTransparent;
        if (!bitmapSize(in, &b.width, &b.height)) {
            freeImages();
            return IB_LOAD_FAILED;
        }
        // The copies are made before the mask blackens the transparent pixels of `in`.
        if (generated) {
            out = out == reinterpret_cast<HBITMAP>((intptr_t)kGrayImage)
                ? MakeGrayBitmap(in, b.width, b.height, inTransparent)
                : MakeDarkerBitmap(in, b.width, b.height, inTransparent);
            outTransparent = inTransparent;
        }
        b.mask = CreateMaskBitmap(in, b.width, b.height, inTransparent);
        if (!b.mask) {
            if (generated && out)
                ::DeleteObject(out);
            freeImages();
            return IB_MASK_FAILED;
        }
        if (out) {
            BitmapImage& o = bitmaps_[1];
            o.image = out;
            o.transparent = outTransparent;
            if (!bitmapSize(out, &o.width, &o.height)) {
                freeImages();
                return IB_LOAD_FAILED;
            }
            o.mask = CreateMaskBitmap(out, o.width, o.height, outTransparent);
            if (!o.mask) {
                freeImages();
                return IB_MASK_FAILED;
            }
        }
    }
    repaintIf(TRUE);
    return IB_OK;
}

BOOL CIconButton::FitToImage()
{
    int w, h;
    if (icons_[0].handle) {
        w = icons_[0].width;
        h = icons_[0].height;
    } else if (bitmaps_[0].image) {
        w = bitmaps_[0].width;
        h = bitmaps_[0].height;
    } else {
        return FALSE;
    }
    marginX_ = marginY_ = 0;
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    return TRUE;
}

COLORREF CIconButton::DimColor(COLORREF color, double factor)
{
    if (!(factor > 0.0 && factor <= 1.0))
        return color;
    auto dim = [factor](int c) { return (int)(c - c * factor); };
    return RGB(dim(GetRValue(color)), dim(GetGValue(color)), dim(GetBValue(color)));
}

HBITMAP CIconButton::CreateMaskBitmap(HBITMAP bitmap, int w, int h, COLORREF transparent)
{
    if (!bitmap || w <= 0 || h <= 0)
        return nullptr;
    HBITMAP mask = ::CreateBitmap(w, h, 1, 1, nullptr);
    if (!mask)
        return nullptr;
    HDC src = ::CreateCompatibleDC(nullptr);
    HDC dst = ::CreateCompatibleDC(nullptr);
    if (!src || !dst) {
        if (src)
            ::DeleteDC(src);
        if (dst)
            ::DeleteDC(dst);
        ::DeleteObject(mask);
        return nullptr;
    }
    HGDIOBJ oldSrc = ::SelectObject(src, bitmap);
    HGDIOBJ oldDst = ::SelectObject(dst, mask);
    // Mask bit set where the pixel is the transparent colour...
    COLORREF oldBk = ::SetBkColor(src, transparent);
    ::BitBlt(dst, 0, 0, w, h, src, 0, 0, SRCCOPY);
    // ...and those pixels of the source turned black.
    COLORREF oldText = ::SetTextColor(src, RGB(255, 255, 255));
    ::SetBkColor(src, RGB(0, 0, 0));
    ::BitBlt(src, 0, 0, w, h, dst, 0, 0, SRCAND);
    ::SetTextColor(src, oldText);
    ::SetBkColor(src, oldBk);
    ::SelectObject(src, oldSrc);
    ::SelectObject(dst, oldDst);
    ::DeleteDC(src);
    ::DeleteDC(dst);
    return mask;
}

HBITMAP CIconButton::MakeGrayBitmap(HBITMAP bitmap, int w, int h, COLORREF transparent)
{
    return shadedCopy(bitmap, w, h, transparent, grayOf);
}

HBITMAP CIconButton::MakeDarkerBitmap(HBITMAP bitmap, int w, int h, COLORREF transparent)
{
    return shadedCopy(bitmap, w, h, transparent, [](COLORREF c) { return DimColor(c, 0.25); });
}

HICON CIconButton::MakeGrayIcon(HICON icon)
{
    return shadedIcon(icon, grayOf);
}

HICON CIconButton::MakeDarkerIcon(HICON icon)
{
    return shadedIcon(icon, [](COLORREF c) { return DimColor(c, 0.25); });
}

// ------------------------------------------------------------------ look and behaviour

void CIconButton::repaintIf(BOOL repaint)
{
    if (repaint && m_hWnd)
        Invalidate(TRUE);
}

DWORD CIconButton::SetFlatLook(BOOL flat, BOOL repaint)
{
    flat_ = flat;
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::SetContentAlign(BYTE align, BOOL repaint)
{
    if (align > 3)
        return IB_BAD_ALIGN;
    align_ = align;
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::SetPressedShift(BYTE style, BOOL repaint)
{
    switch (style) {
    case 0:
        pressShiftX_ = 1;
        pressShiftY_ = 1;
        break;
    case 1:
        pressShiftX_ = 0;
        pressShiftY_ = 2;
        break;
    default:
        return IB_BAD_PRESS_STYLE;
    }
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::SetToggleState(BOOL checked, BOOL repaint)
{
    if (toggleMode_) {
        checked_ = checked != 0;
        repaintIf(repaint);
    }
    return IB_OK;
}

DWORD CIconButton::ResetStateColors(BOOL repaint)
{
    for (int i = 0; i < 6; i += 2) {
        stateColors_[i] = ::GetSysColor(COLOR_BTNFACE);
        stateColors_[i + 1] = ::GetSysColor(COLOR_BTNTEXT);
    }
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::SetStateColor(BYTE index, COLORREF color, BOOL repaint)
{
    if (index > 5)
        return IB_BAD_COLOR_INDEX;
    stateColors_[index] = color;
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::GetStateColor(BYTE index, COLORREF* out) const
{
    if (index > 5)
        return IB_BAD_COLOR_INDEX;
    if (!out)
        return IB_BAD_PARAMETER;
    *out = stateColors_[index];
    return IB_OK;
}

DWORD CIconButton::ShiftStateColor(BYTE index, short offset, BOOL repaint)
{
    if (index > 5)
        return IB_BAD_COLOR_INDEX;
    if (offset < -255 || offset > 255)
        return IB_BAD_PARAMETER;
    COLORREF c = stateColors_[index];
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    int shift = offset;
    if (offset > 0)
        shift = std::min({ (int)offset, 255 - r, 255 - g, 255 - b });
    else if (offset < 0)
        shift = std::max({ (int)offset, -r, -g, -b });
    stateColors_[index] = RGB(r + shift, g + shift, b + shift);
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::SetHoverWhenInactive(BOOL on)
{
    hoverWhenInactive_ = on;
    return IB_OK;
}

DWORD CIconButton::SetHoverCursor(UINT cursorId, BOOL repaint)
{
    if (hoverCursor_) {
        ::DestroyCursor(hoverCursor_);
        hoverCursor_ = nullptr;
    }
    if (cursorId == 0) {
        repaintIf(repaint);
        return IB_OK;
    }
    hoverCursor_ = static_cast<HCURSOR>(
        ::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(cursorId), IMAGE_CURSOR, 0, 0, 0));
    repaintIf(repaint);
    return hoverCursor_ ? IB_OK : IB_LOAD_FAILED;
}

DWORD CIconButton::SetDrawBorder(BOOL on, BOOL repaint)
{
    drawBorder_ = on;
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::SetFlatFocusRect(BOOL on, BOOL repaint)
{
    flatFocusRect_ = on;
    repaintIf(repaint);
    return IB_OK;
}

void CIconButton::dropBackgroundCache()
{
    if (cacheDC_ && cacheOldBitmap_)
        cacheDC_->SelectObject(cacheOldBitmap_);
    cacheOldBitmap_ = nullptr;
    delete cacheBitmap_;
    cacheBitmap_ = nullptr;
    delete cacheDC_;
    cacheDC_ = nullptr;
}

DWORD CIconButton::SetTransparent(BOOL repaint)
{
    transparent_ = TRUE;
    dropBackgroundCache();
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::CaptureBackground(CDC* source)
{
    if (!transparent_ || !source || !m_hWnd)
        return IB_BAD_PARAMETER;
    dropBackgroundCache();
    CRect client;
    GetClientRect(&client);
    CRect place;
    GetWindowRect(&place);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&place);
    cacheDC_ = new CDC;
    cacheBitmap_ = new CBitmap;
    cacheDC_->CreateCompatibleDC(source);
    cacheBitmap_->CreateCompatibleBitmap(source, client.Width(), client.Height());
    cacheOldBitmap_ = cacheDC_->SelectObject(cacheBitmap_);
    cacheDC_->BitBlt(0, 0, client.Width(), client.Height(), source, place.left, place.top, SRCCOPY);
    return IB_OK;
}

DWORD CIconButton::SetLinkUrl(LPCTSTR url)
{
    std::memset(url_, 0, sizeof url_);
    if (url)
        std::strncpy(url_, url, sizeof url_ - 1);
    return IB_OK;
}

// ------------------------------------------------------------------ tooltip

void CIconButton::EnsureToolTip()
{
    if (toolTip_.GetSafeHwnd() || !m_hWnd)
        return;
    // The tip belongs to the button, or to the desktop where the program wants it there.
    CWnd* owner = this;
    if (config_.tipOnDesktop)
        if (CWnd* desktop = CWnd::GetDesktopWindow())
            owner = desktop;
    if (!toolTip_.Create(owner, toolTipStyle_) && owner != this)
        toolTip_.Create(this, toolTipStyle_);
    if (!toolTip_.GetSafeHwnd())
        return;
    toolTip_.Activate(FALSE);
    toolTip_.SetMaxTipWidth(400);
}

void CIconButton::SetToolTipText(LPCTSTR text, BOOL activate)
{
    if (!text)
        return;
    EnsureToolTip();
    if (!toolTip_.GetSafeHwnd())
        return;
    if (toolTip_.GetToolCount() == 0) {
        CRect client;
        GetClientRect(&client);
        toolTip_.AddTool(this, text, &client, kToolId);
    }
    toolTip_.UpdateTipText(text, this, kToolId);
    toolTip_.Activate(activate);
}

void CIconButton::SetToolTipTextId(UINT stringId, BOOL activate)
{
    CString text;
    if (text.LoadString(stringId) && !text.IsEmpty())
        SetToolTipText(text, activate);
}

LRESULT CIconButton::EnableToolTip(BOOL activate)
{
    if (!toolTip_.GetSafeHwnd() || toolTip_.GetToolCount() == 0)
        return 0;
    return toolTip_.SendMessage(TTM_ACTIVATE, (WPARAM)activate);
}

DWORD CIconButton::UseBalloonToolTip()
{
    toolTipStyle_ |= kBalloonStyle;
    return IB_OK;
}

// ------------------------------------------------------------------ sound, url and menu

DWORD CIconButton::SetButtonSound(LPCTSTR sound, HMODULE module, BOOL onClick, BOOL async)
{
    Sound& s = sounds_[onClick ? 1 : 0];
    s = Sound {};
    if (!sound)
        return IB_OK;
    if (!module && !IS_INTRESOURCE(sound)) {
        std::strncpy(s.name, sound, sizeof s.name - 1);
        s.sound = s.name;
        s.playFlags = SND_FILENAME;
    } else {
        s.sound = sound;
        s.module = module;
        s.playFlags = SND_RESOURCE;
    }
    s.playFlags |= SND_NODEFAULT | SND_NOWAIT | (async ? SND_ASYNC : 0);
    return IB_OK;
}

void CIconButton::playSound(int record)
{
    const Sound& s = sounds_[record];
    if (s.sound)
        ::PlaySound(s.sound, s.module, s.playFlags);
}

DWORD CIconButton::AttachDropDownMenu(UINT menuId, HWND owner, BOOL menuStyle, UINT toolbarId, int iconCx,
    int iconCy, COLORREF iconBackground, BOOL repaint)
{
    if (menu_.m_hMenu) {
        menu_.DestroyMenu();
        menuOwner_ = nullptr;
        menuShown_ = FALSE;
    }
    if (menuId) {
        BCMenu::SetMenuDrawMode(menuStyle);
        BCMenu::SetSelectDisableMode(menuStyle);
        if (!menu_.LoadMenu(menuId))
            return IB_LOAD_FAILED;
        if (toolbarId) {
            BCMenu::SetBitmapBackground(iconBackground);
            BCMenu::SetIconSize(iconCx, iconCy);
            if (!menu_.LoadToolbar(toolbarId)) {
                menu_.DestroyMenu();
                return IB_LOAD_FAILED;
            }
        }
        menuOwner_ = owner;
    }
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::SetMenuNotify(HWND window, UINT message, LPARAM value)
{
    menuNotify_ = MenuNotify { window, message, value };
    return IB_OK;
}

// ------------------------------------------------------------------ window set-up

void CIconButton::PreSubclassWindow()
{
    if (config_.readsStyle) {
        DWORD style = GetStyle();
        if (style & 0x0002)
            toggleMode_ = TRUE;
        if ((style & 0x1F) == BS_DEFPUSHBUTTON)
            isDefault_ = TRUE;
        ModifyStyle(0x1F, BS_OWNERDRAW, SWP_FRAMECHANGED);
    }
    CButton::PreSubclassWindow();
}

BOOL CIconButton::PreTranslateMessage(MSG* msg)
{
    EnsureToolTip();
    if (toolTip_.GetSafeHwnd())
        toolTip_.RelayEvent(msg);
    // A double click acts as two clicks.
    if (msg->message == WM_LBUTTONDBLCLK)
        msg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(msg);
}

// ------------------------------------------------------------------ messages

BOOL CIconButton::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (hoverCursor_) {
        ::SetCursor(hoverCursor_);
        return TRUE;
    }
    return CButton::OnSetCursor(wnd, hitTest, message);
}

void CIconButton::OnKillFocus(CWnd* newWnd)
{
    CButton::OnKillFocus(newWnd);
    CancelHover();
}

void CIconButton::OnMouseMove(UINT flags, CPoint point)
{
    CButton::OnMouseMove(flags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    CWnd* under = CWnd::WindowFromPoint(screen);

    // A drag that enters the button does not hover it.
    if ((flags & MK_LBUTTON) && !hovered_)
        return;
    if (!flat_)
        return;
    bool active = hoverWhenInactive_ || CWnd::GetActiveWindow() != nullptr;
    if (under && under->m_hWnd == m_hWnd && active) {
        if (hovered_)
            return;
        hovered_ = TRUE;
        Invalidate();
        playSound(0);
        TRACKMOUSEEVENT tme {};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        ::_TrackMouseEvent(&tme);
        return;
    }
    CancelHover();
}

void CIconButton::CancelHover()
{
    if (flat_ && hovered_) {
        hovered_ = FALSE;
        if (m_hWnd)
            Invalidate(TRUE);
    }
}

void CIconButton::OnSysColorChange()
{
    CButton::OnSysColorChange();
    dropBackgroundCache();
    ResetStateColors(TRUE);
}

BOOL CIconButton::OnClicked()
{
    SetFocus();
    playSound(1);
    if (toggleMode_) {
        checked_ = !checked_;
        Invalidate();
    } else if (menu_.m_hMenu) {
        CRect rect;
        GetWindowRect(&rect);
        menuShown_ = TRUE;
        Invalidate();
        UpdateWindow();
        CMenu* popup = menu_.GetSubMenu(0);
        if (popup) {
            if (menuNotify_.window)
                ::SendMessage(menuNotify_.window, menuNotify_.message, reinterpret_cast<WPARAM>(popup),
                    menuNotify_.value);
            CPoint at(rect.left, rect.bottom);
            if (config_.menuAtPointer)
                ::GetCursorPos(&at);
            UINT chosen = (UINT)popup->TrackPopupMenu(
                TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, this);
            menuShown_ = FALSE;
            Invalidate();
            if (chosen && menuOwner_)
                ::PostMessage(menuOwner_, WM_COMMAND, MAKEWPARAM(LOWORD(chosen), 0), 0);
        } else {
            menuShown_ = FALSE;
            Invalidate();
        }
    } else if (url_[0]) {
        ::ShellExecute(nullptr, "open", url_, nullptr, nullptr, SW_SHOWMAXIMIZED);
    }
    return FALSE;
}

void CIconButton::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CButton::OnActivate(state, other, minimized);
    if (state == WA_INACTIVE)
        CancelHover();
}

void CIconButton::OnEnable(BOOL enable)
{
    CButton::OnEnable(enable);
    if (!enable) {
        if (CWnd* parent = GetParent()) {
            CWnd* next = parent->GetNextDlgTabItem(this, FALSE);
            if (next && next->m_hWnd != m_hWnd)
                next->SetFocus();
            else
                parent->SetFocus();
        }
        CancelHover();
    }
}

void CIconButton::OnCancelMode()
{
    CButton::OnCancelMode();
    CancelHover();
}

UINT CIconButton::OnGetDlgCode()
{
    UINT code = CButton::OnGetDlgCode();
    code &= ~(UINT)(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    return code | (isDefault_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

HBRUSH CIconButton::CtlColor(CDC*, UINT)
{
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

LRESULT CIconButton::OnMenuChar(UINT ch, UINT flags, CMenu* menu)
{
    if (menu && BCMenu::IsMenu(menu->m_hMenu))
        return BCMenu::FindKeyboardShortcut(ch, flags, menu);
    return CButton::OnMenuChar(ch, flags, menu);
}

void CIconButton::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (mis && mis->CtlType == ODT_MENU && menu_.m_hMenu && BCMenu::IsMenu(menu_.m_hMenu)) {
        menu_.MeasureItem(mis);
        return;
    }
    CButton::OnMeasureItem(id, mis);
}

LRESULT CIconButton::OnSetStyle(WPARAM wParam, LPARAM lParam)
{
    UINT type = (UINT)wParam & 0x1F;
    if (type == BS_DEFPUSHBUTTON)
        isDefault_ = TRUE;
    else if (type == BS_PUSHBUTTON)
        isDefault_ = FALSE;
    // The button stays owner-drawn.
    return DefWindowProc(BM_SETSTYLE, (wParam & ~(WPARAM)0x14) | 0x0B, lParam);
}

LRESULT CIconButton::OnMouseLeaveMsg(WPARAM, LPARAM)
{
    CancelHover();
    return 0;
}

LRESULT CIconButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    SetToggleState(wParam == BST_CHECKED || wParam == BST_INDETERMINATE, TRUE);
    return 0;
}

LRESULT CIconButton::OnGetCheck(WPARAM, LPARAM)
{
    return checked_;
}

// ------------------------------------------------------------------ drawing

bool CIconButton::useInImage() const
{
    return toggleMode_ ? pressed_ != 0 : (pressed_ || hovered_);
}

void CIconButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
    if (toggleMode_)
        pressed_ = selected || checked_;
    else
        pressed_ = selected || (menu_.m_hMenu && menuShown_);
    focused_ = (dis->itemState & ODS_FOCUS) != 0;
    disabled_ = (dis->itemState & ODS_DISABLED) != 0;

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
    if (!flat_ && (focused_ || isDefault_)) {
        CBrush black(RGB(0, 0, 0));
        dc->FrameRect(&r, &black);
        r.DeflateRect(1, 1);
        *rect = r;
    }
    COLORREF bk;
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
        dc->LineTo(r.right - 1, r.top - 1);
        dc->SelectObject(&shadow);
        dc->MoveTo(r.left + 1, r.bottom - 2);
        dc->LineTo(r.right - 2, r.bottom - 2);
        dc->LineTo(r.right - 2, r.top);
        dc->SelectObject(old);
    } else if (hovered_ && drawBorder_) {
        dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    }
    return IB_OK;
}

void CIconButton::PlaceImage(
    BOOL hasCaption, RECT* item, RECT* caption, BOOL pressed, int w, int h, RECT* image) const
{
    CRect img = *item;
    auto centreH = [&] { img.left += (img.right - img.left - w) / 2; };
    auto centreV = [&] { img.top += (img.bottom - img.top - h) / 2; };
    switch (align_) {
    case 0:
        if (hasCaption) {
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
            CRect client(0, 0, item->right - item->left, item->bottom - item->top);
            if (m_hWnd)
                GetClientRect(&client);
            img.left = client.right - marginX_ - w;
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
    if (pressed && !toggleMode_)
        img.OffsetRect(pressShiftX_, pressShiftY_);
    *image = img;
}

void CIconButton::DrawIcon(CDC* dc, BOOL hasCaption, RECT* item, RECT* caption, BOOL pressed, BOOL disabled)
{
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
    HGDIOBJ oldImage = ::SelectObject(imageDC, chosen.image);
    HGDIOBJ oldMask = ::SelectObject(maskDC, chosen.mask);
    const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
    if (!disabled) {
        dc->BitBlt(image.left, image.top, chosen.width, chosen.height, &maskDC, 0, 0, SRCAND);
        dc->BitBlt(image.left, image.top, chosen.width, chosen.height, &imageDC, 0, 0, SRCPAINT);
    } else {
        CDC scratchDC;
        scratchDC.CreateCompatibleDC(dc);
        CBitmap scratch;
        scratch.CreateCompatibleBitmap(dc, chosen.width, chosen.height);
        CBitmap* oldScratch = scratchDC.SelectObject(&scratch);
        scratchDC.FillSolidRect(0, 0, chosen.width, chosen.height, RGB(255, 255, 255));
        scratchDC.SetBkColor(RGB(255, 255, 255));
        scratchDC.SetTextColor(RGB(0, 0, 0));
        scratchDC.BitBlt(0, 0, chosen.width, chosen.height, &maskDC, 0, 0, SRCAND);
        scratchDC.BitBlt(0, 0, chosen.width, chosen.height, &imageDC, 0, 0, SRCPAINT);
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
    dc->DrawText(text, -1, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    measured.OffsetRect((kept.Width() - measured.Width()) / 2 + kept.left - measured.left,
        (kept.Height() - measured.Height()) / 2 + kept.top - measured.top);
    dc->SetBkMode(TRANSPARENT);
    if (disabled) {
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
    if (!cacheDC_) {
        CWnd* parent = GetParent();
        if (!parent)
            return;
        CClientDC parentDC(parent);
        CRect place;
        GetWindowRect(&place);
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
