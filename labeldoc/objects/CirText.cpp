/*
 * Places, draws, outlines and hit-tests one line of text on a circle, either as separately turned
 * characters or as one turned line. Radius, angle, span and corners are brought into line with
 * where the box centre lies each time a ZoomedGeometry is built. That calculation needs
 * m_sizeText, which Draw and GetTextExtent measure, so a size must exist before the geometry means
 * anything. For circular text Draw also builds m_rgnHit, which HitTest and IntersectsRect then
 * just read. Coordinates stay y up until toDevice converts them to pixels.
 */
#include "labeldoc/objects/CirText.h"

#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/ArchiveFields.h"
#include "labeldoc/objects/Numbers.h"
#include "labeldoc/objects/QuadGeometry.h"
#include "labeldoc/objects/TextFont.h"
#include "labeldoc/objects/TrackFieldSource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

IMPLEMENT_SERIAL(CCirText, CBaseObject, 0)

namespace
{
// Both factors come from pi taken as 3.1415926, the value UpdateGeometry also uses for the span,
// so turning degrees into radians and back agrees.
const double kRadiansPerDegree = 0.017453292222222222;
const double kDegreesPerRadian = 57.295780490442965;

// Zoom 1 while the surface prints, for one call.
class PrintZoom
{
public:
    explicit PrintZoom(CDC* dc)
        : saved_(g_fZoom)
    {
        // A null dc leaves the zoom alone; the destructor puts the old value back in either case.
        if (dc && dc->IsPrinting())
            g_fZoom = 1.0f;
    }
    ~PrintZoom() { g_fZoom = saved_; }

private:
    float saved_;
};

// Empty text measures 0 x 0 without asking dc, and that zero width is what makes ArcLaidOut refuse
// it.
SIZE measure(CDC* dc, const std::string& s)
{
    return s.empty() ? SIZE { 0, 0 } : SIZE(dc->GetTextExtent(s.c_str(), int(s.size())));
}
} // namespace

// Build it after m_sizeText is measured at the same zoom, since UpdateGeometry combines that size
// with the zoomed origin. The destructor restores m_ptCentre alone: m_ptZoomed, m_dAngle, m_dSpan
// and the corners keep their new values, and BoxCentre is used after the guard has gone. With zoom
// false m_ptZoomed is not refreshed.
class CCirText::ZoomedGeometry
{
public:
    explicit ZoomedGeometry(CCirText& text, bool zoom = true)
        : text_(text)
        , centre_(text.m_ptCentre)
    {
        if (zoom) {
            text.m_ptZoomed = POINT { Zoomed(text.m_x), Zoomed(text.m_y) };
            text.m_ptCentre = POINT { Zoomed(centre_.x), Zoomed(centre_.y) };
        }
        text.UpdateGeometry();
    }
    ~ZoomedGeometry() { text_.m_ptCentre = centre_; }

private:
    CCirText& text_;
    POINT centre_;
};

void Rotate(double x, double y, double phi, double& outX, double& outY)
{
    const double r = phi * kRadiansPerDegree;
    outX = x * std::cos(r) - y * std::sin(r);
    outY = x * std::sin(r) + y * std::cos(r);
}

std::vector<std::string> SplitCharacters(const CString& text)
{
    std::vector<std::string> chars;
    const char* s = text;
    const size_t n = size_t(text.GetLength());
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so 61 C3 A9 splits into a
        // one-byte and a two-byte string. A string takes at least one byte, which keeps the loop
        // moving on malformed text.
        while (j < n && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80)
            ++j;
        chars.emplace_back(s + i, j - i);
        i = j;
    }
    return chars;
}

CCirText::CCirText()
{
    memset(&m_lf, 0, sizeof m_lf);
    ResetHitRegion();
}

CCirText::CCirText(POINT centre, double radius, double angle, COLORREF colour, const CString& text,
    BOOL circular, BOOL inverse)
    : m_crColor(colour)
    , m_strText(text)
    , m_ptCentre(centre)
    , m_bCircular(circular)
    , m_bInverse(inverse)
    , m_lf(DefaultTextFont())
{
    ResetHitRegion();
    // SetRadiusAngle centres the box with m_sizeText, so a provisional size stands in until the
    // text is measured.
    m_sizeText = SIZE { Zoomed(5363), Zoomed(1000) };
    SetRadiusAngle(radius, angle);
}

void CCirText::ResetHitRegion()
{
    // A CRgn holds one handle, so the old region goes first. An empty region is created rather
    // than none because CombineRgn in PlaceCharacter needs an existing one to add to.
    m_rgnHit.DeleteObject();
    m_rgnHit.CreateRectRgn(0, 0, 0, 0);
}

// Fields are read in the order they were written. Neither m_sizeText nor m_rgnHit is stored, so a
// circular text loaded into a new object is hit nowhere until it has been drawn.
void CCirText::Serialize(CArchive& ar)
{
    CBaseObject::Serialize(ar);
    if (ar.IsStoring()) {
        WriteText(ar, m_strText);
        ar << LONG(m_bCircular) << LONG(m_bInverse) << DWORD(m_crColor) << LONG(m_ptCentre.x)
           << LONG(m_ptCentre.y) << m_dRadius << m_dAngle;
        WriteLogFont(ar, m_lf);
        return;
    }
    ReadText(ar, m_strText);
    m_bCircular = ReadFlag(ar);
    m_bInverse = ReadFlag(ar);
    DWORD colour;
    ar >> colour;
    m_crColor = colour;
    m_ptCentre.x = ReadCoordinate(ar);
    m_ptCentre.y = ReadCoordinate(ar);
    m_dRadius = ReadFiniteDouble(ar, kMaxRadius);
    m_dAngle = ReadFiniteDouble(ar, kMaxAngle);
    ReadLogFont(ar, m_lf);
}

void CCirText::SetRadiusAngle(double radius, double angle)
{
    // A NaN or infinity would survive the clamp or spoil the position, so the object is left
    // unchanged.
    if (!std::isfinite(radius) || !std::isfinite(angle))
        return;
    radius = std::clamp(radius, -kMaxRadius, kMaxRadius);
    angle = std::clamp(angle, -kMaxAngle, kMaxAngle);
    m_dRadius = radius;
    m_dRadiusZoomed = radius * g_fZoom;
    const double a = angle * -kRadiansPerDegree;
    // m_sizeText is zoomed while the centre and radius are not, hence the division by the zoom. At
    // zoom 1, with centre (5000, 5000), radius 2000, angle 90 and a 1000 x 200 text, the box
    // centre is (3000, 5000) and the origin, its top-left corner, is (2500, 5100).
    const int x = TruncToInt(radius * std::sin(a) + m_ptCentre.x - (m_sizeText.cx * 0.5) / g_fZoom);
    const int y = TruncToInt(radius * std::cos(a) + (m_sizeText.cy * 0.5) / g_fZoom + m_ptCentre.y);
    SetPosition(x, y);
    // The position above used the exact angle. An angle of 30.2 is kept as 31, and UpdateGeometry
    // accepts that because it differs from the real one by less than a degree.
    m_dAngle = std::ceil(angle);
    m_dRadius = double(float(radius));
}

void CCirText::UpdateGeometry()
{
    const double w = m_sizeText.cx, h = m_sizeText.cy;
    // The vector from the circle's centre to the box's centre; half the height is subtracted
    // because the origin is the top edge and y points up.
    const double dx = m_ptZoomed.x + w * 0.5 - m_ptCentre.x;
    const double dy = m_ptZoomed.y - h * 0.5 - m_ptCentre.y;
    m_dRadiusZoomed = m_dRadius * g_fZoom;
    const double d = std::sqrt(dx * dx + dy * dy);
    m_dCentreDistance = d;
    // The stored radius wins while it is within one unit of the measured distance, so rounding the
    // box to whole units does not make the arc jitter: 1000 stays for 1000.6 but gives way to
    // 1002. The angle below follows the same rule in degrees.
    if (std::llabs(TruncToInt(d - m_dRadiusZoomed)) >= 1)
        m_dRadiusZoomed = d;
    // On the centre the text covers no angle: nothing is laid out on the arc then.
    m_dSpan = d >= 1 ? w * 180 / (d * 3.1415926) : 0;
    // Zero is straight above the centre and positive is counter-clockwise: a box to the left has
    // dx negative and dy 0, which gives 90.
    double t = -std::atan2(dx, dy) * kDegreesPerRadian;
    if (std::llabs(TruncToInt(t - m_dAngle)) >= 1)
        m_dAngle = t;
    // The half turn affects the corners alone. m_dAngle is already settled without it, and Draw
    // adds the same 180 for the font.
    if (m_bInverse && !m_bCircular)
        t += 180;
    const double cx[4] = { -w / 2, w / 2, w / 2, -w / 2 }, cy[4] = { -h / 2, -h / 2, h / 2, h / 2 };
    for (int i = 0; i < 4; ++i)
        Rotate(cx[i], cy[i], -t, m_cornerX[i], m_cornerY[i]);
}

POINT CCirText::BoxCentre() const
{
    return POINT { AddSat(m_ptZoomed.x, m_sizeText.cx / 2), AddSat(m_ptZoomed.y, -(m_sizeText.cy / 2)) };
}

// The corners were turned with y down, so their y is subtracted here. At angle 0 the first point
// is the text's top-left; at 90 a 200 x 40 text starts 20 left of and 100 below the box centre,
// reading upward.
void CCirText::BoxPolygon(POINT out[4]) const
{
    const POINT b = BoxCentre();
    for (int i = 0; i < 4; ++i)
        out[i] = POINT { TruncToInt(b.x + m_cornerX[i]), TruncToInt(b.y - m_cornerY[i]) };
}

void CCirText::Draw(CDC* dc, int dx, int dy)
{
    PrintZoom zoom(dc);
    // The shift is applied to the box and the circle's centre alike, so angle and radius do not
    // change; the kept values are put back at the end.
    const int keptX = m_x, keptY = m_y;
    const POINT keptCentre = m_ptCentre;
    m_x = AddSat(m_x, dx);
    m_y = AddSat(m_y, dy);
    m_ptCentre = POINT { AddSat(m_ptCentre.x, dx), AddSat(m_ptCentre.y, dy) };
    const LONG height = Zoomed(m_lf.lfHeight);
    const CString text = ExpandedForDrawing(m_strText);
    const std::string line((LPCTSTR)text, size_t(text.GetLength()));

    int bkMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColour = dc->SetTextColor(m_crColor);
    CFont font;
    CreateTextFont(font, m_lf, height);
    CFont* oldFont = dc->SelectObject(&font);
    // Measured with the unturned font, and before the guard below, whose geometry depends on this
    // size.
    m_sizeText = measure(dc, line);
    {
        // The inner block ends the guard before the kept centre is restored; the other way round,
        // its destructor would write the shifted centre over it.
        ZoomedGeometry geometry(*this);
        if (!m_bCircular) {
            const double a = m_dAngle + (m_bInverse ? 180 : 0);
            CFont turned;
            // The turn is passed in tenths of a degree with clockwise positive, so an angle of 30
            // becomes -300.
            CreateTextFont(turned, m_lf, height, TruncToInt(a * -10));
            dc->SelectObject(&turned);
            const POINT b = BoxCentre();
            dc->TextOut(TruncToInt(b.x + m_cornerX[0]), TruncToInt(b.y - m_cornerY[0]), line.c_str(),
                int(line.size()));
            // The turned font is destroyed at the end of this branch, so it must leave dc first.
            dc->SelectObject(&font);
        } else {
            DrawOnArc(dc, SplitCharacters(text), height);
        }
    }
    dc->SelectObject(oldFont);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(bkMode);
    m_x = keptX;
    m_y = keptY;
    m_ptCentre = keptCentre;
}

void CCirText::DrawOnArc(CDC* dc, const std::vector<std::string>& chars, LONG height)
{
    // Cleared even when nothing gets laid out, so no hit area from an earlier drawing survives.
    ResetHitRegion();
    if (!ArcLaidOut())
        return;
    const double w = m_sizeText.cx;
    double pos = 0, prevHalf = 0;
    const size_t n = chars.size();
    for (size_t i = 0; i < n; ++i) {
        // Inverse characters stand upside down while the walk still runs clockwise, so they are
        // taken from the last to the first to read correctly.
        const std::string& c = m_bInverse ? chars[n - 1 - i] : chars[i];
        const double half = measure(dc, c).cx * 0.5;
        pos = pos + (half + prevHalf) / w * m_dSpan;
        prevHalf = half;
        const double theta = m_dSpan * 0.5 + m_dAngle - pos;
        double px, py;
        Rotate(0, m_dRadiusZoomed, theta, px, py);
        PlaceCharacter(dc, c, m_ptCentre.x + px, m_ptCentre.y + py, height);
    }
}

void CCirText::PlaceCharacter(CDC* dc, const std::string& c, double x, double y, LONG height)
{
    const SIZE size = measure(dc, c);
    const double cw = size.cx, ch = size.cy;
    // Measured clockwise, the opposite sense to theta, which is why it is negated for Rotate but
    // not for the font.
    double phi = std::atan2(x - m_ptCentre.x, y - m_ptCentre.y) * kDegreesPerRadian;
    if (m_bInverse)
        phi += 180;
    double ox, oy;
    Rotate(-cw * 0.5, ch * 0.5, -phi, ox, oy);
    CFont font;
    CreateTextFont(font, m_lf, height, TruncToInt(phi * 10));
    CFont* old = dc->SelectObject(&font);
    dc->TextOut(TruncToInt(x + ox), TruncToInt(y + oy), c.c_str(), int(c.size()));
    dc->SelectObject(old);
    CRgn box;
    // The hit box stays upright however the character is turned.
    box.CreateRectRgn(TruncToInt(x - size.cx / 2), TruncToInt(y - size.cy / 2), TruncToInt(x + size.cx / 2),
        TruncToInt(y + size.cy / 2));
    m_rgnHit.CombineRgn(&m_rgnHit, &box, RGN_OR);
}

// A straight text is hit on its turned box, tested from the box's corners (QuadGeometry.h: a
// polygon region of a large box took minutes to build); a circular text on the boxes of its
// drawn characters.
void CCirText::BoxCorners(double x[4], double y[4]) const
{
    POINT pts[4];
    BoxPolygon(pts);
    QuadCorners(pts, x, y);
}

BOOL CCirText::HitTest(int x, int y)
{
    ZoomedGeometry geometry(*this);
    // The region dates from the last drawing, so moving the text takes effect here after the next
    // Draw.
    if (m_bCircular)
        return m_rgnHit.PtInRegion(x, y);
    double bx[4], by[4];
    BoxCorners(bx, by);
    return QuadCovers(bx, by, x + 0.5, y + 0.5); // the pixel's centre
}

BOOL CCirText::IntersectsRect(const RECT& rect)
{
    ZoomedGeometry geometry(*this);
    // Page rectangles may have top above bottom, so the edges are sorted before the tests.
    RECT zoomed
        = NormalRect(RECT { Zoomed(rect.left), Zoomed(rect.top), Zoomed(rect.right), Zoomed(rect.bottom) });
    if (m_bCircular)
        return m_rgnHit.RectInRegion(&zoomed);
    double bx[4], by[4];
    BoxCorners(bx, by);
    return QuadMeetsRect(bx, by, zoomed);
}

int CCirText::HitTestHandle(POINT)
{
    // This text has no resize handles.
    return -1;
}

void CCirText::DrawTracker(CDC* dc, int dx, int dy, BOOL bHandles)
{
    auto toDevice = [dx, dy](double x, double y) {
        POINT p { TruncToInt(x), TruncToInt(y) };
        // The offset is in pixels, so it is added after the conversion.
        if (g_pRefDC)
            g_pRefDC->LPtoDP(&p, 1);
        return POINT { AddSat(p.x, dx), AddSat(p.y, dy) };
    };
    if (bHandles) {
        ZoomedGeometry geometry(*this, !dc->IsPrinting());
        // R2_NOT inverts the pixels, so drawing the same outline again removes it.
        int rop = dc->SetROP2(R2_NOT);
        if (m_bCircular) {
            const double r = m_dRadiusZoomed, h2 = m_sizeText.cy / 2;
            // Two degrees of margin at either end: a span of 40 at angle 0 runs from -22 to 22,
            // counter-clockwise as Arc draws by default.
            const double from = m_dAngle - (m_dSpan + 4) / 2, to = m_dAngle + (m_dSpan + 4) / 2;
            const double cx = m_ptCentre.x, cy = m_ptCentre.y;
            POINT ends[2][2];
            for (int ring = 0; ring < 2; ++ring) {
                const double radius = ring == 0 ? r + h2 : r - h2;
                double x0, y0, x1, y1;
                Rotate(0, radius, from, x0, y0);
                Rotate(0, radius, to, x1, y1);
                ends[ring][0] = toDevice(cx + x0, cy + y0);
                ends[ring][1] = toDevice(cx + x1, cy + y1);
                const POINT tl = toDevice(cx - radius, cy + radius), br = toDevice(cx + radius, cy - radius);
                dc->Arc(tl.x, tl.y, br.x, br.y, ends[ring][0].x, ends[ring][0].y, ends[ring][1].x,
                    ends[ring][1].y);
            }
            for (int end = 0; end < 2; ++end) {
                dc->MoveTo(ends[0][end]);
                dc->LineTo(ends[1][end]);
            }
        } else {
            POINT pts[4];
            BoxPolygon(pts);
            POINT device[5];
            for (int i = 0; i < 4; ++i)
                device[i] = toDevice(pts[i].x, pts[i].y);
            device[4] = device[0];
            dc->Polyline(device, 5);
        }
        dc->SetROP2(rop);
    }
    // The centre is unzoomed again by now, so it is zoomed here. BoxCentre still reads m_ptZoomed,
    // which without handles comes from an earlier geometry pass.
    const POINT centre = toDevice(Zoomed(m_ptCentre.x), Zoomed(m_ptCentre.y));
    const POINT b = BoxCentre();
    DrawDashedLine(dc, centre, toDevice(b.x, b.y), DashRule::B);
}

int CCirText::TrackerRects(CDC*, int dx, int dy, RECT out[4])
{
    // The outline is the dashed radius from the circle's centre to the box's centre.
    auto toDevice = [dx, dy](double x, double y) {
        POINT p { TruncToInt(x), TruncToInt(y) };
        if (g_pRefDC)
            g_pRefDC->LPtoDP(&p, 1);
        return POINT { AddSat(p.x, dx), AddSat(p.y, dy) };
    };
    const POINT a = toDevice(Zoomed(m_ptCentre.x), Zoomed(m_ptCentre.y));
    const POINT b0 = BoxCentre();
    const POINT b = toDevice(b0.x, b0.y);
    // Right and bottom are exclusive, hence the added pixel: a line from (10, 5) to (30, 5) gives
    // (10, 5, 31, 6).
    out[0] = RECT { std::min(a.x, b.x), std::min(a.y, b.y), AddSat(std::max(a.x, b.x), 1),
        AddSat(std::max(a.y, b.y), 1) };
    return 1;
}

SIZE CCirText::GetTextExtent(int fontHeight, CDC* dc)
{
    PrintZoom zoom(dc);
    CFont font;
    CreateTextFont(font, m_lf, Zoomed(fontHeight));
    CFont* old = dc->SelectObject(&font);
    const CString text = ExpandedForDrawing(m_strText);
    m_sizeText = measure(dc, std::string((LPCTSTR)text, size_t(text.GetLength())));
    dc->SelectObject(old);
    // Kept unzoomed, because Draw applies the zoom to it itself.
    m_lf.lfHeight = fontHeight;
    return m_sizeText;
}
