// System colours, palette-relative colours, stock objects and new bitmaps.
#include "platform/mfc/gdi/internal/Objects.h"

#include <iterator>

namespace gdi
{

namespace
{

// The classic (Windows Standard) scheme.
const COLORREF kSysColors[31] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128), // COLOR_BACKGROUND
    RGB(0, 0, 128), // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0), // COLOR_WINDOWFRAME
    RGB(0, 0, 0), // COLOR_MENUTEXT
    RGB(0, 0, 0), // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128), // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0), // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0), // COLOR_3DDKSHADOW
    RGB(192, 192, 192), // COLOR_3DLIGHT
    RGB(0, 0, 0), // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(0, 0, 0), // (unused)
    RGB(0, 0, 255), // COLOR_HOTLIGHT
    RGB(16, 132, 208), // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192), // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128), // COLOR_MENUHILIGHT
    RGB(192, 192, 192), // COLOR_MENUBAR
};

// The 20 static entries of the default palette.
const PALETTEENTRY kDefaultPalette[20] = {
    { 0, 0, 0, 0 },
    { 128, 0, 0, 0 },
    { 0, 128, 0, 0 },
    { 128, 128, 0, 0 },
    { 0, 0, 128, 0 },
    { 128, 0, 128, 0 },
    { 0, 128, 128, 0 },
    { 192, 192, 192, 0 },
    { 192, 220, 192, 0 },
    { 166, 202, 240, 0 },
    { 255, 251, 240, 0 },
    { 160, 160, 164, 0 },
    { 128, 128, 128, 0 },
    { 255, 0, 0, 0 },
    { 0, 255, 0, 0 },
    { 255, 255, 0, 0 },
    { 0, 0, 255, 0 },
    { 255, 0, 255, 0 },
    { 0, 255, 255, 0 },
    { 255, 255, 255, 0 },
};

} // namespace

// An index outside the 31 entries gives black rather than an error. Index 25 passes the check and
// also reads black, from its placeholder entry.
QRgb sysColorRgb(int index)
{
    if (index < 0 || index >= int(std::size(kSysColors)))
        return qRgb(0, 0, 0);
    return rgbOf(kSysColors[index]);
}

// Strips a COLORREF down to red, green and blue. The top byte says how to read the rest, so this
// has to run before rgbOf wherever a caller may pass a palette-relative colour.
COLORREF plainColor(COLORREF c)
{
    switch (c >> 24) {
    case 0x01: { // PALETTEINDEX into the default palette
        unsigned i = c & 0xFFFF;
        // The low 16 bits may name an entry past the 20 known ones, and such an index falls back
        // to entry 0, black. For example 0x01000007 gives (192, 192, 192), while 0x01000014, index
        // 20, gives black.
        if (i >= std::size(kDefaultPalette))
            i = 0;
        return RGB(kDefaultPalette[i].peRed, kDefaultPalette[i].peGreen, kDefaultPalette[i].peBlue);
    }
    default:
        // A PALETTERGB value has its colour in the low three bytes, so dropping the tag is enough:
        // 0x02FF0000 becomes 0x00FF0000, blue.
        return c & 0x00FFFFFF;
    }
}

// The channel sum runs from 0 to 765 and 383 is the first value above half. Grey 127 sums to 381
// and turns black, grey 128 sums to 384 and turns white.
QRgb monoOf(QRgb c)
{
    // The nearer of black and white.
    return qRed(c) + qGreen(c) + qBlue(c) >= 383 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
}

namespace
{

LOGFONT stockFont(LONG height, LONG weight, BYTE pitchFamily, const char* face)
{
    LOGFONT lf {};
    // By the GDI convention a positive height is the cell height and a negative one the character
    // height without internal leading. That is why DEFAULT_GUI_FONT can ask for -11 while the
    // others pass 12 to 16.
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = pitchFamily;
    // The structure starts zeroed and the copy stops one short of the array, so the face name
    // stays terminated even when it is cut.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Holds the shared objects, indexed directly by the GDI stock constants and by system colour
// number. The constructor fills everything once, and the accessors below only read it.
struct Stock {
    // The stock constants leave a gap at 9, between NULL_PEN and OEM_FIXED_FONT, and that slot
    // stays null.
    Object* objects[DC_PEN + 1] = {};
    Object* sysBrushes[std::size(kSysColors)] = {};
    Bitmap* defaultBitmap = nullptr;

    Stock()
    {
        auto brush = [](UINT style, COLORREF c) {
            auto* b = new Brush;
            b->style = style;
            b->color = c;
            return b;
        };
        auto pen = [](UINT style, COLORREF c) {
            auto* p = new Pen;
            p->style = style;
            p->color = c;
            return p;
        };
        auto font = [](const LOGFONT& lf) {
            auto* f = new Font;
            f->lf = lf;
            return f;
        };
        objects[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
        objects[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
        objects[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
        objects[NULL_BRUSH] = brush(BS_NULL, 0);
        objects[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
        objects[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
        objects[NULL_PEN] = pen(PS_NULL, 0);
        objects[OEM_FIXED_FONT] = font(stockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal"));
        objects[ANSI_FIXED_FONT] = font(stockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier"));
        objects[ANSI_VAR_FONT] = font(stockFont(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
        objects[SYSTEM_FONT] = font(stockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
        objects[DEVICE_DEFAULT_FONT] = font(stockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
        objects[SYSTEM_FIXED_FONT] = font(stockFont(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys"));
        objects[DEFAULT_GUI_FONT]
            = font(stockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"));
        auto* pal = new Palette;
        pal->entries.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
        objects[DEFAULT_PALETTE] = pal;
        auto* dcBrush = brush(BS_SOLID, RGB(255, 255, 255));
        // Same style and colour as WHITE_BRUSH, so this flag is what tells the two apart. DC_PEN
        // and BLACK_PEN are told apart in the same way.
        dcBrush->dcBrush = true;
        objects[DC_BRUSH] = dcBrush;
        auto* dcPen = pen(PS_SOLID, RGB(0, 0, 0));
        dcPen->dcPen = true;
        objects[DC_PEN] = dcPen;
        for (size_t i = 0; i < std::size(kSysColors); ++i) {
            auto* b = brush(BS_SOLID, kSysColors[i]);
            // The brush remembers which system colour it stands for, since several entries share
            // one colour and the colour alone would not tell. Slot 25 gets a brush too, but
            // sysColorBrush does not hand it out.
            b->sysColor = int(i);
            sysBrushes[i] = b;
        }
        defaultBitmap = new Bitmap;
        defaultBitmap->image = QImage(1, 1, QImage::Format_RGB32);
        defaultBitmap->image.fill(0xFF000000u);
        // Monochrome is a property kept beside the pixels: the image itself is 32 bits deep, as it
        // is for the bitmaps of makeBitmap.
        defaultBitmap->mono = true;
        defaultBitmap->bitsPixel = 1;
        auto keep = [](Object* o) {
            // Skips the empty slot 9 of the stock table.
            if (o) {
                // Marked before it is registered, so the object is already known as stock once it
                // can be found by handle. surfaceOf relies on this mark to refuse drawing on the
                // default bitmap.
                o->stock = true;
                registerObject(o);
            }
        };
        for (Object* o : objects)
            keep(o);
        for (Object* o : sysBrushes)
            keep(o);
        keep(defaultBitmap);
    }
};

Stock& stock()
{
    // Built on first use. C++ guarantees that a local static is initialised once, even if two
    // threads get here together.
    static Stock* s = new Stock; // never freed: stock objects outlive every DC
    return *s;
}

} // namespace

// Returns null for an index out of range and for the unassigned index 9.
Object* stockObject(int index)
{
    if (index < 0 || index > DC_PEN)
        return nullptr;
    return stock().objects[index];
}

Bitmap* defaultBitmap()
{
    return stock().defaultBitmap;
}

// Hands out the shared brush, not a new one, so repeated calls with one index return the same
// object. Index 25 has no system colour and gives null like an index out of range.
Object* sysColorBrush(int index)
{
    if (index < 0 || index >= int(std::size(kSysColors)) || index == 25)
        return nullptr;
    return stock().sysBrushes[index];
}

Bitmap* makeBitmap(int w, int h, bool mono)
{
    // Besides the limit on each side, the area may not exceed 2^28 pixels, which is 1 GiB at four
    // bytes each. 16384 x 16384 is exactly the limit and passes, 32767 x 8193 does not.
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767 || int64_t(w) * h > (int64_t(1) << 28))
        return nullptr;
    auto* b = new Bitmap;
    b->image = QImage(w, h, QImage::Format_RGB32);
    // QImage reports a failed allocation as a null image. The bitmap is not registered yet, so a
    // plain delete is enough.
    if (b->image.isNull()) {
        delete b;
        return nullptr;
    }
    // A new QImage holds uninitialised memory; this makes it opaque black.
    b->image.fill(0xFF000000u);
    b->mono = mono;
    b->bitsPixel = mono ? 1 : 32;
    registerObject(b);
    return b;
}

} // namespace gdi

namespace mfc_internal
{

// Palette-relative colours are resolved first, so the result is an ordinary opaque RGB colour.
QColor qColorOf(COLORREF c)
{
    return QColor::fromRgb(gdi::rgbOf(gdi::plainColor(c)));
}

// Alpha is dropped, as a plain COLORREF has no place for it.
COLORREF colorrefOf(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace mfc_internal
