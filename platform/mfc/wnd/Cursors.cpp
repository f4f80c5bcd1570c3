// Cursors: the standard shapes, cursor resources, and the cursor a window shows.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Resources_p.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <map>
#include <mutex>
#include <set>

using namespace mfc_internal;

namespace
{
// Wraps Qt cursors in heap objects whose addresses serve as HCURSOR handles. The creating and
// loading functions end in makeCursor, which enters the object in a set guarded by a mutex;
// cursorObj looks a handle up in that set before anyone uses it as a pointer. SetCursor applies
// the cursor to a widget and keeps the handle in g_current, which GetCursor returns. Standard
// shapes are cached by id, so repeated loads share one handle, while resources, copies and bitmaps
// get a new one each time.
struct CursorObj {
    QCursor cursor;
};
std::mutex& cursorLock()
{
    static std::mutex m;
    return m;
}
std::set<CursorObj*>& cursors()
{
    static auto* s = new std::set<CursorObj*>; // lives as long as the program
    return *s;
}
HCURSOR g_current = nullptr;
int g_showCount = 0;

HCURSOR makeCursor(const QCursor& c)
{
    auto* o = new CursorObj { c };
    std::lock_guard<std::mutex> g(cursorLock());
    cursors().insert(o);
    return reinterpret_cast<HCURSOR>(o);
}

// The handle is compared by address and not dereferenced, so null, a destroyed cursor's handle or
// a foreign value gives null.
CursorObj* cursorObj(HCURSOR h)
{
    auto* o = reinterpret_cast<CursorObj*>(h);
    std::lock_guard<std::mutex> g(cursorLock());
    return cursors().count(o) ? o : nullptr;
}

HCURSOR standardCursor(uintptr_t id)
{
    // Shared like stock objects: made once, never destroyed.
    static auto& cache = *new std::map<uintptr_t, HCURSOR>;
    auto it = cache.find(id);
    if (it != cache.end())
        return it->second;
    Qt::CursorShape shape;
    switch (id) {
    case 32513:
        shape = Qt::IBeamCursor;
        break;
    case 32514:
        shape = Qt::WaitCursor;
        break;
    case 32515:
        shape = Qt::CrossCursor;
        break;
    case 32516:
        shape = Qt::UpArrowCursor;
        break;
    case 32640:
    case 32646:
        shape = Qt::SizeAllCursor;
        break;
    case 32642:
        shape = Qt::SizeFDiagCursor;
        break;
    case 32643:
        shape = Qt::SizeBDiagCursor;
        break;
    case 32644:
        shape = Qt::SizeHorCursor;
        break;
    case 32645:
        shape = Qt::SizeVerCursor;
        break;
    case 32648:
        shape = Qt::ForbiddenCursor;
        break;
    case 32649:
        shape = Qt::PointingHandCursor;
        break;
    case 32650:
        shape = Qt::BusyCursor;
        break;
    case 32651:
        shape = Qt::WhatsThisCursor;
        break;
    case 30980: // the class library's vertical and horizontal split cursors
        shape = Qt::SplitHCursor;
        break;
    case 30981:
        shape = Qt::SplitVCursor;
        break;
    case 32512:
        shape = Qt::ArrowCursor;
        break;
    // Unknown ids give null and are not cached, which lets LoadCursor go on to the resources.
    default:
        return nullptr;
    }
    HCURSOR h = makeCursor(QCursor(shape));
    cache[id] = h;
    return h;
}

// A .cur file: an ICO-shaped directory whose entries carry the hot spot.
HCURSOR cursorFromFile(const unsigned char* data, size_t size)
{
    // The 6-byte header plus one 16-byte directory entry make 22 bytes, enough for the reads up to
    // offset 13 below.
    if (size < 22)
        return nullptr;
    auto word = [&](size_t at) { return (int)(data[at] | (data[at + 1] << 8)); };
    // Type 2 marks a cursor, where an icon has 1, and the directory must list at least one image.
    if (word(0) != 0 || word(2) != 2 || word(4) < 1)
        return nullptr;
    // The hot spot comes from the first directory entry, which starts at offset 6: x at offset 10,
    // y at 12.
    int hotX = word(6 + 4), hotY = word(6 + 6);
    QImage img = QImage::fromData(data, (int)size, "CUR");
    if (img.isNull())
        img = QImage::fromData(data, (int)size, "ICO");
    if (img.isNull())
        return nullptr;
    return makeCursor(QCursor(QPixmap::fromImage(img), hotX, hotY));
}
} // namespace

HCURSOR CreateCursor(
    HINSTANCE, int xHot, int yHot, int width, int height, const void* andPlane, const void* xorPlane)
{
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andPlane || !xorPlane)
        return nullptr;
    const auto* a = static_cast<const unsigned char*>(andPlane);
    const auto* x = static_cast<const unsigned char*>(xorPlane);
    // Rows are padded to 16-bit words: a width of 16 takes 2 bytes, a width of 20 takes (35 / 16)
    // * 2 = 4.
    const int stride = (width + 15) / 16 * 2;
    // Qt's bitmap and mask: black where bitmap and mask are set, white where only the mask
    // is, transparent where neither is, the screen inverted where only the bitmap is.
    QImage bitmap(width, height, QImage::Format_RGB32), mask(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // The leftmost pixel is the high bit: column 10 is in the row's second byte, under
            // mask 0x20.
            const int at = row * stride + col / 8, bit = 0x80 >> (col % 8);
            const bool andBit = a[at] & bit, xorBit = x[at] & bit;
            // Black here becomes a set bit. AND 0 sets the mask, with XOR 0 giving black and XOR 1
            // white; AND 1 clears it, with XOR 0 giving transparent and XOR 1 inverted.
            bitmap.setPixel(col, row, andBit == xorBit ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            mask.setPixel(col, row, andBit ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    // The hot spot is clamped into the image, so an outside point moves to the nearest edge.
    return makeCursor(QCursor(QBitmap::fromImage(bitmap, Qt::MonoOnly | Qt::ThresholdDither),
        QBitmap::fromImage(mask, Qt::MonoOnly | Qt::ThresholdDither), std::clamp(xHot, 0, width - 1),
        std::clamp(yHot, 0, height - 1)));
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    if (!name)
        return nullptr;
    if (IS_INTRESOURCE(name)) {
        uintptr_t id = (uintptr_t)name;
        // These ids try the standard shapes before the resources; a smaller id with an instance
        // goes to the resources first.
        if (!instance || id >= 32512 || id == 30980 || id == 30981) {
            if (HCURSOR h = standardCursor(id))
                return h;
        }
    }
    const void* data;
    size_t size;
    if (!findResourceBytes(12, name, &data, &size))
        return IS_INTRESOURCE(name) ? standardCursor((uintptr_t)name) : nullptr;
    return cursorFromFile(static_cast<const unsigned char*>(data), size);
}

// The copy is a separate object with its own handle, so destroying either leaves the other valid.
HCURSOR CopyCursor(HCURSOR cursor)
{
    CursorObj* o = cursorObj(cursor);
    return o ? makeCursor(o->cursor) : nullptr;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    auto* o = reinterpret_cast<CursorObj*>(cursor);
    // The lookup and the removal share one lock, so two threads destroying the same handle cannot
    // both delete it; the later one gets FALSE.
    std::lock_guard<std::mutex> g(cursorLock());
    if (!cursors().count(o))
        return FALSE;
    cursors().erase(o);
    delete o;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_current;
    g_current = cursor;
    CursorObj* o = cursorObj(cursor);
    // A target named in the cursor request takes precedence over the widget under the pointer.
    QWidget* target = cursorRequest().target;
    if (!target) {
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        target = under;
    }
    if (target) {
        // A null or unknown handle hides the pointer over the widget instead of restoring the
        // default shape.
        if (o)
            target->setCursor(o->cursor);
        else
            target->setCursor(Qt::BlankCursor);
    }
    // Set even when no widget was found, so the request shows that SetCursor was called.
    cursorRequest().set = true;
    return old;
}

HCURSOR GetCursor()
{
    return g_current;
}

// The count starts at 0, so a first hide returns -1 and a matching show returns 0.
int ShowCursor(BOOL show)
{
    g_showCount += show ? 1 : -1;
    return g_showCount;
}

// A null or unknown handle gives Qt's default arrow here, unlike SetCursor, which blanks the
// pointer.
QCursor mfc_internal::qtCursor(HCURSOR cursor)
{
    CursorObj* o = cursorObj(cursor);
    return o ? o->cursor : QCursor();
}
