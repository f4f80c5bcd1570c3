/*
 * Fixture code that gives drawing tests a fixed scale and lets them read pixels back. Set-up fixes
 * the screen metrics first, then makes the white reference surface, whose size in document units
 * relies on ten units per pixel. The ink count and the PPM writer both go through the same pixel
 * reader, so they agree on top-left coordinates.
 */
#include "labeldoc/objects/tests/ObjectTesting.h"

#include "labeldoc/buffers/DibBuffer.h"

#include <cstdio>
#include <fstream>

// Yields an empty string when the pipe cannot be opened; the exit status is not reported.
std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

unsigned ObjectTest::dibPixel(const CDibBuffer& buffer, int x, int y)
{
    const BYTE* p = buffer.TopRow(y) + 3 * size_t(x);
    return unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
}

void ObjectTest::useScreen(int w, int h, int wMm, int hMm)
{
    mfc_internal::ScreenMetrics m;
    m.widthPixels = w;
    m.heightPixels = h;
    m.widthMm = wMm;
    m.heightMm = hMm;
    mfc_internal::setScreenMetrics(m);
}

void ObjectTest::SetUp()
{
    useScreen(1000, 1000, 100, 100);
    savedZoom_ = g_fZoom;
    g_fZoom = 1.0f;
    g_nAntsPhase = 0;
    ref_ = surface(100, 100);
    g_pRefDC = ref_.get();
}

// The global pointer is cleared before its surface is destroyed, so it never dangles.
void ObjectTest::TearDown()
{
    g_pRefDC = nullptr;
    ref_.reset();
    g_fZoom = savedZoom_;
    mfc_internal::resetScreenMetrics();
}

std::unique_ptr<CBackBufferDC> ObjectTest::surface(int widthPixels, int heightPixels)
{
    auto dc = std::make_unique<CBackBufferDC>();
    dc->Create(widthPixels * 10, heightPixels * 10, nullptr);
    dc->Fill(RGB(255, 255, 255));
    return dc;
}

unsigned ObjectTest::pixel(const CBackBufferDC& dc, int x, int y)
{
    const BITMAPINFOHEADER& h = dc.m_info.bmiHeader;
    // Rows are padded to four bytes: 50 pixels take 150 bytes, stored as 152.
    const int stride = (3 * h.biWidth + 3) & ~3;
    // Rows are stored bottom-up, so y = 0 reads the last one; the bytes run blue, green, red.
    const BYTE* p = dc.m_bits + size_t(h.biHeight - 1 - y) * size_t(stride) + 3 * size_t(x);
    return unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
}

int ObjectTest::ink(const CBackBufferDC& dc, int left, int top, int right, int bottom)
{
    const BITMAPINFOHEADER& h = dc.m_info.bmiHeader;
    // A negative right or bottom means the surface's edge; both bounds are exclusive.
    if (right < 0)
        right = h.biWidth;
    if (bottom < 0)
        bottom = h.biHeight;
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += pixel(dc, x, y) != 0xFFFFFF;
    return n;
}

void ObjectTest::writePpm(const CBackBufferDC& dc, const std::string& path)
{
    const BITMAPINFOHEADER& h = dc.m_info.bmiHeader;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << h.biWidth << " " << h.biHeight << "\n255\n";
    for (int y = 0; y < h.biHeight; ++y)
        for (int x = 0; x < h.biWidth; ++x) {
            const unsigned p = pixel(dc, x, y);
            const char rgb[3] = { char(p >> 16), char(p >> 8), char(p) };
            out.write(rgb, 3);
        }
}
