#pragma once
// Shared pieces of the metafile tests: fixture files, DIB-section canvases, outside programs,
// SVG and PDF rasterising, and pixel comparisons.
#include "platform/mfc/gdi/metafile/EmfWriter.h"
#include "platform/mfc/gdi/metafile/Metafile.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <string>
#include <vector>

namespace metafile_test
{

using Data = std::vector<uint8_t>;

std::string fixturePath(const std::string& name);
Data readFile(const std::string& path);
void writeFile(const std::string& path, const Data& bytes);

// A placeable metafile split into its header fields and the Windows metafile behind them.
struct Placeable {
    RECT box {};
    int unitsPerInch = 0;
    Data wmf;
};
Placeable splitPlaceable(const Data& file);
// The picture of a placeable file as the picture decoder makes it: anisotropic, extents in
// hundredths of a millimetre at 96 pixels per inch (null on failure).
HENHMETAFILE loadPlaceable(const std::string& fixture);
// The picture's bytes.
Data bitsOf(HENHMETAFILE emf);

// A Windows-metafile record: function, 16-bit parameters, extra bytes.
Data wmfRecord(WORD function, std::initializer_list<int> words, const Data& tail = {});
// A Windows metafile (without placeable header) of records and an EOF record, with a table
// of `objects` slots.
Data wmfFile(const std::vector<Data>& records, WORD objects);
// An enhanced metafile whose frame is 200 x 150 reference pixels, records in those pixels.
Data emfFile(std::vector<metafile::RecordBuilder> records, WORD handles);
// A picture of such bits (null when refused).
HENHMETAFILE emfOf(const Data& bits);
// Four-byte little-endian fields.
void putU32(Data& bytes, size_t at, uint32_t v);

// A white w x h DIB section (24 or 32 bits per pixel) selected into a memory context.
class DibCanvas
{
public:
    DibCanvas(int w, int h, int bitsPerPixel = 32);
    ~DibCanvas();
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;
    HDC dc() const { return dc_; }
    QImage image() const;

private:
    int w_, h_, bpp_;
    HDC dc_;
    HBITMAP dib_;
    HGDIOBJ old_;
    void* bits_ = nullptr;
};

// Runs a program to its end; its exit code (-1 when it could not run).
int run(const QString& program, const QStringList& args);
// An SVG file drawn over white at w x h pixels (rsvg-convert).
QImage rasterSvg(const std::string& path, int w, int h);
// Every page of a PDF file at the given resolution (pdftoppm).
QImage rasterPdf(const std::string& path, int dpi);

// Pixels whose colour differs from white by more than `threshold` in some channel.
std::vector<bool> ink(const QImage& image, int threshold = 64);
// Intersection over union of two ink masks of images of the same size.
double inkIoU(const QImage& a, const QImage& b, int threshold = 64);
// Pixels of two images of the same size that differ by more than `tolerance` in some channel.
int differingPixels(const QImage& a, const QImage& b, int tolerance = 0);
// The mean colour of the pixels of a rectangle, and the largest channel difference of two colours.
QRgb meanColor(const QImage& image, const QRect& r);
int colorDistance(QRgb a, QRgb b);

} // namespace metafile_test
