// PNG decoding. Pictures that lose their alpha (8-bit grey with alpha, tRNS colours) are
// composited against the file's background (or grey 192) by the library; RGBA of 8 and 16
// bits and 16-bit grey-with-alpha keep their alpha, reduced to 8 bits, in the picture's
// alpha plane. Rows go straight into the picture, top down.
#include "labeldoc/image/ImageLimits.h"
#include "labeldoc/image/PngCodec.h"
#include "labeldoc/image/PngSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// Reached through PngCall's context. The row buffer is kept here, not in a local of decodeStep, so
// that Decode can still free it after a libpng error has jumped out of the step.
struct PngDecodeState {
    CPngCodec* image;
    BYTE* row; // one RGBA row of an alpha picture
};

const char kNoMemory[] = "Can't allocate memory";

// 2-bit pixels widened in place to 4-bit ones, from the last pixel back, so no value is
// overwritten before it was moved.
void expand2To4(BYTE* row, int width)
{
    // Four pixels packed as 0x1B (values 0, 1, 2, 3) end up as the bytes 0x01 0x23. The row must
    // have room for the wider pixels, as a row of a 4-bit picture has.
    for (int n = width - 1; n >= 0; --n) {
        BYTE v = BYTE((row[n >> 2] >> (6 - 2 * (n & 3))) & 3);
        BYTE& b = row[n >> 1];
        b = (n & 1) ? BYTE((b & 0xF0) | v) : BYTE((b & 0x0F) | v << 4);
    }
}

// A palette's table of alphas, taken before the library's compositing changes it. Grey
// pictures' transparent level is composited by the library and gives no table.
struct Transparency {
    int count = 0;
    png_byte alphas[256];
};

void readTransparency(png_structp png, png_infop info, Transparency* t)
{
    png_bytep alphas = nullptr;
    int count = 0;
    png_color_16p colour = nullptr;
    // For files without a palette the library leaves alphas null, because their tRNS chunk holds
    // one colour; count then stays 0 and applyTransparency does nothing.
    if (png_get_tRNS(png, info, &alphas, &count, &colour) && alphas && count > 0) {
        t->count = std::min(count, 256);
        memcpy(t->alphas, alphas, size_t(t->count));
    }
}

void applyTransparency(const Transparency& t, CPngCodec& image)
{
    RGBQUAD* palette = image.GetPalette();
    if (t.count == 0 || !palette)
        return;
    int n = std::min(t.count, image.GetNumColors());
    for (int i = 0; i < n; ++i)
        palette[i].rgbReserved = t.alphas[i];
    // One alpha of 0 is the form writePalette gives a transparent index, so it is read back as
    // index 0 and not as palette alpha.
    if (t.count == 1 && t.alphas[0] == 0) {
        image.SetTransparentIndex(0);
        return;
    }
    image.Info().paletteAlpha = 1;
    // Entries beyond the tRNS table are opaque: with 3 alphas and 16 colours, entries 3 to 15 get
    // 255.
    for (int i = n; i < image.GetNumColors(); ++i)
        palette[i].rgbReserved = 255;
}

// Runs inside pngProtected, so a library call may jump out of it. The order matters: the alphas
// are read first, then the transformations are set, png_read_update_info applies them, and only
// after that are row sizes asked for and rows read.
bool decodeStep(PngCall* call)
{
    png_structp png = call->png;
    png_infop info = call->info;
    PngDecodeState& s = *static_cast<PngDecodeState*>(call->context);
    CPngCodec& image = *s.image;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    // Checked at 24 bits, the deepest picture Create makes, before the library sets up its row
    // buffers.
    if (!image_limits::sizeAllowed(width, height, 24)) {
        image.SetLastError(kNoMemory);
        return false;
    }
    const int pixelDepth = bitDepth * png_get_channels(png, info);
    Transparency transparency;
    readTransparency(png, info, &transparency);
    png_color_16p fileBackground = nullptr;
    const bool hasBackground = png_get_bKGD(png, info, &fileBackground) != 0;
    const bool withAlpha = colourType == PNG_COLOR_TYPE_RGB_ALPHA
        || (colourType == PNG_COLOR_TYPE_GRAY_ALPHA && pixelDepth == 32);
    if (!withAlpha) {
        if (hasBackground) {
            png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
        } else {
            png_color_16 grey { 0, 192, 192, 192, 0 };
            png_set_background(png, &grey, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
        }
    }
    if (bitDepth == 16)
        png_set_strip_16(png);
    // The picture's depth follows from the file's: 16-bit RGB (48) and RGBA (32 or 64) give 24,
    // while 16-bit grey and 8-bit grey with alpha (both 16) give 8. A depth of 2 is passed on, and
    // Create rounds it up to 4.
    const int bitCount = pixelDepth > 16 ? 24 : pixelDepth == 16 ? 8 : pixelDepth;
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA && pixelDepth == 32) {
        png_set_gray_to_rgb(png);
        png_set_expand(png);
    }
    if (withAlpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Picture rows are stored blue, green, red. Grey spread over three channels has equal values
    // there and needs no swap.
    if (colourType & PNG_COLOR_MASK_COLOR)
        png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (!image.Create(int(width), int(height), bitCount, IMAGE_FORMAT_PNG)) {
        image.SetLastError(kNoMemory);
        return false;
    }
    if (withAlpha && hasBackground) {
        // A 16-bit background sample keeps its high byte, so 0x80FF becomes 0x80, matching the
        // stripped pixels.
        auto level = [bitDepth](png_uint_16 v) { return BYTE(bitDepth == 16 ? v >> 8 : v); };
        image.SetBackgroundColour(RGBQUAD {
            level(fileBackground->blue), level(fileBackground->green), level(fileBackground->red), 0 });
    }
    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &plte, &entries)) {
        image.SetPaletteTriples(reinterpret_cast<const BYTE*>(plte), entries);
    } else if (bitDepth == 2) {
        // Two-bit grey levels spread over the full range as 0, 85, 170 and 255. The picture has 16
        // entries by now, but its pixels use just these four.
        for (int i = 0; i < 4; ++i)
            image.SetPaletteColor(i, BYTE(85 * i), BYTE(85 * i), BYTE(85 * i));
    } else {
        image.SetGrayPalette();
    }
    applyTransparency(transparency, image);
    if (withAlpha && !image.AlphaCreate()) {
        image.SetLastError(kNoMemory);
        return false;
    }

    if (image.Info().cancel)
        return false;
    const size_t rowBytes = png_get_rowbytes(png, info);
    const size_t stride = size_t(image.GetRowStride());
    if (withAlpha) {
        // The copy loops below use four bytes per pixel, so the buffer holds at least width * 4,
        // whatever row size the library reports.
        s.row = static_cast<BYTE*>(calloc(std::max(rowBytes, size_t(width) * 4) + 10, 1));
        if (!s.row) {
            image.SetLastError(kNoMemory);
            return false;
        }
    } else if (rowBytes > stride) {
        // These rows are read straight into the DIB, where a longer one would run into the next
        // row or past the end of the buffer. png_error does not return.
        png_error(png, "Unexpected row size");
    }
    const int h = int(height);
    const int w = int(width);
    for (int pass = 0; pass < passes; ++pass) {
        // Widening waits for the last pass, because the library merges each pass into 2-bit pixels
        // and would find them moved.
        const bool last = pass == passes - 1;
        for (int j = 0; j < h; ++j) {
            if (image.Info().cancel)
                return false;
            BYTE* row = image.RowAt(h - 1 - j);
            if (!withAlpha) {
                // The row holds the earlier passes' pixels; the library merges this pass's.
                png_read_row(png, row, nullptr);
                if (bitDepth == 2 && last)
                    expand2To4(row, w);
                continue;
            }
            BYTE* alpha = image.GetAlpha() + size_t(h - 1 - j) * size_t(w);
            // One RGBA buffer serves all rows, so the earlier passes' pixels are put back into it
            // from the picture and the alpha plane before the library merges this pass.
            if (pass > 0)
                for (int x = 0; x < w; ++x) {
                    memcpy(s.row + 4 * x, row + 3 * x, 3);
                    s.row[4 * x + 3] = alpha[x];
                }
            png_read_row(png, s.row, nullptr);
            const BYTE* in = s.row;
            for (int x = 0; x < w; ++x, in += 4, row += 3) {
                row[0] = in[0];
                row[1] = in[1];
                row[2] = in[2];
                alpha[x] = in[3];
            }
        }
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool CPngCodec::Decode(CImageStream* stream)
{
    if (!stream)
        return false;
    // These live in this frame and not in that of pngProtected, which calls setjmp, so state.row
    // still has its value after a jump. False can come back after Create has replaced the old
    // picture, with unread rows still zero.
    PngDecodeState state { this, nullptr };
    PngCall call;
    memset(&call, 0, sizeof call);
    call.stream = stream;
    call.text = m_info.lastError;
    call.context = &state;
    if (!pngCreateRead(&call))
        return false;
    bool decoded = pngProtected(&call, decodeStep);
    free(state.row);
    png_destroy_read_struct(&call.png, &call.info, nullptr);
    return decoded;
}
