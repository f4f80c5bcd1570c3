// Playing the fixtures gives the picture that drawing their shapes straight through the drawing
// calls gives, at any size, on bitmaps, on contexts in hundredths of a millimetre and on PDF
// printer contexts; the context is as it was afterwards.
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/gdi/metafile/tests/MetafileTestUtil.h"
#include "platform/mfc/gdi/metafile/tests/Shapes.h"
#include "testing/TempDir.h"

#include <QPageSize>
#include <QPdfWriter>
#include <gtest/gtest.h>
#include <memory>

using namespace metafile_test;

namespace
{

struct Placement {
    const char* name;
    int bitsPerPixel;
    RECT rc; // where the picture goes, canvas pixels
    SIZE canvas;
};

const Placement kPlacements[] = {
    { "natural", 32, { 0, 0, 200, 150 }, { 200, 150 } },
    { "doubled", 24, { 10, 20, 410, 320 }, { 420, 330 } },
    { "shrunk", 32, { 5, 5, 105, 80 }, { 110, 85 } },
    { "mirrored", 32, { 200, 0, 0, 150 }, { 200, 150 } },
};

// The mapping that puts a 200 x 150 picture into rc.
void mapInto(HDC dc, const RECT& rc)
{
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, kWidth, kHeight, nullptr);
    SetViewportExtEx(dc, rc.right - rc.left, rc.bottom - rc.top, nullptr);
    SetViewportOrgEx(dc, rc.left, rc.top, nullptr);
}

class PlayLikeDrawing : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

} // namespace

TEST_P(PlayLikeDrawing, GivesTheSamePixels)
{
    const Shape& shape = kShapes[std::get<0>(GetParam())];
    const Placement& at = kPlacements[std::get<1>(GetParam())];
    SCOPED_TRACE(std::string(shape.fixture) + " " + at.name);
    HENHMETAFILE emf = loadPlaceable(shape.fixture);
    ASSERT_TRUE(emf);

    DibCanvas played(at.canvas.cx, at.canvas.cy, at.bitsPerPixel),
        drawn(at.canvas.cx, at.canvas.cy, at.bitsPerPixel);
    ASSERT_TRUE(PlayEnhMetaFile(played.dc(), emf, &at.rc));
    mapInto(drawn.dc(), at.rc);
    shape.draw(drawn.dc());

    const QImage a = played.image(), b = drawn.image();
    EXPECT_EQ(differingPixels(a, b), 0);
    const std::vector<bool> marks = ink(a);
    EXPECT_GT(std::count(marks.begin(), marks.end(), true), 100) << "nothing drawn";
    if (!shape.text) {
        const QPoint probe(at.rc.left + shape.probe.x() * (at.rc.right - at.rc.left) / kWidth,
            at.rc.top + shape.probe.y() * (at.rc.bottom - at.rc.top) / kHeight);
        EXPECT_EQ(a.pixel(probe), shape.color);
    }
    DeleteEnhMetaFile(emf);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PlayLikeDrawing,
    ::testing::Combine(
        ::testing::Range(0, int(std::size(kShapes))), ::testing::Range(0, int(std::size(kPlacements)))));

// An enhanced metafile from elsewhere (the fixture script writes it field by field) plays as
// its records draw, at its size and doubled.
TEST(Play, AnEnhancedMetafileLikeDrawing)
{
    const Data bits = readFile(fixturePath("shapes.emf"));
    HENHMETAFILE emf = emfOf(bits);
    ASSERT_TRUE(emf);
    for (const RECT& rc : { RECT { 0, 0, 200, 150 }, RECT { 0, 0, 400, 300 } }) {
        DibCanvas played(rc.right, rc.bottom), drawn(rc.right, rc.bottom);
        ASSERT_TRUE(PlayEnhMetaFile(played.dc(), emf, &rc));
        mapInto(drawn.dc(), rc);
        drawEmfShapes(drawn.dc());
        const QImage a = played.image();
        EXPECT_EQ(differingPixels(a, drawn.image()), 0);
        const int s = rc.right / kWidth;
        EXPECT_EQ(a.pixel(50 * s, 40 * s), qRgb(0, 0, 255));
        EXPECT_EQ(a.pixel(150 * s, 40 * s), qRgb(0, 160, 0));
        EXPECT_EQ(a.pixel(60 * s, 130 * s), qRgb(255, 0, 0));
        EXPECT_EQ(a.pixel(105 * s, 138 * s), qRgb(255, 255, 255)) << "clipped off";
        EXPECT_EQ(a.pixel(130 * s, 120 * s), qRgb(255, 0, 0)) << "picture";
    }
    DeleteEnhMetaFile(emf);
}

// The picture element of a label document: a context in hundredths of a millimetre, y up, and
// a rectangle from the top-left corner down. The picture lands where the rectangle's device
// corners are, and the context keeps its mapping, objects and colours.
TEST(Play, IntoAMetricContextAndLeavesItAsItWas)
{
    HENHMETAFILE emf = loadPlaceable("rectangle.wmf");
    ASSERT_TRUE(emf);
    DibCanvas played(200, 150), drawn(200, 150);
    HDC dc = played.dc();
    SetMapMode(dc, MM_HIMETRIC);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    SetTextColor(dc, RGB(9, 8, 7));
    SetBkMode(dc, TRANSPARENT);
    const RECT rc { 529, -265, 3175, -2249 }; // 20 x 15 ... 120 x 85 pixels at 96 dpi
    POINT corners[2] = { { rc.left, rc.top }, { rc.right, rc.bottom } };
    LPtoDP(dc, corners, 2);

    ASSERT_TRUE(PlayEnhMetaFile(dc, emf, &rc));
    EXPECT_EQ(GetMapMode(dc), MM_HIMETRIC);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_EQ(GetTextColor(dc), RGB(9, 8, 7));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);

    const RECT device { corners[0].x, corners[0].y, corners[1].x, corners[1].y };
    mapInto(drawn.dc(), device);
    kShapes[0].draw(drawn.dc());
    EXPECT_EQ(differingPixels(played.image(), drawn.image()), 0);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    DeleteEnhMetaFile(emf);
}

// A printer context on a PDF page: the fixtures print as their shapes print.
TEST(Play, OnAPdfPrinterContextLikeDrawing)
{
    testing_support::TempDir dir;
    auto print = [&](const std::string& name, auto paint) {
        const std::string path = dir.file(name);
        QPdfWriter writer(QString::fromStdString(path));
        writer.setResolution(96);
        writer.setPageSize(QPageSize(QSizeF(kWidth * 25.4 / 96, kHeight * 25.4 / 96), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        mfc_internal::DeviceMetrics m;
        m.widthPixels = kWidth;
        m.heightPixels = kHeight;
        m.widthMm = 53;
        m.heightMm = 40;
        HDC dc = mfc_internal::createPaintDeviceDC(&writer, m);
        paint(dc);
        DeleteDC(dc);
        return rasterPdf(path, 96);
    };
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.fixture);
        HENHMETAFILE emf = loadPlaceable(shape.fixture);
        ASSERT_TRUE(emf);
        const RECT rc { 0, 0, kWidth, kHeight };
        const QImage played = print(std::string("played-") + shape.fixture + ".pdf",
            [&](HDC dc) { EXPECT_TRUE(PlayEnhMetaFile(dc, emf, &rc)); });
        const QImage drawn
            = print(std::string("drawn-") + shape.fixture + ".pdf", [&](HDC dc) { shape.draw(dc); });
        ASSERT_FALSE(played.isNull());
        ASSERT_EQ(played.size(), drawn.size());
        EXPECT_EQ(differingPixels(played, drawn, 16), 0);
        if (!shape.text) {
            EXPECT_LE(colorDistance(meanColor(played, QRect(shape.probe, QSize(3, 3))), shape.color), 4);
        }
        DeleteEnhMetaFile(emf);
    }
}
