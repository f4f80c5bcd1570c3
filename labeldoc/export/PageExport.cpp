#include "labeldoc/export/PageExport.h"

#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/objects/DrawScopes.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/win/MessageBox.h"

const int kExportOrder[4] = { CLabelDocument::backPage, CLabelDocument::discPage, CLabelDocument::frontPage,
    CLabelDocument::insidePage };

const char* PageImageSuffix(int page)
{
    static const char* const suffixes[4] = { "__DISK", "__FRONT", "__INSIDE", "__BACK" };
    return suffixes[page & 3];
}

bool RenderPageForExport(CLabelDocument& doc, int page, BOOL bBackground, CRasterImage& out, SIZE* zoomed)
{
    CCoverPage* p = &doc.m_pages[page & 3];
    CBackBufferDC buffer;
    buffer.Create(Zoomed(p->m_nWidth), Zoomed(p->m_nHeight), nullptr);
    SIZE size { Zoomed(p->m_nWidth), Zoomed(p->m_nHeight) };
    buffer.LPtoDP(&size);
    const int w = std::abs(size.cx), h = std::abs(size.cy);
    *zoomed = SIZE { w, h };
    CDibBuffer bitmap;
    if (!buffer.m_bits || !bitmap.Create(w + 10, h + 10))
        return false;
    CDC memory;
    memory.CreateCompatibleDC(&buffer);
    HGDIOBJ old = memory.SelectObject(bitmap.m_bitmap);
    const bool disc = page == CLabelDocument::discPage;
    RECT all { 0, 0, w + 10, h + 10 };
    CBrush margin(disc ? RGB(0xC0, 0xC0, 0xC0) : RGB(255, 255, 255));
    memory.FillRect(&all, &margin);
    doc.GetPageClipRgn(POINT { 5, 5 }, &memory, p);
    {
        // The page is drawn on its own buffer, which is the reference while it draws.
        CRefDCScope reference(&buffer);
        doc.DrawPage(&buffer, p, bBackground);
    }
    buffer.BlitTo(&memory, 5, 5);
    CBrush black(RGB(0, 0, 0));
    if (!disc) {
        RECT frame { 5, 5, w + 5, h + 5 };
        memory.FrameRect(&frame, &black);
    }
    if (page == CLabelDocument::backPage) {
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* oldPen = memory.SelectObject(&pen);
        for (int x : { 20, w - 10 }) {
            memory.MoveTo(x, 5);
            memory.LineTo(x, h + 5);
        }
        memory.SelectObject(oldPen);
    }
    memory.SelectClipRgn(nullptr);
    memory.SelectObject(old);
    return out.CreateFromHBITMAP(bitmap.m_bitmap);
}

BOOL ExportPageImage(CLabelDocument& doc, int page, const CString& pathWithoutExtension)
{
    CRasterImage rendering;
    SIZE zoomed;
    if (!RenderPageForExport(doc, page, TRUE, rendering, &zoomed))
        return FALSE;
    const int w = zoomed.cx, h = zoomed.cy;
    // The page's own size at zoom 1 (w / zoom would lose a pixel to rounding at some zooms).
    const CCoverPage& p = doc.m_pages[page & 3];
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    screen.SetMapMode(MM_HIMETRIC);
    SIZE unzoomed { p.m_nWidth, p.m_nHeight };
    screen.LPtoDP(&unzoomed);
    const int W = std::abs(unzoomed.cx), H = std::abs(unzoomed.cy);
    int dw = w, dh = h;
    if (p.m_nWidth > p.m_nHeight && w > W) {
        dw = W;
        dh = int(int64_t(h) * W / w);
    } else if (p.m_nWidth <= p.m_nHeight && h > H) {
        dw = int(int64_t(w) * H / h);
        dh = H;
    }
    CDibBuffer target;
    if (W <= 0 || H <= 0 || !target.Create(W, H))
        return FALSE;
    rendering.DrawToDib(&target, W / 2 - dw / 2, H / 2 - dh / 2, dw, dh, 255);
    CRasterImage picture;
    if (!picture.CreateFromHBITMAP(target.m_bitmap))
        return FALSE;
    // The pixels have the zoom-1 page's density: the screen's in hundredths of a millimetre.
    SIZE hundredInches { 254000, 254000 };
    screen.LPtoDP(&hundredInches);
    picture.SetXDpi(int((std::abs(hundredInches.cx) + 50) / 100));
    picture.SetYDpi(int((std::abs(hundredInches.cy) + 50) / 100));
    picture.SetJpegQuality(100);
    return picture.Save(CString(pathWithoutExtension + ".jpg"), IMAGE_FORMAT_JPG);
}

BOOL ExportPageImages(CLabelDocument& doc, const BOOL checked[4], const CString& folder, const CString& name)
{
    CString base = folder;
    if (!base.IsEmpty() && base[base.GetLength() - 1] != '/')
        base += "/";
    BOOL all = TRUE;
    for (int page : kExportOrder) {
        if (!checked[page])
            continue;
        if (!ExportPageImage(doc, page, base + name + PageImageSuffix(page))) {
            MessageBox(nullptr, "Export image file error!", nullptr, MB_OK | MB_ICONINFORMATION);
            all = FALSE;
        }
    }
    return all;
}
