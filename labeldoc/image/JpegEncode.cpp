// JPEG encoding: grey pictures as one greyscale component, everything else as RGB from the
// picture's blue-green-red rows (libjpeg-turbo's BGR input), baseline tables at the
// picture's quality (4:4:4 at quality 100), a JFIF header with its resolution in dots per
// inch.
#include "labeldoc/image/JpegCodec.h"
#include "labeldoc/image/JpegStreamManager.h"

#include <algorithm>
#include <cstring>

namespace
{

struct JpegEncodeState {
    jpeg_compress_struct cinfo;
    JpegError error;
    JpegStreamManager stream;
    CJpegCodec* image;
};

UINT16 densityOf(int dpi)
{
    return UINT16(std::clamp(dpi, 0, 65535));
}

bool encodeStep(void* state)
{
    JpegEncodeState& s = *static_cast<JpegEncodeState*>(state);
    j_compress_ptr cinfo = &s.cinfo;
    CJpegCodec& image = *s.image;
    const bool grey = image.GetNumColors() > 0;
    jpeg_create_compress(cinfo);
    jpegAttachDestination(cinfo, &s.stream);
    cinfo->image_width = JDIMENSION(image.GetWidth());
    cinfo->image_height = JDIMENSION(image.GetHeight());
    cinfo->input_components = grey ? 1 : 3;
    cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, image.GetJpegQuality(), TRUE);
    // At full quality the colour keeps full resolution too: no chroma subsampling, so
    // coloured edges and small text stay clean.
    if (image.GetJpegQuality() >= 100)
        for (int c = 0; c < cinfo->num_components; ++c)
            cinfo->comp_info[c].h_samp_factor = cinfo->comp_info[c].v_samp_factor = 1;
    cinfo->density_unit = 1;
    cinfo->X_density = densityOf(image.GetXDpi());
    cinfo->Y_density = densityOf(image.GetYDpi());
    jpeg_start_compress(cinfo, TRUE);

    // A grey picture of 1 or 4 bits (its entries are the levels 0, 1, ...) is widened to one
    // sample per pixel.
    JSAMPARRAY scratch = nullptr;
    if (grey && image.GetBpp() < 8)
        scratch = (*cinfo->mem->alloc_sarray)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, cinfo->image_width, 1);
    const int height = image.GetHeight();
    while (cinfo->next_scanline < cinfo->image_height) {
        int y = height - 1 - int(cinfo->next_scanline);
        JSAMPROW row[1] = { image.RowAt(y) };
        if (scratch) {
            for (int x = 0; x < image.GetWidth(); ++x)
                scratch[0][x] = image.GetPixelIndex(x, y);
            row[0] = scratch[0];
        }
        jpeg_write_scanlines(cinfo, row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

bool CJpegCodec::Encode(CImageStream* stream)
{
    if (!stream || !m_pDib)
        return false;
    if (GetNumColors() > 0 && !IsGrayScale()) {
        SetLastError("JPEG can save only RGB or GreyScale images");
        return false;
    }
    JpegEncodeState s;
    memset(&s, 0, sizeof s);
    s.image = this;
    if (!jpegInitStream(&s.stream, stream)) {
        SetLastError("Can't allocate memory");
        return false;
    }
    s.cinfo.err = jpegInitError(&s.error, m_info.lastError);
    bool encoded = jpegProtected(&s.error, encodeStep, &s);
    jpeg_destroy_compress(&s.cinfo);
    jpegReleaseStream(&s.stream);
    return encoded;
}
