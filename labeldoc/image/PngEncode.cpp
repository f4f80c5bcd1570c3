// PNG encoding: palette pictures as palette PNGs (their transparent index moved to entry 0,
// or every entry's alpha), pictures with an alpha plane (or a transparent colour) as RGBA,
// others as RGB. Only IHDR, PLTE, tRNS, IDAT and IEND are written.
#include "labeldoc/image/PngCodec.h"
#include "labeldoc/image/PngSupport.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Encode frees row and temporaryAlpha itself, whether the step returned or a libpng error jumped
// out of it; both stay null when unused.
struct PngEncodeState {
    CPngCodec* image;
    CRasterImage* body; // the picture being saved, whose attributes the encoder changes
    BYTE* row;
    BYTE* temporaryAlpha;
};

// Alpha 0 at every pixel of the transparent colour; the plane is the picture's own when it
// has one, else a temporary one.
BYTE* alphaFromTransparentColour(PngEncodeState& s)
{
    CPngCodec& image = *s.image;
    const size_t w = size_t(image.GetWidth());
    const size_t h = size_t(image.GetHeight());
    BYTE* alpha = image.GetAlpha();
    if (!alpha) {
        s.temporaryAlpha = static_cast<BYTE*>(malloc(w * h));
        if (!s.temporaryAlpha)
            return nullptr;
        memset(s.temporaryAlpha, 255, w * h);
        alpha = s.temporaryAlpha;
    }
    // Without a palette this is the record's background colour; the transparent index then only
    // tells that there is such a colour.
    const RGBQUAD key = image.GetTransparentColour();
    for (size_t y = 0; y < h; ++y) {
        const BYTE* p = image.RowAt(int(y));
        for (size_t x = 0; x < w; ++x, p += 3)
            if (p[0] == key.rgbBlue && p[1] == key.rgbGreen && p[2] == key.rgbRed)
                alpha[y * w + x] = 0;
    }
    return alpha;
}

// The alpha plane has one byte per pixel, bottom row first and without padding, so row y of the
// picture and row y of the plane belong together while the file receives them top down.
void writeRgba(png_structp png, png_infop info, PngEncodeState& s, const BYTE* alpha)
{
    CPngCodec& image = *s.image;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    s.row = static_cast<BYTE*>(malloc(size_t(w) * 4));
    // png_error does not return: it jumps back to pngProtected, and Encode then cleans up.
    if (!s.row)
        png_error(png, "out of memory");
    // The picture's overall alpha level is worked into the file: with a maximum of 200, a pixel's
    // 128 becomes 128 * 200 / 255 = 100. A maximum of 255 changes nothing.
    BYTE scaled[256];
    for (int a = 0; a < 256; ++a)
        scaled[a] = BYTE(a * image.GetAlphaMax() / 255);
    const RGBQUAD* palette = image.GetPalette();
    for (int j = 0; j < h; ++j) {
        const int y = h - 1 - j;
        const BYTE* in = image.RowAt(y);
        const BYTE* a = alpha + size_t(y) * size_t(w);
        BYTE* out = s.row;
        for (int x = 0; x < w; ++x, out += 4) {
            if (palette) {
                // The remainder keeps an index at or beyond the entry count inside the palette.
                RGBQUAD c = palette[image.GetPixelIndex(x, y) % image.GetNumColors()];
                out[0] = c.rgbRed;
                out[1] = c.rgbGreen;
                out[2] = c.rgbBlue;
            } else {
                // Red and blue are exchanged by hand here, since this path does not call
                // png_set_bgr.
                out[0] = in[3 * x + 2];
                out[1] = in[3 * x + 1];
                out[2] = in[3 * x];
            }
            out[3] = scaled[a[x]];
        }
        png_write_row(png, s.row);
    }
}

// Rows need no repacking afterwards: DIB and PNG both put the leftmost pixel in the high bits, so
// the picture's own depth of 1, 4 or 8 goes into the header. Sets the chunks only; encodeStep
// writes them with png_write_info.
void writePalette(png_structp png, png_infop info, PngEncodeState& s)
{
    CPngCodec& image = *s.image;
    const int entries = image.GetNumColors();
    png_set_IHDR(png, info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), image.GetBpp(),
        PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    png_byte alphas[256];
    const RGBQUAD* palette = image.GetPalette();
    for (int i = 0; i < entries; ++i) {
        colours[i] = png_color { palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue };
        alphas[i] = palette[i].rgbReserved;
    }
    png_set_PLTE(png, info, colours, entries);
    if (image.Info().paletteAlpha) {
        png_set_tRNS(png, info, alphas, entries, nullptr);
    } else if (image.GetTransparentIndex() != -1) {
        // A table of one alpha covers entry 0 alone and leaves the others opaque, so encodeStep
        // must have moved the transparent entry to 0 before this.
        png_byte zero = 0;
        png_set_tRNS(png, info, &zero, 1, nullptr);
    }
}

// An alpha plane decides first: even an 8-bit palette picture that has one is written as RGBA.
// Without one, a palette picture keeps its indices and the rest becomes RGB. The index swap comes
// before all of this, so palette and pixels are final when they are read.
bool encodeStep(PngCall* call)
{
    png_structp png = call->png;
    png_infop info = call->info;
    PngEncodeState& s = *static_cast<PngEncodeState*>(call->context);
    CPngCodec& image = *s.image;
    const bool palette = image.GetNumColors() > 0;
    if (palette && !image.Info().paletteAlpha && image.GetTransparentIndex() != -1) {
        // The transparent entry moves to 0, pixels with it; the picture keeps the change.
        BYTE index = BYTE(image.GetTransparentIndex());
        if (index != 0) {
            image.SwapIndex(0, index);
            image.SetTransparentIndex(0);
            // For a ghost, body is the picture that owns the pixels. Its attribute record is a
            // separate copy, which would otherwise keep the old index for pixels that have just
            // been renumbered.
            s.body->SetTransparentIndex(0);
        }
    }
    const BYTE* alpha = image.GetAlpha();
    if (!palette && image.GetTransparentIndex() >= 0) {
        alpha = alphaFromTransparentColour(s);
        if (!alpha)
            png_error(png, "out of memory");
    }
    if (alpha) {
        writeRgba(png, info, s, alpha);
        png_write_end(png, info);
        return true;
    }
    if (palette) {
        writePalette(png, info, s);
    } else {
        png_set_IHDR(png, info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8,
            PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Lets the library take the picture's blue, green, red rows as they are.
        png_set_bgr(png);
    }
    png_write_info(png, info);
    // PNG starts with the top row, which is the last one in the picture.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.RowAt(y));
    png_write_end(png, info);
    return true;
}

} // namespace

bool CPngCodec::Encode(CImageStream* stream)
{
    if (!stream || !m_pDib)
        return false;
    PngEncodeState state { this, m_pGhostOf ? m_pGhostOf : this, nullptr, nullptr };
    PngCall call;
    memset(&call, 0, sizeof call);
    call.stream = stream;
    call.text = m_info.lastError;
    call.context = &state;
    // pngCreateWrite has already released its structures and set a message when it fails, so
    // nothing is left to free.
    if (!pngCreateWrite(&call))
        return false;
    bool encoded = pngProtected(&call, encodeStep);
    free(state.row);
    free(state.temporaryAlpha);
    png_destroy_write_struct(&call.png, &call.info);
    // Replaces the library's own message, so callers see this text for a failure in the step.
    if (!encoded)
        SetLastError("Error saving PNG file");
    return encoded;
}
