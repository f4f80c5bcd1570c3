#pragma once
// TIFF (format id 5) through libtiff: a page by frame index, true colour through libtiff's
// RGBA reader, palette and grey pages sample by sample; single- and multi-page writing.
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/image/TiffStream.h"

class CTiffCodec : public CRasterImage
{
public:
    explicit CTiffCodec(int formatId = IMAGE_FORMAT_TIF)
        : CRasterImage(formatId)
    {
    }
    ~CTiffCodec() override;
    bool Decode(CImageStream* stream);
    // With append the handle stays open for further pages (each page a page of a
    // multi-page file); without it the file is finished and closed.
    bool Encode(CImageStream* stream, bool append = false);

private:
    bool decodePage(TIFF* tif);
    bool writePage(bool multiPage);
    void closeWriter();

    TIFF* m_tif = nullptr;
    bool m_multiPage = false;
    int m_pages = 0;
    TiffMessages m_messages {};
};
