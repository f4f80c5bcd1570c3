// The icon button's images: icons and masked bitmaps, loaded or given, their sizes, and the
// gray and darker copies made from them.
#include "controls/IconButton.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/win/wintypes.h"

#include <algorithm>
#include <cstring>

namespace
{

// Width and height of an icon from its hot spot (icons have it in their centre).
bool iconSize(HICON icon, int* w, int* h)
{
    ICONINFO info {};
    // Both outputs are written only on success, so on false the caller's width and height keep the
    // values they had.
    if (!icon || !::GetIconInfo(icon, &info))
        return false;
    *w = (int)info.xHotspot * 2;
    *h = (int)info.yHotspot * 2;
    // GetIconInfo makes two new bitmaps that belong to the caller; without these deletes each size
    // query would leak them. The colour one is null for a black and white icon.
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
    // Detach takes the handle away from `b`, whose destructor would otherwise delete the bitmap on
    // return; the caller owns it from here.
    return static_cast<HBITMAP>(b.Detach());
}

HICON loadIcon(UINT id, int cx, int cy)
{
    // Loaded without LR_SHARED, so each call gives an icon of its own that freeImages may destroy.
    // With `cx` and `cy` zero the size stored in the resource is used.
    return static_cast<HICON>(
        ::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(id), IMAGE_ICON, cx, cy, 0));
}

COLORREF grayOf(COLORREF c)
{
    // The weights add up to 1, so the result stays within a byte; the fraction is cut off.
    // RGB(200, 100, 50) gives 59.8 + 58.7 + 5.7 = 124.2, so every channel becomes 124.
    int v = (int)(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c));
    return RGB(v, v, v);
}

// A copy of a bitmap with every pixel but the transparent ones changed by `shade`.
template <class Shade> HBITMAP shadedCopy(HBITMAP bitmap, int w, int h, COLORREF transparent, Shade shade)
{
    if (!bitmap || w <= 0 || h <= 0)
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    // Made from the screen's context, not a memory one: a new memory context holds a monochrome
    // bitmap, and a bitmap compatible with that would lose its colours.
    HBITMAP out = ::CreateCompatibleBitmap(screen, w, h);
    HDC src = ::CreateCompatibleDC(screen);
    HDC dst = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    // Any of the three may have failed on its own, so each is tested before it is released.
    if (!out || !src || !dst) {
        if (out)
            ::DeleteObject(out);
        if (src)
            ::DeleteDC(src);
        if (dst)
            ::DeleteDC(dst);
        return nullptr;
    }
    // A bitmap can be selected into one context at a time, so `bitmap` must not be selected
    // elsewhere during the call. Both are deselected at the end, which leaves them free to be used
    // or deleted.
    HGDIOBJ oldSrc = ::SelectObject(src, bitmap);
    HGDIOBJ oldDst = ::SelectObject(dst, out);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The match is exact: a pixel one step away from `transparent` is shaded. Matching
            // pixels are copied as they are, so the same colour still marks them when a mask is
            // made from the copy.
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
    // A black and white icon has no colour bitmap; it skips this block and the result stays null.
    // The bitmap is queried for its planes and depth so that the copy gets the same format.
    if (info.hbmColor && ::GetObject(info.hbmColor, sizeof bm, &bm) && w > 0 && h > 0) {
        HBITMAP color = ::CreateBitmap(w, h, bm.bmPlanes, bm.bmBitsPixel, nullptr);
        HDC src = ::CreateCompatibleDC(nullptr);
        HDC dst = ::CreateCompatibleDC(nullptr);
        if (color && src && dst) {
            HGDIOBJ oldSrc = ::SelectObject(src, info.hbmColor);
            HGDIOBJ oldDst = ::SelectObject(dst, color);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Black is left alone because the see-through part of an icon is black in its
                    // colour bitmap; any other value there would be mixed into the background when
                    // the icon is drawn.
                    COLORREF c = ::GetPixel(src, x, y);
                    ::SetPixel(dst, x, y, c == 0 ? c : shade(c));
                }
            ::SelectObject(src, oldSrc);
            ::SelectObject(dst, oldDst);
            ICONINFO made {};
            made.fIcon = TRUE;
            // CreateIconIndirect copies both bitmaps, so the source's mask can be lent to it, and
            // everything made here is still deleted below. The new icon belongs to the caller.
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

// Releases every image the button owns and empties the entries, so a second call finds only nulls
// and destroys nothing twice. The setters rely on this: they call it at the start and again when
// they fail.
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
    // The new icons are loaded before the present ones are given up in SetIconHandles. A zero
    // `inId` gives a null handle, which leaves the button without icons.
    HICON in = inId ? loadIcon(inId, inCx, inCy) : nullptr;
    if (inId && !in) {
        freeImages();
        repaintIf(TRUE);
        return IB_LOAD_FAILED;
    }
    HICON out = nullptr;
    // These two values are not resource ids. They travel on as if they were handles, and
    // SetIconHandles replaces them with a copy made from `in`.
    if (outId == kGrayImage || outId == kDarkerImage)
        out = reinterpret_cast<HICON>((intptr_t)outId);
    else if (outId != 0) {
        out = loadIcon((UINT)outId, outCx, outCy);
        // `in` is not stored in icons_ yet, so freeImages would miss it and it is destroyed
        // separately.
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

// Differs from the two-argument SetIcons in one point: kDarkerImage is passed on and yields a
// darker copy.
DWORD CIconButton::SetIconPair(UINT inId, int outId)
{
    return SetIcons(inId, 0, 0, outId, 0, 0);
}

// Takes ownership of both handles; freeImages destroys them later. The present icons go first, so
// a handle the button already holds must not be passed in again.
DWORD CIconButton::SetIconHandles(HICON in, HICON out)
{
    freeImages();
    if (in) {
        icons_[0].handle = in;
        if (!iconSize(in, &icons_[0].width, &icons_[0].height)) {
            // Cleared before the icon is destroyed, so that the freeImages below does not destroy
            // it a second time.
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
            // Stored before its size is asked for, so a failure needs only freeImages to release
            // both icons.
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

// Takes ownership of the bitmaps as SetIconHandles does of icons, and also alters them: making a
// mask turns their transparent pixels black.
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
            // The copy kept the transparent pixels of `in`, so its mask needs that colour and the
            // caller's `outTransparent` is dropped.
            outTransparent = inTransparent;
        }
        b.mask = CreateMaskBitmap(in, b.width, b.height, inTransparent);
        if (!b.mask) {
            // A copy made above is not in bitmaps_ yet, so freeImages cannot reach it.
            if (generated && out)
                ::DeleteObject(out);
            freeImages();
            return IB_MASK_FAILED;
        }
        // A gray or darker copy that could not be made is null here: the button keeps its first
        // bitmap and the call succeeds, whereas SetIconHandles fails in that case.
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
    // Icons win over bitmaps, and only the first image of either counts; the second may have
    // another size.
    if (icons_[0].handle) {
        w = icons_[0].width;
        h = icons_[0].height;
    } else if (bitmaps_[0].image) {
        w = bitmaps_[0].width;
        h = bitmaps_[0].height;
    } else {
        return FALSE;
    }
    // The margins are cleared even before the window exists; only the resize needs one.
    // SWP_NOREDRAW means that nothing is repainted by this call.
    marginX_ = marginY_ = 0;
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    return TRUE;
}

COLORREF CIconButton::DimColor(COLORREF color, double factor)
{
    // Written as a negated range so that a NaN factor also returns the colour unchanged, like
    // zero, negative values and those above 1.
    if (!(factor > 0.0 && factor <= 1.0))
        return color;
    // `factor` is the share taken away, not the share kept: 0.25 turns 200 into 150 and 255 into
    // 191, and 1.0 gives black.
    auto dim = [factor](int c) { return (int)(c - c * factor); };
    return RGB(dim(GetRValue(color)), dim(GetGValue(color)), dim(GetBValue(color)));
}

HBITMAP CIconButton::CreateMaskBitmap(HBITMAP bitmap, int w, int h, COLORREF transparent)
{
    if (!bitmap || w <= 0 || h <= 0)
        return nullptr;
    // One bit per pixel, because copying colour to monochrome sets the bits where the source
    // equals its background colour. Copied back with white text on a black background, clear bits
    // AND with white and keep the pixel, set bits AND with black and erase it.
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
    // The caller owns the mask and must keep it together with `bitmap`, whose transparent pixels
    // are now black.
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
    // Takes a quarter off each channel; null comes back for a black and white icon, as from
    // MakeGrayIcon.
    return shadedIcon(icon, [](COLORREF c) { return DimColor(c, 0.25); });
}
