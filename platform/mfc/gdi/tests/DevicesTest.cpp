// The devices behind DCs: window surfaces (client and paint DCs), printers and other
// paint devices, and regions.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/PrinterDC.h"
#include "platform/mfc/gdi/tests/FakeWindows.h"
#include "platform/mfc/gdi/tests/GdiTestUtil.h"
#include "testing/TempDir.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using gdi_test::Canvas;
using gdi_test::ScopedWindow;

TEST(WindowDc, ClientDcDrawsOnTheSurfaceAndReportsWhatChanged)
{
    ScopedWindow wnd(50, 30);
    {
        // The inner block matters: the DC collects the area it draws on and reports it from its
        // destructor, so the checks on the change list have to come after the closing brace.
        CClientDC dc(&wnd);
        dc.FillSolidRect(10, 5, 8, 4, RGB(255, 0, 0));
        EXPECT_TRUE(wnd.window().changed.empty()); // reported when the DC goes
    }
    EXPECT_EQ(wnd.window().surface.pixel(10, 5), qRgb(255, 0, 0));
    ASSERT_EQ(wnd.window().changed.size(), 1u);
    // The reported rectangle is half open: 10 + 8 = 18 on the right and 5 + 4 = 9 at the bottom.
    RECT r = wnd.window().changed[0];
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 18);
    EXPECT_EQ(r.bottom, 9);
}

TEST(WindowDc, PaintDcIsClippedToThePaintRegion)
{
    ScopedWindow wnd(40, 40);
    wnd.window().paintRegion = QRegion(10, 10, 10, 10);
    {
        // The paint region supplies both rcPaint and the clip, so the fill of the whole window
        // below may change only the 10 x 10 square. Pixel (20, 20) is already outside, as right
        // and bottom edges are exclusive.
        CPaintDC dc(&wnd);
        EXPECT_EQ(dc.m_ps.rcPaint.left, 10);
        EXPECT_EQ(dc.m_ps.rcPaint.right, 20);
        CRect box;
        dc.GetClipBox(&box);
        EXPECT_EQ(box, CRect(10, 10, 20, 20));
        dc.FillSolidRect(0, 0, 40, 40, RGB(0, 0, 0));
    }
    const QImage& s = wnd.window().surface;
    EXPECT_EQ(s.pixel(15, 15), qRgb(0, 0, 0));
    EXPECT_EQ(s.pixel(9, 15), qRgb(255, 255, 255));
    EXPECT_EQ(s.pixel(20, 20), qRgb(255, 255, 255));
}

TEST(WindowDc, XorFeedbackOutsidePaintIsUndoneByDrawingItAgain)
{
    ScopedWindow wnd(30, 30);
    // A deep copy, so that later drawing on the surface cannot reach the picture it is compared
    // with.
    const QImage before = wnd.window().surface.copy();
    // Each pass opens its own DC. R2_NOT inverts what is there, so the second outline cancels the
    // first only if the surface keeps its pixels from one DC to the next.
    for (int pass = 0; pass < 2; ++pass) {
        CClientDC dc(&wnd);
        dc.SetROP2(R2_NOT);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(3, 3, 25, 20);
    }
    EXPECT_EQ(wnd.window().surface, before);
}

TEST(WindowDc, ScreenDcAndUnknownWindowsDrawNowhere)
{
    // The cast chooses the constructor that takes a window handle; a null handle stands for the
    // screen.
    CClientDC screen(static_cast<HWND>(nullptr));
    EXPECT_TRUE(screen.GetSafeHdc());
    screen.FillSolidRect(0, 0, 10, 10, RGB(1, 1, 1)); // nowhere to go, no harm
    EXPECT_EQ(screen.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    // A handle that belongs to no window still gives a DC that can be called: drawing is dropped
    // and reading a pixel returns CLR_INVALID.
    CClientDC gone(reinterpret_cast<HWND>(0x9999));
    gone.LineTo(5, 5);
    EXPECT_EQ(gone.GetPixel(0, 0), CLR_INVALID);
}

TEST(PaintDevice, DrawsThroughThePainterPathAsAPrinter)
{
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    mfc_internal::DeviceMetrics m;
    m.widthPixels = 200;
    m.heightPixels = 100;
    // 254 pixels per inch / 25.4 mm = 10 pixels per millimetre, so the 200 pixels of width are
    // reported as a HORZSIZE of 20.
    m.pixelsPerInchX = m.pixelsPerInchY = 254; // 10 pixels per millimetre
    m.offsetX = 7;
    HDC hdc = mfc_internal::createPaintDeviceDC(&page, m);
    ASSERT_TRUE(hdc);
    CDC dc;
    dc.Attach(hdc);
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 20);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETX), 7);
    EXPECT_TRUE(dc.GetDeviceCaps(RASTERCAPS) & RC_STRETCHDIB);
    // A unit is now 0.01 mm and y grows upwards, so rectangles going down the page have negative
    // y. 500 units are 5 mm or 50 pixels: pixel 49 is filled and pixel 50 is not.
    dc.SetMapMode(MM_HIMETRIC);
    CBrush blue(RGB(0, 0, 255));
    dc.FillRect(CRect(0, 0, 500, -500), &blue); // 5 mm
    // Clip regions are in device pixels whatever the map mode, so this ellipse spans pixels 100 to
    // 150 across and 0 to 50 down.
    HRGN clip = CreateEllipticRgn(100, 0, 150, 50);
    SelectClipRgn(hdc, clip);
    // The DC clips with its own copy of the region, so the handle can be deleted while the clip is
    // in force.
    DeleteObject(clip);
    // Far larger than the page, so the clip alone shapes what is painted.
    dc.FillRect(CRect(0, 0, 20000, -10000), &blue);
    SelectClipRgn(hdc, nullptr);
    // A mask blit against the paper: white stays white, black is printed.
    Canvas mask(10, 10, RGB(255, 255, 255));
    // Only the left half turns black, so on the page columns 180 to 184 are printed and 185 to 189
    // stay paper.
    PatBlt(mask.dc(), 0, 0, 5, 10, BLACKNESS);
    // Back to pixels, so that the blit below is placed by device coordinates.
    dc.SetMapMode(MM_TEXT);
    BitBlt(hdc, 180, 80, 10, 10, mask.dc(), 0, 0, SRCAND);
    // Without the detach, the destructor of dc would delete the handle a second time. The page is
    // read only after DeleteDC, when the painter has finished with it.
    dc.Detach();
    DeleteDC(hdc); // ends the painter
    EXPECT_EQ(page.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(49, 49), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(125, 25), qRgb(0, 0, 255)); // inside the clip ellipse
    EXPECT_EQ(page.pixel(102, 2), qRgb(255, 255, 255)); // its corner is outside
    EXPECT_EQ(page.pixel(182, 85), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(187, 85), qRgb(255, 255, 255));
}

TEST(Printer, PagesOfAPrintJob)
{
    testing_support::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The resolution is set before the DC is made, and LOGPIXELSX below has to report the same
    // value.
    printer.setResolution(300);
    std::string out = dir.file("job.pdf");
    HDC hdc = mfc_internal::createPrinterDC(&printer);
    ASSERT_TRUE(hdc);
    CDC dc;
    // From here dc owns the handle and deletes it when it goes. The printer is declared earlier,
    // so it outlives the DC that draws on it.
    dc.Attach(hdc);
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
    // The physical width counts the margins that cannot be printed on; HORZRES covers only the
    // printable part.
    EXPECT_GT(dc.GetDeviceCaps(PHYSICALWIDTH), dc.GetDeviceCaps(HORZRES));
    DOCINFO di {};
    di.cbSize = sizeof(di);
    di.lpszDocName = "Labels";
    // Naming an output sends the job to this file, which is read back once EndDoc has closed the
    // job.
    di.lpszOutput = out.c_str();
    ASSERT_GT(dc.StartDoc(&di), 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(dc.StartPage(), 0);
        dc.SetMapMode(MM_HIMETRIC);
        dc.Ellipse(1000, -1000, 5000, -5000);
        dc.TextOut(1000, -6000, "Morvell");
        ASSERT_GT(dc.EndPage(), 0);
    }
    ASSERT_GT(dc.EndDoc(), 0);
    std::string pdf = testing_support::TempDir::read(out);
    ASSERT_GT(pdf.size(), 100u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    size_t pages = 0;
    // The search text also matches "/Type /Pages", the node of the page tree. Comparing 12
    // characters, one more than was searched for, leaves those out of the count.
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 2u);
}

// A photo on a PDF printer takes it a while (it encodes the picture): with an idle procedure
// set, the caller keeps calling it on its own thread meanwhile, and the PDF holds the part of
// the DIB that was drawn, at its pixels, as the DIB has it.
TEST(Printer, ALargePictureIsTakenWhileTheCallerKeepsAnswering)
{
    if (QStandardPaths::findExecutable("pdfimages").isEmpty())
        GTEST_SKIP() << "poppler-utils is installed by scripts/setup";
    testing_support::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(1200);
    const std::string out = dir.file("photo.pdf");
    HDC hdc = mfc_internal::createPrinterDC(&printer);
    ASSERT_TRUE(hdc);
    // The idle procedure is a plain function pointer, so its lambda can capture nothing and has to
    // reach its results through statics. They are set again below because statics keep their
    // values when the test is repeated in one process.
    static int calls;
    static bool elsewhere;
    static std::thread::id caller;
    calls = 0;
    elsewhere = false;
    caller = std::this_thread::get_id();
    PRINTIDLEPROC idle = [] {
        ++calls;
        // The |= keeps the flag set once a single call has come from another thread, even if later
        // calls come from the right one.
        elsewhere |= std::this_thread::get_id() != caller;
    };
    // The call returns the procedure set before, which is null on a new DC.
    EXPECT_EQ(SetPrinterIdleProc(hdc, idle), nullptr);
    // 4000 x 3000, smooth as a photo: red across, green down.
    const int w = 4000, h = 3000, stride = w * 3;
    // A row of 4000 x 3 = 12000 bytes is already a multiple of four, so the stride needs no
    // padding. The buffer takes 36,000,000 bytes.
    std::vector<uint8_t> bits(size_t(stride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The DIB is bottom-up: the top row, y = 0, is stored last, at row 2999. Pixels are in
            // blue, green, red order.
            uint8_t* p = bits.data() + size_t(h - 1 - y) * stride + 3 * x;
            p[2] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[0] = 128;
        }
    BITMAPINFO bmi {};
    bmi.bmiHeader = BITMAPINFOHEADER { 40, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    DOCINFO di {};
    di.cbSize = sizeof(di);
    di.lpszOutput = out.c_str();
    ASSERT_GT(StartDoc(hdc, &di), 0);
    ASSERT_GT(StartPage(hdc), 0);
    // In this mode 15000 x 11250 units are 150 x 112.5 mm, and the negative y and height take the
    // picture down the page.
    SetMapMode(hdc, MM_HIMETRIC);
    // The right 3600 columns of the bottom 2700 rows, on 150 x 112.5 mm.
    EXPECT_EQ(StretchDIBits(hdc, 1000, -1000, 15000, -11250, 400, 0, 3600, 2700, bits.data(), &bmi,
                  DIB_RGB_COLORS, SRCCOPY),
        2700);
    // The idle calls have to come while StretchDIBits is still running, so the counter is read
    // before any other call on the printer.
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(SetPrinterIdleProc(hdc, nullptr), idle);
    ASSERT_GT(EndPage(hdc), 0);
    ASSERT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);

    QProcess list;
    list.start("pdfimages", { "-list", QString::fromStdString(out) });
    list.waitForFinished(60000);
    // The listed size shows that just the drawn part was stored, pixel for pixel and not rescaled.
    // The spaces around the numbers keep longer ones from matching.
    EXPECT_NE(list.readAllStandardOutput().indexOf(" 3600  2700 "), -1);
    QProcess dump;
    // With -j, pictures held as JPEG are written out as they are, numbered from 000 after the
    // given prefix.
    dump.start("pdfimages", { "-j", QString::fromStdString(out), QString::fromStdString(dir.file("sent")) });
    dump.waitForFinished(60000);
    const QImage sent(QString::fromStdString(dir.file("sent-000.jpg")));
    ASSERT_EQ(sent.size(), QSize(3600, 2700));
    for (const QPoint p : { QPoint(0, 0), QPoint(3599, 0), QPoint(1800, 1350), QPoint(0, 2699) }) {
        // The part starts at column 400, and the bottom 2700 of 3000 rows leave out the top 300.
        // Its pixel (0, 0) is thus (400, 300) in the DIB, where red and green are both 25; the
        // tolerance of 6 allows for JPEG loss.
        const int x = p.x() + 400, y = p.y() + 300; // in the DIB, from the top
        EXPECT_NEAR(qRed(sent.pixel(p)), x * 255 / w, 6) << p.x() << ", " << p.y();
        EXPECT_NEAR(qGreen(sent.pixel(p)), y * 255 / h, 6) << p.x() << ", " << p.y();
    }
}

// Labels are placed on the sheet through MM_HIMETRIC: the scale follows the printer's
// resolution exactly, not its size rounded to whole millimetres.
TEST(Printer, HimetricIsExactAtThePrinterResolution)
{
    for (int dpi : { 300, 600 }) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(dpi);
        // Margins of 4.3 mm take 8.6 mm off the width, which makes a printable size in whole
        // millimetres unlikely, so a scale built from the rounded size would show.
        printer.setPageMargins(QMarginsF(4.3, 4.3, 4.3, 4.3), QPageLayout::Millimeter);
        HDC hdc = mfc_internal::createPrinterDC(&printer);
        ASSERT_TRUE(hdc);
        SetMapMode(hdc, MM_HIMETRIC);
        // At 300 dpi, 200 mm are 200 / 25.4 * 300 = 2362.2, so 2362 pixels, and 1 mm is 11.8, so
        // 12. The negative y values come out positive, as device y grows downwards.
        POINT p[] = { { 20000, -28000 }, { 100, -100 } }; // 200 mm, 280 mm; 1 mm
        LPtoDP(hdc, p, 2);
        EXPECT_EQ(p[0].x, int(std::lround(200 / 25.4 * dpi))) << dpi;
        EXPECT_EQ(p[0].y, int(std::lround(280 / 25.4 * dpi))) << dpi;
        EXPECT_EQ(p[1].x, int(std::lround(dpi / 25.4))) << dpi;
        // What the device reports stays in whole millimetres.
        EXPECT_EQ(GetDeviceCaps(hdc, HORZSIZE), int(std::lround(GetDeviceCaps(hdc, HORZRES) * 25.4 / dpi)));
        DeleteDC(hdc);
    }
    // A paint device without a given size in millimetres gets the same exact scale.
    QImage page(2400, 10, QImage::Format_RGB32);
    // Only the resolution is filled in, so the scale has to come from it.
    mfc_internal::DeviceMetrics m;
    m.pixelsPerInchX = m.pixelsPerInchY = 300;
    HDC hdc = mfc_internal::createPaintDeviceDC(&page, m);
    ASSERT_TRUE(hdc);
    SetMapMode(hdc, MM_HIMETRIC);
    POINT p { 20000, 0 };
    LPtoDP(hdc, &p, 1);
    EXPECT_EQ(p.x, 2362); // 2400 pixels are 203.2 mm: whole millimetres would give 2365
    DeleteDC(hdc);
}

TEST(Regions, CombineQueryAndRoundTripThroughRegionData)
{
    // The squares overlap from 5 to 10 on both axes. The empty region r is needed because
    // CombineRgn writes its result into an existing region and does not create one.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), r = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int type;
        POINT in, out;
    };
    // Only the overlap is a plain rectangle; the other results need several. For RGN_OR the
    // outside point (12, 2) is within the bounding box but in neither square.
    const Case cases[] = {
        { RGN_AND, SIMPLEREGION, { 7, 7 }, { 2, 2 } },
        { RGN_OR, COMPLEXREGION, { 12, 12 }, { 12, 2 } },
        { RGN_XOR, COMPLEXREGION, { 2, 2 }, { 7, 7 } },
        { RGN_DIFF, COMPLEXREGION, { 2, 7 }, { 7, 7 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.type) << c.mode;
        EXPECT_TRUE(PtInRegion(r, c.in.x, c.in.y)) << c.mode;
        EXPECT_FALSE(PtInRegion(r, c.out.x, c.out.y)) << c.mode;
    }
    RECT box;
    CombineRgn(r, a, b, RGN_OR);
    EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 15);
    EXPECT_FALSE(PtInRegion(r, 10, 0)); // right edge outside
    // The probe covers the corner where the squares meet, and sharing part of its area with the
    // region is enough.
    RECT probe { 9, 9, 11, 11 };
    EXPECT_TRUE(RectInRegion(r, &probe));

    // Asked without a buffer, the function returns the number of bytes it needs, which sizes the
    // vector for the second call.
    DWORD size = GetRegionData(r, 0, nullptr);
    std::vector<char> data(size);
    ASSERT_EQ(GetRegionData(r, size, reinterpret_cast<RGNDATA*>(data.data())), size);
    HRGN copy = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(data.data()));
    EXPECT_TRUE(EqualRgn(copy, r));
    // The identity matrix with an x offset of 100, so the point (12, 12) of the region moves to
    // (112, 12).
    XFORM shift { 1, 0, 0, 1, 100, 0 };
    HRGN moved = ExtCreateRegion(&shift, size, reinterpret_cast<RGNDATA*>(data.data()));
    EXPECT_TRUE(PtInRegion(moved, 112, 12));
    // A count that runs past the given size is refused.
    reinterpret_cast<RGNDATA*>(data.data())->rdh.nCount += 1;
    EXPECT_EQ(ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(data.data())), nullptr);
    for (HRGN h : { a, b, r, copy, moved })
        DeleteObject(h);
}

TEST(Regions, PaintingRegionsGoesThroughTheMapping)
{
    Canvas canvas(20, 20);
    HRGN rgn = CreateRectRgn(0, 0, 4, 4);
    // Region coordinates are logical when painting: the origin at (5, 5) moves the 4 x 4 square to
    // pixels 5 to 8 on both axes.
    SetViewportOrgEx(canvas.dc(), 5, 5, nullptr);
    FillRgn(canvas.dc(), rgn, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.inkBox(), QRect(5, 5, 4, 4));
    Canvas framed(20, 20);
    HRGN big = CreateRectRgn(2, 2, 12, 12);
    // The frame lies inside the region, 2 pixels wide at the sides and 1 high at top and bottom:
    // columns 2 and 3 are black on the left, but only row 2 at the top.
    FrameRgn(framed.dc(), big, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 1);
    EXPECT_EQ(framed.at(3, 5), RGB(0, 0, 0));
    EXPECT_EQ(framed.at(4, 5), RGB(255, 255, 255));
    EXPECT_EQ(framed.at(5, 2), RGB(0, 0, 0));
    EXPECT_EQ(framed.at(5, 3), RGB(255, 255, 255));
    DeleteObject(rgn);
    DeleteObject(big);
}
