#pragma once
// libjpeg's source and destination over an image stream, through a 4096-byte buffer, and
// the error manager that turns the library's errors into a jump back to the codec call.
//
// Everything here is plain C data: a jump out of the library crosses no destructor.
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

class CImageStream;

struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char* text; // the codec's last-error field, 256 bytes
};

struct JpegStreamManager {
    jpeg_destination_mgr dest;
    jpeg_source_mgr src;
    CImageStream* stream;
    JOCTET* buffer;
    boolean startOfFile;
    boolean endedEarly; // the input ended before the end-of-image marker
};

// Buffer allocated: true. Release with jpegReleaseStream.
bool jpegInitStream(JpegStreamManager* m, CImageStream* stream);
void jpegReleaseStream(JpegStreamManager* m);
void jpegAttachSource(j_decompress_ptr cinfo, JpegStreamManager* m);
void jpegAttachDestination(j_compress_ptr cinfo, JpegStreamManager* m);

// The standard error manager with errors formatted into text and jumping back.
jpeg_error_mgr* jpegInitError(JpegError* e, char* text);

// Runs step(state) so that a libjpeg error comes back as false (its message in the error
// text). The step keeps no object with a destructor alive across library calls.
bool jpegProtected(JpegError* e, bool (*step)(void*), void* state);
