// JPEG decoding: the frame read straight into the picture's rows from the top down, in the
// picture's blue-green-red order (libjpeg-turbo's BGR output); CMYK converted per pixel.
// A picture wanted only at a smaller size is decoded at a reduced DCT scale. A camera's
// Exif orientation turns the picture upright, as it is meant to be seen.
#include "labeldoc/image/ExifOrientation.h"
#include "labeldoc/image/ImageLimits.h"
#include "labeldoc/image/JpegCodec.h"
#include "labeldoc/image/JpegStreamManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{

struct JpegDecodeState {
    jpeg_decompress_struct cinfo;
    JpegError error;
    JpegStreamManager stream;
    CJpegCodec* image;
    int orientation;
};

const char kNoMemory[] = "Can't allocate memory";

void cmykToBgr(const JSAMPLE* in, BYTE* out, int pixels)
{
    for (int x = 0; x < pixels; ++x, in += 4, out += 3) {
        unsigned k = in[3];
        out[0] = BYTE(k * in[2] / 255);
        out[1] = BYTE(k * in[1] / 255);
        out[2] = BYTE(k * in[0] / 255);
    }
}

// The orientation of the first Exif block the header carried (1 without one).
int savedOrientation(j_decompress_ptr cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && memcmp(m->data, "Exif\0", 6) == 0)
            return ExifOrientation(m->data, m->data_length);
    return 1;
}

bool decodeStep(void* state)
{
    JpegDecodeState& s = *static_cast<JpegDecodeState*>(state);
    j_decompress_ptr cinfo = &s.cinfo;
    CJpegCodec& image = *s.image;
    jpeg_create_decompress(cinfo);
    jpegAttachSource(cinfo, &s.stream);
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    s.orientation = savedOrientation(cinfo);
    // Sizes are checked before the library allocates anything for the whole frame (a
    // progressive file holds every coefficient in memory).
    if (!image_limits::sizeAllowed(cinfo->image_width, cinfo->image_height, 24)) {
        image.SetLastError(kNoMemory);
        return false;
    }
    uint64_t memory = image_limits::maxPixels() * 10 + (uint64_t(64) << 20);
    cinfo->mem->max_memory_to_use = long(std::min<uint64_t>(memory, LONG_MAX));
    if (cinfo->out_color_space == JCS_RGB)
        cinfo->out_color_space = JCS_EXT_BGR;
    // For display at a smaller size: the smallest DCT scale (M/8) that still gives the size
    // asked for.
    // The size asked for is the upright picture's; a sideways one is stored turned.
    unsigned wantW = unsigned(image.GetDecodeWidth()), wantH = unsigned(image.GetDecodeHeight());
    if (OrientationTurnsSideways(s.orientation))
        std::swap(wantW, wantH);
    if (wantW || wantH) {
        for (unsigned m = 1; m < 8; ++m) {
            const uint64_t w = (uint64_t(cinfo->image_width) * m + 7) / 8;
            const uint64_t h = (uint64_t(cinfo->image_height) * m + 7) / 8;
            if (w >= wantW && h >= wantH) {
                cinfo->scale_num = m;
                cinfo->scale_denom = 8;
                break;
            }
        }
    }
    jpeg_start_decompress(cinfo);

    const int components = cinfo->output_components;
    const int width = int(cinfo->output_width);
    const int height = int(cinfo->output_height);
    if (!image.Create(width, height, 8 * components, IMAGE_FORMAT_JPG)) {
        image.SetLastError(kNoMemory);
        return false;
    }
    if (cinfo->density_unit == 2) {
        image.SetXDpi(cinfo->X_density * 254 / 100);
        image.SetYDpi(cinfo->Y_density * 254 / 100);
    } else {
        image.SetXDpi(cinfo->X_density);
        image.SetYDpi(cinfo->Y_density);
    }
    if (cinfo->out_color_space == JCS_GRAYSCALE) {
        image.SetGrayPalette();
    } else if (cinfo->quantize_colors && cinfo->colormap) {
        for (int i = 0; i < cinfo->actual_number_of_colors; ++i) {
            BYTE r = cinfo->colormap[0][i];
            BYTE g = cinfo->out_color_components > 1 ? cinfo->colormap[1][i] : r;
            BYTE b = cinfo->out_color_components > 2 ? cinfo->colormap[2][i] : g;
            image.SetPaletteColor(i, r, g, b);
        }
    }

    // Grey and BGR scanlines fit the rows as they are; other layouts go through one row.
    const bool direct = components == 1 || components == 3;
    JSAMPARRAY scratch = nullptr;
    if (!direct)
        scratch = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
            cinfo->output_width * JDIMENSION(components), 1);
    const size_t stride = size_t(image.GetRowStride());
    const size_t scanline = size_t(width) * size_t(components);
    while (cinfo->output_scanline < cinfo->output_height) {
        if (image.Info().cancel)
            return false;
        int line = int(cinfo->output_scanline);
        BYTE* row = image.RowAt(height - 1 - line);
        if (direct) {
            JSAMPROW rows[1] = { row };
            jpeg_read_scanlines(cinfo, rows, 1);
        } else {
            jpeg_read_scanlines(cinfo, scratch, 1);
            if (components == 4)
                cmykToBgr(scratch[0], row, width);
            else
                memcpy(row, scratch[0], std::min(scanline, stride));
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

} // namespace

bool CJpegCodec::Decode(CImageStream* stream)
{
    if (!stream)
        return false;
    JpegDecodeState s;
    memset(&s, 0, sizeof s);
    s.image = this;
    if (!jpegInitStream(&s.stream, stream)) {
        SetLastError(kNoMemory);
        return false;
    }
    s.cinfo.err = jpegInitError(&s.error, m_info.lastError);
    bool decoded = jpegProtected(&s.error, decodeStep, &s);
    jpeg_destroy_decompress(&s.cinfo);
    jpegReleaseStream(&s.stream);
    if (decoded && !TurnUpright(*this, s.orientation)) {
        SetLastError(kNoMemory);
        return false;
    }
    // The library puts an end-of-image marker where the file ends early: the rows that the
    // file lacks come out grey, and the user is told.
    if (decoded && s.stream.endedEarly)
        SetLoadNotice("The file ends early: the picture is shown as far as the file holds it.");
    return decoded;
}
