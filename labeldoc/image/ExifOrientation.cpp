/*
 * Reads the orientation from an Exif block and turns a picture by it. ExifOrientation checks the
 * marker, picks the byte order from the first two TIFF bytes and walks the first directory through
 * a TiffReader, whose offsets count from the start of the TIFF structure; a read that would pass
 * the end makes the answer 1. TurnUpright maps the number to flips, mirrors and quarter turns, and
 * 1 or an unknown number leaves the picture alone.
 */
#include "labeldoc/image/ExifOrientation.h"

#include "labeldoc/image/RasterImage.h"

#include <cstring>
#include <utility>

namespace
{
// The TIFF structure inside the block, read in its own byte order; every read is bounded.
class TiffReader
{
public:
    TiffReader(const BYTE* data, size_t size, bool bigEndian)
        : data_(data)
        , size_(size)
        , bigEndian_(bigEndian)
    {
    }
    bool u16(size_t at, unsigned* value) const
    {
        // Testing at against size_ first keeps the unsigned subtraction from wrapping round.
        if (at > size_ || size_ - at < 2)
            return false;
        *value = bigEndian_ ? (unsigned(data_[at]) << 8 | data_[at + 1])
                            : (unsigned(data_[at + 1]) << 8 | data_[at]);
        return true;
    }
    bool u32(size_t at, unsigned long* value) const
    {
        unsigned high = 0, low = 0;
        if (!u16(at, bigEndian_ ? &high : &low) || !u16(at + 2, bigEndian_ ? &low : &high))
            return false;
        *value = (unsigned long)high << 16 | low;
        return true;
    }

private:
    const BYTE* data_;
    size_t size_;
    bool bigEndian_;
};

constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kShort = 3;
} // namespace

int ExifOrientation(const BYTE* data, size_t size)
{
    static const BYTE kExif[6] = { 'E', 'x', 'i', 'f', 0, 0 };
    // Six marker bytes and the eight-byte TIFF header must be there, so the two byte-order letters
    // can be read directly.
    if (!data || size < sizeof kExif + 8 || memcmp(data, kExif, sizeof kExif) != 0)
        return 1;
    const BYTE* tiff = data + sizeof kExif;
    const size_t length = size - sizeof kExif;
    bool bigEndian;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else
        return 1;
    const TiffReader reader(tiff, length, bigEndian);
    unsigned magic = 0, entries = 0;
    unsigned long directory = 0;
    if (!reader.u16(2, &magic) || magic != 42 || !reader.u32(4, &directory) || directory > length
        || !reader.u16(size_t(directory), &entries))
        return 1;
    for (unsigned i = 0; i < entries; ++i) {
        // Entries are 12 bytes long and follow the 2-byte count: with the directory at 8, they
        // start at 10, 22, 34.
        const size_t entry = size_t(directory) + 2 + size_t(i) * 12;
        unsigned tag = 0, type = 0, value = 0;
        unsigned long count = 0;
        if (!reader.u16(entry, &tag) || !reader.u16(entry + 2, &type) || !reader.u32(entry + 4, &count)
            || !reader.u16(entry + 8, &value))
            return 1;
        if (tag != kOrientationTag)
            continue;
        // A single SHORT sits at the front of the entry's value field, so the 16-bit read at entry
        // + 8 gets it in either byte order.
        return type == kShort && count == 1 && value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

bool TurnUpright(CRasterImage& image, int orientation)
{
    bool turned = true;
    switch (orientation) {
    case 2: // mirrored
        turned = image.Mirror();
        break;
    case 3: // upside down
        turned = image.Flip() && image.Mirror();
        break;
    case 4: // upside down, mirrored
        turned = image.Flip();
        break;
    case 5: // on its left side, mirrored
        // The turn has to come before the mirror: in the other order the result would be that of
        // case 7.
        turned = image.RotateRight() && image.Mirror();
        break;
    case 6: // on its left side: turned clockwise to stand
        turned = image.RotateRight();
        break;
    case 7: // on its right side, mirrored
        turned = image.RotateLeft() && image.Mirror();
        break;
    case 8: // on its right side: turned anticlockwise to stand
        turned = image.RotateLeft();
        break;
    default:
        return true;
    }
    if (turned && OrientationTurnsSideways(orientation)) {
        // The old horizontal resolution now runs vertically: 200 x 100 dpi becomes 100 x 200.
        const int x = image.GetXDpi(), y = image.GetYDpi();
        image.SetXDpi(y);
        image.SetYDpi(x);
    }
    return turned;
}
