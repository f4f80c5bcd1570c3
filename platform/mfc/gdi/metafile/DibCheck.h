#pragma once
// Device-independent bitmaps embedded in metafile records, checked before any pixel is read:
// header fields, colour table or masks inside the info bytes, pixel rows (or run-length data)
// inside the bits, and a cap on the pixel count.
#include "platform/mfc/gdi/metafile/EmfFormat.h"

#include <vector>

namespace metafile
{

// Where the parts of a DIB's info block lie: header size and colour table (or masks).
struct DibLayout {
    size_t headerSize = 0;
    size_t tableSize = 0;
    size_t infoSize() const { return headerSize + tableSize; }
};

// The layout of a DIB info block (BITMAPINFOHEADER or a later version; colours as RGBQUADs),
// or false when its fields are unusable or its table does not fit.
bool dibLayout(Bytes info, DibLayout& out);

// A checked DIB in the form the drawing calls take: a 40-byte header with its colour table or
// masks behind it, and the pixel bytes.
struct CheckedDib {
    std::vector<uint8_t> info;
    Bytes bits;
    int width = 0, height = 0; // height as in the header: negative for top-down rows
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// Checks a DIB given as info and bits; false when anything lies outside its bytes or the
// picture has more than maxPixels pixels.
bool checkDib(Bytes info, Bytes bits, uint64_t maxPixels, CheckedDib& out);

} // namespace metafile
