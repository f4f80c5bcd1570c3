// Mapping modes of a metafile context, worked out on its reference device as a device context
// does on its own device.
#include "platform/mfc/gdi/metafile/MapState.h"

#include <cmath>
#include <cstdlib>

namespace metafile
{

namespace
{

// Works in doubles, so a large product cannot overflow an integer before the division. The result
// is rounded to nearest and held to plus or minus 2147483647; a denominator of zero or less gives
// 0.
LONG roundedRatio(int64_t v, int64_t num, int64_t den)
{
    if (den <= 0)
        return 0;
    const double r = std::round(double(v) * double(num) / double(den));
    return LONG(std::fmax(-2147483647.0, std::fmin(2147483647.0, r)));
}

LONG clampLong(int64_t v)
{
    return LONG(std::max<int64_t>(-2147483647, std::min<int64_t>(2147483647, v)));
}

} // namespace

// The four fields are taken together or not at all: one value of zero or less leaves the default
// pair of sizes, so both sizes stay positive for the divisions that use them.
RefDevice RefDevice::of(const ENHMETAHEADER& h)
{
    RefDevice r;
    if (h.szlDevice.cx > 0 && h.szlDevice.cy > 0 && h.szlMillimeters.cx > 0 && h.szlMillimeters.cy > 0) {
        r.pixels = h.szlDevice;
        r.millimetres = h.szlMillimeters;
    }
    return r;
}

RefDevice RefDevice::of(HDC hdc)
{
    // A null context is replaced by an information context for the screen, which is deleted before
    // returning; a context passed in stays the caller's.
    HDC screen = hdc ? nullptr : CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = hdc ? hdc : screen;
    RefDevice r;
    SIZE px { GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES) };
    SIZE mm { GetDeviceCaps(dc, HORZSIZE), GetDeviceCaps(dc, VERTSIZE) };
    if (px.cx > 0 && px.cy > 0 && mm.cx > 0 && mm.cy > 0) {
        r.pixels = px;
        r.millimetres = mm;
    }
    if (screen)
        DeleteDC(screen);
    return r;
}

// On the default device, 27100 hundredths of a millimetre give 27100 * 1024 / (271 * 100) = 1024
// pixels.
LONG RefDevice::toPixelsX(int64_t v) const
{
    return roundedRatio(v, pixels.cx, int64_t(millimetres.cx) * 100);
}

LONG RefDevice::toPixelsY(int64_t v) const
{
    return roundedRatio(v, pixels.cy, int64_t(millimetres.cy) * 100);
}

bool MapState::setMode(int m, const RefDevice& ref)
{
    // Logical units per millimetre of each fixed mode, as a fraction.
    int64_t num = 0, den = 1;
    switch (m) {
    case MM_TEXT:
        windowExt = viewportExt = SIZE { 1, 1 };
        mode = m;
        return true;
    // Extents are left as the previous mode set them, until extent records change them.
    case MM_ANISOTROPIC:
        mode = m;
        return true;
    case MM_LOMETRIC:
    case MM_ISOTROPIC:
        num = 10;
        break;
    case MM_HIMETRIC:
        num = 100;
        break;
    case MM_LOENGLISH:
        num = 1000;
        den = 254;
        break;
    case MM_HIENGLISH:
        num = 10000;
        den = 254;
        break;
    case MM_TWIPS:
        num = 14400;
        den = 254;
        break;
    default:
        return false;
    }
    // The window is the device's size in logical units. MM_LOMETRIC on 271 x 203 mm gives 2710 x
    // 2030. The minimum of 1 keeps the scale's divisor from being zero.
    windowExt.cx = std::max<LONG>(1, roundedRatio(ref.millimetres.cx, num, den));
    windowExt.cy = std::max<LONG>(1, roundedRatio(ref.millimetres.cy, num, den));
    // The negative height makes y grow upwards.
    viewportExt = SIZE { ref.pixels.cx, -ref.pixels.cy };
    mode = m;
    return true;
}

bool MapState::setExtent(SIZE& extent, SIZE e, const RefDevice& ref)
{
    if ((mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) || e.cx == 0 || e.cy == 0)
        return false;
    // `extent` refers to this object's own window or viewport extent, so the new value must be
    // stored before the isotropic correction reads both.
    extent = e;
    fixIsotropic(ref);
    return true;
}

bool MapState::scaleExtent(SIZE& extent, LONG xNum, LONG xDenom, LONG yNum, LONG yDenom, const RefDevice& ref)
{
    if (xDenom == 0 || yDenom == 0)
        return false;
    // Products are formed in 64 bits and the quotient truncates. Scaling an extent of 1 by 1/2
    // gives 0, which setExtent refuses, leaving the old extent.
    return setExtent(extent,
        SIZE { clampLong(int64_t(extent.cx) * xNum / xDenom), clampLong(int64_t(extent.cy) * yNum / yDenom) },
        ref);
}

// Isotropic mapping keeps one unit equally long on both axes: the longer viewport side is
// shortened, its sign kept.
void MapState::fixIsotropic(const RefDevice& ref)
{
    if (mode != MM_ISOTROPIC)
        return;
    // These are the millimetres one logical unit covers on each axis. With a window of 100 x 100
    // and a viewport of 1024 x -768 on the default device they are 2.71 and 2.03, so the width
    // becomes round(1024 * 2.03 / 2.71) = 767.
    const double xdim = std::fabs(double(viewportExt.cx) * ref.millimetres.cx / ref.pixels.cx / windowExt.cx);
    const double ydim = std::fabs(double(viewportExt.cy) * ref.millimetres.cy / ref.pixels.cy / windowExt.cy);
    if (xdim == ydim || xdim == 0 || ydim == 0)
        return;
    SIZE& e = viewportExt;
    LONG& side = xdim > ydim ? e.cx : e.cy;
    const double v = std::round(side * (xdim > ydim ? ydim / xdim : xdim / ydim));
    // A side that rounds to zero becomes 1 with its old sign, so the scale neither vanishes nor
    // flips.
    side = v != 0 ? LONG(v) : (side < 0 ? -1 : 1);
}

} // namespace metafile
