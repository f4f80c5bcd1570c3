#include "labeldoc/print/LabelPrinting.h"

#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/DrawScopes.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
enum class Face { disc, frontInside, back };

// The keep-alive call, the drawing state the window had when the sheet began, and the
// picture the print has moved while it draws it (by `shift`).
struct KeepAlive {
    void (*call)() = nullptr;
    float zoom = 1.0f;
    CDC* reference = nullptr;
    DWORD last = 0;
    CBaseObject* moved = nullptr;
    POINT shift {};
};
KeepAlive gKeepAlive;

// Between two objects of a printed page, and while the printer takes a picture: lets the
// window answer, as it draws without the print's state and with the picture in its place.
void keepAnswering()
{
    if (!gKeepAlive.call || GetTickCount() - gKeepAlive.last < 20)
        return;
    {
        CZoomScope zoom(gKeepAlive.zoom);
        CRefDCScope reference(gKeepAlive.reference);
        CPrintClipScope clip(nullptr);
        CBaseObject* moved = gKeepAlive.moved;
        if (moved) {
            moved->m_x += gKeepAlive.shift.x;
            moved->m_y += gKeepAlive.shift.y;
        }
        gKeepAlive.call();
        if (moved) {
            moved->m_x -= gKeepAlive.shift.x;
            moved->m_y -= gKeepAlive.shift.y;
        }
    }
    gKeepAlive.last = GetTickCount();
}

bool sameName(const CLabelStock& a, const CLabelStock& b)
{
    return strcmp((LPCTSTR)a.m_strName, (LPCTSTR)b.m_strName) == 0;
}

void drawBorder(CDC* printer, RECT r, Face face, const PrintAlignment& alignment)
{
    CPen pen(alignment.borderStyle == 1 ? PS_DASH : PS_SOLID, 1, alignment.borderColour);
    CPen* old = printer->SelectObject(&pen);
    if (face == Face::disc) {
        const POINT at { r.left, r.top + (r.top - r.bottom) / 2 };
        printer->Arc(&r, at, at);
    } else {
        printer->MoveTo(r.left, r.top);
        printer->LineTo(r.right, r.top);
        printer->LineTo(r.right, r.bottom);
        printer->LineTo(r.left, r.bottom);
        printer->LineTo(r.left, r.top);
    }
    printer->SelectObject(old);
}

// The page that label `index` of the stock receives.
CCoverPage* pageFor(CLabelDocument& doc, Face face, const CLabelStock& stock, int index)
{
    switch (face) {
    case Face::disc:
        return &doc.m_pages[CLabelDocument::discPage];
    case Face::back:
        return &doc.m_pages[CLabelDocument::backPage];
    case Face::frontInside:
        break;
    }
    const bool firstIsFront = strcmp((LPCTSTR)stock.m_labels[0].m_strKind, (LPCTSTR)stock.m_strKind) == 0;
    return &doc.m_pages[firstIsFront && index > 0 ? CLabelDocument::insidePage : CLabelDocument::frontPage];
}

// A distance of the alignment in hundredths of a millimetre, within the range the printing
// takes, so no setting can overflow the geometry or make a label's clip unbounded.
int alignmentDistance(int millimetres)
{
    return std::clamp(millimetres, -kMaxAlignment, kMaxAlignment) * 100;
}

// Prints the page on one label: the clip (the disc's without its centre hole), the page, the
// outline when the stock asks.
void printLabel(CDC* printer, CLabelDocument& doc, Face face, CLabelStock& stock, int index,
    const PrintAlignment& alignment, POINT physical, POINT origin)
{
    const CStockLabel& label = stock.m_labels[index];
    const int offsetX = alignmentDistance(alignment.offsetX), offsetY = alignmentDistance(alignment.offsetY);
    const int expandX = alignmentDistance(alignment.expandWidth),
              expandY = alignmentDistance(alignment.expandHeight);
    CCoverPage* page = pageFor(doc, face, stock, index);
    const RECT& l = label.m_rcLabel;
    RECT expanded { l.left, -l.top, AddSat(l.right, expandX), AddSat(-l.bottom, -expandY) };
    // Logical (0.01 mm, y up) to the printer's device units, moved by the alignment.
    auto toDevice = [&](RECT r) {
        r = RECT { AddSat(r.left, -offsetX), AddSat(r.top, -offsetY), AddSat(r.right, -offsetX),
            AddSat(r.bottom, -offsetY) };
        printer->LPtoDP(&r);
        OffsetRect(&r, -physical.x, -physical.y);
        return r;
    };
    const RECT clip = toDevice(expanded);
    CRgn region;
    if (face == Face::disc) {
        region.CreateEllipticRgn(clip.left, clip.top, clip.right, clip.bottom);
        // The hole stays empty, as the page shows it: centred on the page.
        const int cx = AddSat(l.left, page->m_nWidth / 2), cy = AddSat(-l.top, -(page->m_nHeight / 2));
        const int hw = doc.m_stockDisc.m_nHoleWidth / 2, hh = doc.m_stockDisc.m_nHoleHeight / 2;
        const RECT hole = toDevice(RECT { AddSat(cx, -hw), AddSat(cy, hh), AddSat(cx, hw), AddSat(cy, -hh) });
        CRgn centre;
        centre.CreateEllipticRgn(hole.left, hole.top, hole.right, hole.bottom);
        region.CombineRgn(&region, &centre, RGN_DIFF);
    } else {
        region.CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
    }
    {
        // Published for the pictures only while this label prints.
        CPrintClipScope published(&region);
        printer->SelectClipRgn(nullptr);
        printer->SelectClipRgn(&region);
        CBackBufferDC scratch;
        scratch.Create(page->m_nWidth, page->m_nHeight, nullptr);
        RenderPageForPrint(printer, &scratch, origin.x, origin.y, expandX, expandY, label, *page);
        printer->SelectClipRgn(nullptr);
    }
    region.DeleteObject();
    if (stock.m_bPrintBorder) {
        OffsetRect(&expanded, -origin.x, -origin.y);
        drawBorder(printer, expanded, face, alignment);
    }
}

// The part the three faces share; false when the face is not printed on this sheet. Without
// a printer only the job's flags move on.
bool printFace(
    CDC* printer, CLabelDocument& doc, Face face, CLabelStock& stock, const PrintAlignment& alignment)
{
    if (stock.m_bPrinted)
        return false;
    stock.m_bPrinted = TRUE;
    if (!stock.m_bPrintThisFace)
        return false;
    if (!printer)
        return true;
    const POINT physical { printer->GetDeviceCaps(PHYSICALOFFSETX), printer->GetDeviceCaps(PHYSICALOFFSETY) };
    POINT origin = physical;
    printer->DPtoLP(&origin);
    origin.x = AddSat(origin.x, alignmentDistance(alignment.offsetX));
    origin.y = AddSat(origin.y, alignmentDistance(alignment.offsetY));
    for (int i = 0; i < stock.m_nLabelCount; ++i) {
        const CStockLabel& label = stock.m_labels[i];
        if (label.m_bUseForPrint && strcmp((LPCTSTR)label.m_strKind, (LPCTSTR)stock.m_strKind) == 0)
            printLabel(printer, doc, face, stock, i, alignment, physical, origin);
    }
    return true;
}

int discFace(CDC* printer, CLabelDocument& doc, const PrintAlignment& alignment)
{
    return printFace(printer, doc, Face::disc, doc.m_stockDisc, alignment) ? 1 : 0;
}

int frontInsideFace(CDC* printer, CLabelDocument& doc, const PrintAlignment& alignment)
{
    if (!printFace(printer, doc, Face::frontInside, doc.m_stockFrontInside, alignment))
        return 0;
    return sameName(doc.m_stockFrontInside, doc.m_stockBack) ? 0 : 1;
}

int backFace(CDC* printer, CLabelDocument& doc, const PrintAlignment& alignment)
{
    return printFace(printer, doc, Face::back, doc.m_stockBack, alignment) ? 1 : 0;
}

// The faces of sheet `page`, printed (or, without a printer, only counted as done).
void sheetFaces(CDC* printer, UINT page, CLabelDocument& doc, const PrintAlignment& alignment)
{
    switch (page) {
    case 1:
        if (!discFace(printer, doc, alignment) && !frontInsideFace(printer, doc, alignment))
            backFace(printer, doc, alignment);
        break;
    case 2:
        if (!frontInsideFace(printer, doc, alignment))
            backFace(printer, doc, alignment);
        break;
    case 3:
        backFace(printer, doc, alignment);
        break;
    default:
        break;
    }
}
} // namespace

UINT PrintJobPages(CLabelDocument& doc)
{
    CLabelStock* stocks[3] = { &doc.m_stockDisc, &doc.m_stockFrontInside, &doc.m_stockBack };
    UINT pages = 0;
    for (CLabelStock* stock : stocks) {
        stock->m_bPrinted = FALSE;
        pages += stock->m_bPrintThisFace ? 1 : 0;
    }
    if (doc.m_stockFrontInside.m_bPrintThisFace && doc.m_stockBack.m_bPrintThisFace
        && sameName(doc.m_stockFrontInside, doc.m_stockBack))
        --pages;
    if (pages == 0)
        MessageBox(nullptr, "No face is chosen for printing.", nullptr, MB_OK | MB_ICONINFORMATION);
    return pages;
}

const CLabelStock* SheetStock(CLabelDocument& doc, UINT page)
{
    CLabelStock* stocks[3] = { &doc.m_stockDisc, &doc.m_stockFrontInside, &doc.m_stockBack };
    const PrintAlignment none;
    for (CLabelStock* stock : stocks)
        stock->m_bPrinted = FALSE;
    for (UINT earlier = 1; earlier < page; ++earlier)
        sheetFaces(nullptr, earlier, doc, none);
    BOOL before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = stocks[i]->m_bPrinted;
    sheetFaces(nullptr, page, doc, none);
    const CLabelStock* first = nullptr;
    for (int i = 0; i < 3 && !first; ++i)
        if (!before[i] && stocks[i]->m_bPrinted && stocks[i]->m_bPrintThisFace)
            first = stocks[i];
    for (CLabelStock* stock : stocks)
        stock->m_bPrinted = FALSE;
    return first;
}

BOOL ConfirmPrinterPaper(CLabelDocument& doc, UINT sheets, int width, int length, const char* paperName)
{
    // Stock sizes are in hundredths of a millimetre, the printer's in tenths.
    for (UINT page = 1; page <= sheets; ++page) {
        const CLabelStock* stock = SheetStock(doc, page);
        if (!stock
            || (std::abs(stock->m_nPaperWidth - width * 10) <= 100
                && std::abs(stock->m_nPaperHeight - length * 10) <= 100))
            continue;
        CString text;
        text.Format(
            "The printer prints on %s paper (%.1f x %.1f mm), but the label stock \"%s\" is made for "
            "%.1f x %.1f mm paper.\nIts labels will not land where the stock has them.\n\nPrint anyway?",
            paperName && *paperName ? paperName : "its", width / 10.0, length / 10.0,
            (LPCTSTR)stock->m_strName, stock->m_nPaperWidth / 100.0, stock->m_nPaperHeight / 100.0);
        return MessageBox(nullptr, text, nullptr, MB_YESNO | MB_ICONWARNING) == IDYES;
    }
    return TRUE;
}

int PrintDiscFace(CDC* printer, CLabelDocument& doc, const PrintAlignment& alignment)
{
    return discFace(printer, doc, alignment);
}

int PrintFrontInsideFace(CDC* printer, CLabelDocument& doc, const PrintAlignment& alignment)
{
    return frontInsideFace(printer, doc, alignment);
}

int PrintBackFace(CDC* printer, CLabelDocument& doc, const PrintAlignment& alignment)
{
    return backFace(printer, doc, alignment);
}

void PrintLabelSheet(CDC* printer, UINT page, CLabelDocument& doc, const PrintAlignment& alignment)
{
    const int caps = printer->GetDeviceCaps(RASTERCAPS);
    if (!(caps & RC_STRETCHDIB)) {
        MessageBox(nullptr, "device does not support StretchDIBits function.", nullptr, MB_OK);
        return;
    }
    if (!(caps & RC_BITMAP64)) {
        MessageBox(nullptr, "device does not support bitmaps larger than 64 KB.", nullptr, MB_OK);
        return;
    }
    // A sheet gets the same faces however often it prints (copies): the job's flags are
    // walked afresh from its first sheet.
    for (CLabelStock* stock : { &doc.m_stockDisc, &doc.m_stockFrontInside, &doc.m_stockBack })
        stock->m_bPrinted = FALSE;
    for (UINT earlier = 1; earlier < page; ++earlier)
        sheetFaces(nullptr, earlier, doc, alignment);
    printer->SetMapMode(MM_HIMETRIC);
    gKeepAlive.zoom = g_fZoom;
    gKeepAlive.reference = g_pRefDC;
    gKeepAlive.last = GetTickCount();
    // Printing draws at zoom 1 and never into the view's back buffer.
    CZoomScope unzoomed(1.0f);
    const PRINTIDLEPROC before
        = SetPrinterIdleProc(printer->m_hDC, gKeepAlive.call ? &keepAnswering : nullptr);
    sheetFaces(printer, page, doc, alignment);
    SetPrinterIdleProc(printer->m_hDC, before);
}

namespace
{
// Whether a picture mixes its pixels with what lies below it (an alpha plane, opacity, a
// palette with alpha), so that what lies below must be drawn first where it is composed.
bool blends(CImage& picture)
{
    return picture.DrawBlends(BYTE(255 - std::clamp(picture.m_nTransparency, 0, 255)));
}

// The surface a picture is composed on for the printer, at the pixels the picture goes out
// with: no more than it holds and no more than the printer has for its printed size. An
// opaque picture needs only the scale (a surface without pixels: nothing below shows
// through), drawn with the page moved so that its part within the page starts at the
// surface's corner (Shift); a picture that blends needs what lies below it (the
// page's fill, the pictures and objects drawn before it), drawn first on a surface from the
// page's corner, of at most kMostBlendPixels.
class PictureReference
{
public:
    ~PictureReference()
    {
        if (ic_)
            ::DeleteDC(ic_);
    }
    bool Make(CDC* printer, CImage& picture, CCoverPage& page, const std::vector<CBaseObject*>& below)
    {
        // The box runs right and down from (m_x, m_y) (page units, y up).
        const int width = picture.m_width, height = std::abs(picture.m_height);
        if (width <= 0 || height <= 0 || picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
            return false;
        // The part within the page.
        const long long left = std::max<long long>(picture.m_x, 0);
        const long long top = std::min<long long>(picture.m_y, 0);
        const long long right = std::min<long long>((long long)picture.m_x + width, page.m_nWidth);
        const long long bottom = std::max<long long>((long long)picture.m_y - height, -page.m_nHeight);
        if (left >= right || bottom >= top)
            return false;
        SIZE printed { width, height };
        printer->LPtoDP(&printed);
        double pixelsX = std::min<double>(picture.GetWidth(), std::abs(printed.cx));
        double pixelsY = std::min<double>(picture.GetHeight(), std::abs(printed.cy));
        const bool backdrop = blends(picture);
        // The surface: the part alone, or everything from the page's corner to its far end.
        const long long spanX = backdrop ? right : right - left, spanY = backdrop ? -bottom : top - bottom;
        if (backdrop) {
            const double pixels = pixelsX * double(spanX) / width * pixelsY * double(spanY) / height;
            if (pixels > kMostBlendPixels) {
                const double scale = std::sqrt(kMostBlendPixels / pixels);
                pixelsX *= scale;
                pixelsY *= scale;
            }
        }
        ic_ = ::CreateScaledIC(std::max(1, int(pixelsX)), std::max(1, int(pixelsY)), width, height);
        if (!ic_)
            return false;
        CDC scale;
        scale.Attach(ic_);
        shift_ = backdrop ? POINT { 0, 0 } : POINT { int(left), int(top) };
        if (!backdrop) {
            // Nothing below shows through: no pixels are needed, only the scale.
            const BOOL made = plain_.CreateCompatibleDC(&scale);
            scale.Detach();
            if (!made)
                return false;
            plain_.SetMapMode(MM_HIMETRIC);
            surface_ = &plain_;
            return true;
        }
        buffer_.Create(int(spanX), int(spanY), &scale);
        scale.Detach();
        surface_ = &buffer_;
        if (!buffer_.m_bits)
            return false;
        {
            CBrush brush(page.m_crBackground);
            RECT whole { 0, 0, page.m_nWidth, -page.m_nHeight };
            buffer_.FillRect(&whole, &brush);
            CRefDCScope reference(&buffer_);
            for (CBaseObject* object : below) {
                keepAnswering();
                object->Draw(&buffer_, 0, 0);
            }
        }
        return true;
    }
    CDC* Get() { return surface_; }
    // Where the page's origin moves for the drawing.
    POINT Shift() const { return shift_; }

private:
    static constexpr double kMostBlendPixels = 32.0 * 1024 * 1024;
    HDC ic_ = nullptr;
    CDC plain_;
    CBackBufferDC buffer_;
    CDC* surface_ = nullptr;
    POINT shift_ {};
};
} // namespace

void SetPrintKeepAlive(void (*keepAlive)())
{
    gKeepAlive.call = keepAlive;
}

void RenderPageForPrint(CDC* printer, CDC* scratch, int originX, int originY, int expandX, int expandY,
    const CStockLabel& label, CCoverPage& page)
{
    const RECT& l = label.m_rcLabel;
    RECT r { l.left, -l.top, l.right, -l.bottom };
    OffsetRect(&r, -originX, -originY);
    r.bottom = AddSat(r.bottom, -expandY);
    r.right = AddSat(r.right, expandX);
    CBrush brush(page.m_crBackground);
    printer->FillRect(&r, &brush);
    RECT whole { 0, 0, page.m_nWidth, -page.m_nHeight };
    scratch->FillRect(&whole, &brush);

    CRefDCScope reference(scratch);
    CDrawnPageScope drawn(page.m_nWidth, page.m_nHeight);
    // Bottom up: the background picture, then the objects.
    std::vector<CBaseObject*> objects;
    if (page.m_pBackground)
        objects.push_back(page.m_pBackground);
    for (POSITION pos = page.m_objects.GetHeadPosition(); pos;)
        objects.push_back(static_cast<CBaseObject*>(page.m_objects.GetNext(pos)));
    for (size_t i = 0; i < objects.size(); ++i) {
        keepAnswering();
        CBaseObject* object = objects[i];
        if (object != page.m_pBackground)
            object->m_rcSaved = { object->m_x, object->m_y, object->m_width, object->m_height };
        auto* picture = dynamic_cast<CImage*>(object);
        if (!picture) {
            object->Draw(printer, r.left, r.top);
            continue;
        }
        picture->TakeNaturalSize();
        PictureReference composed;
        const std::vector<CBaseObject*> below(objects.begin(), objects.begin() + std::ptrdiff_t(i));
        if (composed.Make(printer, *picture, page, below)) {
            // Drawn with its part within the page at the surface's corner, and placed back by
            // the same distance on the printer.
            const POINT shift = composed.Shift();
            const auto saved = object->m_rcSaved;
            picture->m_x -= shift.x;
            picture->m_y -= shift.y;
            gKeepAlive.moved = object;
            gKeepAlive.shift = shift;
            {
                CRefDCScope onItsOwn(composed.Get());
                CDrawnPageScope part(page.m_nWidth - shift.x, page.m_nHeight + shift.y);
                picture->Draw(printer, r.left + shift.x, r.top + shift.y);
            }
            gKeepAlive.moved = nullptr;
            picture->m_x += shift.x;
            picture->m_y += shift.y;
            object->m_rcSaved = saved;
        } else {
            picture->Draw(printer, r.left, r.top);
        }
    }
}
