#pragma once
// GIF (format id 1): GIF87a and GIF89a decoding with frame selection, interlacing,
// transparency, "do not dispose" frames and the true-colour tile mosaic; GIF89a encoding
// through a run-length code writer (one image for palette pictures, tiles of 17 x 15 with
// their own tables for true-colour ones).
#include "labeldoc/image/RasterImage.h"

class CImageStream;
class GifReader;

class CGifCodec : public CRasterImage
{
public:
    explicit CGifCodec(int formatId = IMAGE_FORMAT_GIF)
        : CRasterImage(formatId)
    {
    }
    bool Decode(CImageStream* stream);
    bool Encode(CImageStream* stream);

    // What the last read graphic control, comment and application blocks held.
    struct Control {
        BYTE packed = 0; // bit 0 transparent, bit 1 user input, bits 2-4 disposal
        WORD delay = 0; // hundredths of a second
        BYTE transparent = 0;
        int disposal = 0;
    };
    const char* GetComment() const { return m_comment; }
    WORD GetLoopCount() const { return m_loopCount; }
    void SetComment(const char* text);
    void SetDisposal(int method) { m_control.disposal = method; }

private:
    bool readExtension(GifReader& in);
    int countFrames(GifReader& in);
    bool decodeImage(GifReader& in, int screenWidth, int screenHeight, const BYTE* globalTable,
        int globalEntries, bool first, int* trueColour, CRasterImage& mosaic);
    void writeImage(CImageStream& out, const CRasterImage& image, int left, int top, bool localTable);

    Control m_control;
    char m_comment[256] = {};
    WORD m_loopCount = 0;
};
