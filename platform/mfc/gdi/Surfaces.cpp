// Where drawing goes: bitmaps, window surfaces and painter devices, with the clip, the
// binary raster operation and the damage of windows.
#include "platform/mfc/gdi/WindowSurface.h"
#include "platform/mfc/gdi/internal/Objects.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace gdi
{

// Finds what a DC draws on at this moment. The result is looked up for each drawing call and not
// cached, because the selected bitmap, the window surface or the painter may change in between.
// With no target, image and painter both stay null, and callers must test for that.
Surface surfaceOf(Dc* dc)
{
    Surface s;
    switch (dc->type) {
    case Dc::Type::Memory:
        // The 1 x 1 stock bitmap of a new memory DC is shared: nothing draws on it.
        s.bitmap = dc->st.bitmap && !dc->st.bitmap->stock ? dc->st.bitmap : nullptr;
        if (s.bitmap) {
            s.image = &s.bitmap->image;
            s.mono = s.bitmap->mono;
        }
        break;
    case Dc::Type::Window:
    case Dc::Type::Paint:
        // Null when no window surfaces are installed; the DC then has no target and drawing is
        // skipped.
        s.image = mfc_internal::clientSurface(dc->hwnd);
        break;
    case Dc::Type::Device:
        // A painter counts only while it is active. There is no image to take the bounds from, so
        // they come from the device resolution.
        s.painter = dc->painter && dc->painter->isActive() ? dc->painter.get() : nullptr;
        if (s.painter)
            s.bounds = QRect(0, 0, dc->metrics.horzRes, dc->metrics.vertRes);
        break;
    // An information DC has no drawing target; it serves for queries.
    case Dc::Type::Info:
        break;
    }
    if (s.image) {
        if (s.image->isNull()) {
            s.image = nullptr;
        } else {
            // Code that works on pixels, such as monoThreshold, reads scan lines as 32-bit QRgb
            // values. The conversion replaces the owner's image in place, so later calls find it
            // already converted.
            if (s.image->format() != QImage::Format_RGB32 && s.image->format() != QImage::Format_ARGB32)
                *s.image = s.image->convertToFormat(QImage::Format_RGB32);
            s.bounds = s.image->rect();
        }
    }
    return s;
}

// Intersects the surface bounds with the system clip and the clip selected into the DC. A flag
// guards each clip, because an unset clip means no limit while an empty region would hide
// everything.
QRegion effectiveClip(Dc* dc, const Surface& s)
{
    QRegion r(s.bounds);
    if (dc->hasSystemClip)
        r &= dc->systemClip;
    if (dc->st.hasClip)
        r &= dc->st.clip;
    return r;
}

// Collects damage in device pixels for window DCs. Memory bitmaps and painter devices keep no
// dirty region here.
void touched(Dc* dc, const QRect& r)
{
    if (dc->type == Dc::Type::Window || dc->type == Dc::Type::Paint)
        dc->dirty |= r;
}

namespace
{

// Qt's source is the GDI pen and its destination the pixel already there, so R2_MASKPENNOT becomes
// source and not destination. The default covers R2_COPYPEN; R2_NOP does not get here, as paintOn
// returns first.
QPainter::CompositionMode compositionFor(int rop2)
{
    switch (rop2) {
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT:
        return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    case R2_BLACK:
        return QPainter::RasterOp_ClearDestination;
    case R2_WHITE:
        return QPainter::RasterOp_SetDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// The rectangle must lie inside the image, since scan lines are indexed without a check. The loops
// include bottom and right because QRect counts them as part of the rectangle.
void monoThreshold(QImage& img, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            row[x] = monoOf(row[x]);
    }
}

} // namespace

void paintOn(
    Dc* dc, const QRect& area, bool useRop2, const std::function<void(QPainter&, const Surface&)>& fn)
{
    // R2_NOP leaves the target as it is, so neither pixels nor damage are touched.
    if (useRop2 && dc->st.rop2 == R2_NOP)
        return;
    Surface s = surfaceOf(dc);
    if (!s.valid())
        return;
    QRegion clip = effectiveClip(dc, s);
    if (s.image) {
        QRect a = area.intersected(clip.boundingRect());
        if (a.isEmpty())
            return;
        // The pull comes before drawing, and the push follows the mono pass, so that what is
        // pushed is the finished pixels.
        if (s.bitmap)
            s.bitmap->pull(a);
        {
            // The inner block ends the painter before monoThreshold writes to the same image
            // directly.
            QPainter p(s.image);
            p.setClipRegion(clip & a);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setRenderHint(QPainter::TextAntialiasing, !s.mono);
            if (useRop2)
                p.setCompositionMode(compositionFor(dc->st.rop2));
            fn(p, s);
        }
        // Pens, brushes and composition may leave other colours, and a mono bitmap must hold only
        // black and white. Pixels in the rectangle but outside the clip are already one of the two
        // and do not change.
        if (s.mono)
            monoThreshold(*s.image, a);
        if (s.bitmap)
            s.bitmap->push(a);
        touched(dc, a);
    } else {
        // This painter belongs to the DC and outlives the call, so its state is saved and restored
        // around fn. The area is not used on this path.
        QPainter& p = *s.painter;
        p.save();
        p.setClipRegion(clip);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        fn(p, s);
        p.restore();
    }
}

// Runs work to its end before returning. If the DC has an idle callback, work moves to a helper
// thread and the callback runs on the calling thread meanwhile, so work must not depend on the
// thread it runs on.
void runWhileIdle(Dc* dc, const std::function<void()>& work)
{
    if (!dc->idle) {
        work();
        return;
    }
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
    std::thread helper([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving a thread function would end the program, so it is carried over
            // and rethrown in the caller.
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        finished.notify_one();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock);
            // Wakes as soon as work is done, otherwise after 10 ms for one idle call. The
            // predicate also covers a finish that came before the wait began.
            if (finished.wait_for(hold, std::chrono::milliseconds(10), [&] { return done; }))
                break;
        }
        // Called outside the lock, so the helper can report its end while the callback is still
        // running.
        dc->idle();
    }
    // The helper uses locals of this function by reference, so it must be gone before they are.
    // After the join, failure can be read without the lock.
    helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Gives fn direct access to the pixels. False means there is no image, as on a painter device, and
// the caller has to draw another way; an empty area is a success with nothing to do.
bool rasterOn(Dc* dc, const QRect& area,
    const std::function<void(QImage&, const QRegion&, const Surface&)>& fn, bool overwrites)
{
    Surface s = surfaceOf(dc);
    if (!s.image)
        return false;
    QRegion clip = effectiveClip(dc, s);
    QRect a = area.intersected(clip.boundingRect());
    if (a.isEmpty())
        return true;
    // The pull can be skipped only if each pixel of the rectangle will be written. A clip with a
    // hole leaves old pixels inside it, and the push below covers them as well.
    if (s.bitmap && !(overwrites && (clip & a) == QRegion(a)))
        s.bitmap->pull(a);
    // No mono pass follows, so fn has to look at the surface's mono flag itself.
    fn(*s.image, clip & a, s);
    if (s.bitmap)
        s.bitmap->push(a);
    touched(dc, a);
    return true;
}

} // namespace gdi

namespace mfc_internal
{

namespace
{
// Not owned: nothing here deletes it. Each function loads the pointer once and works with that
// copy, so a swap between the test and the call cannot turn it into null.
std::atomic<WindowSurfaces*> gSurfaces { nullptr };
} // namespace

// Returns the previous provider, so a caller can put it back later. Null switches window surfaces
// off.
WindowSurfaces* setWindowSurfaces(WindowSurfaces* surfaces)
{
    return gSurfaces.exchange(surfaces);
}

QImage* clientSurface(HWND hwnd)
{
    WindowSurfaces* s = gSurfaces.load();
    return s ? s->clientSurface(hwnd) : nullptr;
}

// Does nothing when no provider is installed.
void surfaceChanged(HWND hwnd, const RECT* changed)
{
    if (WindowSurfaces* s = gSurfaces.load())
        s->surfaceChanged(hwnd, changed);
}

const QRegion* paintRegion(HWND hwnd)
{
    WindowSurfaces* s = gSurfaces.load();
    return s ? s->paintRegion(hwnd) : nullptr;
}

// Without a provider this returns false and leaves the output untouched.
bool screenPixel(POINT p, COLORREF* out)
{
    WindowSurfaces* s = gSurfaces.load();
    return s && s->screenPixel(p, out);
}

} // namespace mfc_internal
