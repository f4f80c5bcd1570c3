/*
 * Supplies the metafile tests with input bytes, pictures and pixel measurements. Input is either a
 * fixture read from disk or bytes put together record by record, and both end as an enhanced
 * metafile handle that the caller must delete. Playing such a handle into a DibCanvas and calling
 * image() gives a QImage in RGB32, the same format the SVG and PDF rasterisers return, so the
 * comparisons at the end take either. A failed read, load or program run comes back as empty data,
 * a null handle or a null image, which callers must check before comparing.
 */
#include "platform/mfc/gdi/metafile/tests/MetafileTestUtil.h"

#include "testing/TempDir.h"

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace metafile_test
{

std::string fixturePath(const std::string& name)
{
    return testing_support::sourcePath("platform/mfc/gdi/metafile/tests/fixtures/" + name);
}

Data readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Data& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Input under 22 bytes, such as the empty result for a missing file, leaves unitsPerInch at 0,
// which loadPlaceable turns into a null handle.
Placeable splitPlaceable(const Data& file)
{
    Placeable p;
    if (file.size() < 22)
        return p;
    auto s16 = [&](size_t at) { return int16_t(file[at] | file[at + 1] << 8); };
    p.box = RECT { s16(6), s16(8), s16(10), s16(12) };
    // The lambda returns a signed value, as box edges may be negative; casting back to unsigned
    // keeps a resolution above 32767 positive.
    p.unitsPerInch = uint16_t(s16(14));
    p.wmf.assign(file.begin() + 22, file.end());
    return p;
}

HENHMETAFILE loadPlaceable(const std::string& fixture)
{
    const Placeable p = splitPlaceable(readFile(fixturePath(fixture)));
    if (p.unitsPerInch <= 0)
        return nullptr;
    // Units become whole pixels first, then hundredths of a millimetre, truncating each time: 3000
    // units at 1440 per inch give 200 pixels, then 200 * 2540 / 96 = 5291.
    const LONG w = (p.box.right - p.box.left) * 96 / p.unitsPerInch;
    const LONG h = (p.box.bottom - p.box.top) * 96 / p.unitsPerInch;
    const METAFILEPICT pict { MM_ANISOTROPIC, w * 2540 / 96, h * 2540 / 96, nullptr };
    return SetWinMetaFileBits(UINT(p.wmf.size()), p.wmf.data(), nullptr, &pict);
}

Data bitsOf(HENHMETAFILE emf)
{
    Data out(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, UINT(out.size()), out.data());
    return out;
}

Data wmfRecord(WORD function, std::initializer_list<int> words, const Data& tail)
{
    Data body;
    for (int w : words) {
        body.push_back(uint8_t(w));
        body.push_back(uint8_t(unsigned(w) >> 8));
    }
    body.insert(body.end(), tail.begin(), tail.end());
    // Record sizes count 16-bit words, so an odd tail gets a zero byte.
    if (body.size() % 2)
        body.push_back(0);
    Data out(6);
    // The size includes its own two words and the function word: four parameters give 3 + 8 / 2 =
    // 7.
    putU32(out, 0, uint32_t(3 + body.size() / 2));
    out[4] = uint8_t(function);
    out[5] = uint8_t(function >> 8);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Data wmfFile(const std::vector<Data>& records, WORD objects)
{
    Data body;
    for (const Data& r : records)
        body.insert(body.end(), r.begin(), r.end());
    const Data eof = wmfRecord(0, {});
    body.insert(body.end(), eof.begin(), eof.end());
    Data out(18, 0);
    out[0] = 1; // memory metafile
    out[2] = 9; // header words
    out[5] = 3; // version 0x300
    // The file size is also in words and covers the 18-byte header: one 14-byte record and the
    // 6-byte EOF give (18 + 20) / 2 = 19.
    putU32(out, 6, uint32_t((18 + body.size()) / 2));
    out[10] = uint8_t(objects);
    out[11] = uint8_t(objects >> 8);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Data emfFile(std::vector<metafile::RecordBuilder> records, WORD handles)
{
    metafile::RefDevice ref;
    // 1000 pixels over 100 mm make a pixel 10 hundredths of a millimetre, so the 2000 x 1500 frame
    // is 200 x 150 pixels.
    ref.pixels = SIZE { 1000, 1000 };
    ref.millimetres = SIZE { 100, 100 };
    metafile::EmfWriter out(ref, RECT { 0, 0, 2000, 1500 }, handles);
    for (metafile::RecordBuilder& r : records)
        out.add(r);
    return out.finish();
}

HENHMETAFILE emfOf(const Data& bits)
{
    return SetEnhMetaFileBits(UINT(bits.size()), bits.data());
}

void putU32(Data& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(v >> (8 * i));
}

DibCanvas::DibCanvas(int w, int h, int bitsPerPixel)
    : w_(w)
    , h_(h)
    , bpp_(bitsPerPixel)
{
    BITMAPINFO bmi {};
    // A positive height makes the rows bottom-up, which image() relies on when it flips them.
    bmi.bmiHeader
        = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), w, h, 1, WORD(bitsPerPixel), BI_RGB, 0, 0, 0, 0, 0 };
    dc_ = CreateCompatibleDC(nullptr);
    dib_ = CreateDIBSection(dc_, &bmi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, dib_);
    PatBlt(dc_, 0, 0, w, h, WHITENESS);
}

DibCanvas::~DibCanvas()
{
    // The bitmap must leave the context before it is deleted.
    SelectObject(dc_, old_);
    DeleteObject(dib_);
    DeleteDC(dc_);
}

QImage DibCanvas::image() const
{
    // GDI may batch drawing, so it is flushed before the bits are read directly.
    GdiFlush();
    QImage out(w_, h_, QImage::Format_RGB32);
    // Rows are padded to four bytes: 10 pixels at 24 bits take 32 bytes, not 30.
    const int stride = ((w_ * bpp_ + 31) / 32) * 4;
    const int step = bpp_ / 8;
    for (int y = 0; y < h_; ++y) {
        const auto* row = static_cast<const uint8_t*>(bits_) + size_t(h_ - 1 - y) * stride;
        // Pixels are stored blue, green, red; a fourth byte at 32 bits is ignored.
        for (int x = 0; x < w_; ++x)
            out.setPixel(x, y, qRgb(row[step * x + 2], row[step * x + 1], row[step * x]));
    }
    return out;
}

int run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A program still running after 60 seconds counts as a failure, like one that never started.
    if (!p.waitForStarted() || !p.waitForFinished(60000))
        return -1;
    const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (code != 0)
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), p.readAll().constData());
    return code;
}

QImage rasterSvg(const std::string& path, int w, int h)
{
    // Pictures fill the box they are given, as in the metafile; the SVG default would keep
    // their aspect, which emf2svg leaves in force.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QByteArray text = file.readAll();
    text.replace("<image ", "<image preserveAspectRatio=\"none\" ");
    testing_support::TempDir dir;
    const QString svg = QString::fromStdString(dir.file("picture.svg"));
    const QString png = QString::fromStdString(dir.file("picture.png"));
    QFile out(svg);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return QImage();
    // Closing flushes the edited copy to disk before rsvg-convert opens it.
    out.close();
    if (run("rsvg-convert",
            { "-w", QString::number(w), "-h", QString::number(h), "-b", "white", "-o", png, svg })
        != 0)
        return QImage();
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

QImage rasterPdf(const std::string& path, int dpi)
{
    testing_support::TempDir dir;
    const std::string prefix = dir.file("page");
    // With -singlefile, pdftoppm writes one page and adds no page number, so the name is exactly
    // the prefix plus ".png".
    if (run("pdftoppm",
            { "-r", QString::number(dpi), "-png", "-singlefile", QString::fromStdString(path),
                QString::fromStdString(prefix) })
        != 0)
        return QImage();
    return QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_RGB32);
}

std::vector<bool> ink(const QImage& image, int threshold)
{
    std::vector<bool> out(size_t(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // The comparison is strict: at threshold 64 a grey of 191 is still blank and 190 is
            // ink.
            out[size_t(y) * image.width() + x]
                = 255 - qRed(c) > threshold || 255 - qGreen(c) > threshold || 255 - qBlue(c) > threshold;
        }
    return out;
}

double inkIoU(const QImage& a, const QImage& b, int threshold)
{
    const std::vector<bool> ma = ink(a, threshold), mb = ink(b, threshold);
    size_t both = 0, either = 0;
    for (size_t i = 0; i < ma.size() && i < mb.size(); ++i) {
        both += ma[i] && mb[i];
        either += ma[i] || mb[i];
    }
    // Two blank images score 1.0, so a high score alone does not show that anything was drawn.
    return either ? double(both) / double(either) : 1.0;
}

int colorDistance(QRgb a, QRgb b)
{
    return std::max(
        { std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

// The loops follow the size of the first image, so the second must be at least as large.
int differingPixels(const QImage& a, const QImage& b, int tolerance)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += colorDistance(a.pixel(x, y), b.pixel(x, y)) > tolerance;
    return n;
}

QRgb meanColor(const QImage& image, const QRect& r)
{
    int64_t red = 0, green = 0, blue = 0, n = 0;
    // QRect's bottom and right are the last pixels inside, hence the inclusive bounds.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            red += qRed(c);
            green += qGreen(c);
            blue += qBlue(c);
            ++n;
        }
    // An empty rectangle gives 0, whose alpha is also 0, unlike the opaque black of qRgb(0, 0, 0).
    return n ? qRgb(int(red / n), int(green / n), int(blue / n)) : 0;
}

} // namespace metafile_test
