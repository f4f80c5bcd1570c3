// The image library's speed, each figure a ratio against a reference measured in the same
// run (the two run alternately, BenchSupport.h): JPEG and PNG against bare libjpeg-turbo and libpng calls,
// the resampler against ImageMagick's resize (outputs compared first), drawing in pixels per
// second of CPU time and its peak memory, encoding into a growing
// memory stream against a pre-sized buffer, and the archive form against a bare encode.
#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/image/ImageMemStream.h"
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/image/Resample.h"
#include "labeldoc/image/bench/BenchSupport.h"
#include "platform/mfc/afxarch.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "testing/bench/ProcessMemory.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <jpeglib.h>
#include <magick/MagickCore.h>
#include <png.h>
#include <string>
#include <vector>

namespace
{

using namespace image_bench;

std::vector<BYTE> bareJpegEncode(const CRasterImage& image, int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(image.GetWidth());
    cinfo.image_height = JDIMENSION(image.GetHeight());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // As ours does: no chroma subsampling at full quality.
    if (quality >= 100)
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = image.RowAt(image.GetHeight() - 1 - int(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<BYTE> bytes(out, out + size);
    free(out);
    return bytes;
}

void bareJpegDecode(const std::vector<BYTE>& bytes)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    size_t stride = size_t(cinfo.output_width) * 3;
    // A fresh picture buffer per decode, freed after it, as ours makes and frees a picture.
    std::vector<BYTE> pixels(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

struct PngBuffer {
    std::vector<BYTE> bytes;
    size_t at = 0;
};

void pngWriteVector(png_structp png, png_bytep data, size_t n)
{
    auto* b = static_cast<PngBuffer*>(png_get_io_ptr(png));
    b->bytes.insert(b->bytes.end(), data, data + n);
}

void pngReadVector(png_structp png, png_bytep data, size_t n)
{
    auto* b = static_cast<PngBuffer*>(png_get_io_ptr(png));
    memcpy(data, b->bytes.data() + b->at, n);
    b->at += n;
}

std::vector<BYTE> barePngEncode(const std::vector<BYTE>& rgba, int w, int h)
{
    PngBuffer out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngWriteVector, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, rgba.data() + size_t(y) * size_t(w) * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

void barePngDecode(const std::vector<BYTE>& bytes)
{
    PngBuffer in { bytes, 0 };
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &in, pngReadVector);
    png_read_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    std::vector<BYTE> pixels(rowBytes * h);
    for (png_uint_32 y = 0; y < h; ++y)
        png_read_row(png, pixels.data() + rowBytes * y, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

// ImageMagick's resize of the same pixels in this process, on one thread: the picture is
// handed over once, untimed; `resize` runs ResizeImage with the triangle filter alone, and
// `result` gives the last result back as BGR rows, top row first.
class MagickResize
{
public:
    MagickResize(const CRasterImage& image, int w, int h)
        : w_(w)
        , h_(h)
        , exception_(AcquireExceptionInfo())
    {
        const int sw = image.GetWidth(), sh = image.GetHeight();
        std::vector<BYTE> topDown(size_t(sw) * size_t(sh) * 3);
        for (int y = 0; y < sh; ++y)
            memcpy(topDown.data() + size_t(y) * size_t(sw) * 3, image.RowAt(sh - 1 - y), size_t(sw) * 3);
        source_ = ConstituteImage(size_t(sw), size_t(sh), "BGR", CharPixel, topDown.data(), exception_);
    }
    ~MagickResize()
    {
        if (resized_)
            DestroyImage(resized_);
        if (source_)
            DestroyImage(source_);
        DestroyExceptionInfo(exception_);
    }
    MagickResize(const MagickResize&) = delete;
    MagickResize& operator=(const MagickResize&) = delete;

    bool resize()
    {
        if (!source_)
            return false;
        if (resized_)
            DestroyImage(resized_);
        resized_ = ResizeImage(source_, size_t(w_), size_t(h_), TriangleFilter, 1.0, exception_);
        return resized_ != nullptr;
    }
    bool result(std::vector<BYTE>* out)
    {
        out->assign(size_t(w_) * size_t(h_) * 3, 0);
        return resized_
            && ExportImagePixels(
                resized_, 0, 0, size_t(w_), size_t(h_), "BGR", CharPixel, out->data(), exception_);
    }

private:
    int w_, h_;
    ExceptionInfo* exception_;
    Image* source_ = nullptr;
    Image* resized_ = nullptr;
};

// Mean absolute difference per channel between the drawn rectangle and BGR rows, top first.
double meanDifference(const CDibBuffer& target, int w, int h, const std::vector<BYTE>& peer)
{
    double sum = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* ours = target.TopRow(y);
        for (int i = 0; i < w * 3; ++i)
            sum += std::abs(int(ours[i]) - int(peer[size_t(y) * size_t(w) * 3 + size_t(i)]));
    }
    return sum / (double(w) * h * 3);
}

} // namespace

int main(int, char** argv)
{
    // B1: JPEG decode, baseline q90 4:2:0, from a memory stream.
    {
        CRasterImage source = photo(3000, 2000, false);
        std::vector<BYTE> jpeg = bareJpegEncode(source, 90);
        compare(
            "B1", "JPEG decode 6 MP q90 4:2:0 / bare libjpeg-turbo",
            [&] {
                CRasterImage image;
                ourDecode(jpeg, IMAGE_FORMAT_JPG, image);
            },
            [&] { bareJpegDecode(jpeg); }, 1.15);
    }
    CRasterImage twelve = photo(4000, 3000, false);
    // B2: JPEG encode at quality 100 (4:4:4 on both sides); the two files within 1% in size.
    twelve.SetJpegQuality(100);
    {
        const size_t bareSize = bareJpegEncode(twelve, 100).size();
        const size_t ourSize = ourEncode(twelve, IMAGE_FORMAT_JPG).size();
        if (ourSize == 0 || std::abs(double(ourSize) - double(bareSize)) > 0.01 * double(bareSize)) {
            printf("B2   the encoded files differ: %zu and %zu bytes\n", ourSize, bareSize);
            ++failures;
        } else {
            compare(
                "B2", "JPEG encode 12 MP q100 / bare libjpeg-turbo",
                [&] { ourEncode(twelve, IMAGE_FORMAT_JPG); }, [&] { bareJpegEncode(twelve, 100); }, 1.15);
        }
    }
    // B3: PNG 8-bit RGBA decode and encode.
    {
        CRasterImage rgba = photo(1600, 1200, true);
        std::vector<BYTE> rows(size_t(1600) * 1200 * 4);
        for (int y = 0; y < 1200; ++y)
            for (int x = 0; x < 1600; ++x) {
                const BYTE* p = rgba.RowAt(1199 - y) + 3 * x;
                BYTE* q = rows.data() + (size_t(y) * 1600 + x) * 4;
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
                q[3] = rgba.AlphaGetAt(x, 1199 - y);
            }
        std::vector<BYTE> png = barePngEncode(rows, 1600, 1200);
        compare(
            "B3", "PNG decode 1.9 MP RGBA / bare libpng row loop",
            [&] {
                CRasterImage image;
                ourDecode(png, IMAGE_FORMAT_PNG, image);
            },
            [&] { barePngDecode(png); }, 1.25);
        compare(
            "B3", "PNG encode 1.9 MP RGBA / bare libpng write", [&] { ourEncode(rgba, IMAGE_FORMAT_PNG); },
            [&] { barePngEncode(rows, 1600, 1200); }, 1.15);
    }
    // B8: drawing a 1400 x 1050 picture with an alpha plane whose copy is cached.
    {
        CRasterImage image = photo(1400, 1050, true);
        CDibBuffer target;
        target.Create(1400, 1050);
        image.DrawToDib(&target, 0, 0, 1400, 1050, 255);
        double dib = bestCpuSeconds(10, [&] { image.DrawToDib(&target, 0, 0, 1400, 1050, 255); });
        double mpixels = 1400.0 * 1050.0 / dib / 1e6;
        bool met = mpixels >= 200;
        failures += met ? 0 : 1;
        printf("B8   DrawToDib 1400x1050 24-bit + alpha, cache hit: %.0f Mpixel/s of CPU time  goal >= 200  "
               "%s\n",
            mpixels, met ? "met" : "NOT MET");
        CDC reference;
        reference.CreateCompatibleDC(nullptr);
        BITMAPINFO info {};
        info.bmiHeader = BITMAPINFOHEADER { 40, 1400, 1050, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
        void* bits = nullptr;
        HBITMAP surface = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = reference.SelectObject(surface);
        reference.SetMapMode(MM_HIMETRIC);
        compare(
            "B8", "DrawToDC on a screen context / DrawToDib",
            [&] {
                image.DrawToDC(
                    &reference, &reference, nullptr, 0, 0, 1400, 1050, 255, 0, 0, 1400, 1050, 0, 0);
            },
            [&] { image.DrawToDib(&target, 0, 0, 1400, 1050, 255); }, 2.0);
        // What the drawing library's own blits take of it: the copy of the reference's pixels
        // into the work section and the copy back.
        CDC memory;
        memory.CreateCompatibleDC(&reference);
        void* workBits = nullptr;
        HBITMAP work = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &workBits, nullptr, 0);
        HGDIOBJ oldWork = memory.SelectObject(work);
        double blits = bestSeconds(10, [&] {
            reference.SetMapMode(MM_TEXT);
            memory.BitBlt(0, 0, 1400, 1050, &reference, 0, 0, SRCCOPY);
            reference.SetMapMode(MM_HIMETRIC);
            SetDIBitsToDevice(
                reference.m_hDC, 0, 0, 1400, 1050, 0, 0, 0, 1050, workBits, &info, DIB_RGB_COLORS);
        });
        printf(
            "     a picture drawn on its reference no longer blits; the two blits of the old road: %.2f ms\n",
            blits * 1e3);
        memory.SelectObject(oldWork);
        DeleteObject(work);
        reference.SelectObject(old);
        DeleteObject(surface);
    }
    // B11: peak memory of drawing a large picture zoomed onto a screen surface: beyond the
    // picture and the surface, only the scaled copy of the part shown may be allocated.
    {
        CRasterImage big = photo(8192, 8192, false);
        CDC reference;
        reference.CreateCompatibleDC(nullptr);
        BITMAPINFO info {};
        info.bmiHeader = BITMAPINFOHEADER { 40, 1400, 1050, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
        void* bits = nullptr;
        HBITMAP surface = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = reference.SelectObject(surface);
        reference.SetMapMode(MM_HIMETRIC);
        reference.PatBlt(0, 0, 1, 1, WHITENESS);
        const bench_support::PeakRise rise;
        big.DrawToDC(
            &reference, &reference, nullptr, -3000, -2000, 11468, 11468, 255, 0, 0, 1400, 1050, 0, 0);
        const double riseMb = rise.mb();
        const double surfaceMb = 1400.0 * 1050.0 * 3.0 / 1048576.0;
        const bool met = riseMb <= 1.25 * surfaceMb;
        failures += met ? 0 : 1;
        printf("B11  DrawToDC 8192x8192 zoomed 1.4 onto 1400x1050: peak rise %.1f MB  goal <= %.1f MB "
               "(the scaled copy of the part shown)  %s\n",
            riseMb, 1.25 * surfaceMb, met ? "met" : "NOT MET");
        if (!rise.exact())
            printf("     the peak could not be reset: the figure is an upper bound\n");
        reference.SelectObject(old);
        DeleteObject(surface);
    }
    // B9: 12 MP JPEG q100 into a growing memory stream / into a pre-sized buffer.
    {
        std::vector<BYTE> presized(size_t(64) << 20);
        compare(
            "B9", "JPEG 12 MP q100 into a growing stream / pre-sized",
            [&] { ourEncode(twelve, IMAGE_FORMAT_JPG); },
            [&] {
                CImageMemStream stream(presized.data(), int32_t(presized.size()));
                twelve.Encode(&stream, IMAGE_FORMAT_JPG);
            },
            1.05);
    }
    // B10: the archive form of a 12 MP picture (one undo checkpoint's share) / B2's bare encode.
    {
        compare(
            "B10", "archive form of a 12 MP picture / bare JPEG encode",
            [&] {
                CMemFile file;
                CArchive ar(&file, CArchive::store);
                twelve.Serialize(ar, FALSE);
                ar.Close();
            },
            [&] { bareJpegEncode(twelve, 100); }, 1.1);
    }
    // Last, so that nothing ImageMagick's library sets up touches the other figures.
    MagickCoreGenesis(argv[0], MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
    // B7: resampling against ImageMagick's triangle filter, resize against resize in this
    // process from the same pixels; the two results must agree (mean difference within 3
    // levels) before the figure counts.
    {
        CDibBuffer target;
        target.Create(1400, 1050);
        struct Case {
            const char* what;
            int sw, sh, tw, th;
        } cases[] = { { "resample 4000x3000 -> 800x600 / ImageMagick resize", 4000, 3000, 800, 600 },
            { "resample 1000x750 -> 1400x1050 / ImageMagick resize", 1000, 750, 1400, 1050 } };
        for (const Case& c : cases) {
            CRasterImage image = photo(c.sw, c.sh, false);
            MagickResize magick(image, c.tw, c.th);
            auto ours = [&] {
                image.SetCacheSize(-1, -1);
                image.DrawToDib(&target, 0, 0, c.tw, c.th, 255);
            };
            ours();
            std::vector<BYTE> peer;
            if (!magick.resize() || !magick.result(&peer)) {
                printf("B7   %s: ImageMagick could not resize\n", c.what);
                ++failures;
                continue;
            }
            const double difference = meanDifference(target, c.tw, c.th, peer);
            if (difference > 3.0) {
                printf("B7   %s: the results differ by %.2f levels on average\n", c.what, difference);
                ++failures;
            } else {
                compare(
                    "B7", c.what, ours, [&] { magick.resize(); }, 1.0);
            }
        }
    }
    MagickCoreTerminus();
    return failures ? 1 : 0;
}
