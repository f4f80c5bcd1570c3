#pragma once
// The drawing side's doors for the rest of the platform layer (window side, resources,
// printing). Program code does not use these; tests' stand-ins are in GdiTesting.h.
#include "platform/mfc/gdi/WinGdi.h"

#include <cstddef>
#include <memory>

class QImage;
class QPaintDevice;
class QPagedPaintDevice;
class QString;
class QColor;

namespace mfc_internal
{

// ---- printing and other paint devices.
// A print job: the paged device a printer DC draws on, and what StartDoc and AbortDoc ask
// of it. The print support makes one over its printer (PrinterDC.h); the drawing side
// needs nothing of the print support itself.
class PrintJob
{
public:
    virtual ~PrintJob() = default;
    virtual QPagedPaintDevice* device() = 0;
    // Dots per inch (0 or less: 300).
    virtual int resolution() = 0;
    virtual void setDocName(const QString& name) = 0;
    virtual void setOutputFileName(const QString& path) = 0;
    virtual void abort() = 0;
};
// A device context that prints through the job, which it owns. StartDoc opens the painter
// (and the print job), EndPage/StartPage move to a new sheet, EndDoc closes it.
HDC createPrinterDC(std::unique_ptr<PrintJob> job);
// A device context on any paint device (an image painted through the painter path, a
// picture, a PDF writer), with given metrics; drawing begins at once. Tests use it to
// check the printer path on pixels.
struct DeviceMetrics {
    int widthPixels = 0, heightPixels = 0;
    int widthMm = 0, heightMm = 0;
    int pixelsPerInchX = 96, pixelsPerInchY = 96;
    int physicalWidth = 0, physicalHeight = 0, offsetX = 0, offsetY = 0;
    bool printer = true; // reports DT_RASPRINTER and IsPrinting
};
HDC createPaintDeviceDC(QPaintDevice* device, const DeviceMetrics& m);

// ---- images in and out.
// The pixels of a bitmap (Format_RGB32; monochrome bitmaps black and white). Null image
// for an unknown handle.
QImage imageFromBitmap(HBITMAP bitmap);
// An icon from an ARGB image; the mask is taken from the alpha channel.
HICON iconFromImage(const QImage& image, int hotX = -1, int hotY = -1, bool isIcon = true);
// The icon composed over transparency (ARGB32), and its hot spot.
QImage imageFromIcon(HICON icon, int* hotX = nullptr, int* hotY = nullptr);

// ---- resources. Bitmaps: a packed DIB (BITMAPINFOHEADER, colour table, bits), with or
// without the 14-byte file header. Icons and cursors: the bytes of an .ico / .cur file
// (directory and images; BMP or PNG images). cx, cy 0: the size the resource has (the
// 32 x 32 image when there is one, else the first); otherwise the closest image, scaled
// to cx x cy. Null on bad input.
HBITMAP bitmapFromDib(const void* data, size_t size);
HICON iconFromIco(const void* data, size_t size, int cx, int cy);
// The same for cursors: keeps the hot spots of the file.
HICON cursorFromCur(const void* data, size_t size, int cx, int cy);

// The bytes of a bitmap (2), icon group (14, .ico bytes) or cursor group (12, .cur bytes)
// resource, as CBitmap::LoadBitmap and the icon helpers find them (GdiTesting.h).
bool findResource(int type, LPCSTR name, const void** data, size_t* size);

QColor qColorOf(COLORREF c);
COLORREF colorrefOf(const QColor& c);

} // namespace mfc_internal
