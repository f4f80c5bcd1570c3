// WBMP encoding of 1-bit pictures up to 255 x 255, the bits as they stand.
#include "labeldoc/image/ImageStream.h"
#include "labeldoc/image/WbmpCodec.h"

#include <string>

bool CWbmpCodec::Encode(CImageStream* stream)
{
    if (!stream || !m_pDib)
        return false;
    if (GetBpp() != 1 || GetWidth() > 255 || GetHeight() > 255) {
        SetLastError("Can't save this image as WBMP");
        return false;
    }
    // The check above lets each size fit its single byte.
    std::string out { char(0), char(0), char(GetWidth()), char(GetHeight()) };
    const size_t rowBytes = (size_t(GetWidth()) + 7) / 8;
    // Counts down because the picture's last row is its top one, which the file wants first. Only
    // the packed bytes are written, without any padding of the row in memory.
    for (int y = GetHeight() - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char*>(RowAt(y)), rowBytes);
    if (stream->Write(out.data(), 1, out.size()) != out.size()) {
        SetLastError("Error saving WBMP file");
        return false;
    }
    return true;
}
