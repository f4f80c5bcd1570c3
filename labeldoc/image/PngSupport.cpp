/*
 * Connects libpng to a CImageStream and turns its errors into false results. A codec fills in a
 * PngCall and passes it to pngCreateRead or pngCreateWrite, which hand the same PngCall to the
 * library, where the callbacks find it through the error pointer. The codec then does its work
 * through pngProtected; a libpng error there copies its message to the codec's text and jumps
 * back. The structures outlive that jump, and the codec destroys them.
 */
#include "labeldoc/image/PngSupport.h"

#include "labeldoc/image/ImageStream.h"

#include <cstring>

namespace
{

PngCall* callOf(png_structp png)
{
    return static_cast<PngCall*>(png_get_error_ptr(png));
}

void pngError(png_structp png, png_const_charp message) noexcept
{
    PngCall* call = callOf(png);
    // strncpy adds no terminator to a message of 255 characters or more, hence the next line.
    strncpy(call->text, message ? message : "", 255);
    call->text[255] = '\0';
    longjmp(call->jump, 1);
}

// Warnings are not shown anywhere.
void pngWarning(png_structp, png_const_charp) noexcept
{
}

void readData(png_structp png, png_bytep data, size_t length) noexcept
{
    if (callOf(png)->stream->Read(data, 1, length) != length)
        png_error(png, "Read Error");
}

void writeData(png_structp png, png_bytep data, size_t length) noexcept
{
    if (callOf(png)->stream->Write(data, 1, length) != length)
        png_error(png, "Write Error");
}

void flushData(png_structp png) noexcept
{
    if (!callOf(png)->stream->Flush())
        png_error(png, "Flush Error");
}

} // namespace

bool pngCreateRead(PngCall* call)
{
    call->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, call, pngError, pngWarning);
    if (!call->png) {
        strcpy(call->text, "Failed to create PNG structure");
        return false;
    }
    call->info = png_create_info_struct(call->png);
    if (!call->info) {
        // Destroyed here so that a codec can simply return when creation fails.
        png_destroy_read_struct(&call->png, nullptr, nullptr);
        strcpy(call->text, "Failed to initialize PNG info structure");
        return false;
    }
    png_set_read_fn(call->png, call, readData);
    return true;
}

bool pngCreateWrite(PngCall* call)
{
    call->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, call, pngError, pngWarning);
    if (!call->png) {
        strcpy(call->text, "Failed to create PNG structure");
        return false;
    }
    call->info = png_create_info_struct(call->png);
    if (!call->info) {
        png_destroy_write_struct(&call->png, nullptr);
        strcpy(call->text, "Failed to initialize PNG info structure");
        return false;
    }
    png_set_write_fn(call->png, call, writeData, flushData);
    return true;
}

bool pngProtected(PngCall* call, bool (*step)(PngCall*))
{
    // The step has to run from within this function, because a jump is only valid while the frame
    // that called setjmp is still active.
    if (setjmp(call->jump))
        return false;
    return step(call);
}
