// libtiff's client procedures on CImageStream.
#include "labeldoc/image/TiffStream.h"
#include "labeldoc/image/ImageLimits.h"
#include "labeldoc/image/ImageStream.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace
{

// Adapts an image stream to the callbacks libtiff expects, with the stream itself as the client
// handle. OpenTiffOnStream registers the callbacks, the message handler and the allocation cap,
// and libtiff then does its input and output through them.
CImageStream* streamOf(thandle_t handle)
{
    return static_cast<CImageStream*>(handle);
}

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t n)
{
    return n <= 0 ? 0 : tmsize_t(streamOf(handle)->Read(buffer, 1, size_t(n)));
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t n)
{
    return n <= 0 ? 0 : tmsize_t(streamOf(handle)->Write(buffer, 1, size_t(n)));
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    CImageStream* stream = streamOf(handle);
    // Offsets are unsigned; from the current position or the end they are two's complement.
    const int64_t signedOffset = int64_t(offset);
    // The limits matter where long has 32 bits, since a larger offset would be cut short. An
    // offset of -4 from the end arrives as a huge unsigned number and is negative again here.
    if (signedOffset > LONG_MAX || signedOffset < LONG_MIN || !stream->Seek(long(signedOffset), whence))
        return toff_t(-1);
    return toff_t(stream->Tell());
}

// Leaves the stream open, as it belongs to the caller.
int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    const long size = streamOf(handle)->Size();
    return size < 0 ? 0 : toff_t(size);
}

// Zero means no mapping, so libtiff reads through readProc instead.
int mapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapProc(thandle_t, void*, toff_t)
{
}

int keepMessage(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* messages = static_cast<TiffMessages*>(user);
    int n = snprintf(messages->last, sizeof messages->last, "%s: ", module ? module : "");
    // The text is added only if the module prefix left room, and is cut to fit.
    if (n >= 0 && size_t(n) < sizeof messages->last)
        vsnprintf(messages->last + n, sizeof messages->last - size_t(n), format, args);
    // A nonzero result tells libtiff that the message is handled, so its default handler prints
    // nothing.
    return 1;
}

} // namespace

TIFF* OpenTiffOnStream(CImageStream* stream, const char* mode, TiffMessages* messages)
{
    if (!stream)
        return nullptr;
    messages->last[0] = '\0';
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepMessage, messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, keepMessage, messages);
    // Allows four bytes for each of the permitted pixels plus 16 MiB.
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        options, tmsize_t(image_limits::maxPixels() * 4 + (uint64_t(16) << 20)));
    // "m": no memory mapping.
    const char* fullMode = mode[0] == 'r' ? "rm" : "wm";
    TIFF* tif = TIFFClientOpenExt("TIFF IMAGE", fullMode, stream, readProc, writeProc, seekProc, closeProc,
        sizeProc, mapProc, unmapProc, options);
    // The opened handle keeps its own copy of the settings.
    TIFFOpenOptionsFree(options);
    return tif;
}
