// WBMP decoding: a 4-byte header, then rows from the top, 1 bit per pixel, 1 white.
#include "labeldoc/image/ImageStream.h"
#include "labeldoc/image/WbmpCodec.h"

bool CWbmpCodec::Decode(CImageStream* stream)
{
    if (!stream)
        return false;
    // Type, fixed header, width and height, one byte each.
    BYTE header[4];
    if (stream->Read(header, 1, sizeof header) != sizeof header) {
        SetLastError("Not a WBMP");
        return false;
    }
    if (header[0] != 0) {
        SetLastError("Unsupported WBMP type");
        return false;
    }
    if (header[2] == 0 || header[3] == 0) {
        SetLastError("Corrupted WBMP");
        return false;
    }
    if (!Create(header[2], header[3], 1, IMAGE_FORMAT_WBMP)) {
        SetLastError("WBMP Create failed");
        return false;
    }
    SetGrayPalette();
    // Rows are padded to whole bytes: 10 pixels take 2.
    const size_t rowBytes = (size_t(header[2]) + 7) / 8;
    // The file starts with the top row, which is the last one in the picture. A short read fails,
    // though rows already read stay in the picture.
    for (int y = GetHeight() - 1; y >= 0; --y)
        if (stream->Read(RowAt(y), 1, rowBytes) != rowBytes) {
            SetLastError("Corrupted WBMP");
            return false;
        }
    return true;
}
