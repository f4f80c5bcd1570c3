#include "labeldoc/print/LabelPrinting.h"

#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/DrawScopes.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/win/MessageBox.h"

#include <algorithm>

namespace
{
enum class Face { disc, frontInside, back };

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
    // Printing draws at zoom 1 and never into the view's back buffer.
    CZoomScope unzoomed(1.0f);
    sheetFaces(printer, page, doc, alignment);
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
    if (page.m_pBackground) {
        page.m_pBackground->Draw(scratch, 0, 0);
        page.m_pBackground->Draw(printer, r.left, r.top);
    }
    for (POSITION pos = page.m_objects.GetHeadPosition(); pos;) {
        auto* object = static_cast<CBaseObject*>(page.m_objects.GetNext(pos));
        object->m_rcSaved = { object->m_x, object->m_y, object->m_width, object->m_height };
        object->Draw(scratch, 0, 0);
        object->Draw(printer, r.left, r.top);
    }
}
