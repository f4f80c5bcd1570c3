// Lines, shapes, pixels and gradient fills.
//
// Geometry is worked out in device pixels. One-pixel pens on raster surfaces go through
// our own line stepper, so end points are excluded, styles keep their pixel patterns, gaps
// take the background colour in OPAQUE mode and every ROP2 is exact; wider pens, curves
// and fills go through QPainter without antialiasing, with pixel centres on the outline
// so a shape covers [left, right) x [top, bottom).
#include "platform/mfc/gdi/WindowSurface.h"
#include "platform/mfc/gdi/internal/LineSteps.h"
#include "platform/mfc/gdi/internal/Objects.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

using namespace gdi;

namespace gdi
{

// Turns the drawing calls into device pixels or painter paths. The entry points convert logical
// coordinates to device ones; closed shapes are filled first and outlined after. outline sends
// one-pixel pens to thinPolyline, which steps pixels with rasterLine when rasterOn succeeds and
// strokes a path when it does not; wider pens and curves go to strokePath. The current position is
// kept in logical units and converted when used, so a change of mapping moves it on the device.
// penOf resolves the pen into a PenSpec afresh for each drawing.
void rasterLine(QImage& img, const QRegion& clip, QPoint a, QPoint b, QRgb color, int rop2, LineStyle& style,
    bool opaqueGaps, QRgb bk, bool includeLast)
{
    const QRect box = clip.boundingRect();
    const bool simple = clip.rectCount() <= 1;
    int total = 0;
    // The dash lengths add up to one period; zero means a solid line, which skips the style
    // altogether.
    for (int d : style.dashes)
        total += d;
    stepLine(a.x(), a.y(), b.x(), b.y(), includeLast, [&](int x, int y) {
        bool on = true;
        if (total > 0) {
            // Walks the dash list to find where the phase falls; even entries are drawn, odd ones
            // are gaps. With 18 and 6, phase 44 is position 20 of the period, 2 into the gap.
            int pos = style.phase % total;
            for (size_t k = 0; k < style.dashes.size(); ++k) {
                if (pos < style.dashes[k]) {
                    on = (k % 2) == 0;
                    break;
                }
                pos -= style.dashes[k];
            }
            // Counted for clipped pixels too, so the pattern does not shift with the clip, and
            // kept in the caller's style, so it runs on across the corners of a polyline.
            ++style.phase;
        }
        if (!on && !opaqueGaps)
            return;
        // The box test is cheap and settles a clip of one rectangle; only a complex clip needs the
        // full one. It also guards the raw scan line access below, so the clip has to lie inside
        // the image.
        if (!box.contains(x, y) || (!simple && !clip.contains(QPoint(x, y))))
            return;
        QRgb& px = reinterpret_cast<QRgb*>(img.scanLine(y))[x];
        px = rop2Apply(rop2, on ? color : bk, px);
    });
}

} // namespace gdi

namespace
{

// The pen resolved for one drawing, its colour already reduced for a monochrome surface. null
// starts true, so a missing or PS_NULL pen returns the defaults. dashes alternates drawn and
// skipped lengths and stays empty for solid lines.
struct PenSpec {
    bool null = true;
    bool thin = true;
    QRgb color = 0;
    int width = 1; // device pixels
    bool insideFrame = false;
    std::vector<int> dashes;
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
};

PenSpec penOf(Dc* dc, bool mono)
{
    PenSpec spec;
    Pen* pen = dc->st.pen;
    if (!pen || pen->styleOf() == PS_NULL)
        return spec;
    spec.null = false;
    QRgb c = rgbOf(plainColor(pen->dcPen ? dc->st.dcPenColor : pen->color));
    spec.color = mono ? monoOf(c) : c;
    // Only the horizontal scale counts. Width 2 at a factor of 1.5 makes 3 pixels; whatever rounds
    // to 0 still gives 1, so a pen does not vanish when scaled down.
    spec.width = pen->width == 0 ? 1 : std::max(1, int(std::lround(pen->width * std::fabs(factorX(dc)))));
    spec.thin = spec.width <= 1;
    spec.insideFrame = pen->styleOf() == PS_INSIDEFRAME;
    // Only one-pixel pens get dashes; a wider pen with a dash style is drawn solid.
    if (spec.thin) {
        switch (pen->styleOf()) {
        case PS_DASH:
            spec.dashes = { 18, 6 };
            break;
        case PS_DOT:
            spec.dashes = { 3, 3 };
            break;
        case PS_DASHDOT:
            spec.dashes = { 9, 6, 3, 6 };
            break;
        case PS_DASHDOTDOT:
            spec.dashes = { 9, 3, 3, 3, 3, 3 };
            break;
        case PS_ALTERNATE:
            spec.dashes = { 1, 1 };
            break;
        }
    }
    switch (pen->style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE:
        spec.cap = Qt::SquareCap;
        break;
    case PS_ENDCAP_FLAT:
        spec.cap = Qt::FlatCap;
        break;
    }
    switch (pen->style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL:
        spec.join = Qt::BevelJoin;
        break;
    case PS_JOIN_MITER:
        spec.join = Qt::MiterJoin;
        break;
    }
    return spec;
}

QRgb bkOf(Dc* dc, bool mono)
{
    QRgb c = rgbOf(plainColor(dc->st.bkColor));
    return mono ? monoOf(c) : c;
}

// The ROP3 index that does what a ROP2 does with the pattern.
DWORD rop3FromRop2(int rop2)
{
    // Spreads the four ROP2 entries over the eight of ROP3, ignoring the source bit. R2_COPYPEN is
    // 13, so the table is 12, binary 1100: the entries with the pattern set, 4 to 7, which make
    // 0xF0 as in PATCOPY.
    unsigned table = unsigned(rop2 - 1) & 0xF;
    DWORD index = 0;
    for (int i = 0; i < 8; ++i) {
        int p = (i >> 2) & 1, d = i & 1;
        if ((table >> (p * 2 + d)) & 1)
            index |= 1u << i;
    }
    return index << 16;
}

QPen qpenOf(const PenSpec& spec, bool cosmeticFlat)
{
    QPen p(QColor::fromRgb(spec.color));
    if (spec.thin) {
        // Width 0 and cosmetic mean one pixel under any transform, and make the dash lengths count
        // pixels.
        p.setWidth(0);
        p.setCosmetic(true);
        // A square cap would add half a pixel to both ends of each dash, turning 3 on, 3 off into
        // 4 on, 2 off.
        p.setCapStyle(cosmeticFlat ? Qt::FlatCap : Qt::SquareCap);
        p.setJoinStyle(Qt::MiterJoin);
        if (!spec.dashes.empty()) {
            QVector<qreal> pattern;
            for (int d : spec.dashes)
                pattern << d;
            p.setDashPattern(pattern);
        }
    } else {
        p.setWidth(spec.width);
        p.setCapStyle(spec.cap);
        p.setJoinStyle(spec.join);
    }
    return p;
}

QRect pathArea(const QPainterPath& path, int margin)
{
    // Grows the rounded-out bounds by the margin plus one pixel, since a stroke reaches half its
    // width beyond its path.
    return path.boundingRect().toAlignedRect().adjusted(-margin - 1, -margin - 1, margin + 1, margin + 1);
}

// Strokes an outline path (device coordinates, pixel centres) with the pen.
void strokePath(Dc* dc, const QPainterPath& path)
{
    Surface probe = surfaceOf(dc);
    PenSpec spec = penOf(dc, probe.mono);
    if (spec.null)
        return;
    paintOn(dc, pathArea(path, spec.width), true, [&](QPainter& p, const Surface&) {
        p.setBrush(Qt::NoBrush);
        // The gaps are filled by a solid line in the background colour first, with the dashes
        // drawn over it; the other order would hide them.
        if (spec.thin && !spec.dashes.empty() && dc->st.bkMode == OPAQUE) {
            PenSpec gaps = spec;
            gaps.dashes.clear();
            gaps.color = bkOf(dc, probe.mono);
            p.setPen(qpenOf(gaps, true));
            p.drawPath(path);
        }
        p.setPen(qpenOf(spec, true));
        p.drawPath(path);
    });
}

// Fills a path with the DC's brush through the ROP2.
void fillPath(Dc* dc, const QPainterPath& path)
{
    Surface probe = surfaceOf(dc);
    BrushSampler brush(dc, dc->st.brush, probe.mono);
    if (brush.hollow)
        return;
    paintOn(dc, pathArea(path, 0), true, [&](QPainter& p, const Surface&) {
        p.setPen(Qt::NoPen);
        p.setBrush(brush.qbrush());
        p.drawPath(path);
    });
}

// Draws a sequence of one-pixel segments through the pen (device points).
void thinPolyline(Dc* dc, const std::vector<QPoint>& pts, bool closed)
{
    if (pts.size() < 2)
        return;
    Surface probe = surfaceOf(dc);
    PenSpec spec = penOf(dc, probe.mono);
    if (spec.null)
        return;
    QRect area;
    for (const QPoint& p : pts)
        area |= QRect(p, QSize(1, 1));
    const bool opaqueGaps = !spec.dashes.empty() && dc->st.bkMode == OPAQUE;
    const QRgb bk = bkOf(dc, probe.mono);
    const int rop2 = dc->st.rop2;
    // R2_NOP is 11: table 10, binary 1010, gives back the destination, so nothing needs drawing.
    if (rop2 == R2_NOP)
        return;
    bool raster = rasterOn(dc, area, [&](QImage& img, const QRegion& clip, const Surface&) {
        // One style serves the whole outline: the phase carries on from segment to segment and
        // into the closing line.
        LineStyle style { spec.dashes, 0 };
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            rasterLine(img, clip, pts[i], pts[i + 1], spec.color, rop2, style, opaqueGaps, bk);
        // Each segment leaves out its end pixel, which the next one draws as its start, so an
        // inverting ROP2 hits a corner once. A list that already ends on its first point needs no
        // closing segment.
        if (closed && pts.front() != pts.back())
            rasterLine(img, clip, pts.back(), pts.front(), spec.color, rop2, style, opaqueGaps, bk);
    });
    if (raster)
        return;
    QPainterPath path;
    path.moveTo(QPointF(pts[0]) + QPointF(0.5, 0.5));
    for (size_t i = 1; i < pts.size(); ++i)
        path.lineTo(QPointF(pts[i]) + QPointF(0.5, 0.5));
    if (closed)
        path.closeSubpath();
    strokePath(dc, path);
}

// An outline through the pen: one-pixel pens step pixels, wider ones stroke a path.
void outline(Dc* dc, const std::vector<QPoint>& pts, bool closed)
{
    Surface probe = surfaceOf(dc);
    PenSpec spec = penOf(dc, probe.mono);
    if (spec.null || pts.size() < 2)
        return;
    if (spec.thin) {
        thinPolyline(dc, pts, closed);
        return;
    }
    QPainterPath path;
    path.moveTo(QPointF(pts[0]) + QPointF(0.5, 0.5));
    for (size_t i = 1; i < pts.size(); ++i)
        path.lineTo(QPointF(pts[i]) + QPointF(0.5, 0.5));
    if (closed)
        path.closeSubpath();
    strokePath(dc, path);
}

std::vector<QPoint> devicePoints(Dc* dc, const POINT* pts, int count)
{
    std::vector<QPoint> out;
    // A negative count would turn into a huge size_t, so it reserves nothing, and the loop does
    // not run.
    out.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        out.push_back(toDevice(dc, pts[i].x, pts[i].y));
    return out;
}

// The box of an ellipse-based shape in pixel-centre coordinates; the inside-frame pen
// shrinks it by half its width.
QRectF shapeBox(Dc* dc, int l, int t, int r, int b)
{
    QRect d = deviceRect(dc, l, t, r, b);
    // A device rectangle from 10 up to 20 covers pixels 10 to 19, whose centres run from 10.5 to
    // 19.5, so the box is one less than the pixel width.
    QRectF box(d.left() + 0.5, d.top() + 0.5, std::max(0, d.width() - 1), std::max(0, d.height() - 1));
    Surface probe = surfaceOf(dc);
    PenSpec spec = penOf(dc, probe.mono);
    if (!spec.null && spec.insideFrame && spec.width > 1) {
        // The stroke is centred on the path, so moving the box in by half the pen keeps the pen
        // inside the bounds.
        qreal in = spec.width / 2.0;
        box.adjust(in, in, -in, -in);
    }
    return box;
}

// Angle of a radial point on an ellipse, in Qt's degrees (counter-clockwise on screen),
// as the parameter of the ellipse so the arc meets the radial line.
qreal radialAngle(const QRectF& box, QPointF p)
{
    QPointF c = box.center();
    qreal rx = std::max<qreal>(box.width() / 2, 1e-9), ry = std::max<qreal>(box.height() / 2, 1e-9);
    // Dividing by the radii turns the ellipse into a circle first, and y is negated because it
    // grows downwards on the device. With radii 50 and 25, a point 50 right of and 25 above the
    // centre gives 45 degrees.
    return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / M_PI;
}

enum class ArcKind { Arc, Pie, Chord };

QPainterPath arcPath(Dc* dc, const QRectF& box, QPointF start, QPointF end, ArcKind kind, QPointF* endPoint)
{
    qreal a0 = radialAngle(box, start), a1 = radialAngle(box, end);
    bool ccw = dc->st.arcDirection == AD_COUNTERCLOCKWISE;
    // When the mapping flips orientation, the direction is swapped so that the arc keeps its
    // logical sense.
    if (flipsOrientation(dc))
        ccw = !ccw;
    // Brought above 0 and up to 360 counter-clockwise, below 0 and down to -360 otherwise. From
    // 170 to -170 degrees the difference is -340: counter-clockwise adds 360 and sweeps 20,
    // clockwise keeps -340.
    qreal sweep = a1 - a0;
    if (ccw) {
        while (sweep <= 0)
            sweep += 360;
    } else {
        while (sweep >= 0)
            sweep -= 360;
    }
    // Equal points leave a full turn, the whole ellipse; different points on the same radial line
    // give an empty sweep.
    if (std::fabs(std::fabs(sweep) - 360) < 1e-9 && start != end)
        sweep = 0;
    QPainterPath path;
    path.arcMoveTo(box, a0);
    QPointF first = path.currentPosition();
    path.arcTo(box, a0, sweep);
    // Taken before a pie or chord adds its closing lines, which move the path's position away from
    // the end of the arc.
    if (endPoint)
        *endPoint = path.currentPosition();
    if (kind == ArcKind::Pie) {
        path.lineTo(box.center());
        path.lineTo(first);
        path.closeSubpath();
    } else if (kind == ArcKind::Chord) {
        path.closeSubpath();
    }
    return path;
}

BOOL arcShape(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind, bool moveTo)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    QRectF box = shapeBox(dc, l, t, r, b);
    QPointF s = QPointF(toDevice(dc, xs, ys)) + QPointF(0.5, 0.5);
    QPointF e = QPointF(toDevice(dc, xe, ye)) + QPointF(0.5, 0.5);
    QPointF endPoint;
    QPainterPath path = arcPath(dc, box, s, e, kind, &endPoint);
    if (moveTo) {
        // ArcTo: a line from the current position to the arc's start, then the arc.
        QPoint cur = toDevice(dc, dc->st.pos.x, dc->st.pos.y);
        QPainterPath withLine;
        withLine.moveTo(QPointF(cur) + QPointF(0.5, 0.5));
        withLine.connectPath(path);
        path = withLine;
        // Floor takes the pixel that holds the end point, undoing the half-pixel offset, before
        // going back to logical units. The position moves only after the old one was read for the
        // line.
        QPoint endLogical = toLogical(dc, int(std::floor(endPoint.x())), int(std::floor(endPoint.y())));
        dc->st.pos = POINT { endLogical.x(), endLogical.y() };
    }
    // Only pies and chords have an interior; the fill comes first so the pen covers its edge.
    if (kind != ArcKind::Arc)
        fillPath(dc, path);
    strokePath(dc, path);
    return TRUE;
}

} // namespace

// ---------------------------------------------------------------- lines

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old)
{
    return setDcPoint(hdc, &DcState::pos, x, y, old, false);
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT out)
{
    return getDcPoint(hdc, &DcState::pos, out);
}

BOOL LineTo(HDC hdc, int x, int y)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    std::vector<QPoint> pts { toDevice(dc, dc->st.pos.x, dc->st.pos.y), toDevice(dc, x, y) };
    // Both device points are worked out above from the old position; only then does it move.
    dc->st.pos = POINT { x, y };
    outline(dc, pts, false);
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !pts || count < 2)
        return FALSE;
    outline(dc, devicePoints(dc, pts, count), false);
    return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !pts || count == 0)
        return FALSE;
    std::vector<QPoint> dev { toDevice(dc, dc->st.pos.x, dc->st.pos.y) };
    for (DWORD i = 0; i < count; ++i)
        dev.push_back(toDevice(dc, pts[i].x, pts[i].y));
    dc->st.pos = pts[count - 1];
    outline(dc, dev, false);
    return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polylines)
{
    if (!pts || !counts)
        return FALSE;
    // The counts step through one shared point array. A polyline with fewer than two points stops
    // the call, with the earlier ones already drawn.
    for (DWORD i = 0; i < polylines; ++i) {
        if (!Polyline(hdc, pts, int(counts[i])))
            return FALSE;
        pts += counts[i];
    }
    return TRUE;
}

// ---------------------------------------------------------------- closed shapes

BOOL Polygon(HDC hdc, const POINT* pts, int count)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !pts || count < 2)
        return FALSE;
    std::vector<QPoint> dev = devicePoints(dc, pts, count);
    QPolygonF poly;
    for (const QPoint& p : dev)
        poly << QPointF(p) + QPointF(0.5, 0.5);
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    path.setFillRule(dc->st.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    fillPath(dc, path);
    outline(dc, dev, true);
    return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polygons)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !pts || !counts || polygons <= 0)
        return FALSE;
    QPainterPath path;
    path.setFillRule(dc->st.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    std::vector<std::vector<QPoint>> outlines;
    const POINT* p = pts;
    for (int i = 0; i < polygons; ++i) {
        // Counts are checked while the path is built, so a bad one fails the call before anything
        // is drawn.
        if (counts[i] < 2)
            return FALSE;
        std::vector<QPoint> dev = devicePoints(dc, p, counts[i]);
        QPolygonF poly;
        for (const QPoint& q : dev)
            poly << QPointF(q) + QPointF(0.5, 0.5);
        path.addPolygon(poly);
        path.closeSubpath();
        outlines.push_back(std::move(dev));
        p += counts[i];
    }
    // One fill for all polygons lets the fill mode cut holes where they overlap; the outlines
    // follow so that no fill covers them.
    fillPath(dc, path);
    for (const auto& o : outlines)
        outline(dc, o, true);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    QRect d = deviceRect(dc, left, top, right, bottom);
    if (d.width() <= 0 || d.height() <= 0)
        return TRUE;
    Surface probe = surfaceOf(dc);
    PenSpec spec = penOf(dc, probe.mono);
    int inset = 0;
    if (!spec.null && spec.insideFrame && spec.width > 1)
        inset = spec.width / 2;
    // For pixels 10 to 19, a one-pixel pen leaves 11 to 18 to the brush, and no pen leaves 10 to
    // 18. With a wider pen the whole box is filled, and the outline drawn afterwards covers its
    // edge.
    QRect box = d.adjusted(inset, inset, -inset, -inset);
    // The interior: inside a one-pixel outline, or up to (not including) the right and
    // bottom edges without a pen.
    QRect inside = spec.null ? QRect(d.left(), d.top(), d.width() - 1, d.height() - 1)
                             : (spec.thin ? box.adjusted(1, 1, -1, -1) : box);
    BrushSampler brush(dc, dc->st.brush, probe.mono);
    if (!brush.hollow && inside.width() > 0 && inside.height() > 0 && dc->st.rop2 != R2_NOP)
        fillRegion(dc, QRegion(inside), dc->st.brush, rop3FromRop2(dc->st.rop2));
    if (!spec.null) {
        // QRect's right and bottom are the last pixels inside, so a one-pixel outline stays within
        // the bounds.
        std::vector<QPoint> pts { box.topLeft(), QPoint(box.right(), box.top()), box.bottomRight(),
            QPoint(box.left(), box.bottom()) };
        outline(dc, pts, true);
    }
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    QRectF box = shapeBox(dc, left, top, right, bottom);
    // The corner sizes are full axes: 20 device pixels wide gives radius 10, or less where half
    // the box is smaller.
    qreal rx = std::min<qreal>(std::abs(scaleX(dc, cornerWidth)) / 2.0, box.width() / 2);
    qreal ry = std::min<qreal>(std::abs(scaleY(dc, cornerHeight)) / 2.0, box.height() / 2);
    QPainterPath path;
    path.addRoundedRect(box, rx, ry, Qt::AbsoluteSize);
    fillPath(dc, path);
    strokePath(dc, path);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    QRectF box = shapeBox(dc, left, top, right, bottom);
    QPainterPath path;
    path.addEllipse(box);
    fillPath(dc, path);
    strokePath(dc, path);
    return TRUE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return arcShape(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc, false);
}
BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return arcShape(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc, true);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return arcShape(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie, false);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return arcShape(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord, false);
}

static BOOL bezier(HDC hdc, const POINT* pts, DWORD count, bool fromCurrent)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !pts)
        return FALSE;
    std::vector<QPoint> dev;
    if (fromCurrent)
        dev.push_back(toDevice(dc, dc->st.pos.x, dc->st.pos.y));
    for (DWORD i = 0; i < count; ++i)
        dev.push_back(toDevice(dc, pts[i].x, pts[i].y));
    // One start point plus three per curve: PolyBezier takes 4, 7 or 10 points, PolyBezierTo 3, 6
    // or 9, as the current position supplies the start. Passing this also makes count at least 3,
    // which the use of pts[count - 1] below relies on.
    if (dev.size() < 4 || (dev.size() - 1) % 3 != 0)
        return FALSE;
    QPainterPath path;
    auto c = [](QPoint p) { return QPointF(p) + QPointF(0.5, 0.5); };
    path.moveTo(c(dev[0]));
    for (size_t i = 1; i + 2 < dev.size(); i += 3)
        path.cubicTo(c(dev[i]), c(dev[i + 1]), c(dev[i + 2]));
    if (fromCurrent)
        dc->st.pos = pts[count - 1];
    strokePath(dc, path);
    return TRUE;
}

BOOL PolyBezier(HDC hdc, const POINT* pts, DWORD count)
{
    return bezier(hdc, pts, count, false);
}
BOOL PolyBezierTo(HDC hdc, const POINT* pts, DWORD count)
{
    return bezier(hdc, pts, count, true);
}

// ---------------------------------------------------------------- pixels

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    QPoint p = toDevice(dc, x, y);
    // Stays invalid when the pixel is clipped away on a raster surface, which is how SetPixelV
    // learns that nothing was set.
    COLORREF result = CLR_INVALID;
    QRgb c = rgbOf(plainColor(color));
    bool raster
        = rasterOn(dc, QRect(p, QSize(1, 1)), [&](QImage& img, const QRegion& clip, const Surface& s) {
              if (!clip.contains(p))
                  return;
              QRgb v = s.mono ? monoOf(c) : c;
              img.setPixel(p, v);
              // Reports the colour stored, which on a monochrome surface can differ from the one
              // asked for.
              result = colorrefOf(v);
          });
    if (!raster) {
        paintOn(dc, QRect(p, QSize(1, 1)), false, [&](QPainter& painter, const Surface&) {
            painter.fillRect(QRect(p, QSize(1, 1)), QColor::fromRgb(c));
        });
        result = colorrefOf(c);
    }
    return result;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color)
{
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    if (dc->type == Dc::Type::Info && !dc->hwnd) {
        // The screen's DC: what the screen shows there.
        QPoint p = toDevice(dc, x, y);
        COLORREF c;
        return mfc_internal::screenPixel(POINT { p.x(), p.y() }, &c) ? c : CLR_INVALID;
    }
    Surface s = surfaceOf(dc);
    if (!s.image)
        return CLR_INVALID;
    QPoint p = toDevice(dc, x, y);
    // Outside the clip the pixel counts as unreadable, even if the image has it.
    if (!effectiveClip(dc, s).contains(p))
        return CLR_INVALID;
    if (s.bitmap)
        s.bitmap->pull(QRect(p, QSize(1, 1)));
    return colorrefOf(s.image->pixel(p));
}

// ---------------------------------------------------------------- gradients

BOOL GradientFill(HDC hdc, TRIVERTEX* v, ULONG nVertices, void* mesh, ULONG nMesh, ULONG mode)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !v || !mesh)
        return FALSE;
    auto col = [](COLOR16 c) { return int(c >> 8); };
    if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
        auto* rects = static_cast<GRADIENT_RECT*>(mesh);
        for (ULONG i = 0; i < nMesh; ++i) {
            // Indices are checked one mesh entry at a time, so those before a bad one are already
            // painted when the call fails.
            if (rects[i].UpperLeft >= nVertices || rects[i].LowerRight >= nVertices)
                return FALSE;
            const TRIVERTEX& a = v[rects[i].UpperLeft];
            const TRIVERTEX& b = v[rects[i].LowerRight];
            QPoint pa = toDevice(dc, a.x, a.y), pb = toDevice(dc, b.x, b.y);
            // Colours run from the upper-left vertex to the lower-right one.
            const bool horizontal = mode == GRADIENT_FILL_RECT_H;
            int from = horizontal ? pa.x() : pa.y(), to = horizontal ? pb.x() : pb.y();
            QRect r(QPoint(std::min(pa.x(), pb.x()), std::min(pa.y(), pb.y())),
                QPoint(std::max(pa.x(), pb.x()) - 1, std::max(pa.y(), pb.y()) - 1));
            if (r.isEmpty())
                continue;
            const int span = to - from;
            auto colorAt = [&](int pos) {
                auto lerp = [&](COLOR16 c0, COLOR16 c1) {
                    if (span == 0)
                        return col(c0);
                    // Interpolates at 16 bits, in 64-bit arithmetic so the product cannot
                    // overflow, and drops to 8 bits last. Red from 0 to 65280 over 100 pixels is
                    // 32640 at pixel 50, stored as 127. With swapped vertices span and offset are
                    // both negative, so the ratio still runs from 0 towards 1.
                    return col(COLOR16(c0 + (int64_t(c1) - c0) * (pos - from) / span));
                };
                return qRgb(lerp(a.Red, b.Red), lerp(a.Green, b.Green), lerp(a.Blue, b.Blue));
            };
            bool raster = rasterOn(dc, r, [&](QImage& img, const QRegion& clip, const Surface& s) {
                // Paints the clip it is handed without testing r, so it counts on rasterOn having
                // limited that clip to the area asked for.
                for (const QRect& part : clip) {
                    for (int y = part.top(); y <= part.bottom(); ++y) {
                        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                        for (int x = part.left(); x <= part.right(); ++x) {
                            QRgb c = colorAt(horizontal ? x : y);
                            row[x] = s.mono ? monoOf(c) : c;
                        }
                    }
                }
            });
            if (!raster) {
                paintOn(dc, r, false, [&](QPainter& p, const Surface&) {
                    QLinearGradient g(horizontal ? QPointF(from, 0) : QPointF(0, from),
                        horizontal ? QPointF(to, 0) : QPointF(0, to));
                    g.setColorAt(0, QColor::fromRgb(colorAt(from)));
                    g.setColorAt(1, QColor::fromRgb(colorAt(to)));
                    p.fillRect(r, g);
                });
            }
        }
        return TRUE;
    }
    if (mode == GRADIENT_FILL_TRIANGLE) {
        auto* tris = static_cast<GRADIENT_TRIANGLE*>(mesh);
        for (ULONG i = 0; i < nMesh; ++i) {
            ULONG idx[3] = { tris[i].Vertex1, tris[i].Vertex2, tris[i].Vertex3 };
            if (idx[0] >= nVertices || idx[1] >= nVertices || idx[2] >= nVertices)
                return FALSE;
            QPointF p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = QPointF(toDevice(dc, v[idx[k]].x, v[idx[k]].y));
            QRect r = QPolygonF({ p[0], p[1], p[2] }).boundingRect().toAlignedRect();
            // Twice the signed area of the triangle. Zero means its points lie on one line, which
            // would divide by zero below; the sign cancels in the weights, so either winding
            // works.
            double det = (p[1].y() - p[2].y()) * (p[0].x() - p[2].x())
                + (p[2].x() - p[1].x()) * (p[0].y() - p[2].y());
            if (det == 0)
                continue;
            rasterOn(dc, r, [&](QImage& img, const QRegion& clip, const Surface& s) {
                for (const QRect& part : clip) {
                    for (int y = part.top(); y <= part.bottom(); ++y) {
                        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                        for (int x = part.left(); x <= part.right(); ++x) {
                            double px = x + 0.5, py = y + 0.5;
                            double w0 = ((p[1].y() - p[2].y()) * (px - p[2].x())
                                            + (p[2].x() - p[1].x()) * (py - p[2].y()))
                                / det;
                            double w1 = ((p[2].y() - p[0].y()) * (px - p[2].x())
                                            + (p[0].x() - p[2].x()) * (py - p[2].y()))
                                / det;
                            // The weights of the three vertices add up to 1, and a negative one
                            // puts the pixel centre outside the triangle. With weights 0.5, 0.25
                            // and 0.25 and reds 65280, 0 and 0 the channel is 32640, stored as
                            // 127.
                            double w2 = 1 - w0 - w1;
                            if (w0 < 0 || w1 < 0 || w2 < 0)
                                continue;
                            auto ch = [&](COLOR16 TRIVERTEX::*f) {
                                double c = w0 * (v[idx[0]].*f) + w1 * (v[idx[1]].*f) + w2 * (v[idx[2]].*f);
                                return std::clamp(int(c) >> 8, 0, 255);
                            };
                            QRgb c = qRgb(ch(&TRIVERTEX::Red), ch(&TRIVERTEX::Green), ch(&TRIVERTEX::Blue));
                            row[x] = s.mono ? monoOf(c) : c;
                        }
                    }
                }
            });
        }
        return TRUE;
    }
    return FALSE;
}
