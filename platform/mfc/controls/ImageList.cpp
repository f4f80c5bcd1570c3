// Image lists: the ImageList_* functions and the class library's CImageList.
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/ImageLists_p.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace mfc_internal
{

namespace
{

// Guards the lists and their images. Lists are written on the window thread (a loader thread
// hands its images over inside a sent message); the lock keeps a stray writer from racing.
std::recursive_mutex& listLock()
{
    // The mutex is recursive because locked functions call one another: DeleteImageList holds it
    // while it calls Detach and ImageList_Destroy.
    static std::recursive_mutex m;
    return m;
}

// Live lists by address. ImageList_Create enters a list and ImageList_Destroy takes it out, which
// is how il tells a valid handle from a stale one.
std::set<ImageListObj*>& imageLists()
{
    static std::set<ImageListObj*> s;
    return s;
}

// Turns a handle into its object, or null if the handle is null or no longer registered. The
// pointer is only compared, not dereferenced, so a destroyed list's handle can be passed in. Call
// with listLock held.
ImageListObj* il(HIMAGELIST h)
{
    auto* o = reinterpret_cast<ImageListObj*>(h);
    return imageLists().count(o) ? o : nullptr;
}

// Cuts a horizontal strip into cells of the list's size, appends them and returns the index of the
// first, or -1 for a null strip. Transparency is applied to the whole strip before cutting. A mask
// bitmap takes precedence over maskColor.
int addImages(ImageListObj* o, QImage strip, const QImage* mask, const COLORREF* maskColor)
{
    if (strip.isNull())
        return -1;
    // The pixels need an alpha channel, since transparent ones are written as 0, which is alpha 0.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    if (mask && !mask->isNull()) {
        QImage m = mask->convertToFormat(QImage::Format_RGB32);
        // Only the area that strip and mask share is visited; strip pixels beyond a smaller mask
        // keep their own alpha.
        for (int y = 0; y < strip.height() && y < m.height(); ++y)
            for (int x = 0; x < strip.width() && x < m.width(); ++x)
                if (qGray(m.pixel(x, y)) > 127) // white mask bits are transparent
                    strip.setPixel(x, y, 0);
    } else if (maskColor && *maskColor != CLR_NONE) {
        // COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are
        // repacked: red is 0x000000FF as a COLORREF and 0xFFFF0000 as a QRgb. The comparison below
        // drops the alpha byte.
        QRgb key = qRgb(GetRValue(*maskColor), GetGValue(*maskColor), GetBValue(*maskColor));
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                if ((strip.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF))
                    strip.setPixel(x, y, 0);
    }
    int first = (int)o->images.size();
    // Whole cells only, but at least one: with cx 16, a strip 70 wide gives 4 images and its last
    // 6 columns are dropped, while one 10 wide gives a single image padded with transparent
    // pixels.
    int n = std::max(1, strip.width() / std::max(o->cx, 1));
    for (int i = 0; i < n; ++i)
        o->images.push_back(strip.copy(i * o->cx, 0, o->cx, o->cy));
    return first;
}

QImage blankImage(const ImageListObj* o)
{
    QImage img(o->cx, o->cy, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it has to be filled before use.
    img.fill(Qt::transparent);
    return img;
}

} // namespace

// The lock is released on return, so a caller that goes on to use the object must hold listLock
// itself, as the CImageList methods do.
ImageListObj* imageListObject(HIMAGELIST list)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    return il(list);
}

// A bad handle or index gives a null QIcon. The icon gets its own pixmap and does not follow later
// changes to the list.
QIcon iconFrom(HIMAGELIST list, int index)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = il(list);
    if (!o || index < 0 || index >= (int)o->images.size())
        return QIcon();
    return QIcon(QPixmap::fromImage(o->images[(size_t)index]));
}

} // namespace mfc_internal

using namespace mfc_internal;

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    // A cell size must be positive, because addImages divides by the width and blankImage
    // allocates from both sizes.
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto* o = new ImageListObj;
    o->cx = cx;
    o->cy = cy;
    imageLists().insert(o);
    return reinterpret_cast<HIMAGELIST>(o);
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = il(list);
    if (!o)
        return FALSE;
    // Unregistered before it is freed, so that il rejects the handle from here on.
    imageLists().erase(o);
    delete o;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = il(list);
    return o ? (int)o->images.size() : 0;
}

// Returns the index of the first image added, or -1. A wide bitmap can add several images in one
// call.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = il(list);
    if (!o)
        return -1;
    QImage m = mask ? qtImage(mask) : QImage();
    return addImages(o, qtImage(image), mask ? &m : nullptr, nullptr);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = il(list);
    if (!o)
        return -1;
    return addImages(o, qtImage(image), nullptr, &mask);
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = il(list);
    if (!o)
        return -1;
    QImage img = qtImage(icon);
    if (img.isNull())
        return -1;
    // An icon becomes exactly one cell, stretched to the list's size without keeping its
    // proportions.
    o->images.push_back(img.scaled(o->cx, o->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32));
    return (int)o->images.size() - 1;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = il(list);
    if (!o)
        return FALSE;
    // Index -1 empties the list but leaves it alive and its handle valid.
    if (index == -1) {
        o->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= (int)o->images.size())
        return FALSE;
    // Later images move down by one: removing 1 of 0..3 turns the old 2 and 3 into 1 and 2, so
    // indexes kept elsewhere must be adjusted.
    o->images.erase(o->images.begin() + index);
    return TRUE;
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = il(list);
    if (!o || index < 0 || index >= (int)o->images.size())
        return FALSE;
    // Cut like an added image, then put in place of the old one.
    ImageListObj cell;
    // The temporary list has the same cell size, so addImages cuts and masks the bitmap just as it
    // does for an added one. Only the first cell is used, and the real list stays untouched if the
    // cut fails.
    cell.cx = o->cx;
    cell.cy = o->cy;
    QImage m = mask ? qtImage(mask) : QImage();
    if (addImages(&cell, qtImage(image), mask ? &m : nullptr, nullptr) < 0)
        return FALSE;
    QImage img = blankImage(o);
    QPainter p(&img);
    // Source mode copies the pixels with their alpha instead of blending them over the blank cell.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, cell.images[0]);
    p.end();
    o->images[(size_t)index] = img;
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = il(list);
    if (!o || index < 0 || index >= (int)o->images.size())
        return FALSE;
    drawImage(dc, x, y, o->images[(size_t)index]);
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = il(list);
    if (!o)
        return FALSE;
    if (cx)
        *cx = o->cx;
    if (cy)
        *cy = o->cy;
    return TRUE;
}

IMPLEMENT_DYNCREATE(CImageList, CObject)

namespace
{
// Wrappers made by FromHandle for lists that had no attached object, one for each handle. They do
// not own their list.
std::map<HIMAGELIST, CImageList*>& imageListTemporaries()
{
    static std::map<HIMAGELIST, CImageList*> m;
    return m;
}

// The object a list is attached to.
std::map<HIMAGELIST, CImageList*>& imageListObjects()
{
    static std::map<HIMAGELIST, CImageList*> m;
    return m;
}
} // namespace

CImageList::CImageList()
    : m_hImageList(nullptr)
{
}

CImageList::~CImageList()
{
    // A temporary only drops its own map entry and leaves the list alive; an object that owns its
    // list destroys it. The check against this matters because a temporary and an attached object
    // can exist for the same handle.
    auto it = imageListTemporaries().find(m_hImageList);
    if (it != imageListTemporaries().end() && it->second == this)
        imageListTemporaries().erase(it);
    else
        DeleteImageList();
}

// Prefers the object the list is attached to, then a temporary, which is made on first request and
// reused, so repeated calls give the same pointer. The caller does not own the result.
CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    if (!list)
        return nullptr;
    auto permanent = imageListObjects().find(list);
    if (permanent != imageListObjects().end())
        return permanent->second;
    CImageList*& t = imageListTemporaries()[list];
    if (!t) {
        // The handle is set directly rather than through Attach, which would register the
        // temporary as the list's permanent object.
        t = new CImageList;
        t->m_hImageList = list;
    }
    return t;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

// Loads a strip whose height becomes the cell height: a 64x16 bitmap with cx 16 gives four 16x16
// images. Pixels of the mask colour become transparent.
BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    HBITMAP bmp = ::LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(bitmapId));
    QImage img = qtImage(bmp);
    if (img.isNull())
        return FALSE;
    if (!Attach(ImageList_Create(cx, img.height(), ILC_COLOR24 | ILC_MASK, 0, grow)))
        return FALSE;
    ImageList_AddMasked(m_hImageList, bmp, mask);
    return TRUE;
}

BOOL CImageList::Attach(HIMAGELIST list)
{
    // Refusing null lets both Create overloads pass a failed ImageList_Create straight through. An
    // object that already holds a list must detach or delete it first.
    if (!list || m_hImageList)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(listLock());
    m_hImageList = list;
    imageListObjects()[list] = this;
    return TRUE;
}

// Gives the list up without destroying it; the caller now owns the handle. Returns null if nothing
// was attached.
HIMAGELIST CImageList::Detach()
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    auto it = imageListObjects().find(h);
    // Another object may have attached the same handle since and replaced the entry, which must
    // then stay.
    if (it != imageListObjects().end() && it->second == this)
        imageListObjects().erase(it);
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(listLock());
    // Detaching first clears m_hImageList, so the destructor will not try to delete the list a
    // second time.
    HIMAGELIST h = Detach();
    // A temporary object of the list goes with it.
    auto it = imageListTemporaries().find(h);
    if (it != imageListTemporaries().end()) {
        CImageList* t = it->second;
        imageListTemporaries().erase(it);
        // With its map entry gone, the temporary's destructor would take the owning path and
        // destroy the list; a null handle makes it do nothing. Pointers that FromHandle returned
        // for it are dead after this.
        t->m_hImageList = nullptr;
        delete t;
    }
    return ImageList_Destroy(h);
}

int CImageList::GetImageCount() const
{
    return ImageList_GetImageCount(m_hImageList);
}
int CImageList::Add(CBitmap* bitmap, CBitmap* mask)
{
    return ImageList_Add(m_hImageList, bitmapHandleOf(bitmap), mask ? bitmapHandleOf(mask) : nullptr);
}
int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    return ImageList_AddMasked(m_hImageList, bitmapHandleOf(bitmap), mask);
}
int CImageList::Add(HICON icon)
{
    return ImageList_AddIcon(m_hImageList, icon);
}
BOOL CImageList::Remove(int index)
{
    return ImageList_Remove(m_hImageList, index);
}
BOOL CImageList::Replace(int index, HICON icon)
{
    // Held for the whole method, so the list cannot be destroyed between the lookup and the write.
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = imageListObject(m_hImageList);
    QImage img = qtImage(icon);
    if (!o || img.isNull() || index < 0 || index >= (int)o->images.size())
        return FALSE;
    o->images[(size_t)index] = img.scaled(o->cx, o->cy).convertToFormat(QImage::Format_ARGB32);
    return TRUE;
}
BOOL CImageList::Replace(int index, CBitmap* bitmap, CBitmap* mask)
{
    return ImageList_Replace(
        m_hImageList, index, bitmapHandleOf(bitmap), mask ? bitmapHandleOf(mask) : nullptr);
}
HICON CImageList::ExtractIcon(int)
{
    return nullptr;
}
BOOL CImageList::Draw(CDC* dc, int index, POINT pt, UINT style)
{
    return ImageList_Draw(m_hImageList, index, dcHandle(dc), pt.x, pt.y, style);
}
COLORREF CImageList::SetBkColor(COLORREF c)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = imageListObject(m_hImageList);
    if (!o)
        return CLR_NONE;
    COLORREF old = o->bk;
    o->bk = c;
    return old;
}
COLORREF CImageList::GetBkColor() const
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = imageListObject(m_hImageList);
    return o ? o->bk : CLR_NONE;
}
// Shrinking drops images from the end and growing appends transparent ones: going from 3 to 5
// keeps 0..2 and adds blanks at 3 and 4, ready for Replace.
BOOL CImageList::SetImageCount(UINT count)
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = imageListObject(m_hImageList);
    if (!o)
        return FALSE;
    o->images.resize(count, blankImage(o));
    return TRUE;
}
BOOL CImageList::GetImageInfo(int index, IMAGEINFO* info) const
{
    std::lock_guard<std::recursive_mutex> lock(listLock());
    ImageListObj* o = imageListObject(m_hImageList);
    if (!o || !info || index < 0 || index >= (int)o->images.size())
        return FALSE;
    *info = IMAGEINFO {};
    info->rcImage = RECT { 0, 0, o->cx, o->cy };
    return TRUE;
}
