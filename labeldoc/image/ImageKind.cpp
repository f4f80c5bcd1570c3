/*
 * Tells a picture's kind by comparing its first bytes with fixed signatures, and gives names for
 * format ids and file extensions. ImageKindOfBytes returns at the first match, trying the kinds
 * that have a format id before those that carry -1. Each test checks the length before it looks at
 * the bytes, so a short head just fails to match. The names are string literals, which callers
 * must not free.
 */
#include "labeldoc/image/ImageKind.h"

#include "labeldoc/image/ImageFormats.h"

#include <cstring>

namespace
{

// The length is passed in because several signatures hold zero bytes, where strlen would stop. For
// example, " EMF" at offset 40 needs a head of at least 44 bytes.
bool at(const unsigned char* head, size_t size, size_t offset, const char* bytes, size_t length)
{
    return size >= offset + length && memcmp(head + offset, bytes, length) == 0;
}

// The brands of an ISO media file ("ftyp" box) that hold still pictures.
const char* isoPictureBrand(const unsigned char* head, size_t size)
{
    // Bytes 0 to 3 are the box's size, 4 to 7 its type and 8 to 11 the major brand, hence the 12
    // bytes. The compatible brands further on are not looked at.
    if (!at(head, size, 4, "ftyp", 4) || size < 12)
        return nullptr;
    static const struct {
        const char* brand;
        const char* name;
    } brands[] = { { "heic", "HEIC" }, { "heix", "HEIC" }, { "heim", "HEIC" }, { "heis", "HEIC" },
        { "hevc", "HEIC" }, { "hevx", "HEIC" }, { "mif1", "HEIF" }, { "msf1", "HEIF" }, { "avif", "AVIF" },
        { "avis", "AVIF" } };
    for (const auto& b : brands)
        if (memcmp(head + 8, b.brand, 4) == 0)
            return b.name;
    return nullptr;
}

bool startsXmlWithSvg(const unsigned char* head, size_t size)
{
    // A UTF-8 byte order mark and white space may come before the first tag.
    size_t i = at(head, size, 0, "\xEF\xBB\xBF", 3) ? 3 : 0;
    while (i < size && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    if (at(head, size, i, "<svg", 4))
        return true;
    if (!at(head, size, i, "<?xml", 5))
        return false;
    // After an XML declaration, comments or a doctype may precede the root, so the rest of the
    // head is searched. A tag that begins beyond the bytes passed in is not found.
    for (size_t j = i; j + 4 <= size; ++j)
        if (memcmp(head + j, "<svg", 4) == 0)
            return true;
    return false;
}

} // namespace

ImageKind ImageKindOfBytes(const unsigned char* h, size_t n)
{
    // The library's own kinds.
    if (at(h, n, 0, "\x89PNG\r\n\x1A\n", 8))
        return { "PNG", IMAGE_FORMAT_PNG };
    if (at(h, n, 0, "\xFF\xD8\xFF", 3))
        return { "JPEG", IMAGE_FORMAT_JPG };
    if (at(h, n, 0, "GIF87a", 6) || at(h, n, 0, "GIF89a", 6))
        return { "GIF", IMAGE_FORMAT_GIF };
    // Two letters are a weak signature that plain text could share, so a minimum length is asked
    // for as well.
    if (at(h, n, 0, "BM", 2) && n >= 18)
        return { "BMP", IMAGE_FORMAT_BMP };
    // Little-endian (II) and big-endian (MM) files, each as classic TIFF (42, '*') or BigTIFF (43,
    // '+').
    if (at(h, n, 0, "II*\0", 4) || at(h, n, 0, "MM\0*", 4) || at(h, n, 0, "II+\0", 4)
        || at(h, n, 0, "MM\0+", 4))
        return { "TIFF", IMAGE_FORMAT_TIF };
    // Type 1 is an icon, and the image count in bytes 4 and 5 must not be zero. A cursor file has
    // type 2 and does not match.
    if (at(h, n, 0, "\0\0\1\0", 4) && n >= 6 && (h[4] | h[5]) != 0)
        return { "ICO", IMAGE_FORMAT_ICO };
    // The first signature is the placeable header; the other two are plain headers, of type 1 or 2
    // with a header size of 9 words.
    if (at(h, n, 0, "\xD7\xCD\xC6\x9A", 4) || at(h, n, 0, "\1\0\x09\0", 4) || at(h, n, 0, "\2\0\x09\0", 4))
        return { "WMF", IMAGE_FORMAT_WMF };
    // Four bytes of 1, 0, 0, 0 are too common to go by, so the mark at offset 40 must agree. EMF
    // shares the WMF format id.
    if (at(h, n, 0, "\1\0\0\0", 4) && at(h, n, 40, " EMF", 4))
        return { "EMF", IMAGE_FORMAT_WMF };
    // PCX has no longer signature: the maker byte, a version of 0 or 2 to 5, and encoding 1 are
    // tested together.
    if (n >= 3 && h[0] == 0x0A && (h[1] == 0 || (h[1] >= 2 && h[1] <= 5)) && h[2] == 1)
        return { "PCX", IMAGE_FORMAT_PCX };
    // Kinds no codec here reads.
    if (at(h, n, 0, "RIFF", 4) && at(h, n, 8, "WEBP", 4))
        return { "WebP", -1 };
    if (const char* brand = isoPictureBrand(h, n))
        return { brand, -1 };
    // Either the JP2 container's first box or a bare codestream.
    if (at(h, n, 0, "\0\0\0\x0CjP  ", 8) || at(h, n, 0, "\xFF\x4F\xFF\x51", 4))
        return { "JPEG 2000", -1 };
    if (at(h, n, 0, "\xFF\x0A", 2) || at(h, n, 0, "\0\0\0\x0CJXL ", 8))
        return { "JPEG XL", -1 };
    if (at(h, n, 0, "\x8AMNG\r\n\x1A\n", 8))
        return { "MNG", -1 };
    if (at(h, n, 0, "\x8BJNG\r\n\x1A\n", 8))
        return { "JNG", -1 };
    if (at(h, n, 0, "8BPS", 4))
        return { "Photoshop", -1 };
    if (at(h, n, 0, "gimp xcf", 8))
        return { "GIMP", -1 };
    if (at(h, n, 0, "%PDF", 4))
        return { "PDF", -1 };
    if (at(h, n, 0, "qoif", 4))
        return { "QOI", -1 };
    if (at(h, n, 0, "DDS ", 4))
        return { "DDS", -1 };
    if (at(h, n, 0, "v/1\1", 4))
        return { "OpenEXR", -1 };
    if (at(h, n, 0, "icns", 4))
        return { "Apple icon", -1 };
    // The white space after the digit keeps a text that merely begins with, say, "P2P" from
    // matching.
    if (n >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '7'
        && (h[2] == ' ' || h[2] == '\n' || h[2] == '\r' || h[2] == '\t'))
        return { "Netpbm", -1 };
    if (startsXmlWithSvg(h, n))
        return { "SVG", -1 };
    // A null name with format id -1. Targa and WBMP data that matches nothing above also ends
    // here.
    return {};
}

const char* ImageKindName(int formatId)
{
    // Indexed by format id, so the order must follow the enum in ImageFormats.h.
    static const char* const names[IMAGE_FORMAT_COUNT]
        = { "BMP", "GIF", "JPEG", "PNG", "ICO", "TIFF", "Targa", "PCX", "WMF", "WBMP" };
    return formatId >= 0 && formatId < IMAGE_FORMAT_COUNT ? names[formatId] : "";
}

bool ImageKindHasSignature(int formatId)
{
    // Any other number gives true, even one that is no format id, so the caller must check the
    // id's range.
    return formatId != IMAGE_FORMAT_TGA && formatId != IMAGE_FORMAT_WBMP;
}

const char* UnreadableKindOfExtension(const char* extension)
{
    static const struct {
        const char* extension;
        const char* name;
    } kinds[] = { { "webp", "WebP" }, { "heic", "HEIC" }, { "heif", "HEIF" }, { "avif", "AVIF" },
        { "jp2", "JPEG 2000" }, { "j2k", "JPEG 2000" }, { "jpx", "JPEG 2000" }, { "jxl", "JPEG XL" },
        { "mng", "MNG" }, { "jng", "JNG" }, { "psd", "Photoshop" }, { "xcf", "GIMP" }, { "svg", "SVG" },
        { "svgz", "SVG" }, { "pdf", "PDF" }, { "qoi", "QOI" }, { "dds", "DDS" }, { "exr", "OpenEXR" },
        { "icns", "Apple icon" }, { "ppm", "Netpbm" }, { "pgm", "Netpbm" }, { "pbm", "Netpbm" },
        { "pnm", "Netpbm" }, { "cur", "cursor" }, { "raw", "camera raw" }, { "cr2", "camera raw" },
        { "nef", "camera raw" }, { "dng", "camera raw" }, { "arw", "camera raw" } };
    // The comparison is exact: the extension must be non-null, in lower case and without its dot.
    for (const auto& k : kinds)
        if (strcmp(extension, k.extension) == 0)
            return k.name;
    return nullptr;
}
