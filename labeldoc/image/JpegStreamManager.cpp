/*
 * Connects libjpeg to an image stream and turns its fatal errors into a false return. A caller
 * sets up the buffer and the error manager, creates the codec object, attaches a source or
 * destination, and makes its library calls inside the protected step. The library then calls back
 * here whenever the 4096-byte buffer runs empty or full, and each callback finds its manager from
 * the address of the embedded src or dest. An error is formatted into the caller's text and jumps
 * back to the protecting call, so the buffer must be released after that call returns.
 */
#include "labeldoc/image/JpegStreamManager.h"

#include "labeldoc/image/ImageStream.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <jerror.h>

namespace
{

constexpr size_t kBufferSize = 4096;

JpegStreamManager* managerOfSource(j_decompress_ptr cinfo)
{
    // The library passes only the address of the embedded member, so subtracting that member's
    // offset gives the enclosing structure. This holds only while cinfo->src was set by
    // jpegAttachSource.
    return reinterpret_cast<JpegStreamManager*>(
        reinterpret_cast<char*>(cinfo->src) - offsetof(JpegStreamManager, src));
}

JpegStreamManager* managerOfDestination(j_compress_ptr cinfo)
{
    return reinterpret_cast<JpegStreamManager*>(
        reinterpret_cast<char*>(cinfo->dest) - offsetof(JpegStreamManager, dest));
}

void initSource(j_decompress_ptr cinfo) noexcept
{
    managerOfSource(cinfo)->startOfFile = TRUE;
}

boolean fillInput(j_decompress_ptr cinfo) noexcept
{
    JpegStreamManager* m = managerOfSource(cinfo);
    size_t n = m->stream->Read(m->buffer, 1, kBufferSize);
    if (n == 0) {
        // An empty stream is an error, while running out after some data is just a warning.
        // ERREXIT does not return: it ends in errorExit's jump.
        if (m->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A file that ends early gets an end-of-image marker, as the library's own source does.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        m->endedEarly = TRUE;
        // Further reads past the end come here again and get the same two bytes, so the decoder
        // always finds an end marker.
        m->buffer[0] = 0xFF;
        m->buffer[1] = JPEG_EOI;
        n = 2;
    }
    m->src.next_input_byte = m->buffer;
    m->src.bytes_in_buffer = n;
    m->startOfFile = FALSE;
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) noexcept
{
    JpegStreamManager* m = managerOfSource(cinfo);
    if (count <= 0)
        return;
    // To skip 10000 bytes with 1000 buffered, 9000 remain, then 4904 and 808 after two full
    // refills, and the pointer moves on by 808.
    while (count > long(m->src.bytes_in_buffer)) {
        count -= long(m->src.bytes_in_buffer);
        fillInput(cinfo);
    }
    m->src.next_input_byte += count;
    m->src.bytes_in_buffer -= size_t(count);
}

void termSource(j_decompress_ptr) noexcept
{
}

void initDestination(j_compress_ptr cinfo) noexcept
{
    JpegStreamManager* m = managerOfDestination(cinfo);
    m->dest.next_output_byte = m->buffer;
    m->dest.free_in_buffer = kBufferSize;
}

boolean emptyOutput(j_compress_ptr cinfo) noexcept
{
    JpegStreamManager* m = managerOfDestination(cinfo);
    // The library calls this with the buffer full and expects all of it written, whatever
    // free_in_buffer says at that moment.
    if (m->stream->Write(m->buffer, 1, kBufferSize) != kBufferSize)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    m->dest.next_output_byte = m->buffer;
    m->dest.free_in_buffer = kBufferSize;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) noexcept
{
    JpegStreamManager* m = managerOfDestination(cinfo);
    // With 4000 bytes still free, the last 96 are pending and must be written.
    size_t n = kBufferSize - m->dest.free_in_buffer;
    // A short write loses the end of the file: it fails like no write at all.
    if (n > 0 && m->stream->Write(m->buffer, 1, n) != n)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    // Errors the stream reports only once its data is flushed are caught here, while the step can
    // still fail.
    m->stream->Flush();
    if (m->stream->Error())
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

void errorExit(j_common_ptr cinfo) noexcept
{
    // The cast relies on pub being the first member of JpegError.
    JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    strncpy(e->text, message, 255);
    e->text[255] = '\0';
    longjmp(e->jump, 1);
}

// Warnings are counted by the standard manager; their texts are not shown anywhere.
void outputMessage(j_common_ptr) noexcept
{
}

} // namespace

bool jpegInitStream(JpegStreamManager* m, CImageStream* stream)
{
    memset(m, 0, sizeof *m);
    m->stream = stream;
    m->buffer = static_cast<JOCTET*>(malloc(kBufferSize));
    return m->buffer != nullptr;
}

void jpegReleaseStream(JpegStreamManager* m)
{
    free(m->buffer);
    m->buffer = nullptr;
}

void jpegAttachSource(j_decompress_ptr cinfo, JpegStreamManager* m)
{
    m->src.init_source = initSource;
    m->src.fill_input_buffer = fillInput;
    m->src.skip_input_data = skipInput;
    m->src.resync_to_restart = jpeg_resync_to_restart;
    m->src.term_source = termSource;
    // Zero bytes in the buffer make the library call fillInput before it parses anything.
    m->src.bytes_in_buffer = 0;
    m->src.next_input_byte = nullptr;
    cinfo->src = &m->src;
}

void jpegAttachDestination(j_compress_ptr cinfo, JpegStreamManager* m)
{
    m->dest.init_destination = initDestination;
    m->dest.empty_output_buffer = emptyOutput;
    m->dest.term_destination = termDestination;
    cinfo->dest = &m->dest;
}

jpeg_error_mgr* jpegInitError(JpegError* e, char* text)
{
    jpeg_std_error(&e->pub);
    e->pub.error_exit = errorExit;
    e->pub.output_message = outputMessage;
    e->text = text;
    return &e->pub;
}

// The jump target is valid only while this call is running, so library calls that may fail belong
// inside step. A jump makes setjmp return 1, and the caller sees false.
bool jpegProtected(JpegError* e, bool (*step)(void*), void* state)
{
    if (setjmp(e->jump))
        return false;
    return step(state);
}
