/*
 * Turns pages of a label document into JPEG files. ExportPageImages walks the chosen pages and
 * gathers the reasons for failures, ExportPageImage encodes and writes one page, and
 * RenderPageForExport does the drawing. The page is first drawn on a back buffer, then copied
 * through the page's clip region onto a bitmap already filled with the surround colour, and the
 * frame and spines go on last. Drawing relies on two shared settings, the zoom and the reference
 * DC, which scope objects hold only while needed.
 */
#include "labeldoc/export/PageExport.h"

#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/objects/DrawScopes.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/FileErrors.h"
#include "platform/win/MessageBox.h"

#include <cerrno>
#include <cstdlib>
#include <string>

const int kExportOrder[4] = { CLabelDocument::backPage, CLabelDocument::discPage, CLabelDocument::frontPage,
    CLabelDocument::insidePage };

const char* PageImageSuffix(int page)
{
    static const char* const suffixes[4] = { "__DISK", "__FRONT", "__INSIDE", "__BACK" };
    // The mask keeps the index inside the table for any int: 7 gives "__BACK", as 3 does.
    return suffixes[page & 3];
}

bool RenderPageForExport(CLabelDocument& doc, int page, BOOL bBackground, CRasterImage& out)
{
    CCoverPage* p = &doc.m_pages[page & 3];
    // The page itself, not the view's rendering of it.
    CZoomScope unzoomed(1.0f);
    CBackBufferDC buffer;
    buffer.Create(p->m_nWidth, p->m_nHeight, nullptr);
    // The page's size is in hundredths of a millimetre, so the pixel size is taken from the buffer
    // just created.
    const int w = buffer.m_info.bmiHeader.biWidth, h = buffer.m_info.bmiHeader.biHeight;
    CDibBuffer bitmap;
    if (!buffer.m_bits || w <= 0 || h <= 0 || !bitmap.Create(w, h))
        return false;
    CDC memory;
    memory.CreateCompatibleDC(&buffer);
    HGDIOBJ old = memory.SelectObject(bitmap.m_bitmap);
    const bool disc = page == CLabelDocument::discPage;
    RECT all { 0, 0, w, h };
    CBrush surround(disc ? RGB(0xC0, 0xC0, 0xC0) : RGB(255, 255, 255));
    memory.FillRect(&all, &surround);
    doc.GetPageClipRgn(POINT { 0, 0 }, &memory, p);
    {
        // The page is drawn on its own buffer, which is the reference while it draws.
        CRefDCScope reference(&buffer);
        doc.DrawPage(&buffer, p, bBackground);
    }
    buffer.BlitTo(&memory, 0, 0);
    // The clip region has to go before the frame and spines are drawn, or it would limit them too.
    memory.SelectClipRgn(nullptr);
    if (!disc) {
        CBrush black(RGB(0, 0, 0));
        memory.FrameRect(&all, &black);
    }
    if (page == CLabelDocument::backPage) {
        // The spines, 15 pixels inside the frame on each side.
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* oldPen = memory.SelectObject(&pen);
        // In a picture 302 pixels wide the lines stand at x = 15 and x = 286.
        for (int x : { 15, w - 1 - 15 }) {
            memory.MoveTo(x, 0);
            memory.LineTo(x, h);
        }
        memory.SelectObject(oldPen);
    }
    // GDI needs the bitmap out of the DC before its bits are read on the next line.
    memory.SelectObject(old);
    return out.CreateFromHBITMAP(bitmap.m_bitmap);
}

BOOL ExportPageImage(CLabelDocument& doc, int page, const CString& pathWithoutExtension, CString* why)
{
    const std::string path = (LPCTSTR)(pathWithoutExtension + ".jpg");
    auto fail = [&](const std::string& reason) {
        if (why)
            *why = CString(reason.c_str());
        return FALSE;
    };
    CRasterImage picture;
    if (!RenderPageForExport(doc, page, TRUE, picture))
        return fail("There is not enough memory to draw the page for " + path + ".");
    // The pixels have the zoom-1 page's density: the screen's in hundredths of a millimetre.
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    screen.SetMapMode(MM_HIMETRIC);
    // 100 inches are measured to keep precision in whole pixels: at two pixels a millimetre they
    // give 5080, and (5080 + 50) / 100 is 51.
    SIZE hundredInches { 254000, 254000 };
    screen.LPtoDP(&hundredInches);
    picture.SetXDpi(int((std::abs(hundredInches.cx) + 50) / 100));
    picture.SetYDpi(int((std::abs(hundredInches.cy) + 50) / 100));
    picture.SetJpegQuality(100);
    BYTE* buffer = nullptr;
    long size = 0;
    if (!picture.Encode(&buffer, &size, IMAGE_FORMAT_JPG)) {
        const char* error = picture.GetLastError();
        return fail(path + ": " + (error && *error ? error : "the picture could not be made"));
    }
    const std::string jpeg(reinterpret_cast<const char*>(buffer), size_t(size));
    // Encode leaves the buffer to its caller, and the string above holds its own copy.
    free(buffer);
    // The file is written beside its place and put there only when complete.
    if (!platform::ReplaceFileContents(path, jpeg))
        return fail(platform::FileErrorText(errno, path));
    return TRUE;
}

BOOL ExportPageImages(CLabelDocument& doc, const BOOL checked[4], const CString& folder, const CString& name)
{
    CString base = folder;
    // An empty folder gets no slash, which would turn the name into a path from the root.
    if (!base.IsEmpty() && base[base.GetLength() - 1] != '/')
        base += "/";
    CString reasons;
    for (int page : kExportOrder) {
        if (!checked[page])
            continue;
        CString why;
        if (!ExportPageImage(doc, page, base + name + PageImageSuffix(page), &why))
            reasons += "\r\n" + why;
    }
    if (reasons.IsEmpty())
        return TRUE;
    MessageBox(nullptr, "Export image file error!\r\n" + reasons, nullptr, MB_OK | MB_ICONERROR);
    return FALSE;
}
