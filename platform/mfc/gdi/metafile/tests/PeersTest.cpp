// The fixtures and the metafiles made of them, read by independent programs: libwmf's wmf2svg
// draws each fixture as our player does, and emf2svg draws the enhanced metafile that the
// translation makes of it the same way. Text is compared only for being there: fonts differ.
#include "platform/mfc/gdi/metafile/tests/MetafileTestUtil.h"
#include "platform/mfc/gdi/metafile/tests/Shapes.h"
#include "testing/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace metafile_test;

namespace
{

QImage played(HENHMETAFILE emf)
{
    DibCanvas canvas(kWidth, kHeight);
    const RECT rc { 0, 0, kWidth, kHeight };
    EXPECT_TRUE(PlayEnhMetaFile(canvas.dc(), emf, &rc));
    return canvas.image();
}

QRgb probeColor(const QImage& image, const Shape& shape)
{
    return meanColor(image, QRect(shape.probe - QPoint(1, 1), QSize(3, 3)));
}

QString textOf(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class Peers : public ::testing::TestWithParam<int>
{
protected:
    testing_support::TempDir dir;
};

} // namespace

// libwmf's drawing of a fixture: its SVG writer, or its GD renderer for pictures (the SVG
// writer scales embedded pictures twice; the GD renderer leaves ellipses unfilled).
QImage libwmf(const testing_support::TempDir& dir, const Shape& shape)
{
    const QString wmf = QString::fromStdString(fixturePath(shape.fixture));
    if (std::string(shape.fixture) == "stretchdib.wmf") {
        const std::string png = dir.file("libwmf.png");
        if (run("wmf2gd",
                { "-t", "png", "--maxwidth=200", "--maxheight=150", "--maxsize", "-o",
                    QString::fromStdString(png), wmf })
            != 0)
            return QImage();
        return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    }
    const std::string svg = dir.file("libwmf.svg");
    if (run("wmf2svg", { "-o", QString::fromStdString(svg), wmf }) != 0)
        return QImage();
    return rasterSvg(svg, kWidth, kHeight);
}

// libwmf reads each fixture, and its drawing covers what the player draws.
TEST_P(Peers, LibwmfDrawsTheFixtureAsThePlayerDoes)
{
    const Shape& shape = kShapes[GetParam()];
    HENHMETAFILE emf = loadPlaceable(shape.fixture);
    ASSERT_TRUE(emf);
    if (shape.text) {
        const std::string svg = dir.file("libwmf.svg");
        ASSERT_EQ(
            run("wmf2svg",
                { "-o", QString::fromStdString(svg), QString::fromStdString(fixturePath(shape.fixture)) }),
            0);
        EXPECT_TRUE(textOf(svg).contains("Zelvane"));
    } else {
        const QImage reference = libwmf(dir, shape);
        ASSERT_FALSE(reference.isNull());
        EXPECT_GE(inkIoU(reference, played(emf)), 0.9);
        // The GD renderer smooths pictures from corner to corner, so only shapes keep their colour.
        if (std::string(shape.fixture) != "stretchdib.wmf") {
            EXPECT_LE(colorDistance(probeColor(reference, shape), shape.color), 8);
        }
    }
    DeleteEnhMetaFile(emf);
}

// The enhanced metafile made of each fixture is one that emf2svg reads and draws alike.
TEST_P(Peers, Emf2svgDrawsTheTranslationAsThePlayerDoes)
{
    const Shape& shape = kShapes[GetParam()];
    HENHMETAFILE emf = loadPlaceable(shape.fixture);
    ASSERT_TRUE(emf);
    const std::string in = dir.file("picture.emf"), svg = dir.file("emf2svg.svg");
    writeFile(in, bitsOf(emf));
    ASSERT_EQ(
        run("emf2svg-conv", { "-i", QString::fromStdString(in), "-o", QString::fromStdString(svg) }), 0);
    if (shape.text) {
        EXPECT_TRUE(textOf(svg).contains("Zelvane"));
    } else {
        const QImage reference = rasterSvg(svg, kWidth, kHeight);
        ASSERT_FALSE(reference.isNull());
        EXPECT_GE(inkIoU(reference, played(emf)), 0.9);
        EXPECT_LE(colorDistance(probeColor(reference, shape), shape.color), 8);
    }
    DeleteEnhMetaFile(emf);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Peers, ::testing::Range(0, int(std::size(kShapes))));

// emf2svg draws the enhanced-metafile fixture as the player does (it keeps lines one unit wide).
TEST(Peers, Emf2svgDrawsTheEnhancedFixtureAsThePlayerDoes)
{
    testing_support::TempDir dir;
    const std::string svg = dir.file("shapes.svg");
    ASSERT_EQ(
        run("emf2svg-conv",
            { "-i", QString::fromStdString(fixturePath("shapes.emf")), "-o", QString::fromStdString(svg) }),
        0);
    const QImage reference = rasterSvg(svg, kWidth, kHeight);
    ASSERT_FALSE(reference.isNull());
    HENHMETAFILE emf = emfOf(readFile(fixturePath("shapes.emf")));
    ASSERT_TRUE(emf);
    EXPECT_GE(inkIoU(reference, played(emf)), 0.9);
    EXPECT_EQ(colorDistance(reference.pixel(60, 130), qRgb(255, 0, 0)), 0);
    EXPECT_EQ(reference.pixel(105, 138), qRgb(255, 255, 255)) << "clipped off";
    DeleteEnhMetaFile(emf);
}
