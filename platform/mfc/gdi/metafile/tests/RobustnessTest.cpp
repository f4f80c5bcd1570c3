// Metafiles that are broken, crafted or costly: every record is checked before use, indices and
// counts stay inside what the file declares, embedded pictures inside their bytes, the
// caller's context stays the caller's, and playing stops within its budget.
#include "platform/mfc/gdi/metafile/EmfFormat.h"
#include "platform/mfc/gdi/metafile/PlayLimits.h"
#include "platform/mfc/gdi/metafile/tests/MetafileTestUtil.h"
#include "platform/mfc/gdi/metafile/tests/Shapes.h"

#include <gtest/gtest.h>
#include <thread>

using namespace metafile_test;
using namespace metafile;

namespace
{

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);

struct Played {
    BOOL result = FALSE;
    QImage image;
};

Played play(const Data& bits)
{
    HENHMETAFILE emf = emfOf(bits);
    EXPECT_TRUE(emf);
    DibCanvas canvas(kWidth, kHeight);
    const RECT rc { 0, 0, kWidth, kHeight };
    Played out;
    out.result = PlayEnhMetaFile(canvas.dc(), emf, &rc);
    out.image = canvas.image();
    DeleteEnhMetaFile(emf);
    return out;
}

RecordBuilder rect(int l, int t, int r, int b)
{
    return RecordBuilder(EMR_RECTANGLE).rect(RECT { l, t, r, b });
}

RecordBuilder redBrush(DWORD index)
{
    return RecordBuilder(EMR_CREATEBRUSHINDIRECT).u32(index).u32(BS_SOLID).u32(RGB(255, 0, 0)).u32(0);
}

RecordBuilder select(DWORD index)
{
    return RecordBuilder(EMR_SELECTOBJECT).u32(index);
}

// A 2 x 2 red picture stretched over (10, 10) .. (50, 50), with `colors` table entries behind
// its header (blue as RGBQUADs, which read red) and the given pixel bytes; `patch` changes the
// header.
const Data kRedRows = { 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0 };

template <class Patch> RecordBuilder picture(Patch patch, int colors = 0, const Data& bits = kRedRows)
{
    BITMAPINFOHEADER h { sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    patch(h);
    const DWORD info = DWORD(40 + 4 * colors);
    RecordBuilder r(EMR_STRETCHDIBITS);
    r.rect(RECT { 10, 10, 49, 49 }).i32(10).i32(10).i32(0).i32(0).i32(2).i32(2);
    r.u32(80)
        .u32(info)
        .u32(80 + info)
        .u32(DWORD(bits.size()))
        .u32(DIB_RGB_COLORS)
        .u32(SRCCOPY)
        .i32(40)
        .i32(40);
    r.bytes(&h, sizeof(h));
    for (int i = 0; i < colors; ++i)
        r.u32(RGB(0, 0, 255));
    r.bytes(bits.data(), bits.size());
    return r;
}

// Sets the limits for one test and puts the defaults back.
class Limits
{
public:
    explicit Limits(const PlayLimits& l) { setPlayLimits(l); }
    ~Limits() { setPlayLimits(PlayLimits()); }
};

} // namespace

// A record of a bad size ends the picture: what came before stays drawn, nothing after it is
// read, and playing says it failed.
TEST(Robustness, MalformedRecordsEndThePicture)
{
    const Data good = emfFile(
        { redBrush(1), select(1), rect(10, 10, 50, 50), rect(100, 10, 150, 50), rect(10, 80, 50, 120) }, 2);
    const size_t second = good.size() - 20 - 24 - 24; // the middle rectangle
    for (uint32_t size : { 0u, 4u, 26u, 0x7FFFFFF0u }) {
        SCOPED_TRACE(size);
        Data bits = good;
        putU32(bits, second + 4, size);
        const Played p = play(bits);
        EXPECT_FALSE(p.result);
        EXPECT_EQ(p.image.pixel(30, 30), kRed);
        EXPECT_EQ(p.image.pixel(120, 30), kWhite);
        EXPECT_EQ(p.image.pixel(30, 100), kWhite);
    }
    const Played p = play(good);
    EXPECT_TRUE(p.result);
    EXPECT_EQ(p.image.pixel(30, 100), kRed);
}

// Unknown records are passed over.
TEST(Robustness, UnknownRecordsAreSkipped)
{
    const Played p = play(emfFile({ redBrush(1), select(1), RecordBuilder(9999).u32(1).u32(2),
                                      RecordBuilder(70).u32(4).u32(0x12345678), rect(10, 10, 50, 50) },
        2));
    EXPECT_TRUE(p.result);
    EXPECT_EQ(p.image.pixel(30, 30), kRed);
}

// Object indices outside the table the header declares, index 0 and unknown stock objects
// change nothing: the rectangle keeps the default white brush and black pen.
TEST(Robustness, ObjectIndicesOutsideTheTable)
{
    const Played p = play(emfFile({ redBrush(2), redBrush(0), redBrush(0xFFFFFFFF), select(2), select(0),
                                      select(0x80000000 | 99), select(0x80000000 | 9), select(0xFFFFFFFF),
                                      RecordBuilder(EMR_DELETEOBJECT).u32(7), rect(10, 10, 50, 50) },
        2));
    EXPECT_TRUE(p.result);
    EXPECT_EQ(p.image.pixel(30, 30), kWhite);
    EXPECT_EQ(p.image.pixel(10, 30), qRgb(0, 0, 0));
}

// Point counts, figure counts and string lengths larger than the record skip the record.
TEST(Robustness, CountsPastTheRecord)
{
    auto polygon = [](uint32_t count) {
        RecordBuilder r(EMR_POLYGON16);
        r.rect(RECT { 0, 0, 100, 100 }).u32(count);
        for (POINT q : { POINT { 10, 10 }, POINT { 90, 10 }, POINT { 50, 90 } })
            r.point16(q);
        return r;
    };
    auto polyPolygon = [](uint32_t figures, uint32_t total, uint32_t first) {
        RecordBuilder r(EMR_POLYPOLYGON16);
        r.rect(RECT { 0, 0, 100, 100 }).u32(figures).u32(total).u32(first);
        for (POINT q : { POINT { 10, 10 }, POINT { 90, 10 }, POINT { 50, 90 } })
            r.point16(q);
        return r;
    };
    auto text = [](uint32_t chars, uint32_t offString) {
        RecordBuilder r(EMR_EXTTEXTOUTW);
        r.rect(RECT { 0, 0, -1, -1 }).u32(1).u32(0).u32(0);
        r.point(POINT { 10, 10 }).u32(chars).u32(offString).u32(0).rect(RECT {}).u32(0);
        r.u16('A').u16('B');
        return r;
    };
    for (RecordBuilder bad : { polygon(4), polygon(0x40000000), polygon(0xFFFFFFFF), polyPolygon(1, 4, 3),
             polyPolygon(0x40000000, 3, 3), polyPolygon(2, 3, 3), text(3, 76), text(0x7FFFFFFF, 76),
             text(2, 0xFFFFFFF0) }) {
        const Played p = play(emfFile({ redBrush(1), select(1), bad }, 2));
        EXPECT_TRUE(p.result);
        const std::vector<bool> marks = ink(p.image);
        EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 0) << "something was drawn";
    }
    EXPECT_EQ(play(emfFile({ redBrush(1), select(1), polygon(3) }, 2)).image.pixel(50, 30), kRed);
    EXPECT_EQ(play(emfFile({ redBrush(1), select(1), polyPolygon(1, 3, 3) }, 2)).image.pixel(50, 30), kRed);
}

// Embedded pictures whose header, colour table or pixels do not lie inside their bytes, or
// that are too large, are not drawn.
TEST(Robustness, EmbeddedPicturesAreChecked)
{
    auto drawn = [](RecordBuilder r) { return play(emfFile({ r }, 1)).image.pixel(30, 30) == kRed; };
    EXPECT_TRUE(drawn(picture([](BITMAPINFOHEADER&) {})));
    struct Case {
        const char* what;
        void (*patch)(BITMAPINFOHEADER&);
    };
    const Case cases[] = {
        { "rows past the bits", [](BITMAPINFOHEADER& h) { h.biHeight = 3; } },
        { "width past the bits", [](BITMAPINFOHEADER& h) { h.biWidth = 100000; } },
        { "header past the info", [](BITMAPINFOHEADER& h) { h.biSize = 124; } },
        { "colour table past the info", [](BITMAPINFOHEADER& h) { h.biBitCount = 8; } },
        { "odd bit count", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; } },
        { "zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(drawn(picture(c.patch)));
    }
    auto runLengths = [](DWORD size) {
        return picture(
            [size](BITMAPINFOHEADER& h) {
                h.biBitCount = 8;
                h.biClrUsed = 1;
                h.biCompression = BI_RLE8;
                h.biSizeImage = size;
            },
            1, Data { 2, 0, 0, 0, 2, 0, 0, 1 }); // two of index 0, end of line, two more, end
    };
    EXPECT_TRUE(drawn(runLengths(8)));
    EXPECT_FALSE(drawn(runLengths(1000))) << "run lengths past the bits";
    RecordBuilder offsets = picture([](BITMAPINFOHEADER&) {});
    offsets.setU32(48, 0xFFFFFFF0); // the info's offset
    EXPECT_FALSE(drawn(offsets));
    RecordBuilder bits = picture([](BITMAPINFOHEADER&) {});
    bits.setU32(60, 0x7FFFFFFF); // the bits' size
    EXPECT_FALSE(drawn(bits));
    PlayLimits small;
    small.maxDibPixels = 3;
    Limits limits(small);
    EXPECT_FALSE(drawn(picture([](BITMAPINFOHEADER&) {})));
}

// A metafile cannot restore states its caller saved, nor leave states of its own behind;
// afterwards the context is as it was.
TEST(Robustness, SavedStatesStayTheCallers)
{
    DibCanvas canvas(kWidth, kHeight);
    HDC dc = canvas.dc();
    SetTextColor(dc, RGB(1, 2, 3));
    const int level = SaveDC(dc);
    SetTextColor(dc, RGB(4, 5, 6));
    HENHMETAFILE emf
        = emfOf(emfFile({ RecordBuilder(EMR_RESTOREDC).i32(-1), RecordBuilder(EMR_RESTOREDC).i32(-3),
                            RecordBuilder(EMR_RESTOREDC).i32(1), RecordBuilder(EMR_SAVEDC),
                            RecordBuilder(EMR_SAVEDC), RecordBuilder(EMR_SETTEXTCOLOR).u32(RGB(7, 8, 9)),
                            RecordBuilder(EMR_RESTOREDC).i32(-1), RecordBuilder(EMR_RESTOREDC).i32(-2) },
            1));
    const RECT rc { 0, 0, kWidth, kHeight };
    EXPECT_TRUE(PlayEnhMetaFile(dc, emf, &rc));
    EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    EXPECT_FALSE(RestoreDC(dc, level)) << "no level left behind";
    DeleteEnhMetaFile(emf);
}

// Clipping records clip within the caller's clip region, never outside it.
TEST(Robustness, ClippingStaysInsideTheCallersClip)
{
    auto region = [](DWORD mode, std::vector<RECT> rects) {
        RecordBuilder r(EMR_EXTSELECTCLIPRGN);
        r.u32(DWORD(rects.empty() ? 0 : 32 + 16 * rects.size())).u32(mode);
        if (!rects.empty()) {
            r.u32(32).u32(RDH_RECTANGLES).u32(DWORD(rects.size())).u32(DWORD(16 * rects.size()));
            r.rect(RECT { 0, 0, kWidth, kHeight });
            for (const RECT& c : rects)
                r.rect(c);
        }
        return r;
    };
    HENHMETAFILE emf
        = emfOf(emfFile({ region(RGN_COPY, {}), region(RGN_OR, { RECT { 0, 0, kWidth, kHeight } }),
                            RecordBuilder(EMR_INTERSECTCLIPRECT).rect(RECT { -100000000, 0, 100000000, 100 }),
                            redBrush(1), select(1), rect(-10, -10, 210, 160) },
            2));
    DibCanvas canvas(kWidth, kHeight);
    IntersectClipRect(canvas.dc(), 0, 0, 100, kHeight);
    const RECT rc { 0, 0, kWidth, kHeight };
    EXPECT_TRUE(PlayEnhMetaFile(canvas.dc(), emf, &rc));
    const QImage image = canvas.image();
    EXPECT_EQ(image.pixel(50, 50), kRed);
    EXPECT_EQ(image.pixel(150, 50), kWhite);
    EXPECT_EQ(image.pixel(50, 120), kWhite);
    DeleteEnhMetaFile(emf);
}

// Playing stops when its record count or its work is spent, having drawn what came before.
TEST(Robustness, PlayingStopsWithinItsBudget)
{
    std::vector<RecordBuilder> records { redBrush(1), select(1) };
    for (int i = 0; i < 10; ++i)
        records.push_back(rect(10 + 15 * i, 10, 20 + 15 * i, 20));
    const Data bits = emfFile(records, 2);
    PlayLimits fewRecords;
    fewRecords.maxRecords = 5; // header, brush, select, two rectangles
    {
        Limits limits(fewRecords);
        const Played p = play(bits);
        EXPECT_FALSE(p.result);
        EXPECT_EQ(p.image.pixel(30, 15), kRed);
        EXPECT_EQ(p.image.pixel(45, 15), kWhite);
    }
    PlayLimits littleWork;
    littleWork.maxWork = 400; // about two of the 10 x 10 rectangles
    {
        Limits limits(littleWork);
        const Played p = play(bits);
        EXPECT_FALSE(p.result);
        EXPECT_EQ(p.image.pixel(15, 15), kRed);
        EXPECT_EQ(p.image.pixel(150, 15), kWhite);
    }
    EXPECT_TRUE(play(bits).result);
}

// A shape, or a pen, reaching far beyond the surface is not drawn; what follows it is.
TEST(Robustness, ShapesOutOfReachAreLeftOut)
{
    const Played p = play(
        emfFile({ redBrush(1), select(1), rect(-2000000000, 10, 2000000000, 50),
                    RecordBuilder(EMR_MOVETOEX).point(POINT { 0, 0 }),
                    RecordBuilder(EMR_LINETO).point(POINT { 2000000000, 2000000000 }),
                    RecordBuilder(EMR_CREATEPEN).u32(2).u32(PS_SOLID).i32(1000000).i32(0).u32(0), select(2),
                    rect(60, 80, 100, 120), select(0x80000000 | BLACK_PEN), rect(10, 80, 50, 120) },
            3));
    EXPECT_TRUE(p.result);
    EXPECT_EQ(p.image.pixel(100, 30), kWhite);
    EXPECT_EQ(p.image.pixel(80, 100), kWhite) << "a pen a million pixels wide";
    EXPECT_EQ(p.image.pixel(30, 100), kRed);
}

// Text in a font far larger than the surface's reach is not drawn (nor its opaque box).
TEST(Robustness, TextInFontsOutOfReachIsLeftOut)
{
    auto font = [](LONG height) {
        RecordBuilder r(EMR_EXTCREATEFONTINDIRECTW);
        r.u32(1).i32(height).i32(0).i32(0).i32(0).i32(FW_NORMAL).u32(0).u32(0);
        for (int i = 0; i < LF_FACESIZE; ++i)
            r.u16(i < 5 ? uint16_t("Arial"[i]) : 0);
        return r;
    };
    auto opaqueText = [] {
        RecordBuilder r(EMR_EXTTEXTOUTW);
        r.rect(RECT { 0, 0, kWidth, kHeight }).u32(1).u32(0).u32(0);
        r.point(POINT { 10, 10 }).u32(1).u32(76).u32(ETO_OPAQUE).rect(RECT { 0, 0, kWidth, kHeight }).u32(0);
        return r.u16('M');
    };
    for (LONG height : { -20, -1000000 }) {
        const Played p = play(emfFile(
            { RecordBuilder(EMR_SETBKCOLOR).u32(RGB(255, 0, 0)), font(height), select(1), opaqueText() }, 2));
        EXPECT_TRUE(p.result);
        EXPECT_EQ(p.image.pixel(150, 120), height == -20 ? kRed : kWhite) << height;
    }
}

// Windows metafiles: objects take the lowest free slot of the table their header sizes; a
// create with the table full makes nothing; a broken record ends the picture.
TEST(Robustness, WindowsMetafileObjectTableAndBrokenRecords)
{
    auto brush = [](COLORREF c) { return wmfRecord(0x02FC, { BS_SOLID, int(c & 0xFFFF), int(c >> 16), 0 }); };
    Data wmf = wmfFile({ wmfRecord(0x020C, { kHeight, kWidth }), brush(RGB(0, 0, 255)), brush(RGB(0, 255, 0)),
                           wmfRecord(0x01F0, { 0 }), brush(RGB(255, 0, 0)), wmfRecord(0x012D, { 0 }),
                           wmfRecord(0x012D, { 1 }), wmfRecord(0x041B, { 50, 50, 10, 10 }),
                           wmfRecord(0x7777, { 1, 2, 3 }), wmfRecord(0x041B, { 120, 50, 80, 10 }) },
        1);
    auto played = [](const Data& bits) {
        const METAFILEPICT pict { MM_ANISOTROPIC, 5292, 3969, nullptr };
        HENHMETAFILE emf = SetWinMetaFileBits(UINT(bits.size()), bits.data(), nullptr, &pict);
        EXPECT_TRUE(emf);
        DibCanvas canvas(kWidth, kHeight);
        const RECT rc { 0, 0, kWidth, kHeight };
        EXPECT_TRUE(PlayEnhMetaFile(canvas.dc(), emf, &rc));
        DeleteEnhMetaFile(emf);
        return canvas.image();
    };
    QImage image = played(wmf);
    EXPECT_EQ(image.pixel(30, 30), kRed) << "the third brush took slot 0 again";
    EXPECT_EQ(image.pixel(30, 100), kRed) << "the record after the unknown one";

    // A record claiming more words than are left ends the picture before it.
    putU32(wmf, wmf.size() - 6 - 14, 0x7FFFFFFF);
    image = played(wmf);
    EXPECT_EQ(image.pixel(30, 30), kRed);
    EXPECT_EQ(image.pixel(30, 100), kWhite);
}

// Pictures are read and played on several threads at once, each on its own memory context,
// with the same result as on one.
TEST(Robustness, PlaysOnLoaderThreads)
{
    const Placeable fixture = splitPlaceable(readFile(fixturePath("ellipse.wmf")));
    const METAFILEPICT pict { MM_ANISOTROPIC, 5292, 3969, nullptr };
    auto render = [&] {
        HENHMETAFILE emf = SetWinMetaFileBits(UINT(fixture.wmf.size()), fixture.wmf.data(), nullptr, &pict);
        DibCanvas canvas(kWidth, kHeight, 24);
        const RECT rc { 0, 0, kWidth, kHeight };
        PlayEnhMetaFile(canvas.dc(), emf, &rc);
        DeleteEnhMetaFile(emf);
        return canvas.image();
    };
    const QImage expected = render();
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                mismatches[size_t(t)] += render() != expected;
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}
