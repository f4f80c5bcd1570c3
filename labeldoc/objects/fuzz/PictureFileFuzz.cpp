// Fuzz target: a picture imported from a file, as the view imports one: the first byte picks
// the file's extension (the known ones in either case, and one no codec takes); the rest is
// the file. A metafile is tried as a vector picture first, then every file as a raster picture
// read through the file stream. What loads must have a size.
#include "labeldoc/image/fuzz/FuzzSupport.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/VectorImage.h"
#include "testing/FuzzSupport.h"

#include <cstdint>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kExtensions[] = { ".bmp", ".gif", ".jpg", ".jpeg", ".png", ".ico", ".tif",
        ".tiff", ".tga", ".pcx", ".wmf", ".emf", ".BMP", ".Png", ".txt", "" };
    if (size < 1)
        return 0;
    imageFuzzSetUp();
    const char* path = InputFile::write(data + 1, size - 1, kExtensions[data[0] % std::size(kExtensions)]);
    if (!path)
        return 0;
    const RECT box { 0, 0, 500, -500 };
    CVectorImage vector(box);
    if (vector.LoadFile(path))
        return 0;
    CImage image(box);
    if (image.LoadFile(path))
        fuzzCheck(image.IsValid() && image.GetWidth() > 0 && image.GetHeight() > 0);
    return 0;
}
