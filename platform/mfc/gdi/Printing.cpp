// Printer device contexts and other paint devices: the document and its pages.
#include "platform/mfc/gdi/internal/Objects.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <cmath>

using namespace gdi;

namespace
{

// Sets up device contexts for printers and for other paint devices and runs documents and pages on
// them through a QPainter. A printer context starts without a painter: StartDoc creates and begins
// it, StartPage and EndPage bracket the pages, and EndDoc or AbortDoc ends it. A paint-device
// context has no job, so StartDoc refuses it; its painter is begun at creation instead. The page
// calls take an active painter as the sign that a document is running.
Metrics printerMetrics(mfc_internal::PrintJob& job)
{
    Metrics m;
    int res = job.resolution();
    // The resolution divides the pixel sizes below, so a zero or negative report falls back to
    // 300.
    if (res <= 0)
        res = 300;
    QPageLayout layout = job.device()->pageLayout();
    QRect full = layout.fullRectPixels(res);
    QRect paint = layout.paintRectPixels(res);
    m.horzRes = paint.width();
    m.vertRes = paint.height();
    m.logPixelsX = m.logPixelsY = res;
    // An inch is 25.4 mm: a printable width of 2400 pixels at 300 per inch gives 203.2, stored as
    // 203 mm, while the micrometre field keeps 203200.
    m.horzSizeMm = int(std::lround(paint.width() * 25.4 / res));
    m.vertSizeMm = int(std::lround(paint.height() * 25.4 / res));
    m.horzSizeUm = int(std::lround(paint.width() * 25400.0 / res));
    m.vertSizeUm = int(std::lround(paint.height() * 25400.0 / res));
    m.physWidth = full.width();
    m.physHeight = full.height();
    m.physOffsetX = paint.left();
    m.physOffsetY = paint.top();
    m.bitsPixel = 24;
    m.technology = DT_RASPRINTER;
    m.rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT
        | RC_STRETCHDIB | RC_SCALING;
    return m;
}

} // namespace

namespace mfc_internal
{

HDC createPrinterDC(std::unique_ptr<PrintJob> job)
{
    if (!job || !job->device())
        return nullptr;
    Dc* dc = newDc(Dc::Type::Device, printerMetrics(*job));
    // Read before the move below, which leaves job empty; the context then owns the job, and
    // device is a plain pointer obtained from it.
    dc->device = job->device();
    dc->job = std::move(job);
    return handleOf<HDC>(dc);
}

HDC createPaintDeviceDC(QPaintDevice* device, const DeviceMetrics& dm)
{
    if (!device)
        return nullptr;
    Metrics m;
    m.horzRes = dm.widthPixels > 0 ? dm.widthPixels : device->width();
    m.vertRes = dm.heightPixels > 0 ? dm.heightPixels : device->height();
    m.logPixelsX = dm.pixelsPerInchX > 0 ? dm.pixelsPerInchX : 96;
    m.logPixelsY = dm.pixelsPerInchY > 0 ? dm.pixelsPerInchY : 96;
    m.horzSizeMm = dm.widthMm > 0 ? dm.widthMm : int(std::lround(m.horzRes * 25.4 / m.logPixelsX));
    m.vertSizeMm = dm.heightMm > 0 ? dm.heightMm : int(std::lround(m.vertRes * 25.4 / m.logPixelsY));
    // Micrometres are worked out only where the millimetres were too; a caller's own millimetres
    // leave the field at its default.
    if (dm.widthMm <= 0)
        m.horzSizeUm = int(std::lround(m.horzRes * 25400.0 / m.logPixelsX));
    if (dm.heightMm <= 0)
        m.vertSizeUm = int(std::lround(m.vertRes * 25400.0 / m.logPixelsY));
    m.physWidth = dm.physicalWidth > 0 ? dm.physicalWidth : m.horzRes;
    m.physHeight = dm.physicalHeight > 0 ? dm.physicalHeight : m.vertRes;
    m.physOffsetX = dm.offsetX;
    m.physOffsetY = dm.offsetY;
    m.technology = dm.printer ? DT_RASPRINTER : DT_RASDISPLAY;
    m.rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT
        | RC_STRETCHDIB | RC_SCALING;
    Dc* dc = newDc(Dc::Type::Device, m);
    dc->device = device;
    dc->painter = std::make_unique<QPainter>();
    if (!dc->painter->begin(device)) {
        destroyDc(dc);
        return nullptr;
    }
    dc->pageOpen = true;
    // Printing is what IsPrinting reports; a plain device answers as a display.
    return handleOf<HDC>(dc);
}

} // namespace mfc_internal

// ---------------------------------------------------------------- printing

int StartDoc(HDC hdc, const DOCINFO* di)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->job || (dc->painter && dc->painter->isActive()))
        return SP_ERROR;
    if (di && di->lpszDocName)
        dc->job->setDocName(QString::fromUtf8(di->lpszDocName));
    if (di && di->lpszOutput && *di->lpszOutput)
        dc->job->setOutputFileName(QString::fromUtf8(di->lpszOutput));
    // Name and output file are set before begin, because QPrinter takes them up when painting
    // starts.
    dc->painter = std::make_unique<QPainter>();
    if (!dc->painter->begin(dc->device)) {
        dc->painter.reset();
        return SP_ERROR;
    }
    dc->pagesDone = 0;
    dc->pageOpen = false;
    return 1;
}

int StartPage(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->painter || !dc->painter->isActive())
        return SP_ERROR;
    // Beginning the painter already opens the first page, so newPage is due only after a finished
    // one: three pages call it twice.
    if (dc->pagesDone > 0 && dc->job && !dc->job->device()->newPage())
        return SP_ERROR;
    dc->pageOpen = true;
    return 1;
}

int EndPage(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->painter || !dc->painter->isActive())
        return SP_ERROR;
    dc->pageOpen = false;
    // Only counts; the page break waits for the next StartPage, so the last page is not followed
    // by a blank one.
    ++dc->pagesDone;
    return 1;
}

int EndDoc(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->painter || !dc->painter->isActive())
        return SP_ERROR;
    bool ok = dc->painter->end();
    return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->painter || !dc->painter->isActive())
        return SP_ERROR;
    if (dc->job)
        dc->job->abort();
    dc->painter->end();
    return 1;
}
