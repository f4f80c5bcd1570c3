// The window side's bridges to the drawing side, over the drawing side's own interface.
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <cstring>
#include <map>
#include <mutex>

namespace mfc_internal
{

// Converts fonts, icons, bitmaps, brushes and device contexts between GDI handles, Qt objects and
// class-library objects. Handles are read by copying their description out with ::GetObject, and a
// null or unreadable one gives a default font, a null image or false. Fonts travel both ways, and
// those made from a QFont are cached and shared.
QFont qtFont(HFONT font)
{
    LOGFONT lf {};
    if (!font || ::GetObject(font, sizeof lf, &lf) != (int)sizeof lf)
        return QFont();
    // A negative height is the character height, a positive one the cell height.
    int px = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? std::max(1, lf.lfHeight * 4 / 5) : 11;
    QFont f = dialogFont(lf.lfFaceName, 8, (int)lf.lfWeight, lf.lfItalic != 0);
    // Replaces the size given to dialogFont: a character height of -12 gives 12 pixels, and so
    // does a cell height of 16 (16 * 4 / 5).
    f.setPixelSize(std::max(1, px));
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

HFONT fontHandle(const QFont& font)
{
    static std::mutex lock;
    static std::map<QString, HFONT> cache;
    QString key = font.toString();
    // Held through lookup and creation, so two threads asking for the same font get one handle.
    std::lock_guard<std::mutex> g(lock);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    LOGFONT lf {};
    // pixelSize() is -1 for a font set in points; the size is then converted at 96 dpi and
    // rounded, so 9 points give (864 + 36) / 72 = 12.
    lf.lfHeight = -(font.pixelSize() > 0 ? font.pixelSize() : (font.pointSize() * 96 + 36) / 72);
    lf.lfWeight = font.bold() ? 700 : 400;
    lf.lfItalic = font.italic();
    lf.lfUnderline = font.underline();
    lf.lfStrikeOut = font.strikeOut();
    std::string face = font.family().toStdString();
    // The class library's faces for the installed families the window side maps them to.
    if (face == "Liberation Sans")
        face = "MS Sans Serif";
    else if (face == "Liberation Serif")
        face = "Times New Roman";
    else if (face == "Liberation Mono")
        face = "Courier New";
    // The last byte stays zero from the initialisation, so a longer name is cut but still
    // terminated.
    strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
    HFONT h = ::CreateFontIndirect(&lf);
    cache[key] = h; // kept for the life of the process, as stock objects are
    return h;
}

QImage qtImage(HICON icon)
{
    return icon ? imageFromIcon(icon) : QImage();
}
QImage qtImage(HBITMAP bitmap)
{
    return bitmap ? imageFromBitmap(bitmap) : QImage();
}

bool brushColor(HBRUSH brush, QColor* out)
{
    LOGBRUSH lb {};
    if (!brush || ::GetObject(brush, sizeof lb, &lb) != (int)sizeof lb || lb.lbStyle != BS_SOLID)
        return false;
    if (out)
        *out = QColor(GetRValue(lb.lbColor), GetGValue(lb.lbColor), GetBValue(lb.lbColor));
    return true;
}

CDC* dcFromHandle(HDC dc)
{
    return dc ? CDC::FromHandle(dc) : nullptr;
}
HDC dcHandle(CDC* dc)
{
    return dc ? dc->m_hDC : nullptr;
}
CFont* fontFromHandle(HFONT font)
{
    return font ? CFont::FromHandle(font) : nullptr;
}
HFONT fontHandleOf(CFont* font)
{
    return font ? static_cast<HFONT>(font->m_hObject) : nullptr;
}
HBITMAP bitmapHandleOf(CBitmap* bitmap)
{
    return bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr;
}

void drawImage(HDC dc, int x, int y, const QImage& image)
{
    if (!dc || image.isNull())
        return;
    // The icon is a temporary carrier that keeps the image's alpha; it belongs to this function,
    // which destroys it after drawing.
    HICON icon = iconFromImage(image.convertToFormat(QImage::Format_ARGB32));
    if (!icon)
        return;
    ::DrawIconEx(dc, x, y, icon, image.width(), image.height(), 0, nullptr, DI_NORMAL);
    ::DestroyIcon(icon);
}

} // namespace mfc_internal
