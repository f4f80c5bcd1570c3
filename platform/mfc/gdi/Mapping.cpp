// Device metrics of the screen and the coordinate mapping of device contexts.
#include "platform/mfc/gdi/internal/Objects.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace gdi
{

namespace
{
// Supplies the screen's size and density and converts between logical and device coordinates.
// Overrides set through mfc_internal live in two globals guarded by one mutex; values not given
// are filled in from the Qt screen or from defaults. A map mode turns the device metrics into
// window and viewport extents stored in the DC state, and each conversion works from these extents
// and the two origins. Extents act as divisors, so the code that sets them keeps them away from
// zero. The Win32 calls at the end resolve the handle and then read or change that same state.
std::mutex& metricsMutex()
{
    static std::mutex m;
    return m;
}
bool gMetricsSet = false;
mfc_internal::ScreenMetrics gMetrics;
} // namespace

// Records whether the physical size was set explicitly before asking for the completed metrics,
// because afterwards a derived size looks the same as a given one.
Metrics screenMetrics()
{
    bool sizeGivenX = false, sizeGivenY = false;
    {
        // The lock ends with this block: mfc_internal::screenMetrics takes the same mutex, which
        // is not recursive, and would deadlock if it were still held.
        std::lock_guard<std::mutex> lock(metricsMutex());
        sizeGivenX = gMetricsSet && gMetrics.widthMm > 0;
        sizeGivenY = gMetricsSet && gMetrics.heightMm > 0;
    }
    mfc_internal::ScreenMetrics m = mfc_internal::screenMetrics();
    Metrics out;
    out.horzRes = m.widthPixels;
    out.vertRes = m.heightPixels;
    out.horzSizeMm = m.widthMm;
    out.vertSizeMm = m.heightMm;
    // A screen whose size comes from its pixels per inch is mapped at exactly that density
    // (whole millimetres would scale the two axes apart, and a circle would come out oval).
    if (!sizeGivenX)
        out.horzSizeUm = int(std::lround(m.widthPixels * 25400.0 / m.pixelsPerInchX));
    // At 96 pixels per inch, 1024x768 pixels give 270933 by 203200 micrometres, where whole
    // millimetres would give 271 by 203.
    if (!sizeGivenY)
        out.vertSizeUm = int(std::lround(m.heightPixels * 25400.0 / m.pixelsPerInchY));
    out.logPixelsX = m.pixelsPerInchX;
    out.logPixelsY = m.pixelsPerInchY;
    out.bitsPixel = 32;
    out.technology = DT_RASDISPLAY;
    out.rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT
        | RC_STRETCHDIB;
    return out;
}

// ---------------------------------------------------------------- mapping

int64_t mulDiv(int64_t a, int64_t b, int64_t c)
{
    // A zero divisor yields 0 rather than a trap.
    if (c == 0)
        return 0;
    int64_t n = a * b;
    int64_t q = n / c, r = n % c;
    // Rounds halves away from zero: 7/2 gives 4 and -7/2 gives -4. The sign comes from the
    // operands because the quotient may already be 0, as for -1/2. The product has to fit 64 bits.
    if (2 * std::llabs(r) >= std::llabs(c))
        q += ((n < 0) != (c < 0)) ? -1 : 1;
    return q;
}

// Subtracts the window origin, scales, then adds the viewport origin. With MM_LOMETRIC on a
// 1024-pixel screen at 96 per inch the extents are 2709 to 1024, so x = 254, one inch, lands on
// pixel 96.
QPoint toDevice(const Dc* dc, int x, int y)
{
    const DcState& s = dc->st;
    return QPoint(int(mulDiv(int64_t(x) - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x),
        int(mulDiv(int64_t(y) - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y));
}

// Runs the steps of toDevice backwards. Both round, so a round trip may not return the same point:
// in that MM_LOMETRIC example x = 1 maps to pixel 0 and back to 0.
QPoint toLogical(const Dc* dc, int x, int y)
{
    const DcState& s = dc->st;
    return QPoint(int(mulDiv(int64_t(x) - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x),
        int(mulDiv(int64_t(y) - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y));
}

// Converts a length, not a position: origins play no part, and absolute extents let the length
// keep its own sign under a mirrored axis.
int scaleX(const Dc* dc, int lx)
{
    return int(mulDiv(lx, std::abs(dc->st.viewportExt.cx), std::abs(dc->st.windowExt.cx)));
}
int scaleY(const Dc* dc, int ly)
{
    return int(mulDiv(ly, std::abs(dc->st.viewportExt.cy), std::abs(dc->st.windowExt.cy)));
}
int unscaleX(const Dc* dc, int dx)
{
    return int(mulDiv(dx, std::abs(dc->st.windowExt.cx), std::abs(dc->st.viewportExt.cx)));
}
int unscaleY(const Dc* dc, int dy)
{
    return int(mulDiv(dy, std::abs(dc->st.windowExt.cy), std::abs(dc->st.viewportExt.cy)));
}

// The signed, unrounded factor; negative means the axis is mirrored.
double factorX(const Dc* dc)
{
    return double(dc->st.viewportExt.cx) / dc->st.windowExt.cx;
}
double factorY(const Dc* dc)
{
    return double(dc->st.viewportExt.cy) / dc->st.windowExt.cy;
}
// True when exactly one axis is mirrored, as in the fixed metric modes. Mirroring both is a half
// turn and keeps the direction of rotation.
bool flipsOrientation(const Dc* dc)
{
    return (factorX(dc) < 0) != (factorY(dc) < 0);
}

QRect deviceRect(const Dc* dc, int l, int t, int r, int b)
{
    QPoint a = toDevice(dc, l, t), c = toDevice(dc, r, b);
    // Sorting the corners gives a normal rectangle under mirrored axes too.
    int x0 = std::min(a.x(), c.x()), x1 = std::max(a.x(), c.x());
    int y0 = std::min(a.y(), c.y()), y1 = std::max(a.y(), c.y());
    // The far edges are exclusive, while this QRect constructor takes inclusive corners, hence the
    // - 1: 0 to 10 in MM_TEXT covers pixels 0 to 9. Equal edges give an empty rectangle.
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

void setMapModeExtents(Dc* dc, int mode)
{
    DcState& s = dc->st;
    const Metrics& m = dc->metrics;
    // Window extents per millimetre of the device, times the device size.
    auto fixed = [&](int64_t unitsPerMmNum, int64_t unitsPerMmDen) {
        // The finer micrometre size is used when present, else the whole millimetres.
        const int64_t wUm = m.horzSizeUm > 0 ? m.horzSizeUm : int64_t(m.horzSizeMm) * 1000;
        const int64_t hUm = m.vertSizeUm > 0 ? m.vertSizeUm : int64_t(m.vertSizeMm) * 1000;
        s.windowExt.cx = LONG(mulDiv(wUm, unitsPerMmNum, unitsPerMmDen * 1000));
        s.windowExt.cy = LONG(mulDiv(hUm, unitsPerMmNum, unitsPerMmDen * 1000));
        s.viewportExt.cx = m.horzRes;
        // The negative height makes y grow upwards in these modes.
        s.viewportExt.cy = -m.vertRes;
        if (s.windowExt.cx == 0)
            s.windowExt.cx = 1;
        if (s.windowExt.cy == 0)
            s.windowExt.cy = 1;
        if (s.viewportExt.cx == 0)
            s.viewportExt.cx = 1;
        if (s.viewportExt.cy == 0)
            s.viewportExt.cy = -1;
    };
    switch (mode) {
    case MM_TEXT:
        s.windowExt = { 1, 1 };
        s.viewportExt = { 1, 1 };
        break;
    case MM_LOMETRIC:
    case MM_ISOTROPIC:
        // Ten units per millimetre; MM_ISOTROPIC starts from this too, until extents are set.
        fixed(10, 1);
        break;
    case MM_HIMETRIC:
        fixed(100, 1);
        break;
    case MM_LOENGLISH:
        // An inch is 25.4 mm, so 100 units per inch is 1000/254 per millimetre; the two modes
        // below follow the same pattern.
        fixed(1000, 254);
        break;
    case MM_HIENGLISH:
        fixed(10000, 254);
        break;
    case MM_TWIPS:
        // 1440 units per inch: 1024 pixels at 96 per inch span 15360 units, 15 per pixel.
        fixed(14400, 254);
        break;
    case MM_ANISOTROPIC:
        break; // keeps the extents it had
    }
    s.mapMode = mode;
}

} // namespace gdi

namespace mfc_internal
{

// Fields that are zero or negative count as not given and are filled in on each read.
void setScreenMetrics(const ScreenMetrics& m)
{
    std::lock_guard<std::mutex> lock(gdi::metricsMutex());
    gdi::gMetrics = m;
    gdi::gMetricsSet = true;
}

void resetScreenMetrics()
{
    std::lock_guard<std::mutex> lock(gdi::metricsMutex());
    // The stored values stay but are ignored while the flag is off.
    gdi::gMetricsSet = false;
}

ScreenMetrics screenMetrics()
{
    ScreenMetrics m;
    {
        std::lock_guard<std::mutex> lock(gdi::metricsMutex());
        if (gdi::gMetricsSet)
            m = gdi::gMetrics;
    }
    // Width and height are replaced together, even if only one is missing.
    if (m.widthPixels <= 0 || m.heightPixels <= 0) {
        m.widthPixels = 1024;
        m.heightPixels = 768;
        // The primary screen is asked for only when a GUI application exists; otherwise the
        // default size stands.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                QSize sz = screen->geometry().size();
                if (sz.width() > 0 && sz.height() > 0) {
                    m.widthPixels = sz.width();
                    m.heightPixels = sz.height();
                }
            }
        }
    }
    if (m.pixelsPerInchX <= 0)
        m.pixelsPerInchX = 96;
    if (m.pixelsPerInchY <= 0)
        m.pixelsPerInchY = 96;
    // Has to follow the density defaults above, since it divides by them: 1024 pixels at 96 give
    // 271 mm.
    if (m.widthMm <= 0)
        m.widthMm = int(gdi::mulDiv(m.widthPixels, 254, int64_t(m.pixelsPerInchX) * 10));
    if (m.heightMm <= 0)
        m.heightMm = int(gdi::mulDiv(m.heightPixels, 254, int64_t(m.pixelsPerInchY) * 10));
    return m;
}

} // namespace mfc_internal

// ---------------------------------------------------------------- Win32 mapping functions

using namespace gdi;

namespace
{

// The ratio of a viewport extent to its window extent, in millimetres per logical unit.
void fixIsotropic(Dc* dc)
{
    DcState& s = dc->st;
    if (s.mapMode != MM_ISOTROPIC)
        return;
    const Metrics& m = dc->metrics;
    const double wMm = m.horzSizeUm > 0 ? m.horzSizeUm / 1000.0 : m.horzSizeMm;
    const double hMm = m.vertSizeUm > 0 ? m.vertSizeUm / 1000.0 : m.vertSizeMm;
    // Millimetres covered by one logical unit on each axis, ignoring direction.
    double xdim = std::fabs(double(s.viewportExt.cx) * wMm / std::max(1, m.horzRes) / s.windowExt.cx);
    double ydim = std::fabs(double(s.viewportExt.cy) * hMm / std::max(1, m.vertRes) / s.windowExt.cy);
    if (xdim == ydim || xdim == 0 || ydim == 0)
        return;
    // The axis with the larger unit is shrunk, so the drawing stays inside the requested viewport.
    // With square pixels, window 100x100 and viewport 200x100, cx becomes 200 * 0.5 = 100. The
    // sign is kept, and a result of 0 becomes 1 or -1.
    if (xdim > ydim) {
        long v = std::lround(s.viewportExt.cx * (ydim / xdim));
        s.viewportExt.cx = LONG(v ? v : (s.viewportExt.cx < 0 ? -1 : 1));
    } else {
        long v = std::lround(s.viewportExt.cy * (xdim / ydim));
        s.viewportExt.cy = LONG(v ? v : (s.viewportExt.cy < 0 ? -1 : 1));
    }
}

} // namespace

namespace gdi
{

// The member pointer selects which origin is changed, so the set and offset calls for both origins
// share this code. The previous value is stored before the change.
BOOL setDcPoint(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old, bool offset)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    POINT& p = dc->st.*field;
    if (old)
        *old = p;
    if (offset) {
        p.x += x;
        p.y += y;
    } else {
        p = POINT { x, y };
    }
    return TRUE;
}

BOOL getDcPoint(HDC hdc, POINT DcState::*field, LPPOINT out)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->st.*field;
    return TRUE;
}

} // namespace gdi

int SetMapMode(HDC hdc, int mode)
{
    Dc* dc = dcOf(hdc);
    // Relies on the modes being consecutive numbers. No valid mode is 0, so 0 marks failure.
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    int prev = dc->st.mapMode;
    setMapModeExtents(dc, mode);
    return prev;
}
int GetMapMode(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->st.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return setDcPoint(hdc, &DcState::windowOrg, x, y, old, false);
}
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return setDcPoint(hdc, &DcState::windowOrg, x, y, old, true);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT out)
{
    return getDcPoint(hdc, &DcState::windowOrg, out);
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return setDcPoint(hdc, &DcState::viewportOrg, x, y, old, false);
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return setDcPoint(hdc, &DcState::viewportOrg, x, y, old, true);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT out)
{
    return getDcPoint(hdc, &DcState::viewportOrg, out);
}

static BOOL setExtent(HDC hdc, bool window, int x, int y, LPSIZE old)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    SIZE& e = window ? dc->st.windowExt : dc->st.viewportExt;
    // The old extent is reported before the checks, so it is filled in even when the call changes
    // nothing.
    if (old)
        *old = e;
    if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC)
        return TRUE; // fixed modes ignore extents
    // Zero would end up as a divisor in the mapping, so it is refused and the extent stays.
    if (x == 0 || y == 0)
        return FALSE;
    e = SIZE { x, y };
    // In MM_ISOTROPIC a new window extent can therefore change the viewport extent as well.
    fixIsotropic(dc);
    return TRUE;
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old)
{
    return setExtent(hdc, true, x, y, old);
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old)
{
    return setExtent(hdc, false, x, y, old);
}
BOOL GetWindowExtEx(HDC hdc, LPSIZE out)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->st.windowExt;
    return TRUE;
}
BOOL GetViewportExtEx(HDC hdc, LPSIZE out)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->st.viewportExt;
    return TRUE;
}

static BOOL scaleExtent(HDC hdc, bool window, int xNum, int xDenom, int yNum, int yDenom, LPSIZE old)
{
    Dc* dc = dcOf(hdc);
    if (!dc || xDenom == 0 || yDenom == 0)
        return FALSE;
    SIZE e = window ? dc->st.windowExt : dc->st.viewportExt;
    if (old)
        *old = e;
    if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC)
        return TRUE;
    // Multiplies in 64 bits before dividing, and truncates: 100 * 1 / 3 gives 33. A result of 0 is
    // refused by setExtent. The old value has been reported already, hence the nullptr.
    return setExtent(
        hdc, window, int(int64_t(e.cx) * xNum / xDenom), int(int64_t(e.cy) * yNum / yDenom), nullptr);
}

BOOL ScaleViewportExtEx(HDC hdc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE old)
{
    return scaleExtent(hdc, false, xNum, xDenom, yNum, yDenom, old);
}
BOOL ScaleWindowExtEx(HDC hdc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE old)
{
    return scaleExtent(hdc, true, xNum, xDenom, yNum, yDenom, old);
}

BOOL LPtoDP(HDC hdc, LPPOINT pts, int count)
{
    Dc* dc = dcOf(hdc);
    // A null array is accepted when there is nothing to convert.
    if (!dc || (!pts && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        QPoint p = toDevice(dc, pts[i].x, pts[i].y);
        pts[i] = POINT { p.x(), p.y() };
    }
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int count)
{
    Dc* dc = dcOf(hdc);
    if (!dc || (!pts && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        QPoint p = toLogical(dc, pts[i].x, pts[i].y);
        pts[i] = POINT { p.x(), p.y() };
    }
    return TRUE;
}
